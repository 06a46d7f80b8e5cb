// The per-user message bus: the bus folder, the receiving thread of this
// program and the connections it keeps to the other programs.
#include "MessageBus.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "AppKitPrivate.h"
#include "Message.h"
#include "private/ForkChild.h"

namespace app_private {

const char* const kBusFolderVariable = "VANDORAL_BUS_DIR";

namespace {

// Room a socket path has, without its terminator.
const size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;
// The longest "." plus decimal pid, and the binding name's prefix.
const size_t kTeamSuffixRoom = 12;
const char* const kBindPrefix = "~bind.";

std::string FindBusFolder();

// Makes `path` a folder of this user with mode 0700, or refuses it: it must
// not be a link and must belong to the user.
bool EnsurePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

// Signatures compare without regard to case, so their socket names are kept
// in lower case; everything but letters, digits and '-' is written %XX. A
// name too long for a socket path is cut and ends in a hash of the whole.
std::string SignatureKey(const char* signature, size_t room) {
  std::string key;
  for (const char* p = signature; *p != '\0'; p++) {
    unsigned char c = static_cast<unsigned char>(tolower(static_cast<unsigned char>(*p)));
    if (isalnum(c) || c == '-') {
      key += static_cast<char>(c);
    } else {
      char escaped[4];
      snprintf(escaped, sizeof escaped, "%%%02X", c);
      key += escaped;
    }
  }
  if (key.size() <= room || room < 20) return key;
  uint64 hash = 1469598103934665603ull;
  for (char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char tail[20];
  snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
  return key.substr(0, room - 17) + tail;
}

size_t KeyRoom(const std::string& folder) {
  size_t used = folder.size() + 1 + kTeamSuffixRoom;
  return used >= kMaxSocketPath ? 0 : kMaxSocketPath - used;
}

// Splits "<key>.<pid>"; false for other names.
bool ParseSocketName(const char* name, std::string* key, team_id* team) {
  if (name[0] == '.' || name[0] == '~' || name[0] == '\0') return false;
  const char* dot = strrchr(name, '.');
  if (dot == nullptr || dot == name || dot[1] == '\0') return false;
  long value = 0;
  for (const char* p = dot + 1; *p != '\0'; p++) {
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
    value = value * 10 + (*p - '0');
    if (value > 0x7fffffff) return false;
  }
  if (value <= 0) return false;
  key->assign(name, dot - name);
  *team = static_cast<team_id>(value);
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  if (path.size() > kMaxSocketPath) return false;
  memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  memcpy(address->sun_path, path.c_str(), path.size());
  return true;
}

// Connects to a program's socket. A socket nobody listens on any more
// belongs to a program that died: it is removed.
int ConnectTo(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int result;
  do {
    result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    if (errno == ECONNREFUSED) unlink(path.c_str());
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return fd;
}

// Writes all of `data`, waiting up to `timeout` (B_INFINITE_TIMEOUT: for
// ever) for room in the socket.
status_t WriteAll(int fd, const char* data, size_t size, bigtime_t timeout) {
  bigtime_t end = timeout == B_INFINITE_TIMEOUT ? 0 : system_time() + timeout;
  while (size > 0) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int wait = -1;
      if (timeout != B_INFINITE_TIMEOUT) {
        bigtime_t left = end - system_time();
        if (left <= 0) return B_TIMED_OUT;
        wait = static_cast<int>((left + 999) / 1000);
      }
      pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, wait) < 0 && errno != EINTR) return B_IO_ERROR;
      continue;
    }
    return B_BAD_PORT_ID;
  }
  return B_OK;
}

// The length-prefixed frame of a message.
bool Frame(const BMessage& message, std::vector<char>* frame) {
  ssize_t size = message.FlattenedSize();
  if (size <= 0 || static_cast<size_t>(size) > kBusMaxMessageSize) return false;
  frame->resize(4 + static_cast<size_t>(size));
  uint32 length = static_cast<uint32>(size);
  memcpy(frame->data(), &length, 4);
  return message.Flatten(frame->data() + 4, size) == B_OK;
}

// --- Connections to other programs --------------------------------------------

struct Connection {
  std::mutex lock;  // one writer at a time keeps frames whole
  int fd = -1;
  std::string path;
  ~Connection() {
    if (fd >= 0) close(fd);
  }
};

std::mutex gConnectionsLock;
std::string gConnectionsFolder;
std::map<team_id, std::shared_ptr<Connection>> gConnections;

// Whether the other end of a kept connection has gone.
bool PeerGone(int fd) {
  pollfd p = {fd, POLLOUT, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR)) != 0;
}

// The socket of `team` in `folder`, found by its name's ending.
std::string FindTeamSocket(const std::string& folder, team_id team) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::string();
  std::string found;
  while (dirent* entry = readdir(dir)) {
    std::string key;
    team_id entryTeam;
    if (ParseSocketName(entry->d_name, &key, &entryTeam) && entryTeam == team) {
      found = folder + "/" + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// A connection to `team` (its socket path when known), or NULL. A kept
// connection is checked for a peer that went away when `checkAlive` is set;
// senders skip the check, since a send to a closed peer fails at once and
// they then try a fresh connection.
std::shared_ptr<Connection> ConnectionTo(const std::string& folder, team_id team,
                                         const std::string& knownPath = std::string(),
                                         bool checkAlive = true) {
  {
    std::lock_guard<std::mutex> guard(gConnectionsLock);
    if (gConnectionsFolder != folder) {
      gConnections.clear();
      gConnectionsFolder = folder;
    }
    auto it = gConnections.find(team);
    if (it != gConnections.end()) {
      if (!checkAlive || !PeerGone(it->second->fd)) return it->second;
      gConnections.erase(it);
    }
  }
  std::string path = knownPath.empty() ? FindTeamSocket(folder, team) : knownPath;
  if (path.empty()) return nullptr;
  int fd = ConnectTo(path);
  if (fd < 0) return nullptr;
  auto connection = std::make_shared<Connection>();
  connection->fd = fd;
  connection->path = path;
  std::lock_guard<std::mutex> guard(gConnectionsLock);
  if (gConnectionsFolder != folder) return connection;
  auto it = gConnections.find(team);
  if (it != gConnections.end()) return it->second;  // another thread was quicker
  gConnections[team] = connection;
  return connection;
}

// A process made by fork() must not write into its parent's connections:
// two writers on one stream cut each other's frames, and the other program
// would take the child's messages for the parent's. The child closes its
// copies and starts with no kept connection. The connections' table is
// taken before the fork so that the child never finds it held by a thread
// that did not come along. Nothing is freed in the child (see ForkChild.h;
// a connection's lock may also have been held by such a thread): the table
// is made anew and the parent's is left where it is.
void BeforeFork() { gConnectionsLock.lock(); }

void AfterForkInParent() { gConnectionsLock.unlock(); }

void AfterForkInChild() {
  for (auto& kept : gConnections) {
    if (kept.second->fd >= 0) close(kept.second->fd);
    kept.second->fd = -1;
  }
  platform_detail::RemakeInChild(gConnections);
  platform_detail::RemakeInChild(gConnectionsFolder);
  gConnectionsLock.unlock();
}

const int gForkHandlers = pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);

void ForgetConnection(team_id team, const std::shared_ptr<Connection>& connection) {
  std::lock_guard<std::mutex> guard(gConnectionsLock);
  auto it = gConnections.find(team);
  if (it != gConnections.end() && it->second == connection) gConnections.erase(it);
}

status_t SendFrame(const std::string& folder, team_id team, const std::vector<char>& frame,
                   bigtime_t timeout, const std::string& knownPath = std::string()) {
  // A kept connection may have been closed by the other side since; one
  // fresh connection is tried before the program counts as gone.
  for (int attempt = 0; attempt < 2; attempt++) {
    std::shared_ptr<Connection> connection = ConnectionTo(folder, team, knownPath, false);
    if (!connection) return B_BAD_PORT_ID;
    status_t status;
    {
      std::lock_guard<std::mutex> guard(connection->lock);
      status = WriteAll(connection->fd, frame.data(), frame.size(), timeout);
    }
    if (status == B_OK) return B_OK;
    // A frame cut short leaves the stream unusable.
    ForgetConnection(team, connection);
    if (status == B_TIMED_OUT) return status;
  }
  return B_BAD_PORT_ID;
}

// --- The listing of the bus folder that broadcasts go to -------------------------

struct BusSocket {
  std::string path;
  team_id team;
};

// The sockets in the bus folder, kept between broadcasts. An inotify watch
// on the folder tells when a program joined or left; without one the folder
// is read every time.
class SocketListing {
public:
  // The program sockets in `folder`; false when it cannot be read. `self`
  // tells a process made by fork(), which must not share the parent's watch.
  bool Get(const std::string& folder, team_id self,
           std::shared_ptr<const std::vector<BusSocket>>* sockets) {
    std::lock_guard<std::mutex> guard(fLock);
    if (folder != fFolder || self != fOwner) {
      Reset();
      fFolder = folder;
      fOwner = self;
      fWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fWatch >= 0 &&
          inotify_add_watch(fWatch, folder.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        close(fWatch);
        fWatch = -1;
      }
    }
    // Changes are drained before the folder is read, so a change made while
    // it is read shows up next time.
    if (fWatch >= 0) DrainChanges();
    if (!fValid) {
      auto found = std::make_shared<std::vector<BusSocket>>();
      DIR* dir = opendir(folder.c_str());
      if (dir == nullptr) {
        Reset();
        return false;
      }
      while (dirent* entry = readdir(dir)) {
        std::string key;
        team_id team;
        if (ParseSocketName(entry->d_name, &key, &team))
          found->push_back(BusSocket{folder + "/" + entry->d_name, team});
      }
      closedir(dir);
      fSockets = std::move(found);
      fValid = fWatch >= 0;
    }
    *sockets = fSockets;
    return true;
  }

  void Invalidate() {
    std::lock_guard<std::mutex> guard(fLock);
    fValid = false;
  }

private:
  // Lock held.
  void DrainChanges() {
    alignas(inotify_event) char events[4096];
    while (true) {
      ssize_t n = read(fWatch, events, sizeof events);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      fValid = false;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
        // The folder itself went away or events were lost: the watch no
        // longer tells everything.
        if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) != 0) {
          close(fWatch);
          fWatch = -1;
          fFolder.clear();
          return;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  // Lock held.
  void Reset() {
    // A process made by fork() closes only its own copy of the watch.
    if (fWatch >= 0) close(fWatch);
    fWatch = -1;
    fFolder.clear();
    fOwner = -1;
    fValid = false;
    fSockets.reset();
  }

  std::mutex fLock;
  std::string fFolder;
  team_id fOwner = -1;
  int fWatch = -1;
  bool fValid = false;
  std::shared_ptr<const std::vector<BusSocket>> fSockets;
};

SocketListing gBroadcastList;

// --- This program's socket and receiving thread ----------------------------------

struct Incoming {
  int fd;
  std::vector<char> buffer;
  size_t start = 0;  // first byte not yet taken
};

// Wakes a program waiting for its initial message.
void MarkInitialPosted();

class Receiver {
public:
  Receiver(int listenFd, int wakeFd, std::shared_ptr<LooperPort> port)
      : fListen(listenFd), fWake(wakeFd), fPort(std::move(port)) {}

  void Run() {
    std::vector<pollfd> polls;
    while (true) {
      polls.clear();
      polls.push_back({fWake, POLLIN, 0});
      polls.push_back({fListen, POLLIN, 0});
      for (const Incoming& in : fIncoming) polls.push_back({in.fd, POLLIN, 0});
      if (poll(polls.data(), polls.size(), -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (polls[0].revents != 0) break;
      // Connections first: their indices match `polls` until one closes.
      for (size_t i = fIncoming.size(); i-- > 0;) {
        if (polls[i + 2].revents == 0) continue;
        if (!ReadFrom(fIncoming[i])) {
          close(fIncoming[i].fd);
          fIncoming.erase(fIncoming.begin() + static_cast<ptrdiff_t>(i));
        }
      }
      if (polls[1].revents & POLLIN) Accept();
    }
    for (Incoming& in : fIncoming) close(in.fd);
    fIncoming.clear();
  }

private:
  void Accept() {
    while (true) {
      int fd = accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Only processes of this user may talk to the program.
      ucred credentials;
      socklen_t length = sizeof credentials;
      if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
          credentials.uid != geteuid()) {
        close(fd);
        continue;
      }
      fIncoming.push_back(Incoming{fd, {}, 0});
    }
  }

  // Reads what is there and posts every whole message; false when the
  // connection ends or sent something that is not a message.
  bool ReadFrom(Incoming& in) {
    char chunk[65536];
    while (true) {
      ssize_t n = recv(in.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return false;
      }
      in.buffer.insert(in.buffer.end(), chunk, chunk + n);
      if (!TakeMessages(in)) return false;
      if (static_cast<size_t>(n) < sizeof chunk) break;
    }
    return true;
  }

  bool TakeMessages(Incoming& in) {
    while (in.buffer.size() - in.start >= 4) {
      uint32 length;
      memcpy(&length, in.buffer.data() + in.start, 4);
      if (length < 16 || length > kBusMaxMessageSize) return false;
      if (in.buffer.size() - in.start - 4 < length) break;
      const char* flat = in.buffer.data() + in.start + 4;
      // The message's own size must fill the frame exactly.
      uint32 ownSize;
      memcpy(&ownSize, flat + 4, 4);
      if (ownSize != length) return false;
      BMessage* message = new BMessage;
      if (message->Unflatten(flat, static_cast<ssize_t>(length)) != B_OK) {
        delete message;
        return false;
      }
      in.start += 4 + length;
      Deliver(message);
    }
    if (in.start == in.buffer.size()) {
      in.buffer.clear();
      in.start = 0;
    } else if (in.start > 65536) {
      in.buffer.erase(in.buffer.begin(), in.buffer.begin() + static_cast<ptrdiff_t>(in.start));
      in.start = 0;
    }
    return true;
  }

  // Posts a message from another program to its target: the application,
  // or the looper and handler its fields name; a reply to a waiting send
  // goes to its slot instead.
  void Deliver(BMessage* message) {
    bool initial = false;
    if (message->FindBool(kBusInitialField, &initial) == B_OK) {
      message->RemoveName(kBusInitialField);
      DeliverAddressed(message);
      MarkInitialPosted();
      return;
    }
    DeliverAddressed(message);
  }

  void DeliverAddressed(BMessage* message) {
    int64 answer = -1;
    if (message->FindInt64(kBusAnswerField, &answer) == B_OK) {
      message->RemoveName(kBusAnswerField);
      std::shared_ptr<ReplySlot> slot = TakeSlot(answer);
      if (slot) slot->Answer(*message);
      delete message;
      return;
    }
    std::shared_ptr<LooperPort> port = fPort;
    int32 looper = -1, handler = -1;
    if (message->FindInt32(kBusLooperField, &looper) == B_OK) {
      message->FindInt32(kBusHandlerField, &handler);
      message->RemoveName(kBusLooperField);
      message->RemoveName(kBusHandlerField);
      port = PortForToken(looper);
      if (port && handler >= 0 && !HandlerBelongsTo(handler, looper)) port.reset();
    }
    int32 team = -1;
    if (message->FindInt32(kBusReplyTeamField, &team) == B_OK) {
      int32 replyLooper = -1, replyHandler = -1;
      int64 slotId = -1;
      message->FindInt32(kBusReplyLooperField, &replyLooper);
      message->FindInt32(kBusReplyHandlerField, &replyHandler);
      message->FindInt64(kBusSlotField, &slotId);
      message->RemoveName(kBusReplyLooperField);
      message->RemoveName(kBusReplyHandlerField);
      message->RemoveName(kBusSlotField);
      // The reply team stays for the message's return address.
      if (slotId >= 0 || replyLooper < 0) message->RemoveName(kBusReplyTeamField);
      if (slotId >= 0 && team > 0) {
        auto slot = std::make_shared<ReplySlot>();
        slot->forward = [team, slotId](const BMessage& reply) {
          BMessage back(reply);
          back.AddInt64(kBusAnswerField, slotId);
          BusSend(team, back, 5000000);
        };
        MessageAccess::SetReplySlot(*message, slot);
      } else if (replyLooper >= 0 && team > 0) {
        MessageAccess::SetReplyTo(*message, replyHandler, replyLooper);
      }
    }
    MessageAccess::SetRemote(*message, true);
    if (!port) {
      delete message;  // a waiting sender hears B_NO_REPLY
      return;
    }
    MessageAccess::SetTarget(*message, handler, handler < 0);
    PostToPort(*port, message);
  }

  static std::shared_ptr<ReplySlot> TakeSlot(int64 id);

  int fListen;
  int fWake;
  std::shared_ptr<LooperPort> fPort;
  std::vector<Incoming> fIncoming;
};

std::mutex gInitialLock;
std::condition_variable gInitialPosted;
bool gInitialArrived = false;

void MarkInitialPosted() {
  std::lock_guard<std::mutex> hold(gInitialLock);
  gInitialArrived = true;
  gInitialPosted.notify_all();
}

std::mutex gJoinLock;
std::string gOwnSocket;
int gListenFd = -1;
int gWakeFd = -1;
std::thread gReceiverThread;

std::mutex gSlotsLock;
std::map<int64, std::shared_ptr<ReplySlot>> gSlots;
int64 gNextSlot = 1;

std::shared_ptr<ReplySlot> Receiver::TakeSlot(int64 id) {
  std::lock_guard<std::mutex> hold(gSlotsLock);
  auto found = gSlots.find(id);
  if (found == gSlots.end()) return nullptr;
  std::shared_ptr<ReplySlot> slot = found->second;
  gSlots.erase(found);
  return slot;
}

}  // namespace

const char* const kBusLooperField = "_bus:looper";
const char* const kBusHandlerField = "_bus:handler";
const char* const kBusReplyTeamField = "_bus:reply_team";
const char* const kBusReplyLooperField = "_bus:reply_looper";
const char* const kBusReplyHandlerField = "_bus:reply_handler";
const char* const kBusSlotField = "_bus:slot";
const char* const kBusAnswerField = "_bus:answer";
const char* const kBusInitialField = "_bus:initial";
const char* const kLaunchMessageVariable = "VANDORAL_LAUNCH_MESSAGE";

bool BusAwaitInitialMessage(bigtime_t timeout) {
  std::unique_lock<std::mutex> hold(gInitialLock);
  return gInitialPosted.wait_for(hold, std::chrono::microseconds(timeout),
                                 [] { return gInitialArrived; });
}

int64 BusRegisterSlot(const std::shared_ptr<ReplySlot>& slot) {
  std::lock_guard<std::mutex> hold(gSlotsLock);
  int64 id = gNextSlot++;
  gSlots[id] = slot;
  return id;
}

void BusForgetSlot(int64 id) {
  std::lock_guard<std::mutex> hold(gSlotsLock);
  gSlots.erase(id);
}

std::string BusFolder() {
  // Checking the folder costs system calls on every send, so the answer is
  // kept for as long as the environment names the same folder.
  static std::mutex cacheLock;
  static std::string cachedNamed;
  static std::string cachedFolder;
  const char* named = getenv(kBusFolderVariable);
  std::string namedNow = named != nullptr ? named : "";
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  namedNow += '\n';
  namedNow += runtime != nullptr ? runtime : "";
  {
    std::lock_guard<std::mutex> guard(cacheLock);
    if (!cachedFolder.empty() && cachedNamed == namedNow) return cachedFolder;
  }
  std::string folder = FindBusFolder();
  if (!folder.empty()) {
    std::lock_guard<std::mutex> guard(cacheLock);
    cachedNamed = namedNow;
    cachedFolder = folder;
  }
  return folder;
}

namespace {

std::string FindBusFolder() {
  std::string folder;
  const char* named = getenv(kBusFolderVariable);
  if (named != nullptr && named[0] != '\0') {
    folder = named;
  } else {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
      folder = std::string(runtime) + "/vandoral-bus";
    } else {
      folder = "/tmp/vandoral-bus-" + std::to_string(geteuid());
    }
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (KeyRoom(folder) < 20 || !EnsurePrivateFolder(folder)) return std::string();
  return folder;
}

}  // namespace

status_t BusJoin(const char* signature, const std::shared_ptr<LooperPort>& appPort) {
  if (signature == nullptr || !appPort) return B_BAD_VALUE;
  std::lock_guard<std::mutex> guard(gJoinLock);
  if (gListenFd >= 0) return B_ALREADY_RUNNING;
  std::string folder = BusFolder();
  if (folder.empty()) return B_NOT_ALLOWED;
  std::string pid = std::to_string(getpid());
  std::string path = folder + "/" + SignatureKey(signature, KeyRoom(folder)) + "." + pid;
  // The socket listens under a name of its own before it takes its real
  // one, so nobody ever finds it refusing connections while alive.
  std::string binding = folder + "/" + kBindPrefix + pid;
  sockaddr_un address;
  if (!FillAddress(path, &address) || !FillAddress(binding, &address)) return B_NAME_TOO_LONG;
  unlink(binding.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return B_ERROR;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(binding.c_str(), 0600) != 0 || listen(fd, 128) != 0 ||
      rename(binding.c_str(), path.c_str()) != 0) {
    close(fd);
    unlink(binding.c_str());
    return B_ERROR;
  }
  int wake = eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    close(fd);
    unlink(path.c_str());
    return B_ERROR;
  }
  gListenFd = fd;
  gWakeFd = wake;
  gOwnSocket = path;
  std::shared_ptr<LooperPort> port = appPort;
  gReceiverThread = std::thread([fd, wake, port]() { Receiver(fd, wake, port).Run(); });
  return B_OK;
}

void BusLeave() {
  std::lock_guard<std::mutex> guard(gJoinLock);
  if (gListenFd < 0) return;
  unlink(gOwnSocket.c_str());
  uint64 one = 1;
  ssize_t written = write(gWakeFd, &one, sizeof one);
  (void)written;
  if (gReceiverThread.joinable()) gReceiverThread.join();
  close(gListenFd);
  close(gWakeFd);
  gListenFd = -1;
  gWakeFd = -1;
  gOwnSocket.clear();
}

std::string BusOwnSocket() {
  std::lock_guard<std::mutex> guard(gJoinLock);
  return gOwnSocket;
}

std::vector<BusMember> BusMembers(const char* signature) {
  std::vector<BusMember> members;
  std::string folder = BusFolder();
  if (folder.empty()) return members;
  std::string wanted = signature != nullptr ? SignatureKey(signature, KeyRoom(folder)) : "";
  std::vector<std::pair<std::string, team_id>> candidates;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return members;
  while (dirent* entry = readdir(dir)) {
    std::string key;
    team_id team;
    if (!ParseSocketName(entry->d_name, &key, &team)) continue;
    if (signature != nullptr && key != wanted) continue;
    candidates.emplace_back(folder + "/" + entry->d_name, team);
  }
  closedir(dir);
  std::string own = BusOwnSocket();
  for (const auto& candidate : candidates) {
    struct stat st;
    if (lstat(candidate.first.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    // This program answers for itself; every other one must take a connection.
    if (candidate.first != own && !ConnectionTo(folder, candidate.second, candidate.first))
      continue;
    bigtime_t joined = static_cast<bigtime_t>(st.st_mtim.tv_sec) * 1000000 +
                       st.st_mtim.tv_nsec / 1000;
    members.push_back(BusMember{candidate.second, candidate.first, joined});
  }
  std::sort(members.begin(), members.end(), [](const BusMember& a, const BusMember& b) {
    return a.joined != b.joined ? a.joined < b.joined : a.team < b.team;
  });
  return members;
}

bool BusTeamRunning(team_id team) {
  if (team <= 0) return false;
  if (team == getpid()) return !BusOwnSocket().empty();
  std::string folder = BusFolder();
  return !folder.empty() && ConnectionTo(folder, team) != nullptr;
}

status_t BusSend(team_id team, const BMessage& message, bigtime_t timeout) {
  if (team <= 0) return B_BAD_PORT_ID;
  std::string folder = BusFolder();
  if (folder.empty()) return B_BAD_PORT_ID;
  std::vector<char> frame;
  if (!Frame(message, &frame)) return B_NO_MEMORY;
  return SendFrame(folder, team, frame, timeout);
}

status_t BusBroadcast(const BMessage& message, bigtime_t timeout) {
  std::string folder = BusFolder();
  if (folder.empty()) return B_OK;
  std::vector<char> frame;
  if (!Frame(message, &frame)) return B_NO_MEMORY;
  team_id self = getpid();
  std::shared_ptr<const std::vector<BusSocket>> targets;
  if (!gBroadcastList.Get(folder, self, &targets)) return B_OK;
  status_t result = B_OK;
  bool allReached = true;
  for (const BusSocket& target : *targets) {
    if (target.team == self) continue;
    status_t status = SendFrame(folder, target.team, frame, timeout, target.path);
    if (status != B_OK) allReached = false;
    // A program that died meanwhile is no failure of the broadcast.
    if (status != B_OK && status != B_BAD_PORT_ID) result = status;
  }
  // A program that could not be reached may have left: look again next time.
  if (!allReached) gBroadcastList.Invalidate();
  return result;
}

}  // namespace app_private
