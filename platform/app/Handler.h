// BHandler: a named receiver of messages. A handler belongs to at most one
// looper, which calls MessageReceived in its thread with the looper locked.
#ifndef PLATFORM_HANDLER_H
#define PLATFORM_HANDLER_H

#include <atomic>

#include "List.h"
#include "SupportDefs.h"

class BLooper;
class BMessage;
class BMessageFilter;

class BHandler {
public:
  explicit BHandler(const char* name = NULL);
  virtual ~BHandler();

  BHandler(const BHandler&) = delete;
  BHandler& operator=(const BHandler&) = delete;

  // Passes the message to the next handler; at the end of the chain a
  // sender that waits gets B_MESSAGE_NOT_UNDERSTOOD.
  virtual void MessageReceived(BMessage* message);

  BLooper* Looper() const;
  void SetName(const char* name);
  const char* Name() const;

  virtual void SetNextHandler(BHandler* handler);
  BHandler* NextHandler() const;

  // Filters that see every message before this handler does; the handler
  // owns them.
  virtual void AddFilter(BMessageFilter* filter);
  virtual bool RemoveFilter(BMessageFilter* filter);
  virtual void SetFilterList(BList* filters);
  BList* FilterList();

  // Lock this handler's looper, checking that the handler still belongs to
  // it once the lock is held.
  bool LockLooper();
  status_t LockLooperWithTimeout(bigtime_t timeout);
  void UnlockLooper();

  // Internal: the token that messengers use to address this handler.
  int32 _Token() const { return fToken; }
  void _SetLooper(BLooper* looper);

private:
  int32 fToken;
  char* fName;
  std::atomic<BLooper*> fLooper;
  BHandler* fNextHandler;
  BList* fFilters;
};

#endif
