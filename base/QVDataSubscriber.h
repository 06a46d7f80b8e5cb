// QVDataSubscriber: holds one value of each of five kinds (integer, float,
// string, raw block, message) and may join an attribute, a name shared with
// other subscribers in this process. A value set on one subscriber is copied
// into its peers, which are told through DS_EventReceived and, when they ask
// for it, by a message posted to a handler of their choice.
#ifndef QVDATASUBSCRIBER_H
#define QVDATASUBSCRIBER_H

#include <atomic>

#include "SupportDefs.h"

class BHandler;
class BMessage;
class QVDataRegistry;

// Kinds of value, as bits of a touched-what mask.
enum {
  DS_INTEGER_DATA = 1,
  DS_FLOAT_DATA = 2,
  DS_STRING_DATA = 4,
  DS_RAW_DATA = 8,
  DS_MESSAGE_DATA = 16,
  DS_ALL_DATA = 255
};

class QVDataSubscriber {
public:
  // With a non-empty name (its first 31 characters) the subscriber joins
  // that attribute at once, with the given mode and notification.
  explicit QVDataSubscriber(const char* name = NULL, uint32 mode = 0);
  virtual ~QVDataSubscriber();

  QVDataSubscriber(const QVDataSubscriber&) = delete;

  // Hooks; the base class does nothing. DS_EventReceived runs in the thread
  // of the peer that set the value, with the attribute held.
  virtual void DS_EventReceived(uint32 touched_what);
  virtual void DS_Subscribed(bool subscribed);

  const char* DS_AttributeName();
  int32 DS_SetAttributeName(const char* name);

  int32 DS_Subscribe(uint32 mode, bool notify);
  int32 DS_UnSubscribe();
  bool DS_IsSubscribed();

  // Setters: 0 on success, -1 on failure (see the argument rules).
  int32 DS_SetIntegerData(int64 value, bool notify = true);
  int32 DS_SetFloatData(double value, bool notify = true);
  int32 DS_SetStringData(const char* value, bool notify = true);
  int32 DS_SetRAWData(const void* data, int32 size, bool notify = true);
  int32 DS_SetMessageData(BMessage* message, bool notify = true);

  // Getters.
  int32 DS_IntegerData(int64* out);
  int64 DS_IntegerData();
  int32 DS_FloatData(double* out);
  double DS_FloatData();
  // Copies at most `length` characters (all for a negative length) and a
  // NUL after them: the buffer needs length + 1 bytes.
  int32 DS_StringData(char* buffer, int32 length);
  int32 DS_StringDataSize(int32* size);
  int32 DS_StringDataSize();
  // Copies `length` bytes (the whole block for a negative length), never
  // more than the block holds.
  int32 DS_RAWData(void* buffer, int32 length);
  int32 DS_RAWDataSize(int32* size);
  int32 DS_RAWDataSize();
  int32 DS_MessageData(BMessage* out);

  // Copies the kinds in the mask to the peers and notifies them. The result
  // carries no information.
  int32 DS_SendEvent(uint32 touched_what);

  int32 DS_SetEventTarget(BHandler* target);
  BHandler* DS_EventTarget();
  int32 DS_SetEventMessage(BMessage* message);
  int32 DS_SetEventMessage(uint32 what);
  BMessage* DS_EventMessage();

  // Copies all five values, without locking and without notification.
  QVDataSubscriber& operator=(QVDataSubscriber& other);

  int32 DS_Archive(BMessage* archive, uint32 touched_what);
  int32 DS_UnArchive(BMessage* archive, bool notify);

  // Steps of propagation, used by the registry and by subclasses.
  void ds_CopyData(QVDataSubscriber* to, QVDataSubscriber* from, uint32 touched_what);
  void ds_DoAppUpdate(uint32 touched_what, bool notify);
  void ds_DoAppUpdateSub(QVDataSubscriber* peer, uint32 touched_what, bool notify);

private:
  friend class QVDataRegistry;
  class ValueGuard;

  uint32 Role() const { return fMode & 0xf; }
  bool IsLocalOnly() const { return (fMode & 0xf0) != 0; }
  bool IsDetached() const { return (fMode & 0xf00) != 0; }
  uint32 JoinRule() const { return (fMode >> 12) & 0xf; }
  bool IsServer() const { return (fMode & 0xf0000) != 0; }

  // Stores a value kind under the attribute and propagates it.
  template <typename Store>
  int32 SetValue(uint32 kind, bool notify, int32 busyResult, int32 result, Store store);

  void StoreString(const char* value);
  void StoreRaw(const void* data, int32 size);

  int64 fInteger;
  double fFloat;
  char* fString;
  void* fRaw;
  int32 fRawSize;
  BMessage* fMessage;
  bool fNamed;
  // Set by the thread that delivers a peer's update while the subscriber's
  // event hook runs; the subscriber's own thread reads it before it takes
  // the shared semaphore.
  std::atomic<bool> fBusy;
  uint32 fSemaphore;
  char* fName;
  BHandler* fEventTarget;
  BMessage* fEventMessage;
  uint32 fMode;
  QVDataSubscriber* fNext;
  QVDataSubscriber* fPrevious;
};

#endif
