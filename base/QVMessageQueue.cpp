// QVMessageQueue: the queue and its flow control.
#include "QVMessageQueue.h"

#include "QVMessage.h"
#include "QVSemaphore.h"

// Posters append at the tail and takers remove from the head, both under the inherited lock. A
// poster finding more than fItemLimit messages first waits on a semaphore that removals release;
// its initial count of 1 lets one through.
QVMessageQueue::QVMessageQueue(int32 itemLimit)
    : fMessages(nullptr, 16),
      fLimitSemaphore(QVSemaphore::Create(1, "_item_limit")),
      fItemLimit(itemLimit) {}

QVMessageQueue::~QVMessageQueue() {
  Kill();
  QVSemaphore::Delete(fLimitSemaphore);
  while (fMessages.CountItems() > 0) delete fMessages.RemoveItem(0);
}

void QVMessageQueue::AddMessage(QVMessage* message) {
  if (message == nullptr) return;
  if (!Lock()) {
    delete message;
    return;
  }
  if (fMessages.CountItems() > fItemLimit) {
    // RemoveMessage needs the lock to take a message and release the semaphore, so waiting with it
    // held would block both sides.
    Unlock();
    QVSemaphore::Acquire(fLimitSemaphore, -1);
    if (!Lock()) {
      delete message;
      return;
    }
  }
  fMessages.AddItem(message);
  Unlock();
}

QVMessage* QVMessageQueue::RemoveMessage() {
  if (!Lock()) return nullptr;
  QVMessage* message = nullptr;
  if (fMessages.CountItems() > 0) {
    message = fMessages.RemoveItem(0);
    // Counted after the removal: with a limit of 2, going from 3 to 2 releases, from 2 to 1 does
    // not.
    if (fMessages.CountItems() >= fItemLimit) QVSemaphore::Release(fLimitSemaphore);
  }
  Unlock();
  return message;
}

int32 QVMessageQueue::CountItems() const {
  // Posters change the list from other threads: read it under the lock.
  QVMessageQueue* self = const_cast<QVMessageQueue*>(this);
  bool locked = self->Lock();
  int32 count = fMessages.CountItems();
  if (locked) self->Unlock();
  return count;
}

bool QVMessageQueue::IsEmpty() const { return CountItems() == 0; }
