// QVMessageQueue: the locked first-in first-out queue of a QVLooper, with a
// soft limit on its length that slows posters down.
#ifndef QVMESSAGEQUEUE_H
#define QVMESSAGEQUEUE_H

#include "QVList.h"
#include "QVLocker.h"
#include "SupportDefs.h"

class QVMessage;

class QVMessageQueue : public QVLocker {
public:
  explicit QVMessageQueue(int32 itemLimit);
  ~QVMessageQueue() override;

  // Appends the message, which the queue then owns. While the queue holds
  // more than the item limit the poster first waits for a taker (the first
  // one passes at once). When the queue cannot be locked the message is
  // deleted.
  void AddMessage(QVMessage* message);
  // Removes and returns the oldest message, which the caller then owns;
  // NULL when the queue is empty or cannot be locked.
  QVMessage* RemoveMessage();

  int32 CountItems() const;
  bool IsEmpty() const;

private:
  QVList<QVMessage*> fMessages;
  uint32 fLimitSemaphore;
  int32 fItemLimit;
};

#endif
