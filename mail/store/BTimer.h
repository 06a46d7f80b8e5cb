// BTimer: the mail client's one-shot timer. Each start runs a thread of its
// own, named after the timer, that waits for the duration on a semaphore and
// then posts a copy of the timer's message to its target, unless the timer was
// stopped first. Stopping deletes the semaphore (which wakes the thread at
// once) and joins the thread, so after Stop, Restart or the destructor no
// message of an earlier run can still arrive. The owner arms, stops and
// destroys a timer from one thread.
#ifndef PARLEC_BTIMER_H
#define PARLEC_BTIMER_H

#include <atomic>
#include <mutex>

#include "Handler.h"
#include "Message.h"
#include "OS.h"

class BTimer {
public:
  BTimer(const char* name, int64 duration, BHandler* target, uint32 what);
  ~BTimer();

  BTimer(const BTimer&) = delete;
  BTimer& operator=(const BTimer&) = delete;

  // Arms the timer. A run that is still armed is stopped first.
  void Start();
  void Restart();
  // Cancels the run without posting; returns once its thread has ended.
  void Stop(bool force = false);
  // Starts and waits for the run to end (the message is posted before).
  void StartAndWait();

  void SetMessage(BMessage* message);
  void SetMessage(uint32 what);
  void SetTarget(BHandler* target);
  void SetDuration(int64 duration);

  int64 Duration() const { return duration; }
  bool IsFinished() const { return finished; }
  bool IsRunning() const { return running; }

private:
  static int32 time_thread(void* data);
  // Deletes the semaphore of the current run and joins its thread.
  void EndRun();

  char name[256];
  int64 duration;
  BHandler* target;
  BMessage message;
  std::mutex fMessageLock;  // guards message and target against the timer thread
  thread_id thread = -1;
  std::atomic<sem_id> sem{-1};
  std::atomic<bool> running{false};
  std::atomic<bool> finished{false};
};

#endif
