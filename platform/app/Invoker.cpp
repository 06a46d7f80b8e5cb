// BInvoker: message, target and the send.
#include "Invoker.h"

#include "Handler.h"
#include "Message.h"

BInvoker::BInvoker() : fMessage(nullptr), fReplyTo(nullptr), fTimeout(B_INFINITE_TIMEOUT) {}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : BInvoker() {
  // Owned from here on, even when the target set next turns out to be invalid; the status of
  // SetTarget is not kept.
  fMessage = message;
  SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : BInvoker() {
  fMessage = message;
  fMessenger = target;
}

BInvoker::~BInvoker() { delete fMessage; }

status_t BInvoker::SetMessage(BMessage* message) {
  // Setting the same message again must not delete it, or the invoker would keep a dangling
  // pointer.
  if (message == fMessage) return B_OK;
  delete fMessage;
  fMessage = message;
  return B_OK;
}

BMessage* BInvoker::Message() const { return fMessage; }

uint32 BInvoker::Command() const { return fMessage != nullptr ? fMessage->what : 0; }

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper) {
  status_t status = B_OK;
  // The messenger is replaced even when the status is an error, so a failed call does not leave
  // the former target in place.
  fMessenger = BMessenger(handler, looper, &status);
  return status;
}

status_t BInvoker::SetTarget(BMessenger messenger) {
  fMessenger = messenger;
  return B_OK;
}

bool BInvoker::IsTargetLocal() const { return fMessenger.IsTargetLocal(); }

BHandler* BInvoker::Target(BLooper** looper) const { return fMessenger.Target(looper); }

BMessenger BInvoker::Messenger() const { return fMessenger; }

status_t BInvoker::SetHandlerForReply(BHandler* handler) {
  // Kept as a plain pointer and not owned: the handler must outlive its use here or be replaced
  // first.
  fReplyTo = handler;
  return B_OK;
}

BHandler* BInvoker::HandlerForReply() const { return fReplyTo; }

status_t BInvoker::Invoke(BMessage* message) {
  // A message passed in stands in for this one send and stays the caller's; fMessage is unchanged.
  if (message == nullptr) message = fMessage;
  if (message == nullptr) return B_BAD_VALUE;
  return fMessenger.SendMessage(message, fReplyTo, fTimeout);
}

// The kind is ignored. Invoke is virtual, so a derived class's version runs here too.
status_t BInvoker::InvokeNotify(BMessage* message, uint32) { return Invoke(message); }

status_t BInvoker::SetTimeout(bigtime_t timeout) {
  fTimeout = timeout;
  return B_OK;
}

bigtime_t BInvoker::Timeout() const { return fTimeout; }
