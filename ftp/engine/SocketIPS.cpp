// TCP sockets of the FTP client over BSD sockets.
#include "SocketIPS.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Alert.h"

namespace {

const int32 kReadAhead = 2048;
const int32 kBufReceive = 800;

void ShowAlert(const char* text)
{
	(new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go();
}

// The local end of an open socket; false when there is none.
bool LocalAddress(int descriptor, sockaddr_in& local)
{
	if (descriptor == -1)
		return false;
	socklen_t length = sizeof(local);
	return getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) == 0;
}

}  // namespace

SocketIPS::SocketIPS()
	: fPort(0), fDescriptor(-1), fReceiveLength(0), fReceivePosition(0), fClosed(true),
	  fAddress{}
{
}

SocketIPS::SocketIPS(int descriptor)
	: fPort(0), fDescriptor(descriptor), fReceiveLength(0), fReceivePosition(0),
	  fClosed(false), fAddress{}
{
	socklen_t length = sizeof(fAddress);
	if (descriptor >= 0)
		getsockname(descriptor, reinterpret_cast<sockaddr*>(&fAddress), &length);
}

SocketIPS::~SocketIPS()
{
	if (fDescriptor != -1)
		close(fDescriptor);
}

int SocketIPS::Connect(const char* host, int port)
{
	if (fDescriptor != -1) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	fClosed = true;
	fReceiveLength = fReceivePosition = 0;
	fHost = host != nullptr ? host : "";
	fPort = htons(static_cast<uint16>(port));
	if (host == nullptr || port <= 0 || port > 65535)
		return 1;

	fDescriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fDescriptor < 0) {
		fDescriptor = -1;
		return 1;
	}

	// getaddrinfo is thread-safe, so sessions connecting from their own
	// threads need no shared look-up lock.
	addrinfo hints{};
	hints.ai_family = AF_INET;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo* found = nullptr;
	if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
		if (found != nullptr)
			freeaddrinfo(found);
		return 1;
	}
	sockaddr_in target{};
	memcpy(&target, found->ai_addr, sizeof(target));
	freeaddrinfo(found);
	target.sin_family = AF_INET;
	target.sin_port = static_cast<in_port_t>(fPort);

	int result;
	do {
		result = connect(fDescriptor, reinterpret_cast<sockaddr*>(&target), sizeof(target));
	} while (result != 0 && errno == EINTR);
	if (result != 0) {
		close(fDescriptor);
		fDescriptor = -1;
		return 2;
	}

	socklen_t length = sizeof(fAddress);
	if (getsockname(fDescriptor, reinterpret_cast<sockaddr*>(&fAddress), &length) != 0)
		return 1;
	fClosed = false;
	return 0;
}

int SocketIPS::Listen(uint16 port, sockaddr_in address)
{
	if (fDescriptor != -1) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	fDescriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fDescriptor < 0) {
		fDescriptor = -1;
		perror("creation de la socket d'ecoute impossible.\n");
		return 0;
	}
	address.sin_family = AF_INET;
	address.sin_port = htons(port);
	int reuse = 1;
	setsockopt(fDescriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
	if (::bind(fDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		perror("nommage impossible.\n");
		return 0;
	}
	if (listen(fDescriptor, 1) != 0)
		return 0;
	socklen_t length = sizeof(fAddress);
	if (getsockname(fDescriptor, reinterpret_cast<sockaddr*>(&fAddress), &length) != 0)
		fAddress = address;
	fClosed = false;
	return 1;
}

SocketIPS* SocketIPS::Accept(int32 timeoutMs, const in_addr* peer)
{
	if (fDescriptor == -1)
		return nullptr;
	// Waits in short slices so that CloseSocket from another thread is seen
	// even where shutting down a listening socket wakes nobody.
	const int32 kSlice = 100;
	int32 waited = 0;
	while (!fClosed) {
		int32 slice = kSlice;
		if (timeoutMs >= 0) {
			if (waited >= timeoutMs)
				return nullptr;
			slice = std::min(kSlice, timeoutMs - waited);
		}
		pollfd entry{fDescriptor, POLLIN, 0};
		int ready = poll(&entry, 1, slice);
		if (ready < 0 && errno != EINTR)
			return nullptr;
		if (ready <= 0) {
			waited += slice;
			continue;
		}
		if (fClosed)
			return nullptr;
		sockaddr_in from{};
		socklen_t length = sizeof(from);
		int descriptor = accept4(fDescriptor, reinterpret_cast<sockaddr*>(&from), &length,
			SOCK_CLOEXEC);
		if (descriptor < 0) {
			if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN)
				continue;
			return nullptr;
		}
		if (peer != nullptr && from.sin_addr.s_addr != peer->s_addr) {
			// Not the server we talk to: someone else must not be able to
			// feed or read the transfer.
			close(descriptor);
			continue;
		}
		return new SocketIPS(descriptor);
	}
	return nullptr;
}

uint16 SocketIPS::LocalPort() const
{
	sockaddr_in local{};
	if (!LocalAddress(fDescriptor, local))
		return 0;
	return ntohs(local.sin_port);
}

uint32 SocketIPS::GetLocalIP() const
{
	sockaddr_in local{};
	if (!LocalAddress(fDescriptor, local))
		return 0;
	return ntohl(local.sin_addr.s_addr);
}

bool SocketIPS::GetPeerAddress(in_addr& address) const
{
	if (fDescriptor == -1)
		return false;
	sockaddr_in remote{};
	socklen_t length = sizeof(remote);
	if (getpeername(fDescriptor, reinterpret_cast<sockaddr*>(&remote), &length) != 0)
		return false;
	address = remote.sin_addr;
	return true;
}

int SocketIPS::GetOctetIP(uint32 address, int n)
{
	if (n < 0 || n > 3)
		return 0;
	return static_cast<int>((address >> (8 * n)) & 0xff);
}

void SocketIPS::Add(const char* data, int32 length)
{
	if (data == nullptr || length <= 0)
		return;
	fSendQueue.append(data, static_cast<size_t>(length));
}

int SocketIPS::Flush()
{
	if (fSendQueue.empty())
		return 0;
	std::string queue;
	queue.swap(fSendQueue);
	return SendData(queue.data(), static_cast<int32>(queue.size()));
}

int SocketIPS::SendData(const char* data, int32 length)
{
	if (length <= 0)
		return 0;
	if (fDescriptor == -1 || data == nullptr) {
		ShowSendError();
		return 3;
	}
	int32 sent = 0;
	while (sent < length) {
		// MSG_NOSIGNAL: a peer that went away is an error result, not a
		// signal that ends the program.
		ssize_t result = send(fDescriptor, data + sent, static_cast<size_t>(length - sent),
			MSG_NOSIGNAL);
		if (result < 0) {
			if (errno == EINTR)
				continue;
			ShowSendError();
			return 3;
		}
		if (result == 0) {
			ShowSendError();
			return 3;
		}
		sent += static_cast<int32>(result);
	}
	return 0;
}

int SocketIPS::SendC(char c)
{
	return SendData(&c, 1);
}

int SocketIPS::RecvCar()
{
	if (fReceivePosition >= fReceiveLength) {
		fReceivePosition = fReceiveLength = 0;
		if (fDescriptor == -1)
			return 0;
		ssize_t count;
		do {
			count = recv(fDescriptor, fReceiveBuffer, kReadAhead, 0);
		} while (count < 0 && errno == EINTR);
		if (count <= 0)
			return 0;
		fReceiveLength = static_cast<int32>(count);
	}
	return static_cast<unsigned char>(fReceiveBuffer[fReceivePosition++]);
}

bool SocketIPS::RecvLine(std::string& line)
{
	line.clear();
	int c = RecvCar();
	if (fClosed)
		return false;
	while (c != '\n' && c != '\r' && c != 0) {
		if (static_cast<int32>(line.size()) < kMaxLine)
			line.push_back(static_cast<char>(c));
		c = RecvCar();
	}
	if (c == 0) {
		line.clear();
		return false;
	}
	if (c == '\r') {
		// The LF of a CR LF pair; a CR followed by anything else loses that
		// byte, as the line protocol has always done.
		RecvCar();
	}
	return !fClosed;
}

char* SocketIPS::RecvString()
{
	std::string line;
	if (!RecvLine(line))
		return nullptr;
	char* copy = new char[line.size() + 1];
	memcpy(copy, line.c_str(), line.size() + 1);
	return copy;
}

char* SocketIPS::RecvBuf()
{
	char buffer[kBufReceive];
	int32 count = RecvBin(buffer, kBufReceive);
	if (count <= 0)
		return nullptr;
	char* copy = new char[count + 1];
	memcpy(copy, buffer, static_cast<size_t>(count));
	copy[count] = '\0';
	return copy;
}

int32 SocketIPS::RecvBin(char* buffer, int32 length)
{
	if (buffer == nullptr || length <= 0)
		return 0;
	// Bytes already read ahead by the line reader come first.
	if (fReceivePosition < fReceiveLength) {
		int32 count = std::min(length, fReceiveLength - fReceivePosition);
		memcpy(buffer, fReceiveBuffer + fReceivePosition, static_cast<size_t>(count));
		fReceivePosition += count;
		return count;
	}
	if (fDescriptor == -1) {
		ShowReceiveError();
		return -1;
	}
	ssize_t count;
	do {
		count = recv(fDescriptor, buffer, static_cast<size_t>(length), 0);
	} while (count < 0 && errno == EINTR);
	if (count < 0) {
		ShowReceiveError();
		return -1;
	}
	return static_cast<int32>(count);
}

void SocketIPS::CloseSocket()
{
	fClosed = true;
	if (fDescriptor != -1)
		shutdown(fDescriptor, SHUT_RDWR);
}

bool SocketIPS::IsClosed() const { return fClosed; }
int SocketIPS::Descriptor() const { return fDescriptor; }
const sockaddr_in& SocketIPS::Address() const { return fAddress; }

void SocketIPS::ShowSendError() const
{
	// A connection ended on purpose (a stop) is not an error to show.
	if (!fClosed)
		ShowAlert("Send error.\nConnection closed by remote host.");
}

void SocketIPS::ShowReceiveError() const
{
	if (!fClosed)
		ShowAlert("Reveive errror.");
}
