// The kernel kit: threads, semaphores, atomic operations, time and system
// information, implemented over pthreads for the programs of the suite.
//
// Threads are created suspended and start on resume_thread(). Every blocking
// call of this kit (semaphore waits, snooze, wait_for_thread) is a point where
// a pending kill_thread() or suspend_thread() of the calling thread takes
// effect; other kits reach the same points through ThreadSignals.h.
#ifndef PLATFORM_OS_H
#define PLATFORM_OS_H

#include "SupportDefs.h"

typedef int32 thread_id;
typedef int32 sem_id;
typedef int32 team_id;
typedef int32 area_id;
typedef int32 port_id;

enum { B_OS_NAME_LENGTH = 32 };

// --- Threads ---------------------------------------------------------------

typedef int32 (*thread_func)(void* data);
typedef thread_func thread_entry;

enum {
  B_IDLE_PRIORITY = 0,
  B_LOWEST_ACTIVE_PRIORITY = 1,
  B_LOW_PRIORITY = 5,
  B_NORMAL_PRIORITY = 10,
  B_DISPLAY_PRIORITY = 15,
  B_URGENT_DISPLAY_PRIORITY = 20,
  B_REAL_TIME_DISPLAY_PRIORITY = 100,
  B_URGENT_PRIORITY = 110,
  B_REAL_TIME_PRIORITY = 120
};

typedef enum {
  B_THREAD_RUNNING = 1,
  B_THREAD_READY,
  B_THREAD_RECEIVING,
  B_THREAD_ASLEEP,
  B_THREAD_SUSPENDED,
  B_THREAD_WAITING
} thread_state;

typedef struct {
  thread_id thread;
  team_id team;
  char name[B_OS_NAME_LENGTH];
  thread_state state;
  int32 priority;
  sem_id sem;            // the semaphore the thread waits on, or -1
  bigtime_t user_time;
  bigtime_t kernel_time;
  void* stack_base;
  void* stack_end;
} thread_info;

// Creates a thread that runs func(data) once resume_thread() is called.
// Returns its id (positive) or B_NO_MORE_THREADS / B_BAD_VALUE.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
// Starts a newly spawned thread, or lets a suspended one go on.
// B_BAD_THREAD_STATE when the thread is neither new nor suspended.
status_t resume_thread(thread_id thread);
// Suspends the thread at its next blocking call of the layer (at once when
// the caller suspends itself); it stays there until resume_thread().
status_t suspend_thread(thread_id thread);
// Ends the thread at its next blocking call of the layer (at once when the
// caller kills itself). Its exit value becomes B_INTERRUPTED. The thread's
// stack unwinds from that call: local objects are destroyed and scoped locks
// released. A thread blocked inside a destructor (or another noexcept
// function) cannot unwind and must not be killed there; stop it by deleting
// the semaphore it waits on instead.
status_t kill_thread(thread_id thread);
// Waits until the thread ends and stores its exit value (the return value of
// its function, or the value given to exit_thread). Starts a thread that was
// spawned and never resumed, as nobody else could. A thread's exit value
// can be collected once; B_DONT_DO_THAT for the calling thread itself.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
// Ends the calling thread with the given exit value; does not return.
void exit_thread(status_t status);
// The calling thread's id for a null name, else the id of a live thread of
// that name (B_NAME_NOT_FOUND when there is none).
thread_id find_thread(const char* name);
status_t rename_thread(thread_id thread, const char* newName);
// Returns the previous priority, or B_BAD_THREAD_ID.
int32 set_thread_priority(thread_id thread, int32 newPriority);
status_t get_thread_info(thread_id thread, thread_info* info);

// --- Semaphores --------------------------------------------------------------

enum {
  B_CAN_INTERRUPT = 0x01,
  B_DO_NOT_RESCHEDULE = 0x02,
  B_CHECK_PERMISSION = 0x04,
  B_TIMEOUT = 0x08,
  B_RELATIVE_TIMEOUT = 0x08,
  B_ABSOLUTE_TIMEOUT = 0x10
};

typedef struct {
  sem_id sem;
  team_id team;
  char name[B_OS_NAME_LENGTH];
  int32 count;            // negative: the units that waiting threads lack
  thread_id latest_holder;
} sem_info;

sem_id create_sem(int32 count, const char* name);
// Deletes the semaphore; every thread waiting on it returns B_BAD_SEM_ID.
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
// flags: B_RELATIVE_TIMEOUT (timeout in microseconds from now; 0 answers
// B_WOULD_BLOCK at once when the units are not there) or B_ABSOLUTE_TIMEOUT
// (timeout is a system_time() value). Results: B_OK, B_TIMED_OUT,
// B_WOULD_BLOCK, B_BAD_SEM_ID, B_BAD_VALUE.
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
// flags: B_DO_NOT_RESCHEDULE is accepted (waiters are woken either way).
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);
status_t get_sem_info(sem_id sem, sem_info* info);

// --- Atomic operations (each returns the value before the operation) --------

int32 atomic_add(vint32* value, int32 addValue);
int32 atomic_and(vint32* value, int32 andValue);
int32 atomic_or(vint32* value, int32 orValue);
int32 atomic_set(vint32* value, int32 newValue);
int32 atomic_test_and_set(vint32* value, int32 newValue, int32 testAgainst);
int32 atomic_get(vint32* value);
int64 atomic_add64(vint64* value, int64 addValue);
int64 atomic_and64(vint64* value, int64 andValue);
int64 atomic_or64(vint64* value, int64 orValue);
int64 atomic_set64(vint64* value, int64 newValue);
int64 atomic_test_and_set64(vint64* value, int64 newValue, int64 testAgainst);
int64 atomic_get64(vint64* value);

// --- Time ------------------------------------------------------------------

enum { B_SYSTEM_TIMEBASE = 0 };

// Microseconds of a monotonic clock.
bigtime_t system_time(void);
// Sleeps for the given microseconds; B_OK.
status_t snooze(bigtime_t microseconds);
// Sleeps until system_time() reaches the given value; B_OK.
status_t snooze_until(bigtime_t time, int timeBase);
// Seconds and microseconds since 1970 (wall clock).
uint32 real_time_clock(void);
bigtime_t real_time_clock_usecs(void);

// --- System ------------------------------------------------------------------

typedef struct {
  bigtime_t boot_time;   // real_time_clock_usecs() when the layer started
  int32 cpu_count;       // processors this process may run on
  int32 max_threads;
  int32 used_threads;
  int32 max_sems;
  int32 used_sems;
  int32 max_teams;
  int32 used_teams;
  int64 max_pages;
  int64 used_pages;
} system_info;

status_t get_system_info(system_info* info);

// Reports a fault: prints the text to standard error and goes on.
void debugger(const char* message);

#endif
