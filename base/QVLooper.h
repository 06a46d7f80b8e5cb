// QVLooper: a handler with its own thread, queue and list of handlers. The
// thread takes the queued messages one at a time and hands each to its
// handler with the looper locked. When the loop ends the thread deletes the
// looper.
#ifndef QVLOOPER_H
#define QVLOOPER_H

#include <atomic>

#include "QVHandler.h"
#include "QVList.h"
#include "QVLocker.h"
#include "QVThread.h"
#include "SupportDefs.h"

class QVMessage;
class QVMessageQueue;

class QVLooper : public QVHandler, public QVLocker {
public:
  QVLooper(const char* name, qv_thread_priority priority, int32 itemLimit);
  ~QVLooper() override;

  // Queue a message (a new one with that code, or a copy) for `handler`, or
  // for the preferred handler when it is NULL. True.
  bool PostMessage(uint32 what, const QVHandler* handler = NULL);
  bool PostMessage(const QVMessage* message, const QVHandler* handler = NULL);

  // Under the looper's lock. False when the lock fails, the handler is NULL
  // or already listed (or, for removal, not listed).
  bool AddHandler(QVHandler* handler);
  bool RemoveHandler(QVHandler* handler);
  // These three read without locking.
  QVHandler* HandlerAt(int32 index) const;
  int32 CountHandlers() const;
  int32 IndexOfHandler(QVHandler* handler) const;

  void SetPreferredHandler(QVHandler* handler);
  QVHandler* PreferredHandler();

  // Meaningful only while DispatchMessage or MessageReceived runs.
  QVMessage* CurrentMessage() const;

  virtual void DispatchMessage(QVMessage* message, QVHandler* handler);

  void Run();
  bool QuitRequested();
  // Stops the loop from another thread and waits for the loop thread, which
  // deletes the looper: the looper must not be used afterwards.
  void Quit();

  bool ProcessNextMessage();
  void Looper();
  static int32 LooperCaller(void* looper);

private:
  int32 fItemLimit;
  std::atomic<bool> fRunning;
  qv_thread_priority fPriority;
  QVHandler* fPreferredHandler;
  QVMessage* fCurrentMessage;
  QVMessageQueue* fQueue;
  QVList<QVHandler*> fHandlers;
  std::atomic<uint32> fWakeSemaphore;
  std::atomic<uint32> fThread;
};

#endif
