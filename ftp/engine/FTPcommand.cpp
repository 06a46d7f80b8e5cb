// The control connection of the FTP engine: logon, reply matching, the
// commands that need no data connection, the listing table and STOP.
#include "FTPcommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Alert.h"
#include "LogWindow.h"
#include "SocketIPS.h"
#include "StatusWindow.h"

namespace {

void ShowAlert(const char* text)
{
	(new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go();
}

bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

bool StartsReply(const std::string& line)
{
	return line.size() >= 3 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2])
		&& (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

bool Matches(const std::string& code, const char* needle)
{
	return needle != nullptr && code == needle;
}

// A command argument must be given and must not carry a line end: the rest
// would reach the server as a command of its own.
bool IsSafeArgument(const char* text)
{
	return text != nullptr && strpbrk(text, "\r\n") == nullptr;
}

// The path in double quotes in a 257 line, a doubled quote standing for
// one; false without a closing quote.
bool QuotedPath(const std::string& text, size_t from, std::string& path)
{
	path.clear();
	size_t start = text.find('"', from);
	if (start == std::string::npos)
		return false;
	for (size_t i = start + 1; i < text.size(); i++) {
		if (text[i] != '"') {
			path.push_back(text[i]);
		} else if (i + 1 < text.size() && text[i + 1] == '"') {
			path.push_back('"');
			i++;
		} else {
			return true;
		}
	}
	path.clear();
	return false;
}

}  // namespace

FTPcommand::FTPcommand()
	: fUser(nullptr), fPassword(nullptr), fHost(nullptr), fPort(nullptr), fStop(0),
	  fTotalBytes(0), fDoneBytes(0), fNames(std::make_shared<NameList>()),
	  fSizes(std::make_shared<SizeList>()), fLogWindow(nullptr), fDataPort(0),
	  fAcceptTimeout(30000), fConnectTimeout(kDefaultConnectTimeout),
	  fReplyTimeout(kDefaultReplyTimeout)
{
}

FTPcommand::~FTPcommand() = default;

// #pragma mark - Logon

int FTPcommand::Init(const char* host, const char* port, const char* user,
	const char* password, StatusWindow* status)
{
	fUser = user;
	fPassword = password;
	if (host != nullptr) {
		{
			std::lock_guard<std::mutex> lock(fSocketLock);
			fControl.reset(new SocketIPS);
		}
		fHost = host;
		fPort = port;
		Log("CONNECTING...");
		SetOperation("CONNECTING...");
		SetServer((std::string(host) + " ?").c_str());
		int number = port != nullptr ? atoi(port) : 0;
		fControl->SetConnectTimeout(std::min(fConnectTimeout, fLogonTimeout));
		// Until the user is logged on, a server that accepts and stays
		// silent is given the logon time, not the reply time.
		fControl->SetReceiveTimeout(fLogonTimeout);
		if (fStop)
			return kInitStopped;
		if (fControl->Connect(host, number) != 0) {
			if (fStop)
				return kInitStopped;
			Log(fControl->ConnectFailureText().c_str());
			return kInitNoConnection;
		}
		SetOperation("CONNECT OK");
		SetServer(host);
		Log("CONNECT OK");
	}
	if (user == nullptr && password == nullptr)
		return kInitDone;

	int result = Logonto(status);
	if (fStop)
		return kInitStopped;  // stopped by the user: nothing to tell
	if (result == 0) {
		if (fControl)
			fControl->SetReceiveTimeout(fReplyTimeout);
		return kInitDone;
	}
	if (fControl && fControl->TimedOut())
		ShowAlert("The server did not answer the logon in time.");
	else if (result == 1)
		ShowAlert("Error during logon.");
	else if (result == 2 || result == 3)
		ShowAlert("Password not accepted.");
	else
		ShowAlert("Logon refused by the server.");
	QUIT();
	return kInitLogonFailed;
}

std::string FTPcommand::ConnectFailureText() const
{
	std::lock_guard<std::mutex> lock(fSocketLock);
	return fControl ? fControl->ConnectFailureText() : std::string();
}

int FTPcommand::Logonto(StatusWindow* status)
{
	ShowStep(status, "LOGIN...", true);
	SetOperation("LOGIN...");
	bool loggedOn = false;
	if (fUser == nullptr || fUser[0] == '\0') {
		ShowStep(status, "LOGIN...skiped", true);
	} else {
		int result = SendCommand(std::string("USER ") + fUser);
		if (result != 0)
			return 3;
		ShowStep(status, "LOGIN...Waiting for reply...", false);
		result = WaitFor("331", "230", "421", "500");
		if (result != 0 || fStop)
			return fStop ? 1 : result;
		// A server that logs the user on with USER alone answers a PASS
		// after that as an error; only a 331 asks for the password.
		loggedOn = fLastCode == "230";
		Log("LOGIN OK");
	}

	ShowStep(status, "PASSWORD...", true);
	SetOperation("PASSWORD...");
	if (fPassword == nullptr || loggedOn) {
		ShowStep(status, "PASSWORD...skiped", true);
	} else {
		// The password goes to the server only; it is never logged.
		if (SendCommand(std::string("PASS ") + fPassword) != 0)
			return 3;
		ShowStep(status, "PASSWORD...Waiting for reply...", false);
		int result = WaitFor("230", "230", "530", "421");
		if (result != 0 || fStop)
			return fStop ? 1 : result;
		Log("PASSWORD OK");
	}

	ShowStep(status, "LOGIN COMPLETE.", false);
	Log("END LOGIN");
	SetOperation("LOGIN COMPLETE");
	return 0;
}

// #pragma mark - Replies

bool FTPcommand::ReadReply(Reply& reply, bool log)
{
	reply.code.clear();
	reply.lines.clear();
	SocketIPS* control = fControl.get();
	if (control == nullptr)
		return false;
	std::string line;
	if (!control->RecvLine(line))
		return false;
	if (log)
		Log(line.c_str());
	reply.lines.push_back(line);
	if (!StartsReply(line))
		return true;
	reply.code = line.substr(0, 3);
	if (line.size() > 3 && line[3] == '-') {
		// A multi-line reply ends with the line that starts with the same
		// code and a blank; the lines between belong to it.
		std::string last = reply.code + " ";
		for (;;) {
			if (!control->RecvLine(line)) {
				reply.code.clear();
				return false;
			}
			if (log)
				Log(line.c_str());
			reply.lines.push_back(line);
			if (line == reply.code || line.compare(0, last.size(), last) == 0)
				break;
		}
	}
	return true;
}

int FTPcommand::WaitFor(const char* needle1, const char* needle2, const char* needle3,
	const char* needle4)
{
	fLastCode.clear();
	if (fStop)
		return 0;
	int emptyReads = 0;
	for (;;) {
		Reply reply;
		bool got = ReadReply(reply, true);
		if (fStop)
			return 0;
		if (!got && fControl != nullptr && fControl->TimedOut()) {
			// The server stayed silent for the whole reply time-out: the
			// command fails, and the connection is of no further use.
			Log("TIMEOUT");
			fControl->CloseSocket();
			return 1;
		}
		if (!got) {
			if (++emptyReads >= 3)
				return 1;
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			continue;
		}
		if (reply.code.empty())
			continue;
		fLastCode = reply.code;
		if (Matches(reply.code, needle1) || Matches(reply.code, needle2))
			return 0;
		if (Matches(reply.code, needle3))
			return 2;
		if (Matches(reply.code, needle4))
			return 3;
		if (reply.code[0] == '4' || reply.code[0] == '5')
			return 4;
	}
}

int FTPcommand::SendCommand(const std::string& line)
{
	if (line.find_first_of("\r\n") != std::string::npos)
		return 1;
	SocketIPS* control = fControl.get();
	if (control == nullptr)
		return 3;
	control->Add(line.data(), static_cast<int32>(line.size()));
	control->Add("\r\n", 2);
	return control->Flush();
}

// #pragma mark - Simple commands

int FTPcommand::Finish(int result) const
{
	return fStop ? 1 : result;
}

int FTPcommand::QUIT()
{
	int result = SendCommand("QUIT");
	return Finish(result != 0 ? result : WaitFor("221", "221", "421", "500"));
}

int FTPcommand::CWD(const char* dir)
{
	if (dir != nullptr && !IsSafeArgument(dir))
		return 1;
	int result = SendCommand(dir != nullptr ? std::string("CWD ") + dir : std::string("CWD"));
	return Finish(result != 0 ? result : WaitFor("250", "250", "500", "550"));
}

int FTPcommand::MKD(const char* dir)
{
	if (!IsSafeArgument(dir))
		return 1;
	int result = SendCommand(std::string("MKD ") + dir);
	return Finish(result != 0 ? result : WaitFor("257", "257", "500", "550"));
}

int FTPcommand::RMD(const char* dir)
{
	if (!IsSafeArgument(dir))
		return 1;
	int result = SendCommand(std::string("RMD ") + dir);
	return Finish(result != 0 ? result : WaitFor("250", "257", "500", "550"));
}

int FTPcommand::DELE(const char* name)
{
	if (!IsSafeArgument(name))
		return 1;
	int result = SendCommand(std::string("DELE ") + name);
	return Finish(result != 0 ? result : WaitFor("250", "250", "450", "550"));
}

int FTPcommand::RENAME(const char* from, const char* to)
{
	if (!IsSafeArgument(from) || !IsSafeArgument(to))
		return 1;
	int result = SendCommand(std::string("RNFR ") + from);
	if (result != 0)
		return Finish(result);
	WaitFor("350", "350", "450", "550");
	result = SendCommand(std::string("RNTO ") + to);
	return Finish(result != 0 ? result : WaitFor("250", "250", "500", "501"));
}

int FTPcommand::REST(int64 offset)
{
	if (offset == 0)
		return 1;
	char number[32];
	snprintf(number, sizeof(number), "%" PRId64, offset);
	printf("START ON BYTE: %s\n", number);
	int result = SendCommand(std::string("REST ") + number);
	return Finish(result != 0 ? result : WaitFor("350", "350", "500", "501"));
}

int FTPcommand::ASCII()
{
	int result = SendCommand("TYPE A");
	return Finish(result != 0 ? result : WaitFor("200", "200", "500", "501"));
}

int FTPcommand::BINARY()
{
	int result = SendCommand("TYPE I");
	return Finish(result != 0 ? result : WaitFor("200", "200", "500", "501"));
}

int FTPcommand::MODESTREAM()
{
	if (fStop)
		return 1;
	int result = SendCommand("MODE S");
	return Finish(result != 0 ? result : WaitFor("200", "200", "500", "501"));
}

int FTPcommand::SendRAW(const char* line)
{
	if (line == nullptr || line[0] == '\0')
		return 0;
	return SendCommand(line);
}

bool FTPcommand::PWD(std::string& path)
{
	path.clear();
	if (SendCommand("PWD") != 0)
		return false;
	for (;;) {
		Reply reply;
		if (!ReadReply(reply, false))
			return false;
		if (reply.code.empty())
			continue;
		if (reply.code[0] == '4' || reply.code[0] == '5')
			return false;
		if (reply.code != "257")
			continue;
		// 257 "<path>" text; a quote inside the path is written twice. The
		// lines of a multi-line reply are looked at last line first.
		for (auto line = reply.lines.rbegin(); line != reply.lines.rend(); ++line) {
			if (QuotedPath(*line, 0, path))
				return true;
		}
		return false;
	}
}

// #pragma mark - Listing table

void FTPcommand::EraseMiniBase()
{
	// New lists: the old ones may be held by the listing cache.
	fNames = std::make_shared<NameList>();
	fSizes = std::make_shared<SizeList>();
}

void FTPcommand::AddName(const char* name)
{
	fNames->emplace_back(name != nullptr ? name : "");
}

void FTPcommand::AddSize(int64 size)
{
	fSizes->push_back(size);
}

int64 FTPcommand::FindSize(const char* name) const
{
	if (name == nullptr)
		return 0;
	for (size_t i = 0; i < fNames->size() && i < fSizes->size(); i++) {
		if ((*fNames)[i] == name)
			return (*fSizes)[i];
	}
	return 0;
}

std::shared_ptr<NameList> FTPcommand::Names() const { return fNames; }
std::shared_ptr<SizeList> FTPcommand::Sizes() const { return fSizes; }

void FTPcommand::SetMiniBase(std::shared_ptr<NameList> names, std::shared_ptr<SizeList> sizes)
{
	fNames = names ? std::move(names) : std::make_shared<NameList>();
	fSizes = sizes ? std::move(sizes) : std::make_shared<SizeList>();
}

// #pragma mark - Stop and helpers

int FTPcommand::STOP()
{
	fStop = 1;
	std::lock_guard<std::mutex> lock(fSocketLock);
	// The transfer's sockets are marked closed before the control
	// connection goes: a server that drops the data connection as soon as it
	// sees the control one close would otherwise fail a blocked send or
	// receive that does not yet know it was stopped, and it would report the
	// stop as a transfer error.
	if (fData)
		fData->CloseSocket();
	if (fListener)
		fListener->CloseSocket();
	if (fControl)
		fControl->CloseSocket();
	return 0;
}

bool FTPcommand::StopRequested() const { return fStop != 0; }

bool FTPcommand::ClearStop()
{
	return fStop.exchange(0) != 0;
}

void FTPcommand::RAZinfo()
{
	fTotalBytes = 0;
	fDoneBytes = 0;
}

int64 FTPcommand::GetLenFile(const char* path)
{
	if (path == nullptr)
		return 0;
	int file = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (file < 0)
		return 0;
	struct stat info;
	int64 length = fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
	close(file);
	return length;
}

void FTPcommand::SetLogWindow(LogWindow* log) { fLogWindow = log; }
void FTPcommand::SetDataPort(int32 port) { fDataPort = port; }
int32 FTPcommand::DataPort() const { return fDataPort; }
void FTPcommand::SetAcceptTimeout(int32 milliseconds) { fAcceptTimeout = milliseconds; }
void FTPcommand::SetConnectTimeout(int32 milliseconds) { fConnectTimeout = milliseconds; }
void FTPcommand::SetReplyTimeout(int32 milliseconds) { fReplyTimeout = milliseconds; }
void FTPcommand::SetLogonTimeout(int32 milliseconds) { fLogonTimeout = milliseconds; }

void FTPcommand::Log(const char* text)
{
	if (fLogWindow != nullptr)
		fLogWindow->AddLine(text);
}

void FTPcommand::ShowStep(StatusWindow* status, const char* text, bool toLog)
{
	if (status != nullptr && status->Lock()) {
		status->SetTypeOperation(text);
		status->Unlock();
	}
	if (toLog)
		Log(text);
}

void FTPcommand::SetOperation(const char* text)
{
	std::lock_guard<std::mutex> lock(fTextLock);
	fOperationText = text;
}

void FTPcommand::SetFile(const char* text)
{
	std::lock_guard<std::mutex> lock(fTextLock);
	fFileText = text != nullptr ? text : "";
}

void FTPcommand::SetServer(const char* text)
{
	std::lock_guard<std::mutex> lock(fTextLock);
	fServerText = text;
}

std::string FTPcommand::ServerText() const
{
	std::lock_guard<std::mutex> lock(fTextLock);
	return fServerText;
}

std::string FTPcommand::OperationText() const
{
	std::lock_guard<std::mutex> lock(fTextLock);
	return fOperationText;
}

std::string FTPcommand::FileText() const
{
	std::lock_guard<std::mutex> lock(fTextLock);
	return fFileText;
}

int64 FTPcommand::TotalBytes() const { return fTotalBytes; }
int64 FTPcommand::DoneBytes() const { return fDoneBytes; }
