// Atomic operations, system information and the debugger call of the kernel
// kit.
#include "OS.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

#include "private/KernelPrivate.h"

namespace {

// When the layer was loaded, for system_info's boot time.
const bigtime_t kStartTime = real_time_clock_usecs();

}  // namespace

namespace {

// The atomic operations, for both widths.
template <typename T>
T AtomicAdd(volatile T* value, T addValue)
{
  // Wraps like the processor's addition instead of overflowing.
  using U = std::make_unsigned_t<T>;
  // Adding 1 to INT32_MAX stores INT32_MIN and returns INT32_MAX, the value before the addition.
  return static_cast<T>(__atomic_fetch_add(reinterpret_cast<volatile U*>(value),
                                           static_cast<U>(addValue), __ATOMIC_SEQ_CST));
}

template <typename T>
T AtomicTestAndSet(volatile T* value, T newValue, T testAgainst)
{
  // On a mismatch the builtin writes the value it found into testAgainst; on a match the two are
  // equal already. Either way the old value is returned: testing for 5 and setting 9 turns 5 into
  // 9 and returns 5, but leaves 7 alone and returns 7. The false asks for the strong form, which
  // does not fail spuriously, so a result equal to testAgainst means the store happened.
  __atomic_compare_exchange_n(value, &testAgainst, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return testAgainst;
}

}  // namespace

int32 atomic_add(vint32* value, int32 addValue)
{
  return AtomicAdd(value, addValue);
}

int32 atomic_and(vint32* value, int32 andValue)
{
  // With 6 stored and 3 given, 2 is stored and 6 returned.
  return __atomic_fetch_and(value, andValue, __ATOMIC_SEQ_CST);
}

int32 atomic_or(vint32* value, int32 orValue)
{
  return __atomic_fetch_or(value, orValue, __ATOMIC_SEQ_CST);
}

int32 atomic_set(vint32* value, int32 newValue)
{
  return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

int32 atomic_test_and_set(vint32* value, int32 newValue, int32 testAgainst)
{
  return AtomicTestAndSet(value, newValue, testAgainst);
}

int32 atomic_get(vint32* value)
{
  return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}

int64 atomic_add64(vint64* value, int64 addValue)
{
  return AtomicAdd(value, addValue);
}

int64 atomic_and64(vint64* value, int64 andValue)
{
  return __atomic_fetch_and(value, andValue, __ATOMIC_SEQ_CST);
}

int64 atomic_or64(vint64* value, int64 orValue)
{
  return __atomic_fetch_or(value, orValue, __ATOMIC_SEQ_CST);
}

int64 atomic_set64(vint64* value, int64 newValue)
{
  return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

int64 atomic_test_and_set64(vint64* value, int64 newValue, int64 testAgainst)
{
  return AtomicTestAndSet(value, newValue, testAgainst);
}

int64 atomic_get64(vint64* value)
{
  return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}

// The processors this process may run on (its affinity mask, which a
// container or taskset narrows), not every processor of the machine.
static int32 UsableProcessors()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  // Reached when the affinity mask cannot be read, for example because the kernel's mask is larger
  // than cpu_set_t. If this fails too, one processor is reported, so callers can divide by the
  // count.
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  return cpus > 0 ? static_cast<int32>(cpus) : 1;
}

status_t get_system_info(system_info* info)
{
  if (info == nullptr)
    return B_BAD_VALUE;
  *info = system_info{};
  info->boot_time = kStartTime;
  info->cpu_count = UsableProcessors();
  // Must come before CountThreads(), because a thread the layer did not spawn enters the table on
  // its first CurrentThread() call.
  kernel_private::CurrentThread();  // so that the caller counts
  info->max_threads = kernel_private::kMaxThreads;
  info->used_threads = kernel_private::CountThreads();
  info->max_sems = kernel_private::kMaxSemaphores;
  info->used_sems = kernel_private::CountSemaphores();
  info->max_teams = 1;
  info->used_teams = 1;
  long pages = sysconf(_SC_PHYS_PAGES);
  long freePages = sysconf(_SC_AVPHYS_PAGES);
  info->max_pages = pages > 0 ? pages : 0;
  // sysconf() returns -1 for a value it cannot give, and the two figures are read separately, so
  // an inconsistent pair yields 0 instead of a negative number. With 1000 pages and 300 free, 700
  // are used.
  info->used_pages = (pages > 0 && freePages >= 0 && freePages <= pages) ? pages - freePages : 0;
  return B_OK;
}

// Returns to the caller after printing. A null message still prints an empty line.
void debugger(const char* message)
{
  std::fprintf(stderr, "%s\n", message != nullptr ? message : "");
  std::fflush(stderr);
}
