// The token space, looper ports and the looper lock shared by the classes of
// the application kit. One process-wide mutex guards the tables; it is never
// held while waiting for anything else.
#include "AppKitPrivate.h"

#include <chrono>
#include <condition_variable>
#include <unordered_map>

#include "Handler.h"
#include "Looper.h"
#include "MessageQueue.h"

namespace app_private {

namespace {

// Keeps the process-wide records that let one thread find and reach another's looper, and counts
// the work the program still has to do. Handlers and looper ports are entered under tokens in
// tables behind one mutex; a sender looks up a port, then locks it or posts to it without that
// mutex. The count of work is separate: each WorkCount adds its pending items to one atomic total,
// and WaitForNoWork sleeps until that total is zero. Ports are shared pointers, so one found in
// the tables outlives its removal from them.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

// The tables own no handler or looper, only a share in each port. The two port maps index the same
// ports, by token and by looper, and must change together. Tokens count up from 1 and are not
// reused.
struct Tables {
  int32 nextToken = 1;
  std::unordered_map<int32, BHandler*> handlers;
  std::unordered_map<int32, std::shared_ptr<LooperPort>> ports;
  std::unordered_map<const BLooper*, std::shared_ptr<LooperPort>> portsByLooper;
};

Tables& TheTables() {
  // Never deleted, so that threads still running while the program exits can go on using it.
  static Tables* tables = new Tables;  // lives as long as the process
  return *tables;
}

// The program's work in flight, and the threads waiting for it to end.
std::atomic<int64> gWork{0};
// Lets ChangeWork skip the mutex when nobody waits, which keeps ordinary counting cheap.
std::atomic<int32> gWorkWaiters{0};

std::mutex& WorkLock() {
  static std::mutex* lock = new std::mutex;  // lives as long as the process
  return *lock;
}

std::condition_variable& WorkDone() {
  static std::condition_variable* done = new std::condition_variable;
  return *done;
}

// One 64-bit word holds both counts, so they change in a single atomic step: the low 32 bits are
// the pending items, the high 32 the number of parks. Three items parked once are 0x100000003.
constexpr uint64 kParkUnit = uint64(1) << 32;
constexpr uint64 kPendingMask = kParkUnit - 1;

void ChangeWork(int64 delta) {
  // Waiters count themselves before they read the work, and the work is
  // read here after it changed: a waiter that missed this change is
  // woken.
  if (gWork.fetch_add(delta) + delta == 0 && gWorkWaiters.load() > 0) {
    // A waiter holds this lock from its check of the total until it sleeps. Taking it before the
    // notification means the wake-up cannot fall between the two.
    std::lock_guard<std::mutex> guard(WorkLock());
    WorkDone().notify_all();
  }
}

}  // namespace

// Adding counts in the program first and takes it back when the count
// turns out parked, so that a change racing with a park or an unpark can
// only make the program's count high for a moment, never low: a waiter
// never sees the program idle while work is still queued.
WorkCount::WorkCount(bool parked) : fWord(parked ? kParkUnit : 0) {}

WorkCount::~WorkCount() {
  // What was still counted leaves with the count.
  const uint64 word = fWord.exchange(0);
  // A parked count has already taken its items out of the total, so only an unparked one subtracts
  // them here.
  if ((word & ~kPendingMask) == 0 && (word & kPendingMask) != 0)
    ChangeWork(-static_cast<int64>(word & kPendingMask));
}

void WorkCount::Add(int32 count) {
  ChangeWork(count);
  const uint64 before = fWord.fetch_add(static_cast<uint64>(count));
  if ((before & ~kPendingMask) != 0) ChangeWork(-count);
}

void WorkCount::Remove(int32 count) {
  // The reverse order of Add: the word goes down first and the total after it, so the total errs
  // on the high side. No more may be removed than is pending, or the subtraction would borrow from
  // the park bits.
  const uint64 before = fWord.fetch_sub(static_cast<uint64>(count));
  if ((before & ~kPendingMask) == 0) ChangeWork(-count);
}

// Parks nest, and only the first takes the items out of the total. With 3 pending, the first Park
// lowers it by 3 and a second leaves it alone.
void WorkCount::Park() {
  const uint64 before = fWord.fetch_add(kParkUnit);
  if ((before & ~kPendingMask) == 0) ChangeWork(-static_cast<int64>(before & kPendingMask));
}

void WorkCount::Unpark() {
  const uint64 before = fWord.fetch_sub(kParkUnit);
  // Exactly one park before the subtraction means this was the last, so the items return to the
  // total, including those added while parked.
  if ((before & ~kPendingMask) == kParkUnit) ChangeWork(static_cast<int64>(before & kPendingMask));
}

int32 WorkCount::Pending() const { return static_cast<int32>(fWord.load() & kPendingMask); }

bool WorkCount::Parked() const { return (fWord.load() & ~kPendingMask) != 0; }

void AddWork(int32 count) { ChangeWork(count); }

WorkInHand::WorkInHand() { ChangeWork(1); }

WorkInHand::~WorkInHand() { ChangeWork(-1); }

int64 WorkInFlight() { return gWork.load(); }

// Waits at most the timeout, in microseconds, and answers whether the total reached zero. If it is
// zero already, the call returns without sleeping. The answer holds for that moment only: new work
// may begin right after.
bool WaitForNoWork(bigtime_t timeout) {
  std::unique_lock<std::mutex> lock(WorkLock());
  gWorkWaiters.fetch_add(1);
  const bool idle = WorkDone().wait_for(lock, std::chrono::microseconds(timeout),
                                        [] { return gWork.load() == 0; });
  gWorkWaiters.fetch_sub(1);
  return idle;
}

std::vector<std::string> BusyLoopers() {
  std::vector<std::string> busy;
  std::lock_guard<std::mutex> guard(TableLock());
  for (auto& entry : TheTables().ports) {
    const WorkCount& work = entry.second->work;
    // Parked loopers are left out because their items are not in the total. Work counted by
    // AddWork or WorkInHand belongs to no port, so this list can be empty while WorkInFlight is
    // not zero.
    if (!work.Parked() && work.Pending() > 0)
      busy.push_back(entry.second->name + " (" + std::to_string(work.Pending()) + ")");
  }
  return busy;
}

int32 RegisterHandler(BHandler* handler) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  int32 token = t.nextToken++;
  t.handlers[token] = handler;
  return token;
}

void UnregisterHandler(int32 token) {
  std::lock_guard<std::mutex> guard(TableLock());
  TheTables().handlers.erase(token);
}

BHandler* HandlerForToken(int32 token) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = TheTables().handlers.find(token);
  return it == TheTables().handlers.end() ? nullptr : it->second;
}

// Answers -1 for an unknown handler, and also for one whose looper is null or has no port.
int32 LooperTokenOfHandler(int32 handlerToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto it = t.handlers.find(handlerToken);
  if (it == t.handlers.end()) return -1;
  BLooper* looper = it->second->Looper();
  auto port = t.portsByLooper.find(looper);
  if (port == t.portsByLooper.end()) return -1;
  return port->second->token;
}

bool HandlerBelongsTo(int32 handlerToken, int32 looperToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto port = t.ports.find(looperToken);
  if (port == t.ports.end()) return false;
  // A negative handler token means the looper itself is the target, so its port being registered
  // is enough.
  if (handlerToken < 0) return true;
  auto it = t.handlers.find(handlerToken);
  return it != t.handlers.end() && it->second->Looper() == port->second->looper;
}

// A null answer has two meanings. If the looper is gone, *looper is left untouched, so the caller
// should set it to null beforehand. If *looper is set, there was no handler token, or the handler
// is gone or has moved to another looper.
BHandler* ResolveTarget(int32 handlerToken, int32 looperToken, BLooper** looper) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto port = t.ports.find(looperToken);
  if (port == t.ports.end()) return nullptr;
  if (looper != nullptr) *looper = port->second->looper;
  if (handlerToken < 0) return nullptr;
  auto it = t.handlers.find(handlerToken);
  if (it == t.handlers.end() || it->second->Looper() != port->second->looper) return nullptr;
  return it->second;
}

void RegisterPort(int32 looperToken, const std::shared_ptr<LooperPort>& port) {
  std::lock_guard<std::mutex> guard(TableLock());
  port->token = looperToken;
  TheTables().ports[looperToken] = port;
  TheTables().portsByLooper[port->looper] = port;
}

void UnregisterPort(int32 looperToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto it = t.ports.find(looperToken);
  if (it == t.ports.end()) return;
  // The looper's entry goes first, because its key is read from the port that the next line may
  // destroy.
  t.portsByLooper.erase(it->second->looper);
  t.ports.erase(it);
}

void NamePort(LooperPort& port, const char* name) {
  // BusyLoopers reads the names under this same lock.
  std::lock_guard<std::mutex> guard(TableLock());
  port.name = name != nullptr ? name : "";
}

std::shared_ptr<LooperPort> PortForToken(int32 looperToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = TheTables().ports.find(looperToken);
  return it == TheTables().ports.end() ? nullptr : it->second;
}

std::shared_ptr<LooperPort> PortForLooper(const BLooper* looper) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = TheTables().portsByLooper.find(looper);
  return it == TheTables().portsByLooper.end() ? nullptr : it->second;
}

BLooper* LooperForThreadId(thread_id thread) {
  std::lock_guard<std::mutex> guard(TableLock());
  for (auto& entry : TheTables().ports) {
    if (entry.second->thread.load() == thread) return entry.second->looper;
  }
  return nullptr;
}

status_t LockPort(LooperPort& port, bigtime_t timeout) {
  thread_id me = find_thread(NULL);
  // Only a thread itself stores its own id as owner, so this test is reliable without the
  // semaphore. A nested lock just raises the count.
  if (port.owner.load() == me) {
    port.count.fetch_add(1);
    return B_OK;
  }
  status_t status = timeout == B_INFINITE_TIMEOUT
                        ? acquire_sem(port.lockSem)
                        : acquire_sem_etc(port.lockSem, 1, B_RELATIVE_TIMEOUT, timeout);
  // A zero timeout on a taken lock reports B_WOULD_BLOCK; callers get B_TIMED_OUT for that too.
  // Other failures, such as a deleted semaphore, become B_BAD_VALUE.
  if (status == B_WOULD_BLOCK) status = B_TIMED_OUT;
  if (status != B_OK) return status == B_TIMED_OUT ? B_TIMED_OUT : B_BAD_VALUE;
  port.count.store(1);
  port.owner.store(me);
  return B_OK;
}

void UnlockPort(LooperPort& port) {
  if (port.owner.load() != find_thread(NULL)) return;
  // fetch_sub answers the count before the change, so 1 means the outermost unlock. After two
  // locks the first unlock sees 2 and keeps the port.
  if (port.count.fetch_sub(1) == 1) {
    // The owner is cleared before the release. Done afterwards, it could wipe out the id of the
    // thread that has just taken the lock.
    port.owner.store(-1);
    release_sem(port.lockSem);
  }
}

// Takes over the message in either case: it is queued, or deleted when the port is closed, so the
// caller must not use it afterwards. The gate is held shared, so senders do not shut each other
// out.
status_t PostToPort(LooperPort& port, BMessage* message) {
  std::shared_lock<std::shared_mutex> gate(port.gate);
  if (!port.open) {
    // The gate is let go before the delete, so the message's destructor runs outside it.
    gate.unlock();
    delete message;
    return B_BAD_VALUE;
  }
  // The message is queued before the semaphore is released, so a looper woken by it finds the
  // message there.
  port.queue->AddMessage(message);
  release_sem(port.wake);
  return B_OK;
}

}  // namespace app_private
