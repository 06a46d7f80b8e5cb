// The transfer status window with a fake clock: the rate and remaining-time
// texts of the file bar (KB = 1000 bytes), the stall mark, the first second
// without a rate, the multi-file bar, counts, Reset, the check boxes, long
// names and byte counts coming from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "CheckBox.h"
#include "Indicator.h"
#include "RecordingWindow.h"
#include "ShownWindowTest.h"
#include "StatusWindow.h"
#include "StringView.h"

namespace {

std::atomic<int64> gSeconds{1000};
int64 FakeClock() { return gSeconds.load(); }

std::string Take(char* text)
{
	std::string copy = text != nullptr ? text : "";
	free(text);
	return copy;
}

bool ValidUtf8(const std::string& text)
{
	for (size_t i = 0; i < text.size();) {
		unsigned char c = static_cast<unsigned char>(text[i]);
		size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
		if (length == 0 || i + length > text.size())
			return false;
		for (size_t k = 1; k < length; k++) {
			if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
				return false;
		}
		i += length;
	}
	return true;
}

class StatusWindowTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		gSeconds = 1000;
		fStatus = new StatusWindow(nullptr);
		fStatus->SetClock(FakeClock);
	}

	void TearDown() override
	{
		if (fStatus->Lock())
			fStatus->Quit();
		PlatformTest::TearDown();
	}

	template <class F>
	auto Locked(F f)
	{
		fStatus->Lock();
		auto value = f();
		fStatus->Unlock();
		return value;
	}

	std::string Line1() { return Locked([this] { return Take(fStatus->FileIndicator()->Text1()); }); }
	std::string Line2() { return Locked([this] { return Take(fStatus->FileIndicator()->Text2()); }); }

	StatusWindow* fStatus = nullptr;
};

TEST_F(StatusWindowTest, RateRemainingTimeAndStallMark)
{
	fStatus->SetNameFichier("big.iso");
	fStatus->SetMax(1500000);
	EXPECT_EQ(Line1(), "big.iso");
	fStatus->SetNbOctet(100000);  // the first bytes start the clock
	gSeconds += 4;
	fStatus->SetNbOctet(500000);
	fStatus->Update();
	EXPECT_EQ(Line2(), "600.0KB/1500.0KB, 150.0KB/s");
	EXPECT_EQ(Line1(), "big.iso :6.0s remaining");
	EXPECT_EQ(Locked([this] { return fStatus->FileIndicator()->Position(); }), 600000);

	// Nothing since the last pulse: the stall mark, no remaining time.
	gSeconds += 1;
	fStatus->Update();
	EXPECT_EQ(Line2(), "600.0KB/1500.0KB, ZZzz...");
	EXPECT_EQ(Line1(), "");

	// Bytes again: the average since the file's first bytes.
	fStatus->SetNbOctet(400000);
	fStatus->Update();
	EXPECT_EQ(Line2(), "1000.0KB/1500.0KB, 200.0KB/s");
	EXPECT_EQ(Line1(), "big.iso :2.5s remaining");
}

// The window's pulse refreshes the bars: the bar of several files drives it
// while it shows, and a single file's own bar drives it when that is all
// there is (a lone file used to show no progress at all). Exactly one
// refresh a pulse, or the second would find no new bytes and mark a stall.
TEST_F(StatusWindowTest, PulsesRefreshASingleFileOnce)
{
	auto pulse = [this] {
		fStatus->Lock();
		for (Indicator* indicator : {fStatus->TotalIndicator(), fStatus->FileIndicator()})
			if (!indicator->IsHidden())
				indicator->Pulse();
		fStatus->Unlock();
	};
	fStatus->SetNameFichier("big.iso");
	fStatus->SetMax(1500000);
	fStatus->SetNbOctet(100000);
	gSeconds += 4;
	fStatus->SetNbOctet(500000);
	pulse();
	EXPECT_EQ(Line2(), "600.0KB/1500.0KB, 150.0KB/s");

	// Two files: the total bar shows, and still one refresh a pulse.
	fStatus->SetNbFile(1, 2);
	fStatus->SetNameFichier("second.iso");
	fStatus->SetMax(1000000);
	fStatus->SetNbOctet(100000);
	gSeconds += 1;
	fStatus->SetNbOctet(100000);
	pulse();
	EXPECT_EQ(Line2(), "200.0KB/1000.0KB, 200.0KB/s");
}

TEST_F(StatusWindowTest, FirstSecondAndSlowRates)
{
	struct Case {
		int64 size;
		int64 bytes;
		int64 seconds;
		const char* line2;
		const char* line1;
	} cases[] = {
		{10000, 2000, 0, "2.0KB/10.0KB", ""},  // not one whole second yet
		{10000, 1536, 3, "1.5KB/10.0KB, 512B/s", "f :16.5s remaining"},
		{10000, 3000, 2, "3.0KB/10.0KB, 1.5KB/s", "f :4.7s remaining"},
		{10000, 1024 * 2, 2, "2.0KB/10.0KB, 1024B/s", "f :7.8s remaining"},
		// A file of unknown size, or one that grew past it, has no time left.
		{0, 3000, 3, "3.0KB/0.0KB, 1000B/s", "f :0.0s remaining"},
	};
	for (const Case& c : cases) {
		fStatus->SetNameFichier("f");
		fStatus->SetMax(c.size);
		fStatus->SetNbOctet(c.bytes);
		gSeconds += c.seconds;
		fStatus->Update();
		EXPECT_EQ(Line2(), c.line2) << c.bytes;
		EXPECT_EQ(Line1(), c.line1) << c.bytes;
	}
}

TEST_F(StatusWindowTest, NextFileRestartsTheCountWithoutANegativeRate)
{
	fStatus->SetNameFichier("one");
	fStatus->SetMax(5000);
	fStatus->SetNbOctet(5000);
	gSeconds += 5;
	fStatus->Update();
	EXPECT_EQ(Line2(), "5.0KB/5.0KB, 1000B/s");
	// The next file starts: its first bytes restart the clock, and a count
	// below the previous one never gives a negative speed.
	fStatus->SetNameFichier("two");
	fStatus->SetMax(8000);
	fStatus->SetNbOctet(100);
	fStatus->Update();
	EXPECT_EQ(Line2(), "0.1KB/8.0KB");
	gSeconds += 2;
	fStatus->Update();
	EXPECT_EQ(Line2(), "0.1KB/8.0KB, ZZzz...");
	EXPECT_EQ(Line2().find('-'), std::string::npos);
}

TEST_F(StatusWindowTest, NothingShowsBeforeANameOrBytes)
{
	fStatus->SetMax(1000);
	fStatus->SetNbOctet(500);
	gSeconds += 1;
	fStatus->Update();  // no file name given yet
	EXPECT_EQ(Line2(), "");
	EXPECT_EQ(fStatus->BytesDone(), 500);
	EXPECT_EQ(fStatus->Max(), 1000);
}

TEST_F(StatusWindowTest, MultiFileBarCountsAndFetchedLine)
{
	fStatus->SetNbFile(1, 1);
	EXPECT_TRUE(Locked([this] { return fStatus->TotalIndicator()->IsHidden(); }));
	fStatus->SetNbFile(1, 3);
	fStatus->SetNbFile(2, 3);
	Indicator* total = fStatus->TotalIndicator();
	EXPECT_FALSE(Locked([total] { return total->IsHidden(); }));
	EXPECT_EQ(Locked([total] { return Take(total->Text2()); }), "2/3");
	EXPECT_EQ(Locked([total] { return total->Max() * 100 + total->Position(); }), 302);

	fStatus->LoadFD(12, 3);
	EXPECT_EQ(fStatus->CountText(), "12 File(s), 3 Directory(s) fetched...");
	fStatus->LoadFD(0, 0);
	EXPECT_EQ(fStatus->CountText(), "");
}

// A tree copy reports hundreds of small files a second: the bars are drawn
// at most once a frame, yet what they show is the last file's at once, and
// the next pulse draws what a frame held back.
TEST_F(StatusWindowTest, AFastRunOfFilesKeepsTheLastCountsAndThePulseDrawsThem)
{
	const int files = 300;
	for (int k = 1; k <= files; k++) {
		std::string name = "file-" + std::to_string(k);
		fStatus->SetNbFile(k, files);
		fStatus->SetNameFichier(name.c_str());
		fStatus->SetMax(1000 + k);
		fStatus->SetNbOctet(1000 + k);
	}
	Indicator* total = fStatus->TotalIndicator();
	Indicator* file = fStatus->FileIndicator();
	EXPECT_EQ(Locked([total] { return Take(total->Text2()); }), "300/300");
	EXPECT_EQ(Locked([total] { return total->Max() * 1000 + total->Position(); }), 300300);
	EXPECT_EQ(Line1(), "file-300");
	EXPECT_EQ(Locked([file] { return file->Max(); }), 1300);
	EXPECT_EQ(fStatus->BytesDone(), 1300);

	// A change right after a drawing waits for the pulse, which draws it.
	fStatus->Update();
	fStatus->Lock();
	total->SetText1("Multiple files, again.");
	EXPECT_TRUE(total->IsPending());
	fStatus->Unlock();
	fStatus->Update();
	EXPECT_FALSE(Locked([total] { return total->IsPending(); }));
	EXPECT_FALSE(Locked([file] { return file->IsPending(); }));
	EXPECT_EQ(Locked([total] { return Take(total->Text1()); }), "Multiple files, again.");
}

TEST_F(StatusWindowTest, ResetEmptiesBothBarsAndKeepsTheStep)
{
	fStatus->SetTypeOperation("DOWNLOADING...");
	fStatus->SetNameFichier("a");
	fStatus->SetMax(100);
	fStatus->SetNbFile(1, 2);
	fStatus->LoadFD(1, 1);
	fStatus->Lock();
	fStatus->SetTitle("Drovi Status: host");
	fStatus->ControlCheckBox()->SetValue(B_CONTROL_OFF);
	fStatus->Reset();
	for (Indicator* bar : {fStatus->FileIndicator(), fStatus->TotalIndicator()}) {
		EXPECT_TRUE(bar->IsHidden());
		EXPECT_EQ(Take(bar->Text1()), "");
		EXPECT_EQ(Take(bar->Text2()), "");
		EXPECT_EQ(bar->Position(), 0);
	}
	EXPECT_STREQ(fStatus->Title(), "Drovi Status");
	EXPECT_EQ(fStatus->ControlCheckBox()->Value(), B_CONTROL_ON);
	fStatus->Unlock();
	EXPECT_EQ(fStatus->CountText(), "");
	EXPECT_EQ(fStatus->Operation(), "DOWNLOADING...");
	EXPECT_EQ(fStatus->BytesDone(), 0);
}

TEST_F(StatusWindowTest, LongNamesAreCutAtACharacterAndKeepTheTime)
{
	std::string name(253, 'n');
	name += "\xE2\x82\xAC\xE2\x82\xAC";  // two three-byte characters across byte 255
	fStatus->SetNameFichier(name.c_str());
	fStatus->SetMax(10000);
	std::string first = Line1();
	EXPECT_EQ(first, std::string(253, 'n'));
	fStatus->SetNbOctet(1000);
	gSeconds += 1;
	fStatus->Update();
	std::string line = Line1();
	EXPECT_LE(line.size(), 255u);
	EXPECT_TRUE(ValidUtf8(line));
	EXPECT_NE(line.find(" :9.0s remaining"), std::string::npos) << line;
}

TEST_F(StatusWindowTest, ByteCountsFromAnotherThreadAddUp)
{
	fStatus->SetNameFichier("f");
	fStatus->SetMax(8192 * 2000);
	std::thread transfer([this] {
		for (int i = 0; i < 2000; i++)
			fStatus->SetNbOctet(8192);
	});
	for (int i = 0; i < 50; i++) {
		gSeconds += 1;
		fStatus->Update();
		EXPECT_EQ(Line2().find('-'), std::string::npos);
	}
	transfer.join();
	EXPECT_EQ(fStatus->BytesDone(), 8192 * 2000);
}

TEST_F(StatusWindowTest, WidthFollowsTheWindowAndTheHeightStays)
{
	fStatus->Lock();
	fStatus->ResizeTo(500, 300);
	BRect bounds = fStatus->Bounds();
	EXPECT_EQ(bounds.Height(), 160);
	EXPECT_EQ(bounds.Width(), 500);
	// The check boxes stay at the bottom right, each wide enough for its
	// label and neither over the other ("Control window" used to cover the
	// start of "Log window").
	for (float width : {500.0f, 350.0f}) {
		fStatus->ResizeTo(width, 160);
		BRect page = fStatus->LogCheckBox()->Parent()->Bounds();
		BRect log = fStatus->LogCheckBox()->Frame();
		BRect control = fStatus->ControlCheckBox()->Frame();
		float logWidth, controlWidth, height;
		fStatus->LogCheckBox()->GetPreferredSize(&logWidth, &height);
		fStatus->ControlCheckBox()->GetPreferredSize(&controlWidth, &height);
		EXPECT_EQ(page.right - log.right, 5) << width;
		EXPECT_GE(log.Width(), logWidth) << width;
		EXPECT_GE(control.Width(), controlWidth) << width;
		EXPECT_LT(control.right, log.left) << width;
		EXPECT_GE(control.left, page.left) << width;
		EXPECT_EQ(log.top, control.top) << width;
		EXPECT_EQ(page.bottom - log.top, 28) << width;
	}
	fStatus->Unlock();
}

// The operation and count lines hold their whole texts at the default font:
// as tall as the font's lines, as wide as the window, above the bars.
TEST_F(StatusWindowTest, TheTextLinesHoldTheirTextsAtTheDefaultFont)
{
	const std::string login = "LOGIN to ftp.example.org ... (40s time out)";
	fStatus->SetTypeOperation(login.c_str());
	fStatus->LoadFD(120, 14);
	fStatus->Lock();
	font_height height;
	fStatus->OperationView()->GetFontHeight(&height);
	for (BStringView* view : {fStatus->OperationView(), fStatus->FetchedView()}) {
		SCOPED_TRACE(view->Name());
		EXPECT_GE(view->Bounds().Height(), std::ceil(height.ascent + height.descent));
		EXPECT_GE(view->Bounds().Width(), view->StringWidth(view->Text()));
		EXPECT_LE(view->Frame().bottom, fStatus->TotalIndicator()->Frame().top);
	}
	EXPECT_LT(fStatus->OperationView()->Frame().bottom, fStatus->FetchedView()->Frame().top);
	EXPECT_EQ(login, fStatus->OperationView()->Text());
	fStatus->Unlock();
}

// The check boxes ask the session window: the log one by code 43, the
// control one shows and hides it.
class StatusWindowOwnerTest : public ShownWindowTest {};

TEST_F(StatusWindowOwnerTest, CheckBoxesReachTheSessionWindow)
{
	RecordingWindow* owner = new RecordingWindow(BRect(0, 0, 99, 99));
	owner->Show();
	StatusWindow* status = new StatusWindow(owner);
	fWindow = status;
	ASSERT_TRUE(ShowWindow());
	// The control check box overlaps the left end of the log one (its
	// frame reaches 20 pixels into it), so each is clicked where it shows.
	auto center = [status](BView* view) {
		status->Lock();
		BRect frame = view->Bounds();
		float x = view == status->LogCheckBox() ? 40 : 8;
		BPoint point = view->ConvertToScreen(BPoint(x, frame.Height() / 2));
		point = status->ConvertFromScreen(point);
		status->Unlock();
		return point;
	};
	fInput->Click(center(status->LogCheckBox()));
	ASSERT_TRUE(fInput->Sync());

	EXPECT_TRUE(WaitForCondition([owner] { return owner->Messages(43).size() == 1; }));
	fInput->Click(center(status->ControlCheckBox()));
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(WaitForCondition([owner] {
		owner->Lock();
		bool hidden = owner->IsHidden();
		owner->Unlock();
		return hidden;
	}));
	status->Lock();
	EXPECT_EQ(status->ControlCheckBox()->Value(), B_CONTROL_OFF);
	status->Unlock();
	fInput->Click(center(status->ControlCheckBox()));
	EXPECT_TRUE(WaitForCondition([owner] {
		owner->Lock();
		bool shown = !owner->IsHidden();
		owner->Unlock();
		return shown;
	}));
	ASSERT_TRUE(fInput->Sync());
	owner->Lock();
	owner->Quit();
}

}  // namespace
