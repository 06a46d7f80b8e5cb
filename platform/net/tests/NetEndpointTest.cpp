// The network endpoint against a listening socket of the test on loopback:
// connect by name, bytes both ways, the peer closing, Close from another
// thread waking a waiting Receive, the receive time-out and refused
// connections.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "NetEndpoint.h"
#include "OS.h"
#include "PlatformTest.h"

namespace {

// A listening socket on 127.0.0.1 at a free port; Accept hands out the
// server side of the next connection.
class Listener {
public:
  // Binds to port 0, left so by the zeroed address, which makes the kernel pick a free port;
  // getsockname then tells which. Since the socket already listens, a client's Connect can succeed
  // before Accept is called.
  Listener()
  {
    fFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fFd, 4);
    socklen_t length = sizeof address;
    getsockname(fFd, reinterpret_cast<sockaddr*>(&address), &length);
    fPort = ntohs(address.sin_port);
  }
  ~Listener() { close(fFd); }
  int Port() const { return fPort; }
  // The caller owns the returned descriptor and must close it.
  int Accept() { return accept(fFd, nullptr, nullptr); }

private:
  int fFd;
  int fPort;
};

// Collects bytes until at least `size` are there, since one read may bring only a part. It stops
// short when the peer closes or a read fails, so a comparison with the expected text then fails
// instead of hanging.
std::string ReadAll(int fd, size_t size)
{
  std::string text;
  char buffer[256];
  while (text.size() < size) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0)
      break;
    text.append(buffer, count);
  }
  return text;
}

}  // namespace

TEST(NetEndpointTest, ConnectsByNameAndMovesBytesBothWays)
{
  Listener listener;
  BNetEndpoint endpoint;
  ASSERT_EQ(B_OK, endpoint.InitCheck());
  ASSERT_EQ(B_OK, endpoint.Connect("localhost", listener.Port()));
  EXPECT_EQ(0, endpoint.Error());
  int server = listener.Accept();
  ASSERT_GE(server, 0);

  std::string big(100000, 'x');
  // The reader must run beside Send: 100000 bytes may not fit into the socket buffers, and Send
  // would then wait for ever for someone to read.
  std::thread reader([&] { EXPECT_EQ(big, ReadAll(server, big.size())); });
  EXPECT_EQ(static_cast<int32>(big.size()), endpoint.Send(big.data(), big.size()));
  reader.join();

  ASSERT_EQ(5, write(server, "hello", 5));
  char buffer[64];
  int32 count = endpoint.Receive(buffer, sizeof buffer);
  // The count may be 0 or -1 on failure; the guard keeps a negative length out of the string.
  EXPECT_EQ("hello", std::string(buffer, count > 0 ? count : 0));

  // The peer closes: 0, and the connection counts as lost.
  close(server);
  EXPECT_EQ(0, endpoint.Receive(buffer, sizeof buffer));
  EXPECT_EQ(-1, endpoint.Error());
  EXPECT_STRNE("", endpoint.ErrorStr());
}

TEST(NetEndpointTest, CloseFromAnotherThreadEndsAWaitingReceive)
{
  Listener listener;
  BNetEndpoint endpoint;
  ASSERT_EQ(B_OK, endpoint.Connect("127.0.0.1", listener.Port()));
  int server = listener.Accept();
  ASSERT_GE(server, 0);

  struct Waiter {
    BNetEndpoint* endpoint;
    // Neither 0 nor -1, so the 0 expected below can only come from Receive.
    int32 received = 99;
    static int32 Run(void* data)
    {
      Waiter* self = static_cast<Waiter*>(data);
      char buffer[16];
      self->received = self->endpoint->Receive(buffer, sizeof buffer);
      return 0;
    }
  } waiter{&endpoint};
  thread_id thread = spawn_thread(&Waiter::Run, "receiver", B_NORMAL_PRIORITY, &waiter);
  resume_thread(thread);
  // Close must come while Receive is waiting. If it came earlier, Receive would also return 0,
  // from its failed Acquire, and the wake-up would go untested.
  EXPECT_TRUE(WaitForCondition([&] {
    thread_info info;
    return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING;
  }));
  endpoint.Close();
  status_t ended;
  wait_for_thread(thread, &ended);
  EXPECT_EQ(0, waiter.received);
  EXPECT_EQ(-1, endpoint.Send("x", 1));
  EXPECT_NE(B_OK, endpoint.Connect("127.0.0.1", listener.Port()));
  // Receive held the descriptor during Close, so its own Release closed it and set the field to
  // -1.
  EXPECT_EQ(-1, endpoint.Socket());
  close(server);
}

TEST(NetEndpointTest, ReceiveTimesOutAsALostConnection)
{
  Listener listener;
  BNetEndpoint endpoint;
  // In microseconds, so a tenth of a second. The check below asks for 90000 only, which leaves a
  // tenth of slack for the clock.
  endpoint.SetTimeout(100000);
  EXPECT_EQ(100000, endpoint.Timeout());
  ASSERT_EQ(B_OK, endpoint.Connect("127.0.0.1", listener.Port()));
  // The server side stays open and silent, so nothing but the time-out can end the Receive.
  int server = listener.Accept();
  char buffer[16];
  bigtime_t start = system_time();
  EXPECT_EQ(-1, endpoint.Receive(buffer, sizeof buffer));
  EXPECT_GE(system_time() - start, 90000);
  EXPECT_EQ(-1, endpoint.Error());
  EXPECT_STREQ("Connection timed out", endpoint.ErrorStr());
  close(server);
}

TEST(NetEndpointTest, FailedConnectsKeepTheirCause)
{
  int port;
  {
    // Lives only for this block: its destructor closes the socket, which leaves a port number
    // where nothing should be listening.
    Listener gone;
    port = gone.Port();
  }
  BNetEndpoint refused;
  EXPECT_NE(B_OK, refused.Connect("127.0.0.1", port));
  EXPECT_EQ(ECONNREFUSED, refused.Error());
  char buffer[4];
  // The failed Connect left no descriptor, so Receive returns 0 at once.
  EXPECT_EQ(0, refused.Receive(buffer, sizeof buffer));

  BNetEndpoint unknown;
  // The top-level name "invalid" is reserved and never resolves, so the lookup itself fails. Only
  // a non-zero code is expected, as the exact one depends on how the resolver fails.
  EXPECT_NE(B_OK, unknown.Connect("no-such-host.invalid", 110));
  EXPECT_NE(0, unknown.Error());
  EXPECT_STRNE("", unknown.ErrorStr());

  BNetEndpoint datagram(SOCK_DGRAM);
  EXPECT_NE(B_OK, datagram.InitCheck());
  // Refused by the InitCheck at the top of Connect, before any lookup or socket.
  EXPECT_NE(B_OK, datagram.Connect("127.0.0.1", port));
}
