// BHandler: name, looper, next handler and filters of a message receiver.
#include "Handler.h"

#include <cstdlib>
#include <cstring>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Looper.h"
#include "Message.h"
#include "MessageFilter.h"

BHandler::BHandler(const char* name)
    : fToken(app_private::RegisterHandler(this)),
      fName(name != nullptr ? strdup(name) : nullptr),
      fLooper(nullptr),
      fNextHandler(nullptr),
      fFilters(nullptr) {}

BHandler::~BHandler() {
  // A handler deleted while still attached leaves its looper first, so that
  // no message is dispatched to it afterwards.
  BLooper* looper = fLooper.load();
  // RemoveHandler takes the looper's lock, so deleting an attached handler can wait until the
  // message being handled is done. A looper is its own looper and is skipped, as it cannot be
  // removed from itself.
  if (looper != nullptr && looper != this) looper->RemoveHandler(this);
  app_private::UnregisterHandler(fToken);
  if (fFilters != nullptr) {
    for (int32 i = 0; i < fFilters->CountItems(); i++)
      delete static_cast<BMessageFilter*>(fFilters->ItemAt(i));
    delete fFilters;
  }
  free(fName);
}

void BHandler::MessageReceived(BMessage* message) {
  if (fNextHandler != nullptr) {
    fNextHandler->MessageReceived(message);
    return;
  }
  if (message != nullptr && message->IsSourceWaiting()) {
    BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
    message->SendReply(&reply);
  }
}

BLooper* BHandler::Looper() const { return fLooper.load(); }

// The looper calls this as it adds or removes the handler; its own handler list is kept there, not
// here. Filters are told too, so that they follow the handler from looper to looper.
void BHandler::_SetLooper(BLooper* looper) {
  fLooper.store(looper);
  if (fFilters != nullptr) {
    for (int32 i = 0; i < fFilters->CountItems(); i++)
      static_cast<BMessageFilter*>(fFilters->ItemAt(i))->_SetLooper(looper);
  }
}

// The old string is freed before the new one is copied, so `name` must not come from Name(), and
// pointers got from Name() earlier end here.
void BHandler::SetName(const char* name) {
  free(fName);
  fName = name != nullptr ? strdup(name) : nullptr;
}

const char* BHandler::Name() const { return fName; }

void BHandler::SetNextHandler(BHandler* handler) {
  // A handler that is its own next would make MessageReceived call itself without end. Longer
  // loops are not looked for, so callers must keep the chain open-ended.
  if (handler == this) return;
  fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const { return fNextHandler; }

void BHandler::AddFilter(BMessageFilter* filter) {
  if (filter == nullptr) return;
  if (fFilters == nullptr) fFilters = new BList;
  filter->_SetLooper(fLooper.load());
  fFilters->AddItem(filter);
}

// The filter is not deleted: it belongs to the caller again.
bool BHandler::RemoveFilter(BMessageFilter* filter) {
  if (fFilters == nullptr || !fFilters->RemoveItem(filter)) return false;
  filter->_SetLooper(nullptr);
  return true;
}

// Deletes the present filters, then copies the pointers: the caller keeps its list object, but the
// filters in it now belong to the handler. The list from FilterList() must not be passed in, as it
// is deleted first.
void BHandler::SetFilterList(BList* filters) {
  if (fFilters != nullptr) {
    for (int32 i = 0; i < fFilters->CountItems(); i++)
      delete static_cast<BMessageFilter*>(fFilters->ItemAt(i));
    delete fFilters;
    fFilters = nullptr;
  }
  if (filters == nullptr) return;
  fFilters = new BList(*filters);
  for (int32 i = 0; i < fFilters->CountItems(); i++)
    static_cast<BMessageFilter*>(fFilters->ItemAt(i))->_SetLooper(fLooper.load());
}

BList* BHandler::FilterList() { return fFilters; }

bool BHandler::LockLooper() { return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK; }

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout) {
  BLooper* looper = fLooper.load();
  if (looper == nullptr) return B_BAD_VALUE;
  status_t status = looper->LockWithTimeout(timeout);
  if (status != B_OK) return status;
  // The handler may have moved while this thread waited. If it went from looper A to looper B, the
  // lock just won is A's and protects nothing here, so it is given back and the caller may try
  // again.
  if (fLooper.load() != looper) {
    looper->Unlock();
    return B_MISMATCHED_VALUES;
  }
  return B_OK;
}

// Unlocks the looper the handler has now. Whoever removes the handler while holding the lock must
// unlock the looper directly.
void BHandler::UnlockLooper() {
  BLooper* looper = fLooper.load();
  if (looper != nullptr) looper->Unlock();
}
