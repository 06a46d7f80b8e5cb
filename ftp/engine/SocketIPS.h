// The FTP client's TCP socket: the control connection and every data
// connection. Two sending styles (a queue sent whole by Flush, and direct
// sends) and three receiving styles (lines through a read-ahead buffer, and
// raw blocks). Send and raw-receive errors are shown in an alert and
// reported as result codes; nothing throws.
#ifndef DROVI_SOCKET_IPS_H
#define DROVI_SOCKET_IPS_H

#include <netinet/in.h>

#include <atomic>
#include <string>
#include <vector>

#include "SupportDefs.h"

// In a namespace of its own: the mail client's line socket has the same
// name, and a program may link both.
namespace drovi {

class SocketIPS {
public:
	// Longest line RecvString returns; the rest of a longer line is dropped.
	static const int32 kMaxLine = 5119;

	SocketIPS();
	// Wraps a connected descriptor (made by Accept).
	explicit SocketIPS(int descriptor);
	~SocketIPS();

	SocketIPS(const SocketIPS&) = delete;
	SocketIPS& operator=(const SocketIPS&) = delete;

	// 0 connected; 1 no socket, unknown host or no local address; 2 refused
	// or failed. Every address the name resolves to (IPv4 and IPv6) is tried
	// in turn, each for at most the connect time-out. After success,
	// Address() is the local end of an IPv4 connection.
	int Connect(const char* host, int port);
	// Connects to port at the address the connected socket `other` is
	// connected to, without looking a name up: a data connection goes to the
	// very server of its control connection. Results as Connect.
	int ConnectToPeerOf(const SocketIPS& other, int port);
	// How long one address is tried (default 30 s).
	void SetConnectTimeout(int32 milliseconds);

	// Why the last Connect failed, from the system's answer; the user is
	// told which (a refused connection is not an unreachable host).
	enum class ConnectFailure { kNone, kNameNotFound, kRefused, kUnreachable, kTimedOut,
		kStopped, kOther };
	ConnectFailure LastConnectFailure() const { return fConnectFailure; }
	// The sentence that tells it ("Connection refused."), the system's own
	// words added for other errors.
	std::string ConnectFailureText() const;

	// One address a host name resolves to, with the port filled in.
	struct ResolvedAddress {
		sockaddr_storage address;
		socklen_t length;
	};
	typedef std::vector<ResolvedAddress> (*AddressLookup)(const char* host, int port);
	// Replaces the system's name look-up for every socket of the process
	// (the tests' way of making a name resolve to chosen addresses); null
	// restores the system's.
	static void SetAddressLookup(AddressLookup lookup);
	// How long a receive waits for data before it fails (negative, the
	// default: no limit). TimedOut() tells such a failure from the end of
	// the stream.
	void SetReceiveTimeout(int32 milliseconds);
	bool TimedOut() const;
	// Makes a listening socket bound to address with the given port (0 lets
	// the system choose). 1 on success, 0 on failure.
	int Listen(uint16 port, sockaddr_in address);
	// Waits for the first incoming connection. Returns the connected socket
	// (the caller owns it) or null on failure, or when no connection came
	// within timeoutMs (negative: no limit), or after CloseSocket. When
	// peer is given, connections from any other address are refused and
	// the wait goes on.
	SocketIPS* Accept(int32 timeoutMs = -1, const in_addr* peer = nullptr);
	// Port the socket is bound to locally, in host order; 0 when unknown.
	uint16 LocalPort() const;
	// Local IPv4 address in host order (first octet in the top byte), or 0
	// (also for an IPv6 connection).
	uint32 GetLocalIP() const;
	// Peer IPv4 address of a connected socket; false when unknown.
	bool GetPeerAddress(in_addr& address) const;
	static int GetOctetIP(uint32 address, int n);

	// Queues bytes for Flush.
	void Add(const char* data, int32 length);
	// Sends the queue whole and empties it, whatever the outcome. 0 or 3.
	int Flush();
	// Sends every byte, looping over partial sends. 0 or 3.
	int SendData(const char* data, int32 length);
	int SendC(char c);

	// Next received byte, or 0 at end of stream or on error.
	int RecvCar();
	// One line without its end (CR, LF or CR LF), or false at end of stream,
	// on error, after CloseSocket, or when the line ended on a NUL byte.
	bool RecvLine(std::string& line);
	// One line of a listing, which only a LF ends (a CR just before it is
	// dropped; a CR anywhere else stays, as a name may hold one). A line
	// longer than kMaxLine keeps its first kMaxLine bytes, the rest is read
	// and dropped, and *cut is set. False as RecvLine.
	bool RecvListingLine(std::string& line, bool* cut);
	// RecvLine as a new string the caller frees with delete[]; null when
	// RecvLine gives false.
	char* RecvString();
	// One receive of at most 800 bytes as a new string (delete[]); null at
	// end of stream or on error.
	char* RecvBuf();
	// One receive of at most length bytes: the count, 0 at end of stream,
	// -1 on error.
	int32 RecvBin(char* buffer, int32 length);

	// Ends the connection so that a receive, send or accept blocked in
	// another thread returns at once. The descriptor itself is released by
	// the destructor, so it cannot be reused under the blocked call.
	void CloseSocket();
	bool IsClosed() const;
	int Descriptor() const;
	const sockaddr_in& Address() const;

private:
	void ShowSendError() const;
	void ShowReceiveError() const;
	// Keeps the reason of a failed connection attempt (an errno).
	void NoteConnectError(int error);
	// Tries one resolved address; 0 connected, 2 failed or aborted.
	int ConnectTo(const sockaddr* address, socklen_t length, int family);
	// The socket's own address once connected; 0, or 1 when it is unknown.
	int NoteConnected();
	// Waits until the descriptor is ready for events or the time runs out
	// (negative: no limit); false on time-out, error or CloseSocket.
	bool WaitReady(short events, int32 timeoutMs);

	std::string fHost;
	int fPort;
	std::atomic<int> fDescriptor;
	std::string fSendQueue;
	int32 fReceiveLength;
	int32 fReceivePosition;
	char fReceiveBuffer[4096];
	std::atomic<bool> fClosed;
	std::atomic<bool> fAborted;  // CloseSocket was called
	bool fTimedOut;
	ConnectFailure fConnectFailure = ConnectFailure::kNone;
	int fConnectError = 0;  // errno or the look-up's error of the failure
	int32 fConnectTimeout;
	int32 fReceiveTimeout;
	sockaddr_in fAddress;
};

}  // namespace drovi

using drovi::SocketIPS;

#endif
