// BMessageFilter: looks at messages before their handler does, selected by
// `what` and by how and whence they came, and lets them pass, redirects them
// or swallows them.
#ifndef PLATFORM_MESSAGE_FILTER_H
#define PLATFORM_MESSAGE_FILTER_H

#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;
class BMessageFilter;

enum filter_result { B_SKIP_MESSAGE, B_DISPATCH_MESSAGE };

typedef filter_result (*filter_hook)(BMessage* message, BHandler** target,
                                     BMessageFilter* filter);

enum message_delivery { B_ANY_DELIVERY, B_DROPPED_DELIVERY, B_PROGRAMMED_DELIVERY };

enum message_source { B_ANY_SOURCE, B_REMOTE_SOURCE, B_LOCAL_SOURCE };

class BMessageFilter {
public:
  BMessageFilter(uint32 what, filter_hook hook = NULL);
  BMessageFilter(message_delivery delivery, message_source source, filter_hook hook = NULL);
  BMessageFilter(message_delivery delivery, message_source source, uint32 what,
                 filter_hook hook = NULL);
  BMessageFilter(const BMessageFilter& filter);
  BMessageFilter(const BMessageFilter* filter);
  virtual ~BMessageFilter();

  BMessageFilter& operator=(const BMessageFilter& from);

  // Called for matching messages when there is no hook function. `target`
  // may be changed to send the message to another handler of the looper.
  virtual filter_result Filter(BMessage* message, BHandler** target);

  message_delivery MessageDelivery() const { return fDelivery; }
  message_source MessageSource() const { return fSource; }
  uint32 Command() const { return fWhat; }
  bool FiltersAnyCommand() const { return fAnyCommand; }
  BLooper* Looper() const { return fLooper; }

  // Internal: whether the filter applies to the message, and running it.
  bool _Matches(const BMessage* message) const;
  filter_result _Run(BMessage* message, BHandler** target);
  void _SetLooper(BLooper* looper) { fLooper = looper; }

private:
  bool fAnyCommand;
  uint32 fWhat;
  message_delivery fDelivery;
  message_source fSource;
  BLooper* fLooper;
  filter_hook fHook;
};

#endif
