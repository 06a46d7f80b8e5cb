// BMessageQueue: the first-in first-out queue of a looper. Posters append to
// it from any thread; whoever holds its lock may walk and edit it.
#ifndef PLATFORM_MESSAGE_QUEUE_H
#define PLATFORM_MESSAGE_QUEUE_H

#include <deque>

#include "Locker.h"
#include "SupportDefs.h"

class BLooper;
class BMessage;

namespace app_private {
class WorkCount;
}

class BMessageQueue {
public:
  BMessageQueue();
  virtual ~BMessageQueue();

  BMessageQueue(const BMessageQueue&) = delete;
  BMessageQueue& operator=(const BMessageQueue&) = delete;

  // The queue owns the messages it holds.
  void AddMessage(BMessage* message);
  // Takes the message out; the caller owns it afterwards.
  void RemoveMessage(BMessage* message);

  int32 CountMessages() const;
  bool IsEmpty() const;

  // The index-th message from the oldest, or the index-th with that code.
  BMessage* FindMessage(int32 index) const;
  BMessage* FindMessage(uint32 what, int32 index = 0) const;

  bool Lock();
  void Unlock();
  bool IsLocked() const;

  // Removes and returns the oldest message (NULL when empty).
  BMessage* NextMessage();

private:
  friend class BLooper;

  // Counts a message that joins or leaves the queue (with the lock held).
  void Counted(const BMessage* message, bool added);

  mutable BLocker fLock;
  std::deque<BMessage*> fMessages;
  // A looper's queue counts its messages as the looper's work in flight,
  // and its input (mouse, wheel and keys) once more on its own, for the
  // waits in which the looper still takes its input (a pop-up menu's).
  app_private::WorkCount* fWork = nullptr;
  app_private::WorkCount* fInputWork = nullptr;
};

#endif
