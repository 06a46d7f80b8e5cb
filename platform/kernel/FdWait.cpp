// Waiting on a file descriptor as a cancellation point: the socket layers
// call platform_wait_for_fd() before each blocking receive and send. A
// request to the waiting thread writes to an event descriptor of that thread,
// which the wait polls beside the caller's descriptor.
#include "ThreadSignals.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "OS.h"
#include "private/KernelPrivate.h"

namespace {

// The calling thread's event descriptor, made on first use, closed when the
// thread ends. -1 when none could be made.
struct WakeDescriptor {
  int fd = -1;
  bool tried = false;
  ~WakeDescriptor()
  {
    if (fd >= 0)
      close(fd);
  }
};
thread_local WakeDescriptor tWake;

int ThreadWakeDescriptor()
{
  if (!tWake.tried) {
    tWake.tried = true;
    tWake.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  return tWake.fd;
}

void WriteWakeDescriptor(void* cookie)
{
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
  uint64_t one = 1;
  ssize_t written = write(fd, &one, sizeof one);
  (void)written;  // a full counter already wakes the poll
}

void DrainWakeDescriptor(int fd)
{
  uint64_t value;
  while (read(fd, &value, sizeof value) > 0) {
  }
}

int PollMilliseconds(bool tryOnly, bigtime_t deadline)
{
  if (tryOnly)
    return 0;
  if (deadline == B_INFINITE_TIMEOUT)
    return -1;
  bigtime_t remaining = deadline - system_time();
  if (remaining <= 0)
    return 0;
  bigtime_t milliseconds = (remaining + 999) / 1000;
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

}  // namespace

status_t platform_wait_for_fd(int fd, int16 events, bigtime_t timeout, int16* revents)
{
  if (fd < 0)
    return B_BAD_VALUE;
  platform_check_thread_signals();
  bool tryOnly = timeout <= 0;
  bigtime_t deadline = tryOnly ? 0 : kernel_private::DeadlineAfter(timeout);

  int wakeFd = ThreadWakeDescriptor();
  if (wakeFd >= 0) {
    DrainWakeDescriptor(wakeFd);
    platform_register_thread_waker(&WriteWakeDescriptor, reinterpret_cast<void*>(static_cast<intptr_t>(wakeFd)));
  }
  struct Unregister {
    bool active;
    ~Unregister()
    {
      if (active)
        platform_unregister_thread_waker();
    }
  } unregister{wakeFd >= 0};
  kernel_private::Thread* self = kernel_private::CurrentThread();
  kernel_private::SetThreadState(self, B_THREAD_WAITING, -1);
  struct RestoreState {
    kernel_private::Thread* self;
    ~RestoreState() { kernel_private::SetThreadState(self, B_THREAD_RUNNING, -1); }
  } restoreState{self};

  for (;;) {
    if (platform_thread_signal_pending()) {
      platform_check_thread_signals();
      continue;
    }
    struct pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    int ready = poll(fds, wakeFd >= 0 ? 2 : 1, PollMilliseconds(tryOnly, deadline));
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      return B_IO_ERROR;
    }
    if ((fds[0].revents & POLLNVAL) != 0)
      return B_BAD_VALUE;
    if (fds[0].revents != 0) {
      if (revents != nullptr)
        *revents = fds[0].revents;
      return B_OK;
    }
    if (wakeFd >= 0 && fds[1].revents != 0) {
      DrainWakeDescriptor(wakeFd);
      continue;
    }
    if (tryOnly)
      return B_WOULD_BLOCK;
    if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline)
      return B_TIMED_OUT;
  }
}
