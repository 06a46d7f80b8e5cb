// The mail client's one-shot timer thread.
#include "BTimer.h"

#include <string.h>

#include "Messenger.h"

// Gives each run a semaphore and a thread: time_thread waits on the semaphore for the duration,
// and only a timeout sends the message. EndRun is the one way to clear a run away, and Start,
// Restart, Stop and the destructor go through it, so two runs do not overlap. The message and the
// target are read under fMessageLock when the wait ends, so a change made during the wait still
// counts.
BTimer::BTimer(const char* timer_name, int64 timer_duration, BHandler* timer_target, uint32 what)
    : duration(timer_duration), target(timer_target), message(what) {
  name[0] = '\0';
  if (timer_name != nullptr) {
    strncpy(name, timer_name, sizeof name - 1);
    name[sizeof name - 1] = '\0';
  }
}

BTimer::~BTimer() { EndRun(); }

void BTimer::EndRun() {
  // The exchange leaves -1 behind, so the same semaphore is not deleted twice.
  sem_id current = sem.exchange(-1);
  if (current >= 0) delete_sem(current);
  if (thread >= 0) {
    status_t exitValue;
    wait_for_thread(thread, &exitValue);
    thread = -1;
  }
  running = false;
}

// The semaphore exists before the thread does, so a Stop that follows Start at
// once finds it and cancels the run instead of missing it.
void BTimer::Start() {
  EndRun();
  finished = false;
  // Created with a count of 0 and not released here, so the wait ends by timeout or by deletion.
  sem_id created = create_sem(0, name);
  if (created < 0) return;
  sem = created;
  running = true;
  thread = spawn_thread(time_thread, name, B_NORMAL_PRIORITY, this);
  if (thread < 0) {
    // There is no thread to join at this point; this removes the semaphore and clears `running`.
    EndRun();
    return;
  }
  resume_thread(thread);
}

void BTimer::Restart() {
  EndRun();
  finished = false;
  Start();
}

void BTimer::Stop(bool) {
  EndRun();
  finished = false;
}

void BTimer::StartAndWait() {
  Start();
  // If Start failed there is no thread and the call returns at once. After the join, -1 keeps
  // EndRun from waiting for the same thread again.
  if (thread >= 0) {
    status_t exitValue;
    wait_for_thread(thread, &exitValue);
    thread = -1;
  }
}

void BTimer::SetMessage(BMessage* newMessage) {
  std::lock_guard<std::mutex> lock(fMessageLock);
  if (newMessage != nullptr) message = *newMessage;
}

void BTimer::SetMessage(uint32 what) {
  std::lock_guard<std::mutex> lock(fMessageLock);
  message.MakeEmpty();
  message.what = what;
}

void BTimer::SetTarget(BHandler* newTarget) {
  std::lock_guard<std::mutex> lock(fMessageLock);
  target = newTarget;
}

void BTimer::SetDuration(int64 newDuration) { duration = newDuration; }

int32 BTimer::time_thread(void* data) {
  BTimer* timer = static_cast<BTimer*>(data);
  // A Stop may already have put -1 here; the run then ends without a message.
  sem_id waitOn = timer->sem;
  status_t result = waitOn >= 0
                        ? acquire_sem_etc(waitOn, 1, B_RELATIVE_TIMEOUT, timer->duration)
                        : B_BAD_SEM_ID;
  if (result == B_TIMED_OUT) {
    std::lock_guard<std::mutex> lock(timer->fMessageLock);
    if (timer->target != nullptr) {
      BMessenger messenger(timer->target);
      BMessage copy(timer->message);
      messenger.SendMessage(&copy, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
    }
  }
  timer->finished = true;
  timer->running = false;
  return 1;
}
