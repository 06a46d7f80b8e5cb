// The transfers window and its refresh thread.
#include "XFerWin.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Alert.h"
#include "Autolock.h"
#include "FTPcommand.h"
#include "Menu.h"
#include "Message.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "MultiList.h"
#include "MultiListTitles.h"

namespace {

const char* const kTitles[XFerWin::kColumns] = {"Server", "Operation", "File", "Status",
	"Total", "Percent", "Speed"};
enum { kServer, kOperation, kFile, kStatus, kTotal, kPercent, kSpeed };

// Every text the engine shows in the Operation column.
const char* const kOperations[] = {"CONNECTING...", "CONNECT OK", "LOGIN...", "PASSWORD...",
	"LOGIN COMPLETE", "Get ASCII", "Get BINARY", "ReGet BINARY", "Put ASCII", "Put BINARY"};
// A cell draws its text 10 pixels in from each separator.
constexpr int32 kCellMargins = 20;

// The window the sessions reach, and the lock the application holds briefly
// around each call.
std::mutex gSharedLock;
XFerWin* gShared = nullptr;
// The same, read without the lock by the window's own thread, which holds
// its window's lock (taken after gSharedLock elsewhere).
std::atomic<XFerWin*> gSharedSeen{nullptr};

}  // namespace

XFerWin::XFerWin(BRect frame, const char* title)
	: BWindow(frame, title, B_DOCUMENT_WINDOW, 0, B_CURRENT_WORKSPACE),
	  menuBar(nullptr), transferList(nullptr), listLock("xfer list"), refreshThread(-1),
	  menuHeight(0), fQuitting(false), fPasses(0)
{
	Lock();
	BRect bounds = Bounds();
	menuBar = new BMenuBar(BRect(0, 0, bounds.right, 20), "menuXfer",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	BMenu* menu = new BMenu("Session");
	menu->AddItem(new BMenuItem("Stop selected session", new BMessage(kStopSelected), 'S'));
	menuBar->AddItem(menu);
	AddChild(menuBar);
	BFont font;
	menuBar->GetFont(&font);
	font_height height;
	font.GetHeight(&height);
	menuHeight = static_cast<int32>(std::trunc(height.ascent) + std::trunc(height.descent)) + 6;

	BRect listFrame = bounds;
	listFrame.top = menuHeight;
	transferList = new MultiListDriver(listFrame, "list", kColumns, B_FOLLOW_ALL_SIDES,
		B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW);
	AddChild(transferList);
	for (int32 i = 0; i < kColumns; i++)
		transferList->SetTitle(kTitles[i], i);
	transferList->ActivateSort(false);
	// The Operation column is as wide as its longest word in the list's
	// font; the columns after it move right.
	float widest = 0;
	for (const char* operation : kOperations)
		widest = std::max(widest, transferList->List()->StringWidth(operation));
	int32 needed = static_cast<int32>(std::ceil(widest)) + kCellMargins;
	int32 width = transferList->GetSeparatorPlace(kOperation)
		- transferList->GetSeparatorPlace(kOperation - 1);
	// The window grows by as much, so that the columns after it still end
	// inside the window instead of being cut by its edge.
	if (width < needed) {
		transferList->MoveSeparator(kOperation, needed - width, true);
		ResizeBy(needed - width, 0);
	}
	transferList->SetTabColor(rgb_color{150, 200, 200, 0});
	transferList->SetListColor(rgb_color{230, 230, 230, 0});
	Unlock();

	refreshThread = spawn_thread(NiceDog, "NiceDog", 15, this);
	if (refreshThread >= 0)
		resume_thread(refreshThread);
	SetSizeLimits(400, 1500, 80, 1500);
	Run();
}

XFerWin::~XFerWin()
{
	// The refresh thread sees the flag at its next lock attempt or wake-up
	// and ends; it is joined, never killed.
	fQuitting = true;
	{
		std::lock_guard<std::mutex> guard(fSleepLock);
		fSleep.notify_all();
	}
	if (refreshThread >= 0)
		wait_for_thread(refreshThread, nullptr);
}

char* XFerWin::Duplicate(const char* text)
{
	return text != nullptr ? strdup(text) : nullptr;
}

bool XFerWin::QuitRequested()
{
	// The close box hides the program's window, which the next transfer
	// shows again where it was; it quits only once the program's end has
	// let go of it.
	if (gSharedSeen.load() == this) {
		if (!IsHidden())
			Hide();
		return false;
	}
	return true;
}

void XFerWin::ShowCount()
{
	int32 count = transferList->CountItems();
	char text[32];
	snprintf(text, sizeof text, count == 1 ? "%d Item" : "%d Items", static_cast<int>(count));
	transferList->SetStatusText(text);
}

void XFerWin::AddEntry(FTPcommand* command, bool canStop)
{
	if (command == nullptr || !Lock())
		return;
	{
		BAutolock guard(listLock);
		commands.push_back(command);
		stoppable.push_back(canStop ? 1 : 0);
		lastDone.push_back(0);
		MultiListItem* row = new MultiListItem(kColumns);
		for (int32 i = 0; i < kColumns; i++)
			row->SetText("...", i);
		transferList->AddItem(row);
		ShowCount();
		if (transferList->CountItems() >= 1 && IsHidden())
			Show();
	}
	Unlock();
}

void XFerWin::RemoveEntry(FTPcommand* command)
{
	if (!Lock())
		return;
	{
		BAutolock guard(listLock);
		for (size_t i = 0; i < commands.size(); i++) {
			if (commands[i] != command)
				continue;
			commands.erase(commands.begin() + i);
			stoppable.erase(stoppable.begin() + i);
			lastDone.erase(lastDone.begin() + i);
			delete transferList->RemoveItem(static_cast<int32>(i));
			ShowCount();
			if (transferList->CountItems() == 0 && !IsHidden())
				Hide();
			break;
		}
	}
	Unlock();
}

void XFerWin::Refresh()
{
	// The window's lock is tried in short steps, so that a window that is
	// going (its destructor holds the lock) ends the thread.
	while (LockWithTimeout(100000) != B_OK) {
		if (fQuitting)
			return;
	}
	if (fQuitting) {
		Unlock();
		return;
	}
	{
		BAutolock guard(listLock);
		MultiList* list = transferList->List();
		char text[64];
		for (size_t i = 0; i < commands.size(); i++) {
			FTPcommand* command = commands[i];
			if (command == nullptr)
				continue;
			int32 row = static_cast<int32>(i);
			auto set = [&](int32 column, const char* value) {
				transferList->SetText(value, row, column);
				list->DrawText(row, column);
			};
			const std::string texts[3] = {command->ServerText(), command->OperationText(),
				command->FileText()};
			for (int32 column = kServer; column <= kFile; column++) {
				const char* shown = transferList->Text(row, column);
				if (shown == nullptr || texts[column] != shown)
					set(column, texts[column].c_str());
			}
			int64 done = command->DoneBytes();
			int64 total = command->TotalBytes();
			if (done != 0) {
				snprintf(text, sizeof text, "%lld B", static_cast<long long>(done));
				set(kStatus, text);
			}
			if (total != 0) {
				snprintf(text, sizeof text, "%lld B", static_cast<long long>(total));
				set(kTotal, text);
				snprintf(text, sizeof text, "%.1f%%",
					static_cast<double>(done) / static_cast<double>(total) * 100.0);
				set(kPercent, text);
			}
			// The passes are half a second apart.
			double speed = static_cast<double>(done - lastDone[i]) * 2.0;
			if (speed > 1024)
				snprintf(text, sizeof text, "%.1f KB/s", speed / 1024);
			else
				snprintf(text, sizeof text, "%.1f B/s", speed);
			set(kSpeed, text);
			lastDone[i] = done;
		}
	}
	Unlock();
	fPasses++;
}

int32 XFerWin::NiceDog(void* data)
{
	XFerWin* window = static_cast<XFerWin*>(data);
	while (!window->fQuitting) {
		window->Refresh();
		std::unique_lock<std::mutex> guard(window->fSleepLock);
		window->fSleep.wait_for(guard, std::chrono::microseconds(500000),
			[window] { return window->fQuitting.load(); });
	}
	return 0;
}

void XFerWin::StopSelected()
{
	bool stopped = false;
	size_t i = 0;
	while (i < commands.size()) {
		BListItem* row = transferList->ItemAt(static_cast<int32>(i));
		if (row != nullptr && row->IsSelected() && stoppable[i] == 1) {
			stopped = true;
			FTPcommand* command = commands[i];
			RemoveEntry(command);
			command->STOP();
			continue;
		}
		i++;
	}
	if (!stopped) {
		(new BAlert("", "Nothing to stop, please select a list entry.", "OK", nullptr, nullptr,
			 B_WIDTH_AS_USUAL, B_INFO_ALERT))
			->Go(nullptr);
	}
}

void XFerWin::MessageReceived(BMessage* message)
{
	if (message->what == kStopSelected)
		StopSelected();
}

int32 XFerWin::CountEntries()
{
	BAutolock guard(listLock);
	return static_cast<int32>(commands.size());
}

std::string XFerWin::StatusText()
{
	if (!Lock())
		return "";
	const char* shown = transferList->StatusBar()->Text();
	std::string text = shown != nullptr ? shown : "";
	Unlock();
	return text;
}

void XFerWin::SetShared(XFerWin* window)
{
	std::lock_guard<std::mutex> guard(gSharedLock);
	gShared = window;
	gSharedSeen = window;
}

void XFerWin::AddShared(FTPcommand* command, bool canStop)
{
	std::lock_guard<std::mutex> guard(gSharedLock);
	if (gShared != nullptr)
		gShared->AddEntry(command, canStop);
}

void XFerWin::RemoveShared(FTPcommand* command)
{
	std::lock_guard<std::mutex> guard(gSharedLock);
	if (gShared != nullptr)
		gShared->RemoveEntry(command);
}
