// The session's transfers of selected files: downloads and uploads over the
// session's own connection with its status window, or detached onto a
// second logged-on connection that the transfers window lists while the
// session takes new commands.
#include "FTPWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "Alert.h"
#include "Button.h"
#include "Message.h"
#include "StatusBar.h"
#include "LPBListView.h"
#include "MenuItem.h"
#include "PathMapping.h"
#include "PromptW.h"
#include "StatusWindow.h"
#include "XFerWin.h"

// Everything a detached run needs: the run, the host folder and its own
// copies of the logon texts, which its connection borrows for its life.
struct DetachedJob {
	TransferRun run;
	bool download = true;
	std::string hostDir;
	std::string host, port, login, password;
	bool useFirewall = false;
	// Keeps a null login apart from an empty one, since the copied text is "" for both. When set,
	// Init is passed a null login.
	bool noLogin = false;
	std::string fwHost, fwPort, fwUser, fwPassword, fwCommand;
	int32 dataPort = 0;
	std::shared_ptr<NameList> names;
	std::shared_ptr<SizeList> sizes;
	// The struct does not free this: the run's thread deletes it before the job, because the
	// connection borrows the texts above.
	FTPcommand* connection = nullptr;
	BMessenger window;
};

namespace {

// The detached runs of the process, so that tests and the program's end
// can wait for them: a run owns its thread and is never waited for by the
// session window it came from.
std::mutex gDetachedLock;
std::condition_variable gDetachedEnded;
// Read and written under gDetachedLock; the condition variable is notified when it falls.
int32 gDetachedCount = 0;
// Transfers on the sessions' own connections, counted by their workers.
std::atomic<int32> gSessionTransfers{0};
// The connections of the runs, so that the program's end can stop them.
std::vector<FTPcommand*> gDetachedConnections;
// Set while the program's end stops the runs: a run broken off then ends
// without its abort alert.
std::atomic<bool> gStoppingAll{false};

// Go() without an invoker blocks the calling thread until the user answers, so callers release the
// window lock first.
void ShowAlert(const char* text)
{
	(new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go();
}

// The real folder of a virtual local folder, for the engine.
std::string RealFolder(const std::string& virtualDir)
{
	std::string real = PathMapping::ToReal(virtualDir);
	// Callers append a file name directly, so "/a/b" has to become "/a/b/"; an empty path becomes
	// "/".
	if (real.empty() || real.back() != '/')
		real += '/';
	return real;
}

// Size of a regular local file (not followed through a link), 0 otherwise.
int64 LocalSize(const std::string& realDir, const std::string& name)
{
	struct stat st;
	if (lstat((realDir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
		return 0;
	return st.st_size;
}

// Sends TYPE when the wanted type differs from the one last sent.
void SwitchType(TransferRun& run, FTPcommand* connection)
{
	// Example: a detached run starts with serverType 1, so a binary run sends nothing here and an
	// ASCII run sends one TYPE.
	if (run.serverType == run.transferType)
		return;
	if (run.transferType == 1)
		connection->BINARY();
	else
		connection->ASCII();
	run.serverType = run.transferType;
}

// The abort of a run: one alert per command.
void Abort(TransferRun& run, const char* text)
{
	// A run on the session's connection starts with the session's own flag, so a command that has
	// already told of an abort stays silent here.
	if (run.abortShown || gStoppingAll)
		return;
	run.abortShown = true;
	ShowAlert(text);
}

void SetStatus(StatusWindow* status, const char* operation)
{
	if (status != nullptr)
		status->SetTypeOperation(operation);
}

}  // namespace

// Accepts a name that can be appended to the local folder as one path component: not null, not
// empty, not "." or "..", no slash and at most NAME_MAX bytes. A refusal shows an alert and
// returns false, and the caller goes on with its next file.
bool FTPWindow::CheckHostName(const char* name)
{
	bool safe = name != nullptr && name[0] != '\0' && strcmp(name, ".") != 0
		&& strcmp(name, "..") != 0 && strchr(name, '/') == nullptr
		&& strlen(name) <= NAME_MAX;
	if (!safe) {
		std::string shown = BlockCopy(name, 64);
		// The dots tell the user that the name was cut: a 20-byte name is shown as it is, a
		// 100-byte one gets "...".
		if (name != nullptr && strlen(name) >= 64)
			shown += "...";
		char text[160];
		snprintf(text, sizeof text, "The host name \"%s\" cannot be a local file name.\nIt is skipped.",
			shown.c_str());
		ShowAlert(text);
	}
	return safe;
}

// Fetches the named files in order, for session and detached runs alike; a detached run passes a
// null status. A refused or skipped name moves on to the next, while a nonzero result from the
// engine ends the whole run and leaves the remaining names unfetched.
void FTPWindow::ProcedeIN(TransferRun& run, FTPcommand* connection, StatusWindow* status)
{
	std::string realDir = RealFolder(run.localDir);
	const char* receiving = run.transferType == 1 ? "BINARY Multi Selected Receiving..."
												  : "ASCII Multi Selected Receiving...";
	SetStatus(status, receiving);
	SwitchType(run, connection);
	int n = static_cast<int>(run.names.size());
	for (int k = 1; k <= n; k++) {
		const char* name = run.names[k - 1].c_str();
		if (status != nullptr) {
			// k counts from 1 and includes names that are then skipped: with three names and the
			// second refused, the display still goes 1, 2, 3 of 3.
			status->SetNbFile(k, n);
			status->SetNameFichier(name);
		}
		if (!CheckHostName(name))
			continue;
		int result;
		const char* abortText = "Get file aborted";
		if (run.transferType != 1) {
			result = connection->GETASCII(name, realDir.c_str(), status, run.passive, false);
		} else if (LocalSize(realDir, name) == 0) {
			// With no local bytes to resume from or to lose, the user is not asked.
			SetStatus(status, "BINARY Multi Selected Receiving...");
			result = connection->GETBINARY(name, realDir.c_str(), status, run.passive, false);
		} else {
			// CheckHostName has limited the name to NAME_MAX bytes, so the 200 bytes on top have
			// to hold only the fixed text.
			char question[NAME_MAX + 200];
			snprintf(question, sizeof question,
				"File: %s\nis on the local directory.\nWarning ! If the FTP server don't "
				"manage the REST function for reget, please do not select \"ReGet\". ",
				name);
			BAlert* alert = new BAlert("", question, "ReGet(Append)", "Get(Overwrite)", "Skip",
				B_WIDTH_FROM_LABEL, B_IDEA_ALERT);
			alert->SetShortcut(2, B_ESCAPE);
			// Go() returns the button's index from the left: 0 appends to the local file, 1
			// overwrites it, 2 skips. Escape is bound to 2, so that key leaves the file untouched.
			int32 answer = alert->Go();
			if (answer == 2)
				continue;
			if (answer == 1) {
				// The old file is removed before the transfer, so the get starts with no local
				// file of that name.
				unlink((realDir + name).c_str());
				SetStatus(status, "BINARY Multi Receiving...");
				result = connection->GETBINARY(name, realDir.c_str(), status, run.passive, false);
			} else {
				SetStatus(status, "BINARY Multi Selected Receiving...(REGET)");
				result = connection->REGETBINARY(name, realDir.c_str(), status, run.passive);
				abortText = "REGet file aborted";
			}
		}
		if (result != 0) {
			Abort(run, abortText);
			return;
		}
	}
}

// Sends the named files in order and stops at the first nonzero result. Unlike the download it
// asks nothing, and the file's size is given to the status window as the maximum of its progress.
void FTPWindow::ProcedeOUT(TransferRun& run, FTPcommand* connection, StatusWindow* status)
{
	std::string realDir = RealFolder(run.localDir);
	SetStatus(status, run.transferType == 1 ? "BINARY Multi Selected Sending..."
											: "ASCII Multi Selected Sending...");
	SwitchType(run, connection);
	int n = static_cast<int>(run.names.size());
	for (int k = 1; k <= n; k++) {
		const char* name = run.names[k - 1].c_str();
		if (status != nullptr) {
			status->SetNbFile(k, n);
			status->SetNameFichier(name);
			status->SetMax(LocalSize(realDir, name));
		}
		int result = run.transferType == 1
			? connection->PUTBINARY(name, realDir.c_str(), status, run.passive)
			: connection->PUTASCII(name, realDir.c_str(), status, run.passive);
		if (result != 0) {
			Abort(run, "Put file process aborted");
			return;
		}
	}
}

// Takes a snapshot of the session's settings, so the transfer can run without the window lock. The
// caller holds that lock, as IN and OUT do.
TransferRun FTPWindow::StartRun(std::vector<std::string> names)
{
	TransferRun run;
	run.names = std::move(names);
	run.localDir = localDir;
	run.transferType = transferType;
	run.serverType = serverType;
	run.passive = passive;
	run.abortShown = abortShown;
	return run;
}

// Writes back the two values a run may change: the type last sent on the session's connection,
// without which the next run could skip or repeat a TYPE, and the abort flag. Detached runs do not
// come here, as their type belongs to another connection.
void FTPWindow::EndRun(const TransferRun& run)
{
	if (!LockAlive())
		return;
	serverType = run.serverType;
	abortShown = run.abortShown;
	statusBar->SetText("Idle.");
	Unlock();
}

void FTPWindow::ShowTransferLine(const char* what, const TransferRun& run)
{
	if (!LockAlive())
		return;
	std::string line = std::string(what) + " ";
	// One name gives "Receiving a.txt..."; three names give "Receiving 3 files...".
	if (run.names.size() == 1)
		line += BlockCopy(run.names[0].c_str(), kNameSize);
	else
		line += std::to_string(run.names.size()) + " files";
	line += "... (progress in the status window)";
	statusBar->SetText(line.c_str());
	Unlock();
}

// Returns 0 only when the files went over the session's own connection; a prompt, a detached run
// or a lost window gives 1. TransferFrame picks its closing call by this value. The argument is
// unused: a typed name arrives through pendingHostDir.
int FTPWindow::IN(char*)
{
	if (!LockAlive())
		return 1;
	TransferRun run = StartRun(DuplicateBListItemSelected(hostFileList));
	// The pending name is added to the selection, not put in its place: two selected rows and a
	// pending name make a run of three.
	if (pendingHostDir != nullptr)
		run.names.emplace_back(pendingHostDir);
	bool detach = spawnItem->IsMarked();
	std::string host = hostDir != nullptr ? hostDir : "";
	if (run.names.empty()) {
		// With nothing to fetch, the command ends here and the prompt's answer comes back to this
		// window as a kGetTyped message.
		PromptW* prompt = new PromptW(this, "Get a host file...", "File :", "filename",
			kGetTyped, nullptr);
		prompt->Show();
		Unlock();
		return 1;
	}
	Unlock();
	if (detach) {
		Detach(run, true);
		return 1;
	}
	if (!MoveOnSession(run, true))
		return 1;
	UpdateClient(nullptr);
	return 0;
}

// Return values are those of IN. The name counts only when no row is selected; the worker passes
// null, so an empty selection then ends with the alert.
int FTPWindow::OUT(char* name)
{
	if (!LockAlive())
		return 1;
	TransferRun run = StartRun(DuplicateBListItemSelected(localFileList));
	bool detach = spawnItem->IsMarked();
	Unlock();
	if (run.names.empty()) {
		if (name == nullptr) {
			ShowAlert("Nothing to do.");
			return 1;
		}
		run.names.emplace_back(name);
	}
	if (detach) {
		Detach(run, false);
		return 1;
	}
	if (!MoveOnSession(run, false))
		return 1;
	UpdateServeur(nullptr);
	return 0;
}

// Returns false only when the status window cannot be locked, before anything has moved. An
// aborted transfer still returns true, so the caller refreshes the listing and shows the files
// that did arrive.
bool FTPWindow::MoveOnSession(TransferRun& run, bool download)
{
	if (!statusWindow->Lock())
		return false;
	statusWindow->Reset();
	statusWindow->Unlock();
	ShowTransferLine(download ? "Receiving" : "Sending", run);
	if (download)
		ProcedeIN(run, command, statusWindow);
	else
		ProcedeOUT(run, command, statusWindow);
	EndRun(run);
	return true;
}

// ---- detached runs ----

FTPcommand* FTPWindow::DuplicateNewConnection(DetachedJob& job)
{
	// Builds and logs on a second connection from the job's copies, directly or through the
	// firewall. Returns null after deleting the connection when a step fails. The job must outlive
	// the result, which borrows its texts.
	FTPcommand* connection = new FTPcommand();
	connection->SetDataPort(job.dataPort);
	connection->SetMiniBase(job.names, job.sizes);
	const char* loginText = job.noLogin ? nullptr : job.login.c_str();
	bool ok;
	// A refused logon has been told by the engine; a connection that could
	// not be made is told here, with its reason.
	auto tell = [connection](int result, const char* unreachable) {
		if (result != FTPcommand::kInitNoConnection)
			return;
		std::string why = connection->ConnectFailureText();
		ShowAlert((std::string("Impossible connection\n") + (why.empty() ? unreachable : why))
					  .c_str());
	};
	int result;
	// The direct way takes one Init for connecting and logging on. The firewall way takes two: the
	// first only connects, then the three raw lines go out, and the second, with null host and
	// port, logs on over the open connection.
	if (!job.useFirewall) {
		result = connection->Init(job.host.c_str(), job.port.c_str(), loginText,
			job.password.c_str(), nullptr);
		ok = result == FTPcommand::kInitDone;
		tell(result, "Host unreachable.");
	} else if ((result = connection->Init(job.fwHost.c_str(), job.fwPort.c_str(), nullptr,
					nullptr, nullptr))
		!= FTPcommand::kInitDone) {
		tell(result, "Firewall unreachable.");
		ok = false;
	} else {
		connection->SendRAW(job.fwUser.c_str());
		connection->SendRAW(job.fwPassword.c_str());
		connection->SendRAW(job.fwCommand.c_str());
		ok = true;
		// A command containing "USER", such as "USER me@host", already names the user to the host.
		// The login is then dropped so that it is not sent twice, and the reply to the command
		// decides whether to go on.
		if (job.fwCommand.find("USER") != std::string::npos) {
			job.noLogin = true;
			loginText = nullptr;
			ok = connection->WaitFor("331", "230", "421", "500") == 0;
		}
		if (!ok) {
			ShowAlert("Impossible connection\nThe firewall refused the logon.");
		} else {
			result = connection->Init(nullptr, nullptr, loginText, job.password.c_str(), nullptr);
			ok = result == FTPcommand::kInitDone;
			tell(result, "Host unreachable.");
		}
	}
	if (!ok) {
		// A connection the firewall refused is released too.
		delete connection;
		return nullptr;
	}
	connection->BINARY();
	// The detached connection keeps its own type; the session's stays.
	job.run.serverType = 1;
	return connection;
}

// Runs on the command's worker thread: it copies the settings under the window lock, logs on with
// the lock released, and hands the job to a new thread. If the logon fails, no thread starts.
void FTPWindow::Detach(TransferRun& run, bool download)
{
	auto job = std::make_unique<DetachedJob>();
	if (!LockAlive())
		return;
	job->run = run;
	job->run.abortShown = false;
	job->download = download;
	job->hostDir = hostDir != nullptr ? hostDir : "";
	auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
	job->host = text(host);
	job->port = text(port);
	job->login = text(login);
	job->noLogin = login == nullptr;
	job->password = text(password);
	job->useFirewall = useFirewall;
	job->fwHost = text(fwHost);
	job->fwPort = text(fwPort);
	job->fwUser = text(fwUser);
	job->fwPassword = text(fwPassword);
	job->fwCommand = text(fwCommand);
	// The offset keeps the run's data ports apart from the session's, which may be in use at the
	// same time: a session at 2000 gives 2500.
	job->dataPort = (command != nullptr ? command->DataPort() : portBase) + 500;
	if (command != nullptr) {
		job->names = command->Names();
		job->sizes = command->Sizes();
	}
	job->window = fSelf;
	Unlock();

	job->connection = DuplicateNewConnection(*job);
	// The session is free for other commands while the files move.
	RemoteEnd();
	if (job->connection == nullptr)
		return;
	{
		// Counted before the thread starts; otherwise a wait could see zero while a run is about
		// to begin.
		std::lock_guard<std::mutex> guard(gDetachedLock);
		gDetachedCount++;
		gDetachedConnections.push_back(job->connection);
	}
	// The raw pointer passes ownership into the lambda, where a unique_ptr takes it up again at
	// once.
	std::thread([owned = job.release()] {
		std::unique_ptr<DetachedJob> job(owned);
		FTPcommand* connection = job->connection;
		XFerWin::AddShared(connection, true);
		if (connection->CWD(job->hostDir.c_str()) == 0) {
			if (job->download)
				ProcedeIN(job->run, connection, nullptr);
			else
				ProcedeOUT(job->run, connection, nullptr);
		} else if (!connection->StopRequested()) {
			ShowAlert("Impossible to change host directory.");
		}
		connection->QUIT();
		XFerWin::RemoveShared(connection);
		{
			std::lock_guard<std::mutex> guard(gDetachedLock);
			// Taken off the list under the lock before the delete, so StopDetachedTransfers cannot
			// call STOP on a freed connection.
			gDetachedConnections.erase(std::remove(gDetachedConnections.begin(),
				gDetachedConnections.end(), connection), gDetachedConnections.end());
		}
		delete connection;
		// The session window may have gone: a message to it is all that
		// is left of the run, and it is dropped when nobody takes it.
		BMessage ended(kDetachedEnd);
		ended.AddInt32("refresh", job->download ? kReloadLocal : kReloadHost);
		job->window.SendMessage(&ended);
		job.reset();
		// The count falls last, after the connection and the job are gone, so whoever waits for
		// zero knows that both have been released.
		std::lock_guard<std::mutex> guard(gDetachedLock);
		gDetachedCount--;
		gDetachedEnded.notify_all();
	}).detach();
}

void FTPWindow::DetachedEnded(BMessage* message)
{
	abortShown = false;
	// Hide calls nest on a BWindow, so one Show may not be enough to bring it back.
	while (IsHidden())
		Show();
	// If the session has started another command meanwhile, its controls, status text and pending
	// name are left alone; only the refresh below still happens.
	if (busy.empty()) {
		for (BButton* button : RemoteControls())
			button->SetEnabled(true);
		statusBar->SetText("Idle.");
		delete[] pendingHostDir;
		pendingHostDir = nullptr;
	}
	int32 refresh = 0;
	if (message->FindInt32("refresh", &refresh) == B_OK)
		PostMessage(static_cast<uint32>(refresh));
}

void FTPWindow::StopDetachedTransfers()
{
	std::lock_guard<std::mutex> guard(gDetachedLock);
	// With no run to stop the flag stays clear, so later aborts still show their alerts.
	if (!gDetachedConnections.empty())
		gStoppingAll = true;
	// Holding the lock keeps these connections alive through the loop, since a run must take it to
	// remove its own before deleting it.
	for (FTPcommand* connection : gDetachedConnections)
		connection->STOP();
}

void FTPWindow::WaitForDetachedTransfers()
{
	std::unique_lock<std::mutex> guard(gDetachedLock);
	// Returns at once when nothing is running. The predicate is tested again on each wake-up, so
	// with two runs the first one's end does not release the caller.
	gDetachedEnded.wait(guard, [] { return gDetachedCount == 0; });
	gStoppingAll = false;
}

int32 FTPWindow::DetachedTransfers()
{
	std::lock_guard<std::mutex> guard(gDetachedLock);
	return gDetachedCount;
}

int32 FTPWindow::TransfersRunning()
{
	return DetachedTransfers() + gSessionTransfers.load();
}

// ---- workers ----

namespace {

// The common frame of the download and upload workers; data is the session window. The reload is
// posted whatever the result.
int32 TransferFrame(void* data, int (FTPWindow::*operation)(char*), uint32 refresh)
{
	FTPWindow* window = static_cast<FTPWindow*>(data);
	window->RemoteStart();
	// A command that detaches counts here while its second connection logs on, and as a detached
	// run from then on.
	gSessionTransfers++;
	int result = (window->*operation)(nullptr);
	gSessionTransfers--;
	if (result == 0)
		window->RemoteEnd();
	else
		window->DetachOk();
	if (window->LockAlive()) {
		window->PostMessage(refresh);
		window->Unlock();
	}
	return 0;
}

}  // namespace

int32 FTPWindow::ThreadIN(void* data)
{
	return TransferFrame(data, &FTPWindow::IN, kReloadLocal);
}

int32 FTPWindow::ThreadOUT(void* data)
{
	return TransferFrame(data, &FTPWindow::OUT, kReloadHost);
}

// Moves no file itself: it marks all the host rows and posts the ordinary download command, which
// then picks them up as the selection.
int32 FTPWindow::ThreadMIN(void* data)
{
	FTPWindow* window = static_cast<FTPWindow*>(data);
	if (!window->LockAlive())
		return 0;
	SelectAll(window->hostFileList);
	// SelectAll changes the rows without redrawing them.
	window->hostFileList->Invalidate();
	window->PostMessage(kDownload);
	window->Unlock();
	return 0;
}

// The upload counterpart of ThreadMIN, working on the local list.
int32 FTPWindow::ThreadMOUT(void* data)
{
	FTPWindow* window = static_cast<FTPWindow*>(data);
	if (!window->LockAlive())
		return 0;
	SelectAll(window->localFileList);
	window->localFileList->Invalidate();
	window->PostMessage(kUpload);
	window->Unlock();
	return 0;
}
