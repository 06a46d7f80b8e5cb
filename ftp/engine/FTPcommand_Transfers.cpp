// Data connections (PORT, PASV) and the five file transfers of the FTP
// engine. Every transfer reports a stop, a receive error or a send error as
// a failure; a local name from the server is refused unless it is a plain
// name, and local files are opened without following links.
#include "FTPcommand.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SocketIPS.h"
#include "StatusWindow.h"

namespace {

// Bytes per receive and per file read. Large blocks keep loopback and LAN
// transfers from being bound by system calls.
const int32 kBlockSize = 64 * 1024;

// A file name usable inside a local folder: not empty, not "." or "..",
// without a separator or a line end.
bool IsPlainName(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return false;
	if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
		return false;
	return strpbrk(name, "/\r\n") == nullptr;
}

std::string JoinPath(const char* dir, const char* name)
{
	std::string path(dir);
	if (path.empty() || path.back() != '/')
		path.push_back('/');
	return path + name;
}

// Owns one local file descriptor.
class LocalFile {
public:
	explicit LocalFile(int descriptor) : fDescriptor(descriptor) {}
	~LocalFile() { Close(); }
	LocalFile(const LocalFile&) = delete;
	LocalFile& operator=(const LocalFile&) = delete;

	bool IsValid() const { return fDescriptor >= 0; }
	int Descriptor() const { return fDescriptor; }

	bool WriteAll(const char* data, size_t length)
	{
		while (length > 0) {
			ssize_t written = write(fDescriptor, data, length);
			if (written < 0) {
				if (errno == EINTR)
					continue;
				return false;
			}
			data += written;
			length -= static_cast<size_t>(written);
		}
		return true;
	}

	ssize_t Read(char* buffer, size_t length)
	{
		ssize_t count;
		do {
			count = read(fDescriptor, buffer, length);
		} while (count < 0 && errno == EINTR);
		return count;
	}

	bool Close()
	{
		if (fDescriptor < 0)
			return true;
		int result = close(fDescriptor);
		fDescriptor = -1;
		return result == 0;
	}

private:
	int fDescriptor;
};

// Never follows a link at the end of the path, and never sets an execute
// bit. An exclusive file must not exist yet.
int OpenForWriting(const std::string& path, bool append, bool exclusive)
{
	int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC
		| (exclusive ? O_EXCL : append ? O_APPEND : O_TRUNC);
	return open(path.c_str(), flags, 0644);
}

// The port of a 227 reply: the last two of six comma-separated numbers
// (h1,h2,h3,h4,p1,p2), in parentheses or not. 0 when the line has none.
int PassivePort(const std::string& text)
{
	for (size_t start = 0; start < text.size(); start++) {
		if (!isdigit(static_cast<unsigned char>(text[start]))
			|| (start > 0 && isdigit(static_cast<unsigned char>(text[start - 1]))))
			continue;
		int numbers[6];
		const char* cursor = text.c_str() + start;
		int i = 0;
		for (; i < 6; i++) {
			if (!isdigit(static_cast<unsigned char>(*cursor)))
				break;
			char* end = nullptr;
			long value = strtol(cursor, &end, 10);
			if (end - cursor > 3 || value > 255)
				break;
			numbers[i] = static_cast<int>(value);
			cursor = end;
			if (i < 5) {
				if (*cursor != ',')
					break;
				cursor++;
			}
		}
		if (i == 6 && !isdigit(static_cast<unsigned char>(*cursor)))
			return numbers[4] * 256 + numbers[5];
	}
	return 0;
}

// Line ends of text-mode transfers. Upload: a bare LF goes out as CR LF, a
// CR LF as it is. Download: CR LF becomes LF, a lone CR stays. The state
// carries a CR across block boundaries.
class TextUpload {
public:
	void Convert(const char* block, size_t length, std::vector<char>& out)
	{
		out.clear();
		for (size_t i = 0; i < length; i++) {
			if (block[i] == '\n' && !fAfterCR)
				out.push_back('\r');
			out.push_back(block[i]);
			fAfterCR = block[i] == '\r';
		}
	}

private:
	bool fAfterCR = false;
};

class TextDownload {
public:
	void Convert(const char* block, size_t length, std::vector<char>& out)
	{
		out.clear();
		for (size_t i = 0; i < length; i++) {
			char c = block[i];
			if (fPendingCR) {
				fPendingCR = false;
				if (c != '\n')
					out.push_back('\r');
			}
			if (c == '\r')
				fPendingCR = true;
			else
				out.push_back(c);
		}
	}

	// At the end of the data: a CR still held back was a lone one.
	void Finish(std::vector<char>& out)
	{
		out.clear();
		if (fPendingCR)
			out.push_back('\r');
		fPendingCR = false;
	}

private:
	bool fPendingCR = false;
};

}  // namespace

// #pragma mark - Data connections

void FTPcommand::SetData(SocketIPS* socket)
{
	std::lock_guard<std::mutex> lock(fSocketLock);
	fData.reset(socket);
	if (fData && fStop)
		fData->CloseSocket();
}

void FTPcommand::SetListener(SocketIPS* socket)
{
	std::lock_guard<std::mutex> lock(fSocketLock);
	fListener.reset(socket);
	if (fListener && fStop)
		fListener->CloseSocket();
}

void FTPcommand::DropData()
{
	SetData(nullptr);
	SetListener(nullptr);
}

int FTPcommand::PORT()
{
	SocketIPS* control = fControl.get();
	if (control == nullptr)
		return 1;
	uint32 address = control->GetLocalIP();
	if (address == 0)
		return 1;  // PORT names IPv4 addresses only
	std::unique_ptr<SocketIPS> listener;
	bool bound = false;
	// Tries the ports from dataPort on; a bounded number, since a listening
	// socket that cannot be made at all would fail forever.
	for (int32 tries = 0; tries < kMaxPortTries && !fStop; tries++) {
		if (fDataPort < 0 || fDataPort > 65535)
			break;
		listener.reset(new SocketIPS);
		if (listener->Listen(static_cast<uint16>(fDataPort), control->Address()) == 1) {
			bound = true;
			break;
		}
		if (fDataPort == 0)
			break;
		fDataPort++;
	}
	if (!bound)
		return 1;
	uint16 port = listener->LocalPort();
	SetListener(listener.release());

	char line[64];
	snprintf(line, sizeof(line), "PORT %d,%d,%d,%d,%d,%d", SocketIPS::GetOctetIP(address, 3),
		SocketIPS::GetOctetIP(address, 2), SocketIPS::GetOctetIP(address, 1),
		SocketIPS::GetOctetIP(address, 0), port / 256, port % 256);
	int result = SendCommand(line);
	if (fDataPort != 0)
		fDataPort++;
	if (result == 0)
		result = WaitFor("200", "200", "425", "421");
	if (result != 0)
		SetListener(nullptr);
	return result;
}

int FTPcommand::Waiting()
{
	SocketIPS* listener = fListener.get();
	in_addr peer{};
	if (listener == nullptr || fControl == nullptr || !fControl->GetPeerAddress(peer)) {
		SetListener(nullptr);
		return 1;
	}
	// Only the server of the control connection may connect.
	SocketIPS* data = listener->Accept(fAcceptTimeout, &peer);
	SetListener(nullptr);
	if (data == nullptr)
		return 1;
	SetData(data);
	return fStop ? 1 : 0;
}

int FTPcommand::PASV()
{
	if (SendCommand("PASV") != 0)
		return 0;
	for (;;) {
		Reply reply;
		// The wait ends with the connection, on a stop and on a refusal.
		if (!ReadReply(reply, false) || fStop)
			return 0;
		if (reply.code.empty())
			continue;
		if (reply.code == "227") {
			// The numbers may stand on any line of a multi-line reply; the
			// last line is looked at first.
			for (auto line = reply.lines.rbegin(); line != reply.lines.rend(); ++line) {
				int port = PassivePort(*line);
				if (port != 0)
					return port;
			}
			return 0;
		}
		if (reply.code[0] == '4' || reply.code[0] == '5')
			return 0;
	}
}

// #pragma mark - Transfers

int FTPcommand::StartTransfer(const char* command, const char* name, Direction direction,
	int mode, const std::string& localPath, bool resume)
{
	int dataPort = 0;
	if (mode == kPassive) {
		dataPort = PASV();
		if (dataPort == 0)
			return 1;
	}
	for (int32 tries = 0;; tries++) {
		if (tries >= kMaxDataTries || fStop) {
			DropData();
			return 1;
		}
		if (mode != kPassive && PORT() != 0)
			return 1;
		if (resume) {
			int result = REST(GetLenFile(localPath.c_str()));
			if (result != 0) {
				DropData();
				return result;
			}
		}
		if (mode == kPassive) {
			// The host named at logon was looked up once: the data goes to
			// the address the control connection reached (the reply's own
			// address is not trusted either).
			SocketIPS* data = new SocketIPS;
			data->SetConnectTimeout(fConnectTimeout);
			if (fControl == nullptr || data->ConnectToPeerOf(*fControl, dataPort) != 0) {
				delete data;
				return 1;
			}
			SetData(data);
		}
		int result = SendCommand(std::string(command) + " " + name);
		if (result != 0) {
			DropData();
			return result;
		}
		if (direction == Direction::kDownload)
			result = WaitFor("125", "150", "550", "425");
		else
			result = WaitFor("150", "125", "532", "425");
		if (result == 2 || result == 4) {
			DropData();
			return result;
		}
		if (result == 3) {
			// 425: the server could not open the data connection; try again
			// on a fresh one.
			DropData();
			continue;
		}
		break;
	}
	if (mode != kPassive && Waiting() != 0) {
		DropData();
		return 1;
	}
	return 0;
}

int FTPcommand::GETASCII(const char* name, const char* localDir, StatusWindow* status,
	int mode, bool toTemp)
{
	return Download(name, localDir, status, mode, toTemp, DownloadKind::kText);
}

int FTPcommand::GETBINARY(const char* name, const char* localDir, StatusWindow* status,
	int mode, bool toTemp)
{
	return Download(name, localDir, status, mode, toTemp, DownloadKind::kBinary);
}

int FTPcommand::REGETBINARY(const char* name, const char* localDir, StatusWindow* status,
	int mode)
{
	return Download(name, localDir, status, mode, false, DownloadKind::kResume);
}

int FTPcommand::Download(const char* name, const char* localDir, StatusWindow* status,
	int mode, bool toTemp, DownloadKind kind)
{
	SetFile(name);
	SetOperation(kind == DownloadKind::kText ? "Get ASCII"
		: kind == DownloadKind::kBinary ? "Get BINARY" : "ReGet BINARY");
	if (name == nullptr || localDir == nullptr || !IsPlainName(name))
		return 1;
	std::string path = JoinPath(localDir, name);
	bool resume = kind == DownloadKind::kResume;

	int result = StartTransfer("RETR", name, Direction::kDownload, mode, path, resume);
	if (fStop)
		return TakeStop();
	if (result != 0)
		return result;

	int64 size = FindSize(name);
	if (size != 0 && status != nullptr)
		status->SetMax(size);
	fTotalBytes = size;
	fDoneBytes = 0;
	if (resume) {
		int64 have = GetLenFile(path.c_str());
		if (status != nullptr)
			status->SetNbOctet(have);
		fDoneBytes = have;
	}

	LocalFile file(OpenForWriting(path, resume, toTemp));
	if (!file.IsValid())
		return FinishFailedData(1);

	std::vector<char> block(kBlockSize);
	std::vector<char> text;
	TextDownload lineEnds;
	for (;;) {
		if (fStop)
			return TakeStop();
		int32 count = fData->RecvBin(block.data(), kBlockSize);
		if (fStop)
			return TakeStop();
		if (count < 0)
			return FinishFailedData(1);
		if (count == 0)
			break;
		fDoneBytes += count;
		const char* out = block.data();
		size_t outLength = static_cast<size_t>(count);
		if (kind == DownloadKind::kText) {
			lineEnds.Convert(block.data(), outLength, text);
			out = text.data();
			outLength = text.size();
		}
		if (!file.WriteAll(out, outLength))
			return FinishFailedData(1);
		if (status != nullptr)
			status->SetNbOctet(static_cast<int64>(outLength));
	}
	if (kind == DownloadKind::kText) {
		lineEnds.Finish(text);
		if (!file.WriteAll(text.data(), text.size()))
			return FinishFailedData(1);
		if (status != nullptr && !text.empty())
			status->SetNbOctet(static_cast<int64>(text.size()));
	}
	if (!file.Close())
		return FinishFailedData(1);
	DropData();
	// The 226 reply is what says the file came whole; a connection that
	// merely ended (426 and the like) gives a failure, and so does a stop
	// that came during the wait.
	result = WaitFor("226", "226", "421", "500");
	if (fStop)
		return TakeStop();
	if (result == 0)
		RAZinfo();
	return result;
}

int FTPcommand::TakeStop()
{
	DropData();
	ClearStop();
	return 1;
}

int FTPcommand::FinishFailedData(int result)
{
	DropData();
	if (fStop) {
		ClearStop();
		return result;
	}
	// Reads the server's answer to the broken transfer, so that it is not
	// taken for the answer to the next command.
	WaitFor("226", "226", "421", "500");
	return result;
}

int FTPcommand::PUTASCII(const char* name, const char* localDir, StatusWindow* status,
	int mode)
{
	return Upload(name, localDir, status, mode, true);
}

int FTPcommand::PUTBINARY(const char* name, const char* localDir, StatusWindow* status,
	int mode)
{
	return Upload(name, localDir, status, mode, false);
}

int FTPcommand::Upload(const char* name, const char* localDir, StatusWindow* status, int mode,
	bool text)
{
	SetFile(name);
	SetOperation(text ? "Put ASCII" : "Put BINARY");
	if (name == nullptr || localDir == nullptr || !IsPlainName(name))
		return 1;
	std::string path = JoinPath(localDir, name);
	// The local file is opened first, so that a missing one leaves the
	// server untouched.
	LocalFile file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
	struct stat info;
	if (!file.IsValid() || fstat(file.Descriptor(), &info) != 0 || !S_ISREG(info.st_mode))
		return 1;

	int result = StartTransfer("STOR", name, Direction::kUpload, mode, path, false);
	if (fStop)
		return TakeStop();
	if (result != 0)
		return result;

	fTotalBytes = info.st_size;
	fDoneBytes = 0;
	std::vector<char> block(kBlockSize);
	std::vector<char> converted;
	TextUpload lineEnds;
	for (;;) {
		if (fStop)
			return TakeStop();
		ssize_t count = file.Read(block.data(), block.size());
		if (count < 0)
			return FinishFailedData(1);
		if (count == 0)
			break;
		const char* out = block.data();
		size_t outLength = static_cast<size_t>(count);
		if (text) {
			lineEnds.Convert(block.data(), outLength, converted);
			out = converted.data();
			outLength = converted.size();
		}
		if (fData->SendData(out, static_cast<int32>(outLength)) != 0) {
			if (fStop)
				return TakeStop();
			return FinishFailedData(3);
		}
		if (status != nullptr)
			status->SetNbOctet(static_cast<int64>(outLength));
		fDoneBytes += count;
	}
	file.Close();
	// Closing the data connection ends the file on the server.
	DropData();
	result = WaitFor("226", "226", "421", "500");
	if (fStop)
		return TakeStop();
	if (result != 0)
		return result;
	RAZinfo();
	return 0;
}
