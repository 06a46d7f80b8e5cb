// Semaphores of the kernel kit: a count guarded by a mutex, with waiters
// served first come, first served. Ids come from a process-wide table and
// grow, so a deleted id is not reused soon.
#include "OS.h"

#include <cstring>
#include <deque>
#include <map>
#include <shared_mutex>

#include "KernelTesting.h"
#include "SemaphoreRef.h"
#include "ThreadSignals.h"
#include "private/KernelPrivate.h"

namespace kernel_private {

// A thread queued on a semaphore. Each waiter sleeps on a condition of its
// own, so that a release wakes only the first in line.
struct Waiter {
  int32 need;
  std::condition_variable condition;
};

// The table and every caller that looked the semaphore up share ownership, so the record outlives
// delete_sem() for threads still waiting on it. The id is set before the record enters the table
// and does not change afterwards, so it is read without the lock.
struct Semaphore {
  sem_id id = 0;
  std::mutex lock;
  // Guarded by the lock.
  team_id team = 0;
  char name[B_OS_NAME_LENGTH] = {};
  int32 count = 0;
  // 64 bits wide because several waiters may each ask for up to INT32_MAX units.
  int64 lacking = 0;         // units the queued waiters ask for
  // Points at Waiter objects on the stacks of the waiting threads, so each must be taken out
  // before its WaitForUnits() call returns or unwinds.
  std::deque<Waiter*> queue; // first come, first served
  thread_id latestHolder = -1;
  bool deleted = false;

  // Wakes the first waiter when the count covers what it needs. Lock held.
  void WakeFirst()
  {
    // Only the front counts, even if a later waiter could be served: with count 2, a front needing
    // 3 and a second needing 1, nobody is woken.
    if (!queue.empty() && count >= queue.front()->need)
      queue.front()->condition.notify_one();
  }
  // Lock held.
  void WakeAll()
  {
    for (Waiter* waiter : queue)
      waiter->condition.notify_all();
  }
};

namespace {

struct SemaphoreTable {
  std::shared_mutex lock;
  std::map<sem_id, std::shared_ptr<Semaphore>> semaphores;
  sem_id nextId = 1;
};

// Never destroyed: detached threads may still use it while the process exits.
SemaphoreTable& Table()
{
  static SemaphoreTable* table = new SemaphoreTable;
  return *table;
}

// The table lock is gone when this returns, so the semaphore may be deleted before the caller
// locks it. Users of the count therefore test the deleted flag again.
std::shared_ptr<Semaphore> Lookup(sem_id id)
{
  SemaphoreTable& table = Table();
  std::shared_lock<std::shared_mutex> guard(table.lock);
  auto it = table.semaphores.find(id);
  return it == table.semaphores.end() ? nullptr : it->second;
}

// The waker run by a thread that posts a kill or suspend request. Taking the semaphore's lock
// keeps the notification from falling between the target's test for requests and its sleep. The
// cookie does not tell which waiter is meant, so all wake and check for themselves.
void NotifySemaphore(void* cookie)
{
  auto* semaphore = static_cast<Semaphore*>(cookie);
  std::lock_guard<std::mutex> guard(semaphore->lock);
  semaphore->WakeAll();
}

// The slow path of acquire_sem_etc: queue up and wait for the units, the
// deadline, the deletion of the semaphore or a request to this thread.
status_t WaitForUnits(Semaphore* semaphore, Thread* self, int32 count, bigtime_t deadline)
{
  std::unique_lock<std::mutex> lock(semaphore->lock);
  Waiter waiter{count, {}};
  auto enqueue = [&] {
    semaphore->queue.push_back(&waiter);
    semaphore->lacking += count;
  };
  // Searches the whole queue, since a waiter that times out or is signalled may stand anywhere in
  // it. If a front needing 3 gives up while the count is 1, a next waiter needing 1 can go ahead
  // at once.
  auto dequeue = [&] {
    for (auto it = semaphore->queue.begin(); it != semaphore->queue.end(); ++it) {
      if (*it == &waiter) {
        semaphore->queue.erase(it);
        break;
      }
    }
    semaphore->lacking -= count;
    // The next waiter may be first in line now.
    semaphore->WakeFirst();
  };

  enqueue();
  // The order of the tests decides the result: deletion wins over everything, and units that are
  // there win over a pending request or a deadline that has just passed.
  for (;;) {
    if (semaphore->deleted) {
      dequeue();
      return B_BAD_SEM_ID;
    }
    if (semaphore->queue.front() == &waiter && semaphore->count >= count) {
      // Taken before dequeue(), whose WakeFirst() must see what is left. With count 5 and waiters
      // needing 2 and 3, the first leaves 3 and so wakes the second.
      semaphore->count -= count;
      semaphore->latestHolder = self->id;
      dequeue();
      return B_OK;
    }
    if (platform_thread_signal_pending()) {
      // A suspended waiter gives up its place and queues again when resumed.
      dequeue();
      // The check may park this thread or end it by unwinding. Parking with the lock held would
      // block every release, and unwinding destroys the waiter, which is why it has left the queue
      // by now.
      lock.unlock();
      platform_check_thread_signals();
      lock.lock();
      enqueue();
      continue;
    }
    if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline) {
      dequeue();
      return B_TIMED_OUT;
    }
    WaitUntil(waiter.condition, lock, deadline);
  }
}

}  // namespace

int32 CountSemaphores()
{
  SemaphoreTable& table = Table();
  std::shared_lock<std::shared_mutex> guard(table.lock);
  return static_cast<int32>(table.semaphores.size());
}

}  // namespace kernel_private

using namespace kernel_private;

sem_id create_sem(int32 count, const char* name)
{
  if (count < 0)
    return B_BAD_VALUE;
  auto semaphore = std::make_shared<Semaphore>();
  semaphore->team = CurrentTeam();
  semaphore->count = count;
  // Copies at most 31 characters; the zeroed array supplies the terminator.
  std::strncpy(semaphore->name, name != nullptr ? name : "unnamed semaphore", B_OS_NAME_LENGTH - 1);

  SemaphoreTable& table = Table();
  std::unique_lock<std::shared_mutex> guard(table.lock);
  if (table.semaphores.size() >= static_cast<size_t>(kMaxSemaphores))
    return B_NO_MORE_SEMS;
  for (;;) {
    // After INT32_MAX the ids start again at 1, so an id still in use has to be skipped.
    sem_id id = table.nextId;
    table.nextId = (table.nextId == INT32_MAX) ? 1 : table.nextId + 1;
    if (table.semaphores.find(id) == table.semaphores.end()) {
      semaphore->id = id;
      break;
    }
  }
  table.semaphores[semaphore->id] = semaphore;
  return semaphore->id;
}

status_t delete_sem(sem_id id)
{
  std::shared_ptr<Semaphore> semaphore;
  {
    SemaphoreTable& table = Table();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    auto it = table.semaphores.find(id);
    if (it == table.semaphores.end())
      return B_BAD_SEM_ID;
    semaphore = it->second;
    table.semaphores.erase(it);
  }
  // Threads that found the semaphore before it left the table see the flag under this lock and
  // fail with B_BAD_SEM_ID.
  std::lock_guard<std::mutex> guard(semaphore->lock);
  semaphore->deleted = true;
  semaphore->WakeAll();
  return B_OK;
}

status_t acquire_sem(sem_id id)
{
  return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
  std::shared_ptr<Semaphore> semaphore = Lookup(id);
  if (!semaphore)
    return B_BAD_SEM_ID;
  return AcquireSemaphore(semaphore.get(), count, flags, timeout);
}

// Takes the units at once if it can, else queues in WaitForUnits(). The caller must keep the
// semaphore alive for the whole call, as only a plain pointer is passed.
status_t kernel_private::AcquireSemaphore(Semaphore* semaphore, int32 count, uint32 flags, bigtime_t timeout)
{
  if (count <= 0)
    return B_BAD_VALUE;
  Thread* self = CurrentThread();
  platform_check_thread_signals();

  bigtime_t deadline = B_INFINITE_TIMEOUT;
  bool tryOnly = false;
  if ((flags & B_RELATIVE_TIMEOUT) != 0) {
    // Zero and negative timeouts both mean a single try without waiting.
    if (timeout <= 0)
      tryOnly = true;
    else
      deadline = DeadlineAfter(timeout);
  } else if ((flags & B_ABSOLUTE_TIMEOUT) != 0) {
    deadline = timeout;
  }

  {
    std::lock_guard<std::mutex> guard(semaphore->lock);
    if (semaphore->deleted)
      return B_BAD_SEM_ID;
    // A newcomer may not overtake the queue, even when the count would cover its request but not
    // the front's.
    if (semaphore->queue.empty() && semaphore->count >= count) {
      semaphore->count -= count;
      semaphore->latestHolder = self->id;
      return B_OK;
    }
    if (tryOnly)
      return B_WOULD_BLOCK;
    if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline)
      return B_TIMED_OUT;
  }

  status_t status;
  {
    // Set up before the wait and without the semaphore's lock, which the waker itself takes.
    // Whatever changed since the lock was dropped, WaitForUnits() tests again.
    WakerScope waker(&NotifySemaphore, semaphore);
    SetThreadState(self, B_THREAD_WAITING, semaphore->id);
    status = WaitForUnits(semaphore, self, count, deadline);
  }
  SetThreadState(self, B_THREAD_RUNNING, -1);
  return status;
}

status_t release_sem(sem_id id)
{
  return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
  std::shared_ptr<Semaphore> semaphore = Lookup(id);
  if (!semaphore)
    return B_BAD_SEM_ID;
  return ReleaseSemaphore(semaphore.get(), count);
}

status_t kernel_private::ReleaseSemaphore(Semaphore* semaphore, int32 count)
{
  if (count <= 0)
    return B_BAD_VALUE;
  std::lock_guard<std::mutex> guard(semaphore->lock);
  if (semaphore->deleted)
    return B_BAD_SEM_ID;
  // Written as a subtraction so that the test cannot overflow: at INT32_MAX - 1, releasing 1
  // passes and releasing 2 is refused.
  if (semaphore->count > INT32_MAX - count)
    return B_BAD_VALUE;
  semaphore->count += count;
  // Waking one is enough: each served waiter wakes the next from dequeue() while units last.
  semaphore->WakeFirst();
  return B_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
  if (count == nullptr)
    return B_BAD_VALUE;
  sem_info info;
  status_t status = get_sem_info(id, &info);
  if (status == B_OK)
    *count = info.count;
  return status;
}

status_t get_sem_info(sem_id id, sem_info* info)
{
  if (info == nullptr)
    return B_BAD_VALUE;
  std::shared_ptr<Semaphore> semaphore = Lookup(id);
  if (!semaphore)
    return B_BAD_SEM_ID;
  std::lock_guard<std::mutex> guard(semaphore->lock);
  if (semaphore->deleted)
    return B_BAD_SEM_ID;
  *info = sem_info{};
  info->sem = semaphore->id;
  info->team = semaphore->team;
  std::memcpy(info->name, semaphore->name, B_OS_NAME_LENGTH);
  // With count 1 and waiters asking for 3 and 2, this reports 1 - 5 = -4. The stored count itself
  // does not go below zero.
  int64 count = static_cast<int64>(semaphore->count) - semaphore->lacking;
  info->count = static_cast<int32>(count < INT32_MIN ? INT32_MIN : count);
  info->latest_holder = semaphore->latestHolder;
  return B_OK;
}

// Changes only the recorded team that get_sem_info() reports; acquiring and releasing do not look
// at it.
status_t platform_testing_set_sem_team(sem_id id, team_id team)
{
  std::shared_ptr<Semaphore> semaphore = Lookup(id);
  if (!semaphore)
    return B_BAD_SEM_ID;
  std::lock_guard<std::mutex> guard(semaphore->lock);
  semaphore->team = team;
  return B_OK;
}

SemaphoreRef::SemaphoreRef(sem_id id) : fRecord(Lookup(id)) {}

status_t SemaphoreRef::Acquire(int32 count, uint32 flags, bigtime_t timeout) const
{
  // The reference keeps a deleted record alive, so a late call meets its deleted flag rather than
  // freed memory.
  return fRecord ? AcquireSemaphore(fRecord.get(), count, flags, timeout) : B_BAD_SEM_ID;
}

status_t SemaphoreRef::Release(int32 count) const
{
  return fRecord ? ReleaseSemaphore(fRecord.get(), count) : B_BAD_SEM_ID;
}
