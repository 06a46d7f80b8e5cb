// The session's transfer status window.
#include "StatusWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Autolock.h"
#include "BoundedText.h"
#include "CheckBox.h"
#include "Font.h"
#include "Indicator.h"
#include "Message.h"
#include "OS.h"
#include "StringView.h"
#include "TTabView.h"

namespace {

const char* kTitle = "Drovi Status";
const uint32 kLogCheck = 2;
const uint32 kControlCheck = 3;
// The session window shows or hides its log window on this code.
const uint32 kShowHideLog = 43;

int64 SystemSeconds() { return static_cast<int64>(time(nullptr)); }

// Every step of a reporting operation goes through these: a hidden view is
// shown, a shown one hidden, repeating until the view agrees.
void ShowView(BView* view)
{
	while (view->IsHidden())
		view->Show();
}

void HideView(BView* view)
{
	while (!view->IsHidden())
		view->Hide();
}

}  // namespace

StatusWindow::StatusWindow(BWindow* ownerWindow)
	: BWindow(BRect(200, 200, 550, 360), kTitle, B_TITLED_WINDOW, B_NOT_CLOSABLE),
	  byteLock("byteLock"), owner(ownerWindow), ownerMessenger(ownerWindow), fileSize(0), fileNameGiven(false), startTime(0),
	  now(0), rate(0), updating(0), bytesDone(0), bytesAtLastUpdate(0), fClock(SystemSeconds)
{
	rateText[0] = fileNameText[0] = totalText[0] = countText[0] = '\0';
	Lock();
	SetSizeLimits(350, 1024, 160, 160);
	tabView = new TTabView(Bounds(), "coucou", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	AddChild(tabView);
	plainView = new BView(Bounds(), "Plain stat", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	plainView->SetViewColor(230, 230, 230);
	tabView->AddChild(plainView, "Plain stat");
	BRect r = plainView->Bounds();

	// The two text lines are as tall as the font's lines and as wide as the
	// window ("LOGIN to <host> ... (40s time out)" was cut in a box of 225
	// by 10 pixels); the bars start below them.
	font_height fontHeight;
	be_plain_font->GetHeight(&fontHeight);
	const float line = std::ceil(fontHeight.ascent + fontHeight.descent + fontHeight.leading);
	operationView = new BStringView(BRect(5, 5, r.right - 5, 5 + line), "statusop", "",
		B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW);
	operationView->SetViewColor(210, 210, 210);
	plainView->AddChild(operationView);
	fetchedView = new BStringView(BRect(5, 6 + line, r.right - 5, 6 + 2 * line), "file", "",
		B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW);
	fetchedView->SetViewColor(210, 210, 210);
	plainView->AddChild(fetchedView);
	const float bars = std::max(35.0f, 8 + 2 * line);

	fileIndicator = new Indicator(BRect(r.left + 5, bars + 35, r.right - 5, bars + 65),
		"FileInProgress", 2, B_FOLLOW_LEFT_RIGHT, true);
	fileIndicator->SetBlueBar();
	fileIndicator->SetPercentInBar(1);
	plainView->AddChild(fileIndicator);
	fileIndicator->Hide();
	fileIndicator->SetHeld(true);
	totalIndicator = new Indicator(BRect(r.left + 5, bars, r.right - 5, bars + 30),
		"Multiple files...", 2, B_FOLLOW_LEFT_RIGHT, true);
	totalIndicator->SetPercentInBar(1);
	plainView->AddChild(totalIndicator);
	totalIndicator->Hide();
	totalIndicator->SetHeld(true);

	logCheckBox = new BCheckBox(BRect(r.right - 170, r.bottom - 28, r.right - 85, r.bottom - 5),
		"Log window", "Log window", new BMessage(kLogCheck), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	plainView->AddChild(logCheckBox);
	controlCheckBox = new BCheckBox(
		BRect(r.right - 280, r.bottom - 28, r.right - 150, r.bottom - 5), "Control window",
		"Control window", new BMessage(kControlCheck), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	controlCheckBox->SetValue(B_CONTROL_ON);
	plainView->AddChild(controlCheckBox);
	PlaceCheckBoxes();

	SetPulseRate(1000000);
	Unlock();
	Run();
}

StatusWindow::~StatusWindow() = default;

void StatusWindow::SetClock(Clock clock)
{
	BAutolock guard(byteLock);
	fClock = clock != nullptr ? clock : SystemSeconds;
}

int64 StatusWindow::Now() const { return fClock(); }

void StatusWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kLogCheck:
		if (owner != nullptr)
			ownerMessenger.SendMessage(kShowHideLog);
		break;
	case kControlCheck:
		// The session window locks this window while holding its own lock
		// (when a remote command starts), so this side only tries for a
		// moment: it never waits for a window that may be waiting for it.
		// The messenger refuses a session window that has gone meanwhile.
		if (owner != nullptr && ownerMessenger.LockTargetWithTimeout(100000) == B_OK) {
			if (owner->IsHidden())
				owner->Show();
			else
				owner->Hide();
			controlCheckBox->SetValue(owner->IsHidden() ? B_CONTROL_OFF : B_CONTROL_ON);
			owner->Unlock();
		}
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

bool StatusWindow::QuitRequested() { return true; }

void StatusWindow::FrameResized(float, float) { PlaceCheckBoxes(); }

void StatusWindow::PlaceCheckBoxes()
{
	// Each box as wide as its label needs, so that neither covers the
	// other's label whatever the font.
	const float kMargin = 5, kGap = 10;
	BRect r = plainView->Bounds();
	float logWidth, controlWidth, height;
	logCheckBox->GetPreferredSize(&logWidth, &height);
	controlCheckBox->GetPreferredSize(&controlWidth, &height);
	float top = r.bottom - 28;
	logCheckBox->ResizeTo(logWidth, 23);
	logCheckBox->MoveTo(r.right - kMargin - logWidth, top);
	controlCheckBox->ResizeTo(controlWidth, 23);
	controlCheckBox->MoveTo(r.right - kMargin - logWidth - kGap - controlWidth, top);
}

void StatusWindow::SetTypeOperation(const char* text)
{
	if (!Lock())
		return;
	operationView->SetText(text != nullptr ? text : "");
	Unlock();
}

void StatusWindow::SetNameFichier(const char* name)
{
	if (!Lock())
		return;
	BoundedCopy(fileNameText, sizeof(fileNameText), name);
	fileNameGiven = true;
	fileIndicator->SetText1(fileNameText);
	DrawBars(false);
	Unlock();
}

void StatusWindow::LoadFD(int files, int directories)
{
	if (!Lock())
		return;
	if (files == 0 && directories == 0) {
		fetchedView->SetText("");
	} else {
		snprintf(countText, sizeof(countText), "%d File(s), %d Directory(s) fetched...", files,
			directories);
		fetchedView->SetText(countText);
	}
	Unlock();
}

void StatusWindow::SetNbFile(int n, int total)
{
	if (total == 1)
		return;
	{
		BAutolock guard(byteLock);
		bytesDone = 0;
		startTime = Now();
	}
	if (!Lock())
		return;
	ShowView(totalIndicator);
	if (n == 1)
		totalIndicator->SetMax(total);
	totalIndicator->SetPosition(n);
	snprintf(countText, sizeof(countText), "%d/%d", n, total);
	totalIndicator->SetText2(countText);
	DrawBars(false);
	Unlock();
}

void StatusWindow::SetMax(int64 size)
{
	if (!Lock())
		return;
	{
		BAutolock guard(byteLock);
		bytesDone = 0;
		rate = 0;
		fileSize = size;
	}
	BoundedCopy(totalText, sizeof(totalText), "Multiple files.");
	totalIndicator->SetText1(totalText);
	ShowView(fileIndicator);
	// The bar counts in 32 bits; larger files are shown in kilobytes.
	fileIndicator->SetMax(static_cast<int>(size > INT32_MAX ? size / 1024 : size));
	DrawBars(false);
	Unlock();
}

void StatusWindow::SetNbOctet(int64 count)
{
	BAutolock guard(byteLock);
	if (bytesDone == 0)
		startTime = Now();
	bytesDone += count;
}

void StatusWindow::Update()
{
	if (!Lock())
		return;
	if (updating == 1) {
		Unlock();
		return;
	}
	updating = 1;
	int64 done, size, start;
	{
		BAutolock guard(byteLock);
		now = Now();
		done = bytesDone;
		size = fileSize;
		start = startTime;
	}
	rateText[0] = '\0';
	if (!fileNameGiven || done == 0) {
		rate = 0;
	} else {
		if (bytesAtLastUpdate == done)
			rate = 0;
		else if (now <= start)
			rate = -1;
		else
			rate = done / (now - start);
		// A count that restarted for the next file, or a clock that went
		// back, never shows as a negative speed.
		if (rate < -1)
			rate = 0;
		double doneKB = done / 1000.0;
		double sizeKB = size / 1000.0;
		if (rate > 1024)
			snprintf(rateText, sizeof(rateText), "%.1fKB/%.1fKB, %.1fKB/s", doneKB, sizeKB,
				rate / 1000.0);
		else if (rate == 0)
			snprintf(rateText, sizeof(rateText), "%.1fKB/%.1fKB, ZZzz...", doneKB, sizeKB);
		else if (rate == -1)
			snprintf(rateText, sizeof(rateText), "%.1fKB/%.1fKB", doneKB, sizeKB);
		else
			snprintf(rateText, sizeof(rateText), "%.1fKB/%.1fKB, %.0fB/s", doneKB, sizeKB,
				static_cast<double>(rate));
		char remaining[kTextSize];
		remaining[0] = '\0';
		if (rate > 0) {
			// A file of unknown size (0) or one that grew past its size has
			// no time left to show.
			double seconds = size > done ? static_cast<double>(size - done) / rate : 0.0;
			char tail[32];
			snprintf(tail, sizeof(tail), " :%.1fs remaining", seconds);
			// The name is cut so that the remaining time always fits.
			std::string name = BoundedText(fileNameText, sizeof(remaining) - 1 - strlen(tail));
			snprintf(remaining, sizeof(remaining), "%s%s", name.c_str(), tail);
		}
		fileIndicator->SetText2(rateText);
		fileIndicator->SetText1(remaining);
		fileIndicator->SetPosition(
			static_cast<int>(size > INT32_MAX ? done / 1024 : done));
	}
	if (bytesAtLastUpdate != done)
		bytesAtLastUpdate = done;
	DrawBars(true);
	updating = 0;
	Unlock();
}

void StatusWindow::DrawBars(bool now)
{
	// About one frame of a 60 Hz screen: a tree copy moves hundreds of
	// small files a second, and drawing the bars for each is wasted work.
	const bigtime_t kFrame = 16000;
	if (!fileIndicator->IsPending() && !totalIndicator->IsPending())
		return;
	bigtime_t time = system_time();
	if (!now && time - barsDrawn < kFrame)
		return;
	barsDrawn = time;
	fileIndicator->DrawPending();
	totalIndicator->DrawPending();
}

void StatusWindow::IndicatorPulsed(Indicator* indicator)
{
	Indicator* driver = totalIndicator->IsHidden() ? fileIndicator : totalIndicator;
	if (indicator == driver)
		Update();
}

void StatusWindow::Reset()
{
	{
		BAutolock guard(byteLock);
		rate = 0;
		bytesDone = 0;
	}
	for (Indicator* indicator : {fileIndicator, totalIndicator}) {
		indicator->SetPosition(0);
		indicator->SetText1("");
		indicator->SetText2("");
		HideView(indicator);
	}
	DrawBars(true);
	fileIndicator->Invalidate();
	totalIndicator->Invalidate();
	plainView->Invalidate();
	fetchedView->SetText("");
	SetTitle(kTitle);
	controlCheckBox->SetValue(B_CONTROL_ON);
}

void StatusWindow::SetEtatLog(bool shown)
{
	logCheckBox->SetValue(shown ? B_CONTROL_ON : B_CONTROL_OFF);
}

void StatusWindow::SetEnabledSHControl(bool enabled) { controlCheckBox->SetEnabled(enabled); }

std::string StatusWindow::Operation()
{
	if (!Lock())
		return std::string();
	std::string text = operationView->Text();
	Unlock();
	return text;
}

std::string StatusWindow::CountText()
{
	if (!Lock())
		return std::string();
	std::string text = fetchedView->Text();
	Unlock();
	return text;
}

int64 StatusWindow::Max()
{
	BAutolock guard(byteLock);
	return fileSize;
}

int64 StatusWindow::BytesDone()
{
	BAutolock guard(byteLock);
	return bytesDone;
}
