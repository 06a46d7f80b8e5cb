// The session's log and full-listing windows.
#include "LogWindow.h"

#include <algorithm>
#include <cmath>

#include "Font.h"
#include "List.h"
#include "ListItem.h"
#include "ListView.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "OS.h"
#include "ScrollView.h"
#include "ViewHelpers.h"

namespace {

const uint32 kClearLog = 1;
// Posted to the log window when its queue of lines goes from empty to not.
const uint32 kFlushLines = 'flLn';
const uint32 kShowHideListing = 35;
const uint32 kShowHideLog = 43;

// The log's list: appending keeps the newest row the one selected without
// walking the whole list on every line, so a long session's log fills in
// linear time. Selections the user makes go through the list as usual and
// are noted here.
class LogList : public BListView {
public:
	LogList(BRect frame)
		: BListView(frame, "listeREPFILE", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
			  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
		  fSelected(-1)
	{
	}

	void SelectionChanged() override
	{
		fSelected = CurrentSelection();
		BListView::SelectionChanged();
	}

	// Appends the rows of one batch in one go (one layout pass, one
	// invalidation), then the last one becomes the selection and is
	// scrolled into view once.
	void Append(const std::vector<BListItem*>& items)
	{
		if (items.empty())
			return;
		BList batch(static_cast<int32>(items.size()));
		for (BListItem* item : items)
			batch.AddItem(item);
		AddList(&batch);
		int32 last = CountItems() - 1;
		BListItem* item = ItemAt(last);
		if (fSelected >= 0 && fSelected < last) {
			if (BListItem* previous = ItemAt(fSelected)) {
				previous->Deselect();
				InvalidateItem(fSelected);
			}
		}
		item->Select();
		fSelected = last;
		InvalidateItem(last);
		// Shows the new row: scrolls only when it lies below the visible part.
		BRect frame = ItemFrame(last);
		BRect bounds = Bounds();
		if (frame.bottom > bounds.bottom)
			ScrollTo(BPoint(bounds.left, frame.bottom - bounds.Height()));
	}

	void Forget() { fSelected = -1; }

private:
	int32 fSelected;
};

}  // namespace

LineListWindow::LineListWindow(BRect frame, const char* title, BWindow* ownerWindow,
	const char* menuName, uint32 hideCode, float maxWidth)
	: BWindow(frame, title, B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, 0),
	  owner(ownerWindow), menuBar(nullptr), lineList(nullptr), scrollView(nullptr),
	  closeAllowed(0), fHideCode(hideCode)
{
	Lock();
	BRect bounds = Bounds();
	menuBar = new BMenuBar(BRect(0, 0, bounds.right, 20), menuName,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	AddChild(menuBar);
	BFont font;
	menuBar->GetFont(&font);
	font_height height;
	font.GetHeight(&height);
	float h = std::trunc(height.ascent) + std::trunc(height.descent) + 7;
	BRect listFrame = bounds;
	listFrame.top += h;
	listFrame.right -= 14;
	lineList = new LogList(listFrame);
	scrollView = new BScrollView("scrollfich1", lineList, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_PLAIN_BORDER);
	AddChild(scrollView);
	SetSizeLimits(350, maxWidth, 100, 1500);
	Unlock();
}

LineListWindow::~LineListWindow()
{
	DeleteRows();
}

void LineListWindow::DeleteRows()
{
	DeleteAllRows(lineList);
}

bool LineListWindow::QuitRequested()
{
	if (closeAllowed == 1)
		return true;
	if (!IsHidden() && owner != nullptr)
		owner->PostMessage(fHideCode);
	return false;
}

std::vector<std::string> LineListWindow::Lines()
{
	std::vector<std::string> lines;
	if (!Lock())
		return lines;
	TakePending();
	lines.reserve(lineList->CountItems());
	for (int32 i = 0; i < lineList->CountItems(); i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(lineList->ItemAt(i));
		lines.emplace_back(item != nullptr && item->Text() != nullptr ? item->Text() : "");
	}
	Unlock();
	return lines;
}

LogWindow::LogWindow(BRect frame, const char* title, BWindow* owner)
	: LineListWindow(frame, title, owner, "menuLOG", kShowHideLog, 450)
{
	Lock();
	BMenu* menu = new BMenu("Log");
	menu->AddItem(new BMenuItem("Clear log", new BMessage(kClearLog), 'L'));
	menu->AddItem(new BSeparatorItem());
	menu->AddItem(new BMenuItem("Close", new BMessage(B_QUIT_REQUESTED), 'W'));
	menuBar->AddItem(menu);
	lineList->SetHighColor(150, 0, 0);
	Unlock();
	Run();
}

LogWindow::~LogWindow() = default;

void LogWindow::AddLine(const char* text)
{
	if (text == nullptr)
		return;
	bool first;
	{
		std::lock_guard<std::mutex> guard(fPendingLock);
		first = fPending.empty();
		fPending.emplace_back(text);
	}
	if (first)
		PostMessage(kFlushLines);
}

void LogWindow::FlushLines()
{
	std::vector<std::string> lines;
	{
		std::lock_guard<std::mutex> guard(fPendingLock);
		lines.swap(fPending);
	}
	if (lines.empty())
		return;
	std::vector<BListItem*> items;
	items.reserve(lines.size());
	for (const std::string& line : lines)
		items.push_back(new BStringItem(line.c_str(), 0, true));
	static_cast<LogList*>(lineList)->Append(items);
}

void LogWindow::TakePending()
{
	FlushLines();
}

void LogWindow::MessageReceived(BMessage* message)
{
	if (message->what == kFlushLines) {
		// A transfer writes several lines for every file: the window waits
		// out the rest of the frame since its last flush, and the lines of
		// that frame come in one go.
		const bigtime_t kFrame = 16000;
		bigtime_t wait = fLastFlush + kFrame - system_time();
		if (wait > 0)
			snooze(std::min(wait, kFrame));
		FlushLines();
		fLastFlush = system_time();
		return;
	}
	if (message->what != kClearLog) {
		BWindow::MessageReceived(message);
		return;
	}
	// Lines written before the request are cleared with the rest.
	FlushLines();
	lineList->DeselectAll();
	static_cast<LogList*>(lineList)->Forget();
	DeleteRows();
}

DirWindow::DirWindow(BRect frame, const char* title, BWindow* owner)
	: LineListWindow(frame, title, owner, "menuDIR", kShowHideListing, 550)
{
	Lock();
	BMenu* menu = new BMenu("Directory");
	menu->AddItem(new BMenuItem("Close", new BMessage(B_QUIT_REQUESTED), 'W'));
	menuBar->AddItem(menu);
	Unlock();
	Run();
}

DirWindow::~DirWindow() = default;

void DirWindow::MessageReceived(BMessage* message)
{
	if (message->what == kClearLog)
		return;
	BWindow::MessageReceived(message);
}
