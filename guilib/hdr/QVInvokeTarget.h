// QVInvokeTarget: the target and message of a window that invokes the way a
// control does (the shared colour and font pickers). The handler and looper
// are kept as given and a messenger is made from them at the first need;
// invoking fills the message through the owner and sends it, or only lets
// the owner publish its value when there is no target to send to.
#ifndef QVINVOKETARGET_H
#define QVINVOKETARGET_H

#include <functional>

#include "Message.h"
#include "Messenger.h"

class QVInvokeTarget {
public:
  explicit QVInvokeTarget(uint32 what = 0) : fMessage(what) {}

  // A new handler and looper; the messenger is made again from them.
  void SetTarget(const BHandler* handler, const BLooper* looper);
  BHandler* Target(BLooper** looper);
  // Keeps a copy of the message; null keeps the one there is.
  void SetMessage(const BMessage* message);
  BMessage* Message() { return &fMessage; }

  // Lets `fill` complete `message` (the kept one when null) and sends it,
  // waiting as long as it takes. Without a valid target `fill` gets null
  // and nothing is sent.
  status_t Invoke(BMessage* message, const std::function<void(BMessage*)>& fill);

private:
  bool Reachable();

  BMessage fMessage;
  BMessenger fMessenger;
  const BHandler* fHandler = nullptr;
  const BLooper* fLooper = nullptr;
};

#endif
