// QVMessenger: addresses a handler, a looper or both, and posts the base
// library's messages to them. It owns neither.
#ifndef QVMESSENGER_H
#define QVMESSENGER_H

#include "SupportDefs.h"

class QVHandler;
class QVLooper;
class QVMessage;

class QVMessenger {
public:
  QVMessenger(QVHandler* handler, QVLooper* looper);
  QVMessenger(const QVMessenger& other);
  QVMessenger& operator=(const QVMessenger& other);

  void SendMessage(uint32 what);
  void SendMessage(const QVMessage* message);
  // Posts like SendMessage(message); no reply is awaited, and `reply` (when
  // given) gets the code 'NONE'. The last two arguments are not used.
  void SendMessage(const QVMessage* message, QVMessage* reply, int32 deliveryTimeout,
                   int32 replyTimeout);

  bool IsValid() const;
  bool IsTargetLocal() const;
  QVHandler* Target(QVLooper** looper);

private:
  template <typename Post>
  void Send(Post post);

  QVLooper* fLooper;
  QVHandler* fHandler;
};

#endif
