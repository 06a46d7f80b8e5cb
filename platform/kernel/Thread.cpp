// Threads of the kernel kit over pthreads, with the cancellation points
// through which kill_thread() and suspend_thread() reach another thread.
//
// A spawned thread parks at its start until resume_thread(). A request to
// kill or suspend another thread sets a flag in its record, wakes whatever
// the target waits on (its own condition, or the waker its current wait has
// registered), and the target acts on it in platform_check_thread_signals():
// it parks there until resumed, or ends with pthread_exit(), which unwinds its
// stack so that scoped objects are destroyed and locks released.
#include "OS.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "KernelTesting.h"
#include "ThreadSignals.h"
#include "private/KernelPrivate.h"

namespace kernel_private {
namespace {

// Dead threads nobody has waited for yet keep their exit value this long
// (counted in later deaths), so that a late wait_for_thread still gets it.
constexpr size_t kMaxUnwaitedDead = 1024;

struct ThreadTable {
  std::mutex lock;
  std::map<thread_id, std::shared_ptr<Thread>> threads;  // live, and dead ones not waited for
  std::deque<thread_id> dead;                            // oldest first
  thread_id nextId = 1;
  int32 live = 0;
};

// Never destroyed: detached threads may still finish while the process exits.
ThreadTable& Table()
{
  static ThreadTable* table = new ThreadTable;
  return *table;
}

void CopyName(char* target, const char* name)
{
  std::strncpy(target, name, B_OS_NAME_LENGTH - 1);
  target[B_OS_NAME_LENGTH - 1] = '\0';
}

int32 ClampPriority(int32 priority)
{
  return std::min<int32>(std::max<int32>(priority, B_LOWEST_ACTIVE_PRIORITY), B_REAL_TIME_PRIORITY);
}

// Ids grow and wrap after the largest int32, so a dead id is not seen again soon.
thread_id AllocateId(ThreadTable& table)
{
  for (;;) {
    thread_id id = table.nextId;
    table.nextId = (table.nextId == INT32_MAX) ? 1 : table.nextId + 1;
    if (table.threads.find(id) == table.threads.end())
      return id;
  }
}

std::shared_ptr<Thread> Lookup(thread_id id)
{
  ThreadTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.threads.find(id);
  return it == table.threads.end() ? nullptr : it->second;
}

void FinishThread(const std::shared_ptr<Thread>& thread)
{
  {
    std::lock_guard<std::mutex> guard(thread->lock);
    thread->exited = true;
    thread->waker = nullptr;
    thread->condition.notify_all();
  }
  ThreadTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.live--;
  if (thread->adopted) {
    table.threads.erase(thread->id);
    return;
  }
  table.dead.push_back(thread->id);
  while (table.dead.size() > kMaxUnwaitedDead) {
    table.threads.erase(table.dead.front());
    table.dead.pop_front();
  }
}

// Set once the slot is destroyed. Destructors of static objects still run on
// the main thread after its thread-local objects are gone (a process-wide
// registry's lock asks who is calling), so a late caller gets a record of
// its own that lives on.
thread_local bool tSlotGone = false;
thread_local Thread* tLateThread = nullptr;

// The calling thread's record. Threads the layer did not spawn are adopted
// on first use and leave the table when they end.
struct CurrentSlot {
  std::shared_ptr<Thread> thread;
  ~CurrentSlot()
  {
    tSlotGone = true;
    if (thread && thread->adopted) {
      {
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->exitValue = B_OK;
      }
      FinishThread(thread);
    }
  }
};
thread_local CurrentSlot tCurrent;

// Waits until no waker call runs, then sets the waker. Lock held by caller.
void SetWaker(Thread* thread, std::unique_lock<std::mutex>& lock, platform_thread_waker waker,
              void* cookie)
{
  thread->condition.wait(lock, [thread] { return thread->wakerCalls == 0; });
  thread->waker = waker;
  thread->wakerCookie = cookie;
}

// Posts a kill or suspend request and wakes the target's current wait; a
// thread that posts to itself acts on the request at once.
status_t PostRequest(Thread* thread, std::atomic<bool> Thread::*request)
{
  {
    std::unique_lock<std::mutex> lock(thread->lock);
    if (thread->exited)
      return B_BAD_THREAD_ID;
    (thread->*request).store(true);
    thread->condition.notify_all();
    if (thread->waker != nullptr) {
      platform_thread_waker waker = thread->waker;
      void* cookie = thread->wakerCookie;
      thread->wakerCalls++;
      lock.unlock();
      waker(cookie);
      lock.lock();
      if (--thread->wakerCalls == 0)
        thread->condition.notify_all();
    }
  }
  if (thread == CurrentThread())
    platform_check_thread_signals();
  return B_OK;
}

struct StartArgument {
  std::shared_ptr<Thread> thread;
};

void* ThreadMain(void* argument)
{
  auto* start = static_cast<StartArgument*>(argument);
  std::shared_ptr<Thread> thread = std::move(start->thread);
  delete start;
  tCurrent.thread = thread;

  // Runs on return and when pthread_exit() unwinds the thread.
  struct Finisher {
    std::shared_ptr<Thread> thread;
    ~Finisher() { FinishThread(thread); }
  } finisher{thread};

  char shortName[16];
  {
    std::unique_lock<std::mutex> lock(thread->lock);
    thread->condition.wait(lock, [&] { return thread->started || thread->killRequested.load(); });
    std::strncpy(shortName, thread->name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
  }
  pthread_setname_np(pthread_self(), shortName);

  // A thread killed before it started never runs its function.
  platform_check_thread_signals();
  status_t result = thread->func(thread->data);
  std::lock_guard<std::mutex> guard(thread->lock);
  thread->exitValue = result;
  return nullptr;
}

void NotifyThreadCondition(void* cookie)
{
  auto* thread = static_cast<Thread*>(cookie);
  std::lock_guard<std::mutex> guard(thread->lock);
  thread->condition.notify_all();
}

}  // namespace

Thread* CurrentThread()
{
  if (tSlotGone) {
    if (tLateThread == nullptr) {
      // Kept alive by the table, which is never destroyed.
      std::shared_ptr<Thread> late = std::make_shared<Thread>();
      Thread* thread = late.get();
      thread->adopted = true;
      thread->started = true;
      thread->state = B_THREAD_RUNNING;
      thread->team = CurrentTeam();
      CopyName(thread->name, "thread");
      ThreadTable& table = Table();
      std::lock_guard<std::mutex> guard(table.lock);
      thread->id = AllocateId(table);
      table.threads[thread->id] = late;
      table.live++;
      tLateThread = thread;
    }
    return tLateThread;
  }
  if (tCurrent.thread)
    return tCurrent.thread.get();
  auto thread = std::make_shared<Thread>();
  thread->adopted = true;
  thread->started = true;
  thread->state = B_THREAD_RUNNING;
  thread->team = CurrentTeam();
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
    std::strcpy(name, "thread");
  CopyName(thread->name, name);
  ThreadTable& table = Table();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    thread->id = AllocateId(table);
    table.threads[thread->id] = thread;
    table.live++;
  }
  tCurrent.thread = thread;
  return thread.get();
}

team_id CurrentTeam()
{
  return static_cast<team_id>(getpid());
}

void SetThreadState(Thread* thread, thread_state state, sem_id sem)
{
  std::lock_guard<std::mutex> guard(thread->lock);
  thread->state = state;
  thread->waitingOn = sem;
}

int32 CountThreads()
{
  ThreadTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.live;
}

}  // namespace kernel_private

using namespace kernel_private;

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
  if (func == nullptr)
    return B_BAD_VALUE;
  auto thread = std::make_shared<Thread>();
  thread->func = func;
  thread->data = data;
  thread->team = CurrentTeam();
  thread->priority = ClampPriority(priority);
  CopyName(thread->name, name != nullptr ? name : "unnamed thread");

  ThreadTable& table = Table();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.live >= kMaxThreads)
      return B_NO_MORE_THREADS;
    thread->id = AllocateId(table);
    table.threads[thread->id] = thread;
    table.live++;
  }

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* start = new StartArgument{thread};
  pthread_t handle;
  int error = pthread_create(&handle, &attributes, ThreadMain, start);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete start;
    std::lock_guard<std::mutex> guard(table.lock);
    table.threads.erase(thread->id);
    table.live--;
    return B_NO_MORE_THREADS;
  }
  return thread->id;
}

status_t resume_thread(thread_id id)
{
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  std::lock_guard<std::mutex> guard(thread->lock);
  if (thread->exited)
    return B_BAD_THREAD_ID;
  if (!thread->started) {
    thread->started = true;
    thread->state = B_THREAD_RUNNING;
  } else if (thread->suspendRequested) {
    thread->suspendRequested = false;
  } else {
    return B_BAD_THREAD_STATE;
  }
  thread->condition.notify_all();
  return B_OK;
}

status_t suspend_thread(thread_id id)
{
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  {
    std::lock_guard<std::mutex> guard(thread->lock);
    if (thread->exited)
      return B_BAD_THREAD_ID;
    // A thread that has not started is suspended already.
    if (!thread->started)
      return B_OK;
  }
  return PostRequest(thread.get(), &Thread::suspendRequested);
}

status_t kill_thread(thread_id id)
{
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  return PostRequest(thread.get(), &Thread::killRequested);
}

void exit_thread(status_t status)
{
  Thread* self = CurrentThread();
  {
    std::unique_lock<std::mutex> lock(self->lock);
    SetWaker(self, lock, nullptr, nullptr);
    self->exitValue = status;
  }
  if (self->adopted) {
    // The slot's destructor would report B_OK; keep the given value.
    std::shared_ptr<Thread> keep = tCurrent.thread;
    tCurrent.thread.reset();
    FinishThread(keep);
  }
  pthread_exit(nullptr);
}

status_t wait_for_thread(thread_id id, status_t* exitValue)
{
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  Thread* self = CurrentThread();
  if (thread.get() == self)
    return B_DONT_DO_THAT;
  platform_check_thread_signals();

  status_t value;
  {
    WakerScope waker(&NotifyThreadCondition, thread.get());
    SetThreadState(self, B_THREAD_WAITING, -1);
    std::unique_lock<std::mutex> lock(thread->lock);
    if (!thread->started && !thread->exited) {
      thread->started = true;
      thread->state = B_THREAD_RUNNING;
      thread->condition.notify_all();
    }
    while (!thread->exited) {
      if (platform_thread_signal_pending()) {
        lock.unlock();
        platform_check_thread_signals();
        lock.lock();
        continue;
      }
      thread->condition.wait(lock);
    }
    value = thread->exitValue;
  }
  SetThreadState(self, B_THREAD_RUNNING, -1);

  // The exit value has been collected: forget the thread.
  ThreadTable& table = Table();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.threads.find(id);
    if (it != table.threads.end() && it->second == thread)
      table.threads.erase(it);
  }
  if (exitValue != nullptr)
    *exitValue = value;
  return B_OK;
}

thread_id find_thread(const char* name)
{
  if (name == nullptr)
    return CurrentThread()->id;
  ThreadTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  for (auto& entry : table.threads) {
    Thread* thread = entry.second.get();
    std::lock_guard<std::mutex> threadGuard(thread->lock);
    if (!thread->exited && std::strncmp(thread->name, name, B_OS_NAME_LENGTH - 1) == 0)
      return thread->id;
  }
  return B_NAME_NOT_FOUND;
}

status_t rename_thread(thread_id id, const char* newName)
{
  if (newName == nullptr)
    return B_BAD_VALUE;
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  std::lock_guard<std::mutex> guard(thread->lock);
  if (thread->exited)
    return B_BAD_THREAD_ID;
  CopyName(thread->name, newName);
  return B_OK;
}

int32 set_thread_priority(thread_id id, int32 newPriority)
{
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  std::lock_guard<std::mutex> guard(thread->lock);
  if (thread->exited)
    return B_BAD_THREAD_ID;
  int32 old = thread->priority;
  thread->priority = ClampPriority(newPriority);
  return old;
}

status_t get_thread_info(thread_id id, thread_info* info)
{
  if (info == nullptr)
    return B_BAD_VALUE;
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  std::lock_guard<std::mutex> guard(thread->lock);
  if (thread->exited)
    return B_BAD_THREAD_ID;
  *info = thread_info{};
  info->thread = thread->id;
  info->team = thread->team;
  std::memcpy(info->name, thread->name, B_OS_NAME_LENGTH);
  info->state = thread->state;
  info->priority = thread->priority;
  info->sem = thread->waitingOn;
  return B_OK;
}

status_t platform_check_thread_signals(void)
{
  Thread* self = CurrentThread();
  if (!self->killRequested && !self->suspendRequested)
    return B_OK;
  std::unique_lock<std::mutex> lock(self->lock);
  for (;;) {
    if (self->killRequested) {
      // The waker's cookie may live in a frame about to unwind.
      SetWaker(self, lock, nullptr, nullptr);
      self->exitValue = B_INTERRUPTED;
      lock.unlock();
      if (self->adopted) {
        std::shared_ptr<Thread> keep = tCurrent.thread;
        tCurrent.thread.reset();
        FinishThread(keep);
      }
      pthread_exit(nullptr);
    }
    if (!self->suspendRequested)
      return B_OK;
    thread_state state = self->state;
    sem_id sem = self->waitingOn;
    self->state = B_THREAD_SUSPENDED;
    self->condition.wait(lock, [self] { return self->killRequested || !self->suspendRequested; });
    self->state = state;
    self->waitingOn = sem;
  }
}

bool platform_thread_signal_pending(void)
{
  Thread* self = CurrentThread();
  return self->killRequested.load() || self->suspendRequested.load();
}

void platform_register_thread_waker(platform_thread_waker waker, void* cookie)
{
  Thread* self = CurrentThread();
  std::unique_lock<std::mutex> lock(self->lock);
  SetWaker(self, lock, waker, cookie);
}

void platform_unregister_thread_waker(void)
{
  Thread* self = CurrentThread();
  std::unique_lock<std::mutex> lock(self->lock);
  SetWaker(self, lock, nullptr, nullptr);
}

status_t platform_testing_set_thread_team(thread_id id, team_id team)
{
  std::shared_ptr<Thread> thread = Lookup(id);
  if (!thread)
    return B_BAD_THREAD_ID;
  std::lock_guard<std::mutex> guard(thread->lock);
  thread->team = team;
  return B_OK;
}
