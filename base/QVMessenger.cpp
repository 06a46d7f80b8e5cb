// QVMessenger: where a message goes.
#include "QVMessenger.h"

#include "QVHandler.h"
#include "QVLooper.h"
#include "QVMessage.h"

namespace {
const uint32 kNoReplyCode = 0x4E4F4E45;  // 'NONE'
}  // namespace

QVMessenger::QVMessenger(QVHandler* handler, QVLooper* looper)
    : fLooper(looper), fHandler(handler) {}

QVMessenger::QVMessenger(const QVMessenger& other) = default;

QVMessenger& QVMessenger::operator=(const QVMessenger& other) = default;

// A handler is reached through its own looper, else through the
// messenger's. A messenger with only a looper posts without an address, so
// the looper's preferred handler receives the message. One that holds both
// posts once, to the handler.
template <typename Post>
void QVMessenger::Send(Post post) {
  if (fHandler != nullptr) {
    QVLooper* looper = fHandler->Looper();
    if (looper != nullptr)
      post(looper, fHandler);
    else if (fLooper != nullptr)
      post(fLooper, fHandler);
    return;
  }
  if (fLooper != nullptr) post(fLooper, nullptr);
}

void QVMessenger::SendMessage(uint32 what) {
  Send([what](QVLooper* looper, QVHandler* handler) { looper->PostMessage(what, handler); });
}

void QVMessenger::SendMessage(const QVMessage* message) {
  if (message == nullptr) return;
  Send([message](QVLooper* looper, QVHandler* handler) {
    looper->PostMessage(message, handler);
  });
}

void QVMessenger::SendMessage(const QVMessage* message, QVMessage* reply, int32, int32) {
  SendMessage(message);
  if (reply != nullptr) reply->what = kNoReplyCode;
}

bool QVMessenger::IsValid() const {
  if (fHandler != nullptr) return fLooper != nullptr || fHandler->Looper() != nullptr;
  return fLooper != nullptr;
}

bool QVMessenger::IsTargetLocal() const { return true; }

QVHandler* QVMessenger::Target(QVLooper** looper) {
  if (looper != nullptr) {
    if (fLooper != nullptr)
      *looper = fLooper;
    else
      *looper = fHandler != nullptr ? fHandler->Looper() : nullptr;
  }
  return fHandler;
}
