// The window of one FTP session: the local machine on the left and the host
// on the right, each a folder list above a file list, a column of command
// buttons between them, a row of buttons along the top, the two current
// folders as one-line texts, a status line and a menu bar. Controls only
// post small integer codes to the window; MessageReceived turns them into
// work, remote work on worker threads of its own, one remote operation at a
// time.
#ifndef DROVI_FTP_WINDOW_H
#define DROVI_FTP_WINDOW_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Cache.h"
#include "FTPcommand.h"
#include "Messenger.h"
#include "OS.h"
#include "Window.h"

class BButton;
class BCheckBox;
class BList;
class BListView;
class BMenuBar;
class BMenuItem;
class BScrollView;
class BStringView;
class BView;
class DirWindow;
class EntryStringItem;
class Framer;
class LPBListView;
class LogWindow;
class StatusBar;
class StatusWindow;

// What one run of downloads or uploads needs, copied from the session when
// it starts, so that a detached run never reads the session window again.
struct TransferRun {
	std::vector<std::string> names;
	std::string localDir;  // the local folder, ending with "/"
	int32 transferType = 1;  // 1 binary, 0 ASCII
	int32 serverType = 2;  // the type last sent on the connection: 2 none yet
	int32 passive = 1;
	bool abortShown = false;
	// Depth of the tree copy that runs the transfer (0 outside one).
	int32 depth = 0;
};

class FTPWindow : public BWindow {
public:
	// Codes the window's controls, prompts and workers post.
	enum {
		kUpload = 1,
		kDownload = 2,
		kQuickLogout = 3,
		kReloadLocal = 4,
		kChangeLocalDir = 5,
		kChangeHostDir = 6,
		kCreateLocalDir = 7,
		kCreateHostDir = 8,
		kRemoveLocalDir = 9,
		kRemoveHostDir = 10,
		kDeleteLocalFiles = 11,
		kDeleteHostFiles = 12,
		kSwitchAscii = 13,
		kUploadAll = 14,
		kDownloadAll = 15,
		kViewLocal = 16,
		kViewHost = 17,
		kDownloadTree = 20,
		kUploadTree = 21,
		kMakeHostDir = 25,
		kMakeLocalDir = 26,
		kGunzip = 30,
		kUntar = 31,
		kShowHideListing = 35,
		kLocalDirTyped = 37,
		kHostDirTyped = 38,
		kOpenTracker = 41,
		kShowHideLog = 43,
		kReloadHost = 44,
		kSelectAllLocal = 45,
		kSelectAllHost = 46,
		kClearLocal = 47,
		kClearHost = 48,
		kToggleSpawn = 50,
		kRenameLocalDir = 60,
		kRenameLocal = 61,
		kRenameHostDir = 65,
		kRenameHost = 66,
		kRenameLocalFile = 70,
		kRenameHostFile = 75,
		kLocalSelection = 80,
		kHostSelection = 81,
		kGetTyped = 82,
		kUnzip = 130,
		// A detached transfer has ended; "refresh" holds the code that
		// lists the side it changed.
		kDetachedEnd = 'XfEd'
	};
	static const size_t kBlockSize = 256;
	static const size_t kNameSize = 512;

	FTPWindow(BRect frame, char* title, char* host, char* login, char* password,
		char* fontFamily, char* fontStyle, int fontSize, int portBase, int passive);
	~FTPWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void FrameResized(float width, float height) override;

	// Logon and first listings (on the caller's thread). 0 on success, 1
	// after a failure the user was shown, -1 when a window could not be
	// locked, another value from the firewall's refusal.
	int Init(char* hostDirPart, char* localDirText, char* hostDirText, char* portText,
		bool firewall, char* firewallHost, char* firewallUser, char* firewallPassword,
		char* firewallPort, char* firewallCommand);
	// Runs the session's start (its Init, from a copy of the form it owns)
	// as one of the window's workers: the window stops the connection and
	// waits for it before it is freed, so a quit during the logon or the
	// first listings never frees the window under it. Called with the
	// window locked, before its first message can quit it.
	void StartSession(std::function<void()> start);

	// Host and local listings, folder changes.
	// `knownPath`, when not null, is the host folder the caller has just
	// asked for with PWD: the listing then takes it without asking again.
	int UpdateServeur(char* dir, const std::string* knownPath = nullptr);
	// Records the host folder after a listing (or a change served from the
	// cache, with null lists): asks PWD (unless `knownPath` gives it), caches
	// the lists under that path and shows it. false when PWD gave nothing.
	bool PWDThread(EntryList* directories, EntryList* files,
		const std::string* knownPath = nullptr);
	void UpdateClient(char* dir);
	void CDLOCAL();
	void CDDISTANT();
	void MKDLOCAL();
	void MKDDISTANT();
	// Sorts by name, ignoring case (stable: equal names keep their order).
	void SortList(EntryList* list, bool report);

	// The brackets of a remote operation; any thread.
	void RemoteStart();
	void RemoteEnd();
	void DetachOk();

	// Transfers of the selected files (worker threads). 0 when the files
	// went over the session's connection, 1 otherwise.
	int IN(char* name);
	int OUT(char* name);
	// Moves each name of the run in order; the first failure ends the run
	// with its one abort alert. status may be null (detached runs).
	static void ProcedeIN(TransferRun& run, FTPcommand* connection, StatusWindow* status);
	static void ProcedeOUT(TransferRun& run, FTPcommand* connection, StatusWindow* status);
	// Whether a name the server gave may become part of a local path: not
	// empty, ".", "..", nor holding "/", and not longer than a file name.
	// An unsafe name is reported with an alert.
	static bool CheckHostName(const char* name);
	// Waits until every detached transfer of the process has ended.
	static void WaitForDetachedTransfers();
	// Breaks off every detached transfer (the program is ending); each run
	// then ends as a stopped one, without its abort alert, until
	// WaitForDetachedTransfers has seen them all end.
	static void StopDetachedTransfers();
	static int32 DetachedTransfers();
	// Transfers under way in the whole program: detached ones and those on
	// a session's own connection.
	static int32 TransfersRunning();

	// File operations.
	void DELLOCAL();
	void RMDLOCAL();
	void VIEWLOCAL();
	void GUNZIP();
	void UNZIP();
	void UNTAR();
	void DELDISTANT();
	void RMDDISTANT();
	void VIEWDISTANT();
	void REPIN();
	void REPOUT();
	// Opens a local file with the viewer of its type; executables are
	// refused. The argument is a heap copy of the path (freed here).
	static int32 ViewFile(void* path);
	// The private folder host files are viewed from (made on first use).
	std::string ViewFolder();

	// Helpers shared with the transfers.
	static char* Duplicate(const char* text);
	// The texts of the selected rows, in row order.
	static std::vector<std::string> DuplicateBListItemSelected(BListView* list);
	char* WhichIsSelected(BListView* list);
	void DeleteList(BListView* list);
	int64 LenFile(const char* name);

	// Worker entry functions: the argument is the session window.
	static int32 ThreadREFRESHClient(void* window);
	static int32 ThreadREFRESHServeur(void* window);
	static int32 ThreadCDLOCAL(void* window);
	static int32 ThreadCDDISTANT(void* window);
	static int32 ThreadMKDDISTANT(void* window);
	static int32 ThreadRENAME(void* window);
	static int32 ThreadIN(void* window);
	static int32 ThreadOUT(void* window);
	static int32 ThreadMIN(void* window);
	static int32 ThreadMOUT(void* window);
	static int32 ThreadREPIN(void* window);
	static int32 ThreadREPOUT(void* window);
	static int32 ThreadDELDISTANT(void* window);
	static int32 ThreadRMDDISTANT(void* window);
	static int32 ThreadVIEWDISTANT(void* window);
	static int32 ThreadGUNZIP(void* window);
	static int32 ThreadUNTAR(void* window);
	static int32 ThreadUNZIP(void* window);

	// Takes the window's lock unless the window is closing; false then.
	bool LockAlive();

	// What tests and the session driver look at.
	bool IsBusy();
	int32 RunningOperations();
	const char* HostDir();
	const char* LocalDir() const { return localDir; }
	LPBListView* LocalDirList() const { return localDirList; }
	LPBListView* LocalFileList() const { return localFileList; }
	LPBListView* HostDirList() const { return hostDirList; }
	LPBListView* HostFileList() const { return hostFileList; }
	BStringView* LocalPathView() const { return localPathView; }
	BStringView* HostPathView() const { return hostPathView; }
	StatusBar* GetStatusBar() const { return statusBar; }
	StatusWindow* GetStatusWindow() const { return statusWindow; }
	LogWindow* GetLogWindow() const { return logWindow; }
	BButton* LogoutButton() const { return logoutButton; }
	DirWindow* GetListingWindow() const { return listingWindow; }
	FTPcommand* Command() const { return command; }
	BMenuBar* MenuBar() const { return menuBar; }
	BMenuItem* SpawnItem() const { return spawnItem; }
	BMenuItem* LogItem() const { return logItem; }
	BMenuItem* ListingItem() const { return listingItem; }
	BCheckBox* AsciiCheckBox() const { return asciiCheckBox; }
	int32 TransferType() const { return transferType; }
	bool LoggedOn() const { return loggedOn == 1; }
	// The 18 controls a remote operation disables, in the order given there.
	std::vector<BButton*> RemoteControls() const;
	// The status line's text, taken under the window's lock.
	std::string StatusText();
	// Waits until every worker started so far has ended (driver and tests).
	void WaitForWorkers();

private:
	struct Worker {
		thread_id id;
		std::shared_ptr<std::atomic<bool>> done;
	};

	void BuildMenus();
	void BuildControls();
	void ComputeLayout(float W, float H);
	float MenuHeight();
	void ShowPathText(BStringView* view, const char* text);
	void SpawnWorker(thread_func entry, const char* name, bool transfer,
		std::function<void()> task = nullptr);
	void RenamePrompts(BListView* list, const char* title, int replyCode);
	void RenameLocal(BMessage* message);
	void ShowSelection(BListView* list, bool host);
	void ShowHideListing();
	void ShowHideLog();
	void Alert(const char* text);
	// The path the local side moves to for dir, resolved from the current
	// local folder without changing the process's working folder.
	std::string ResolveLocal(const char* dir) const;
	void SetPendingHostDir(const char* text, bool block);
	void SetPendingLocalDir(const char* text, bool block);
	static std::string BlockCopy(const char* text, size_t size);
	static int32 RunWorker(void* data);
	void EndOperation(bool detached);
	// Empties the local panes and deletes their rows (they are the window's).
	void DeleteLocalRows();
	// Shows a cached listing in the host panes; false when path has none.
	bool ShowCached(const std::string& path);
	// A detached run: a second logged-on connection, then a thread of its
	// own that moves the files and reaches this window only by messages.
	void Detach(TransferRun& run, bool download);
	FTPcommand* DuplicateNewConnection(struct DetachedJob& job);
	void DetachedEnded(BMessage* message);
	// The session's status line while a transfer runs on its own
	// connection ("Receiving big.bin..."); EndRun puts "Idle." back.
	void ShowTransferLine(const char* what, const TransferRun& run);
	// The tree walks below the selected folder.
	void RECURIN(struct TreeWalk& walk);
	void RECUROUT(struct TreeWalk& walk);
	// Shows the walk's first folder in the local panes (and in the host
	// panes when `firstHost`, the host path of that folder, is given), walks
	// it with `recur`, then returns both sides to where the walk started.
	void WalkTree(struct TreeWalk& walk, const std::string& startLocal,
		const std::string& name, const std::string& startHost,
		void (FTPWindow::*recur)(struct TreeWalk&), const std::string* firstHost);
	// Moves every listed file that is not a link over the session's
	// connection, down from the host pane or up from the local one; false
	// when the window went away.
	bool TransferListedFiles(BListView* files, bool download);
	void ShowStatusWindow();
	TransferRun StartRun(std::vector<std::string> names);
	// Moves a run over the session's connection with the status window
	// showing it; false when the status window is gone.
	bool MoveOnSession(TransferRun& run, bool download);
	void EndRun(const TransferRun& run);
	void DropReceived(BMessage* message);
	// Runs the archive tool of each selected local file.
	void Unpack(int which);

public:
	// Members, in the order of the design.
	BMenuBar* menuBar;
	BMenuItem* logItem;
	BMenuItem* listingItem;
	BMenuItem* spawnItem;
	int32 loginPhase;
	int32 loggedOn;
	char* localDir;
	char localDirBuffer[kBlockSize * 4];
	int32 transferType;
	int32 serverType;
	thread_id commandThread;
	char* pendingLocalDir;
	char* pendingHostDir;
	char* renameFrom;
	char* renameTo;
	char* host;
	char* login;
	char* password;
	char* port;
	char* fwHost;
	char* fwUser;
	char* fwPassword;
	char* fwPort;
	char* fwCommand;
	bool useFirewall;
	BRect leftLowerRect;
	BRect rightLowerRect;
	BRect leftUpperRect;
	BRect rightUpperRect;
	BView* background;
	Framer* localSplitter;
	Framer* hostSplitter;
	Framer* buttonSplitter;
	BView* dirButtonPanel;
	BView* fileButtonPanel;
	BScrollView* localFileScroll;
	BScrollView* hostFileScroll;
	BScrollView* localDirScroll;
	BScrollView* hostDirScroll;
	BButton* logoutButton;
	BButton* reloadLocalButton;
	BButton* reloadHostButton;
	BButton* uploadButton;
	BButton* downloadButton;
	BButton* uploadAllButton;
	BButton* downloadAllButton;
	BButton* openLocalButton;
	BButton* openHostButton;
	BButton* createLocalButton;
	BButton* createHostButton;
	BButton* removeLocalDirButton;
	BButton* removeHostDirButton;
	BButton* deleteLocalButton;
	BButton* deleteHostButton;
	BButton* viewLocalButton;
	BButton* viewHostButton;
	BButton* downloadTreeButton;
	BButton* uploadTreeButton;
	BButton* gunzipButton;
	BButton* untarButton;
	BButton* unzipButton;
	BButton* listingButton;
	BButton* logButton;
	BButton* upLocalButton;
	BButton* upHostButton;
	BButton* selectAllLocalButton;
	BButton* selectAllHostButton;
	BButton* clearLocalButton;
	BButton* clearHostButton;
	BButton* renameLocalFileButton;
	BButton* renameHostFileButton;
	BButton* renameLocalDirButton;
	BButton* renameHostDirButton;
	BCheckBox* asciiCheckBox;
	bool abortShown;
	bool quitWithoutAsking;
	// Set while Init connects and logs on, under the window's lock: a
	// Logout or a quit then stops the connection instead, and Init closes
	// the window when it has let go of it.
	bool logonRunning = false;
	thread_id transferThread;
	StatusWindow* statusWindow;
	// Running remote operations, counted by the thread that started each:
	// the end of one leaves another's busy state alone. Read and written
	// under the window's lock.
	std::vector<thread_id> busy;
	char* hostDir;
	LPBListView* localFileList;
	LPBListView* hostFileList;
	LPBListView* localDirList;
	LPBListView* hostDirList;
	int32 passive;
	BStringView* localPathView;
	BStringView* hostPathView;
	char* localPathText;
	char* hostPathText;
	StatusBar* statusBar;
	FTPcommand* command;
	DirWindow* listingWindow;
	LogWindow* logWindow;
	Cache cache;
	int32 portBase;

private:
	BMessenger fSelf;
	std::atomic<bool> fClosing;
	std::mutex fWorkerLock;
	std::vector<Worker> fWorkers;
	// Set by Init while the first listings run, so that they count as busy.
	bool fLoginListing;
	// The private folder of viewed host files (empty until first used).
	std::string fViewFolder;
};

#endif
