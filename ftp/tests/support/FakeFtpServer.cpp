// The scripted FTP server of the engine tests.
#include "FakeFtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Plays the server side of FTP over loopback sockets, driven by a script callback. The
// FakeFtpServer constructor binds the listener and starts a thread; Run accepts one client there,
// wraps it in a FakeSession and hands that to the script. The session owns the control, passive
// and data descriptors, with -1 for none, and logs the commands it reads. Run copies that log to
// the server once the script returns, so Join comes before Commands. SilentListener stands apart
// and has no thread.
const int kWaitMs = 10000;

// A hang-up or socket error also counts as readable, so the caller's recv then reports it at once;
// false means the wait ran out or poll failed.
bool Readable(int descriptor)
{
	pollfd entry{descriptor, POLLIN, 0};
	return poll(&entry, 1, kWaitMs) > 0;
}

// Binds to port 0 so the kernel picks a free one, which getsockname then reads back into port. On
// failure it returns -1 and leaves port as it was.
int ListenLoopback(int& port)
{
	int descriptor = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
		|| listen(descriptor, 4) != 0
		|| getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
		close(descriptor);
		return -1;
	}
	port = ntohs(address.sin_port);
	return descriptor;
}

int AcceptBounded(int listener)
{
	if (listener < 0 || !Readable(listener))
		return -1;
	return accept(listener, nullptr, nullptr);
}

void SendAll(int descriptor, const std::string& bytes)
{
	size_t sent = 0;
	while (descriptor >= 0 && sent < bytes.size()) {
		// Without MSG_NOSIGNAL, a client that has already closed would raise SIGPIPE and end the
		// test process.
		ssize_t count = send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
		if (count <= 0)
			return;
		sent += static_cast<size_t>(count);
	}
}

}  // namespace

FakeSession::FakeSession(int control) : fControl(control), fPassive(-1), fData(-1) {}

FakeSession::~FakeSession()
{
	CloseData();
	if (fPassive >= 0)
		close(fPassive);
	CloseControl();
}

void FakeSession::Send(const std::string& bytes)
{
	SendAll(fControl, bytes);
}

void FakeSession::Reply(const std::string& line)
{
	Send(line + "\r\n");
}

std::string FakeSession::ReadCommand()
{
	for (;;) {
		// One recv may bring part of a command or several, so the rest stays in fPending: "USER
		// a\r\nPA" yields "USER a" and keeps "PA" for the next call.
		size_t end = fPending.find("\r\n");
		if (end != std::string::npos) {
			std::string line = fPending.substr(0, end);
			fPending.erase(0, end + 2);
			std::lock_guard<std::mutex> lock(fLock);
			fCommands.push_back(line);
			return line;
		}
		if (fControl < 0 || !Readable(fControl))
			return std::string();
		char buffer[1024];
		ssize_t count = recv(fControl, buffer, sizeof(buffer), 0);
		if (count <= 0)
			return std::string();
		fPending.append(buffer, static_cast<size_t>(count));
	}
}

bool FakeSession::Expect(const std::string& prefix, std::string* line)
{
	std::string command = ReadCommand();
	if (line != nullptr)
		*line = command;
	// The command is consumed even when it doesn't match. The empty check makes a time-out fail
	// even for an empty prefix.
	return command.compare(0, prefix.size(), prefix) == 0 && !command.empty();
}

std::vector<std::string> FakeSession::Commands() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fCommands;
}

std::string FakeSession::OpenPassive()
{
	if (fPassive >= 0)
		close(fPassive);
	int port = 0;
	fPassive = ListenLoopback(port);
	char reply[96];
	// The port travels as two bytes: 50000 gives 195,80, since 195 * 256 + 80 = 50000.
	snprintf(reply, sizeof(reply), "227 Entering Passive Mode (127,0,0,1,%d,%d).", port / 256,
		port % 256);
	return reply;
}

bool FakeSession::AcceptData()
{
	CloseData();
	fData = AcceptBounded(fPassive);
	return fData >= 0;
}

bool FakeSession::ConnectData(const std::string& portLine)
{
	int h[4], p[2];
	if (sscanf(portLine.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0],
			&p[1]) != 6)
		return false;
	CloseData();
	fData = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(p[0] * 256 + p[1]));
	address.sin_addr.s_addr = htonl(static_cast<uint32_t>(h[0] << 24 | h[1] << 16 | h[2] << 8 | h[3]));
	return connect(fData, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

void FakeSession::SendData(const std::string& bytes)
{
	SendAll(fData, bytes);
}

std::string FakeSession::ReceiveData()
{
	std::string bytes;
	char buffer[8192];
	// End of stream, an error and a silent wait all end the loop alike, and the bytes so far are
	// returned.
	while (fData >= 0 && Readable(fData)) {
		ssize_t count = recv(fData, buffer, sizeof(buffer), 0);
		if (count <= 0)
			break;
		bytes.append(buffer, static_cast<size_t>(count));
	}
	return bytes;
}

void FakeSession::CloseData()
{
	if (fData >= 0)
		close(fData);
	fData = -1;
}

void FakeSession::ResetData()
{
	if (fData < 0)
		return;
	// Lingering for zero seconds makes close send a reset instead of the normal end of stream.
	linger reset{1, 0};
	setsockopt(fData, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
	CloseData();
}

bool FakeSession::WaitClosed()
{
	char buffer[256];
	while (fControl >= 0 && Readable(fControl)) {
		ssize_t count = recv(fControl, buffer, sizeof(buffer), 0);
		if (count <= 0)
			return true;
	}
	return false;
}

void FakeSession::CloseControl()
{
	if (fControl >= 0)
		close(fControl);
	fControl = -1;
}

FakeFtpServer::FakeFtpServer(Script script) : fScript(std::move(script)), fPort(0)
{
	fListener = ListenLoopback(fPort);
	// Started in the body because Run uses fLock and fCommands, which are declared after fThread
	// and so constructed later.
	fThread = std::thread([this] { Run(); });
}

FakeFtpServer::~FakeFtpServer()
{
	// The thread may still be polling the listener, so it must end before the descriptor is
	// closed.
	Join();
	if (fListener >= 0)
		close(fListener);
}

void FakeFtpServer::Join()
{
	if (fThread.joinable())
		fThread.join();
}

std::vector<std::string> FakeFtpServer::Commands() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fCommands;
}

void FakeFtpServer::Run()
{
	int control = AcceptBounded(fListener);
	if (control < 0)
		return;
	FakeSession session(control);
	fScript(session);
	std::lock_guard<std::mutex> lock(fLock);
	fCommands = session.Commands();
}

void FakeSession::ServeLogon()
{
	Reply("220 fake ready");
	if (Expect("USER "))
		Reply("331 Password please");
	if (Expect("PASS "))
		Reply("230 Logged in");
}

void FakeSession::ServeStreamMode()
{
	if (Expect("MODE S"))
		Reply("200 Mode set to S.");
}

void FakeSession::ServeListing(const std::string& listing, const std::string& pwd)
{
	ServeList(listing);
	if (Expect("PWD"))
		Reply("257 \"" + pwd + "\" is the current directory");
}

void FakeSession::ServeList(const std::string& listing)
{
	if (Expect("PASV"))
		Reply(OpenPassive());
	if (Expect("LIST")) {
		AcceptData();
		Reply("150 Here comes the directory listing.");
		SendData(listing);
		// In stream mode the closed data connection marks the end of the listing, so it precedes
		// the 226.
		CloseData();
		Reply("226 Directory send OK.");
	}
}

void FakeSession::ServeQuit()
{
	if (Expect("QUIT"))
		Reply("221 Goodbye.");
	WaitClosed();
}

SilentListener::SilentListener()
	: fListener(socket(AF_INET, SOCK_STREAM, 0)), fPort(0), fFillers{-1, -1}
{
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	listen(fListener, 0);
	socklen_t length = sizeof(address);
	getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
	fPort = ntohs(address.sin_port);
	for (int& filler : fFillers) {
		// Non-blocking, so the constructor doesn't hang on a filler that the full queue leaves
		// waiting.
		filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
		connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	}
}

SilentListener::~SilentListener() { Close(); }

void SilentListener::Close()
{
	for (int& filler : fFillers) {
		if (filler >= 0)
			close(filler);
		filler = -1;
	}
	if (fListener >= 0)
		close(fListener);
	fListener = -1;
}
