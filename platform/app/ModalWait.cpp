// Parks the calling looper's count of work in flight while it waits for the
// user.
#include "ModalWait.h"

#include "AppKitPrivate.h"
#include "Looper.h"
#include "MessageQueue.h"
#include "OS.h"

ModalWait::ModalWait(bool takesInput) : fTakesInput(takesInput) {
  BLooper* looper = app_private::LooperForThreadId(find_thread(nullptr));
  if (looper != nullptr) fPort = app_private::PortForLooper(looper);
}

void ModalWait::Begin() {
  if (!fPort || fWaiting) return;
  fWaiting = true;
  // Under the queue's lock, as messages leave the queue; the queue lives
  // as long as the looper, whose thread this is.
  fPort->queue->Lock();
  fPort->work.Park();
  if (fTakesInput) fPort->inputWork.Unpark();
  fPort->queue->Unlock();
}

void ModalWait::Wake() {
  if (!fPort || !fWaiting || fWoken.exchange(true)) return;
  app_private::AddWork(1);
}

ModalWait::~ModalWait() {
  if (!fWaiting) return;
  fPort->queue->Lock();
  if (fTakesInput) fPort->inputWork.Park();
  fPort->work.Unpark();
  fPort->queue->Unlock();
  if (fWoken.load()) app_private::AddWork(-1);
}
