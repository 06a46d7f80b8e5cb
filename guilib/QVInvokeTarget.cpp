// The pickers' target: the messenger is made late, from the handler and
// looper last given, so a target set before its looper runs still works.
#include "QVInvokeTarget.h"

void QVInvokeTarget::SetTarget(const BHandler* handler, const BLooper* looper)
{
  fMessenger = BMessenger();
  fHandler = handler;
  fLooper = looper;
}

bool QVInvokeTarget::Reachable()
{
  if (!fMessenger.IsValid()) fMessenger = BMessenger(fHandler, fLooper);
  return fMessenger.IsValid();
}

BHandler* QVInvokeTarget::Target(BLooper** looper)
{
  Reachable();
  return fMessenger.Target(looper);
}

void QVInvokeTarget::SetMessage(const BMessage* message)
{
  if (message != nullptr) fMessage = *message;
}

status_t QVInvokeTarget::Invoke(BMessage* message, const std::function<void(BMessage*)>& fill)
{
  if (!Reachable()) {
    fill(nullptr);
    return B_OK;
  }
  BMessage* sent = message != nullptr ? message : &fMessage;
  fill(sent);
  return fMessenger.SendMessage(sent, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}
