// BMessage: the application kit's message. A `what` code and named fields,
// each field holding one or more values of one type in the order they were
// added. Messages travel between handlers and loopers, are archived into
// files in their flattened form and carry the reply path of synchronous sends.
#ifndef PLATFORM_MESSAGE_H
#define PLATFORM_MESSAGE_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"
#include "TypeConstants.h"

class BDataIO;
class BHandler;
class BLooper;
class BMessenger;
class BString;
struct entry_ref;

namespace app_private {
struct ReplySlot;
class MessageAccess;
}

class BMessage {
public:
  uint32 what;

  BMessage();
  explicit BMessage(uint32 command);
  BMessage(const BMessage& other);
  virtual ~BMessage();

  BMessage& operator=(const BMessage& other);

  // Field information. A type of B_ANY_TYPE matches every type.
  status_t GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
                   int32* countFound = NULL) const;
  status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
  status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
  int32 CountNames(type_code type) const;
  bool IsEmpty() const;
  status_t MakeEmpty();
  void PrintToStream() const;

  // Delivery information, set by the kits that deliver the message.
  bool WasDropped() const;
  BPoint DropPoint(BPoint* offset = NULL) const;
  bool IsSourceWaiting() const;
  bool IsSourceRemote() const;
  bool IsReply() const;
  BMessenger ReturnAddress() const;
  const BMessage* Previous() const;

  // Replies to the sender: to a synchronous sender waiting for the reply, or
  // else to the reply handler named when the message was sent.
  status_t SendReply(uint32 command, BHandler* replyTo = NULL);
  status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
                     bigtime_t timeout = B_INFINITE_TIMEOUT);
  status_t SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT);
  status_t SendReply(uint32 command, BMessage* replyToReply);
  status_t SendReply(BMessage* reply, BMessage* replyToReply,
                     bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
                     bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

  // The flattened form: a magic, the total size, then the code and fields.
  // Unflatten refuses anything that is not one whole message.
  ssize_t FlattenedSize() const;
  status_t Flatten(char* buffer, ssize_t size) const;
  status_t Flatten(BDataIO* stream, ssize_t* size = NULL) const;
  // Reads the size from the block's own header, so `buffer` must hold a
  // whole flattened message; the form with a length never reads past it.
  status_t Unflatten(const char* flatBuffer);
  status_t Unflatten(const char* flatBuffer, ssize_t length);
  // Reads exactly one message from the stream.
  status_t Unflatten(BDataIO* stream);

  // Adding. Every value of a field has the field's type.
  status_t AddRect(const char* name, BRect rect);
  status_t AddPoint(const char* name, BPoint point);
  status_t AddString(const char* name, const char* string);
  status_t AddString(const char* name, const BString& string);
  status_t AddInt8(const char* name, int8 value);
  status_t AddUInt8(const char* name, uint8 value);
  status_t AddInt16(const char* name, int16 value);
  status_t AddUInt16(const char* name, uint16 value);
  status_t AddInt32(const char* name, int32 value);
  status_t AddUInt32(const char* name, uint32 value);
  status_t AddInt64(const char* name, int64 value);
  status_t AddUInt64(const char* name, uint64 value);
  status_t AddBool(const char* name, bool value);
  status_t AddFloat(const char* name, float value);
  status_t AddDouble(const char* name, double value);
  status_t AddPointer(const char* name, const void* pointer);
  // Entry references, kept as B_REF_TYPE data (defined in MessageRefs.cpp).
  status_t AddRef(const char* name, const entry_ref* ref);
  status_t AddMessenger(const char* name, BMessenger messenger);
  status_t AddMessage(const char* name, const BMessage* message);
  status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                   bool isFixedSize = true, int32 count = 1);

  // Removing.
  status_t RemoveData(const char* name, int32 index = 0);
  status_t RemoveName(const char* name);

  // Finding: B_NAME_NOT_FOUND when there is no such field, B_BAD_TYPE when
  // it has another type, B_BAD_INDEX past its last value. Outputs are left
  // alone on failure.
  status_t FindRect(const char* name, BRect* rect) const;
  status_t FindRect(const char* name, int32 index, BRect* rect) const;
  status_t FindPoint(const char* name, BPoint* point) const;
  status_t FindPoint(const char* name, int32 index, BPoint* point) const;
  status_t FindString(const char* name, const char** string) const;
  status_t FindString(const char* name, int32 index, const char** string) const;
  status_t FindString(const char* name, BString* string) const;
  status_t FindString(const char* name, int32 index, BString* string) const;
  status_t FindInt8(const char* name, int8* value) const;
  status_t FindInt8(const char* name, int32 index, int8* value) const;
  status_t FindUInt8(const char* name, uint8* value) const;
  status_t FindUInt8(const char* name, int32 index, uint8* value) const;
  status_t FindInt16(const char* name, int16* value) const;
  status_t FindInt16(const char* name, int32 index, int16* value) const;
  status_t FindUInt16(const char* name, uint16* value) const;
  status_t FindUInt16(const char* name, int32 index, uint16* value) const;
  status_t FindInt32(const char* name, int32* value) const;
  status_t FindInt32(const char* name, int32 index, int32* value) const;
  status_t FindUInt32(const char* name, uint32* value) const;
  status_t FindUInt32(const char* name, int32 index, uint32* value) const;
  status_t FindInt64(const char* name, int64* value) const;
  status_t FindInt64(const char* name, int32 index, int64* value) const;
  status_t FindUInt64(const char* name, uint64* value) const;
  status_t FindUInt64(const char* name, int32 index, uint64* value) const;
  status_t FindBool(const char* name, bool* value) const;
  status_t FindBool(const char* name, int32 index, bool* value) const;
  status_t FindFloat(const char* name, float* value) const;
  status_t FindFloat(const char* name, int32 index, float* value) const;
  status_t FindDouble(const char* name, double* value) const;
  status_t FindDouble(const char* name, int32 index, double* value) const;
  // Pointers are only handed out of messages made in this program: a
  // message from another program answers B_NOT_ALLOWED.
  status_t FindPointer(const char* name, void** pointer) const;
  status_t FindRef(const char* name, entry_ref* ref) const;
  status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
  status_t FindPointer(const char* name, int32 index, void** pointer) const;
  status_t FindMessenger(const char* name, BMessenger* messenger) const;
  status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
  status_t FindMessage(const char* name, BMessage* message) const;
  status_t FindMessage(const char* name, int32 index, BMessage* message) const;
  // The data pointer stays valid until the field is changed or removed.
  status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
  status_t FindData(const char* name, type_code type, int32 index, const void** data,
                    ssize_t* numBytes) const;

  // Replacing an existing value; a missing value is never added.
  status_t ReplaceRect(const char* name, BRect rect);
  status_t ReplaceRect(const char* name, int32 index, BRect rect);
  status_t ReplacePoint(const char* name, BPoint point);
  status_t ReplacePoint(const char* name, int32 index, BPoint point);
  status_t ReplaceString(const char* name, const char* string);
  status_t ReplaceString(const char* name, int32 index, const char* string);
  status_t ReplaceString(const char* name, const BString& string);
  status_t ReplaceString(const char* name, int32 index, const BString& string);
  status_t ReplaceInt8(const char* name, int8 value);
  status_t ReplaceInt8(const char* name, int32 index, int8 value);
  status_t ReplaceUInt8(const char* name, uint8 value);
  status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
  status_t ReplaceInt16(const char* name, int16 value);
  status_t ReplaceInt16(const char* name, int32 index, int16 value);
  status_t ReplaceUInt16(const char* name, uint16 value);
  status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
  status_t ReplaceInt32(const char* name, int32 value);
  status_t ReplaceInt32(const char* name, int32 index, int32 value);
  status_t ReplaceUInt32(const char* name, uint32 value);
  status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
  status_t ReplaceInt64(const char* name, int64 value);
  status_t ReplaceInt64(const char* name, int32 index, int64 value);
  status_t ReplaceUInt64(const char* name, uint64 value);
  status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
  status_t ReplaceBool(const char* name, bool value);
  status_t ReplaceBool(const char* name, int32 index, bool value);
  status_t ReplaceFloat(const char* name, float value);
  status_t ReplaceFloat(const char* name, int32 index, float value);
  status_t ReplaceDouble(const char* name, double value);
  status_t ReplaceDouble(const char* name, int32 index, double value);
  status_t ReplacePointer(const char* name, const void* pointer);
  status_t ReplacePointer(const char* name, int32 index, const void* pointer);
  status_t ReplaceMessenger(const char* name, BMessenger messenger);
  status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
  status_t ReplaceMessage(const char* name, const BMessage* message);
  status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
  status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
  status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                       ssize_t numBytes);

  bool HasRect(const char* name, int32 index = 0) const;
  bool HasPoint(const char* name, int32 index = 0) const;
  bool HasString(const char* name, int32 index = 0) const;
  bool HasInt8(const char* name, int32 index = 0) const;
  bool HasInt16(const char* name, int32 index = 0) const;
  bool HasInt32(const char* name, int32 index = 0) const;
  bool HasInt64(const char* name, int32 index = 0) const;
  bool HasBool(const char* name, int32 index = 0) const;
  bool HasFloat(const char* name, int32 index = 0) const;
  bool HasDouble(const char* name, int32 index = 0) const;
  bool HasPointer(const char* name, int32 index = 0) const;
  bool HasMessenger(const char* name, int32 index = 0) const;
  bool HasMessage(const char* name, int32 index = 0) const;
  bool HasData(const char* name, type_code type, int32 index = 0) const;

private:
  friend class app_private::MessageAccess;

  struct Field {
    std::string name;
    type_code type;
    bool fixedSize;
    std::vector<std::vector<uint8>> values;
  };

  Field* FindField(const char* name);
  const Field* FindField(const char* name) const;
  status_t AddValue(const char* name, type_code type, const void* data, size_t size,
                    bool fixedSize);
  status_t FindValue(const char* name, type_code type, int32 index,
                     const std::vector<uint8>** value) const;
  status_t FindFixed(const char* name, type_code type, int32 index, void* out,
                     size_t size) const;
  status_t ReplaceValue(const char* name, type_code type, int32 index, const void* data,
                        size_t size);
  void CopyDeliveryFrom(const BMessage& other);
  void AbandonReply();

  std::vector<Field> fFields;

  // Delivery state; not part of the flattened form.
  bool fWasDropped;
  BPoint fDropPoint;
  BPoint fDropOffset;
  int32 fTargetToken;      // handler the message was posted to, or -1
  bool fUsePreferred;      // deliver to the looper's preferred handler
  int32 fReplyHandlerToken;
  int32 fReplyLooperToken;
  bool fIsReply;
  bool fReplied;
  // It came from another program: its pointer fields mean nothing here.
  bool fRemote;
  std::shared_ptr<app_private::ReplySlot> fReplySlot;
};

#endif
