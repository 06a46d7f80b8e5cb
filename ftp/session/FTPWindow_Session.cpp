// The session window's logon, the local and host listings in the four
// panes, the changes of folder on either side (the host side served from the
// listing cache when it can be), folder creation and the close request.
#include "FTPWindow.h"

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "Alert.h"
#include "Application.h"
#include "Button.h"
#include "Directory.h"
#include "Entry.h"
#include "EntryStringItem.h"
#include "LPBListView.h"
#include "ListView.h"
#include "LogWindow.h"
#include "Message.h"
#include "PathMapping.h"
#include "ShownPath.h"
#include "StatusBar.h"
#include "StatusWindow.h"
#include "StringCompare.h"
#include "StringView.h"
#include "ViewHelpers.h"

namespace {

// The item is allocated here and belongs to whoever puts it in a list. Used for the local pane's
// "/" and ".." rows and for the ".." that PWDThread puts on top of a host listing.
EntryStringItem* FolderRow(const char* name)
{
	EntryStringItem* item = new EntryStringItem(name, 0, true);
	item->SetType(EntryStringItem::kFolder);
	return item;
}

// Holds a window's lock for a scope, when it could be taken.
class WindowLock {
public:
	// A null window, or one whose lock fails, leaves the object unlocked instead of failing, so a
	// caller that depends on the lock has to ask IsLocked(). Window locks nest within one thread,
	// so a method holding the lock may call another that takes it again.
	explicit WindowLock(BWindow* window) : fWindow(window), fLocked(window != nullptr && window->Lock()) {}
	~WindowLock()
	{
		if (fLocked)
			fWindow->Unlock();
	}
	bool IsLocked() const { return fLocked; }

private:
	BWindow* fWindow;
	bool fLocked;
};

}  // namespace

// The copy is released with delete[], as the owners of hostDir, hostPathText and the pending names
// do.
char* FTPWindow::Duplicate(const char* text)
{
	return Cache::Duplicate(text);
}

// Cuts text so that it fits a buffer of size bytes with its closing zero: at most size - 1 bytes
// come back, and null gives an empty string. The size must be at least 1, because size - 1 is
// unsigned.
std::string FTPWindow::BlockCopy(const char* text, size_t size)
{
	std::string copy(text != nullptr ? text : "");
	if (copy.size() >= size) {
		// Cut at a character boundary, never inside a UTF-8 sequence.
		size_t end = size - 1;
		// Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
		// starts it. With "abé" (61 62 C3 A9) and size 4, end starts at 3 on A9, steps to 2 on C3,
		// and "ab" is kept.
		while (end > 0 && (static_cast<unsigned char>(copy[end]) & 0xC0) == 0x80)
			end--;
		copy.resize(end);
	}
	return copy;
}

void FTPWindow::Alert(const char* text)
{
	// A closing window asks nothing: it waits for the worker that would ask,
	// and a question it cannot answer would hold the close for ever.
	if (fClosing)
		return;
	BAlert* alert = new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	// Go() without an argument blocks the calling thread until the button is pressed, and the
	// alert then deletes itself.
	alert->Go();
}

// Takes the window lock for a worker thread, giving up once the window is closing. On true the
// caller holds the lock and must call Unlock(); on false it holds nothing.
bool FTPWindow::LockAlive()
{
	while (!fClosing) {
		// The wait is cut into slices of 50 ms so that fClosing is looked at again between them. A
		// plain Lock() could block for as long as the closing thread holds the window and waits
		// for this worker.
		if (LockWithTimeout(50000) == B_OK) {
			// The close may have begun while this thread was waiting, so the flag is tested again
			// with the lock in hand.
			if (!fClosing)
				return true;
			Unlock();
			return false;
		}
	}
	return false;
}

// Returns a copy made under the lock, so later changes to the status bar do not affect the
// caller's text.
std::string FTPWindow::StatusText()
{
	WindowLock lock(this);
	const char* text = statusBar->Text();
	return text != nullptr ? text : "";
}

// The pointer is the window's own buffer, which PWDThread deletes and replaces at each change of
// host folder. Callers must neither free it nor keep it across such a change.
const char* FTPWindow::HostDir()
{
	return hostDir;
}

// Copies the texts in list order, so the result outlives the rows. Rows that are not string items
// are skipped, and a row without text gives an empty string.
std::vector<std::string> FTPWindow::DuplicateBListItemSelected(BListView* list)
{
	std::vector<std::string> texts;
	for (int32 i = 0; i < list->CountItems(); i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
		if (item != nullptr && item->IsSelected())
			texts.emplace_back(item->Text() != nullptr ? item->Text() : "");
	}
	return texts;
}

// Looks at the first selected row only. The result is null when nothing is selected; otherwise it
// points into the row itself and is valid only as long as that row and its text.
char* FTPWindow::WhichIsSelected(BListView* list)
{
	int32 index = list->CurrentSelection(0);
	if (index < 0)
		return nullptr;
	BStringItem* item = dynamic_cast<BStringItem*>(list->ItemAt(index));
	return item != nullptr ? const_cast<char*>(item->Text()) : nullptr;
}

// MakeEmpty() takes the rows out without deleting them. That matters for the host panes, whose
// rows belong to the cache and may be shown again by ShowCached.
void FTPWindow::DeleteList(BListView* list)
{
	WindowLock lock(this);
	UnSelectAll(list);
	list->MakeEmpty();
}

// Local rows are made anew by each UpdateClient and are not given to the cache, so they go through
// DeleteAllRows instead of DeleteList.
void FTPWindow::DeleteLocalRows()
{
	WindowLock lock(this);
	UnSelectAll(localFileList);
	UnSelectAll(localDirList);
	DeleteAllRows(localFileList);
	DeleteAllRows(localDirList);
}

// The name is taken relative to localDir, which ends in a slash. Zero stands for a missing name, a
// folder or a failed stat as well as for an empty file, so it does not prove that the file exists.
int64 FTPWindow::LenFile(const char* name)
{
	std::string real = PathMapping::ToReal(std::string(localDir) + (name != nullptr ? name : ""));
	struct stat st;
	if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
		return 0;
	return st.st_size;
}

// Sorts in place by name. With report set, the status bar is updated under the lock, but the lock
// is released during the sort itself; if the first lock fails, the list is left unsorted.
void FTPWindow::SortList(EntryList* list, bool report)
{
	size_t n = list->size();
	if (report) {
		WindowLock lock(this);
		if (!lock.IsLocked())
			return;
		char text[64];
		snprintf(text, sizeof text, "Sorting...[%d/%d]", 0, static_cast<int>(n));
		statusBar->SetText(text);
	}
	// The stable sort keeps rows that compare equal in the order in which they were read.
	std::stable_sort(list->begin(), list->end(), [](EntryStringItem* a, EntryStringItem* b) {
		return cistrcmp(a->Text(), b->Text()) < 0;
	});
	if (report) {
		WindowLock lock(this);
		if (lock.IsLocked())
			statusBar->SetText("Sorting...ok");
	}
}

// Turns null (the current folder), an absolute path or a name relative to localDir into a full
// path. The caller holds the window lock, since localDir is read here.
std::string FTPWindow::ResolveLocal(const char* dir) const
{
	std::string path;
	if (dir == nullptr)
		path = localDir;
	else if (dir[0] == '/')
		path = dir;
	else
		path = std::string(localDir) + dir;
	path = PathMapping::Normalize(path);
	// Links are followed as the working folder would follow them; a folder
	// that does not exist is taken as given.
	char resolved[PATH_MAX];
	std::string real = PathMapping::ToReal(path);
	std::string virtualPath;
	// When the real path cannot be mapped back into the name space, the normalized path is kept.
	if (realpath(real.c_str(), resolved) != nullptr
		&& PathMapping::ToVirtual(resolved, &virtualPath))
		path = virtualPath;
	// The result ends in a slash, which lets the callers append a name directly: with localDir
	// "/a/b/" and "c", and no links, it is "/a/b/c/".
	if (path.empty() || path.back() != '/')
		path += '/';
	return path;
}

// Lists a local folder and makes it the current one; null means refresh. The disk is read without
// the window lock, so the current folder is compared once before the read and once after it.
void FTPWindow::UpdateClient(char* dir)
{
	logWindow->AddLine("UPDATING local listing...");
	// A refresh (no folder given) lists the folder shown when it starts. A
	// change of folder made meanwhile by another worker wins: the refresh
	// then drops what it read instead of putting the old folder back.
	std::string shown;
	std::string path;
	{
		WindowLock lock(this);
		shown = localDir != nullptr ? localDir : "";
		path = ResolveLocal(dir);
	}
	// The test is >= because the buffer also holds the closing zero: the longest path accepted is
	// one byte shorter than the buffer.
	if (path.size() >= sizeof localDirBuffer) {
		Alert("This local directory path is too long.");
		return;
	}
	{
		WindowLock lock(this);
		if (dir == nullptr && (localDir == nullptr || shown != localDir))
			return;
		strcpy(localDirBuffer, path.c_str());
		localDir = localDirBuffer;
	}
	logWindow->AddLine(ShownPath(path).c_str());

	EntryList directories;
	EntryList files;
	// If the folder cannot be opened the loop ends at once, and the pane shows just the ".." and
	// "/" rows.
	BDirectory folder(path.c_str());
	BEntry entry;
	char name[B_FILE_NAME_LENGTH];
	// False means that links are not followed, which is what lets IsSymLink() below recognise
	// them.
	while (folder.GetNextEntry(&entry, false) == B_OK) {
		// A folder the name space places here from elsewhere on the disk
		// (the settings folder in the home folder) is not shown.
		if (entry.GetName(name) != B_OK || !ReallyInFolder(path, name))
			continue;
		std::string full = path + name;
		auto row = [&](int32 type, EntryList& into) {
			EntryStringItem* item = new EntryStringItem(name, 0, true);
			item->SetType(type);
			item->SetPath(full.c_str());
			into.push_back(item);
		};
		// The target of a link is not examined, so it may be a file or a folder and is listed in
		// both panes. Each pane gets a row of its own, because each deletes its own rows.
		if (entry.IsSymLink()) {
			row(EntryStringItem::kLink, files);
			row(EntryStringItem::kLink, directories);
		} else if (entry.IsDirectory()) {
			row(EntryStringItem::kFolder, directories);
		} else if (entry.IsFile()) {
			row(EntryStringItem::kFile, files);
		}
	}
	SortList(&directories, false);
	SortList(&files, false);

	WindowLock lock(this);
	// Second check for a refresh, now that the disk has been read. The rows are in no list yet, so
	// they have to be deleted here.
	if (dir == nullptr && (localDir == nullptr || path != localDir)) {
		for (EntryStringItem* item : directories)
			delete item;
		for (EntryStringItem* item : files)
			delete item;
		return;
	}
	DeleteLocalRows();
	EntryStringItem* root = FolderRow("/");
	root->SetPath("/");
	EntryStringItem* up = FolderRow("..");
	up->SetPath((path + "..").c_str());
	BList dirRows;
	// These two are added after the sort so that they stay on top whatever the folder holds.
	dirRows.AddItem(up);
	dirRows.AddItem(root);
	for (EntryStringItem* item : directories)
		dirRows.AddItem(item);
	BList fileRows;
	for (EntryStringItem* item : files)
		fileRows.AddItem(item);
	localDirList->AddList(&dirRows);
	localFileList->AddList(&fileRows);
	delete[] localPathText;
	localPathText = Duplicate((" Local: " + ShownPath(path)).c_str());
	ShowPathText(localPathView, localPathText);
}

// Fills the panes from the cache for a folder the server is already in. False means that nothing
// is stored for the path and the caller must ask the server; any one of the three stored lists is
// enough for true.
bool FTPWindow::ShowCached(const std::string& path)
{
	const EntryList* directories = cache.SearchDIRECTORY(path.c_str());
	const EntryList* files = cache.SearchFILE(path.c_str());
	const std::vector<BListItem*>* complete = cache.SearchCOMPLET(path.c_str());
	if (directories == nullptr && files == nullptr && complete == nullptr)
		return false;
	// Gives the engine back the names and sizes stored with this listing, which PWDThread took
	// from Names() and Sizes(). Without this they would still describe the folder listed before.
	command->SetMiniBase(cache.SearchNames(path.c_str()), cache.SearchSizes(path.c_str()));
	// The views only borrow the rows; the cache goes on owning them.
	auto fill = [this](BListView* view, const auto* items) {
		DeleteList(view);
		BList rows;
		for (auto* item : *items)
			rows.AddItem(item);
		view->AddList(&rows);
		statusBar->SetText("Cache request...ok");
	};
	{
		WindowLock lock(this);
		if (directories != nullptr)
			fill(hostDirList, directories);
		if (files != nullptr)
			fill(hostFileList, files);
	}
	// The main window's lock has been released by now, so it is not held while waiting for the
	// listing window's.
	if (complete != nullptr) {
		WindowLock listing(listingWindow);
		BListView* view = listingWindow->LineList();
		view->DeselectAll();
		view->MakeEmpty();
		BList rows;
		for (BListItem* item : *complete)
			rows.AddItem(item);
		view->AddList(&rows);
	}
	WindowLock lock(this);
	if (complete != nullptr)
		statusBar->SetText("Cache request...ok");
	return true;
}

// Asks the server for a listing and shows it, after changing to dir if one is given. Returns 0
// when the panes were filled and 1 otherwise. knownPath counts only when dir is null, and saves
// asking the server for its folder.
int FTPWindow::UpdateServeur(char* dir, const std::string* knownPath)
{
	if (command == nullptr)
		return 1;
	EntryList directories;
	EntryList files;
	{
		WindowLock lock(statusWindow);
		if (!lock.IsLocked())
			return 1;
		statusWindow->Reset();
	}
	{
		WindowLock listing(listingWindow);
		if (!listing.IsLocked())
			return 1;
		listingWindow->LineList()->DeselectAll();
	}
	auto showStep = [this](const char* text, bool bar) {
		{
			WindowLock lock(statusWindow);
			statusWindow->SetTypeOperation(text);
		}
		if (bar && LockAlive()) {
			statusBar->SetText(text);
			Unlock();
		}
	};
	showStep("UPDATING host listing...", true);
	logWindow->AddLine("UPDATING host listing...");
	// The mode command is sent only when serverType is 1; clearing it keeps later listings from
	// sending it again.
	if (serverType == 1) {
		showStep("UPDATING host listing... SENDING MODE...", true);
		command->ASCII();
		serverType = 0;
	}
	if (dir != nullptr) {
		showStep("UPDATING host listing...SENDING COMMAND...", false);
		if (command->CWD(dir) != 0) {
			if (LockAlive()) {
				statusBar->SetText("Error");
				Unlock();
			}
			return 1;
		}
	}
	showStep("UPDATING host listing... DELETING lists...", false);
	if (loginPhase == 1)
		showStep("UPDATING host listing... WAITING for reply.", false);
	if (LockAlive()) {
		statusBar->SetText("UPDATING host listing... WAITING for reply.");
		Unlock();
	}
	if (command->LISTING(nullptr, &files, &directories, statusWindow, passive,
			listingWindow->LineList(), statusBar) != 0) {
		for (EntryStringItem* item : files)
			delete item;
		for (EntryStringItem* item : directories) {
			// The same item may stand in both lists. Those in files are already deleted, so only
			// the pointers found in directories alone are deleted here.
			if (std::find(files.begin(), files.end(), item) == files.end())
				delete item;
		}
		return 1;
	}
	if (dir != nullptr)
		logWindow->AddLine(dir);
	// Sorting comes before PWDThread, which puts ".." in front; the other way round, ".." would be
	// sorted in among the names.
	SortList(&files, true);
	SortList(&directories, true);
	if (LockAlive()) {
		hostPathView->SetText("Directory request...");
		Unlock();
	}
	showStep("Jumping to directory...", false);
	// From here on the rows belong to the cache, whether or not the server reported its folder.
	// That is why the return below, for a closing window, does not delete them.
	bool known = PWDThread(&directories, &files, dir == nullptr ? knownPath : nullptr);
	if (!LockAlive())
		return 1;
	DeleteList(hostFileList);
	DeleteList(hostDirList);
	BList dirRows;
	for (EntryStringItem* item : directories)
		dirRows.AddItem(item);
	BList fileRows;
	for (EntryStringItem* item : files)
		fileRows.AddItem(item);
	hostDirList->AddList(&dirRows);
	hostFileList->AddList(&fileRows);
	Unlock();
	(void)known;
	return 0;
}

// Finds the host folder's path, stores the listing under it and updates hostDir and the labels.
// With null lists only the path and labels change. False is returned only when the server does not
// report its folder.
bool FTPWindow::PWDThread(EntryList* directories, EntryList* files,
	const std::string* knownPath)
{
	if (directories != nullptr)
		directories->insert(directories->begin(), FolderRow(".."));
	std::string path;
	if (knownPath != nullptr)
		path = *knownPath;
	// Without a path there is no key to store the listing under, so the rows are only kept, not
	// made available for a later lookup.
	if (knownPath == nullptr && !command->PWD(path)) {
		// The rows still go into the panes: the cache keeps them alive.
		if (directories != nullptr) {
			for (EntryStringItem* item : *directories)
				cache.Keep(item);
		}
		if (files != nullptr) {
			for (EntryStringItem* item : *files)
				cache.Keep(item);
		}
		if (LockAlive()) {
			hostPathView->SetText("Not available.");
			Unlock();
		}
		return false;
	}
	if (LockAlive()) {
		statusBar->SetText("Adding to cache...");
		Unlock();
	}
	if (directories != nullptr) {
		{
			WindowLock listing(listingWindow);
			cache.Add(path.c_str(), directories, files, listingWindow->LineList(),
				command->Names(), command->Sizes());
		}
		if (LockAlive()) {
			statusBar->AddEntryInMenu(strdup(path.c_str()));
			Unlock();
		}
	}
	if (!LockAlive())
		return true;
	delete[] hostDir;
	hostDir = Duplicate(path.c_str());
	statusBar->SetText("Idle");
	std::string shown = " Host: " + path;
	// The prefix makes sure that back() has a character to read even for an empty path. "/pub" is
	// shown as " Host: /pub/", while hostDir keeps the path without the added slash.
	if (shown.back() != '/')
		shown += '/';
	delete[] hostPathText;
	hostPathText = Duplicate(shown.c_str());
	ShowPathText(hostPathView, hostPathText);
	Unlock();
	WindowLock listing(listingWindow);
	if (listing.IsLocked())
		listingWindow->SetTitle(shown.c_str());
	return true;
}

// Uses up the name waiting in pendingLocalDir: null means nothing is waiting, an empty string
// means that the user gave no name.
void FTPWindow::CDLOCAL()
{
	if (pendingLocalDir == nullptr)
		return;
	if (pendingLocalDir[0] == '\0') {
		Alert("Please enter a local directory name\nfor the cd operation.");
	} else {
		UpdateClient(pendingLocalDir);
	}
	// Freed only now, because UpdateClient reads the name through this pointer.
	delete[] pendingLocalDir;
	pendingLocalDir = nullptr;
}

void FTPWindow::CDDISTANT()
{
	if (command == nullptr || !LockAlive())
		return;
	// Copied under the lock so that the slow exchange with the server can run unlocked, on a name
	// that nobody else changes.
	char* target = pendingHostDir != nullptr ? Duplicate(pendingHostDir) : nullptr;
	Unlock();
	if (target == nullptr) {
		RemoteEnd();
		return;
	}
	if (target[0] == '\0') {
		delete[] target;
		Alert("Please enter a host directory name\nfor the cd operation.");
		return;
	}
	// The server is asked first: the panes and hostDir change only once it
	// is in the new folder, and then to the folder it reports.
	if (LockAlive()) {
		statusBar->SetText("Cache request...");
		Unlock();
	}
	if (serverType == 1) {
		command->ASCII();
		serverType = 0;
	}
	int changed = command->CWD(target);
	delete[] target;
	if (changed != 0) {
		Alert("Impossible to change host directory.");
		return;
	}
	std::string path;
	// The reported path is the cache key, since the name typed may be relative: ".." asked from
	// "/pub/a" has to be looked up as "/pub".
	if (!command->PWD(path)) {
		Alert("Impossible to change host directory.");
		return;
	}
	if (ShowCached(path)) {
		if (LockAlive()) {
			statusBar->SetText("Cache OK, Changing host directory...");
			Unlock();
		}
		// The rows on show already belong to the cache, so no lists are passed; only hostDir, the
		// path label and the listing window's title are brought up to date.
		PWDThread(nullptr, nullptr);
	} else if (UpdateServeur(nullptr) != 0) {
		Alert("Impossible to change host directory.");
		return;
	}
	if (LockAlive()) {
		statusBar->SetText("Idle.");
		Unlock();
	}
}

// Creates the waiting name below localDir and then refreshes the local panes, even when the name
// was empty. The mode 0777 is reduced by the process's umask.
void FTPWindow::MKDLOCAL()
{
	if (pendingLocalDir == nullptr)
		return;
	if (pendingLocalDir[0] == '\0') {
		Alert("Please enter a local directory name\nfor the mkd operation.");
	} else {
		std::string real = PathMapping::ToReal(std::string(localDir) + pendingLocalDir);
		mkdir(real.c_str(), 0777);
	}
	delete[] pendingLocalDir;
	pendingLocalDir = nullptr;
	UpdateClient(nullptr);
}

void FTPWindow::MKDDISTANT()
{
	if (command == nullptr || !LockAlive())
		return;
	char* name = pendingHostDir != nullptr ? Duplicate(pendingHostDir) : nullptr;
	Unlock();
	if (name == nullptr) {
		RemoteEnd();
		return;
	}
	if (name[0] == '\0') {
		delete[] name;
		Alert("Please enter a host directory name.");
		return;
	}
	{
		WindowLock lock(statusWindow);
		if (statusWindow->IsHidden())
			statusWindow->Show();
		statusWindow->SetNameFichier(name);
		statusWindow->SetTypeOperation("CREATING directory...");
	}
	command->MKD(name);
	delete[] name;
	// Lists from the server and not from the cache, whose stored copy of this folder predates the
	// new one.
	UpdateServeur(nullptr);
}

// Runs the whole logon on a worker thread, then fills the panes and shows the window. Returns 0
// when logged on, -1 when the window is closing or the status window is gone, and otherwise the
// result handed to fail.
int FTPWindow::Init(char* hostDirPart, char* localDirText, char* hostDirText, char* portText,
	bool firewall, char* firewallHost, char* firewallUser, char* firewallPassword,
	char* firewallPort, char* firewallCommand)
{
	port = Duplicate(portText);
	fwHost = Duplicate(firewallHost);
	fwUser = Duplicate(firewallUser);
	fwPassword = Duplicate(firewallPassword);
	fwPort = Duplicate(firewallPort);
	fwCommand = Duplicate(firewallCommand);
	useFirewall = firewall;
	FTPcommand* engine = new FTPcommand();
	engine->SetLogWindow(logWindow);
	// Until it is assigned to command the engine belongs to this call, so it is deleted here if
	// the window is closing.
	if (!LockAlive()) {
		delete engine;
		return -1;
	}
	command = engine;
	// Set together with command under one lock: QuitRequested calls command->STOP() whenever it
	// sees this flag, so the pointer must be there first.
	logonRunning = true;
	Unlock();
	RemoteStart();
	// Logout stays at hand while the server is reached: it stops the logon.
	if (LockAlive()) {
		logoutButton->SetEnabled(true);
		Unlock();
	}

	// The timeout is divided by 1000 for display, so 30000 is shown as "30s".
	std::string loginLine = std::string("LOGIN to ") + (host != nullptr ? host : "") + " ... ("
		+ std::to_string(command->LogonTimeout() / 1000) + "s time out)";
	logWindow->AddLine(loginLine.c_str());
	if (useFirewall)
		logWindow->AddLine("Firewall selected.");
	{
		WindowLock lock(statusWindow);
		if (!lock.IsLocked()) {
			if (LockAlive()) {
				logonRunning = false;
				Unlock();
			}
			return -1;
		}
		statusWindow->SetTitle(host != nullptr ? host : "");
		statusWindow->SetEnabledSHControl(false);
		if (statusWindow->IsHidden())
			statusWindow->Show();
		statusWindow->SetTypeOperation(loginLine.c_str());
	}

	// A failed logon closes the window without the logout question. One
	// alert says why: the engine's own for a refused logon, none when the
	// user stopped it, else why the server could not be reached.
	auto fail = [this](int initResult, const char* unreachable, int result) {
		if (initResult == FTPcommand::kInitNoConnection && !command->StopRequested()) {
			std::string why = command->ConnectFailureText();
			Alert((std::string("Impossible connection\n") + (why.empty() ? unreachable : why))
					  .c_str());
		} else if (initResult == -1 && !command->StopRequested()) {
			Alert((std::string("Impossible connection\n") + unreachable).c_str());
		}
		if (LockAlive()) {
			// Must be cleared before the quit message is sent. Otherwise QuitRequested would take
			// the logon for still running, stop it once more and leave the window open.
			logonRunning = false;
			Unlock();
		}
		quitWithoutAsking = true;
		RemoteEnd();
		fSelf.SendMessage(B_QUIT_REQUESTED);
		return result;
	};
	if (!useFirewall) {
		int initResult = command->Init(host, port, login, password, statusWindow);
		if (initResult != FTPcommand::kInitDone)
			return fail(initResult, "Host unreachable.", 1);
	} else {
		// This first call reaches the firewall without a login or password; the user's own are
		// passed in the second Init below.
		int initResult = command->Init(fwHost, fwPort, nullptr, nullptr, nullptr);
		if (initResult != FTPcommand::kInitDone)
			return fail(initResult, "Firewall unreachable.", 1);
		command->SendRAW(fwUser != nullptr ? fwUser : "");
		command->SendRAW(fwPassword != nullptr ? fwPassword : "");
		logWindow->AddLine("Firewall command...");
		command->SendRAW(fwCommand != nullptr ? fwCommand : "");
		logWindow->AddLine("Firewall command sent");
		// A firewall command containing USER has already sent a user name, so login is dropped and
		// the reply to that command is awaited here. Only a result of 0 lets the logon go on.
		if (fwCommand != nullptr && strstr(fwCommand, "USER") != nullptr) {
			login = nullptr;
			int result = command->WaitFor("331", "230", "421", "500");
			if (result != 0)
				return fail(-1, "The firewall refused the logon.", result);
		}
		// Host and port are null because the connection to the firewall is already open and is
		// used further.
		initResult = command->Init(nullptr, nullptr, login, password, statusWindow);
		if (initResult != FTPcommand::kInitDone)
			return fail(initResult, "Host unreachable.", 1);
	}
	if (LockAlive()) {
		logonRunning = false;
		Unlock();
	}
	loggedOn = 1;
	command->SetDataPort(portBase);
	{
		WindowLock lock(statusWindow);
		statusWindow->SetTypeOperation("Selecting STREAM MODE...");
	}
	command->MODESTREAM();
	UpdateClient(nullptr);
	UpdateServeur(hostDirPart);
	// The starting folders are applied after the first listings, so a wrong one leaves the panes
	// showing the folder listed before it.
	if (localDirText != nullptr && localDirText[0] != '\0')
		UpdateClient(localDirText);
	if (hostDirText != nullptr && hostDirText[0] != '\0'
		&& UpdateServeur(hostDirText) != 0)
		Alert("Invalid offset directory.");
	loginPhase = 0;
	RemoteEnd();
	if (LockAlive()) {
		// Hide() calls add up on a window, and each Show() undoes only one, hence the loop.
		while (IsHidden())
			Show();
		Unlock();
	}
	return 0;
}

// False keeps the window open. This is the case during a logon, and when the user answers "No".
bool FTPWindow::QuitRequested()
{
	if (logonRunning) {
		// The logon thread still uses the window: it is stopped, and closes
		// the window itself.
		command->STOP();
		return false;
	}
	if (!quitWithoutAsking) {
		BAlert* alert = new BAlert("", "Are you sure you want to LOGOUT ?", "Yes", "No",
			nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		// Button 1 is "No", so Escape cancels the logout.
		alert->SetShortcut(1, B_ESCAPE);
		if (alert->Go() == 1)
			return false;
	}
	BMessage ended('EndW');
	// Posted before true is returned, because the window then quits and is deleted. The pointer
	// tells the application which window ended.
	ended.AddPointer("this", this);
	be_app->PostMessage(&ended);
	return true;
}
