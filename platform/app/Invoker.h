// BInvoker: a message and a target; Invoke sends a copy of the message to
// the target. Controls and menu items are invokers.
#ifndef PLATFORM_INVOKER_H
#define PLATFORM_INVOKER_H

#include "AppDefs.h"
#include "Messenger.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
  BInvoker();
  BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
  BInvoker(BMessage* message, BMessenger target);
  virtual ~BInvoker();

  BInvoker(const BInvoker&) = delete;
  BInvoker& operator=(const BInvoker&) = delete;

  // The invoker owns its message.
  virtual status_t SetMessage(BMessage* message);
  BMessage* Message() const;
  uint32 Command() const;

  virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
  virtual status_t SetTarget(BMessenger messenger);
  bool IsTargetLocal() const;
  BHandler* Target(BLooper** looper = NULL) const;
  BMessenger Messenger() const;

  virtual status_t SetHandlerForReply(BHandler* handler);
  BHandler* HandlerForReply() const;

  // Sends `message`, or the invoker's own message when it is NULL.
  virtual status_t Invoke(BMessage* message = NULL);
  status_t InvokeNotify(BMessage* message, uint32 kind = B_CONTROL_INVOKED);

  status_t SetTimeout(bigtime_t timeout);
  bigtime_t Timeout() const;

private:
  BMessage* fMessage;
  BMessenger fMessenger;
  BHandler* fReplyTo;
  bigtime_t fTimeout;
};

#endif
