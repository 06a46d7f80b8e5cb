// Cancellation points for blocking calls of every kit.
//
// kill_thread() and suspend_thread() of another thread only post a request;
// the target acts on it in the next blocking call of the layer it makes. The
// kernel kit's own waits do this already. A kit that blocks on something else
// (a condition variable of its own, a socket) calls the helpers here so that
// its waits are cancellation points too.
#ifndef PLATFORM_THREAD_SIGNALS_H
#define PLATFORM_THREAD_SIGNALS_H

#include "SupportDefs.h"

// Acts on a pending request of the calling thread: parks it until
// resume_thread() (or a kill) for a suspend request, ends it with exit value
// B_INTERRUPTED for a kill request (the thread's stack unwinds, so local
// objects are destroyed and scoped locks released). Returns B_OK otherwise.
// Must not be called from a destructor or another noexcept function.
status_t platform_check_thread_signals(void);

// True when a kill or suspend request of the calling thread waits. Safe to
// call with any lock held.
bool platform_thread_signal_pending(void);

// Wakes a wait of the calling thread when a request is posted to it. A kit
// waiting on its own condition variable registers a waker that takes the
// kit's mutex and notifies the variable, then waits like this:
//
//   platform_register_thread_waker(wake, &queue);   // before taking the mutex
//   std::unique_lock<std::mutex> lock(queue.mutex);
//   while (!ready) {
//     if (platform_thread_signal_pending()) {
//       lock.unlock(); platform_check_thread_signals(); lock.lock(); continue;
//     }
//     queue.condition.wait(lock);
//   }
//   lock.unlock();
//   platform_unregister_thread_waker();           // after letting the mutex go
//
// The waker runs on the requesting thread with no lock of the layer held. A
// thread has at most one waker; registering replaces it. Unregistering waits
// for a waker call in progress, so the cookie may be freed afterwards; never
// unregister while holding the mutex the waker takes. When the thread is
// ended inside platform_check_thread_signals() the waker is unregistered as
// part of the ending.
typedef void (*platform_thread_waker)(void* cookie);
void platform_register_thread_waker(platform_thread_waker waker, void* cookie);
void platform_unregister_thread_waker(void);

// Waits until the file descriptor reports one of the poll(2) events, acting
// on kill and suspend requests meanwhile (a suspended wait goes on after
// resume_thread). timeout: microseconds, B_INFINITE_TIMEOUT for none.
// B_OK (with the reported events in *revents when not null), B_WOULD_BLOCK
// when the timeout is 0 and the descriptor is not ready, B_TIMED_OUT,
// B_BAD_VALUE for a bad descriptor, B_IO_ERROR when poll fails.
status_t platform_wait_for_fd(int fd, int16 events, bigtime_t timeout, int16* revents);

#endif
