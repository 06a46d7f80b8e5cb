// BLooper: a handler with its own thread and message queue. The thread takes
// messages one at a time and hands each to its target handler with the
// looper locked. A looper that quits deletes itself.
#ifndef PLATFORM_LOOPER_H
#define PLATFORM_LOOPER_H

#include <atomic>
#include <memory>
#include <vector>

#include "Handler.h"
#include "List.h"
#include "OS.h"
#include "SupportDefs.h"

class BMessage;
class BMessageFilter;
class BMessageQueue;

namespace app_private {
struct LooperPort;
}

enum { B_LOOPER_PORT_DEFAULT_CAPACITY = 200 };

class BLooper : public BHandler {
public:
  explicit BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
                   int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
  ~BLooper() override;

  // Posting: the message is copied. Without a handler the looper itself is
  // the target; a handler must belong to this looper (else
  // B_MISMATCHED_VALUES). Replies go to `replyTo`.
  status_t PostMessage(uint32 command);
  status_t PostMessage(BMessage* message);
  status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
  status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

  // Hands a message to its handler. System messages are handled here (and in
  // subclasses) before MessageReceived is called.
  virtual void DispatchMessage(BMessage* message, BHandler* handler);
  void MessageReceived(BMessage* message) override;

  // The message being dispatched; it is deleted after its dispatch unless
  // detached, in which case the caller owns it.
  BMessage* CurrentMessage() const;
  BMessage* DetachCurrentMessage();
  BMessageQueue* MessageQueue() const;
  bool IsMessageWaiting() const;

  // Handlers. The looper is its own first handler and owns none of them.
  void AddHandler(BHandler* handler);
  bool RemoveHandler(BHandler* handler);
  int32 CountHandlers() const;
  BHandler* HandlerAt(int32 index) const;
  int32 IndexOf(BHandler* handler) const;
  BHandler* PreferredHandler() const;
  void SetPreferredHandler(BHandler* handler);

  // Starts the looper's thread; its id, or an error code.
  virtual thread_id Run();
  // Ends the loop and deletes the looper. From another thread it waits for
  // the loop thread to finish; from the looper's own thread the looper is
  // deleted once the current message has been handled. A looper that never
  // ran is deleted at once.
  virtual void Quit();
  virtual bool QuitRequested();

  // The looper lock, recursive per thread. Lock fails once the looper is
  // gone.
  bool Lock();
  void Unlock();
  bool IsLocked() const;
  status_t LockWithTimeout(bigtime_t timeout);
  thread_id LockingThread() const;
  int32 CountLocks() const;
  thread_id Thread() const;
  team_id Team() const;
  static BLooper* LooperForThread(thread_id thread);

  // Filters applied to every message before the target's own filters; the
  // looper owns them.
  virtual void AddCommonFilter(BMessageFilter* filter);
  virtual bool RemoveCommonFilter(BMessageFilter* filter);
  virtual void SetCommonFilterList(BList* filters);
  BList* CommonFilterList() const;

protected:
  // Runs the loop in the calling thread until the looper quits (used by
  // BApplication, whose loop runs in the thread that calls Run and which
  // does not delete itself).
  void _RunLoopHere();
  void _SetDeleteOnQuit(bool deleteOnQuit) { fDeleteOnQuit = deleteOnQuit; }
  bool _IsQuitting() const { return fQuitting.load(); }
  // Asks the loop to stop after the current message.
  void _StopLoop();

private:
  static int32 LoopEntry(void* data);
  void Loop();
  void DispatchOne(BMessage* message);
  BHandler* ApplyFilters(BList* filters, BMessage* message, BHandler* target);
  status_t Post(const BMessage* message, BHandler* handler, BHandler* replyTo);

  std::shared_ptr<app_private::LooperPort> fPort;
  BMessageQueue* fQueue;
  std::vector<BHandler*> fHandlers;
  BHandler* fPreferred;
  BList* fCommonFilters;
  BMessage* fCurrentMessage;
  int32 fPriority;
  std::atomic<thread_id> fThread;
  std::atomic<bool> fQuitting;
  bool fDeleteOnQuit;
};

#endif
