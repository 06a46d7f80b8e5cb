// Internals shared by the classes of the application kit: the token space
// that lets messengers address handlers without holding pointers, the port
// through which messages reach a looper, and the slot in which a synchronous
// sender waits for its reply. Not for use outside platform/app.
#ifndef PLATFORM_APP_KIT_PRIVATE_H
#define PLATFORM_APP_KIT_PRIVATE_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Message.h"
#include "OS.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessageQueue;

namespace app_private {

// Work in flight: messages queued to running loopers or being handled by
// them, and commands given to the display's thread, counted over the whole
// program so that tests can wait until every looper is idle. Each looper
// (and the display's command queue) keeps a count of its own; the program's
// count is the sum of the counts that are not parked. A count is parked
// while its looper does not run (before its loop starts, after it ends) and
// while its thread waits, inside a message, for the user (an alert's or a
// pop-up menu's Go): the messages that wait for it meanwhile are no work
// the program can do. Adding is safe from any thread; removing, parking and
// unparking come from the thread that handles the messages, or under the
// queue's lock.
class WorkCount {
public:
  explicit WorkCount(bool parked);
  ~WorkCount();
  WorkCount(const WorkCount&) = delete;
  WorkCount& operator=(const WorkCount&) = delete;

  void Add(int32 count = 1);
  void Remove(int32 count = 1);
  void Park();
  void Unpark();
  int32 Pending() const;
  bool Parked() const;

private:
  // Low 32 bits: the work counted here; high 32 bits: how many reasons
  // park it.
  std::atomic<uint64> fWord;
};

// Work a thread holds outside every count for a while (input taken out of
// a queue and handed on elsewhere): the program is not idle meanwhile.
class WorkInHand {
public:
  WorkInHand();
  ~WorkInHand();
  WorkInHand(const WorkInHand&) = delete;
  WorkInHand& operator=(const WorkInHand&) = delete;
};

// Work counted in the program alone (`count` may be negative to end it).
void AddWork(int32 count);

// The program's work in flight.
int64 WorkInFlight();
// Waits until no work is in flight, on the change itself rather than by
// polling; false when `timeout` ran out first.
bool WaitForNoWork(bigtime_t timeout);
// The names of the running loopers whose work is not done, for reports of
// a wait that ran out.
std::vector<std::string> BusyLoopers();

// A looper's port: what posters and lockers need of a looper, kept alive by
// shared ownership so that a thread that looked the looper up never touches
// freed memory when the looper goes away meanwhile.
struct LooperPort {
  // Shared by posters, taken exclusively when the looper closes the port.
  std::shared_mutex gate;
  bool open = true;
  BLooper* looper = nullptr;
  int32 token = -1;                // the looper's handler token
  std::atomic<thread_id> thread{-1};  // the loop thread once running
  BMessageQueue* queue = nullptr;
  sem_id wake = -1;  // one unit per posted message
  // The looper's messages in flight (see WorkCount), and the looper's name
  // when its loop started, for reports.
  WorkCount work{true};
  std::string name;
  // The looper's queued input alone, counted only while the looper waits
  // for the user but still takes its input (a pop-up menu's wait).
  WorkCount inputWork{true};

  // Held shared by a reader that looks at the looper without its lock (a
  // test's look at a window that waits for the user); taken exclusively by
  // the loop thread before it deletes the looper, which then is `dying` and
  // not to be read any more.
  std::shared_mutex alive;
  bool dying = false;

  // The looper's recursive lock: a semaphore of one unit plus the owner.
  sem_id lockSem = -1;
  std::atomic<thread_id> owner{-1};
  std::atomic<int32> count{0};
};

// A message the layer answers itself once every message posted before it
// has been handled (tests use it to wait for a looper).
const uint32 kSyncCode = 0x5f53594e;  // '_SYN'

// Handler tokens. Tokens are never reused while the process runs.
int32 RegisterHandler(BHandler* handler);
void UnregisterHandler(int32 token);
// The handler of a token while it exists; the caller must make sure it
// cannot be deleted meanwhile (it holds the handler's looper's lock).
BHandler* HandlerForToken(int32 token);
// The looper token of a handler's looper, or -1 (reads under the token lock).
int32 LooperTokenOfHandler(int32 handlerToken);

// Whether the handler (or, for -1, the preferred handler) can be reached in
// that looper.
bool HandlerBelongsTo(int32 handlerToken, int32 looperToken);
// The handler addressed by a pair of tokens (NULL for the preferred handler
// or when gone) and its looper.
BHandler* ResolveTarget(int32 handlerToken, int32 looperToken, BLooper** looper);

// Looper ports, by looper token or by looper address.
void RegisterPort(int32 looperToken, const std::shared_ptr<LooperPort>& port);
void UnregisterPort(int32 looperToken);
std::shared_ptr<LooperPort> PortForToken(int32 looperToken);
std::shared_ptr<LooperPort> PortForLooper(const BLooper* looper);
BLooper* LooperForThreadId(thread_id thread);

// Names the port after its looper, for reports.
void NamePort(LooperPort& port, const char* name);

// The looper lock over a port. Results are B_OK, B_TIMED_OUT or
// B_BAD_VALUE (the looper is gone).
status_t LockPort(LooperPort& port, bigtime_t timeout);
void UnlockPort(LooperPort& port);

// Queues `message` (taking ownership) in the port's looper; B_BAD_VALUE when
// the looper is gone, in which case the message is deleted.
status_t PostToPort(LooperPort& port, BMessage* message);

// The program arguments that BApplication reports through ArgvReceived:
// the process's own unless a test set others.
void SetCommandLine(const std::vector<std::string>& args);
void ResetCommandLine();
std::vector<std::string> CommandLine();

// Forgets every committed clipboard (tests start from empty clipboards).
void ResetClipboards();

// Where a synchronous sender waits for its reply.
struct ReplySlot {
  ReplySlot();
  ~ReplySlot();
  sem_id sem;
  std::mutex lock;
  bool answered = false;
  std::unique_ptr<BMessage> reply;
  // For a sender in another program: the answer goes there instead of
  // being stored.
  std::function<void(const BMessage&)> forward;

  // Stores the reply once; false when an answer was already given.
  bool Answer(const BMessage& reply);
};

// Access to the delivery state of a message.
class MessageAccess {
public:
  static void SetTarget(BMessage& m, int32 handlerToken, bool preferred) {
    m.fTargetToken = handlerToken;
    m.fUsePreferred = preferred;
  }
  static int32 TargetToken(const BMessage& m) { return m.fTargetToken; }
  static bool UsesPreferred(const BMessage& m) { return m.fUsePreferred; }
  static void SetReplyTo(BMessage& m, int32 handlerToken, int32 looperToken) {
    m.fReplyHandlerToken = handlerToken;
    m.fReplyLooperToken = looperToken;
  }
  static void SetReplySlot(BMessage& m, std::shared_ptr<ReplySlot> slot) {
    m.fReplySlot = std::move(slot);
  }
  static void SetIsReply(BMessage& m, bool isReply) { m.fIsReply = isReply; }
  static void SetRemote(BMessage& m, bool remote) { m.fRemote = remote; }
  static void SetDropped(BMessage& m, BPoint where, BPoint offset) {
    m.fWasDropped = true;
    m.fDropPoint = where;
    m.fDropOffset = offset;
  }
};

// Start checks: with VANDORAL_QUIT_AFTER_FIRST_WINDOW=1 in the environment
// a program asks itself to quit once a window of it has drawn. A refused
// request is asked again at the next drawing, so that a program that holds
// its quit until start-up ends still ends. Called by windows after each
// drawing that reached the screen and by the application when it refused.
void WindowDrawn();
void QuitRefused();

}  // namespace app_private

#endif
