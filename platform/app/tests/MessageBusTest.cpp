// Tests of the per-user message bus: broadcasts and messages by signature
// between this test's application and a second program in its own process,
// the roster's view of running programs, and what the receiving side does
// with bytes that are not messages or come from another user.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "AppKitPrivate.h"
#include "Application.h"
#include "EchoHome.h"
#include "List.h"
#include "Message.h"
#include "MessageBus.h"
#include "Messenger.h"
#include "PlatformTest.h"
#include "Roster.h"

extern char** environ;

using platform_detail::FourCharCode;

namespace {

const char* const kOwnSignature = "application/x-vnd.Test-BusHome";
const char* const kPeerSignature = "application/x-vnd.Test-BusPeer";
const uint32 kReady = FourCharCode("RDY!");
const uint32 kBye = FourCharCode("BYE!");

// Keeps every message that reaches the application.
class BusApp : public EchoHome {
public:
  BusApp() : EchoHome(kOwnSignature) {}
};

// Writes raw bytes to a socket, as a program that does not follow the
// protocol would.
class RawClient {
public:
  explicit RawClient(const std::string& path) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~RawClient() {
    if (fd >= 0) close(fd);
  }
  bool Write(const std::vector<char>& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Whether the other side closed the connection within ten seconds.
  bool ClosedByPeer() {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    char byte;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0 || (p.revents & POLLHUP) != 0;
  }
  int fd;
};

std::string TextOf(const BMessage& m) {
  const char* text = "";
  m.FindString("text", &text);
  return text;
}

std::vector<char> FrameOf(const BMessage& message) {
  std::vector<char> frame(4 + message.FlattenedSize());
  uint32 length = static_cast<uint32>(frame.size() - 4);
  memcpy(frame.data(), &length, 4);
  message.Flatten(frame.data() + 4, static_cast<ssize_t>(length));
  return frame;
}

std::vector<char> LengthOnly(uint32 length) {
  std::vector<char> bytes(4);
  memcpy(bytes.data(), &length, 4);
  return bytes;
}

class MessageBusTest : public PlatformTest {
protected:
  BApplication* CreateApplication() override { return new BusApp; }

  void SetUp() override {
    PlatformTest::SetUp();
    // The bus itself is under test, not the roster's recorder.
    roster_stop_recording();
  }

  void TearDown() override {
    for (pid_t peer : fPeers) StopPeer(peer);
    PlatformTest::TearDown();
  }

  BusApp* Home() { return static_cast<BusApp*>(App()); }

  // Starts the second program and waits until it said it runs.
  pid_t StartPeer(const char* signature = kPeerSignature) {
    size_t readyBefore = Home()->Messages(kReady).size();
    const char* argv[] = {BUS_PEER_PATH, signature, kOwnSignature, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, BUS_PEER_PATH, nullptr, nullptr, const_cast<char**>(argv),
                    environ) != 0)
      return -1;
    fPeers.push_back(pid);
    if (!WaitForCondition([&] { return Home()->Messages(kReady).size() > readyBefore; }))
      return -1;
    return pid;
  }

  // Ends a peer politely, or by force when it does not listen.
  void StopPeer(pid_t pid) {
    BMessenger peer(kPeerSignature, pid);
    if (peer.SendMessage(kBye) != B_OK) kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    fPeers.erase(std::remove(fPeers.begin(), fPeers.end(), pid), fPeers.end());
  }

  // Proves the application still takes messages from the bus: a message
  // sent over a fresh connection arrives.
  bool StillAnswers(uint32 code) {
    RawClient client(app_private::BusOwnSocket());
    BMessage probe(code);
    if (client.fd < 0 || !client.Write(FrameOf(probe))) return false;
    return WaitForCondition([&] { return !Home()->Messages(code).empty(); });
  }

  std::vector<pid_t> fPeers;
};

TEST_F(MessageBusTest, BroadcastReachesEveryProgramAndTheSender) {
  pid_t peer = StartPeer();
  ASSERT_GT(peer, 0);

  BMessage apply(FourCharCode("fAPL"));
  apply.AddString("text", "settings changed");
  EXPECT_EQ(be_roster->Broadcast(&apply), B_OK);

  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Echoes(apply.what).empty(); }));
  BMessage echo = Home()->Echoes(apply.what).front();
  bool remote = false;
  EXPECT_EQ(echo.FindBool("remote", &remote), B_OK);
  EXPECT_TRUE(remote);
  EXPECT_EQ(TextOf(echo), "settings changed");

  // The sender gets its copy through its own queue, as a local message.
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Messages(apply.what).empty(); }));
  EXPECT_FALSE(Home()->Messages(apply.what).front().IsSourceRemote());
  EXPECT_EQ(Home()->Messages(apply.what).size(), 1u);
}

// Broadcasts follow programs that join and leave between them, also when
// they come in quick succession.
TEST_F(MessageBusTest, BroadcastsFollowProgramsJoiningAndLeaving) {
  pid_t first = StartPeer();
  ASSERT_GT(first, 0);
  BMessage one(FourCharCode("bro1"));
  EXPECT_EQ(be_roster->Broadcast(&one), B_OK);
  ASSERT_TRUE(WaitForCondition([&] { return Home()->Echoes(one.what).size() == 1; }));

  pid_t second = StartPeer();
  ASSERT_GT(second, 0);
  BMessage two(FourCharCode("bro2"));
  EXPECT_EQ(be_roster->Broadcast(&two), B_OK);
  EXPECT_TRUE(WaitForCondition([&] { return Home()->Echoes(two.what).size() == 2; }));

  // The first program dies with its socket left behind and a connection
  // to it still kept: the broadcast reaches the other one and clears it.
  kill(first, SIGKILL);
  int status;
  waitpid(first, &status, 0);
  fPeers.erase(std::remove(fPeers.begin(), fPeers.end(), first), fPeers.end());
  std::string firstSocket = BusFolder() + "/application%2Fx-vnd%2Etest-buspeer." +
                            std::to_string(first);
  struct stat st;
  ASSERT_EQ(stat(firstSocket.c_str(), &st), 0);
  BMessage three(FourCharCode("bro3"));
  EXPECT_EQ(be_roster->Broadcast(&three), B_OK);
  EXPECT_TRUE(WaitForCondition([&] { return Home()->Echoes(three.what).size() == 1; }));
  EXPECT_NE(stat(firstSocket.c_str(), &st), 0);

  pid_t third = StartPeer();
  ASSERT_GT(third, 0);
  BMessage four(FourCharCode("bro4"));
  EXPECT_EQ(be_roster->Broadcast(&four), B_OK);
  EXPECT_TRUE(WaitForCondition([&] { return Home()->Echoes(four.what).size() == 2; }));
}

// The descriptors of this process that are sockets connected to a program
// of the bus folder (a program binds its socket under a passing name in
// that folder, which is what the connection reports).
std::vector<int> SocketsConnectedInto(const std::string& folder) {
  std::vector<int> found;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    int fd = atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd == dirfd(dir)) continue;
    sockaddr_un peer = {};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
        peer.sun_family == AF_UNIX && std::string(peer.sun_path).rfind(folder + "/", 0) == 0)
      found.push_back(fd);
  }
  closedir(dir);
  return found;
}

// A process made by fork() does not write into its parent's connections: it
// starts without them, while the parent keeps using its own.
TEST_F(MessageBusTest, ForkedChildDropsTheKeptConnections) {
  pid_t peer = StartPeer();
  ASSERT_GT(peer, 0);
  BMessenger messenger(kPeerSignature, peer);
  BMessage first(FourCharCode("frk1"));
  ASSERT_EQ(messenger.SendMessage(&first), B_OK);
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Echoes(first.what).empty(); }));
  std::vector<int> kept = SocketsConnectedInto(BusFolder());
  ASSERT_FALSE(kept.empty());

  // The child only looks at descriptors (it allocates nothing).
  pid_t child = fork();
  if (child == 0) {
    for (int fd : kept)
      if (fcntl(fd, F_GETFD) != -1) _exit(1);
    _exit(0);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child still held the parent's connection";

  EXPECT_EQ(SocketsConnectedInto(BusFolder()), kept);
  BMessage second(FourCharCode("frk2"));
  ASSERT_EQ(messenger.SendMessage(&second), B_OK);
  EXPECT_TRUE(WaitForCondition([&] { return !Home()->Echoes(second.what).empty(); }));
}

TEST_F(MessageBusTest, MessengerBySignatureReachesTheOtherProgram) {
  pid_t peer = StartPeer();
  ASSERT_GT(peer, 0);

  status_t status = B_ERROR;
  // Signatures compare without regard to case.
  BMessenger messenger("Application/X-Vnd.Test-BusPEER", -1, &status);
  ASSERT_EQ(status, B_OK);
  EXPECT_TRUE(messenger.IsValid());
  EXPECT_FALSE(messenger.IsTargetLocal());
  EXPECT_EQ(messenger.Team(), peer);
  BLooper* looper = reinterpret_cast<BLooper*>(1);
  EXPECT_EQ(messenger.Target(&looper), nullptr);
  EXPECT_EQ(looper, nullptr);

  int marker = 0;
  BMessage message(FourCharCode("sIg1"));
  message.AddString("text", "by signature");
  message.AddPointer("pointer", &marker);
  EXPECT_EQ(messenger.SendMessage(&message), B_OK);
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Echoes(message.what).empty(); }));
  BMessage echo = Home()->Echoes(message.what).front();
  EXPECT_EQ(TextOf(echo), "by signature");
  bool remote = false;
  EXPECT_EQ(echo.FindBool("remote", &remote), B_OK);
  EXPECT_TRUE(remote);
  // The other program is never handed this program's pointer.
  int32 lookup = B_OK;
  EXPECT_EQ(echo.FindInt32("pointer", &lookup), B_OK);
  EXPECT_EQ(lookup, B_NOT_ALLOWED);

  // A synchronous send is delivered; no answer comes back over the bus.
  BMessage reply;
  BMessage second(FourCharCode("sIg2"));
  EXPECT_EQ(messenger.SendMessage(&second, &reply), B_OK);
  EXPECT_EQ(reply.what, static_cast<uint32>(B_NO_REPLY));
  EXPECT_TRUE(WaitForCondition([&] { return !Home()->Echoes(second.what).empty(); }));

  // A team that does not run the signature is not reached.
  BMessenger wrongTeam(kPeerSignature, getpid() + 100000, &status);
  EXPECT_EQ(status, B_BAD_TEAM_ID);
  EXPECT_FALSE(wrongTeam.IsValid());
  BMessenger nobody("application/x-vnd.Test-NoSuchProgram", -1, &status);
  EXPECT_NE(status, B_OK);
  EXPECT_NE(nobody.SendMessage(kBye), B_OK);
}

TEST_F(MessageBusTest, RosterKnowsTheRunningPrograms) {
  EXPECT_FALSE(be_roster->IsRunning(kPeerSignature));
  EXPECT_LT(be_roster->TeamFor(kPeerSignature), 0);
  pid_t peer = StartPeer();
  ASSERT_GT(peer, 0);

  EXPECT_TRUE(be_roster->IsRunning(kPeerSignature));
  EXPECT_TRUE(be_roster->IsRunning("APPLICATION/x-vnd.test-buspeer"));
  EXPECT_EQ(be_roster->TeamFor(kPeerSignature), peer);
  EXPECT_TRUE(be_roster->IsRunning(kOwnSignature));
  EXPECT_EQ(be_roster->TeamFor(kOwnSignature), getpid());
  EXPECT_FALSE(be_roster->IsRunning("application/x-vnd.Test-NoSuchProgram"));

  BList all;
  be_roster->GetAppList(&all);
  ASSERT_EQ(all.CountItems(), 2);
  BList peers;
  be_roster->GetAppList(kPeerSignature, &peers);
  ASSERT_EQ(peers.CountItems(), 1);
  EXPECT_EQ(static_cast<team_id>(reinterpret_cast<intptr_t>(peers.ItemAt(0))), peer);

  // A program that ends takes its socket with it.
  StopPeer(peer);
  EXPECT_FALSE(be_roster->IsRunning(kPeerSignature));
  EXPECT_LT(be_roster->TeamFor(kPeerSignature), 0);
  BList left;
  be_roster->GetAppList(&left);
  EXPECT_EQ(left.CountItems(), 1);
}

TEST_F(MessageBusTest, SocketOfAProgramThatDiedIsRemoved) {
  pid_t peer = StartPeer();
  ASSERT_GT(peer, 0);
  BMessenger messenger(kPeerSignature);
  ASSERT_TRUE(messenger.IsValid());

  kill(peer, SIGKILL);
  int status;
  waitpid(peer, &status, 0);
  fPeers.clear();
  std::string socketPath = BusFolder() + "/application%2Fx-vnd%2Etest-buspeer." +
                           std::to_string(peer);
  struct stat st;
  ASSERT_EQ(stat(socketPath.c_str(), &st), 0) << "the dead program left its socket";

  EXPECT_FALSE(be_roster->IsRunning(kPeerSignature));
  EXPECT_NE(stat(socketPath.c_str(), &st), 0);
  EXPECT_FALSE(messenger.IsValid());
  EXPECT_EQ(messenger.SendMessage(kBye), B_BAD_PORT_ID);

  // A broadcast meets dead programs' sockets too, and clears them.
  pid_t second = StartPeer();
  ASSERT_GT(second, 0);
  kill(second, SIGKILL);
  waitpid(second, &status, 0);
  fPeers.clear();
  BMessage apply(FourCharCode("fAPL"));
  EXPECT_EQ(be_roster->Broadcast(&apply), B_OK);
  EXPECT_FALSE(be_roster->IsRunning(kPeerSignature));
}

TEST_F(MessageBusTest, MalformedInputIsDroppedWithItsConnection) {
  ASSERT_FALSE(app_private::BusOwnSocket().empty());
  BMessage valid(FourCharCode("vALD"));
  valid.AddString("text", "fine");
  std::vector<char> good = FrameOf(valid);

  std::vector<char> badMagic = good;
  badMagic[4] ^= 0x55;
  std::vector<char> sizeDisagrees = good;  // the message's own size is one less
  uint32 inner;
  memcpy(&inner, sizeDisagrees.data() + 8, 4);
  inner -= 1;
  memcpy(sizeDisagrees.data() + 8, &inner, 4);
  std::vector<char> badField = good;  // a field count past the end
  badField[4 + 12] = 0x7f;
  std::vector<char> garbage(64, '\xa5');

  struct Case {
    const char* name;
    std::vector<char> bytes;
  };
  const Case cases[] = {
      {"garbage", garbage},
      {"length below a header", LengthOnly(3)},
      {"length past the cap", LengthOnly(app_private::kBusMaxMessageSize + 1)},
      {"length of all ones", LengthOnly(0xffffffffu)},
      {"bad magic", badMagic},
      {"sizes disagree", sizeDisagrees},
      {"field count past the end", badField},
  };
  uint32 probe = FourCharCode("pr00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(app_private::BusOwnSocket());
    ASSERT_GE(client.fd, 0);
    // A good message first is delivered; what follows ends the connection.
    ASSERT_TRUE(client.Write(good));
    ASSERT_TRUE(client.Write(c.bytes));
    EXPECT_TRUE(client.ClosedByPeer());
    EXPECT_TRUE(StillAnswers(++probe));
  }
  EXPECT_EQ(Home()->Messages(valid.what).size(), std::size(cases));
  for (const BMessage& m : Home()->Messages(valid.what)) EXPECT_TRUE(m.IsSourceRemote());

  // A message cut short by its sender is never delivered.
  {
    RawClient client(app_private::BusOwnSocket());
    BMessage cut(FourCharCode("cUT!"));
    cut.AddString("text", std::string(1000, 'x').c_str());
    std::vector<char> frame = FrameOf(cut);
    frame.resize(frame.size() / 2);
    ASSERT_TRUE(client.Write(frame));
  }
  EXPECT_TRUE(StillAnswers(++probe));
  EXPECT_TRUE(Home()->Messages(FourCharCode("cUT!")).empty());

  // One too large for the bus is refused by the sender already.
  BMessage huge(FourCharCode("hUGE"));
  std::vector<char> block(app_private::kBusMaxMessageSize, 'h');
  huge.AddData("block", B_RAW_TYPE, block.data(), static_cast<ssize_t>(block.size()));
  EXPECT_EQ(app_private::BusSend(getpid(), huge, B_INFINITE_TIMEOUT), B_NO_MEMORY);
}

TEST_F(MessageBusTest, SenderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a sender as another user";
  const uid_t kNobody = 65534;
  std::string socketPath = app_private::BusOwnSocket();
  ASSERT_FALSE(socketPath.empty());
  BMessage intruder(FourCharCode("iNTR"));
  std::vector<char> frame = FrameOf(intruder);

  // The child opens nothing before it becomes the other user. It exits 0
  // when it could not connect, 1 when the connection was closed on it and
  // 2 when it stayed open.
  auto tryAsNobody = [&]() {
    pid_t child = fork();
    if (child == 0) {
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(0);
      send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) _exit(2);
      char byte;
      _exit(recv(fd, &byte, 1, 0) <= 0 ? 1 : 2);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  // The bus folder keeps other users out.
  EXPECT_EQ(tryAsNobody(), 0);
  // With the folder and socket opened up, the program itself refuses them.
  ASSERT_EQ(chmod(BusFolder().c_str(), 0711), 0);
  ASSERT_EQ(chmod(socketPath.c_str(), 0666), 0);
  EXPECT_EQ(tryAsNobody(), 1);
  chmod(socketPath.c_str(), 0600);
  chmod(BusFolder().c_str(), 0700);

  EXPECT_TRUE(StillAnswers(FourCharCode("aFTR")));
  EXPECT_TRUE(Home()->Messages(intruder.what).empty());
}

TEST(RemoteMessageTest, PointerFieldsOfAnotherProgramAreNotHandedOut) {
  int value = 0;
  BMessage inner(FourCharCode("innr"));
  inner.AddPointer("pointer", &value);
  BMessage message(FourCharCode("outr"));
  message.AddPointer("pointer", &value);
  message.AddInt32("number", 7);
  message.AddMessage("inner", &inner);
  app_private::MessageAccess::SetRemote(message, true);

  void* pointer = &value;
  EXPECT_TRUE(message.IsSourceRemote());
  EXPECT_EQ(message.FindPointer("pointer", &pointer), B_NOT_ALLOWED);
  EXPECT_EQ(pointer, &value) << "output touched on failure";
  const void* data = nullptr;
  ssize_t size = 0;
  EXPECT_EQ(message.FindData("pointer", B_POINTER_TYPE, &data, &size), B_NOT_ALLOWED);
  EXPECT_EQ(message.FindData("pointer", B_ANY_TYPE, &data, &size), B_NOT_ALLOWED);
  int32 number = 0;
  EXPECT_EQ(message.FindInt32("number", &number), B_OK);
  EXPECT_EQ(number, 7);

  // Copies and messages nested inside it stay remote.
  BMessage copy(message);
  EXPECT_EQ(copy.FindPointer("pointer", &pointer), B_NOT_ALLOWED);
  BMessage nested;
  ASSERT_EQ(message.FindMessage("inner", &nested), B_OK);
  EXPECT_TRUE(nested.IsSourceRemote());
  EXPECT_EQ(nested.FindPointer("pointer", &pointer), B_NOT_ALLOWED);

  // This program's own messages hand their pointers out.
  EXPECT_EQ(inner.FindPointer("pointer", &pointer), B_OK);
}

}  // namespace
