// TCP sockets of the FTP client over BSD sockets.
#include "SocketIPS.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Alert.h"

namespace drovi {

namespace {

// RecvCar asks recv for at most this many bytes at a time. They land in fReceiveBuffer, which
// holds 4096, so the value must not grow beyond that size.
const int32 kReadAhead = 2048;
const int32 kBufReceive = 800;

// BAlert deletes itself when Go returns, so the object is not freed here. Go without an invoker
// waits for the button, which holds up the calling thread until the user answers.
void ShowAlert(const char* text)
{
	(new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go();
}

// The local end of an open socket; false when there is none.
bool LocalAddress(int descriptor, sockaddr_in& local)
{
	if (descriptor == -1)
		return false;
	// The address is read into a sockaddr_storage because the local end may be IPv6, which is
	// larger than a sockaddr_in. Only after the family proves to be AF_INET are the bytes copied
	// into local.
	sockaddr_storage any{};
	socklen_t length = sizeof(any);
	if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&any), &length) != 0
		|| any.ss_family != AF_INET)
		return false;
	memcpy(&local, &any, sizeof(local));
	return true;
}

// Milliseconds for each address, not for the whole Connect: a name with three addresses that never
// answer can hold the caller for about 90 seconds.
const int32 kDefaultConnectTimeout = 30000;
// Waits are cut into slices so that CloseSocket from another thread is seen.
const int32 kWaitSlice = 100;

// Shared by every socket of the process and atomic, since sessions on their own threads load it
// while SetAddressLookup may store it.
std::atomic<SocketIPS::AddressLookup> sAddressLookup{nullptr};

// Every IPv4 and IPv6 address of the host, in the system's order of
// preference. getaddrinfo is thread-safe, so sessions connecting from their
// own threads need no shared look-up lock.
// lookupError receives getaddrinfo's answer when it fails.
std::vector<SocketIPS::ResolvedAddress> Resolve(const char* host, int port, int* lookupError)
{
	*lookupError = 0;
	// A replacement look-up has no way to report an error, so lookupError stays 0. Connect then
	// takes an empty list from it as a name that was not found.
	if (SocketIPS::AddressLookup lookup = sAddressLookup.load())
		return lookup(host, port);
	std::vector<SocketIPS::ResolvedAddress> addresses;
	addrinfo hints{};
	hints.ai_family = AF_UNSPEC;
	// Without a socket type getaddrinfo may list the same address once for each type, and Connect
	// would try it several times over.
	hints.ai_socktype = SOCK_STREAM;
	// Room for the five digits of the largest port, 65535, and the NUL. Connect has checked the
	// range before it calls Resolve.
	char service[8];
	snprintf(service, sizeof(service), "%d", port);
	addrinfo* found = nullptr;
	int error = getaddrinfo(host, service, &hints, &found);
	if (error != 0 || found == nullptr) {
		*lookupError = error != 0 ? error : EAI_NONAME;
		if (found != nullptr)
			freeaddrinfo(found);
		return addresses;
	}
	for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
		if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
			|| entry->ai_addrlen > sizeof(sockaddr_storage))
			continue;
		SocketIPS::ResolvedAddress address{};
		memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
		address.length = entry->ai_addrlen;
		addresses.push_back(address);
	}
	freeaddrinfo(found);
	return addresses;
}

}  // namespace

void SocketIPS::SetAddressLookup(AddressLookup lookup)
{
	sAddressLookup = lookup;
}

SocketIPS::SocketIPS()
	: fPort(0), fDescriptor(-1), fReceiveLength(0), fReceivePosition(0), fClosed(true),
	  fAborted(false), fTimedOut(false), fConnectTimeout(kDefaultConnectTimeout),
	  fReceiveTimeout(-1), fAddress{}
{
}

// Takes over the descriptor: the destructor closes it. The socket starts out open, with no receive
// limit, and fAddress holds its local end.
SocketIPS::SocketIPS(int descriptor)
	: fPort(0), fDescriptor(descriptor), fReceiveLength(0), fReceivePosition(0),
	  fClosed(false), fAborted(false), fTimedOut(false),
	  fConnectTimeout(kDefaultConnectTimeout), fReceiveTimeout(-1), fAddress{}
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

// Drops any earlier connection, resolves the name and tries the addresses in turn through
// ConnectTo until one answers. fAborted is never cleared, so once CloseSocket was called this
// object connects no more: the loop ends before its first attempt, with result 2 and kStopped.
int SocketIPS::Connect(const char* host, int port)
{
	if (fDescriptor != -1) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	fClosed = true;
	// Bytes read ahead from the former connection must not be handed out as the start of the new
	// one.
	fReceiveLength = fReceivePosition = 0;
	fHost = host != nullptr ? host : "";
	// Kept in network order, so that ConnectToPeerOf can copy it straight into a socket address.
	fPort = htons(static_cast<uint16>(port));
	fConnectFailure = ConnectFailure::kOther;
	fConnectError = 0;
	if (host == nullptr || port <= 0 || port > 65535)
		return 1;

	int lookupError = 0;
	std::vector<ResolvedAddress> addresses = Resolve(host, port, &lookupError);
	if (addresses.empty()) {
		// A name the resolver does not know, as opposed to a resolver that
		// could not be asked.
		bool unknown = lookupError == 0 || lookupError == EAI_NONAME
#ifdef EAI_NODATA
			|| lookupError == EAI_NODATA
#endif
			|| lookupError == EAI_FAIL;
		fConnectFailure = unknown ? ConnectFailure::kNameNotFound : ConnectFailure::kOther;
		fConnectError = -lookupError;
		return 1;
	}
	// The result that stands if a stop ends the loop before any address was tried.
	int result = 2;
	for (const ResolvedAddress& entry : addresses) {
		if (fAborted)
			break;
		result = ConnectTo(reinterpret_cast<const sockaddr*>(&entry.address), entry.length,
			entry.address.ss_family);
		if (result == 0)
			break;
	}
	// A stop during an attempt may have been noted as a time-out by ConnectTo, so the reason is
	// overwritten here. ConnectFailureText gives an empty string for it, and the user sees no
	// failure for his own stop.
	if (fAborted && result != 0)
		fConnectFailure = ConnectFailure::kStopped;
	if (result != 0)
		return result;
	return NoteConnected();
}

int SocketIPS::ConnectToPeerOf(const SocketIPS& other, int port)
{
	if (fDescriptor != -1) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	fClosed = true;
	fReceiveLength = fReceivePosition = 0;
	fHost = other.fHost;
	fPort = htons(static_cast<uint16>(port));
	fConnectFailure = ConnectFailure::kOther;
	fConnectError = 0;
	// getpeername fills in the whole address of either family, and only the port is replaced
	// below. The other parts, such as the scope of an IPv6 link-local address, stay as the control
	// connection has them.
	sockaddr_storage peer{};
	socklen_t length = sizeof(peer);
	if (other.fDescriptor == -1 || port <= 0 || port > 65535
		|| getpeername(other.fDescriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
		return 1;
	if (peer.ss_family == AF_INET)
		reinterpret_cast<sockaddr_in*>(&peer)->sin_port = fPort;
	else if (peer.ss_family == AF_INET6)
		reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port = fPort;
	else
		return 1;
	int result = ConnectTo(reinterpret_cast<const sockaddr*>(&peer), length, peer.ss_family);
	if (result != 0) {
		if (fAborted)
			fConnectFailure = ConnectFailure::kStopped;
		return result;
	}
	return NoteConnected();
}

// Last step of Connect and ConnectToPeerOf. It wipes the reasons that failed attempts at earlier
// addresses left behind, and clears fClosed only at the end, when the local address is known. For
// an IPv6 connection fAddress stays zeroed.
int SocketIPS::NoteConnected()
{
	fConnectFailure = ConnectFailure::kNone;
	fAddress = sockaddr_in{};
	sockaddr_storage local{};
	socklen_t length = sizeof(local);
	if (getsockname(fDescriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0)
		return 1;
	if (local.ss_family == AF_INET)
		memcpy(&fAddress, &local, sizeof(fAddress));
	fClosed = false;
	return 0;
}

// Connects without blocking, so that the wait can be bounded and stopped, then puts the descriptor
// back into blocking mode. On failure the reason goes to NoteConnectError and fDescriptor is -1
// again, ready for the next address.
int SocketIPS::ConnectTo(const sockaddr* address, socklen_t length, int family)
{
	int descriptor = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (descriptor < 0) {
		NoteConnectError(errno);
		return 2;
	}
	// Must be set before the wait: WaitReady polls fDescriptor, and CloseSocket can only shut down
	// a descriptor it finds there.
	fDescriptor = descriptor;
	int result = connect(descriptor, address, length);
	bool connected = result == 0;
	if (!connected) {
		// After EINTR the connection goes on being set up in the background, just as after
		// EINPROGRESS. Calling connect again would be wrong, so both cases wait for the outcome.
		if (errno != EINPROGRESS && errno != EINTR) {
			NoteConnectError(errno);
		} else if (!WaitReady(POLLOUT, fConnectTimeout)) {
			NoteConnectError(ETIMEDOUT);
		} else {
			// A writable descriptor only means that the attempt is over. SO_ERROR tells how it
			// ended, 0 being success.
			int error = 0;
			socklen_t size = sizeof(error);
			if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
				error = errno;
			connected = error == 0;
			if (!connected)
				NoteConnectError(error);
		}
	}
	// A connection that came about just as CloseSocket was called is given up as well, or the stop
	// would leave a live connection behind.
	if (!connected || fAborted) {
		fDescriptor = -1;
		close(descriptor);
		return 2;
	}
	// SendData and the receive methods rely on blocking calls: in non-blocking mode a full send
	// buffer would give EAGAIN, which SendData reports as an error.
	int flags = fcntl(descriptor, F_GETFL);
	fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
	return 0;
}

// Polls in slices and looks at fAborted before each one, so a stop is seen within about 100 ms.
// With a time-out of 250 the slices are 100, 100 and 50, then the result is false. True also
// covers a poll that reports an error or hang-up, so the caller must learn the outcome from the
// socket call that follows.
bool SocketIPS::WaitReady(short events, int32 timeoutMs)
{
	int32 waited = 0;
	for (;;) {
		if (fAborted)
			return false;
		int32 slice = kWaitSlice;
		if (timeoutMs >= 0) {
			if (waited >= timeoutMs)
				return false;
			slice = std::min(kWaitSlice, timeoutMs - waited);
		}
		pollfd entry{fDescriptor, events, 0};
		int ready = poll(&entry, 1, slice);
		if (ready > 0)
			return !fAborted;
		if (ready < 0 && errno != EINTR)
			return false;
		waited += slice;
	}
}

void SocketIPS::NoteConnectError(int error)
{
	// Of several addresses, the failure that says most is kept: a refusal
	// or an unreachable network tells more than a time-out elsewhere.
	ConnectFailure failure;
	switch (error) {
		case ECONNREFUSED:
			failure = ConnectFailure::kRefused;
			break;
		case ENETUNREACH:
		case EHOSTUNREACH:
		case ENETDOWN:
		case EHOSTDOWN:
			failure = ConnectFailure::kUnreachable;
			break;
		case ETIMEDOUT:
			failure = ConnectFailure::kTimedOut;
			break;
		default:
			failure = ConnectFailure::kOther;
			break;
	}
	// A refusal always wins. An unreachable network is replaced only by a refusal, while a
	// time-out or other error gives way to whatever comes next. Time-out, unreachable, time-out
	// thus ends as kUnreachable, with the errno of the second attempt.
	if (fConnectError == 0 || failure == ConnectFailure::kRefused
		|| fConnectFailure == ConnectFailure::kTimedOut
		|| fConnectFailure == ConnectFailure::kOther) {
		fConnectFailure = failure;
		fConnectError = error;
	}
}

std::string SocketIPS::ConnectFailureText() const
{
	switch (fConnectFailure) {
		case ConnectFailure::kNone:
		case ConnectFailure::kStopped:
			return std::string();
		case ConnectFailure::kNameNotFound:
			return "Host name not found.";
		case ConnectFailure::kRefused:
			return "Connection refused.";
		case ConnectFailure::kUnreachable:
			return "Host unreachable.";
		case ConnectFailure::kTimedOut:
			return "Connection timed out.";
		case ConnectFailure::kOther:
			break;
	}
	if (fConnectError > 0)
		return std::string("Connection failed: ") + strerror(fConnectError) + ".";
	if (fConnectError < 0)
		return std::string("Host name look-up failed: ") + gai_strerror(-fConnectError) + ".";
	return "Connection failed.";
}

void SocketIPS::SetConnectTimeout(int32 milliseconds) { fConnectTimeout = milliseconds; }
void SocketIPS::SetReceiveTimeout(int32 milliseconds) { fReceiveTimeout = milliseconds; }
bool SocketIPS::TimedOut() const { return fTimedOut; }

// Returns 1 for success, unlike Connect, where 0 is success. When bind or listen fails the
// descriptor stays in fDescriptor, and the next Listen or Connect, or the destructor, closes it.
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
	// Lets bind succeed while earlier connections on the same port are still in TIME_WAIT.
	int reuse = 1;
	setsockopt(fDescriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
	if (::bind(fDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		perror("nommage impossible.\n");
		return 0;
	}
	if (listen(fDescriptor, 1) != 0)
		return 0;
	// Reads the address back because with port 0 the system picks the port, and address would
	// still say 0.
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
		// The shutdown in CloseSocket can itself make poll return, so the flag is looked at again
		// before accept4.
		if (fClosed)
			return nullptr;
		sockaddr_in from{};
		socklen_t length = sizeof(from);
		int descriptor = accept4(fDescriptor, reinterpret_cast<sockaddr*>(&from), &length,
			SOCK_CLOEXEC);
		if (descriptor < 0) {
			// These errors concern one connection, not the listening socket: the client may have
			// gone between poll and accept4. The wait goes on.
			if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN)
				continue;
			return nullptr;
		}
		// Both values are in network order, so they compare without conversion. The port is left
		// out, as only the host has to match.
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
	// The queue is emptied before the send, so after an error the same bytes are not sent again by
	// the next Flush.
	std::string queue;
	queue.swap(fSendQueue);
	return SendData(queue.data(), static_cast<int32>(queue.size()));
}

// send may take only part of the data. If it takes 4096 of 10000 bytes, the next round starts at
// offset 4096 with 5904 left. Nothing to send counts as success, even without a connection.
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

// Hands out one byte from fReceiveBuffer and calls recv only when the buffer is used up, so the
// time-out applies only then. 0 stands for end of stream, error, time-out and a received NUL byte
// alike, which is why the line readers stop at it.
int SocketIPS::RecvCar()
{
	if (fReceivePosition >= fReceiveLength) {
		fReceivePosition = fReceiveLength = 0;
		if (fDescriptor == -1)
			return 0;
		if (fReceiveTimeout >= 0) {
			auto start = std::chrono::steady_clock::now();
			if (!WaitReady(POLLIN, fReceiveTimeout)) {
				// A peer silent for the whole time-out, as opposed to a
				// stop or an error.
				fTimedOut = !fAborted && std::chrono::steady_clock::now() - start
					>= std::chrono::milliseconds(fReceiveTimeout);
				return 0;
			}
		}
		ssize_t count;
		do {
			count = recv(fDescriptor, fReceiveBuffer, kReadAhead, 0);
		} while (count < 0 && errno == EINTR);
		if (count <= 0)
			return 0;
		fReceiveLength = static_cast<int32>(count);
	}
	// The cast keeps bytes from 0x80 up positive: 0xFF comes back as 255, not -1.
	return static_cast<unsigned char>(fReceiveBuffer[fReceivePosition++]);
}

// An empty line is a true result with an empty string, while false means that no line is to be
// had. Bytes beyond kMaxLine are still read up to the line end, so that the next call starts on a
// new line and not in the rest of this one.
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
	// The bytes gathered so far are thrown away: a line without its end is not passed on as a
	// whole one.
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

bool SocketIPS::RecvListingLine(std::string& line, bool* cut)
{
	line.clear();
	*cut = false;
	int c = RecvCar();
	if (fClosed)
		return false;
	while (c != '\n' && c != 0) {
		if (static_cast<int32>(line.size()) < kMaxLine)
			line.push_back(static_cast<char>(c));
		else
			*cut = true;
		c = RecvCar();
	}
	if (c == 0) {
		line.clear();
		return false;
	}
	// In a cut line the last kept byte is not the one before the LF, so a CR there belongs to the
	// text and stays.
	if (!*cut && !line.empty() && line.back() == '\r')
		line.pop_back();
	return !fClosed;
}

// The copy has the line's full length plus the NUL that c_str supplies. An empty line gives an
// empty string, not null.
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
	// One byte more for the NUL. The count is not passed on, so a caller that measures data
	// holding NUL bytes with strlen sees it end at the first one.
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
		// Returns what is buffered without waiting for more: with 300 bytes left and a length of
		// 800 the result is 300. A short count therefore does not mean the end of the stream, only
		// 0 does.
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

// Both flags are set before the shutdown, so that a thread it wakes already finds them. RecvLine
// then returns false, and ShowSendError and ShowReceiveError stay silent.
void SocketIPS::CloseSocket()
{
	fAborted = true;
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

}  // namespace drovi
