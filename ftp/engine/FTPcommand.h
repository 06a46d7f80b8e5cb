// The FTP engine of one connection: the control connection, logon, commands
// and their replies, data connections, file transfers and the listing.
// One worker thread drives an engine at a time; other threads only call
// STOP and read the texts and byte counters for display.
//
// Results of the commands and transfers: 0 done, 1 no reply or could not
// start (also a stop or a receive error during a transfer), 2 and 3 the
// command's own refusal codes (3 also after a send error), 4 any other reply
// beginning with 4 or 5.
#ifndef DROVI_FTP_COMMAND_H
#define DROVI_FTP_COMMAND_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SupportDefs.h"

class BListView;
class EntryStringItem;
class LogWindow;
namespace drovi {
class SocketIPS;
}
using drovi::SocketIPS;
class StatusBar;
class StatusWindow;

// The names and sizes of the last host listing. The listing cache keeps the
// lists of each listing it stores, so they are shared.
typedef std::vector<std::string> NameList;
typedef std::vector<int64> SizeList;
// Rows of one pane. The lists do not own their items.
typedef std::vector<EntryStringItem*> EntryList;

class FTPcommand {
public:
	enum { kActive = 0, kPassive = 1 };

	FTPcommand();
	~FTPcommand();

	FTPcommand(const FTPcommand&) = delete;
	FTPcommand& operator=(const FTPcommand&) = delete;

	// Connection and logon. The four strings are borrowed and must live as
	// long as the engine. 0 on success; 1 when the connection could not be
	// made (ConnectFailureText says why, nobody was told yet); 2 when the
	// server refused the logon or did not answer it (the user has been told
	// in one alert); 3 when a stop broke it off (nothing to tell).
	int Init(const char* host, const char* port, const char* user, const char* password,
		StatusWindow* status);
	enum { kInitDone = 0, kInitNoConnection = 1, kInitLogonFailed = 2, kInitStopped = 3 };
	// Why the last connection attempt failed ("Connection refused.", "Host
	// unreachable.", "Connection timed out.", "Host name not found." or the
	// system's words); empty when it did not fail or was stopped.
	std::string ConnectFailureText() const;
	int Logonto(StatusWindow* status);

	// Reads replies until one whose code is needle1 or needle2 (0), needle3
	// (2) or needle4 (3), or any other beginning with 4 or 5 (4); 1 after
	// three reads without a reply or when the control connection stayed
	// silent for the reply time-out (the connection is then closed), 0 at
	// once when a stop is requested. A multi-line reply is read whole and
	// judged by its code.
	int WaitFor(const char* needle1, const char* needle2, const char* needle3,
		const char* needle4);

	int QUIT();
	int CWD(const char* dir);
	int MKD(const char* dir);
	int RMD(const char* dir);
	int DELE(const char* name);
	int RENAME(const char* from, const char* to);
	int REST(int64 offset);
	int ASCII();
	int BINARY();
	int MODESTREAM();
	int SendRAW(const char* line);
	// The current host directory, or an empty string with false.
	bool PWD(std::string& path);

	// Table of the last listing.
	void EraseMiniBase();
	void AddName(const char* name);
	void AddSize(int64 size);
	int64 FindSize(const char* name) const;
	std::shared_ptr<NameList> Names() const;
	std::shared_ptr<SizeList> Sizes() const;
	// Hands the engine the table of a cached listing.
	void SetMiniBase(std::shared_ptr<NameList> names, std::shared_ptr<SizeList> sizes);

	// Data connections.
	int PORT();
	// Accepts the active-mode data connection. 0 done, 1 no connection came
	// in time (or a stop).
	int Waiting();
	// The data port the server names, or 0.
	int PASV();

	// Transfers of one file. name is the bare file name on both sides,
	// localDir the local directory; mode kActive or kPassive. A download
	// toTemp goes to a file that must not exist yet (the caller's private
	// folder of viewed files).
	int GETASCII(const char* name, const char* localDir, StatusWindow* status, int mode,
		bool toTemp);
	int GETBINARY(const char* name, const char* localDir, StatusWindow* status, int mode,
		bool toTemp);
	int REGETBINARY(const char* name, const char* localDir, StatusWindow* status, int mode);
	int PUTASCII(const char* name, const char* localDir, StatusWindow* status, int mode);
	int PUTBINARY(const char* name, const char* localDir, StatusWindow* status, int mode);

	// The listing of the current host directory (or path) into the panes'
	// lists, the listing view and the table. The new items belong to the
	// caller. 0 when the whole listing was read.
	int LISTING(const char* path, EntryList* files, EntryList* directories,
		StatusWindow* status, int mode, BListView* view, StatusBar* bar);
	// Reads the data connection to its end; false when a stop, an error or a
	// failed lock cut it short.
	bool ExpoitLISTING(EntryList* files, EntryList* directories, StatusWindow* status,
		BListView* view, StatusBar* bar);

	// Asks the running command to stop: closes the control, data and
	// listening sockets so that blocked calls return. Any thread. The
	// stopped command reports a failure.
	int STOP();
	bool StopRequested() const;

	void RAZinfo();
	static int64 GetLenFile(const char* path);

	// Setup by the session window.
	void SetLogWindow(LogWindow* log);
	void SetDataPort(int32 port);
	int32 DataPort() const;
	// How long an active-mode data connection is waited for.
	void SetAcceptTimeout(int32 milliseconds);
	// How long each address of a host is tried when connecting (default
	// 30 s), and how long the control connection may stay silent before
	// the command waiting for its reply fails (default 300 s). Taken at the
	// next Init.
	void SetConnectTimeout(int32 milliseconds);
	void SetReplyTimeout(int32 milliseconds);
	static const int32 kDefaultConnectTimeout = 30000;
	static const int32 kDefaultReplyTimeout = 300000;
	// How long the connection and each reply of the logon may take (default
	// kLogonTimeout, the time the session's status line announces); the
	// reply time-out applies once the user is logged on.
	void SetLogonTimeout(int32 milliseconds);
	int32 LogonTimeout() const { return fLogonTimeout; }
	static const int32 kLogonTimeout = 40000;

	// Display state, read by other threads.
	std::string ServerText() const;
	std::string OperationText() const;
	std::string FileText() const;
	int64 TotalBytes() const;
	int64 DoneBytes() const;

	// Tries of one data connection (PORT binds, 425 replies).
	static const int32 kMaxPortTries = 100;
	static const int32 kMaxDataTries = 5;

private:
	struct Reply {
		std::string code;  // the three digits, empty for a line that is no reply
		std::vector<std::string> lines;  // every line of the reply, in order
	};
	enum class Direction { kDownload, kUpload };
	enum class DownloadKind { kText, kBinary, kResume };

	int SendCommand(const std::string& line);
	// The result of a command that needs no data connection: a command cut
	// short by a stop failed, whatever its last reply said.
	int Finish(int result) const;
	bool ReadReply(Reply& reply, bool log);
	void Log(const char* text);
	void SetOperation(const char* text);
	void SetFile(const char* text);
	void SetServer(const char* text);
	void ShowStep(StatusWindow* status, const char* text, bool toLog);

	int StartTransfer(const char* command, const char* name, Direction direction, int mode,
		const std::string& localPath, bool resume);
	int Download(const char* name, const char* localDir, StatusWindow* status, int mode,
		bool toTemp, DownloadKind kind);
	int Upload(const char* name, const char* localDir, StatusWindow* status, int mode,
		bool text);
	int FinishFailedData(int result);
	// Ends a transfer that saw a stop: drops its sockets, clears the stop, 1.
	int TakeStop();
	void SetData(SocketIPS* socket);
	void SetListener(SocketIPS* socket);
	void DropData();
	bool ClearStop();

	const char* fUser;
	const char* fPassword;
	const char* fHost;
	const char* fPort;
	std::atomic<int32> fStop;

	mutable std::mutex fTextLock;
	std::string fServerText;
	std::string fOperationText;
	std::string fFileText;
	std::atomic<int64> fTotalBytes;
	std::atomic<int64> fDoneBytes;

	std::shared_ptr<NameList> fNames;
	std::shared_ptr<SizeList> fSizes;

	// The three sockets are replaced only under fSocketLock, so that STOP
	// from another thread never touches a deleted socket.
	mutable std::mutex fSocketLock;
	std::unique_ptr<SocketIPS> fControl;
	std::unique_ptr<SocketIPS> fData;
	std::unique_ptr<SocketIPS> fListener;

	std::string fLastCode;  // code of the reply that ended the last WaitFor
	LogWindow* fLogWindow;
	int32 fDataPort;
	int32 fAcceptTimeout;
	int32 fConnectTimeout;
	int32 fReplyTimeout;
	int32 fLogonTimeout = kLogonTimeout;
};

#endif
