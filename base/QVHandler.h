// QVHandler: a named receiver of the base library's messages, held by at
// most one QVLooper.
#ifndef QVHANDLER_H
#define QVHANDLER_H

#include <atomic>

#include "SupportDefs.h"

class QVLooper;
class QVMessage;

class QVHandler {
public:
  explicit QVHandler(const char* name);
  virtual ~QVHandler();

  QVHandler(const QVHandler&) = delete;
  QVHandler& operator=(const QVHandler&) = delete;

  // Does nothing; subclasses receive their messages here.
  virtual void MessageReceived(QVMessage* message);

  // A copy of the name; NULL leaves no name.
  void SetName(const char* name);
  const char* Name() const;

  void SetLooper(const QVLooper* looper);
  QVLooper* Looper() const;

private:
  char* fName;
  std::atomic<QVLooper*> fLooper;
};

#endif
