// QVHandler: name and looper of a message receiver.
#include "QVHandler.h"

#include <cstdlib>
#include <cstring>

#include "QVLooper.h"

QVHandler::QVHandler(const char* name)
    : fName(name != nullptr ? strdup(name) : nullptr), fLooper(nullptr) {}

QVHandler::~QVHandler() {
  // A handler deleted while its looper still lists it leaves the list first,
  // so the looper never dispatches to freed memory.
  QVLooper* looper = fLooper.load();
  if (looper != nullptr && static_cast<QVHandler*>(looper) != this) looper->RemoveHandler(this);
  free(fName);
}

void QVHandler::MessageReceived(QVMessage*) {}

void QVHandler::SetName(const char* name) {
  free(fName);
  fName = name != nullptr ? strdup(name) : nullptr;
}

const char* QVHandler::Name() const { return fName; }

void QVHandler::SetLooper(const QVLooper* looper) { fLooper.store(const_cast<QVLooper*>(looper)); }

QVLooper* QVHandler::Looper() const { return fLooper.load(); }
