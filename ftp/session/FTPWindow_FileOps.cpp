// The session's file operations on the selected rows: deleting files and
// folders on either side, viewing files, unpacking archives, copies of
// whole folder trees in both directions, and files dropped on the window.
// Local work uses system calls and programs started with an argument
// vector, never a shell.
#include "FTPWindow.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Alert.h"
#include "Entry.h"
#include "EntryStringItem.h"
#include "Indicator.h"
#include "LPBListView.h"
#include "Message.h"
#include "MenuItem.h"
#include "Path.h"
#include "PathMapping.h"
#include "Roster.h"
#include "ShownPath.h"
#include "StatusWindow.h"

extern char** environ;

// The state of one tree copy: how deep it is, the folders it has been in
// and the alerts it has shown. An upload also keeps the host folder it is
// in, since it does not list (and so does not ask for) each folder it
// enters.
struct TreeWalk {
	int32 depth = 0;
	std::string hostPath;
	std::set<std::string> visited;
	bool loopShown = false;
	bool depthShown = false;
};

namespace {

const int32 kMaxTreeDepth = 64;

void ShowAlert(const char* text)
{
	(new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go();
}

// Asks before files go: true when the user chose "Delete". "Cancel" is the
// default and Escape's answer, so no single key deletes.
bool ConfirmDelete(const std::string& question)
{
	BAlert* alert = new BAlert("", question.c_str(), "Delete", "Cancel", nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	return alert->Go() == 0;
}

std::string FilesQuestion(size_t count, const char* where)
{
	return "Delete the " + std::to_string(count) + " selected files " + where + "?";
}

std::string RealPath(const std::string& virtualPath)
{
	return PathMapping::ToReal(virtualPath);
}

bool PlainLocalName(const char* name)
{
	return name != nullptr && name[0] != '\0' && strcmp(name, ".") != 0
		&& strcmp(name, "..") != 0 && strchr(name, '/') == nullptr;
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
	// Depth first without following links: a link is removed, never what it
	// points to.
	if (type == FTW_DP)
		return rmdir(path) == 0 ? 0 : -1;
	return unlink(path) == 0 ? 0 : -1;
}

bool RemoveTree(const std::string& path)
{
	return nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// Puts the entries of folder `from` into folder `to` without following any
// link: a free name takes the entry, a folder merges into a folder (one that
// is a folder itself, not a link to one), anything else replaces what is
// not a folder; an entry that would replace a folder, or go into a link,
// stays behind.
void MoveEntriesInto(const std::string& from, const std::string& to)
{
	DIR* dir = opendir(from.c_str());
	if (dir == nullptr)
		return;
	std::vector<std::string> names;
	while (struct dirent* item = readdir(dir)) {
		if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
			names.emplace_back(item->d_name);
	}
	closedir(dir);
	for (const std::string& name : names) {
		std::string source = from + "/" + name;
		std::string target = to + "/" + name;
		struct stat made, there;
		if (lstat(source.c_str(), &made) != 0)
			continue;
		if (lstat(target.c_str(), &there) != 0)
			rename(source.c_str(), target.c_str());
		else if (S_ISDIR(made.st_mode) && S_ISDIR(there.st_mode))
			MoveEntriesInto(source, target);
		else if (!S_ISDIR(made.st_mode) && !S_ISDIR(there.st_mode))
			rename(source.c_str(), target.c_str());
	}
}

// Runs a program found on the search path with the given arguments, its
// input from /dev/null; true when it exited with 0.
bool RunTool(const std::vector<std::string>& arguments)
{
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t child;
	int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (started != 0)
		return false;
	int status = 0;
	while (waitpid(child, &status, 0) < 0) {
		if (errno != EINTR)
			return false;
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether a local file may be handed to its viewer: a regular file that is
// not a program (no execute bit, no script or executable header, no
// desktop launcher).
bool Viewable(const std::string& real)
{
	struct stat st;
	if (lstat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0)
		return false;
	size_t length = real.size();
	if (length >= 8 && strcasecmp(real.c_str() + length - 8, ".desktop") == 0)
		return false;
	int descriptor = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (descriptor < 0)
		return false;
	char head[4] = {};
	ssize_t count = read(descriptor, head, sizeof head);
	close(descriptor);
	if (count >= 2 && head[0] == '#' && head[1] == '!')
		return false;
	if (count == 4 && memcmp(head, "\x7f" "ELF", 4) == 0)
		return false;
	return true;
}

void StartViewer(const std::string& virtualPath)
{
	thread_id viewer = spawn_thread(FTPWindow::ViewFile, "ViewFile", 5,
		strdup(virtualPath.c_str()));
	if (viewer >= 0)
		resume_thread(viewer);
}

}  // namespace

void FTPWindow::ShowStatusWindow()
{
	if (!statusWindow->Lock())
		return;
	if (statusWindow->IsHidden())
		statusWindow->Show();
	statusWindow->Unlock();
}

// ---- local operations ----

void FTPWindow::DELLOCAL()
{
	std::vector<std::string> names = DuplicateBListItemSelected(localFileList);
	if (names.empty()) {
		Alert("Nothing to do.");
		return;
	}
	if (names.size() > 1 && !ConfirmDelete(FilesQuestion(names.size(), "in the local folder")))
		return;
	for (const std::string& name : names) {
		if (PlainLocalName(name.c_str()))
			unlink(RealPath(std::string(localDir) + name).c_str());
	}
	UpdateClient(nullptr);
}

void FTPWindow::RMDLOCAL()
{
	char* name = WhichIsSelected(localDirList);
	// The rows ".." and "/" and any name that is not one entry of this
	// folder would remove another tree.
	if (!PlainLocalName(name)) {
		Alert("Please select a local directory to delete.");
		return;
	}
	if (!ConfirmDelete(std::string("Delete the local folder \"") + name
			+ "\" and everything in it?"))
		return;
	RemoveTree(RealPath(std::string(localDir) + name));
	UpdateClient(nullptr);
}

void FTPWindow::VIEWLOCAL()
{
	std::vector<std::string> names = DuplicateBListItemSelected(localFileList);
	if (names.empty()) {
		Alert("Nothing to do.");
		return;
	}
	for (const std::string& name : names)
		StartViewer(std::string(localDir) + name);
	localFileList->Invalidate();
}

int32 FTPWindow::ViewFile(void* data)
{
	if (data == nullptr)
		return 0;
	std::string path(static_cast<char*>(data));
	free(data);
	std::string real = RealPath(path);
	status_t result = B_ERROR;
	if (Viewable(real)) {
		std::string address = "file://" + real;
		const char* args[] = {address.c_str()};
		result = be_roster->Launch("application/octet-stream", 1, args);
	}
	if (result != B_OK && result != B_ALREADY_RUNNING) {
		std::string text = "Impossible to view \"" + ShownPath(path) + "\"";
		ShowAlert(text.c_str());
	}
	return 0;
}

void FTPWindow::Unpack(int which)
{
	std::vector<std::string> names;
	std::string folder;
	if (!LockAlive())
		return;
	names = DuplicateBListItemSelected(localFileList);
	folder = localDir;
	Unlock();
	if (names.empty()) {
		Alert("Nothing to do.");
		return;
	}
	std::string realFolder = RealPath(folder);
	for (const std::string& name : names) {
		if (!PlainLocalName(name.c_str()))
			continue;
		// Absolute paths, so that no name is ever read as an option.
		std::string archive = realFolder + "/" + name;
		if (which == kGunzip) {
			RunTool({"gunzip", "--", archive});
			continue;
		}
		// The tools keep members inside the folder they unpack into, but
		// write through links already there (one an earlier archive left,
		// say): they unpack into an empty folder of their own, whose
		// entries then join the folder without following a link.
		std::string pattern = realFolder + "/.drovi-unpack-XXXXXX";
		std::vector<char> staging(pattern.begin(), pattern.end());
		staging.push_back('\0');
		if (mkdtemp(staging.data()) == nullptr)
			continue;
		std::string unpacked(staging.data());
		if (which == kUnzip)
			RunTool({"unzip", "-u", "-o", archive, "-d", unpacked});
		else
			RunTool({"tar", "-x", "--no-same-owner", "-C", unpacked, "-f", archive});
		MoveEntriesInto(unpacked, realFolder);
		RemoveTree(unpacked);
	}
	UpdateClient(nullptr);
}

void FTPWindow::GUNZIP()
{
	Unpack(kGunzip);
}

void FTPWindow::UNZIP()
{
	Unpack(kUnzip);
}

void FTPWindow::UNTAR()
{
	Unpack(kUntar);
}

// ---- host operations ----

void FTPWindow::DELDISTANT()
{
	if (!LockAlive())
		return;
	std::vector<std::string> names = DuplicateBListItemSelected(hostFileList);
	Unlock();
	if (names.empty()) {
		Alert("Nothing to do.");
		return;
	}
	if (names.size() > 1 && !ConfirmDelete(FilesQuestion(names.size(), "on the server")))
		return;
	ShowStatusWindow();
	int n = static_cast<int>(names.size());
	for (int k = 1; k <= n; k++) {
		const char* name = names[k - 1].c_str();
		statusWindow->SetNbFile(k, n);
		statusWindow->SetNameFichier(name);
		statusWindow->SetTypeOperation("DELETING file...");
		statusWindow->SetMax(1);
		if (command->DELE(name) != 0)
			Alert("Impossible to delete this file.\n(Not found/No access)");
		statusWindow->SetNbOctet(1);
	}
	if (statusWindow->Lock()) {
		statusWindow->SetMax(100);
		statusWindow->FileIndicator()->SetText1("");
		statusWindow->FileIndicator()->SetText2("");
		statusWindow->Unlock();
	}
	UpdateServeur(nullptr);
}

void FTPWindow::RMDDISTANT()
{
	if (!LockAlive())
		return;
	char* selected = WhichIsSelected(hostDirList);
	std::string name = selected != nullptr ? selected : "";
	bool none = selected == nullptr || name == "..";
	Unlock();
	if (none) {
		Alert("Please select a host directory to delete.");
		return;
	}
	if (!ConfirmDelete("Delete the folder \"" + name + "\" on the server?"))
		return;
	ShowStatusWindow();
	statusWindow->SetNameFichier(name.c_str());
	statusWindow->SetTypeOperation("DELETING directory...");
	if (command->RMD(name.c_str()) != 0)
		Alert("Impossible to delete this directory.\n(Not found/Not empty/No access.)");
	UpdateServeur(nullptr);
}

std::string FTPWindow::ViewFolder()
{
	if (!fViewFolder.empty())
		return fViewFolder;
	// A folder of this session's own in the suite's temporary folder,
	// readable by this user only; the files in it are made anew each time.
	std::string base = "/boot/var/tmp";
	std::string realBase = RealPath(base);
	RunTool({"mkdir", "-p", "--", realBase});
	std::string pattern = realBase + "/drovi-view-XXXXXX";
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) == nullptr)
		return "";
	std::string made(buffer.data());
	fViewFolder = base + made.substr(made.rfind('/')) + "/";
	return fViewFolder;
}

void FTPWindow::VIEWDISTANT()
{
	if (!LockAlive())
		return;
	std::vector<std::string> names = DuplicateBListItemSelected(hostFileList);
	int32 type = transferType;
	Unlock();
	if (names.empty()) {
		Alert("Nothing to do.");
		return;
	}
	std::string folder = ViewFolder();
	if (folder.empty()) {
		Alert("Impossible to view the file:\nno private folder could be made.");
		return;
	}
	std::string realFolder = RealPath(folder) + "/";
	ShowStatusWindow();
	for (const std::string& name : names) {
		statusWindow->SetNameFichier(name.c_str());
		if (!CheckHostName(name.c_str()))
			continue;
		// A copy viewed before goes first: the new one is made exclusively.
		unlink((realFolder + name).c_str());
		int result;
		if (type == 1) {
			statusWindow->SetTypeOperation("BINARY View file...");
			if (serverType != 1) {
				command->BINARY();
				serverType = 1;
			}
			result = command->GETBINARY(name.c_str(), realFolder.c_str(), statusWindow,
				passive, true);
		} else {
			statusWindow->SetTypeOperation("ASCII View file...");
			if (serverType != 0) {
				command->ASCII();
				serverType = 0;
			}
			result = command->GETASCII(name.c_str(), realFolder.c_str(), statusWindow,
				passive, true);
		}
		(void)result;  // a failed download is reported by the viewer
		StartViewer(folder + name);
	}
}

// ---- tree copies ----

namespace {

// Reports the depth limit and the loops of one walk once each.
void ReportOnce(bool& shown, const char* text)
{
	if (shown)
		return;
	shown = true;
	ShowAlert(text);
}

// The host path of the folder name in the host folder parent; empty when
// the parent is not known.
std::string HostChild(const std::string& parent, const std::string& name)
{
	if (parent.empty())
		return "";
	return parent.back() == '/' ? parent + name : parent + "/" + name;
}

const char* kTooDeep = "The directory tree is too deep:\nfolders below level 64 are not copied.";
const char* kLoop = "A host directory leads back to one already copied (a link loop):\nit is skipped.";

}  // namespace

void FTPWindow::REPIN()
{
	if (!LockAlive())
		return;
	char* selected = WhichIsSelected(hostDirList);
	std::string name = selected != nullptr ? selected : "";
	bool none = selected == nullptr || name == "..";
	std::string startLocal = localDir;
	std::string startHost = hostDir != nullptr ? hostDir : "";
	Unlock();
	if (none) {
		Alert("Please select a host directory.");
		return;
	}
	if (!CheckHostName(name.c_str()))
		return;
	TreeWalk walk;
	walk.visited.insert(startHost);
	std::string realTarget = RealPath(startLocal + name);
	mkdir(realTarget.c_str(), 0777);
	struct stat st;
	if (lstat(realTarget.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
		Alert("Impossible to create the local directory.");
		return;
	}
	std::string entered;
	if (command->CWD(name.c_str()) != 0 || !command->PWD(entered)) {
		Alert("Impossible to change host directory.");
		return;
	}
	walk.visited.insert(entered);
	WalkTree(walk, startLocal, name, startHost, &FTPWindow::RECURIN, &entered);
}

void FTPWindow::WalkTree(TreeWalk& walk, const std::string& startLocal, const std::string& name,
                         const std::string& startHost, void (FTPWindow::*recur)(TreeWalk&),
                         const std::string* firstHost)
{
	loginPhase = 0;
	UpdateClient(const_cast<char*>((startLocal + name).c_str()));
	if (firstHost != nullptr)
		UpdateServeur(nullptr, firstHost);
	ShowStatusWindow();
	walk.depth = 1;
	(this->*recur)(walk);
	UpdateClient(const_cast<char*>(startLocal.c_str()));
	if (command->CWD(startHost.c_str()) != 0)
		Alert("Impossible to change host directory.");
	UpdateServeur(nullptr);
	loginPhase = 0;
}

bool FTPWindow::TransferListedFiles(BListView* list, bool download)
{
	// The names go to the run as they are listed: selecting the rows would
	// have the window show each selection in its status line, a message
	// and a look at the file for every row of every folder of the tree.
	if (!LockAlive())
		return false;
	std::vector<std::string> names;
	for (int32 i = 0; i < list->CountItems(); i++) {
		EntryStringItem* item = dynamic_cast<EntryStringItem*>(list->ItemAt(i));
		if (item != nullptr && item->Text() != nullptr && item->Type() != EntryStringItem::kLink)
			names.emplace_back(item->Text());
	}
	TransferRun run = StartRun(std::move(names));
	Unlock();
	return run.names.empty() || MoveOnSession(run, download);
}

void FTPWindow::RECURIN(TreeWalk& walk)
{
	if (!LockAlive())
		return;
	int32 files = hostFileList->CountItems();
	Unlock();
	statusWindow->LoadFD(files, 0);
	if (files > 0) {
		// Links are shown in both panes; they are walked as folders below,
		// and fetched as files only when they are not folders.
		if (!TransferListedFiles(hostFileList, true))
			return;
	}
	if (!LockAlive())
		return;
	std::vector<std::pair<std::string, bool>> folders;
	for (int32 i = 0; i < hostDirList->CountItems(); i++) {
		EntryStringItem* item = dynamic_cast<EntryStringItem*>(hostDirList->ItemAt(i));
		if (item != nullptr && item->Text() != nullptr && strcmp(item->Text(), "..") != 0)
			folders.emplace_back(item->Text(), item->Type() == EntryStringItem::kLink);
	}
	std::string here = localDir;
	std::string hostHere = hostDir != nullptr ? hostDir : "";
	Unlock();

	for (const auto& folder : folders) {
		const std::string& name = folder.first;
		if (!CheckHostName(name.c_str()))
			continue;
		if (walk.depth >= kMaxTreeDepth) {
			ReportOnce(walk.depthShown, kTooDeep);
			continue;
		}
		if (command->CWD(name.c_str()) != 0) {
			if (folder.second) {
				// A link to a file.
				if (!LockAlive())
					return;
				TransferRun run = StartRun({name});
				Unlock();
				run.localDir = here;
				ProcedeIN(run, command, statusWindow);
				EndRun(run);
			} else {
				Alert("Impossible to change host directory.");
			}
			continue;
		}
		// A folder whose path was seen before is a loop on the server.
		std::string entered;
		bool known = command->PWD(entered);
		if (!known || !walk.visited.insert(entered).second) {
			ReportOnce(walk.loopShown, kLoop);
			if (command->CWD(hostHere.c_str()) != 0) {
				Alert("Impossible to change host directory.");
				return;
			}
			continue;
		}
		std::string realTarget = RealPath(here + name);
		mkdir(realTarget.c_str(), 0777);
		struct stat st;
		if (lstat(realTarget.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
			UpdateClient(const_cast<char*>((here + name).c_str()));
			// The server's path of this folder is known from above.
			UpdateServeur(nullptr, &entered);
			walk.depth++;
			RECURIN(walk);
			walk.depth--;
		}
		UpdateClient(const_cast<char*>(here.c_str()));
		if (command->CWD(hostHere.c_str()) != 0) {
			Alert("Impossible to change host directory.");
			return;
		}
	}
}

void FTPWindow::REPOUT()
{
	if (!LockAlive())
		return;
	char* selected = WhichIsSelected(localDirList);
	std::string name = selected != nullptr ? selected : "";
	std::string startLocal = localDir;
	std::string startHost = hostDir != nullptr ? hostDir : "";
	Unlock();
	if (!PlainLocalName(selected)) {
		Alert("Please select a local directory.");
		return;
	}
	TreeWalk walk;
	char resolved[PATH_MAX];
	if (realpath(RealPath(startLocal).c_str(), resolved) != nullptr)
		walk.visited.insert(resolved);
	if (realpath(RealPath(startLocal + name).c_str(), resolved) != nullptr)
		walk.visited.insert(resolved);
	command->MKD(name.c_str());
	if (command->CWD(name.c_str()) != 0) {
		Alert("Impossible to change host directory.");
		return;
	}
	walk.hostPath = HostChild(startHost, name);
	WalkTree(walk, startLocal, name, startHost, &FTPWindow::RECUROUT, nullptr);
}

void FTPWindow::RECUROUT(TreeWalk& walk)
{
	if (!LockAlive())
		return;
	int32 files = localFileList->CountItems();
	Unlock();
	statusWindow->LoadFD(files, 0);
	if (files > 0) {
		// Links are not uploaded: the files they name are not in this tree.
		// The host folder is listed once, when it is complete (below).
		if (!TransferListedFiles(localFileList, false))
			return;
	}
	if (!LockAlive())
		return;
	std::vector<std::string> folders;
	for (int32 i = 0; i < localDirList->CountItems(); i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(localDirList->ItemAt(i));
		if (item != nullptr && PlainLocalName(item->Text()))
			folders.emplace_back(item->Text());
	}
	std::string here = localDir;
	std::string hostHere = walk.hostPath;
	Unlock();

	for (const std::string& name : folders) {
		if (walk.depth >= kMaxTreeDepth) {
			ReportOnce(walk.depthShown, kTooDeep);
			continue;
		}
		char resolved[PATH_MAX];
		if (realpath(RealPath(here + name).c_str(), resolved) == nullptr)
			continue;
		if (!walk.visited.insert(resolved).second) {
			ReportOnce(walk.loopShown,
				"A local directory leads back to one already copied (a link loop):\nit is skipped.");
			continue;
		}
		command->MKD(name.c_str());
		if (command->CWD(name.c_str()) != 0) {
			Alert("Impossible to change host directory.");
			continue;
		}
		UpdateClient(const_cast<char*>((here + name).c_str()));
		walk.hostPath = HostChild(hostHere, name);
		walk.depth++;
		RECUROUT(walk);
		walk.depth--;
		walk.hostPath = hostHere;
		UpdateClient(const_cast<char*>(here.c_str()));
		// Back by path where it is known: ".." from a folder reached through
		// a link on the server leads elsewhere.
		if (command->CWD(hostHere.empty() ? ".." : hostHere.c_str()) != 0) {
			Alert("Impossible to change host directory.");
			return;
		}
	}
	// The folder now holds all it gets: one listing shows it in the host
	// panes and leaves it in the cache as it is.
	UpdateServeur(nullptr);
}

// ---- drops ----

void FTPWindow::DropReceived(BMessage* message)
{
	type_code type = 0;
	int32 count = 0;
	if (message->GetInfo("refs", &type, &count) != B_OK || type != B_REF_TYPE)
		return;
	for (int32 i = 0; i < count; i++) {
		entry_ref ref;
		if (message->FindRef("refs", i, &ref) != B_OK)
			continue;
		BEntry entry(&ref, true);
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		if (entry.IsDirectory()) {
			if (i != 0)
				continue;
			SetPendingLocalDir(path.Path(), false);
			CDLOCAL();
			return;
		}
		if (!entry.IsFile())
			continue;
		if (i == 0) {
			BPath parent;
			if (path.GetParent(&parent) == B_OK) {
				SetPendingLocalDir(parent.Path(), false);
				CDLOCAL();
			}
		}
		for (int32 row = 0; row < localFileList->CountItems(); row++) {
			BStringItem* item = dynamic_cast<BStringItem*>(localFileList->ItemAt(row));
			if (item != nullptr && item->Text() != nullptr
				&& strcmp(item->Text(), path.Leaf()) == 0) {
				localFileList->Select(row, true);
				break;
			}
		}
	}
	PostMessage(kUpload);
}

// ---- workers ----

namespace {

int32 RemoteFrame(void* data, void (FTPWindow::*operation)())
{
	FTPWindow* window = static_cast<FTPWindow*>(data);
	window->RemoteStart();
	(window->*operation)();
	window->RemoteEnd();
	return 0;
}

// A tree copy hides the session window while it runs; the status window's
// control of it is off meanwhile.
int32 TreeFrame(void* data, void (FTPWindow::*operation)())
{
	FTPWindow* window = static_cast<FTPWindow*>(data);
	window->RemoteStart();
	if (window->LockAlive()) {
		while (!window->IsHidden())
			window->Hide();
		window->Unlock();
	}
	StatusWindow* status = window->GetStatusWindow();
	if (status->Lock()) {
		status->SetEnabledSHControl(false);
		status->Unlock();
	}
	(window->*operation)();
	if (status->Lock()) {
		status->SetEnabledSHControl(true);
		status->Unlock();
	}
	if (window->LockAlive()) {
		while (window->IsHidden())
			window->Show();
		window->Unlock();
	}
	window->RemoteEnd();
	return 0;
}

}  // namespace

int32 FTPWindow::ThreadREPIN(void* data)
{
	return TreeFrame(data, &FTPWindow::REPIN);
}

int32 FTPWindow::ThreadREPOUT(void* data)
{
	return TreeFrame(data, &FTPWindow::REPOUT);
}

int32 FTPWindow::ThreadDELDISTANT(void* data)
{
	return RemoteFrame(data, &FTPWindow::DELDISTANT);
}

int32 FTPWindow::ThreadRMDDISTANT(void* data)
{
	return RemoteFrame(data, &FTPWindow::RMDDISTANT);
}

int32 FTPWindow::ThreadVIEWDISTANT(void* data)
{
	return RemoteFrame(data, &FTPWindow::VIEWDISTANT);
}

int32 FTPWindow::ThreadGUNZIP(void* data)
{
	static_cast<FTPWindow*>(data)->GUNZIP();
	return 0;
}

int32 FTPWindow::ThreadUNTAR(void* data)
{
	static_cast<FTPWindow*>(data)->UNTAR();
	return 0;
}

int32 FTPWindow::ThreadUNZIP(void* data)
{
	static_cast<FTPWindow*>(data)->UNZIP();
	return 0;
}
