// BMessageFilter: the match rules and the call of the filter function.
#include "MessageFilter.h"

#include "Message.h"

BMessageFilter::BMessageFilter(uint32 what, filter_hook hook)
    : fAnyCommand(false), fWhat(what), fDelivery(B_ANY_DELIVERY), fSource(B_ANY_SOURCE),
      fLooper(nullptr), fHook(hook) {}

// The zero in fWhat is never compared, because fAnyCommand makes _Matches skip the command test.
BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook hook)
    : fAnyCommand(true), fWhat(0), fDelivery(delivery), fSource(source), fLooper(nullptr),
      fHook(hook) {}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 what,
                               filter_hook hook)
    : fAnyCommand(false), fWhat(what), fDelivery(delivery), fSource(source), fLooper(nullptr),
      fHook(hook) {}

// The copy starts with no looper even when the source has one, so it must be given its own through
// _SetLooper.
BMessageFilter::BMessageFilter(const BMessageFilter& filter)
    : fAnyCommand(filter.fAnyCommand), fWhat(filter.fWhat), fDelivery(filter.fDelivery),
      fSource(filter.fSource), fLooper(nullptr), fHook(filter.fHook) {}

// The pointer is dereferenced at once, so it must not be null.
BMessageFilter::BMessageFilter(const BMessageFilter* filter) : BMessageFilter(*filter) {}

BMessageFilter::~BMessageFilter() {}

// Takes over the match rules and hook but leaves fLooper alone, so this filter keeps the looper it
// already had.
BMessageFilter& BMessageFilter::operator=(const BMessageFilter& from) {
  fAnyCommand = from.fAnyCommand;
  fWhat = from.fWhat;
  fDelivery = from.fDelivery;
  fSource = from.fSource;
  fHook = from.fHook;
  return *this;
}

filter_result BMessageFilter::Filter(BMessage*, BHandler**) { return B_DISPATCH_MESSAGE; }

// Each criterion can only reject, so a message must pass all of them. With what 5 and
// B_DROPPED_DELIVERY, a message with what 5 that was not dropped fails at the second test.
bool BMessageFilter::_Matches(const BMessage* message) const {
  if (!fAnyCommand && message->what != fWhat) return false;
  if (fDelivery == B_DROPPED_DELIVERY && !message->WasDropped()) return false;
  if (fDelivery == B_PROGRAMMED_DELIVERY && message->WasDropped()) return false;
  // Every message of this layer comes from inside the program.
  if (fSource == B_REMOTE_SOURCE && !message->IsSourceRemote()) return false;
  if (fSource == B_LOCAL_SOURCE && message->IsSourceRemote()) return false;
  return true;
}

// A hook takes precedence, so a subclass's Filter override runs only when fHook is null.
filter_result BMessageFilter::_Run(BMessage* message, BHandler** target) {
  if (fHook != nullptr) return fHook(message, target, this);
  return Filter(message, target);
}
