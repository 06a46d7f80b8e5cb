// The session window without a server: its layout at the smallest and the
// usual size, every menu item, shortcut and button with its code, the busy
// state of remote operations, the logout question, local renames and
// folder changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AlertScript.h"
#include "Button.h"
#include "CheckBox.h"
#include "EntryStringItem.h"
#include "FTPWindow.h"
#include "Font.h"
#include "Framer.h"
#include "LPBListView.h"
#include "LogWindow.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "MessageFilter.h"
#include "PathMapping.h"
#include "Screen.h"
#include "ScrollView.h"
#include "ShownWindowTest.h"
#include "StatusBar.h"
#include "StringView.h"
#include "TestSupport.h"

namespace {

// Keeps the codes that reach the window; with `swallow` the window never
// acts on them (so no worker starts without a server).
class CodeRecorder : public BMessageFilter {
public:
	// Any delivery and any source are let in, so posted codes, dropped messages and input all pass
	// through Filter; what is kept is decided there by code alone.
	explicit CodeRecorder(bool swallow)
		: BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fSwallow(swallow)
	{
	}
	// The looper runs this on the window's thread before a message is dispatched. Codes below 200
	// and B_QUIT_REQUESTED are recorded. Input messages and larger codes such as 'Show' pass
	// unrecorded and are dispatched even when swallowing, so a key press can still become a
	// shortcut and a mouse press can still become a button's code.
	filter_result Filter(BMessage* message, BHandler**) override
	{
		uint32 what = message->what;
		if (what == B_KEY_DOWN || what == B_KEY_UP || what == B_MOUSE_DOWN || what == B_MOUSE_UP
			|| what == B_MOUSE_MOVED || what < 200 || what == B_QUIT_REQUESTED) {
			if (what < 200 || what == B_QUIT_REQUESTED) {
				std::lock_guard<std::mutex> guard(fLock);
				fCodes.push_back(message->what);
				// Skipping happens after the code is stored, so a swallowed code still shows up in
				// Codes(). The guard is released by the return.
				if (fSwallow)
					return B_SKIP_MESSAGE;
			}
		}
		return B_DISPATCH_MESSAGE;
	}
	// Returns a copy made under the lock, because the window's thread may append to the list while
	// the test's thread reads it.
	std::vector<uint32> Codes()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fCodes;
	}
	// Call this before provoking the next message; otherwise a wait for "not empty" would be
	// satisfied by a code left from the previous step.
	void Clear()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fCodes.clear();
	}

private:
	bool fSwallow;
	// Guards fCodes, which the window's thread fills and the test's thread reads and clears.
	// fSwallow needs no guard, since it is set in the constructor and not changed afterwards.
	std::mutex fLock;
	std::vector<uint32> fCodes;
};

// Fixture that owns a session window without ever calling Init on it, so there is no connection
// behind the window. fWindow is the base class's pointer to the same window as fSession. A test
// that closes the window itself must set fWindow to null, because a closed BWindow deletes itself.
class FTPWindowTest : public ShownWindowTest {
protected:
	void SetUp() override
	{
		ShownWindowTest::SetUp();
		// The root is redirected before the window is built, so that paths like "/boot/home/"
		// already lead into the temporary folder when the window first uses them.
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
		// The rectangle gives a width of 520 - 60 = 460 and a height of 585 - 60 = 525, the sizes
		// the layout checks rely on. Its corner at 60,60 is not where the window ends up, as the
		// first test shows.
		fSession = new FTPWindow(BRect(60, 60, 520, 585), fTitle, fHost, fUser,
			fPassword, nullptr, nullptr, 0, 5000, 1);
		fWindow = fSession;
	}

	void TearDown() override
	{
		// The base class is taken down first and the path mapping reset last, the reverse of
		// SetUp, so the mapping still holds while the base class does its part.
		ShownWindowTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	// The menu bar's height, worked out from its own font instead of being read from the bar's
	// frame, so the layout test has an independent number to compare with.
	float MenuHeight()
	{
		BFont font;
		fSession->MenuBar()->GetFont(&font);
		font_height height;
		font.GetHeight(&height);
		// Ascent and descent are truncated one by one, not as a sum. With 9.6 and 2.7 this gives 9
		// + 2 + 5 = 16, while truncating the sum of 12.3 would give 17 and put every edge that
		// depends on it one pixel off.
		return std::trunc(height.ascent) + std::trunc(height.descent) + 5;
	}

	// The frame is in the coordinates of the view's parent, not of the window, and is copied out
	// under the lock. Loopers can be locked again by the thread that holds them, so calling this
	// with the window already locked does no harm.
	BRect FrameOf(BView* view)
	{
		fSession->Lock();
		BRect frame = view->Frame();
		fSession->Unlock();
		return frame;
	}

	char fTitle[16] = "Drovi: test";
	// Holds the files that the mapped paths lead to. As a member it outlives TearDown, so the
	// folder is still there while the window is being closed.
	TempDir fRoot{"drovi-root"};
	// The window keeps the three strings it is given for its life.
	char fHost[16] = "127.0.0.1";
	char fUser[16] = "anonymous";
	char fPassword[16] = "secret";
	FTPWindow* fSession = nullptr;
};

// Compares edge by edge so that a failure names the side that moved; `what` says which view and,
// in the layout test, which window size.
void ExpectRect(const BRect& got, const BRect& want, const char* what)
{
	EXPECT_FLOAT_EQ(got.left, want.left) << what;
	EXPECT_FLOAT_EQ(got.top, want.top) << what;
	EXPECT_FLOAT_EQ(got.right, want.right) << what;
	EXPECT_FLOAT_EQ(got.bottom, want.bottom) << what;
}

}  // namespace

TEST_F(FTPWindowTest, OpensCentredWithItsFirstState)
{
	ASSERT_TRUE(ShowWindow());
	fSession->Lock();
	BRect bounds = fSession->Bounds();
	EXPECT_FLOAT_EQ(bounds.Width(), 460);
	EXPECT_FLOAT_EQ(bounds.Height(), 525);
	BRect screen = BScreen(fSession).Frame();
	// Half of 460 is 230 and half of 525 is 262.5, and the result is rounded down. On a screen
	// whose right edge is 1023, the left side is floor(511.5 - 230) = 281; with a bottom edge of
	// 767, the top is 383.5 - 262.5 = 121.
	EXPECT_FLOAT_EQ(fSession->Frame().left, std::floor(screen.right / 2 - 230));
	EXPECT_FLOAT_EQ(fSession->Frame().top, std::floor(screen.bottom / 2 - 262.5f));
	EXPECT_STREQ(fSession->LocalPathView()->Text(), "Nothing");
	EXPECT_STREQ(fSession->HostPathView()->Text(), "Nothing");
	EXPECT_TRUE(fSession->SpawnItem()->IsMarked());
	EXPECT_FALSE(fSession->LogItem()->IsMarked());
	EXPECT_FALSE(fSession->ListingItem()->IsMarked());
	EXPECT_EQ(fSession->AsciiCheckBox()->Value(), B_CONTROL_OFF);
	// The transfer type is 1 while the ASCII box is off; the switch test at the end of the file
	// sees it become 0.
	EXPECT_EQ(fSession->TransferType(), 1);
	for (BButton* button : fSession->RemoteControls())
		EXPECT_TRUE(button->IsEnabled()) << button->Name();
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/");
	// The host folder is a null pointer until a session has one, not an empty string, so callers
	// have to check before using it.
	EXPECT_EQ(fSession->HostDir(), nullptr);
	EXPECT_STREQ(fSession->GetLogWindow()->Title(), "FTP Log: 127.0.0.1");
	EXPECT_STREQ(fSession->GetListingWindow()->Title(), "Full Listing");
	// The lists sit in scroll views in the splitters' panes.
	EXPECT_STREQ(fSession->LocalDirList()->Parent()->Name(), "scrollrep1");
	EXPECT_STREQ(fSession->LocalFileList()->Parent()->Name(), "scrollfich1");
	EXPECT_STREQ(fSession->HostDirList()->Parent()->Name(), "scrollrep2");
	EXPECT_STREQ(fSession->HostFileList()->Parent()->Name(), "scrollfich2");
	EXPECT_EQ(fSession->LocalFileList()->ListType(), B_MULTIPLE_SELECTION_LIST);
	EXPECT_EQ(fSession->HostDirList()->ListType(), B_SINGLE_SELECTION_LIST);
	fSession->Unlock();
}

TEST_F(FTPWindowTest, LayoutAfterResizing)
{
	ASSERT_TRUE(ShowWindow());
	struct Size {
		float W, H;
	} sizes[] = {{300, 250}, {460, 525}, {700, 600}, {300, 250}};
	// The smallest size comes first and again last, so the layout is checked both when growing and
	// when shrinking back from 700x600. A position computed from the previous layout instead of
	// the new size would show up in the last round.
	for (const Size& size : sizes) {
		fSession->Lock();
		fSession->ResizeTo(size.W, size.H);
		fSession->Unlock();
		ASSERT_TRUE(fInput->Sync());
		fSession->Lock();
		// Resizing is asked of the window; FrameResized lays it out with the
		// size the window took.
		fSession->FrameResized(size.W, size.H);
		fSession->Unlock();
		float W = size.W, H = size.H, m = MenuHeight();
		std::string at = std::to_string(int(W)) + "x" + std::to_string(int(H));
		// At a width of 460 the middle is 230, so the local pane ends at 185, the button column
		// spans 185 to 275 and the host pane starts there. At 300 the column spans 105 to 195: it
		// stays 90 wide and only the panes give way.
		ExpectRect(FrameOf(fSession->localSplitter), BRect(0, 50, W / 2 - 45, H - m - 14),
			("Frame1 " + at).c_str());
		ExpectRect(FrameOf(fSession->hostSplitter), BRect(W / 2 + 45, 50, W, H - m - 14),
			("Frame2 " + at).c_str());
		ExpectRect(FrameOf(fSession->buttonSplitter),
			BRect(W / 2 - 45, 50, W / 2 + 45, H - m - 14), ("Frame3boutons " + at).c_str());
		EXPECT_FLOAT_EQ(FrameOf(fSession->buttonSplitter).Width(), 90) << at;
		ExpectRect(FrameOf(fSession->LocalPathView()), BRect(0, 35, W / 2 - 45, 45),
			("Showdir1 " + at).c_str());
		// The host path ends 14 pixels short of the right edge.
		ExpectRect(FrameOf(fSession->HostPathView()), BRect(W / 2 + 45, 35, W - 14, 45),
			("Showdir2 " + at).c_str());
		// These three keep their distance from the right edge. At a width of 460 they start at
		// 411, 341 and 281; at 300 they start at 251, 181 and 121.
		EXPECT_FLOAT_EQ(FrameOf(fSession->logoutButton).left, W - 14 - 35) << at;
		EXPECT_FLOAT_EQ(FrameOf(fSession->listingButton).left, W - 14 - 105) << at;
		EXPECT_FLOAT_EQ(FrameOf(fSession->logButton).left, W - 14 - 165) << at;
		ExpectRect(FrameOf(fSession->background), BRect(0, m, W, H - 14),
			("bg " + at).c_str());
		// The archive buttons stay where they are.
		ExpectRect(FrameOf(fSession->gunzipButton), BRect(0, 0, 40, 25), ("gunzip " + at).c_str());
	}
}

TEST_F(FTPWindowTest, MenusCarryTheirCodesShortcutsAndTargets)
{
	// One row per menu item. The submenu is needed to tell rows apart, since "Change directory"
	// and others appear under both Local and Host. A shortcut of 0 means none, and `modifiers`
	// lists only what is needed besides the Command key.
	struct Item {
		const char* menu;
		const char* submenu;
		const char* label;
		char shortcut;
		uint32 modifiers;
		uint32 code;
		bool toApplication;
	} items[] = {
		{"Session", nullptr, "Spawn a new connection for data exchanges", 0, 0, 50, false},
		{"Session", nullptr, "Reload local", 'R', 0, 4, false},
		{"Session", nullptr, "Reload host", 'R', B_CONTROL_KEY, 44, false},
		{"Session", nullptr, "Open Tracker here", 'T', 0, 41, false},
		{"Session", nullptr, "Logout", 'W', 0, B_QUIT_REQUESTED, false},
		{"Session", nullptr, "Quick Logout", 'X', 0, 3, false},
		{"Directory", "Local", "Change directory", 'C', 0, 5, false},
		{"Directory", "Local", "Create a new directory", 0, 0, 7, false},
		{"Directory", "Local", "Rename selected folder", 0, 0, 60, false},
		{"Directory", "Local", "Delete selected folder", 0, 0, 9, false},
		{"Directory", "Host", "Change directory", 'C', B_CONTROL_KEY, 6, false},
		{"Directory", "Host", "Create a new directory", 0, 0, 8, false},
		{"Directory", "Host", "Rename selected folder", 0, 0, 65, false},
		{"Directory", "Host", "Delete selected folder", 0, 0, 10, false},
		{"Files", "Local", "Select all files", 'A', 0, 45, false},
		{"Files", "Local", "Clear selection", 'A', B_SHIFT_KEY, 47, false},
		{"Files", "Local", "View selected file(s)", 'V', 0, 16, false},
		{"Files", "Local", "Delete selected file(s)", 'D', 0, 11, false},
		{"Files", "Local", "Rename selected file(s)", 'E', 0, 70, false},
		{"Files", "Local", "Gunzip", 0, 0, 30, false},
		{"Files", "Local", "Untar", 0, 0, 31, false},
		{"Files", "Local", "Unzip", 0, 0, 130, false},
		{"Files", "Host", "Select all files", 'A', B_CONTROL_KEY, 46, false},
		{"Files", "Host", "Clear selection", 'A', B_SHIFT_KEY | B_CONTROL_KEY, 48, false},
		{"Files", "Host", "View selected file(s)", 'V', B_CONTROL_KEY, 17, false},
		{"Files", "Host", "Delete selected file(s)", 'D', B_CONTROL_KEY, 12, false},
		{"Files", "Host", "Rename selected file(s)", 'E', B_CONTROL_KEY, 75, false},
		{"Windows", nullptr, "Show main window", 'M', 0, 'Show', true},
		{"Windows", nullptr, "FTP Log", '1', 0, 43, false},
		{"Windows", nullptr, "Full Listing", '2', 0, 35, false},
		{"Help", nullptr, "On-line help...", 'H', 0, 'help', true},
		{"Help", nullptr, "About Drovi", 0, 0, B_ABOUT_REQUESTED, true},
	};
	ASSERT_TRUE(ShowWindow());
	fSession->Lock();
	BMenuBar* bar = fSession->MenuBar();
	const char* order[] = {"Session", "Directory", "Files", "Windows", "Help"};
	ASSERT_EQ(bar->CountItems(), 5);
	for (int32 i = 0; i < 5; i++)
		EXPECT_STREQ(bar->ItemAt(i)->Label(), order[i]);
	for (const Item& item : items) {
		// The menu's position in the bar is its position in `order`. A name missing from `order`
		// yields 5, one past the last menu, which gives no submenu and fails the check below.
		BMenu* menu = bar->SubmenuAt(std::find_if(std::begin(order), std::end(order),
			[&](const char* name) { return strcmp(name, item.menu) == 0; }) - std::begin(order));
		ASSERT_NE(menu, nullptr) << item.menu;
		if (item.submenu != nullptr) {
			BMenuItem* sub = menu->FindItem(item.submenu);
			ASSERT_NE(sub, nullptr) << item.submenu;
			menu = sub->Submenu();
			ASSERT_NE(menu, nullptr);
		}
		BMenuItem* found = nullptr;
		// Searched by hand within this one menu, because an item may have no label and strcmp must
		// not be given null. FindItem would also look into nested submenus.
		for (int32 i = 0; i < menu->CountItems(); i++) {
			if (menu->ItemAt(i)->Label() != nullptr
				&& strcmp(menu->ItemAt(i)->Label(), item.label) == 0)
				found = menu->ItemAt(i);
		}
		ASSERT_NE(found, nullptr) << item.label;
		uint32 modifiers = 0;
		EXPECT_EQ(found->Shortcut(&modifiers), item.shortcut) << item.label;
		if (item.shortcut != 0) {
			// Masked to Shift and Control, so the Command key that goes with menu shortcuts does
			// not disturb the comparison. For items without a shortcut the modifiers mean nothing
			// and are not compared.
			EXPECT_EQ(modifiers & (B_SHIFT_KEY | B_CONTROL_KEY), item.modifiers) << item.label;
		}
		ASSERT_NE(found->Message(), nullptr) << item.label;
		EXPECT_EQ(found->Message()->what, item.code) << item.label;
		// Items aimed at the application must work whichever window is in front, so their target
		// is be_app itself; the session's own items must not have that target.
		bool toApp = found->Messenger().Target(nullptr) == be_app;
		EXPECT_EQ(toApp, item.toApplication) << item.label;
	}
	fSession->Unlock();
}

TEST_F(FTPWindowTest, ShortcutsPostTheirCodes)
{
	// Swallowing keeps the window from acting on the codes: "w" would otherwise ask the logout
	// question and "x" would close the window in the middle of the loop.
	CodeRecorder* recorder = new CodeRecorder(true);
	fSession->Lock();
	fSession->AddCommonFilter(recorder);
	fSession->Unlock();
	ASSERT_TRUE(ShowWindow());
	struct Key {
		const char* key;
		uint32 modifiers;
		uint32 code;
	} keys[] = {
		{"r", 0, 4},
		{"r", B_CONTROL_KEY, 44},
		{"w", 0, B_QUIT_REQUESTED},
		{"x", 0, 3},
		{"a", 0, 45},
		{"a", B_SHIFT_KEY, 47},
		{"a", B_CONTROL_KEY, 46},
		{"a", B_SHIFT_KEY | B_CONTROL_KEY, 48},
		{"c", B_CONTROL_KEY, 6},
		{"1", 0, 43},
	};
	for (const Key& key : keys) {
		recorder->Clear();
		// The Command key is added to every press, so a row with modifiers 0 stands for Command
		// alone. The four "a" rows differ only in Shift and Control and must give four different
		// codes.
		fInput->PressKey(key.key, B_COMMAND_KEY | key.modifiers);
		ASSERT_TRUE(fInput->Sync());
		// The wait comes after Sync because the code may reach the window a little later than the
		// key itself; back() on an empty list would be undefined.
		ASSERT_TRUE(WaitForCondition([&] { return !recorder->Codes().empty(); })) << key.key;
		EXPECT_EQ(recorder->Codes().back(), key.code) << key.key << " " << key.modifiers;
	}
}

TEST_F(FTPWindowTest, ButtonsCarryTheirLabelsPlacesAndCodes)
{
	ASSERT_TRUE(ShowWindow());
	fSession->Lock();
	FTPWindow* w = fSession;
	struct Control {
		BControl* control;
		const char* name;
		const char* label;
		uint32 code;
		BRect frame;
	};
	// With the window 460 wide, R is 446, so Logout runs from 411 to 461. The button column is 90
	// wide, which makes `half` 45 and `full` 90.
	float R = w->Bounds().right - 14;
	float half = w->buttonSplitter->Bounds().right / 2, full = half * 2;
	// The left button of a row starts at 1 and ends at `half`, the right one runs from `half` to
	// `full`. L(20) is therefore 1,20 to 45,45 and Rt(20) is 45,20 to 90,45.
	auto L = [&](float y) { return BRect(1, y, half, y + 25); };
	auto Rt = [&](float y) { return BRect(half, y, full, y + 25); };
	// Frames are relative to each button's parent, which is why the rows at 20 to 145 occur twice,
	// first for folders and then for files. The names "in" and "out" occur twice as well, so a
	// failure under those names may mean either the selected or the "All" button.
	Control controls[] = {
		{w->gunzipButton, "gunzip", "GUnZip", 30, BRect(0, 0, 40, 25)},
		{w->untarButton, "untar", "UnTar", 31, BRect(40, 0, 80, 25)},
		{w->unzipButton, "unzip", "UnZip", 130, BRect(80, 0, 120, 25)},
		{w->logButton, "loginfo", "FTP Log", 43, BRect(R - 165, 0, R - 105, 25)},
		{w->listingButton, "dirinfo", "Full Listing", 35, BRect(R - 105, 0, R - 45, 25)},
		{w->logoutButton, "logout", "Logout", B_QUIT_REQUESTED, BRect(R - 35, 0, R + 15, 25)},
		{w->upLocalButton, "up1", "Up", 37, L(20)},
		{w->upHostButton, "up2", "Up", 38, Rt(20)},
		{w->openLocalButton, "go1", "Open", 5, L(45)},
		{w->openHostButton, "go2", "Open", 6, Rt(45)},
		{w->createLocalButton, "Mkd1", "Create", 7, L(70)},
		{w->createHostButton, "Mkd2", "Create", 8, Rt(70)},
		{w->removeLocalDirButton, "Rmd1", "Delete", 9, L(95)},
		{w->removeHostDirButton, "Rmd2", "Delete", 10, Rt(95)},
		{w->renameLocalDirButton, "rend1", "Rename", 60, L(120)},
		{w->renameHostDirButton, "rend2", "Rename", 65, Rt(120)},
		{w->downloadTreeButton, "Ind", "<", 20, L(145)},
		{w->uploadTreeButton, "Outd", ">", 21, Rt(145)},
		{w->downloadButton, "in", "<", 2, L(20)},
		{w->uploadButton, "out", ">", 1, Rt(20)},
		{w->downloadAllButton, "in", "<All", 15, L(45)},
		{w->uploadAllButton, "out", "All>", 14, Rt(45)},
		{w->reloadLocalButton, "Reload1", "Reload", 4, L(70)},
		{w->reloadHostButton, "Reload2", "Reload", 44, Rt(70)},
		{w->deleteLocalButton, "Del1", "Delete", 11, L(95)},
		{w->deleteHostButton, "Del2", "Delete", 12, Rt(95)},
		{w->viewLocalButton, "View1", "View", 16, L(120)},
		{w->viewHostButton, "View2", "View", 17, Rt(120)},
		{w->renameLocalFileButton, "renf1", "Rename", 70, L(145)},
		{w->renameHostFileButton, "renf2", "Rename", 75, Rt(145)},
		{w->asciiCheckBox, "ascii", "ASCII", 13, BRect(20, 175, 80, 195)},
		{w->selectAllLocalButton, "selectall1", "All", 45, L(200)},
		{w->selectAllHostButton, "selectall2", "All", 46, Rt(200)},
		{w->clearLocalButton, "unselectall1", "Clear", 47, L(225)},
		{w->clearHostButton, "unselectall2", "Clear", 48, Rt(225)},
	};
	for (const Control& c : controls) {
		EXPECT_STREQ(c.control->Name(), c.name);
		EXPECT_STREQ(c.control->Label(), c.label) << c.name;
		ASSERT_NE(c.control->Message(), nullptr) << c.name;
		EXPECT_EQ(c.control->Message()->what, c.code) << c.name;
		ExpectRect(c.control->Frame(), c.frame, c.name);
	}
	// The "Up" buttons ask for the parent folder.
	for (BButton* up : {w->upLocalButton, w->upHostButton}) {
		const char* prompt = nullptr;
		ASSERT_EQ(up->Message()->FindString("prompt", &prompt), B_OK);
		EXPECT_STREQ(prompt, "..");
	}
	// Keyboard order of the directory panel follows the table.
	BView* panel = w->dirButtonPanel;
	// The transfer buttons "Ind" and "Outd" come before the rename buttons here, although they sit
	// 25 pixels lower. Sorting the children by position would change the keyboard order and fail
	// this check.
	const char* dirOrder[] = {"purpose1", "up1", "up2", "go1", "go2", "Mkd1", "Mkd2", "Rmd1",
		"Rmd2", "Ind", "Outd", "rend1", "rend2"};
	ASSERT_EQ(panel->CountChildren(), 13);
	for (int32 i = 0; i < 13; i++)
		EXPECT_STREQ(panel->ChildAt(i)->Name(), dirOrder[i]);
	fSession->Unlock();

	// A click reaches the window as the button's code.
	CodeRecorder* recorder = new CodeRecorder(true);
	// The recorder goes in only now, after the checks that need no messages, and it swallows, so
	// the click does not start a local reload.
	fSession->Lock();
	fSession->AddCommonFilter(recorder);
	// The point is 10,10 inside the button, taken to the screen and back into the window's
	// coordinates, because the button lies several views deep and Click is given a point in the
	// window.
	BPoint where = w->reloadLocalButton->ConvertToScreen(BPoint(10, 10));
	where = fSession->ConvertFromScreen(where);
	fSession->Unlock();
	fInput->Click(where);
	ASSERT_TRUE(fInput->Sync());
	ASSERT_TRUE(WaitForCondition([&] { return !recorder->Codes().empty(); }));
	EXPECT_EQ(recorder->Codes().back(), 4u);
}

// The end of one remote operation leaves another's busy state alone, and
// busy-guarded codes are dropped while any runs.
TEST_F(FTPWindowTest, BusyCountsRunningOperations)
{
	ASSERT_TRUE(ShowWindow());
	// True only if every remote control is in the wanted state. A mix of enabled and disabled
	// buttons gives false for either argument.
	auto controlsEnabled = [this](bool enabled) {
		fSession->Lock();
		bool all = true;
		for (BButton* button : fSession->RemoteControls())
			all = all && button->IsEnabled() == enabled;
		fSession->Unlock();
		return all;
	};
	// Two operations on threads of their own; the test says when each ends.
	std::atomic<int> gate{0};
	std::atomic<int> started{0};
	// `endAt` is captured by value because the parameter is gone once this lambda returns, while
	// the thread still runs. The gate and the counter are captured by reference, so both threads
	// must be joined before the test ends.
	auto operation = [&](int endAt) {
		return std::thread([&, endAt] {
			fSession->RemoteStart();
			started++;
			WaitForCondition([&] { return gate.load() >= endAt; });
			fSession->RemoteEnd();
			// Called again on the same thread, while the other operation may still run. If an end
			// simply took one off the count, the first thread would bring it from 2 to 0 and
			// enable the buttons too early; the test expects 1.
			fSession->RemoteEnd();  // a second end changes nothing
		});
	};
	std::thread first = operation(1);
	std::thread second = operation(2);
	// Both operations must have started before the count is read, otherwise it could still be 0 or
	// 1.
	ASSERT_TRUE(WaitForCondition([&] { return started.load() == 2; }));
	EXPECT_EQ(fSession->RunningOperations(), 2);
	EXPECT_TRUE(controlsEnabled(false));

	// Busy-guarded codes are dropped; the local reload still runs.
	thread_id before = fSession->commandThread;
	BMessage typed(FTPWindow::kHostDirTyped);
	typed.AddString("prompt", "pub");
	fSession->PostMessage(&typed);
	fSession->PostMessage(FTPWindow::kReloadHost);
	BMessage made(FTPWindow::kMakeHostDir);
	made.AddString("prompt", "new");
	fSession->PostMessage(&made);
	// Once the queue has been worked through, an unchanged commandThread shows that none of the
	// three messages started a worker.
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(fSession->commandThread, before);
	// The counterpart to the check above: an allowed command does change commandThread, so the
	// comparison is able to notice a worker that starts.
	fSession->PostMessage(FTPWindow::kReloadLocal);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_NE(fSession->commandThread, before);

	// Gate 1 lets only the first thread go on, since 1 >= 1 holds and 1 >= 2 does not. The buttons
	// must stay disabled until gate 2 frees the second.
	gate = 1;
	first.join();
	EXPECT_EQ(fSession->RunningOperations(), 1);
	EXPECT_TRUE(controlsEnabled(false));
	gate = 2;
	second.join();
	EXPECT_EQ(fSession->RunningOperations(), 0);
	EXPECT_TRUE(controlsEnabled(true));
	EXPECT_EQ(fSession->StatusText(), "Idle.");
	// The local reload started above may still be running; it has to finish before TearDown takes
	// the window away.
	fSession->WaitForWorkers();
}

TEST_F(FTPWindowTest, LogoutAsksUnlessQuick)
{
	AlertScript alerts;
	// The catcher takes part in the application's message handling, so it is added and removed
	// under the application's lock.
	MessageCatcher* catcher = new MessageCatcher('EndW');
	be_app->Lock();
	be_app->AddHandler(catcher);
	be_app->Unlock();
	ASSERT_TRUE(ShowWindow());

	// The number is the index of the button the script presses: 1 keeps the session and 0 ends it.
	// Each expectation must be in place before the message that brings up the alert.
	alerts.Expect("Are you sure you want to LOGOUT ?", 1);  // "No"
	fSession->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(fInput->Sync());
	// Being able to lock the window after "No" shows that it is still there.
	EXPECT_TRUE(fSession->Lock());
	fSession->Unlock();

	alerts.Expect("Are you sure you want to LOGOUT ?", 0);  // "Yes"
	// Made while the window exists. A messenger can be asked afterwards whether its target is
	// gone, whereas fSession must not be touched once the window has closed.
	BMessenger session(fSession);
	fSession->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
	fWindow = nullptr;
	// Lets the application work through what the closing window sent before the catcher is taken
	// out; only then may it be deleted.
	SyncLooper(be_app);
	be_app->Lock();
	be_app->RemoveHandler(catcher);
	be_app->Unlock();
	delete catcher;
}

TEST_F(FTPWindowTest, QuickLogoutClosesWithoutAsking)
{
	AlertScript alerts;  // any alert fails the test
	ASSERT_TRUE(ShowWindow());
	BMessenger session(fSession);
	fSession->PostMessage(FTPWindow::kQuickLogout);
	EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
	fWindow = nullptr;
}

// Adds a small folder tree with a blank in a name, mixed case and a link, and shows the window.
// The window starts in "/boot/home/", so each test enters the tree with GoTo("work").
class FTPWindowLocalTest : public FTPWindowTest {
protected:
	void SetUp() override
	{
		FTPWindowTest::SetUp();
		std::string real = PathMapping::ToReal("/boot/home/work");
		ASSERT_EQ(RunProgram({"mkdir", "-p", real + "/sub dir/inner"}), 0);
		ASSERT_TRUE(WriteFile(real + "/a.txt", "abc"));
		ASSERT_TRUE(WriteFile(real + "/B.txt", "12345"));
		ASSERT_TRUE(WriteFile(real + "/sub dir/c.txt", "c"));
		// The link holds the real path in the temporary folder, not a "/boot" path. Following it
		// therefore only gives "/boot/home/work/sub dir/" if the window maps the resolved path
		// back.
		ASSERT_EQ(symlink((real + "/sub dir").c_str(), (real + "/link").c_str()), 0);
		ASSERT_TRUE(ShowWindow());
	}

	std::vector<std::string> Rows(BListView* list) { return RowTexts(fSession, list); }

	// Goes the way a typed folder name goes. Sync must come before WaitForWorkers: until the
	// window has handled the message no worker exists, and the wait could return before the folder
	// has been read.
	void GoTo(const char* dir)
	{
		BMessage typed(FTPWindow::kLocalDirTyped);
		typed.AddString("prompt", dir);
		fSession->PostMessage(&typed);
		ASSERT_TRUE(fInput->Sync());
		fSession->WaitForWorkers();
	}
};

TEST_F(FTPWindowLocalTest, ChangesFoldersWithoutTheWorkingDirectory)
{
	// Taken before the first folder change and compared at the end: the working directory belongs
	// to the whole process, so one session changing it would move relative paths for all the
	// others.
	char before[4096];
	ASSERT_NE(getcwd(before, sizeof before), nullptr);
	GoTo("work");
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/work/");
	// Sorted without regard to case; a link is in both panes.
	EXPECT_EQ(Rows(fSession->LocalDirList()),
		(std::vector<std::string>{"..", "/", "link", "sub dir"}));
	EXPECT_EQ(Rows(fSession->LocalFileList()),
		(std::vector<std::string>{"a.txt", "B.txt", "link"}));
	fSession->Lock();
	// The path as it is on the disk, the home folder as "~".
	EXPECT_STREQ(fSession->LocalPathView()->Text(), " Local: ~/work/");
	// The row shows just the name, while the item carries the full path in its "/boot" form, not
	// the place in the temporary folder.
	auto* first = static_cast<EntryStringItem*>(fSession->LocalFileList()->ItemAt(0));
	EXPECT_STREQ(first->Path(), "/boot/home/work/a.txt");
	fSession->Unlock();

	GoTo("sub dir");
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/work/sub dir/");
	EXPECT_EQ(Rows(fSession->LocalFileList()), (std::vector<std::string>{"c.txt"}));
	GoTo("..");
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/work/");
	// A link is followed to the folder it names.
	GoTo("link");
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/work/sub dir/");
	// An absolute path is taken as given, even when it does not exist.
	GoTo("/boot/home/none");
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/none/");
	// For a folder that cannot be listed, only the two fixed rows remain; nothing is left over
	// from the folder shown before.
	EXPECT_EQ(Rows(fSession->LocalDirList()), (std::vector<std::string>{"..", "/"}));
	GoTo("/");
	// The root is a single slash, although other folders get one appended.
	EXPECT_STREQ(fSession->LocalDir(), "/");

	char after[4096];
	ASSERT_NE(getcwd(after, sizeof after), nullptr);
	EXPECT_STREQ(before, after);
}

TEST_F(FTPWindowLocalTest, RenamesLocallyWithoutAShellAndRefusesOtherPlaces)
{
	AlertScript alerts;
	GoTo("work");
	std::string real = PathMapping::ToReal("/boot/home/work");
	// Sends the message that follows the rename prompt, with the old name in "opt" and the new one
	// in "prompt", and returns when the list has been read again.
	auto rename = [this](const char* from, const char* to) {
		BMessage message(FTPWindow::kRenameLocal);
		message.AddString("opt", from);
		message.AddString("prompt", to);
		fSession->PostMessage(&message);
		// The rename posts the local reload to the window: a second round
		// trip sees it started.
		ASSERT_TRUE(fInput->Sync());
		ASSERT_TRUE(fInput->Sync());
		fSession->WaitForWorkers();
	};
	// Shell characters are only characters of the name.
	rename("a.txt", "it's \"$(x)\" `y`.txt");
	EXPECT_TRUE(FileExists(real + "/it's \"$(x)\" `y`.txt"));
	EXPECT_FALSE(FileExists(real + "/a.txt"));
	EXPECT_EQ(Rows(fSession->LocalFileList()),
		(std::vector<std::string>{"B.txt", "it's \"$(x)\" `y`.txt", "link"}));

	// An empty name, names with a slash and ".." must be turned down by checking the name. "sub
	// dir/B.txt" points into an existing folder, so the rename itself would succeed and move the
	// file.
	struct Refused {
		const char* from;
		const char* to;
	} refused[] = {{"B.txt", ""}, {"B.txt", "../B.txt"}, {"B.txt", "sub dir/B.txt"},
		{"B.txt", ".."}};
	for (const Refused& r : refused) {
		alerts.Expect("Impossible to rename this entry.");
		rename(r.from, r.to);
		EXPECT_TRUE(FileExists(real + "/B.txt")) << r.to;
	}
	// This is where "../B.txt" would have put the file.
	EXPECT_FALSE(FileExists(PathMapping::ToReal("/boot/home/B.txt")));
}

TEST_F(FTPWindowLocalTest, RenamePromptsAndSelectionLines)
{
	AlertScript alerts;
	GoTo("work");
	// With no row selected there is nothing to rename, so the command ends in an alert instead of
	// a prompt.
	alerts.Expect("Nothing to do.");
	fSession->PostMessage(FTPWindow::kRenameLocalFile);
	ASSERT_TRUE(fInput->Sync());
	ASSERT_TRUE(WaitForCondition([&] { return alerts.Shown().size() == 1; }));

	fSession->Lock();
	// Index 1 is "B.txt" because the order ignores case: a.txt, B.txt, link. SetUp wrote "12345"
	// into it, hence the 5 bytes in the status line.
	fSession->LocalFileList()->Select(1);  // "B.txt", 5 bytes
	fSession->Unlock();
	// The selection reaches the window as a message, so the status is only read after the queue
	// has been worked through.
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(fSession->StatusText(), "Local file: B.txt [5 Bytes]");
	fSession->Lock();
	fSession->LocalFileList()->DeselectAll();
	fSession->Unlock();
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(fSession->StatusText(), "Idle.");
	// A selection message from the host side with no host row selected must leave the idle text,
	// not an empty file line.
	fSession->PostMessage(FTPWindow::kHostSelection);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(fSession->StatusText(), "Idle.");
}

TEST_F(FTPWindowTest, ToggledStateOfTheSwitches)
{
	ASSERT_TRUE(ShowWindow());
	// Both switches start from the state checked in the first test: spawning is marked and the
	// type is 1. One toggle of each must therefore give unmarked and 0.
	fSession->PostMessage(FTPWindow::kToggleSpawn);
	fSession->PostMessage(FTPWindow::kSwitchAscii);
	ASSERT_TRUE(fInput->Sync());
	fSession->Lock();
	EXPECT_FALSE(fSession->SpawnItem()->IsMarked());
	EXPECT_EQ(fSession->TransferType(), 0);
	fSession->Unlock();
	fSession->PostMessage(FTPWindow::kShowHideLog);
	ASSERT_TRUE(fInput->Sync());
	// The log is a window with a thread of its own, so after the session has handled the command
	// the log's queue has to be waited for as well.
	ASSERT_TRUE(SyncLooper(fSession->GetLogWindow()));
	fSession->Lock();
	EXPECT_TRUE(fSession->LogItem()->IsMarked());
	fSession->Unlock();
	EXPECT_TRUE(WaitForCondition([&] {
		fSession->GetLogWindow()->Lock();
		bool shown = !fSession->GetLogWindow()->IsHidden();
		fSession->GetLogWindow()->Unlock();
		return shown;
	}));
	// The log was shown by the first command, so the same code now hides it, while the listing,
	// hidden so far, is shown. Each mark must follow its own window.
	fSession->PostMessage(FTPWindow::kShowHideLog);
	fSession->PostMessage(FTPWindow::kShowHideListing);
	ASSERT_TRUE(fInput->Sync());
	fSession->Lock();
	EXPECT_FALSE(fSession->LogItem()->IsMarked());
	EXPECT_TRUE(fSession->ListingItem()->IsMarked());
	fSession->Unlock();
}
