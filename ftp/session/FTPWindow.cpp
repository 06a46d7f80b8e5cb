// The session window's construction: members, the view tree, the menus and
// controls with their codes, the layout and its recomputation on a resize,
// and the end of the session.
#include "FTPWindow.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Application.h"
#include "Button.h"
#include "CheckBox.h"
#include "EntryStringItem.h"
#include "Font.h"
#include "Framer.h"
#include "LPBListView.h"
#include "LogWindow.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Screen.h"
#include "ScrollView.h"
#include "StatusBar.h"
#include "StatusWindow.h"
#include "String.h"
#include "StringView.h"

namespace {

const uint32 kWindowFlags = 0x20000000;
const rgb_color kPanelGrey = {230, 230, 230, 255};

// Where a new window goes: at `where`, or moved down and right in steps
// until its corner is clear of every other shown window's, so that it never
// hides the connection form or an earlier session exactly; back to the
// screen's corner when it would leave the screen.
BPoint Cascaded(BWindow* self, BPoint where, BRect screen)
{
	// Serves both as the step and as the closeness limit: a position is taken when another corner
	// lies less than 24 away in x and in y. With one window at (100, 100) and `where` there too,
	// the first try fails and the second, (124, 124), passes, since a difference of exactly 24
	// counts as clear.
	const float kStep = 24;
	std::vector<BPoint> corners;
	// The count is read again on each pass because windows can open or close meanwhile, which is
	// also why WindowAt may give null. Without an application object the list stays empty, and
	// `where` comes back unchanged.
	for (int32 i = 0; be_app != nullptr && i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		// A window busy elsewhere is passed over rather than waited for.
		if (window == nullptr || window == self || window->LockWithTimeout(100000) != B_OK)
			continue;
		// The hidden state and the frame are read while the other window's lock is held, and its
		// corner is copied, so nothing of that window is used after Unlock.
		if (!window->IsHidden())
			corners.push_back(window->Frame().LeftTop());
		window->Unlock();
	}
	BRect bounds = self->Bounds();
	// One try more than there are corners keeps the search finite on a crowded screen. If no try
	// is clear, the last moved position is returned without a further test.
	for (size_t tries = 0; tries <= corners.size(); tries++) {
		bool clear = true;
		for (BPoint corner : corners) {
			if (std::fabs(corner.x - where.x) < kStep && std::fabs(corner.y - where.y) < kStep)
				clear = false;
		}
		if (clear)
			break;
		where += BPoint(kStep, kStep);
		// The test covers the whole window at its new place, not just the corner: the right and
		// bottom edges must both stay on the screen, or the walk restarts one step in from the
		// screen's upper left.
		if (where.x + bounds.Width() > screen.right || where.y + bounds.Height() > screen.bottom)
			where = screen.LeftTop() + BPoint(kStep, kStep);
	}
	return where;
}

// Makes a fresh message for each control, since a menu item, button or list takes ownership of the
// message it is given. A menu item and a button for the same command therefore share the code but
// never the message object.
BMessage* Code(uint32 what)
{
	return new BMessage(what);
}

// The "Up" buttons ask for the parent folder as a prompt answer would.
BMessage* UpCode(uint32 what)
{
	BMessage* message = new BMessage(what);
	message->AddString("prompt", "..");
	return message;
}

// One row of the tables in BuildMenus, which MakeMenu turns into a menu item or a separator. A
// shortcut of 0 means the item has none.
struct MenuEntry {
	const char* label;  // null: a separator
	uint32 what;
	char shortcut;
	uint32 modifiers;
	bool toApplication;
};

// Builds a menu from a table, in table order, and leaves the caller to put it into a bar or
// another menu. `made`, when not null, receives the real items but no separators, so an index into
// it can be lower than the row's index in the table.
BMenu* MakeMenu(const char* name, const MenuEntry* entries, size_t count, BWindow* window,
	std::vector<BMenuItem*>* made)
{
	BMenu* menu = new BMenu(name);
	for (size_t i = 0; i < count; i++) {
		const MenuEntry& e = entries[i];
		if (e.label == nullptr) {
			menu->AddSeparatorItem();
			continue;
		}
		BMenuItem* item = new BMenuItem(e.label, Code(e.what), e.shortcut, e.modifiers);
		if (e.toApplication)
			item->SetTarget(be_app);
		else
			item->SetTarget(window);
		menu->AddItem(item);
		if (made != nullptr)
			made->push_back(item);
	}
	return menu;
}

}  // namespace

// Stores the host, login and password pointers without copying the texts, and the destructor does
// not free them, so the caller must keep them alive as long as the window may use them. The font
// names, by contrast, are used only during construction.
FTPWindow::FTPWindow(BRect frame, char* title, char* hostName, char* loginName,
	char* passwordText, char* fontFamily, char* fontStyle, int fontSize, int base,
	int passiveMode)
	: BWindow(frame, title, B_DOCUMENT_WINDOW, kWindowFlags),
	  menuBar(nullptr), logItem(nullptr), listingItem(nullptr), spawnItem(nullptr),
	  loginPhase(1), loggedOn(0), localDir(localDirBuffer), transferType(1), serverType(2),
	  commandThread(-1), pendingLocalDir(nullptr), pendingHostDir(nullptr),
	  renameFrom(nullptr), renameTo(nullptr), host(hostName), login(loginName),
	  password(passwordText), port(nullptr), fwHost(nullptr), fwUser(nullptr),
	  fwPassword(nullptr), fwPort(nullptr), fwCommand(nullptr), useFirewall(false),
	  abortShown(false), quitWithoutAsking(false), transferThread(-1), statusWindow(nullptr),
	  hostDir(nullptr), passive(passiveMode), localPathText(nullptr), hostPathText(nullptr),
	  statusBar(nullptr), command(nullptr), listingWindow(nullptr), logWindow(nullptr),
	  portBase(base), fClosing(false), fLoginListing(false)
{
	// Held until the view tree is complete and fSelf is set, because a window's views are to be
	// touched only with the window locked.
	Lock();
	BRect B = Bounds();
	BScreen screen(this);
	BRect S = screen.Frame();
	// Starts from the centre of the screen: a screen whose right edge is 1023 and a window 639
	// wide give 511.5 - 319.5 = 192 for x. Cascaded then moves that point if another window
	// already has it.
	MoveTo(Cascaded(this, BPoint(std::floor(S.right / 2 - B.right / 2),
		std::floor(S.bottom / 2 - B.bottom / 2)), S));

	menuBar = new BMenuBar(BRect(0, 0, B.right, 20), "menuFTP", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_ITEMS_IN_ROW, true);
	AddChild(menuBar);
	// Must follow the creation of menuBar, which it fills, and come before the next line, which
	// uses the spawnItem it sets.
	BuildMenus();
	spawnItem->SetMarked(true);
	float m = MenuHeight();

	strcpy(localDirBuffer, "/boot/home/");
	// Starts just below the menu bar and leaves a 14 high strip at the bottom of the window. The
	// panes and buttons become its children, so their rectangles count from its upper left corner
	// and not from the window's.
	background = new BView(BRect(0, m, B.right, B.bottom - 14), "bg", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	background->SetViewColor(kPanelGrey);
	AddChild(background);

	// Fills the four pane rectangles from which the path texts, splitters and button panels below
	// take their places, so it has to come before them.
	ComputeLayout(B.right, B.bottom);
	float W = B.right;
	localPathView = new BStringView(BRect(leftUpperRect.left, leftUpperRect.top - 15,
										leftUpperRect.right + 15, leftUpperRect.top - 5),
		"Showdir1", "Nothing", 0, B_WILL_DRAW);
	hostPathView = new BStringView(BRect(rightUpperRect.left, rightUpperRect.top - 15,
									   rightUpperRect.right + 15, rightUpperRect.top - 5),
		"Showdir2", "Nothing", 0, B_WILL_DRAW);
	for (BStringView* view : {localPathView, hostPathView}) {
		view->SetViewColor(kPanelGrey);
		view->SetLowColor(kPanelGrey);
		view->SetHighColor(0, 0, 0);
	}
	statusBar = new StatusBar(this, "");

	// One splitter covers the upper and the lower rectangle of its side. The extra 14 in width
	// leaves room for the lists' vertical scroll bar.
	localSplitter = new Framer(BRect(leftUpperRect.left, leftUpperRect.top,
								   leftUpperRect.right + 14, leftLowerRect.bottom),
		"Frame1", 0, 3, 1);
	hostSplitter = new Framer(BRect(rightUpperRect.left, rightUpperRect.top,
								  rightUpperRect.right + 14, rightLowerRect.bottom),
		"Frame2", 0, 3, 1);
	localSplitter->SetRatio(0.425f);
	hostSplitter->SetRatio(0.425f);

	// Takes the list's size from the pane the splitter holds at this moment, less 15 for the
	// scroll bar. The ratios are therefore set before, and the scroll views replace those panes
	// only after all four lists are made.
	auto makeList = [](Framer* splitter, bool second, const char* name, list_view_type type) {
		BRect pane = (second ? splitter->GetView2() : splitter->GetView1())->Bounds();
		pane.right -= 15;
		return new LPBListView(pane, name, type, B_FOLLOW_ALL_SIDES);
	};
	auto wrap = [](LPBListView* list, const char* name) {
		return new BScrollView(name, list, B_FOLLOW_ALL_SIDES, B_WILL_DRAW, false, true,
			B_PLAIN_BORDER);
	};
	localFileList = makeList(localSplitter, true, "listefich1", B_MULTIPLE_SELECTION_LIST);
	localFileScroll = wrap(localFileList, "scrollfich1");
	localFileList->SetHighColor(0, 0, 100);
	// The file lists post a code whenever the selection changes, while the folder lists below post
	// one when a row is invoked, for instance by a double click. The folder lists use the same
	// codes as the Open buttons and the Change directory items.
	localFileList->SetSelectionMessage(Code(kLocalSelection));
	hostFileList = makeList(hostSplitter, true, "listefich2", B_MULTIPLE_SELECTION_LIST);
	hostFileScroll = wrap(hostFileList, "scrollfich2");
	hostFileList->SetHighColor(0, 0, 100);
	hostFileList->SetSelectionMessage(Code(kHostSelection));
	localDirList = makeList(localSplitter, false, "listerep1", B_SINGLE_SELECTION_LIST);
	localDirScroll = wrap(localDirList, "scrollrep1");
	localDirList->SetInvocationMessage(Code(kChangeLocalDir));
	hostDirList = makeList(hostSplitter, false, "listerep2", B_SINGLE_SELECTION_LIST);
	hostDirScroll = wrap(hostDirList, "scrollrep2");
	hostDirList->SetInvocationMessage(Code(kChangeHostDir));
	// The target is named outright because the lists are not yet in the window's view tree; they
	// get there when BuildControls adds the splitters.
	for (LPBListView* list : {localFileList, hostFileList, localDirList, hostDirList})
		list->SetTarget(this);

	localSplitter->SetView1(localDirScroll);
	localSplitter->SetView2(localFileScroll);
	hostSplitter->SetView1(hostDirScroll);
	hostSplitter->SetView2(hostFileScroll);

	// The column is 90 wide, centred on the window. It has the same top, bottom and ratio as the
	// two list splitters beside it.
	buttonSplitter = new Framer(BRect(W / 2 - 45, 50, W / 2 + 45, leftLowerRect.bottom),
		"Frame3boutons", 0, 3, 1);
	buttonSplitter->SetRatio(0.425f);
	dirButtonPanel = new BView(BRect(leftLowerRect.right + 16, leftUpperRect.top,
								   leftLowerRect.right + 96, leftUpperRect.bottom + 1),
		"viewb1", 0, B_WILL_DRAW);
	fileButtonPanel = new BView(BRect(leftLowerRect.right + 16, leftLowerRect.top,
									leftLowerRect.right + 97, leftLowerRect.bottom + 2),
		"viewb2", 0, B_WILL_DRAW);
	dirButtonPanel->SetViewColor(kPanelGrey);
	fileButtonPanel->SetViewColor(kPanelGrey);
	buttonSplitter->SetView1(dirButtonPanel);
	buttonSplitter->SetView2(fileButtonPanel);

	// Needs the splitters, both button panels and the two path views, as it hangs them into the
	// tree along with the buttons it makes.
	BuildControls();

	// Both names must be present and not empty; otherwise the lists keep their default font and
	// fontSize has no effect.
	if (fontFamily != nullptr && fontStyle != nullptr && fontFamily[0] != '\0'
		&& fontStyle[0] != '\0') {
		// Names longer than the platform's font names are cut to its size.
		font_family family = {};
		font_style style = {};
		// Copying one byte less than the zeroed buffer holds leaves a terminating zero even when
		// the name fills it, which strncpy alone would not guarantee.
		strncpy(family, fontFamily, sizeof family - 1);
		strncpy(style, fontStyle, sizeof style - 1);
		BFont font;
		font.SetFamilyAndStyle(family, style);
		font.SetSize(fontSize > 0 ? fontSize : 10);
		for (LPBListView* list : {localFileList, localDirList, hostFileList, hostDirList})
			list->SetFont(&font, B_FONT_FAMILY_AND_STYLE | B_FONT_SIZE);
	}
	fSelf = BMessenger(this);
	Unlock();

	listingWindow = new DirWindow(BRect(250, 250, 650, 450), "Full Listing", this);
	// A null host would be undefined in a string concatenation, so it is replaced by an empty text
	// and the title is then just the prefix.
	std::string logTitle = std::string("FTP Log: ") + (host != nullptr ? host : "");
	logWindow = new LogWindow(BRect(200, 200, 550, 400), logTitle.c_str(), this);
	statusWindow = new StatusWindow(this);
	// These three views can show rows that the cache owns. The destructor empties the cache first
	// and then ends the watch on the same three, so a view added here needs its counterpart there.
	cache.WatchView(hostDirList);
	cache.WatchView(hostFileList);
	cache.WatchView(listingWindow->LineList());
	SetSizeLimits(300, 1500, 250, 1500);
}

FTPWindow::~FTPWindow()
{
	// Workers see the window closing and stop touching it; a running command
	// is broken off, and its connection is not spoken to again.
	fClosing = true;
	// Noted before the wait below, because operations may leave `busy` as their workers end.
	// Afterwards it still tells that the connection was broken off, and QUIT is then left out.
	bool stopped = !busy.empty();
	if (command != nullptr && stopped)
		command->STOP();
	// A worker may be waiting for this window's lock (the engine takes it to
	// write the status line): the lock is let go while the workers end.
	int32 locks = CountLocks();
	// The lock is recursive: if this thread holds it twice, one Unlock would still keep the
	// workers out and the wait could never end. The same number of Lock calls afterwards restores
	// the count.
	for (int32 i = 0; i < locks; i++)
		Unlock();
	WaitForWorkers();
	for (int32 i = 0; i < locks; i++)
		Lock();
	if (loggedOn == 1 && !stopped && command != nullptr)
		command->QUIT();
	DeleteLocalRows();
	DeleteList(hostFileList);
	DeleteList(hostDirList);
	// Host rows belong to the cache, which takes them out of the listing
	// window before they go; then the secondary windows may close.
	cache.MakeEmpty();
	// Reads the listing window's list, so it has to run before that window is told to quit.
	for (BListView* view : {static_cast<BListView*>(hostDirList),
			 static_cast<BListView*>(hostFileList), listingWindow->LineList()})
		cache.ForgetView(view);
	if (statusWindow != nullptr)
		statusWindow->PostMessage(B_QUIT_REQUESTED);
	if (listingWindow != nullptr) {
		// Called before the quit is posted, so that the permission is in place by the time the
		// window handles the message in its own thread.
		listingWindow->AllowClose();
		listingWindow->PostMessage(B_QUIT_REQUESTED);
	}
	if (logWindow != nullptr) {
		logWindow->AllowClose();
		logWindow->PostMessage(B_QUIT_REQUESTED);
	}
	// Deleted only after WaitForWorkers, since a worker may still be using the connection until
	// then.
	delete command;
	// These texts must have been allocated with new[] or be null. localDir is absent because it
	// points into this object's own buffer.
	for (char* text : {pendingLocalDir, pendingHostDir, renameFrom, renameTo, port, fwHost,
			 fwUser, fwPassword, fwPort, fwCommand, hostDir, localPathText, hostPathText})
		delete[] text;
}

// Derives the height from the menu bar's font: an ascent of 11.3 and a descent of 3.2 give 11 + 3
// + 5 = 19. It needs menuBar to exist, and ComputeLayout depends on it as well as the constructor.
float FTPWindow::MenuHeight()
{
	BFont font;
	menuBar->GetFont(&font);
	font_height height;
	font.GetHeight(&height);
	return std::trunc(height.ascent) + std::trunc(height.descent) + 5;
}

// Computes the four pane rectangles, in the background view's coordinates, from the window's width
// and height; it moves no view itself. With W = 640, H = 480 and a menu height of 19, the lower
// left pane is (0, 210, 261, 447), the lower right (365, 210, 626, 447) and the upper left (0, 50,
// 261, 207).
void FTPWindow::ComputeLayout(float W, float H)
{
	float m = MenuHeight();
	// The 45 is half the button column and the 14 the scroll bar's width. The bottom loses the
	// menu height because the background view starts below the menu. The other three rectangles
	// build on this one, so it comes first.
	leftLowerRect = BRect(0, H / 2 - 30, W / 2 - 45 - 14, H - m - 14);
	rightLowerRect = BRect(W / 2 + 45, leftLowerRect.top, W - 14, leftLowerRect.bottom);
	leftUpperRect = BRect(0, 50, leftLowerRect.right, leftLowerRect.top - 3);
	rightUpperRect = BRect(rightLowerRect.left, leftUpperRect.top, rightLowerRect.right,
		leftUpperRect.bottom);
}

void FTPWindow::BuildMenus()
{
	std::vector<BMenuItem*> session;
	const MenuEntry sessionEntries[] = {
		{"Spawn a new connection for data exchanges", kToggleSpawn, 0, 0, false},
		{nullptr, 0, 0, 0, false},
		{"Reload local", kReloadLocal, 'R', 0, false},
		{"Reload host", kReloadHost, 'R', B_CONTROL_KEY, false},
		{nullptr, 0, 0, 0, false},
		{"Open Tracker here", kOpenTracker, 'T', 0, false},
		{nullptr, 0, 0, 0, false},
		{"Logout", B_QUIT_REQUESTED, 'W', 0, false},
		{"Quick Logout", kQuickLogout, 'X', 0, false},
	};
	menuBar->AddItem(MakeMenu("Session", sessionEntries, std::size(sessionEntries), this,
		&session));
	// Depends on the spawn entry staying first in the table above.
	spawnItem = session[0];

	const MenuEntry localDirs[] = {
		{"Change directory", kChangeLocalDir, 'C', 0, false},
		{"Create a new directory", kCreateLocalDir, 0, 0, false},
		{"Rename selected folder", kRenameLocalDir, 0, 0, false},
		{"Delete selected folder", kRemoveLocalDir, 0, 0, false},
	};
	// Where a local and a host command share a letter, the host one adds the Control key: 'C'
	// alone changes the local folder, and with Control the host's. The Files menus and the two
	// reload items keep to the same scheme.
	const MenuEntry hostDirs[] = {
		{"Change directory", kChangeHostDir, 'C', B_CONTROL_KEY, false},
		{"Create a new directory", kCreateHostDir, 0, 0, false},
		{"Rename selected folder", kRenameHostDir, 0, 0, false},
		{"Delete selected folder", kRemoveHostDir, 0, 0, false},
	};
	BMenu* directory = new BMenu("Directory");
	directory->AddItem(MakeMenu("Local", localDirs, std::size(localDirs), this, nullptr));
	directory->AddItem(MakeMenu("Host", hostDirs, std::size(hostDirs), this, nullptr));
	menuBar->AddItem(directory);

	const MenuEntry localFiles[] = {
		{"Select all files", kSelectAllLocal, 'A', 0, false},
		{"Clear selection", kClearLocal, 'A', B_SHIFT_KEY, false},
		{nullptr, 0, 0, 0, false},
		{"View selected file(s)", kViewLocal, 'V', 0, false},
		{"Delete selected file(s)", kDeleteLocalFiles, 'D', 0, false},
		{"Rename selected file(s)", kRenameLocalFile, 'E', 0, false},
		{nullptr, 0, 0, 0, false},
		{"Gunzip", kGunzip, 0, 0, false},
		{"Untar", kUntar, 0, 0, false},
		{"Unzip", kUnzip, 0, 0, false},
	};
	const MenuEntry hostFiles[] = {
		{"Select all files", kSelectAllHost, 'A', B_CONTROL_KEY, false},
		{"Clear selection", kClearHost, 'A', B_SHIFT_KEY | B_CONTROL_KEY, false},
		{nullptr, 0, 0, 0, false},
		{"View selected file(s)", kViewHost, 'V', B_CONTROL_KEY, false},
		{"Delete selected file(s)", kDeleteHostFiles, 'D', B_CONTROL_KEY, false},
		{"Rename selected file(s)", kRenameHostFile, 'E', B_CONTROL_KEY, false},
	};
	BMenu* files = new BMenu("Files");
	files->AddItem(MakeMenu("Local", localFiles, std::size(localFiles), this, nullptr));
	files->AddItem(MakeMenu("Host", hostFiles, std::size(hostFiles), this, nullptr));
	menuBar->AddItem(files);

	std::vector<BMenuItem*> windows;
	const MenuEntry windowEntries[] = {
		{"Show main window", 'Show', 'M', 0, true},
		{nullptr, 0, 0, 0, false},
		{"FTP Log", kShowHideLog, '1', 0, false},
		{"Full Listing", kShowHideListing, '2', 0, false},
	};
	menuBar->AddItem(MakeMenu("Windows", windowEntries, std::size(windowEntries), this,
		&windows));
	// The separator in the table is not collected, so the log entry, row 2 there, is item 1 here
	// and the listing entry is item 2. Adding or moving a row above them changes these indexes.
	logItem = windows[1];
	listingItem = windows[2];

	// The rows marked true go to the application object, not to this window, so their codes are
	// not ones for MessageReceived here.
	const MenuEntry helpEntries[] = {
		{"On-line help...", 'help', 'H', 0, true},
		{nullptr, 0, 0, 0, false},
		{"About Drovi", B_ABOUT_REQUESTED, 0, 0, true},
	};
	menuBar->AddItem(MakeMenu("Help", helpEntries, std::size(helpEntries), this, nullptr));
}

void FTPWindow::BuildControls()
{
	// Controls made with this mode keep their distance from the upper left when the window grows,
	// which is why FrameResized has to move the three buttons at the right end itself.
	const uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
	auto button = [&](BRect frame, const char* name, const char* label, BMessage* message) {
		return new BButton(frame, name, label, message, mode, flags);
	};
	// The right-hand buttons are placed from this edge. Their offsets of 165, 105 and 35 appear
	// again in FrameResized, and a change to one place must be made in the other, or the buttons
	// jump at the first resize.
	float R = rightLowerRect.right;
	gunzipButton = button(BRect(0, 0, 40, 25), "gunzip", "GUnZip", Code(kGunzip));
	untarButton = button(BRect(40, 0, 80, 25), "untar", "UnTar", Code(kUntar));
	unzipButton = button(BRect(80, 0, 120, 25), "unzip", "UnZip", Code(kUnzip));
	logButton = button(BRect(R - 165, 0, R - 105, 25), "loginfo", "FTP Log", Code(kShowHideLog));
	listingButton = button(BRect(R - 105, 0, R - 45, 25), "dirinfo", "Full Listing",
		Code(kShowHideListing));
	logoutButton = button(BRect(R - 35, 0, R + 15, 25), "logout", "Logout",
		Code(B_QUIT_REQUESTED));

	// With the column 90 wide, a left button spans 1 to 45 and a right one 45 to 90. Each row is
	// 25 high, so the y values below rise in steps of 25.
	float w = buttonSplitter->Bounds().right;
	auto left = [&](float y, const char* name, const char* label, BMessage* message) {
		return button(BRect(1, y, w / 2, y + 25), name, label, message);
	};
	auto right = [&](float y, const char* name, const char* label, BMessage* message) {
		return button(BRect(w / 2, y, w, y + 25), name, label, message);
	};
	BStringView* dirLabel = new BStringView(BRect(23, 5, 80, 15), "purpose1", "Directory", mode,
		B_WILL_DRAW);
	BStringView* fileLabel = new BStringView(BRect(33, 5, 80, 15), "purpose2", "Files", mode,
		B_WILL_DRAW);
	for (BStringView* label : {dirLabel, fileLabel}) {
		label->SetViewColor(210, 210, 210);
		label->SetHighColor(0, 0, 0);
	}
	upLocalButton = left(20, "up1", "Up", UpCode(kLocalDirTyped));
	upHostButton = right(20, "up2", "Up", UpCode(kHostDirTyped));
	openLocalButton = left(45, "go1", "Open", Code(kChangeLocalDir));
	openHostButton = right(45, "go2", "Open", Code(kChangeHostDir));
	createLocalButton = left(70, "Mkd1", "Create", Code(kCreateLocalDir));
	createHostButton = right(70, "Mkd2", "Create", Code(kCreateHostDir));
	removeLocalDirButton = left(95, "Rmd1", "Delete", Code(kRemoveLocalDir));
	removeHostDirButton = right(95, "Rmd2", "Delete", Code(kRemoveHostDir));
	renameLocalDirButton = left(120, "rend1", "Rename", Code(kRenameLocalDir));
	renameHostDirButton = right(120, "rend2", "Rename", Code(kRenameHostDir));
	// The arrows follow the window's arrangement: "<" brings files from the host on the right to
	// the local side on the left, and ">" sends them the other way.
	downloadTreeButton = left(145, "Ind", "<", Code(kDownloadTree));
	uploadTreeButton = right(145, "Outd", ">", Code(kUploadTree));

	// The y values start again at 20 because these buttons go into fileButtonPanel, which has its
	// own coordinates.
	downloadButton = left(20, "in", "<", Code(kDownload));
	uploadButton = right(20, "out", ">", Code(kUpload));
	downloadAllButton = left(45, "in", "<All", Code(kDownloadAll));
	uploadAllButton = right(45, "out", "All>", Code(kUploadAll));
	reloadLocalButton = left(70, "Reload1", "Reload", Code(kReloadLocal));
	reloadHostButton = right(70, "Reload2", "Reload", Code(kReloadHost));
	deleteLocalButton = left(95, "Del1", "Delete", Code(kDeleteLocalFiles));
	deleteHostButton = right(95, "Del2", "Delete", Code(kDeleteHostFiles));
	viewLocalButton = left(120, "View1", "View", Code(kViewLocal));
	viewHostButton = right(120, "View2", "View", Code(kViewHost));
	renameLocalFileButton = left(145, "renf1", "Rename", Code(kRenameLocalFile));
	renameHostFileButton = right(145, "renf2", "Rename", Code(kRenameHostFile));
	asciiCheckBox = new BCheckBox(BRect(20, 175, 80, 195), "ascii", "ASCII", Code(kSwitchAscii),
		mode, flags);
	selectAllLocalButton = left(200, "selectall1", "All", Code(kSelectAllLocal));
	selectAllHostButton = right(200, "selectall2", "All", Code(kSelectAllHost));
	clearLocalButton = left(225, "unselectall1", "Clear", Code(kClearLocal));
	clearHostButton = right(225, "unselectall2", "Clear", Code(kClearHost));

	// The background is already in the window, so adding a splitter attaches its panes and lists
	// as well.
	background->AddChild(localSplitter);
	background->AddChild(hostSplitter);
	background->AddChild(buttonSplitter);
	dirButtonPanel->AddChild(dirLabel);
	for (BView* view : std::initializer_list<BView*>{upLocalButton, upHostButton,
			 openLocalButton, openHostButton, createLocalButton, createHostButton,
			 removeLocalDirButton, removeHostDirButton, downloadTreeButton, uploadTreeButton,
			 renameLocalDirButton, renameHostDirButton})
		dirButtonPanel->AddChild(view);
	fileButtonPanel->AddChild(fileLabel);
	for (BView* view : std::initializer_list<BView*>{uploadButton, downloadButton,
			 uploadAllButton, downloadAllButton, reloadLocalButton, reloadHostButton,
			 deleteLocalButton, deleteHostButton, viewLocalButton, viewHostButton,
			 renameLocalFileButton, renameHostFileButton, asciiCheckBox, selectAllLocalButton,
			 selectAllHostButton, clearLocalButton, clearHostButton})
		fileButtonPanel->AddChild(view);
	for (BView* view : std::initializer_list<BView*>{logoutButton, listingButton, logButton,
			 localPathView, hostPathView, gunzipButton, untarButton, unzipButton})
		background->AddChild(view);
}

// Lists the buttons that must not be used during a remote operation, Logout included. The buttons
// for purely local work are left out. The pointers are set by BuildControls, and a new button that
// talks to the host has to be added here by hand.
std::vector<BButton*> FTPWindow::RemoteControls() const
{
	return {logoutButton, upHostButton, openHostButton, createHostButton, removeHostDirButton,
		deleteHostButton, uploadButton, downloadButton, uploadAllButton, downloadAllButton,
		reloadHostButton, renameHostDirButton, renameHostFileButton, downloadTreeButton,
		uploadTreeButton, viewHostButton, selectAllHostButton, clearHostButton};
}

// Shows a path in one line, cutting out its middle when it is wider than the view. Only a copy is
// shortened, so the caller's full text can be cut anew after a resize. A null text leaves what the
// view already shows, such as the initial "Nothing".
void FTPWindow::ShowPathText(BStringView* view, const char* text)
{
	if (text == nullptr)
		return;
	BFont font;
	view->GetFont(&font);
	BString shown(text);
	font.TruncateString(&shown, B_TRUNCATE_MIDDLE, view->Bounds().right);
	view->SetText(shown.String());
}

// Repeats the constructor's arrangement for the new size. The lists follow their splitters, and
// the middle column stays 90 wide, so the buttons inside it need no new places.
void FTPWindow::FrameResized(float width, float height)
{
	ComputeLayout(width, height);
	// ResizeTo takes a width and a height, not edges. The left side starts at x = 0, so its right
	// edge serves as the width, and the 50 taken off is the splitter's top. At 640 by 480 with a
	// menu height of 19 this gives 275 by 397.
	localSplitter->ResizeTo(leftUpperRect.right + 14, leftLowerRect.bottom - 50);
	hostSplitter->ResizeTo(rightUpperRect.right - rightUpperRect.left + 14,
		leftLowerRect.bottom - 50);
	hostSplitter->MoveTo(rightUpperRect.left, rightUpperRect.top);
	buttonSplitter->MoveTo(leftUpperRect.right + 14, leftUpperRect.top);
	// The gap between the two sides less the scroll bar's 14: in the same example 365 - 261 - 14 =
	// 90.
	buttonSplitter->ResizeTo(rightUpperRect.left - leftUpperRect.right - 14,
		leftLowerRect.bottom - 50);
	localPathView->MoveTo(leftUpperRect.left, leftUpperRect.top - 15);
	localPathView->ResizeTo(leftUpperRect.right + 14, 10);
	// Has to follow the resize, since the text is cut to the view's present width. Before a path
	// is known, localPathText is null and nothing changes.
	ShowPathText(localPathView, localPathText);
	hostPathView->MoveTo(rightUpperRect.left, rightUpperRect.top - 15);
	hostPathView->ResizeTo(rightUpperRect.right - rightUpperRect.left, 10);
	ShowPathText(hostPathView, hostPathText);
	logoutButton->MoveTo(rightLowerRect.right - 35, 0);
	listingButton->MoveTo(rightLowerRect.right - 105, 0);
	logButton->MoveTo(rightLowerRect.right - 165, 0);
}
