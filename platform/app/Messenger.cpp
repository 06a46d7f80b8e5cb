// BMessenger: addressing by tokens, asynchronous posts and synchronous sends
// that wait for the reply in a slot of their own.
#include "Messenger.h"

#include <strings.h>

#include <algorithm>
#include <unistd.h>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Handler.h"
#include "LocalSignatures.h"
#include "Looper.h"
#include "Message.h"
#include "MessageBus.h"

using app_private::MessageAccess;

// Reduces a handler, a looper or an application signature to three numbers (handler token, looper
// token, team) and sends messages to what they name. Local targets are looked up again by token at
// each use, so a messenger may outlive its target; another team is reached over the bus.
// Asynchronous sends hand over a copy and return. Synchronous sends tie a reply slot to the copy,
// block on the slot's semaphore, then copy the reply out under the slot's lock.
BMessenger::BMessenger() : fHandlerToken(-1), fLooperToken(-1), fTeam(-1) {}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
    : BMessenger() {
  status_t status = B_OK;
  if (handler != nullptr) {
    BLooper* own = handler->Looper();
    if (own == nullptr) {
      status = B_BAD_HANDLER;
    } else if (looper != nullptr && looper != own) {
      // When both are given, the looper must be the one the handler already belongs to; the pair
      // is refused rather than one of them preferred.
      status = B_MISMATCHED_VALUES;
    } else {
      int32 looperToken = app_private::LooperTokenOfHandler(handler->_Token());
      if (looperToken < 0)
        status = B_BAD_HANDLER;
      else
        _SetTokens(handler->_Token(), looperToken, getpid());
    }
  } else if (looper != nullptr) {
    // The token is taken from the looper's port, not the looper: a caller
    // may hold a pointer to a looper that its own thread deletes meanwhile
    // (a window read from the program's list), and the port outlives it.
    if (std::shared_ptr<app_private::LooperPort> port = app_private::PortForLooper(looper))
      _SetTokens(-1, port->token, getpid());
    else
      status = B_BAD_VALUE;
  } else {
    status = B_BAD_VALUE;
  }
  if (result != nullptr) *result = status;
}

// Tries this program's own signature, then a looper of this program that answers it, then the bus.
// A team of this process or a negative one allows the two local cases; with own pid 500 and team
// 812, only a bus member of team 812 will do. A NULL signature leaves B_BAD_VALUE, and no match
// gives B_BAD_TEAM_ID.
BMessenger::BMessenger(const char* signature, team_id team, status_t* result) : BMessenger() {
  status_t status = B_BAD_VALUE;
  if (signature != nullptr) {
    bool own = be_app != nullptr && be_app->Signature() != nullptr &&
               strcasecmp(signature, be_app->Signature()) == 0;
    int32 local = app_private::LocalSignatureLooper(signature);
    if (own && (team < 0 || team == getpid())) {
      _SetTokens(-1, be_app->_Token(), getpid());
      status = B_OK;
    } else if (local >= 0 && (team < 0 || team == getpid())) {
      // A looper of this program that answers the signature.
      _SetTokens(-1, local, getpid());
      status = B_OK;
    } else {
      // Another program on the bus: the oldest one with the signature, or
      // the asked team when it runs with it.
      for (const app_private::BusMember& member : app_private::BusMembers(signature)) {
        if (member.team == getpid() || (team >= 0 && member.team != team)) continue;
        // Both tokens stay negative for another program, and the send methods read that as its
        // application as a whole.
        _SetTokens(-1, -1, member.team);
        status = B_OK;
        break;
      }
      if (status != B_OK) status = B_BAD_TEAM_ID;
    }
  }
  if (result != nullptr) *result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger::~BMessenger() {}

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool BMessenger::operator==(const BMessenger& other) const {
  return fHandlerToken == other.fHandlerToken && fLooperToken == other.fLooperToken &&
         fTeam == other.fTeam;
}

void BMessenger::_SetTokens(int32 handlerToken, int32 looperToken, team_id team) {
  fHandlerToken = handlerToken;
  fLooperToken = looperToken;
  fTeam = team;
}

// For another program only the team is checked, not the tokens. A local target needs its looper
// token and a handler token that still belongs to that looper.
bool BMessenger::IsValid() const {
  if (IsRemote()) return app_private::BusTeamRunning(fTeam);
  if (fLooperToken < 0 || fTeam != getpid()) return false;
  return app_private::HandlerBelongsTo(fHandlerToken, fLooperToken);
}

bool BMessenger::IsTargetLocal() const { return fTeam == getpid(); }

team_id BMessenger::Team() const { return fTeam; }

BHandler* BMessenger::Target(BLooper** looper) const {
  // Cleared first, so the caller finds NULL and no stale pointer on the early return.
  if (looper != nullptr) *looper = nullptr;
  if (fLooperToken < 0 || fTeam != getpid()) return nullptr;
  return app_private::ResolveTarget(fHandlerToken, fLooperToken, looper);
}

bool BMessenger::LockTarget() const { return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK; }

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const {
  std::shared_ptr<app_private::LooperPort> port = app_private::PortForToken(fLooperToken);
  if (!port || fTeam != getpid()) return B_BAD_VALUE;
  status_t status = app_private::LockPort(*port, timeout);
  if (status != B_OK) return status;
  // The target may go away while this thread waits for the lock, so validity is checked again once
  // it is held. On failure the lock is given back here: callers unlock only after B_OK.
  if (!IsValid()) {
    app_private::UnlockPort(*port);
    return B_BAD_VALUE;
  }
  return B_OK;
}

// Queues a copy, so the caller keeps its own message. A negative handler token marks the copy for
// the looper's preferred handler. Apart from a NULL message, each failure is reported as
// B_BAD_PORT_ID.
status_t BMessenger::Post(BMessage* message, int32 replyHandler, int32 replyLooper) const {
  if (message == nullptr) return B_BAD_VALUE;
  if (fLooperToken < 0 || fTeam != getpid()) return B_BAD_PORT_ID;
  std::shared_ptr<app_private::LooperPort> port = app_private::PortForToken(fLooperToken);
  if (!port) return B_BAD_PORT_ID;
  BMessage* copy = new BMessage(*message);
  MessageAccess::SetTarget(*copy, fHandlerToken, fHandlerToken < 0);
  MessageAccess::SetReplyTo(*copy, replyHandler, replyLooper);
  status_t status = app_private::PostToPort(*port, copy);
  return status == B_OK ? B_OK : B_BAD_PORT_ID;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const {
  BMessage message(command);
  return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const {
  // A NULL replyTo becomes a messenger whose tokens are all -1, so the message then names no place
  // for a reply.
  return SendMessage(message, BMessenger(replyTo), timeout);
}

namespace {

// The addressing fields of a message to another program: its target
// looper and handler, and where a reply goes.
void AddBusAddress(BMessage* copy, int32 looper, int32 handler, team_id replyTeam, int32 replyLooper,
                   int32 replyHandler, int64 slot) {
  // The fields are left out when there is nothing to name: a negative looper omits the target, and
  // a reply team of -1 omits the whole reply address.
  if (looper >= 0) {
    copy->AddInt32(app_private::kBusLooperField, looper);
    copy->AddInt32(app_private::kBusHandlerField, handler);
  }
  if (replyTeam > 0) {
    copy->AddInt32(app_private::kBusReplyTeamField, replyTeam);
    copy->AddInt32(app_private::kBusReplyLooperField, replyLooper);
    copy->AddInt32(app_private::kBusReplyHandlerField, replyHandler);
    if (slot >= 0) copy->AddInt64(app_private::kBusSlotField, slot);
  }
}

// A looper or handler of another program: the reply comes back over the
// bus into a slot of this program. Waiting stops when the time runs out or
// when the other program ends.
status_t SendToRemoteTarget(team_id team, int32 looper, int32 handler, BMessage* message, BMessage* reply,
                            bigtime_t deliveryTimeout, bigtime_t replyTimeout) {
  auto slot = std::make_shared<app_private::ReplySlot>();
  if (slot->sem < 0) return B_NO_MORE_SEMS;
  // Registered before the send, so that a reply arriving at once finds its slot. From here on each
  // way out has to forget the id.
  const int64 id = app_private::BusRegisterSlot(slot);
  BMessage copy(*message);
  // The reply looper and handler are -1 because the answer goes to the slot named by the id, not
  // to a handler.
  AddBusAddress(&copy, looper, handler, getpid(), -1, -1, id);
  status_t status = app_private::BusSend(team, copy, deliveryTimeout);
  if (status != B_OK) {
    app_private::BusForgetSlot(id);
    return status;
  }
  // Taken after delivery, so the time spent delivering does not use up the reply timeout. An
  // absolute time is needed because the wait below runs in steps.
  const bigtime_t deadline =
      replyTimeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT : system_time() + replyTimeout;
  while (true) {
    // Waits at most 100000 microseconds at a time, so that the end of the other program is noticed
    // between steps. A reply timeout of 250000 gives steps of about 100000, 100000 and 50000, and
    // then the deadline check returns B_TIMED_OUT.
    bigtime_t step = 100000;
    if (deadline != B_INFINITE_TIMEOUT) step = std::min(step, deadline - system_time());
    if (step > 0 && acquire_sem_etc(slot->sem, 1, B_RELATIVE_TIMEOUT, step) == B_OK) break;
    if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline) {
      app_private::BusForgetSlot(id);
      return B_TIMED_OUT;
    }
    if (!app_private::BusTeamRunning(team)) {
      app_private::BusForgetSlot(id);
      return B_BAD_PORT_ID;
    }
  }
  app_private::BusForgetSlot(id);
  // The reply is read without a NULL check, so whoever fills the slot must store it before
  // releasing the semaphore.
  std::lock_guard<std::mutex> guard(slot->lock);
  *reply = *slot->reply;
  app_private::MessageAccess::SetIsReply(*reply, true);
  return B_OK;
}

}  // namespace

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const {
  if (IsRemote()) {
    if (message == nullptr) return B_BAD_VALUE;
    const bool reply = replyTo.fLooperToken >= 0 && replyTo.fTeam > 0;
    // With neither a target looper nor a reply address there is nothing to add, and the message
    // goes out without a copy.
    if (fLooperToken < 0 && !reply) return app_private::BusSend(fTeam, *message, timeout);
    BMessage copy(*message);
    AddBusAddress(&copy, fLooperToken, fHandlerToken, reply ? replyTo.fTeam : -1, replyTo.fLooperToken,
                  replyTo.fHandlerToken, -1);
    return app_private::BusSend(fTeam, copy, timeout);
  }
  // The timeout applies to bus sends only; a local post does not use it.
  return Post(message, replyTo.fHandlerToken, replyTo.fLooperToken);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const {
  BMessage message(command);
  return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const {
  if (message == nullptr || reply == nullptr) return B_BAD_VALUE;
  if (IsRemote()) {
    if (fLooperToken < 0) {
      // A program's application, reached by its signature: the message is
      // delivered and the reply says that none comes.
      status_t status = app_private::BusSend(fTeam, *message, deliveryTimeout);
      if (status == B_OK) *reply = BMessage(B_NO_REPLY);
      return status;
    }
    return SendToRemoteTarget(fTeam, fLooperToken, fHandlerToken, message, reply, deliveryTimeout,
                              replyTimeout);
  }
  if (fLooperToken < 0 || fTeam != getpid()) return B_BAD_PORT_ID;
  std::shared_ptr<app_private::LooperPort> port = app_private::PortForToken(fLooperToken);
  if (!port) return B_BAD_PORT_ID;
  // The looper's own thread would wait for itself forever.
  if (port->thread.load() == find_thread(NULL)) return B_WOULD_BLOCK;
  auto slot = std::make_shared<app_private::ReplySlot>();
  if (slot->sem < 0) return B_NO_MORE_SEMS;
  BMessage* copy = new BMessage(*message);
  MessageAccess::SetTarget(*copy, fHandlerToken, fHandlerToken < 0);
  // The slot is held by shared pointers, so it need not end with this call when the wait times out
  // while the copy is still queued.
  MessageAccess::SetReplySlot(*copy, slot);
  if (app_private::PostToPort(*port, copy) != B_OK) return B_BAD_PORT_ID;
  status_t status = replyTimeout == B_INFINITE_TIMEOUT
                        ? acquire_sem(slot->sem)
                        : acquire_sem_etc(slot->sem, 1, B_RELATIVE_TIMEOUT, replyTimeout);
  // A zero timeout makes acquire_sem_etc return B_WOULD_BLOCK. It is turned into B_TIMED_OUT, so
  // that B_WOULD_BLOCK keeps its one meaning here: the caller is the target looper's own thread.
  if (status == B_WOULD_BLOCK) status = B_TIMED_OUT;
  if (status != B_OK) return status;
  std::lock_guard<std::mutex> guard(slot->lock);
  *reply = *slot->reply;
  MessageAccess::SetIsReply(*reply, true);
  return B_OK;
}
