// BMessenger: an address of a handler (or of a looper's preferred handler)
// inside this program. It holds tokens, not pointers, so it stays safe to use
// after its target is gone: it then simply is no longer valid.
#ifndef PLATFORM_MESSENGER_H
#define PLATFORM_MESSENGER_H

#include <unistd.h>

#include "OS.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
  BMessenger();
  // A messenger to `handler` in its looper, or to `looper`'s preferred
  // handler when `handler` is NULL. `result` tells why it is invalid.
  BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
  // A messenger to the running application with that signature: this
  // program's own, or another program on the user's message bus (the oldest
  // with the signature, or the one of `team`). Messages to another program
  // travel flattened and asynchronously; none of its handlers but the
  // application's preferred one can be reached, and synchronous sends get a
  // B_NO_REPLY reply once delivered.
  BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
  BMessenger(const BMessenger& other);
  ~BMessenger();

  BMessenger& operator=(const BMessenger& other);
  bool operator==(const BMessenger& other) const;
  bool operator!=(const BMessenger& other) const { return !(*this == other); }

  bool IsValid() const;
  bool IsTargetLocal() const;
  team_id Team() const;
  // The target handler (NULL when the target is a preferred handler or gone)
  // and, through `looper`, its looper.
  BHandler* Target(BLooper** looper) const;
  bool LockTarget() const;
  status_t LockTargetWithTimeout(bigtime_t timeout) const;

  // Asynchronous sends: the message is copied into the target's queue.
  status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
  status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
                       bigtime_t timeout = B_INFINITE_TIMEOUT) const;
  status_t SendMessage(BMessage* message, BMessenger replyTo,
                       bigtime_t timeout = B_INFINITE_TIMEOUT) const;
  // Synchronous sends: wait for the target's reply. A target that drops the
  // message without answering produces a B_NO_REPLY reply.
  status_t SendMessage(uint32 command, BMessage* reply) const;
  status_t SendMessage(BMessage* message, BMessage* reply,
                       bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
                       bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

  // Internal: the tokens this messenger addresses.
  int32 _HandlerToken() const { return fHandlerToken; }
  int32 _LooperToken() const { return fLooperToken; }
  void _SetTokens(int32 handlerToken, int32 looperToken, team_id team);

private:
  // A messenger to another program's application, reached over the bus.
  bool IsRemote() const { return fTeam > 0 && fTeam != getpid(); }
  status_t Post(BMessage* message, int32 replyHandler, int32 replyLooper) const;

  int32 fHandlerToken;  // -1: the looper's preferred handler
  int32 fLooperToken;   // -1: no target
  team_id fTeam;
};

#endif
