// Atomic operations, clocks, system information and the debugger call of the
// kernel kit.
#include <gtest/gtest.h>

#include <sched.h>

#include <ctime>

#include "OS.h"

namespace {

// Checks the atomic calls, the clocks, the system information and the debugger call through the
// kit's public interface, with real threads and real time. The atomic cases chain each operation
// onto the value the one before left behind, so a wrong store fails the next expectation. The
// system case compares two snapshots around one change, so nothing else in the process may create
// or delete a semaphore meanwhile.
TEST(AtomicTest, OperationsReturnThePreviousValue)
{
  vint32 value = 10;
  EXPECT_EQ(10, atomic_add(&value, 5));
  EXPECT_EQ(15, atomic_and(&value, 0x6));
  EXPECT_EQ(6, atomic_or(&value, 0x9));
  EXPECT_EQ(15, atomic_set(&value, -3));
  EXPECT_EQ(-3, atomic_get(&value));
  // The new value comes before the expected one: 8 is stored only over -3. Both calls return -3,
  // so a caller learns of a match by comparing the result with what it expected.
  EXPECT_EQ(-3, atomic_test_and_set(&value, 8, 99));  // no match: unchanged
  EXPECT_EQ(-3, atomic_test_and_set(&value, 8, -3));
  EXPECT_EQ(8, atomic_get(&value));

  value = INT32_MAX;  // wraps like the processor's addition
  EXPECT_EQ(INT32_MAX, atomic_add(&value, 1));
  EXPECT_EQ(INT32_MIN, atomic_get(&value));

  vint64 wide = 1LL << 40;
  EXPECT_EQ(1LL << 40, atomic_add64(&wide, 1));
  EXPECT_EQ((1LL << 40) + 1, atomic_and64(&wide, 1LL << 40));
  EXPECT_EQ(1LL << 40, atomic_or64(&wide, 3));
  EXPECT_EQ((1LL << 40) | 3, atomic_set64(&wide, -1));
  EXPECT_EQ(-1, atomic_test_and_set64(&wide, 4, -1));
  EXPECT_EQ(4, atomic_get64(&wide));
}

int32 AddMany(void* data)
{
  for (int i = 0; i < 100000; i++)
    atomic_add(static_cast<vint32*>(data), 1);
  return 0;
}

TEST(AtomicTest, AdditionsFromManyThreadsAreNotLost)
{
  vint32 counter = 0;
  thread_id threads[4];
  for (thread_id& thread : threads) {
    // The cast drops volatile so that the address fits the void* parameter; AddMany puts it back.
    thread = spawn_thread(AddMany, "adder", B_NORMAL_PRIORITY, const_cast<int32*>(&counter));
    resume_thread(thread);
  }
  for (thread_id thread : threads)
    wait_for_thread(thread, nullptr);
  EXPECT_EQ(400000, atomic_get(&counter));
}

TEST(TimeTest, ClocksAndSnooze)
{
  bigtime_t before = system_time();
  EXPECT_EQ(B_OK, snooze(20000));
  bigtime_t after = system_time();
  EXPECT_GE(after - before, 20000);

  EXPECT_EQ(B_OK, snooze_until(after + 10000, B_SYSTEM_TIMEBASE));
  EXPECT_GE(system_time(), after + 10000);
  EXPECT_EQ(B_OK, snooze(0));
  // A deadline already past returns at once instead of sleeping.
  EXPECT_EQ(B_OK, snooze_until(0, B_SYSTEM_TIMEBASE));

  std::time_t now = std::time(nullptr);
  EXPECT_LE(std::llabs(static_cast<long long>(real_time_clock()) - now), 2);
  EXPECT_LE(std::llabs(real_time_clock_usecs() / 1000000 - now), 2);
}

TEST(SystemTest, InfoAndDebugger)
{
  system_info info;
  ASSERT_EQ(B_OK, get_system_info(&info));
  EXPECT_GE(info.cpu_count, 1);
  EXPECT_GE(info.used_threads, 1);
  EXPECT_LE(info.boot_time, real_time_clock_usecs());
  EXPECT_EQ(B_BAD_VALUE, get_system_info(nullptr));

  sem_id sem = create_sem(0, "counted");
  system_info more;
  get_system_info(&more);
  EXPECT_EQ(info.used_sems + 1, more.used_sems);
  delete_sem(sem);

  // The processors this process may use, not those of the machine.
  cpu_set_t saved;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof(saved), &saved));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) first++;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // Narrows the calling thread to one processor for a single query. The earlier snapshot in info
  // was taken under the full mask, so that one must match CPU_COUNT(&saved).
  ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
  system_info narrowed;
  get_system_info(&narrowed);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof(saved), &saved));
  EXPECT_EQ(1, narrowed.cpu_count);
  EXPECT_EQ(CPU_COUNT(&saved), info.cpu_count);

  testing::internal::CaptureStderr();
  debugger("Lock failed.");
  EXPECT_EQ("Lock failed.\n", testing::internal::GetCapturedStderr());
}

}  // namespace
