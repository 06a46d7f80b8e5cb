// The session window's command dispatch: the codes its controls, prompts
// and secondary windows post, the worker threads of the remote commands and
// the steps that bracket a remote operation (busy state, disabled controls).
#include "FTPWindow.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>

#include "Alert.h"
#include "Button.h"
#include "CheckBox.h"
#include "Entry.h"
#include "EntryStringItem.h"
#include "LPBListView.h"
#include "LogWindow.h"
#include "MenuItem.h"
#include "Path.h"
#include "PathMapping.h"
#include "PromptW.h"
#include "Roster.h"
#include "StatusBar.h"
#include "StatusWindow.h"

namespace {

// Turns the codes posted to the session window into work, either done at once in the window's own
// thread or handed to a worker through SpawnWorker. The vector busy holds the thread ids of
// running remote operations and is guarded by the window lock; while it has an entry,
// MessageReceived refuses further remote codes. RemoteStart and EndOperation add and remove the
// calling thread's id and switch the remote buttons. Typed names come back from prompts as new
// codes and reach the workers through owned fields such as pendingHostDir. The list fWorkers has
// its own lock, fWorkerLock, so that ended threads can be joined.
struct WorkerStart {
	FTPWindow* window;
	thread_func entry;
	std::shared_ptr<std::atomic<bool>> done;
	// Work given as a function instead of an entry taking the window.
	std::function<void()> task;
};

// Moves a file or folder within or across file systems, without a shell.
bool MoveEntry(const std::string& from, const std::string& to)
{
	if (rename(from.c_str(), to.c_str()) == 0)
		return true;
	// EXDEV means the two paths lie on different file systems, the one failure a copy can get
	// round. Errno has to be read before another call can change it.
	if (errno != EXDEV)
		return false;
	// Another file system: copy and remove, with the tool that keeps links,
	// times and whole trees, run with an argument vector.
	pid_t child = fork();
	if (child == 0) {
		// The first "mv" is the program to look up and the second is its argv[0]. The "--" ends
		// the options, so a path that starts with a dash is still taken as a path.
		execlp("mv", "mv", "--", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
		// Reached when exec failed. _exit skips the exit handlers and stream flushing that the
		// child copied from the parent, and the nonzero 127 makes MoveEntry return false.
		_exit(127);
	}
	int status = 0;
	// A failed fork gives -1 and so false. WIFEXITED also rules out an mv ended by a signal, which
	// has no exit status to read.
	return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
		&& WEXITSTATUS(status) == 0;
}

// The frame of a remote worker: one operation inside the busy state.
int32 InRemoteFrame(void* data, void (*operation)(FTPWindow*))
{
	FTPWindow* window = static_cast<FTPWindow*>(data);
	window->RemoteStart();
	operation(window);
	window->RemoteEnd();
	return 0;
}

}  // namespace

// ---- workers ----

int32 FTPWindow::RunWorker(void* data)
{
	// The worker owns the start record from here, and it is freed on return. SpawnWorker frees it
	// itself only when no thread could be made.
	std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(data));
	if (start->task)
		start->task();
	else
		start->entry(start->window);
	// An operation that ended without its closing step still ends here, so
	// the session never stays busy.
	start->window->EndOperation(false);
	// Set last, because SpawnWorker joins a worker marked done while it holds fWorkerLock; that
	// wait is short only if nothing but the return is left.
	start->done->store(true);
	return 0;
}

void FTPWindow::StartSession(std::function<void()> start)
{
	SpawnWorker(nullptr, "StartingFTP", false, std::move(start));
}

// With remote true the caller must hold the window lock, as busy and the buttons are changed here.
// Message handlers run with that lock held.
void FTPWindow::SpawnWorker(thread_func entry, const char* name, bool remote,
	std::function<void()> task)
{
	auto done = std::make_shared<std::atomic<bool>>(false);
	WorkerStart* start = new WorkerStart{this, entry, done, std::move(task)};
	// spawn_thread leaves the new thread suspended. It is entered in fWorkers and busy first and
	// runs only after resume_thread below, so it cannot end before it is recorded.
	thread_id id = spawn_thread(RunWorker, name, 10, start);
	if (id < 0) {
		delete start;
		return;
	}
	{
		std::lock_guard<std::mutex> guard(fWorkerLock);
		// Workers that have ended are joined now, so the list stays short.
		fWorkers.erase(std::remove_if(fWorkers.begin(), fWorkers.end(),
						   [](const Worker& worker) {
							   // The flag is shared by the thread and this list, so it can be read
							   // after the thread has gone. A worker still running stays in the
							   // list.
							   if (!worker.done->load())
								   return false;
							   wait_for_thread(worker.id, nullptr);
							   return true;
						   }),
			fWorkers.end());
		fWorkers.push_back(Worker{id, done});
	}
	// A remote worker counts as running from now: a second remote code that
	// arrives before the worker has started is refused too.
	if (remote) {
		// RemoteStart later finds this id in busy and does not add it again.
		busy.push_back(id);
		for (BButton* button : RemoteControls())
			button->SetEnabled(false);
	}
	commandThread = id;
	resume_thread(id);
}

// Joins the workers, including those started during the wait. It must not run in a worker, which
// would then wait for itself.
void FTPWindow::WaitForWorkers()
{
	for (;;) {
		std::vector<Worker> workers;
		{
			// The list is taken out under the lock and waited for without it, so a worker that
			// calls SpawnWorker meanwhile is not blocked. The loop then comes round for the new
			// entry and returns once the list is found empty.
			std::lock_guard<std::mutex> guard(fWorkerLock);
			workers.swap(fWorkers);
		}
		if (workers.empty())
			return;
		for (const Worker& worker : workers)
			wait_for_thread(worker.id, nullptr);
	}
}

int32 FTPWindow::ThreadREFRESHClient(void* data)
{
	static_cast<FTPWindow*>(data)->UpdateClient(nullptr);
	return 0;
}

int32 FTPWindow::ThreadREFRESHServeur(void* data)
{
	return InRemoteFrame(data, [](FTPWindow* window) { window->UpdateServeur(nullptr); });
}

int32 FTPWindow::ThreadCDLOCAL(void* data)
{
	// CDLOCAL runs under the window lock here, as it does when MessageReceived calls it directly.
	FTPWindow* window = static_cast<FTPWindow*>(data);
	if (!window->LockAlive())
		return 0;
	window->CDLOCAL();
	window->Unlock();
	return 0;
}

int32 FTPWindow::ThreadCDDISTANT(void* data)
{
	return InRemoteFrame(data, [](FTPWindow* window) { window->CDDISTANT(); });
}

int32 FTPWindow::ThreadMKDDISTANT(void* data)
{
	return InRemoteFrame(data, [](FTPWindow* window) { window->MKDDISTANT(); });
}

int32 FTPWindow::ThreadRENAME(void* data)
{
	FTPWindow* window = static_cast<FTPWindow*>(data);
	window->RemoteStart();
	// The names are copied under the lock because a later kRenameHost frees both fields. A null
	// field becomes an empty string.
	std::string from, to;
	if (window->LockAlive()) {
		from = window->renameFrom != nullptr ? window->renameFrom : "";
		to = window->renameTo != nullptr ? window->renameTo : "";
		window->Unlock();
	}
	if (window->command == nullptr || window->command->RENAME(from.c_str(), to.c_str()) != 0)
		window->Alert("Impossible to rename this entry.");
	// The operation must end before the reload is sent: MessageReceived drops kReloadHost while
	// busy has an entry. The reload follows a failed rename too.
	window->RemoteEnd();
	window->fSelf.SendMessage(kReloadHost);
	return 0;
}

// ---- the brackets ----

bool FTPWindow::IsBusy()
{
	// A window that cannot be locked counts as not busy.
	if (!Lock())
		return false;
	bool running = !busy.empty();
	Unlock();
	return running;
}

int32 FTPWindow::RunningOperations()
{
	if (!Lock())
		return 0;
	int32 count = static_cast<int32>(busy.size());
	Unlock();
	return count;
}

void FTPWindow::RemoteStart()
{
	if (!LockAlive())
		return;
	abortShown = false;
	thread_id self = find_thread(nullptr);
	// One id per thread: a worker spawned as remote is already listed, another is added now.
	// EndOperation erases a single entry, so a duplicate would keep the session busy for good.
	if (std::find(busy.begin(), busy.end(), self) == busy.end())
		busy.push_back(self);
	for (BButton* button : RemoteControls())
		button->SetEnabled(false);
	bool statusLocked = statusWindow->Lock();
	bool logLocked = logWindow->Lock();
	// Copying the log's visibility to the status window needs both locks. Each is released below
	// only if it was obtained.
	if (statusLocked && logLocked) {
		statusWindow->SetEtatLog(!logWindow->IsHidden());
		statusWindow->SetEnabledSHControl(true);
	}
	if (logLocked)
		logWindow->Unlock();
	if (statusLocked)
		statusWindow->Unlock();
	Unlock();
}

// Ends the calling thread's operation; a second call from the same thread changes nothing, which
// lets RunWorker call it after RemoteEnd. With detached true the status window is neither reset
// nor hidden.
void FTPWindow::EndOperation(bool detached)
{
	if (!LockAlive())
		return;
	thread_id self = find_thread(nullptr);
	auto mine = std::find(busy.begin(), busy.end(), self);
	if (mine == busy.end()) {
		// This thread's operation has ended already: nothing changes.
		Unlock();
		return;
	}
	busy.erase(mine);
	abortShown = false;
	// Hide calls on a window add up, so one Show may not be enough after a tree copy has hidden
	// it.
	while (IsHidden())
		Show();
	Minimize(false);
	if (!busy.empty()) {
		// Another operation still runs: its state stays as it is.
		Unlock();
		return;
	}
	if (!detached && statusWindow->Lock()) {
		statusWindow->Reset();
		if (!statusWindow->IsHidden())
			statusWindow->Hide();
		statusWindow->Unlock();
	}
	for (BButton* button : RemoteControls())
		button->SetEnabled(true);
	statusBar->SetText("Idle.");
	// The pending host folder lives until the last operation ends, then is cleared so that a later
	// command does not pick it up.
	delete[] pendingHostDir;
	pendingHostDir = nullptr;
	Unlock();
}

void FTPWindow::RemoteEnd()
{
	EndOperation(false);
}

void FTPWindow::DetachOk()
{
	EndOperation(true);
}

// ---- dispatch helpers ----

void FTPWindow::SetPendingLocalDir(const char* text, bool block)
{
	// The old text is freed before the new one is read, so text must not point into
	// pendingLocalDir. The temporary made by BlockCopy lasts until Duplicate returns.
	delete[] pendingLocalDir;
	pendingLocalDir = Duplicate(block ? BlockCopy(text, kBlockSize).c_str() : text);
}

void FTPWindow::SetPendingHostDir(const char* text, bool block)
{
	delete[] pendingHostDir;
	pendingHostDir = Duplicate(block ? BlockCopy(text, kBlockSize).c_str() : text);
}

void FTPWindow::RenamePrompts(BListView* list, const char* title, int replyCode)
{
	std::vector<std::string> names = DuplicateBListItemSelected(list);
	if (names.empty()) {
		(new BAlert("", "Nothing to do.", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
			 B_INFO_ALERT))
			->Go(nullptr);
		return;
	}
	// The prompts are shown without waiting for an answer: three selected rows open three prompts,
	// and each reply arrives later as its own replyCode message.
	for (const std::string& name : names) {
		PromptW* prompt = new PromptW(this, title, "New name :", name.c_str(), replyCode,
			name.c_str());
		prompt->Show();
	}
}

void FTPWindow::RenameLocal(BMessage* message)
{
	const char* oldName = nullptr;
	const char* newName = nullptr;
	message->FindString("opt", &oldName);
	message->FindString("prompt", &newName);
	std::string from = BlockCopy(oldName, kNameSize);
	std::string to = BlockCopy(newName, kNameSize);
	// The names stay inside the local folder: an empty one or one with a
	// slash would name another place.
	if (from.empty() || to.empty() || to.find('/') != std::string::npos
		|| from.find('/') != std::string::npos || to == "." || to == "..") {
		(new BAlert("", "Impossible to rename this entry.", "OK", nullptr, nullptr,
			 B_WIDTH_AS_USUAL, B_INFO_ALERT))
			->Go(nullptr);
		return;
	}
	// The names are appended without a separator, so localDir has to end in a slash: "/boot/home/"
	// and "a.txt" give "/boot/home/a.txt".
	std::string folder = localDir;
	if (!MoveEntry(PathMapping::ToReal(folder + from), PathMapping::ToReal(folder + to))) {
		(new BAlert("", "Impossible to rename this entry.", "OK", nullptr, nullptr,
			 B_WIDTH_AS_USUAL, B_INFO_ALERT))
			->Go(nullptr);
	}
	PostMessage(kReloadLocal);
}

void FTPWindow::ShowSelection(BListView* list, bool hostSide)
{
	int32 index = list->CurrentSelection(0);
	BStringItem* item = index >= 0 ? dynamic_cast<BStringItem*>(list->ItemAt(index)) : nullptr;
	if (item == nullptr || item->Text() == nullptr) {
		statusBar->SetText("Idle.");
		return;
	}
	// The 64 extra bytes hold the fixed words and the number: "Local file: " takes 12, " [" 2, a
	// 64-bit number up to 20 and " Bytes]" 7, which is 41 and the closing null. snprintf cuts
	// whatever would not fit.
	char text[kNameSize + 64];
	int64 size = hostSide ? (command != nullptr ? command->FindSize(item->Text()) : 0)
						  : LenFile(item->Text());
	snprintf(text, sizeof text, hostSide ? "Host file: %s [%lld Bytes]" : "Local file: %s [%lld Bytes]",
		BlockCopy(item->Text(), kNameSize).c_str(), static_cast<long long>(size));
	statusBar->SetText(text);
}

void FTPWindow::ShowHideListing()
{
	if (!listingWindow->Lock())
		return;
	if (listingWindow->IsHidden()) {
		listingWindow->Show();
		listingItem->SetMarked(true);
	} else {
		listingWindow->Hide();
		listingItem->SetMarked(false);
	}
	listingWindow->Unlock();
}

void FTPWindow::ShowHideLog()
{
	if (!logWindow->Lock())
		return;
	if (logWindow->IsHidden()) {
		logWindow->Show();
		logItem->SetMarked(true);
	} else {
		logWindow->Hide();
		logItem->SetMarked(false);
	}
	// Read after the switch, so the status window is told the new state: a log that was hidden
	// gives true.
	bool shown = !logWindow->IsHidden();
	if (statusWindow != nullptr && statusWindow->Lock()) {
		statusWindow->SetEtatLog(shown);
		statusWindow->Unlock();
	}
	logWindow->Unlock();
}

// ---- dispatch ----

void FTPWindow::MessageReceived(BMessage* message)
{
	// The handler runs under the window lock, and RemoteStart and EndOperation change busy under
	// it too, so this value holds until the case itself starts a worker.
	bool running = !busy.empty();
	const char* prompt = nullptr;
	// Stays null when the message has no such field. The text belongs to the message, so a case
	// that hands it to a worker stores a copy.
	message->FindString("prompt", &prompt);
	auto openPrompt = [this](const char* title, const char* text, int reply) {
		PromptW* window = new PromptW(this, title, "Directory :", text, reply, nullptr);
		window->Show();
	};

	switch (message->what) {
	case kUpload:
		if (!running)
			SpawnWorker(ThreadOUT, "ThreadOUT", true);
		break;
	case kDownload:
		if (!running)
			SpawnWorker(ThreadIN, "ThreadIN", true);
		break;
	// Spawned with remote false: SpawnWorker leaves busy and the buttons as they are.
	case kUploadAll:
		if (!running)
			SpawnWorker(ThreadMOUT, "ThreadMOUT", false);
		break;
	case kDownloadAll:
		if (!running)
			SpawnWorker(ThreadMIN, "ThreadMIN", false);
		break;
	case kGetTyped:
		SetPendingHostDir(prompt, true);
		// Going through the queue lets the kDownload case make its own check for a running
		// operation.
		PostMessage(kDownload);
		break;
	case kDetachedEnd:
		DetachedEnded(message);
		break;
	case kRemoveLocalDir:
		RMDLOCAL();
		break;
	case kRemoveHostDir:
		if (!running)
			SpawnWorker(ThreadRMDDISTANT, "ThreadRMDDISTANT", true);
		break;
	case kDeleteLocalFiles:
		DELLOCAL();
		break;
	case kDeleteHostFiles:
		if (!running)
			SpawnWorker(ThreadDELDISTANT, "ThreadDELDISTANT", true);
		break;
	case kViewLocal:
		VIEWLOCAL();
		break;
	case kViewHost:
		if (!running)
			SpawnWorker(ThreadVIEWDISTANT, "ThreadVIEWDISTANT", true);
		break;
	case kDownloadTree:
	case kUploadTree:
		if (running)
			break;
		// Tree copies run over the session's own connection.
		if (spawnItem->IsMarked())
			spawnItem->SetMarked(false);
		if (message->what == kDownloadTree)
			SpawnWorker(ThreadREPIN, "ThreadREPIN", true);
		else
			SpawnWorker(ThreadREPOUT, "ThreadREPOUT", true);
		break;
	// Unpacking works on local files, so the three archive codes are accepted during a remote
	// operation.
	case kGunzip:
		SpawnWorker(ThreadGUNZIP, "ThreadGUNZIP", false);
		break;
	case kUntar:
		SpawnWorker(ThreadUNTAR, "ThreadUNTAR", false);
		break;
	case kUnzip:
		SpawnWorker(ThreadUNZIP, "ThreadUNZIP", false);
		break;
	case 'DATA':
	case B_REFS_RECEIVED:
		// Dropped files end in a posted kUpload, so a drop is ignored while an operation runs.
		if (!running)
			DropReceived(message);
		break;

	case kQuickLogout:
		// Set before the request is posted, so the flag already stands when the quit is handled.
		quitWithoutAsking = true;
		PostMessage(B_QUIT_REQUESTED);
		break;
	case kReloadLocal:
		SpawnWorker(ThreadREFRESHClient, "ThreadREFRESHClient", false);
		break;
	case kChangeLocalDir: {
		char* name = WhichIsSelected(localDirList);
		if (name != nullptr && name[0] != '\0') {
			SetPendingLocalDir(name, false);
			CDLOCAL();
		} else {
			openPrompt("Change local directory...", "localdir", kLocalDirTyped);
		}
		break;
	}
	case kChangeHostDir: {
		char* name = WhichIsSelected(hostDirList);
		if (name != nullptr && name[0] != '\0') {
			// Checked for a selected row only. The prompt below may open during an operation,
			// since its answer is checked again under kHostDirTyped.
			if (running)
				break;
			SetPendingHostDir(name, false);
			SpawnWorker(ThreadCDDISTANT, "ThreadCDDISTANT", true);
		} else {
			openPrompt("Change host directory...", "hostdir", kHostDirTyped);
		}
		break;
	}
	case kCreateLocalDir:
		openPrompt("Create a new local directory...", "foo", kMakeLocalDir);
		break;
	case kCreateHostDir:
		openPrompt("Create a new host directory...", "foo", kMakeHostDir);
		break;
	case kSwitchAscii:
		// 1 is binary and 0 is ASCII; the server is not told here. VIEWDISTANT, for one, compares
		// the type with serverType and sends the change when they differ.
		transferType = transferType != 0 ? 0 : 1;
		break;
	case kMakeHostDir:
		// The prompt may be answered long after it was opened, so the check belongs here and not
		// where it opens.
		if (running)
			break;
		SetPendingHostDir(prompt, true);
		SpawnWorker(ThreadMKDDISTANT, "ThreadMKDDISTANT", true);
		break;
	case kMakeLocalDir:
		if (running)
			break;
		SetPendingLocalDir(prompt, true);
		MKDLOCAL();
		break;
	case kShowHideListing:
		ShowHideListing();
		break;
	case kLocalDirTyped:
		SetPendingLocalDir(prompt, true);
		SpawnWorker(ThreadCDLOCAL, "ThreadCDLOCAL", false);
		break;
	case kHostDirTyped:
		if (running)
			break;
		SetPendingHostDir(prompt, true);
		SpawnWorker(ThreadCDDISTANT, "ThreadCDDISTANT", true);
		break;
	case kOpenTracker: {
		const char* tracker = "application/x-vnd.Be-TRAK";
		// Tracker is launched first because a BMessenger made from a signature needs a running
		// application to address.
		if (!be_roster->IsRunning(tracker))
			be_roster->Launch(tracker);
		entry_ref ref;
		if (get_ref_for_path(localDirBuffer, &ref) == B_OK) {
			BMessage refs(B_REFS_RECEIVED);
			refs.AddRef("refs", &ref);
			BMessenger(tracker).SendMessage(&refs);
		}
		break;
	}
	case kShowHideLog:
		ShowHideLog();
		break;
	case kReloadHost:
		// The reload is dropped, not kept for later, so a worker that wants one has to leave busy
		// before it asks.
		if (running)
			break;
		SpawnWorker(ThreadREFRESHServeur, "ThreadREFRESHServeur", true);
		break;
	case kSelectAllLocal:
		SelectAll(localFileList);
		localFileList->Invalidate();
		break;
	case kSelectAllHost:
		SelectAll(hostFileList);
		hostFileList->Invalidate();
		break;
	case kClearLocal:
		UnSelectAll(localFileList);
		localFileList->Invalidate();
		break;
	case kClearHost:
		UnSelectAll(hostFileList);
		hostFileList->Invalidate();
		break;
	case kToggleSpawn:
		spawnItem->SetMarked(!spawnItem->IsMarked());
		break;
	case kRenameLocalDir:
		// Folders and files share one reply code per side, as the rename itself treats both alike.
		RenamePrompts(localDirList, "Rename a local folder", kRenameLocal);
		break;
	case kRenameHostDir:
		RenamePrompts(hostDirList, "Rename a host folder", kRenameHost);
		break;
	case kRenameLocalFile:
		RenamePrompts(localFileList, "Rename a local file", kRenameLocal);
		break;
	case kRenameHostFile:
		RenamePrompts(hostFileList, "Rename a host file", kRenameHost);
		break;
	case kRenameLocal:
		RenameLocal(message);
		break;
	case kRenameHost: {
		// There is one pair of rename fields, so the check comes before they are replaced; a
		// worker still waiting to read them keeps its own names.
		if (running)
			break;
		const char* oldName = nullptr;
		message->FindString("opt", &oldName);
		delete[] renameFrom;
		delete[] renameTo;
		renameFrom = Duplicate(BlockCopy(oldName, kNameSize).c_str());
		renameTo = Duplicate(BlockCopy(prompt, kNameSize).c_str());
		SpawnWorker(ThreadRENAME, "ThreadRENAME", true);
		break;
	}
	case kLocalSelection:
		ShowSelection(localFileList, false);
		break;
	case kHostSelection:
		ShowSelection(hostFileList, true);
		break;
	default:
		// Codes not handled above go to BWindow, which needs them for its own window and system
		// messages.
		BWindow::MessageReceived(message);
	}
}
