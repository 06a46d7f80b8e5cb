// QVDataSubscriber: values, the setter pattern, propagation to peers, event
// messages and archiving.
//
// Locks: the registry lock for joining and leaving; the attribute semaphore
// (count 1, not recursive) around every read and write of a subscribed
// subscriber's values and around propagation. A subscriber is busy while
// its DS_EventReceived runs in a setter's thread: it then reads and writes
// without the semaphore, which that setter holds.
#include "QVDataSubscriber.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "QVDataRegistry.h"
#include "QVSemaphore.h"

namespace {
// Size of a name buffer: 31 characters and the closing zero. It equals the name field of
// qv_data_registry_entry, so a name cut here still matches the one stored there.
const size_t kNameSize = 32;

char* NewNameBuffer(const char* name) {
  char* buffer = static_cast<char*>(calloc(kNameSize, 1));
  // Copies at most 31 bytes into zeroed memory, so the last byte stays 0; a name of 40 characters
  // keeps its first 31. The caller owns the buffer and releases it with free().
  if (buffer != nullptr) strncpy(buffer, name, kNameSize - 1);
  return buffer;
}
}  // namespace

// Holds the attribute semaphore for a subscribed subscriber that is not busy.
class QVDataSubscriber::ValueGuard {
public:
  explicit ValueGuard(const QVDataSubscriber* sub) : fSemaphore(0), fOk(true) {
    // An unsubscribed subscriber has no peers to guard against. For a busy one the setter's thread
    // already holds the semaphore, and acquiring it again would wait forever. Both cases count as
    // Ok without holding anything.
    if (sub->fSemaphore != 0 && !sub->fBusy) {
      if (QVSemaphore::Acquire(sub->fSemaphore, -1) == QV_ACQUIRE_OK)
        fSemaphore = sub->fSemaphore;
      else
        fOk = false;
    }
  }
  ~ValueGuard() {
    if (fSemaphore != 0) QVSemaphore::Release(fSemaphore);
  }
  bool Ok() const { return fOk; }

private:
  uint32 fSemaphore;
  bool fOk;
};

QVDataSubscriber::QVDataSubscriber(const char* name, uint32 mode)
    : fInteger(0),
      fFloat(0.0),
      fString(nullptr),
      fRaw(nullptr),
      fRawSize(0),
      fMessage(nullptr),
      fNamed(false),
      fBusy(false),
      fSemaphore(0),
      fName(nullptr),
      fEventTarget(nullptr),
      fEventMessage(nullptr),
      fMode(0),
      fNext(nullptr),
      fPrevious(nullptr) {
  // A null or empty name leaves the subscriber unnamed: it joins nothing, and its setters and
  // getters return -1.
  if (name != nullptr && name[0] != '\0') {
    fName = NewNameBuffer(name);
    if (fName != nullptr) {
      fNamed = true;
      // Runs inside the base constructor, where virtual calls still reach the empty base methods:
      // a derived class gets no DS_EventReceived or DS_Subscribed for this first joining.
      DS_Subscribe(mode, true);
    }
  }
}

QVDataSubscriber::~QVDataSubscriber() {
  // Leave the chain before the values are freed, because a peer's setter may write into them as
  // long as this subscriber is linked.
  if (fNamed) DS_UnSubscribe();
  free(fString);
  free(fRaw);
  delete fMessage;
  delete fEventMessage;
  free(fName);
}

void QVDataSubscriber::DS_EventReceived(uint32) {}

void QVDataSubscriber::DS_Subscribed(bool) {}

const char* QVDataSubscriber::DS_AttributeName() { return fNamed ? fName : nullptr; }

int32 QVDataSubscriber::DS_SetAttributeName(const char* name) {
  QVDataRegistry* registry = QVDataRegistry::ds_Enter(false);
  if (registry == nullptr) return -1;
  int32 result = -1;
  // Renaming is refused while subscribed: the registry finds the entry by fName, and a changed
  // name would no longer lead to the chain this subscriber is in.
  if (!registry->DR_SubscriberSubscribed(this)) {
    if (name == nullptr) {
      fNamed = false;
    } else {
      char* buffer = NewNameBuffer(name);
      if (buffer != nullptr) {
        free(fName);
        fName = buffer;
        fNamed = true;
        result = 0;
      }
    }
  }
  registry->DR_Unlock();
  return result;
}

int32 QVDataSubscriber::DS_Subscribe(uint32 mode, bool notify) {
  if (!fNamed || fBusy) return -1;
  fMode = mode;
  QVDataRegistry* registry = QVDataRegistry::ds_Enter(true);
  if (registry == nullptr) return -1;
  int32 result = -1;
  if (fSemaphore != 0 || registry->DR_SubscriberSubscribed(this)) {
    fprintf(stderr, "QVDataSubscriber::Subscribe(): Already subscribed.\n");
  } else if (registry->DR_Subscribe(this, notify) == 0) {
    result = 0;
  } else {
    fprintf(stderr, "QVDataSubscriber::Subscribe(): Subscription failed.\n");
  }
  registry->DR_Unlock();
  return result;
}

int32 QVDataSubscriber::DS_UnSubscribe() {
  // Refused inside DS_EventReceived: leaving has to acquire the semaphore that the running setter
  // holds.
  if (!fNamed || fBusy) return -1;
  QVDataRegistry* registry = QVDataRegistry::ds_Enter(false);
  if (registry == nullptr) return -1;
  int32 result = -1;
  if (fSemaphore != 0 && registry->DR_SubscriberSubscribed(this)) {
    if (registry->DR_UnSubscribe(this) == 0) {
      result = 0;
      // The registry goes away with its last attribute, once nobody holds
      // its lock any more (at once, unless the caller holds it).
      if (registry->DR_CountAttributes() == 0) registry->ds_RetireWhenEmpty();
    } else {
      fprintf(stderr, "QVDataSubscriber::QVDataSubscriber(): Unsubscription failed.\n");
    }
  }
  registry->DR_Unlock();
  return result;
}

bool QVDataSubscriber::DS_IsSubscribed() {
  if (!fNamed) return false;
  QVDataRegistry* registry = QVDataRegistry::ds_Enter(false);
  if (registry == nullptr) return false;
  // The answer can be out of date as soon as the lock is released, unless the caller holds the
  // registry lock around this call.
  bool subscribed = registry->DR_SubscriberSubscribed(this);
  registry->DR_Unlock();
  return subscribed;
}

// --- Setters -----------------------------------------------------------------

template <typename Store>
int32 QVDataSubscriber::SetValue(uint32 kind, bool notify, int32 busyResult, int32 result,
                                 Store store) {
  // Common path of the setters. The store and the propagation happen under one hold of the
  // semaphore, so no other setter's value can slip in between and leave the peers with different
  // values.
  if (!fNamed) return -1;
  // A setter called from the subscriber's own DS_EventReceived stores nothing. The integer and
  // float setters report 0 for this, the others -1.
  if (fBusy) return busyResult;
  uint32 semaphore = fSemaphore;
  if (semaphore == 0) {
    store();
    return result;
  }
  if (QVSemaphore::Acquire(semaphore, -1) != QV_ACQUIRE_OK) return -1;
  store();
  // A subscriber that is local only or detached keeps the new value to itself.
  if (!IsLocalOnly() && !IsDetached()) ds_DoAppUpdate(kind, notify);
  QVSemaphore::Release(semaphore);
  return result;
}

void QVDataSubscriber::StoreString(const char* value) {
  // The old string is freed first, so `value` must not point into it. A null value, or a failed
  // copy, leaves no string.
  free(fString);
  fString = value != nullptr ? strdup(value) : nullptr;
}

void QVDataSubscriber::StoreRaw(const void* data, int32 size) {
  free(fRaw);
  fRaw = nullptr;
  // Cleared before the checks, so that empty data or a failed allocation leaves a null block
  // together with size 0.
  fRawSize = 0;
  if (data == nullptr || size < 1) return;
  fRaw = malloc(static_cast<size_t>(size));
  if (fRaw == nullptr) return;
  memcpy(fRaw, data, static_cast<size_t>(size));
  fRawSize = size;
}

int32 QVDataSubscriber::DS_SetIntegerData(int64 value, bool notify) {
  return SetValue(DS_INTEGER_DATA, notify, 0, 0, [&] { fInteger = value; });
}

int32 QVDataSubscriber::DS_SetFloatData(double value, bool notify) {
  return SetValue(DS_FLOAT_DATA, notify, 0, 0, [&] { fFloat = value; });
}

int32 QVDataSubscriber::DS_SetStringData(const char* value, bool notify) {
  // A null value returns -1 but still takes effect: the stored string is dropped, and the peers
  // lose theirs too.
  return SetValue(DS_STRING_DATA, notify, -1, value == nullptr ? -1 : 0,
                  [&] { StoreString(value); });
}

int32 QVDataSubscriber::DS_SetRAWData(const void* data, int32 size, bool notify) {
  // As with strings, empty data clears the block here and at the peers although the result is -1.
  bool empty = data == nullptr || size < 1;
  return SetValue(DS_RAW_DATA, notify, -1, empty ? -1 : 0, [&] { StoreRaw(data, size); });
}

int32 QVDataSubscriber::DS_SetMessageData(BMessage* message, bool notify) {
  return SetValue(DS_MESSAGE_DATA, notify, -1, message == nullptr ? -1 : 0, [&] {
    // Unlike the string and raw setters, null keeps the stored message. SetValue still propagates,
    // so the peers receive the present message again.
    if (message == nullptr) return;
    if (fMessage == nullptr) fMessage = new BMessage;
    *fMessage = *message;
  });
}

// --- Getters -----------------------------------------------------------------

int32 QVDataSubscriber::DS_IntegerData(int64* out) {
  if (!fNamed || out == nullptr) return -1;
  ValueGuard guard(this);
  if (!guard.Ok()) return -1;
  *out = fInteger;
  return 0;
}

int64 QVDataSubscriber::DS_IntegerData() {
  int64 value = 0;
  // A failure leaves the preset 0, which looks the same as a stored 0; callers that must tell them
  // apart use the form with the result code.
  DS_IntegerData(&value);
  return value;
}

int32 QVDataSubscriber::DS_FloatData(double* out) {
  if (!fNamed || out == nullptr) return -1;
  ValueGuard guard(this);
  if (!guard.Ok()) return -1;
  *out = fFloat;
  return 0;
}

double QVDataSubscriber::DS_FloatData() {
  double value = 0.0;
  DS_FloatData(&value);
  return value;
}

int32 QVDataSubscriber::DS_StringData(char* buffer, int32 length) {
  if (!fNamed || buffer == nullptr) return -1;
  ValueGuard guard(this);
  if (!guard.Ok() || fString == nullptr) return -1;
  size_t stored = strlen(fString);
  // A negative length means the whole string. With "hello" stored, length 3 copies "hel" and
  // length 10 copies all five characters. The zero comes after the copied part, so the buffer
  // needs length + 1 bytes, or the full string size + 1 for a negative length.
  size_t count = length < 0 ? stored : (stored < static_cast<size_t>(length) ? stored : length);
  memcpy(buffer, fString, count);
  buffer[count] = '\0';
  return 0;
}

int32 QVDataSubscriber::DS_StringDataSize(int32* size) {
  if (!fNamed) return -1;
  ValueGuard guard(this);
  if (!guard.Ok() || fString == nullptr) return -1;
  // The closing zero is not counted, so a buffer for the whole string needs one byte more.
  if (size != nullptr) *size = static_cast<int32>(strlen(fString));
  return 0;
}

int32 QVDataSubscriber::DS_StringDataSize() {
  int32 size = 0;
  DS_StringDataSize(&size);
  return size;
}

int32 QVDataSubscriber::DS_RAWData(void* buffer, int32 length) {
  if (!fNamed || buffer == nullptr) return -1;
  ValueGuard guard(this);
  if (!guard.Ok() || fRaw == nullptr) return -1;
  // Never copy more than the block holds, whatever the caller asked for.
  int32 count = (length < 0 || length > fRawSize) ? fRawSize : length;
  // With a block of 8 bytes, lengths of 20 and -1 both copy 8. The count is not reported to the
  // caller.
  memcpy(buffer, fRaw, static_cast<size_t>(count));
  return 0;
}

int32 QVDataSubscriber::DS_RAWDataSize(int32* size) {
  if (!fNamed) return -1;
  ValueGuard guard(this);
  if (!guard.Ok() || fRaw == nullptr) return -1;
  // Size and data are read under separate holds of the semaphore, so another thread may change the
  // block between the two calls.
  if (size != nullptr) *size = fRawSize;
  return 0;
}

int32 QVDataSubscriber::DS_RAWDataSize() {
  int32 size = 0;
  DS_RAWDataSize(&size);
  return size;
}

int32 QVDataSubscriber::DS_MessageData(BMessage* out) {
  if (!fNamed || out == nullptr) return -1;
  ValueGuard guard(this);
  if (!guard.Ok() || fMessage == nullptr) return -1;
  *out = *fMessage;
  return 0;
}

// --- Events ------------------------------------------------------------------

int32 QVDataSubscriber::DS_SendEvent(uint32 touched_what) {
  if (!fNamed || fBusy || fSemaphore == 0) return -1;
  uint32 semaphore = fSemaphore;
  if (QVSemaphore::Acquire(semaphore, -1) != QV_ACQUIRE_OK) return -1;
  // Peers get more than a notice: the kinds named in the mask are copied to them first. A mask of
  // 0 copies nothing and only notifies.
  if (!IsDetached()) ds_DoAppUpdate(touched_what, true);
  QVSemaphore::Release(semaphore);
  return -1;
}

int32 QVDataSubscriber::DS_SetEventTarget(BHandler* target) {
  if (!fNamed) return -1;
  fEventTarget = target;
  return 0;
}

BHandler* QVDataSubscriber::DS_EventTarget() { return fNamed ? fEventTarget : nullptr; }

int32 QVDataSubscriber::DS_SetEventMessage(BMessage* message) {
  if (!fNamed) return -1;
  if (fEventMessage == nullptr) fEventMessage = new BMessage;
  // The content is copied, so the caller keeps its own message. Null keeps the content set before,
  // or leaves a new message empty.
  if (message != nullptr) *fEventMessage = *message;
  // "Source" names this subscriber exactly once.
  fEventMessage->RemoveName("Source");
  // Added after the removal because AddPointer appends: a copied message that already had a
  // "Source" would otherwise show the old pointer first.
  fEventMessage->AddPointer("Source", this);
  return 0;
}

int32 QVDataSubscriber::DS_SetEventMessage(uint32 what) {
  if (!fNamed) return -1;
  if (fEventMessage == nullptr) fEventMessage = new BMessage;
  // Drops all earlier fields, an old "Source" among them, so none has to be removed before the
  // pointer is added.
  fEventMessage->MakeEmpty();
  fEventMessage->what = what;
  fEventMessage->AddPointer("Source", this);
  return 0;
}

// The subscriber keeps ownership. Later DS_SetEventMessage calls change this same object in place.
BMessage* QVDataSubscriber::DS_EventMessage() { return fNamed ? fEventMessage : nullptr; }

QVDataSubscriber& QVDataSubscriber::operator=(QVDataSubscriber& other) {
  // Copies the values only; name, mode, chain links and event target stay as they are. No peer
  // hears of it until DS_SendEvent is called, as QVDataLinker does.
  if (&other != this) ds_CopyData(this, &other, DS_ALL_DATA);
  return *this;
}

// --- Propagation ---------------------------------------------------------------

void QVDataSubscriber::ds_CopyData(QVDataSubscriber* to, QVDataSubscriber* from,
                                   uint32 touched_what) {
  if (to == nullptr || from == nullptr || to == from) return;
  if (touched_what & DS_INTEGER_DATA) to->fInteger = from->fInteger;
  if (touched_what & DS_FLOAT_DATA) to->fFloat = from->fFloat;
  if (touched_what & DS_STRING_DATA) to->StoreString(from->fString);
  // StoreRaw and StoreString make copies, so each subscriber owns and frees its own block.
  if (touched_what & DS_RAW_DATA) to->StoreRaw(from->fRaw, from->fRawSize);
  if (touched_what & DS_MESSAGE_DATA) {
    if (from->fMessage != nullptr) {
      if (to->fMessage == nullptr) to->fMessage = new BMessage;
      *to->fMessage = *from->fMessage;
    } else {
      // A missing message is passed on as well: the receiver ends up without one, like the sender.
      delete to->fMessage;
      to->fMessage = nullptr;
    }
  }
}

// Older peers first (nearest first), then newer ones; never the setter.
void QVDataSubscriber::ds_DoAppUpdate(uint32 touched_what, bool notify) {
  // In the chain D, C, B, A (newest first) a change at C reaches B, A and then D. The caller holds
  // the attribute semaphore, which keeps the chain from changing during the walk.
  for (QVDataSubscriber* peer = fNext; peer != nullptr; peer = peer->fNext)
    ds_DoAppUpdateSub(peer, touched_what, notify);
  for (QVDataSubscriber* peer = fPrevious; peer != nullptr; peer = peer->fPrevious)
    ds_DoAppUpdateSub(peer, touched_what, notify);
}

void QVDataSubscriber::ds_DoAppUpdateSub(QVDataSubscriber* peer, uint32 touched_what,
                                         bool notify) {
  // Peers with a role of 2 or more are neither written nor notified.
  if (peer == nullptr || peer->Role() >= 2) return;
  ds_CopyData(peer, this, touched_what);
  if (!notify) return;
  // Raised just for the call: it lets the handler's getters read without the semaphore, which this
  // thread already holds, and makes its setters return at once, so the event cannot start itself
  // again.
  peer->fBusy = true;
  peer->DS_EventReceived(touched_what);
  peer->fBusy = false;
  if (peer->fEventTarget == nullptr || peer->fEventMessage == nullptr) return;
  BMessenger messenger(peer->fEventTarget);
  if (!messenger.IsValid()) return;
  // The same message object serves each event, so the mask of the previous one has to go;
  // otherwise a reader would find the old value first.
  peer->fEventMessage->RemoveName("touched_what");
  peer->fEventMessage->AddInt32("touched_what", static_cast<int32>(touched_what));
  if (messenger.IsTargetLocal()) {
    BLooper* looper = peer->fEventTarget->Looper();
    // Posted without waiting for the handler. A handler that belongs to no looper gets no message.
    if (looper != nullptr) looper->PostMessage(peer->fEventMessage, peer->fEventTarget, nullptr);
  } else {
    BMessage reply;
    // For a target in another team the setter's thread waits, without a time limit, until the
    // message is delivered and answered.
    messenger.SendMessage(peer->fEventMessage, &reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
  }
}

// --- Archiving -------------------------------------------------------------------

int32 QVDataSubscriber::DS_Archive(BMessage* archive, uint32 touched_what) {
  if (!fNamed || archive == nullptr) return -1;
  ValueGuard guard(this);
  if (!guard.Ok()) return -1;
  // Each field is removed before it is added, so archiving again into the same message replaces
  // the value instead of appending a second one.
  archive->RemoveName("DS_ATTRIBUTENAME");
  archive->AddString("DS_ATTRIBUTENAME", fName);
  archive->RemoveName("DS_TOUCHEDWHAT");
  // Records the mask as requested. A string, block or message that does not exist gets no field,
  // yet its bit stays set here.
  archive->AddInt32("DS_TOUCHEDWHAT", static_cast<int32>(touched_what));
  if (touched_what & DS_INTEGER_DATA) {
    archive->RemoveName("DS_INTEGER");
    archive->AddInt64("DS_INTEGER", fInteger);
  }
  if (touched_what & DS_FLOAT_DATA) {
    archive->RemoveName("DS_FLOAT");
    archive->AddDouble("DS_FLOAT", fFloat);
  }
  if ((touched_what & DS_STRING_DATA) && fString != nullptr) {
    archive->RemoveName("DS_STRING");
    archive->AddString("DS_STRING", fString);
  }
  if ((touched_what & DS_RAW_DATA) && fRaw != nullptr && fRawSize >= 1) {
    archive->RemoveName("DS_RAW");
    archive->AddData("DS_RAW", B_RAW_TYPE, fRaw, fRawSize, true, 1);
  }
  if ((touched_what & DS_MESSAGE_DATA) && fMessage != nullptr) {
    archive->RemoveName("DS_MESSAGE");
    archive->AddMessage("DS_MESSAGE", fMessage);
  }
  return 0;
}

int32 QVDataSubscriber::DS_UnArchive(BMessage* archive, bool notify) {
  if (!fNamed || archive == nullptr) return -1;
  ValueGuard guard(this);
  if (!guard.Ok()) return -1;
  int32 mask = 0;
  // Without a recorded mask, the kinds are gathered only from the fields found below. The archived
  // attribute name is not read, so an archive also loads into a subscriber of another name.
  if (archive->FindInt32("DS_TOUCHEDWHAT", &mask) != B_OK) mask = 0;
  uint32 touched = static_cast<uint32>(mask);
  int64 integer;
  if (archive->FindInt64("DS_INTEGER", &integer) == B_OK) {
    fInteger = integer;
    touched |= DS_INTEGER_DATA;
  }
  double real;
  if (archive->FindDouble("DS_FLOAT", &real) == B_OK) {
    fFloat = real;
    touched |= DS_FLOAT_DATA;
  }
  const char* string = nullptr;
  if (archive->FindString("DS_STRING", &string) == B_OK) {
    // The found pointer belongs to the archive, so the text is copied.
    if (string != nullptr) StoreString(string);
    touched |= DS_STRING_DATA;
  }
  const void* raw = nullptr;
  ssize_t rawSize = 0;
  if (archive->FindData("DS_RAW", B_RAW_TYPE, &raw, &rawSize) == B_OK) {
    // fRawSize is an int32, so a larger block is not taken over and the present one stays.
    if (rawSize >= 1 && rawSize <= INT32_MAX) StoreRaw(raw, static_cast<int32>(rawSize));
    touched |= DS_RAW_DATA;
  }
  if (archive->HasMessage("DS_MESSAGE")) {
    if (fMessage == nullptr) fMessage = new BMessage;
    if (archive->FindMessage("DS_MESSAGE", fMessage) == B_OK) touched |= DS_MESSAGE_DATA;
  }
  // Sends the recorded kinds together with those found. If the mask names a string but the archive
  // has none, the peers receive this subscriber's present string. The guard still holds the
  // semaphore that the propagation needs.
  if (!IsLocalOnly() && !IsDetached()) ds_DoAppUpdate(touched, notify);
  return 0;
}
