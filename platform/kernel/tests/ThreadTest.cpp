// Threads of the kernel kit: suspended start, exit values, names and
// priorities, and kill and suspend requests reaching a thread through its
// blocking calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <cstring>
#include <functional>

#include "PlatformTest.h"
#include "OS.h"
#include "ThreadSignals.h"

namespace {


// Runs real threads through start, exit, suspend and kill and checks what other threads see of
// them. A BlockingCall carries one call into a spawned thread, with flags that tell a return from
// an unwinding. Tests that need a thread blocked poll StateOf first, since a request posted too
// early would be met at another point; StateOf answers 0 when the look-up fails. Records handed to
// threads live on the test's stack, so a test waits for its thread before it returns.
thread_state StateOf(thread_id thread)
{
  thread_info info;
  return get_thread_info(thread, &info) == B_OK ? info.state : thread_state(0);
}

// The number travels in the pointer itself, so the test has no storage to keep alive for the
// thread.
int32 ReturnData(void* data)
{
  return static_cast<int32>(reinterpret_cast<intptr_t>(data));
}

// The release comes before the return, so a test woken by it knows the function ran, but not that
// the thread has ended.
int32 ReleaseAndReturn(void* data)
{
  release_sem(static_cast<sem_id>(reinterpret_cast<intptr_t>(data)));
  return 7;
}

// Hands the status of the wait on as the exit value. On a semaphore nobody releases, it simply
// keeps a thread blocked.
int32 AcquireOnce(void* data)
{
  return acquire_sem(static_cast<sem_id>(reinterpret_cast<intptr_t>(data)));
}

// The value comes from exit_thread. Were that call to return, the thread would end with 1 and the
// test expecting -42 would fail.
int32 ExitEarly(void*)
{
  exit_thread(-42);
  return 1;  // never reached
}

// Set by the destructor of a local object when a killed thread unwinds.
struct UnwindProbe {
  std::atomic<bool>* flag;
  ~UnwindProbe() { flag->store(true); }
};

// The two flags together tell how a thread ended. A normal return sets both, a kill inside the
// call sets only unwound, and a kill before the start sets neither. The record must outlive the
// thread, which writes to it as it ends.
struct BlockingCall {
  std::atomic<bool> unwound{false};
  std::atomic<bool> returned{false};
  std::function<void()> call;
};

int32 RunBlockingCall(void* data)
{
  auto* blocking = static_cast<BlockingCall*>(data);
  // Built before the call, so that its destructor runs when a kill unwinds this frame.
  UnwindProbe probe{&blocking->unwound};
  blocking->call();
  blocking->returned = true;
  return 0;
}

// Spawns a thread that runs `blocking`'s call, and starts it.
thread_id StartBlockingCall(BlockingCall* blocking, const char* name)
{
  thread_id thread = spawn_thread(RunBlockingCall, name, B_NORMAL_PRIORITY, blocking);
  resume_thread(thread);
  return thread;
}

// Kills a thread that is inside `blocking`'s call: it ends with
// B_INTERRUPTED, unwinding, without returning from the call.
void ExpectKilledInsideCall(thread_id thread, const BlockingCall& blocking)
{
  EXPECT_EQ(B_OK, kill_thread(thread));
  status_t value = 0;
  // kill_thread only posts the request. The wait makes sure that the thread is gone, and only then
  // are the flags final.
  EXPECT_EQ(B_OK, wait_for_thread(thread, &value));
  EXPECT_EQ(B_INTERRUPTED, value);
  EXPECT_TRUE(blocking.unwound);
  EXPECT_FALSE(blocking.returned);
}

TEST(ThreadTest, SpawnedThreadWaitsForResume)
{
  sem_id ran = create_sem(0, "ran");
  thread_id thread = spawn_thread(ReleaseAndReturn, "starter", B_NORMAL_PRIORITY,
                                  reinterpret_cast<void*>(static_cast<intptr_t>(ran)));
  ASSERT_GT(thread, 0);
  EXPECT_EQ(B_THREAD_SUSPENDED, StateOf(thread));
  // 50 milliseconds without a release show that the function has not begun; a started thread would
  // release almost at once.
  EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(ran, 1, B_RELATIVE_TIMEOUT, 50000));

  EXPECT_EQ(B_OK, resume_thread(thread));
  EXPECT_EQ(B_OK, acquire_sem(ran));
  status_t exitValue = 0;
  EXPECT_EQ(B_OK, wait_for_thread(thread, &exitValue));
  EXPECT_EQ(7, exitValue);
  delete_sem(ran);
}

TEST(ThreadTest, ExitValues)
{
  thread_id returning = spawn_thread(ReturnData, "returning", B_NORMAL_PRIORITY, reinterpret_cast<void*>(1234));
  thread_id exiting = spawn_thread(ExitEarly, "exiting", B_NORMAL_PRIORITY, nullptr);
  resume_thread(returning);
  resume_thread(exiting);
  status_t value = 0;
  EXPECT_EQ(B_OK, wait_for_thread(returning, &value));
  EXPECT_EQ(1234, value);
  EXPECT_EQ(B_OK, wait_for_thread(exiting, &value));
  EXPECT_EQ(-42, value);

  // The exit value has been collected: the id is gone.
  EXPECT_EQ(B_BAD_THREAD_ID, wait_for_thread(returning, &value));
  EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(returning));
}

TEST(ThreadTest, LateWaitStillGetsTheExitValue)
{
  sem_id ran = create_sem(0, "ran");
  thread_id thread = spawn_thread(ReleaseAndReturn, "late", B_NORMAL_PRIORITY,
                                  reinterpret_cast<void*>(static_cast<intptr_t>(ran)));
  resume_thread(thread);
  acquire_sem(ran);
  // The thread ends on its own; its id is no longer a live thread.
  ASSERT_TRUE(WaitForCondition([&] { thread_info info; return get_thread_info(thread, &info) != B_OK; }));
  status_t value = 0;
  // The exit value outlasts the thread and is kept until a wait collects it.
  EXPECT_EQ(B_OK, wait_for_thread(thread, &value));
  EXPECT_EQ(7, value);
  delete_sem(ran);
}

TEST(ThreadTest, WaitStartsAThreadNobodyResumed)
{
  thread_id thread = spawn_thread(ReturnData, "never resumed", B_NORMAL_PRIORITY, reinterpret_cast<void*>(5));
  status_t value = 0;
  // Nobody called resume_thread, so the wait must start the thread itself or it would block
  // forever.
  EXPECT_EQ(B_OK, wait_for_thread(thread, &value));
  EXPECT_EQ(5, value);
}

TEST(ThreadTest, BadArgumentsAndIds)
{
  EXPECT_EQ(B_BAD_VALUE, spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr));
  EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(-5));
  EXPECT_EQ(B_BAD_THREAD_ID, kill_thread(0));
  EXPECT_EQ(B_BAD_THREAD_ID, suspend_thread(999999));
  thread_info info;
  EXPECT_EQ(B_BAD_THREAD_ID, get_thread_info(-1, &info));
  // A thread waiting for itself could never finish, so the call is refused instead of blocking.
  EXPECT_EQ(B_DONT_DO_THAT, wait_for_thread(find_thread(nullptr), nullptr));
}

TEST(ThreadTest, IdentityNamesAndPriorities)
{
  thread_id self = find_thread(nullptr);
  EXPECT_GT(self, 0);
  EXPECT_EQ(self, find_thread(nullptr));

  thread_id thread = spawn_thread(ReturnData, "a rather long thread name beyond limits", B_LOW_PRIORITY, nullptr);
  thread_info info;
  ASSERT_EQ(B_OK, get_thread_info(thread, &info));
  EXPECT_EQ(thread, info.thread);
  EXPECT_EQ(static_cast<team_id>(getpid()), info.team);
  // The name is cut to leave room for the terminating null.
  EXPECT_EQ(B_OS_NAME_LENGTH - 1, static_cast<int>(strlen(info.name)));
  EXPECT_EQ(B_LOW_PRIORITY, info.priority);

  EXPECT_EQ(B_OK, rename_thread(thread, "renamed worker"));
  EXPECT_EQ(thread, find_thread("renamed worker"));
  EXPECT_EQ(B_NAME_NOT_FOUND, find_thread("no thread has this name"));
  EXPECT_EQ(B_LOW_PRIORITY, set_thread_priority(thread, B_DISPLAY_PRIORITY));
  ASSERT_EQ(B_OK, get_thread_info(thread, &info));
  EXPECT_EQ(B_DISPLAY_PRIORITY, info.priority);
  // Priorities out of range are clamped.
  set_thread_priority(thread, 1000);
  // set_thread_priority returns the previous priority, so each call reveals how the one before was
  // clamped: 1000 became B_REAL_TIME_PRIORITY, and -4 became B_LOWEST_ACTIVE_PRIORITY.
  EXPECT_EQ(B_REAL_TIME_PRIORITY, set_thread_priority(thread, -4));
  EXPECT_EQ(B_LOWEST_ACTIVE_PRIORITY, set_thread_priority(thread, B_NORMAL_PRIORITY));

  // The thread was never resumed; this wait starts it, lets it finish and collects it.
  EXPECT_EQ(B_OK, wait_for_thread(thread, nullptr));
}

TEST(ThreadTest, ResumeOfARunningThreadIsRefused)
{
  sem_id gate = create_sem(0, "gate");
  BlockingCall blocking;
  blocking.call = [gate] { acquire_sem(gate); };
  thread_id thread = StartBlockingCall(&blocking, "blocked");
  // The thread must be blocked, not just started, before the resume. A blocked thread is not a
  // suspended one, so the resume is refused.
  ASSERT_TRUE(WaitForCondition([&] { return StateOf(thread) == B_THREAD_WAITING; }));
  EXPECT_EQ(B_BAD_THREAD_STATE, resume_thread(thread));
  release_sem(gate);
  EXPECT_EQ(B_OK, wait_for_thread(thread, nullptr));
  EXPECT_TRUE(blocking.returned);
  delete_sem(gate);
}

TEST(ThreadTest, KillBeforeStartSkipsTheFunction)
{
  BlockingCall blocking;
  blocking.call = [] {};
  thread_id thread = spawn_thread(RunBlockingCall, "killed early", B_NORMAL_PRIORITY, &blocking);
  EXPECT_EQ(B_OK, kill_thread(thread));
  status_t value = 0;
  EXPECT_EQ(B_OK, wait_for_thread(thread, &value));
  EXPECT_EQ(B_INTERRUPTED, value);
  EXPECT_FALSE(blocking.returned);
  // The probe lives inside RunBlockingCall, so an unset flag proves that the function was never
  // entered.
  EXPECT_FALSE(blocking.unwound);
}

// Each blocking call of the layer is a place where a kill ends the thread:
// the thread unwinds (its local objects are destroyed) and never returns
// from the call.
class KillThroughBlockingCall : public ::testing::TestWithParam<const char*> {};

// Runs once for each name in the list below. A name without a branch of its own falls through to
// the platform_wait_for_fd case, so a new name needs its branch here too.
TEST_P(KillThroughBlockingCall, EndsTheThreadThere)
{
  std::string which = GetParam();
  sem_id never = create_sem(0, "never released");
  // A thread that stays blocked, for the wait_for_thread case.
  thread_id parked = spawn_thread(AcquireOnce, "parked", B_NORMAL_PRIORITY,
                                  reinterpret_cast<void*>(static_cast<intptr_t>(never)));
  resume_thread(parked);
  int pipeFds[2];
  ASSERT_EQ(0, pipe(pipeFds));

  BlockingCall blocking;
  // Only snooze reports another state, because snooze_until marks the thread asleep.
  thread_state blockedState = B_THREAD_WAITING;
  if (which == "acquire_sem") {
    blocking.call = [never] { acquire_sem(never); };
  } else if (which == "acquire_sem_etc") {
    // 3600000000 microseconds are one hour, far longer than the test, so only the kill can end the
    // wait.
    blocking.call = [never] { acquire_sem_etc(never, 1, B_RELATIVE_TIMEOUT, 3600000000LL); };
  } else if (which == "snooze") {
    blocking.call = [] { snooze(3600000000LL); };
    blockedState = B_THREAD_ASLEEP;
  } else if (which == "wait_for_thread") {
    blocking.call = [parked] { wait_for_thread(parked, nullptr); };
  } else {
    // Nothing is written to the pipe, and its write end stays open: closing it would report a
    // hang-up and end the wait early.
    blocking.call = [&pipeFds] { platform_wait_for_fd(pipeFds[0], POLLIN, B_INFINITE_TIMEOUT, nullptr); };
  }

  thread_id thread = StartBlockingCall(&blocking, "blocker");
  ASSERT_TRUE(WaitForCondition([&] { return StateOf(thread) == blockedState; }));

  ExpectKilledInsideCall(thread, blocking);

  // The blocked thread has already been collected, so the descriptors and the semaphore can go
  // once the parked thread has ended too.
  kill_thread(parked);
  wait_for_thread(parked, nullptr);
  close(pipeFds[0]);
  close(pipeFds[1]);
  delete_sem(never);
}

INSTANTIATE_TEST_SUITE_P(Calls, KillThroughBlockingCall,
                         ::testing::Values("acquire_sem", "acquire_sem_etc", "snooze", "wait_for_thread",
                                           "platform_wait_for_fd"));

// A worker that takes one unit of work at a time and reports each one done.
struct Worker {
  // Both semaphores exist before a thread gets the record. The destructor deletes them, so the
  // thread must have ended by then.
  sem_id work = create_sem(0, "work");
  sem_id done = create_sem(0, "done");
  std::atomic<int32> finished{0};
  ~Worker()
  {
    delete_sem(work);
    delete_sem(done);
  }
};

int32 WorkLoop(void* data)
{
  auto* worker = static_cast<Worker*>(data);
  // Deleting the work semaphore makes the acquire fail, which is how the loop is told to stop.
  while (acquire_sem(worker->work) == B_OK) {
    // Counted before done is released, so a test that acquired done finds its unit in finished.
    worker->finished++;
    release_sem(worker->done);
  }
  return 0;
}

TEST(ThreadTest, SuspendTakesEffectInABlockingCallAndResumeGoesOn)
{
  Worker worker;
  thread_id thread = spawn_thread(WorkLoop, "worker", B_NORMAL_PRIORITY, &worker);
  resume_thread(thread);
  ASSERT_TRUE(WaitForCondition([&] { return StateOf(thread) == B_THREAD_WAITING; }));

  EXPECT_EQ(B_OK, suspend_thread(thread));
  ASSERT_TRUE(WaitForCondition([&] { return StateOf(thread) == B_THREAD_SUSPENDED; }));
  // A suspended thread takes no work: the unit stays on the semaphore.
  release_sem(worker.work);
  int32 count = 0;
  get_sem_count(worker.work, &count);
  // The suspended worker has left the queue. Were it still waiting, the count would have gone from
  // -1 to 0 and the unit would be the worker's.
  EXPECT_EQ(1, count);
  EXPECT_EQ(0, worker.finished);

  EXPECT_EQ(B_OK, resume_thread(thread));
  EXPECT_EQ(B_OK, acquire_sem(worker.done));
  EXPECT_EQ(1, worker.finished);

  // Deleting the semaphore ends the loop.
  delete_sem(worker.work);
  // Keeps the destructor from deleting the same id a second time.
  worker.work = -1;
  EXPECT_EQ(B_OK, wait_for_thread(thread, nullptr));
}

TEST(ThreadTest, ThreadSuspendsItselfUntilResumed)
{
  BlockingCall blocking;
  blocking.call = [] { suspend_thread(find_thread(nullptr)); };
  thread_id thread = StartBlockingCall(&blocking, "self suspender");
  ASSERT_TRUE(WaitForCondition([&] { return StateOf(thread) == B_THREAD_SUSPENDED; }));
  // The thread is parked inside suspend_thread itself; the call returns only after the resume.
  EXPECT_FALSE(blocking.returned);
  EXPECT_EQ(B_OK, resume_thread(thread));
  EXPECT_EQ(B_OK, wait_for_thread(thread, nullptr));
  EXPECT_TRUE(blocking.returned);
}

TEST(ThreadTest, KillReachesASuspendedThread)
{
  BlockingCall blocking;
  blocking.call = [] { suspend_thread(find_thread(nullptr)); };
  thread_id thread = StartBlockingCall(&blocking, "suspended victim");
  ASSERT_TRUE(WaitForCondition([&] { return StateOf(thread) == B_THREAD_SUSPENDED; }));
  // No resume comes first: the kill alone must wake the parked thread and unwind it out of
  // suspend_thread.
  ExpectKilledInsideCall(thread, blocking);
}

TEST(ThreadTest, FdWaitReportsReadinessAndTimeouts)
{
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  int16 revents = 0;
  // A timeout of 0 only asks for the present state and answers B_WOULD_BLOCK; B_TIMED_OUT is kept
  // for a wait that really took place.
  EXPECT_EQ(B_WOULD_BLOCK, platform_wait_for_fd(fds[0], POLLIN, 0, &revents));
  EXPECT_EQ(B_TIMED_OUT, platform_wait_for_fd(fds[0], POLLIN, 20000, &revents));
  ASSERT_EQ(1, write(fds[1], "x", 1));
  EXPECT_EQ(B_OK, platform_wait_for_fd(fds[0], POLLIN, B_INFINITE_TIMEOUT, &revents));
  EXPECT_TRUE(revents & POLLIN);
  EXPECT_EQ(B_BAD_VALUE, platform_wait_for_fd(-1, POLLIN, 0, nullptr));
  close(fds[0]);
  close(fds[1]);
}

// A kit's own condition-variable wait becomes a cancellation point through a
// registered waker.
struct KitQueue {
  // The mutex guards ready, which no test sets, so only a kill ends the wait. The atomic flags are
  // read without the mutex.
  std::mutex mutex;
  std::condition_variable condition;
  bool ready = false;
  std::atomic<bool> entered{false};
  std::atomic<bool> unwound{false};
};

// Runs on the thread that posts the request. Taking the mutex keeps the notification from falling
// between the waiter's test for a pending request and its wait, where it would be lost and the
// waiter would sleep on.
void WakeKitQueue(void* cookie)
{
  auto* queue = static_cast<KitQueue*>(cookie);
  std::lock_guard<std::mutex> guard(queue->mutex);
  queue->condition.notify_all();
}

int32 WaitOnKitQueue(void* data)
{
  auto* queue = static_cast<KitQueue*>(data);
  UnwindProbe probe{&queue->unwound};
  queue->entered = true;
  platform_register_thread_waker(WakeKitQueue, queue);
  std::unique_lock<std::mutex> lock(queue->mutex);
  while (!queue->ready) {
    if (platform_thread_signal_pending()) {
      // The mutex is released first because the check may park this thread, and a later resume or
      // kill may call the waker, which needs that mutex. The continue then tests ready afresh, as
      // it may have changed meanwhile.
      lock.unlock();
      platform_check_thread_signals();
      lock.lock();
      continue;
    }
    queue->condition.wait(lock);
  }
  // Unregistering waits for a waker call in progress. With the mutex still held, that call could
  // never finish and both threads would hang.
  lock.unlock();
  platform_unregister_thread_waker();
  return 1;
}

TEST(ThreadTest, WakerMakesAKitWaitACancellationPoint)
{
  KitQueue queue;
  thread_id thread = spawn_thread(WaitOnKitQueue, "kit waiter", B_NORMAL_PRIORITY, &queue);
  resume_thread(thread);
  // entered is set before the waker is registered, so the suspend request may arrive before the
  // wait or during it. The pending test catches the first case and the waker the second.
  ASSERT_TRUE(WaitForCondition([&] { return queue.entered.load(); }));
  // Suspend and resume first: the wait goes on afterwards.
  ASSERT_EQ(B_OK, suspend_thread(thread));
  ASSERT_TRUE(WaitForCondition([&] { return StateOf(thread) == B_THREAD_SUSPENDED; }));
  ASSERT_EQ(B_OK, resume_thread(thread));
  // Sent without waiting for the thread to go on, so it may find the thread still parked or back
  // in its wait; either way it must end with B_INTERRUPTED.
  EXPECT_EQ(B_OK, kill_thread(thread));
  status_t value = 0;
  EXPECT_EQ(B_OK, wait_for_thread(thread, &value));
  EXPECT_EQ(B_INTERRUPTED, value);
  EXPECT_TRUE(queue.unwound);
}

}  // namespace
