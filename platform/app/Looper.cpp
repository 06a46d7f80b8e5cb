// BLooper: the message loop, its handlers, filters and lock.
//
// Threads: any thread posts; the loop thread takes one message at a time and
// dispatches it with the looper locked. The looper's port (shared with
// messengers and lockers) is closed before the looper's memory goes away, so
// a poster or a locker that raced with the end of the loop fails cleanly.
#include "Looper.h"

#include <unistd.h>

#include <algorithm>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Message.h"
#include "MessageFilter.h"
#include "MessageQueue.h"
#include "Messenger.h"

using app_private::LooperPort;
using app_private::MessageAccess;

BLooper::BLooper(const char* name, int32 priority, int32 /*portCapacity*/)
    : BHandler(name),
      fPort(std::make_shared<LooperPort>()),
      fQueue(new BMessageQueue),
      fPreferred(nullptr),
      fCommonFilters(nullptr),
      fCurrentMessage(nullptr),
      fPriority(priority),
      fThread(-1),
      fQuitting(false),
      fDeleteOnQuit(true) {
  fPort->looper = this;
  fPort->queue = fQueue;
  fQueue->fWork = &fPort->work;
  fQueue->fInputWork = &fPort->inputWork;
  fPort->wake = create_sem(0, "looper wake");
  fPort->lockSem = create_sem(1, "looper lock");
  app_private::RegisterPort(_Token(), fPort);
  fHandlers.push_back(this);
  _SetLooper(this);
}

BLooper::~BLooper() {
  {
    // Close the port: posters that come later fail, posters under way have
    // finished once the gate is ours.
    std::unique_lock<std::shared_mutex> gate(fPort->gate);
    fPort->open = false;
  }
  app_private::UnregisterPort(_Token());
  delete fQueue;  // drops what was still queued; waiting senders get B_NO_REPLY
  fQueue = nullptr;
  delete fCurrentMessage;
  fCurrentMessage = nullptr;
  for (BHandler* handler : fHandlers) {
    if (handler != this) handler->_SetLooper(nullptr);
  }
  fHandlers.clear();
  if (fCommonFilters != nullptr) {
    for (int32 i = 0; i < fCommonFilters->CountItems(); i++)
      delete static_cast<BMessageFilter*>(fCommonFilters->ItemAt(i));
    delete fCommonFilters;
  }
  delete_sem(fPort->wake);
  // Threads waiting for the lock wake up with a failure.
  delete_sem(fPort->lockSem);
  _SetLooper(nullptr);
}

// --- Posting -----------------------------------------------------------------

status_t BLooper::Post(const BMessage* message, BHandler* handler, BHandler* replyTo) {
  if (message == nullptr) return B_BAD_VALUE;
  if (handler == nullptr) handler = this;
  if (handler->Looper() != this) return B_MISMATCHED_VALUES;
  BMessage* copy = new BMessage(*message);
  MessageAccess::SetTarget(*copy, handler->_Token(), false);
  if (replyTo != nullptr) {
    MessageAccess::SetReplyTo(*copy, replyTo->_Token(),
                              app_private::LooperTokenOfHandler(replyTo->_Token()));
  }
  return app_private::PostToPort(*fPort, copy);
}

status_t BLooper::PostMessage(uint32 command) {
  BMessage message(command);
  return Post(&message, nullptr, nullptr);
}

status_t BLooper::PostMessage(BMessage* message) { return Post(message, nullptr, nullptr); }

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo) {
  BMessage message(command);
  return Post(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo) {
  return Post(message, handler, replyTo);
}

// --- Dispatching ---------------------------------------------------------------

void BLooper::DispatchMessage(BMessage* message, BHandler* handler) {
  if (message->what == B_QUIT_REQUESTED && handler == this) {
    bool quit = QuitRequested();
    if (message->IsSourceWaiting()) {
      BMessage reply(B_REPLY);
      reply.AddBool("result", quit);
      message->SendReply(&reply);
    }
    if (quit) Quit();
    else if (this == be_app) app_private::QuitRefused();
    return;
  }
  handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }

BHandler* BLooper::ApplyFilters(BList* filters, BMessage* message, BHandler* target) {
  if (filters == nullptr) return target;
  for (int32 i = 0; i < filters->CountItems() && target != nullptr; i++) {
    BMessageFilter* filter = static_cast<BMessageFilter*>(filters->ItemAt(i));
    if (!filter->_Matches(message)) continue;
    if (filter->_Run(message, &target) == B_SKIP_MESSAGE) return nullptr;
  }
  return target;
}

// Runs on the loop thread with the looper locked.
void BLooper::DispatchOne(BMessage* message) {
  if (message->what == app_private::kSyncCode) {
    message->SendReply(app_private::kSyncCode);
    delete message;
    return;
  }
  fCurrentMessage = message;
  BHandler* target = nullptr;
  if (MessageAccess::UsesPreferred(*message)) {
    target = fPreferred != nullptr ? fPreferred : this;
  } else {
    // A handler that left this looper after the message was posted does not
    // get it.
    BHandler* handler = app_private::HandlerForToken(MessageAccess::TargetToken(*message));
    if (handler != nullptr && IndexOf(handler) >= 0) target = handler;
  }
  target = ApplyFilters(fCommonFilters, message, target);
  // A filter may hand the message on to another handler; that handler's
  // filters then see it too (a bounded number of times).
  for (int round = 0; target != nullptr && round < 8; round++) {
    BHandler* before = target;
    target = ApplyFilters(target->FilterList(), message, target);
    if (target == before) break;
  }
  if (target != nullptr && IndexOf(target) >= 0) DispatchMessage(message, target);
  delete fCurrentMessage;  // NULL when the handler detached it
  fCurrentMessage = nullptr;
}

BMessage* BLooper::CurrentMessage() const { return fCurrentMessage; }

BMessage* BLooper::DetachCurrentMessage() {
  BMessage* message = fCurrentMessage;
  fCurrentMessage = nullptr;
  return message;
}

BMessageQueue* BLooper::MessageQueue() const { return fQueue; }

bool BLooper::IsMessageWaiting() const { return !fQueue->IsEmpty(); }

// --- Handlers ------------------------------------------------------------------

void BLooper::AddHandler(BHandler* handler) {
  if (handler == nullptr || !Lock()) return;
  if (handler->Looper() == nullptr) {
    fHandlers.push_back(handler);
    handler->_SetLooper(this);
  }
  Unlock();
}

bool BLooper::RemoveHandler(BHandler* handler) {
  if (handler == nullptr || handler == this || !Lock()) return false;
  auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
  bool found = it != fHandlers.end();
  if (found) {
    fHandlers.erase(it);
    handler->_SetLooper(nullptr);
    if (fPreferred == handler) fPreferred = nullptr;
  }
  Unlock();
  return found;
}

int32 BLooper::CountHandlers() const { return static_cast<int32>(fHandlers.size()); }

BHandler* BLooper::HandlerAt(int32 index) const {
  if (index < 0 || static_cast<size_t>(index) >= fHandlers.size()) return nullptr;
  return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const {
  auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
  return it == fHandlers.end() ? -1 : static_cast<int32>(it - fHandlers.begin());
}

BHandler* BLooper::PreferredHandler() const { return fPreferred; }

void BLooper::SetPreferredHandler(BHandler* handler) {
  if (handler != nullptr && IndexOf(handler) < 0) return;
  fPreferred = handler;
}

// --- Running and quitting --------------------------------------------------------

namespace {

// What is queued from now on is work for the loop, which is about to run
// (counted before its thread starts, so that nobody sees the looper idle
// with messages waiting for the thread).
void StartCounting(LooperPort& port, BMessageQueue* queue, const char* name) {
  app_private::NamePort(port, name);
  queue->Lock();
  port.work.Unpark();
  queue->Unlock();
}

}  // namespace

thread_id BLooper::Run() {
  if (fThread.load() >= 0) return B_ALREADY_RUNNING;
  thread_id thread = spawn_thread(LoopEntry, Name() != nullptr ? Name() : "looper",
                                  fPriority, this);
  if (thread < 0) return thread;
  StartCounting(*fPort, fQueue, Name());
  fThread.store(thread);
  fPort->thread.store(thread);
  resume_thread(thread);
  return thread;
}

int32 BLooper::LoopEntry(void* data) {
  BLooper* looper = static_cast<BLooper*>(data);
  looper->Loop();
  looper->Lock();
  {
    // Readers without the lock finish before the looper goes.
    std::shared_ptr<LooperPort> port = looper->fPort;
    std::unique_lock<std::shared_mutex> last(port->alive);
    port->dying = true;
  }
  delete looper;
  return 0;
}

void BLooper::_RunLoopHere() {
  fThread.store(find_thread(NULL));
  fPort->thread.store(fThread.load());
  StartCounting(*fPort, fQueue, Name());
  Loop();
  fPort->thread.store(-1);
}

void BLooper::Loop() {
  // The looper's messages are work in flight while its loop runs: queued
  // until taken, then until handled (counted once more before the queue
  // lets go of the message, so that the looper's count never drops to
  // nothing in between).
  app_private::WorkCount& work = fPort->work;
  for (;;) {
    // One unit per posted message, plus one to wake the loop for quitting.
    if (acquire_sem(fPort->wake) != B_OK) break;
    if (fQuitting.load()) break;
    if (!Lock()) break;
    work.Add();
    BMessage* message = fQueue->NextMessage();
    if (message != nullptr) DispatchOne(message);
    work.Remove();
    bool quitting = fQuitting.load();
    Unlock();
    if (quitting) break;
  }
  fQueue->Lock();
  work.Park();
  fQueue->Unlock();
}

void BLooper::_StopLoop() {
  fQuitting.store(true);
  release_sem(fPort->wake);
}

void BLooper::Quit() {
  thread_id thread = fThread.load();
  if (thread < 0) {
    // Never ran: nothing else can be using it.
    if (fDeleteOnQuit) delete this;
    return;
  }
  _StopLoop();
  if (thread == find_thread(NULL) || !fDeleteOnQuit) {
    // The loop ends (and deletes the looper) once the current message has
    // been handled.
    return;
  }
  // Let the loop thread take the lock, then wait for it without touching the
  // looper again: the loop thread deletes it.
  std::shared_ptr<LooperPort> port = fPort;
  while (port->owner.load() == find_thread(NULL)) app_private::UnlockPort(*port);
  wait_for_thread(thread, nullptr);
}

bool BLooper::QuitRequested() { return true; }

// --- Locking ---------------------------------------------------------------------

namespace {

// Looked up by address, without touching the object, so that locking a
// looper that has gone (a window taken from a list just as it closed) fails
// instead of reading freed memory.
status_t LockLooperAt(const BLooper* looper, bigtime_t timeout) {
  std::shared_ptr<LooperPort> port = app_private::PortForLooper(looper);
  if (!port) return B_BAD_VALUE;
  status_t status = app_private::LockPort(*port, timeout);
  if (status != B_OK) return status;
  // The looper may have been deleted while the lock was waited for.
  if (app_private::PortForLooper(looper) != port) {
    app_private::UnlockPort(*port);
    return B_BAD_VALUE;
  }
  return B_OK;
}

}  // namespace

bool BLooper::Lock() { return LockLooperAt(this, B_INFINITE_TIMEOUT) == B_OK; }

status_t BLooper::LockWithTimeout(bigtime_t timeout) { return LockLooperAt(this, timeout); }

void BLooper::Unlock() {
  std::shared_ptr<LooperPort> port = app_private::PortForLooper(this);
  if (port) app_private::UnlockPort(*port);
}

bool BLooper::IsLocked() const {
  std::shared_ptr<LooperPort> port = app_private::PortForLooper(this);
  return port && port->owner.load() == find_thread(NULL);
}

thread_id BLooper::LockingThread() const { return fPort->owner.load(); }

int32 BLooper::CountLocks() const {
  return fPort->owner.load() >= 0 ? fPort->count.load() : 0;
}

thread_id BLooper::Thread() const { return fThread.load(); }

team_id BLooper::Team() const { return getpid(); }

BLooper* BLooper::LooperForThread(thread_id thread) {
  return app_private::LooperForThreadId(thread);
}

// --- Common filters ----------------------------------------------------------------

void BLooper::AddCommonFilter(BMessageFilter* filter) {
  if (filter == nullptr) return;
  if (fCommonFilters == nullptr) fCommonFilters = new BList;
  filter->_SetLooper(this);
  fCommonFilters->AddItem(filter);
}

bool BLooper::RemoveCommonFilter(BMessageFilter* filter) {
  if (fCommonFilters == nullptr || !fCommonFilters->RemoveItem(filter)) return false;
  filter->_SetLooper(nullptr);
  return true;
}

void BLooper::SetCommonFilterList(BList* filters) {
  if (fCommonFilters != nullptr) {
    for (int32 i = 0; i < fCommonFilters->CountItems(); i++)
      delete static_cast<BMessageFilter*>(fCommonFilters->ItemAt(i));
    delete fCommonFilters;
    fCommonFilters = nullptr;
  }
  if (filters == nullptr) return;
  fCommonFilters = new BList(*filters);
  for (int32 i = 0; i < fCommonFilters->CountItems(); i++)
    static_cast<BMessageFilter*>(fCommonFilters->ItemAt(i))->_SetLooper(this);
}

BList* BLooper::CommonFilterList() const { return fCommonFilters; }
