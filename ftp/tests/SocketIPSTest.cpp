// The FTP client's TCP socket over loopback: line reading, sends, connect
// failures, accept with its time-out and peer check, and closing from
// another thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "FtpTestServer.h"
#include "SocketIPS.h"
#include "TestSupport.h"

namespace {

// A listening socket of the test on 127.0.0.1.
class Peer {
public:
	Peer()
	{
		fListener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t length = sizeof(address);
		// The port is left at 0, so the kernel picks a free one; getsockname then tells which, and
		// parallel runs do not collide.
		bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		listen(fListener, 4);
		getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
		fPort = ntohs(address.sin_port);
	}
	~Peer()
	{
		if (fConnection >= 0)
			close(fConnection);
		close(fListener);
	}
	int Port() const { return fPort; }
	void Accept() { fConnection = accept(fListener, nullptr, nullptr); }
	void Send(const std::string& bytes)
	{
		// MSG_NOSIGNAL turns a send to a closed connection into an error return, where SIGPIPE
		// would end the whole test program.
		ASSERT_EQ(send(fConnection, bytes.data(), bytes.size(), MSG_NOSIGNAL),
			static_cast<ssize_t>(bytes.size()));
	}
	std::string Receive(size_t length)
	{
		std::string bytes(length, '\0');
		// MSG_WAITALL waits for the full length, so a shorter result means that the connection
		// ended or failed first.
		ssize_t count = recv(fConnection, &bytes[0], length, MSG_WAITALL);
		bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
		return bytes;
	}
	void Close()
	{
		close(fConnection);
		fConnection = -1;
	}

private:
	int fListener;
	int fConnection = -1;
	int fPort = 0;
};

struct Connected {
	Peer peer;
	SocketIPS socket;
	Connected()
	{
		// Connecting before accepting works on one thread: the kernel completes the connection in
		// the listen queue, and Accept then picks it up.
		EXPECT_EQ(socket.Connect("127.0.0.1", peer.Port()), 0);
		peer.Accept();
	}
};

}  // namespace

TEST(SocketIPSTest, ReadsLinesEndedByCrLfLfOrCr)
{
	AlertRecorder alerts;
	Connected c;
	c.peer.Send("220 ready\r\nsecond\n\r\nlast");
	std::string line;
	ASSERT_TRUE(c.socket.RecvLine(line));
	EXPECT_EQ(line, "220 ready");
	ASSERT_TRUE(c.socket.RecvLine(line));
	EXPECT_EQ(line, "second");
	ASSERT_TRUE(c.socket.RecvLine(line));
	EXPECT_EQ(line, "");  // CR LF alone: an empty line, not none
	// The peer closes in the middle of a line: no partial line.
	c.peer.Close();
	EXPECT_FALSE(c.socket.RecvLine(line));
	EXPECT_EQ(c.socket.RecvString(), nullptr);
	EXPECT_TRUE(alerts.Texts().empty());
}

TEST(SocketIPSTest, ALineSpreadOverSlowSendsComesWhole)
{
	Connected c;
	// The parts come from another thread because RecvString blocks until the line is whole. CR and
	// LF are sent apart, so the line end itself may arrive in two pieces.
	std::thread writer([&c] {
		for (const char* part : {"23", "0 log", "ged in", "\r", "\n"})
			c.peer.Send(part);
	});
	char* line = c.socket.RecvString();
	writer.join();
	ASSERT_NE(line, nullptr);
	EXPECT_STREQ(line, "230 logged in");
	// RecvString hands over an array that the caller frees.
	delete[] line;
}

TEST(SocketIPSTest, CutsOverlongLinesAndKeepsTheNextOne)
{
	Connected c;
	c.peer.Send(std::string(9000, 'x') + "\r\nnext\r\n");
	std::string line;
	ASSERT_TRUE(c.socket.RecvLine(line));
	// What exceeds kMaxLine is thrown away up to the line end, so the next read starts at "next"
	// and not in the rest of the x's.
	EXPECT_EQ(line.size(), static_cast<size_t>(SocketIPS::kMaxLine));
	ASSERT_TRUE(c.socket.RecvLine(line));
	EXPECT_EQ(line, "next");
}

TEST(SocketIPSTest, ALineEndingOnNulIsDropped)
{
	Connected c;
	// The length is given because the NUL would end the literal early: 3 + 1 + 3 characters and CR
	// LF make 9.
	c.peer.Send(std::string("abc\0def\r\n", 9));
	std::string line;
	EXPECT_FALSE(c.socket.RecvLine(line));
	EXPECT_TRUE(line.empty());
}

TEST(SocketIPSTest, CloseFromAnotherThreadEndsABlockedReceive)
{
	Connected c;
	std::atomic<bool> started{false};
	std::atomic<bool> done{false};
	bool got = true;
	std::thread reader([&] {
		started = true;
		std::string line;
		got = c.socket.RecvLine(line);
		done = true;
	});
	// `started` shows only that the thread runs, perhaps not yet inside the receive. The result is
	// the same either way, as a receive on a closed socket fails too.
	ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
	c.socket.CloseSocket();
	reader.join();
	EXPECT_TRUE(done);
	EXPECT_FALSE(got);
	std::string line;
	EXPECT_FALSE(c.socket.RecvLine(line));  // and after it
}

TEST(SocketIPSTest, SendsEveryByteAndQueuesUntilFlush)
{
	Connected c;
	EXPECT_EQ(c.socket.Flush(), 0);  // nothing queued
	c.socket.Add("USER x", 6);
	c.socket.Add("\r\n", 2);
	// A null block adds nothing, whatever its length: the peer gets just the 6 + 2 bytes queued
	// before.
	c.socket.Add(nullptr, 4);
	EXPECT_EQ(c.socket.Flush(), 0);
	EXPECT_EQ(c.peer.Receive(8), "USER x\r\n");

	// More than the socket buffers hold: the send loops until all is gone.
	std::string big = TestBytes(8 << 20, 3);
	std::string received;
	// The peer must read while SendData runs; with 8 MiB to send, both would otherwise wait once
	// the socket buffers are full.
	std::thread reader([&] { received = c.peer.Receive(big.size()); });
	EXPECT_EQ(c.socket.SendData(big.data(), static_cast<int32>(big.size())), 0);
	reader.join();
	// Compared outside EXPECT_EQ, so a failure does not print megabytes.
	EXPECT_TRUE(received == big);
}

TEST(SocketIPSTest, ASendToAClosedPeerIsAnErrorWithItsAlert)
{
	AlertRecorder alerts;
	Connected c;
	c.peer.Close();
	std::string block(1 << 16, 'z');
	int result = 0;
	// The first send may still be taken by the kernel; the reset shows soon.
	for (int i = 0; i < 100 && result == 0; i++)
		result = c.socket.SendData(block.data(), static_cast<int32>(block.size()));
	// SendData's result for a connection closed by the other side; 0 means all bytes were sent.
	EXPECT_EQ(result, 3);
	ASSERT_FALSE(alerts.Texts().empty());
	EXPECT_EQ(alerts.Texts()[0], "Send error.\nConnection closed by remote host.");
}

TEST(SocketIPSTest, ReceivesRawBlocks)
{
	Connected c;
	c.peer.Send("line\r\nraw bytes");
	std::string line;
	ASSERT_TRUE(c.socket.RecvLine(line));
	char buffer[64];
	// What the line reader read ahead comes first.
	int32 count = c.socket.RecvBin(buffer, sizeof(buffer));
	ASSERT_GT(count, 0);
	EXPECT_EQ(std::string(buffer, count), "raw bytes");
	c.peer.Close();
	EXPECT_EQ(c.socket.RecvBin(buffer, sizeof(buffer)), 0);
	EXPECT_EQ(c.socket.RecvBuf(), nullptr);
}

TEST(SocketIPSTest, ConnectFailures)
{
	SocketIPS unknown;
	// Names under .invalid are reserved and never resolve, so this fails at the look-up, with 1;
	// the refused connection below gives 2.
	EXPECT_EQ(unknown.Connect("no-such-host.invalid", 21), 1);
	SocketIPS refused;
	EXPECT_EQ(refused.Connect("127.0.0.1", FindFreePort()), 2);
	EXPECT_EQ(refused.Descriptor(), -1);
	EXPECT_TRUE(refused.IsClosed());
}

TEST(SocketIPSTest, OctetsAndLocalAddress)
{
	uint32 address = 192u << 24 | 168u << 16 | 1u << 8 | 2u;
	// Octets count from the lowest: 3 is the 192 and 0 the 2 of 192.168.1.2.
	EXPECT_EQ(SocketIPS::GetOctetIP(address, 3), 192);
	EXPECT_EQ(SocketIPS::GetOctetIP(address, 0), 2);
	Connected c;
	EXPECT_EQ(c.socket.GetLocalIP(), 0x7f000001u);
	SocketIPS none;
	EXPECT_EQ(none.GetLocalIP(), 0u);
}

TEST(SocketIPSTest, AcceptTakesOnlyThePeerAndEndsByItself)
{
	sockaddr_in local{};
	local.sin_family = AF_INET;
	local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	SocketIPS listener;
	// Listen reports success with 1, unlike Connect with 0. Port 0 lets the kernel choose, and
	// LocalPort tells the choice.
	ASSERT_EQ(listener.Listen(0, local), 1);
	uint16 port = listener.LocalPort();
	ASSERT_NE(port, 0);

	// Nobody connects: the accept ends after its time-out.
	EXPECT_EQ(listener.Accept(50), nullptr);

	// A connection from 127.0.0.2 is not the expected peer and is refused;
	// the one from 127.0.0.1 is taken.
	auto connectFrom = [port](const char* from) {
		int descriptor = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in source{};
		source.sin_family = AF_INET;
		inet_pton(AF_INET, from, &source.sin_addr);
		bind(descriptor, reinterpret_cast<sockaddr*>(&source), sizeof(source));
		sockaddr_in target{};
		target.sin_family = AF_INET;
		target.sin_port = htons(port);
		target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		connect(descriptor, reinterpret_cast<sockaddr*>(&target), sizeof(target));
		return descriptor;
	};
	// The stranger connects first and so is first in the queue: the one Accept call must turn it
	// away and go on to the next.
	int stranger = connectFrom("127.0.0.2");
	int server = connectFrom("127.0.0.1");
	in_addr expected{};
	expected.s_addr = htonl(INADDR_LOOPBACK);
	std::unique_ptr<SocketIPS> accepted(listener.Accept(5000, &expected));
	ASSERT_NE(accepted, nullptr);
	in_addr peer{};
	ASSERT_TRUE(accepted->GetPeerAddress(peer));
	EXPECT_EQ(peer.s_addr, expected.s_addr);
	char byte;
	EXPECT_EQ(recv(stranger, &byte, 1, 0), 0);  // the stranger was closed
	close(stranger);
	close(server);
}

TEST(SocketIPSTest, CloseEndsABlockedAccept)
{
	sockaddr_in local{};
	local.sin_family = AF_INET;
	local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	SocketIPS listener;
	ASSERT_EQ(listener.Listen(0, local), 1);
	std::atomic<bool> started{false};
	// A marker that is never followed: starting from null, the check at the end would pass even if
	// Accept's result had never been stored.
	SocketIPS* accepted = reinterpret_cast<SocketIPS*>(1);
	std::thread waiter([&] {
		started = true;
		// With -1 no time-out ends the wait, so the join below returns only if CloseSocket ends
		// it.
		accepted = listener.Accept(-1);
	});
	ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
	listener.CloseSocket();
	waiter.join();
	EXPECT_EQ(accepted, nullptr);
}
