// QVLooper: the loop, dispatching and quitting.
//
// Threads: any thread posts; the loop thread dispatches with the looper's
// lock held. The loop ends when the wake semaphore is deleted (by Quit or by
// a 'QUIT' message for the looper), and the loop thread then deletes the
// looper.
#include "QVLooper.h"

#include "QVMessage.h"
#include "QVMessageQueue.h"
#include "QVSemaphore.h"

namespace {
const uint32 kQuitCode = 0x51554954;  // 'QUIT'
const char* const kPreferredHandlerItem = "_preferredhandler";
}  // namespace

QVLooper::QVLooper(const char* name, qv_thread_priority priority, int32 itemLimit)
    : QVHandler(name),
      fItemLimit(itemLimit),
      fRunning(false),
      fPriority(priority),
      fPreferredHandler(this),
      fCurrentMessage(nullptr),
      fQueue(new QVMessageQueue(itemLimit)),
      fHandlers(nullptr, 16),
      fWakeSemaphore(QVSemaphore::Create(0, "fLooperAccess")),
      fThread(0) {
  AddHandler(this);
}

QVLooper::~QVLooper() {
  delete fQueue;
  fQueue = nullptr;
  // Handlers still listed forget this looper; they are not deleted.
  for (int32 i = 0; i < fHandlers.CountItems(); i++) {
    QVHandler* handler = fHandlers.ItemAt(i);
    if (handler != this) handler->SetLooper(nullptr);
  }
  fHandlers.MakeEmpty();
  // A looper that never quit still owns its wake semaphore.
  uint32 wake = fWakeSemaphore.exchange(0);
  if (wake != 0) QVSemaphore::Delete(wake);
  SetLooper(nullptr);
}

bool QVLooper::PostMessage(uint32 what, const QVHandler* handler) {
  QVMessage* message = new QVMessage(what);
  if (handler != nullptr) message->AddPointer(kPreferredHandlerItem, handler);
  fQueue->AddMessage(message);
  QVSemaphore::Release(fWakeSemaphore.load());
  return true;
}

bool QVLooper::PostMessage(const QVMessage* message, const QVHandler* handler) {
  if (message == nullptr) return false;
  QVMessage* copy = new QVMessage(*message);
  if (handler != nullptr) copy->AddPointer(kPreferredHandlerItem, handler);
  fQueue->AddMessage(copy);
  QVSemaphore::Release(fWakeSemaphore.load());
  return true;
}

bool QVLooper::AddHandler(QVHandler* handler) {
  if (!Lock()) return false;
  bool added = false;
  if (handler != nullptr && fHandlers.IndexOf(handler) < 0) {
    handler->SetLooper(this);
    added = fHandlers.AddItem(handler);
  }
  Unlock();
  return added;
}

bool QVLooper::RemoveHandler(QVHandler* handler) {
  if (!Lock()) return false;
  int32 index = fHandlers.IndexOf(handler);
  bool removed = index >= 0;
  if (removed) {
    handler->SetLooper(nullptr);
    fHandlers.RemoveItem(index);
    if (fPreferredHandler == handler) fPreferredHandler = nullptr;
  }
  Unlock();
  return removed;
}

QVHandler* QVLooper::HandlerAt(int32 index) const { return fHandlers.ItemAt(index); }

int32 QVLooper::CountHandlers() const { return fHandlers.CountItems(); }

int32 QVLooper::IndexOfHandler(QVHandler* handler) const { return fHandlers.IndexOf(handler); }

void QVLooper::SetPreferredHandler(QVHandler* handler) {
  if (!Lock()) return;
  fPreferredHandler = handler;
  Unlock();
}

QVHandler* QVLooper::PreferredHandler() {
  if (!Lock()) return nullptr;
  QVHandler* handler = fPreferredHandler;
  Unlock();
  return handler;
}

QVMessage* QVLooper::CurrentMessage() const { return fCurrentMessage; }

void QVLooper::DispatchMessage(QVMessage* message, QVHandler* handler) {
  if (message->what == kQuitCode && handler == this) {
    if (QuitRequested() && Lock()) {
      uint32 wake = fWakeSemaphore.exchange(0);
      if (wake != 0) QVSemaphore::Delete(wake);
      Kill();
      fRunning = false;
    }
    return;
  }
  handler->MessageReceived(message);
}

void QVLooper::Run() {
  int32 thread = QVThread::Create(reinterpret_cast<void*>(&QVLooper::LooperCaller), this,
                                  fPriority, nullptr);
  if (thread < 0) return;
  fThread = static_cast<uint32>(thread);
  fRunning = true;
  QVThread::Resume(static_cast<uint32>(thread));
}

int32 QVLooper::LooperCaller(void* data) {
  QVLooper* looper = static_cast<QVLooper*>(data);
  looper->Looper();
  delete looper;
  return 0;
}

void QVLooper::Looper() {
  for (;;) {
    uint32 wake = fWakeSemaphore.load();
    if (wake == 0 || QVSemaphore::Acquire(wake, -1) == QV_ACQUIRE_FAILED) break;
    if (Lock()) {
      ProcessNextMessage();
      Unlock();
    }
  }
}

bool QVLooper::ProcessNextMessage() {
  QVMessage* message = fQueue->RemoveMessage();
  fCurrentMessage = message;
  if (message == nullptr) return false;
  QVHandler* target = nullptr;
  void* addressed = nullptr;
  if (message->FindPointer(kPreferredHandlerItem, 0, &addressed))
    target = static_cast<QVHandler*>(addressed);
  else if (fPreferredHandler != nullptr)
    target = fPreferredHandler;
  else
    target = this;
  // The stored address may name a handler that was removed (and perhaps
  // deleted) since the post: compare it with the list before touching it.
  if (fHandlers.IndexOf(target) >= 0 && target->Looper() == this)
    DispatchMessage(message, target);
  delete message;
  fCurrentMessage = nullptr;
  return true;
}

bool QVLooper::QuitRequested() { return true; }

void QVLooper::Quit() {
  // Take what is needed before the loop can end: once the wake semaphore is
  // gone the loop thread may delete this looper at any moment.
  uint32 thread = fThread.load();
  fRunning = false;
  Kill();
  uint32 wake = fWakeSemaphore.exchange(0);
  if (wake != 0) QVSemaphore::Delete(wake);
  if (thread != 0 && thread != QVThread::CurrentID()) QVThread::Wait(thread, nullptr);
}
