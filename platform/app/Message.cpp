// BMessage: fields, lookups, replies and the flattened form.
//
// Flattened form (little-endian, no padding):
//   magic 'PMF1' (u32), total size of the block including this header (u32),
//   what (u32), field count (u32), then per field:
//   type (u32), flags (u8, bit 0 = fixed size), name length (u16), name bytes
//   (no terminator), value count (u32), then per value its size (u32) and
//   bytes. A message value holds a complete nested block.
// The reader checks every count and size against the bytes it has and
// refuses anything that is not exactly one whole message.
#include "Message.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "DataIO.h"
#include "Handler.h"
#include "Looper.h"
#include "MessageBus.h"
#include "Messenger.h"
#include "String.h"

// Keeps a message as a list of uniquely named fields, where a field holds one or more values of a
// single type as raw bytes. The typed Add, Find and Replace methods convert to and from bytes and
// go through AddValue, FindValue and ReplaceValue, where names, types, indexes and sizes are
// checked. Flatten writes the fields as one block; Unflatten has ParseBlock check a whole block
// before the message's own fields are touched. A delivered message can also carry a reply path,
// either a slot on which a sender waits or a pair of tokens, and SendReply uses it up once.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the flattened message form is written in host order");

namespace {

// Read back and compared as a u32, the same way PutU32 writes it, so both ends must use this one
// constant.
const uint32 kFlatMagic = platform_detail::FourCharCode("PMF1");
// Four u32 values: magic, total size, what and field count. FlattenedSize starts from this number,
// and no smaller block can be valid.
const size_t kHeaderSize = 16;
// Refuse absurd sizes before allocating for them.
const uint32 kMaxFlatSize = 256u * 1024u * 1024u;
// Enforced both when a field is added and when a block is parsed, so a name's length fits the u16
// of the flattened form.
const size_t kMaxNameLength = 255;
// Bounds the recursion between ParseBlock and ValidValue. The outermost block has depth 0, so a
// block at depth 64 is still read and one at depth 65 is refused.
const int kMaxNesting = 64;

// The stored size of each type with a fixed layout, or 0.
size_t FixedSizeOf(type_code type) {
  // These sizes must agree with what the typed Add methods store. A type whose entry differs from
  // its stored size could be added and flattened, but the block would then be refused on reading.
  switch (type) {
    case B_BOOL_TYPE:
    case B_INT8_TYPE:
    case B_UINT8_TYPE:
      return 1;
    case B_INT16_TYPE:
    case B_UINT16_TYPE:
      return 2;
    case B_INT32_TYPE:
    case B_UINT32_TYPE:
    case B_FLOAT_TYPE:
      return 4;
    case B_INT64_TYPE:
    case B_UINT64_TYPE:
    case B_DOUBLE_TYPE:
    // A point is stored as two floats, x and y.
    case B_POINT_TYPE:
      return 8;
    case B_RECT_TYPE:
      // Four floats: left, top, right, bottom.
      return 16;
    case B_POINTER_TYPE:
      // The width of a pointer in this build, so a block with pointers is refused by a build whose
      // pointers have another size.
      return sizeof(void*);
    case B_MESSENGER_TYPE:
      // Three int32 values, as laid out by MessengerBytes: handler token, looper token, team.
      return 12;
    default:
      // Zero means that the type alone imposes no size. Strings and nested messages get their own
      // checks in ValidValue, and other types may hold any bytes.
      return 0;
  }
}

// Appends the value in host byte order, which the assertion at the top pins to little-endian.
void PutU32(std::vector<uint8>& out, uint32 v) {
  uint8 b[4];
  memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

// Bounded reader over a block.
class Reader {
public:
  // The reader borrows the block and copies nothing, so the data must outlive it and any pointer
  // returned by Take.
  Reader(const uint8* data, size_t size) : fData(data), fSize(size), fPos(0) {}
  bool Read(void* out, size_t n) {
    // fPos never passes fSize, so the subtraction cannot wrap. Testing fPos + n > fSize instead
    // could overflow for a huge n and let it through.
    if (n > fSize - fPos) return false;
    memcpy(out, fData + fPos, n);
    fPos += n;
    return true;
  }
  // Returns a pointer into the block rather than a copy, and moves past the n bytes. Null means
  // that fewer than n bytes are left; a request for 0 bytes succeeds even at the end.
  const uint8* Take(size_t n) {
    if (n > fSize - fPos) return nullptr;
    const uint8* p = fData + fPos;
    fPos += n;
    return p;
  }
  size_t Left() const { return fSize - fPos; }

private:
  const uint8* fData;
  size_t fSize;
  size_t fPos;
};

// Holds a field while its block is still being checked. Unflatten moves these into the message
// only after the whole block has passed.
struct ParsedField {
  std::string name;
  type_code type;
  bool fixedSize;
  std::vector<std::vector<uint8>> values;
};

// Declared ahead because the two functions call each other: ParseBlock checks each value here, and
// a message value leads back into ParseBlock one level deeper.
bool ValidValue(type_code type, const uint8* bytes, size_t size, int depth);

// Parses one whole block of exactly `size` bytes into `fields`, or, when
// `fields` is null, only checks it: a message nested in another is checked
// when the outer one is read, and read itself only when asked for, so the
// check makes nothing.
bool ParseBlock(const uint8* data, size_t size, uint32* what, std::vector<ParsedField>* fields,
                int depth) {
  // The depth test comes before any reading, so a chain of nested blocks ends here with a refusal
  // instead of using up the stack.
  if (depth > kMaxNesting || data == nullptr || size < kHeaderSize) return false;
  Reader r(data, size);
  uint32 magic, total, count;
  uint32 code;
  if (!r.Read(&magic, 4) || !r.Read(&total, 4) || !r.Read(&code, 4) || !r.Read(&count, 4))
    return false;
  // The stated total must match the given size exactly. Callers that hold more bytes than one
  // block cut the size down to the stated total first, as Unflatten does.
  if (magic != kFlatMagic || total != size) return false;
  // Each field needs at least 11 bytes; refuse counts the block cannot hold.
  if (count > r.Left() / 11) return false;
  std::vector<ParsedField> parsed;
  // The names seen so far, as places in the block: names are unique.
  std::vector<std::pair<const uint8*, uint16>> names;
  // With the count already checked against the bytes left, this reservation stays in proportion to
  // the block. It also keeps parsed from reallocating while f points into it.
  if (fields != nullptr) parsed.reserve(count);
  names.reserve(count);
  for (uint32 i = 0; i < count; i++) {
    type_code type;
    uint8 flags;
    uint16 nameLength;
    uint32 valueCount;
    if (!r.Read(&type, 4) || !r.Read(&flags, 1) || !r.Read(&nameLength, 2)) return false;
    // An empty name is refused here as it is in AddValue. Bits other than bit 0 of the flags have
    // no meaning in this form, so a block that sets them is not accepted.
    if (nameLength == 0 || nameLength > kMaxNameLength || (flags & ~1u) != 0) return false;
    const uint8* name = r.Take(nameLength);
    if (name == nullptr) return false;
    // FindField measures the wanted name with strlen, so a name with a null byte inside could not
    // be looked up.
    if (memchr(name, 0, nameLength) != nullptr) return false;
    // A repeated name would leave the second field out of reach, and FindField relies on names
    // being unique when it starts its search in the middle.
    for (const auto& other : names) {
      if (other.second == nameLength && memcmp(other.first, name, nameLength) == 0) return false;
    }
    names.emplace_back(name, nameLength);
    // A field has at least one value, which AddValue relies on when it looks at the first. Each
    // value takes at least its 4-byte size, so with 40 bytes left a count above 10 is refused
    // before anything is reserved for it.
    if (!r.Read(&valueCount, 4) || valueCount == 0 || valueCount > r.Left() / 4) return false;
    const bool fixedSize = (flags & 1) != 0;
    // Stays null in a check-only pass, where the values are still walked and validated but nothing
    // is stored.
    ParsedField* f = nullptr;
    if (fields != nullptr) {
      parsed.emplace_back();
      f = &parsed.back();
      f->type = type;
      f->fixedSize = fixedSize;
      f->name.assign(reinterpret_cast<const char*>(name), nameLength);
      f->values.reserve(valueCount);
    }
    uint32 firstSize = 0;
    for (uint32 v = 0; v < valueCount; v++) {
      uint32 valueSize;
      if (!r.Read(&valueSize, 4)) return false;
      // The size comes from the block, and Take compares it with the bytes left before anything is
      // copied from there.
      const uint8* bytes = r.Take(valueSize);
      if (bytes == nullptr) return false;
      if (!ValidValue(type, bytes, valueSize, depth)) return false;
      // The first value sets the size that the others in a fixed-size field must share. Sizes 4,
      // 4, 8 fail at the third value; without the flag they may differ.
      if (v == 0) firstSize = valueSize;
      if (fixedSize && valueSize != firstSize) return false;
      if (f != nullptr) f->values.emplace_back(bytes, bytes + valueSize);
    }
  }
  // Bytes left over after the last field mean that the counts and the total disagree, so the block
  // is refused.
  if (r.Left() != 0) return false;
  *what = code;
  // The caller's list changes only here, after every check has passed. On failure it keeps what it
  // held.
  if (fields != nullptr) fields->swap(parsed);
  return true;
}

// Decides whether the bytes fit the type. It guards values read from a block as well as those
// given to AddData and ReplaceData, so the Find methods can rely on the layout.
bool ValidValue(type_code type, const uint8* bytes, size_t size, int depth) {
  size_t fixed = FixedSizeOf(type);
  if (fixed != 0) return size == fixed;
  // The last byte must be the terminator, because FindString hands out the bytes as a C string. An
  // empty string is therefore one byte long, and zero bytes are not a string.
  if (type == B_STRING_TYPE) return size != 0 && bytes[size - 1] == 0;
  if (type == B_MESSAGE_TYPE) {
    uint32 what;
    // Passing no field list only checks the nested block. Its fields are built later, when
    // FindMessage unflattens it.
    return ParseBlock(bytes, size, &what, nullptr, depth + 1);
  }
  return true;
}

// Turns a code into four characters for printing, highest byte first, with a dot for anything
// outside printable ASCII. 0x41424300 gives "ABC.".
std::string FourCC(uint32 code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((code >> shift) & 0xff);
    s += (c >= 32 && c < 127) ? c : '.';
  }
  return s;
}

}  // namespace

// --- Reply slot --------------------------------------------------------------

namespace app_private {

// The semaphore starts at 0, so a thread that acquires it blocks until Answer releases it.
ReplySlot::ReplySlot() : sem(create_sem(0, "reply")) {}

ReplySlot::~ReplySlot() {
  // A negative id is an error code from create_sem, and there is then nothing to delete.
  if (sem >= 0) delete_sem(sem);
}

// Accepts the first answer and returns false for later ones. The flag is tested and set under the
// lock, so of two threads answering at once exactly one wins.
bool ReplySlot::Answer(const BMessage& message) {
  // With a forward function set, the answer goes straight to it: nothing is stored in reply and
  // the semaphore is not released.
  if (forward) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (answered) return false;
      answered = true;
    }
    // Called after the lock is dropped, so the function may take its time or look at this slot
    // without blocking on it. The flag set above already keeps a second answer out.
    forward(message);
    return true;
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    if (answered) return false;
    answered = true;
    // The slot keeps its own copy, since the caller's message may be a temporary, as it is in
    // AbandonReply.
    reply.reset(new BMessage(message));
    MessageAccess::SetIsReply(*reply, true);
  }
  // Released only once the reply is stored and the lock is free, so the woken thread finds the
  // reply complete.
  release_sem(sem);
  return true;
}

}  // namespace app_private

// --- Construction ------------------------------------------------------------

BMessage::BMessage() : BMessage(0) {}

// A token of -1 means no address: ReturnAddress gives back an unset messenger while the looper
// token is negative.
BMessage::BMessage(uint32 command)
    : what(command),
      fWasDropped(false),
      fTargetToken(-1),
      fUsePreferred(false),
      fReplyHandlerToken(-1),
      fReplyLooperToken(-1),
      fIsReply(false),
      fReplied(false),
      fRemote(false) {}

// Copies the fields and starts with an empty reply path. Destroying the copy therefore does not
// answer the sender who waits on the original.
BMessage::BMessage(const BMessage& other)
    : what(other.what),
      fFields(other.fFields),
      fWasDropped(false),
      fTargetToken(-1),
      fUsePreferred(false),
      fReplyHandlerToken(-1),
      fReplyLooperToken(-1),
      fIsReply(false),
      fReplied(false),
      fRemote(false) {
  CopyDeliveryFrom(other);
}

// Destroying a message that still holds an unanswered reply slot wakes its sender with B_NO_REPLY.
BMessage::~BMessage() { AbandonReply(); }

// The message being overwritten may have a sender waiting on it, so that sender is answered before
// the contents go. Assigning a message to itself must return first, or it would give up its own
// reply path.
BMessage& BMessage::operator=(const BMessage& other) {
  if (this == &other) return *this;
  AbandonReply();
  what = other.what;
  fFields = other.fFields;
  fTargetToken = -1;
  fUsePreferred = false;
  fReplyHandlerToken = -1;
  fReplyLooperToken = -1;
  fReplied = false;
  fReplySlot.reset();
  CopyDeliveryFrom(other);
  return *this;
}

// A copy keeps where it was dropped and whether it is a reply, but not the
// reply path: only the delivered message itself answers its sender.
void BMessage::CopyDeliveryFrom(const BMessage& other) {
  fWasDropped = other.fWasDropped;
  fDropPoint = other.fDropPoint;
  fDropOffset = other.fDropOffset;
  fIsReply = other.fIsReply;
  fRemote = other.fRemote;
}

// A synchronous sender must never wait forever for a message that was
// dropped unanswered: it gets B_NO_REPLY.
void BMessage::AbandonReply() {
  if (fReplySlot && !fReplied) {
    fReplySlot->Answer(BMessage(B_NO_REPLY));
  }
  fReplySlot.reset();
}

// --- Fields ------------------------------------------------------------------

BMessage::Field* BMessage::FindField(const char* name) {
  if (name == nullptr) return nullptr;
  // Readers of an archive ask for its fields in the order they were added:
  // the search starts after the field this thread found last in this
  // message, so reading a record of a hundred fields looks at each about
  // once instead of fifty times. Names are unique, so where the search
  // starts changes nothing but its length; the hint is the thread's own,
  // and a stale one (another message at the same address) is only a start.
  static thread_local const BMessage* lastMessage = nullptr;
  // Goes with the address above: the index counts only when the same message is searched again by
  // the same thread.
  static thread_local size_t lastIndex = 0;
  const size_t count = fFields.size();
  // Starts one past the last hit, or at 0 when that was the last field, when fields have since
  // been removed from the end, or when another message was searched. The bound keeps an outdated
  // index inside the list.
  const size_t start = lastMessage == this && lastIndex + 1 < count ? lastIndex + 1 : 0;
  // Names hold no null byte: the lengths are compared before the bytes.
  const size_t length = strlen(name);
  // Visits every field once, wrapping at the end. With 5 fields and the last hit at index 2, the
  // order is 3, 4, 0, 1, 2.
  for (size_t k = 0; k < count; k++) {
    size_t i = start + k;
    if (i >= count) i -= count;
    const std::string& held = fFields[i].name;
    if (held.size() == length && memcmp(held.data(), name, length) == 0) {
      lastMessage = this;
      lastIndex = i;
      return &fFields[i];
    }
  }
  return nullptr;
}

// Casting const away is harmless to the message: the search changes only the thread's own hint,
// and the result is const again.
const BMessage::Field* BMessage::FindField(const char* name) const {
  return const_cast<BMessage*>(this)->FindField(name);
}

// Appends one value, creating the field on first use. The field's type and fixed-size flag are set
// by that first value; a later call must match the type, and its own fixedSize argument is
// ignored.
status_t BMessage::AddValue(const char* name, type_code type, const void* data, size_t size,
                            bool fixedSize) {
  if (name == nullptr || name[0] == '\0' || (data == nullptr && size > 0)) return B_BAD_VALUE;
  if (strlen(name) > kMaxNameLength) return B_NAME_TOO_LONG;
  // B_ANY_TYPE is the wildcard of the lookup methods, so no field may have it as its real type.
  if (type == B_ANY_TYPE || size > kMaxFlatSize) return B_BAD_VALUE;
  const uint8* bytes = static_cast<const uint8*>(data);
  Field* field = FindField(name);
  if (field == nullptr) {
    fFields.push_back(Field{name, type, fixedSize, {}});
    field = &fFields.back();
  } else {
    if (field->type != type) return B_BAD_TYPE;
    // front is valid because a field has at least one value: it gets one on creation, ParseBlock
    // refuses a count of zero, and RemoveData drops a field along with its last value.
    if (field->fixedSize && field->values.front().size() != size) return B_BAD_VALUE;
  }
  field->values.emplace_back(bytes, bytes + size);
  return B_OK;
}

// The common lookup behind the Find and Has methods. On success the pointer refers to the
// message's own storage, so it must not be used after that value is replaced or removed. On
// failure it is left unset.
status_t BMessage::FindValue(const char* name, type_code type, int32 index,
                             const std::vector<uint8>** value) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Field* field = FindField(name);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  if (type != B_ANY_TYPE && field->type != type) return B_BAD_TYPE;
  if (index < 0 || static_cast<size_t>(index) >= field->values.size()) return B_BAD_INDEX;
  // A pointer from another program would address nothing (or anything) here.
  if (fRemote && field->type == B_POINTER_TYPE) return B_NOT_ALLOWED;
  *value = &field->values[index];
  return B_OK;
}

// Copies out a value of known size. The size is compared first, so the copy cannot run past either
// side. A null out still checks that the value exists and has that size.
status_t BMessage::FindFixed(const char* name, type_code type, int32 index, void* out,
                             size_t size) const {
  const std::vector<uint8>* value;
  status_t status = FindValue(name, type, index, &value);
  if (status != B_OK) return status;
  if (value->size() != size) return B_BAD_DATA;
  if (out != nullptr) memcpy(out, value->data(), size);
  return B_OK;
}

// Overwrites an existing value and does not create one: a missing name gives B_NAME_NOT_FOUND and
// an index past the end gives B_BAD_INDEX.
status_t BMessage::ReplaceValue(const char* name, type_code type, int32 index, const void* data,
                                size_t size) {
  if (name == nullptr || (data == nullptr && size > 0)) return B_BAD_VALUE;
  Field* field = FindField(name);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  if (type != B_ANY_TYPE && field->type != type) return B_BAD_TYPE;
  if (index < 0 || static_cast<size_t>(index) >= field->values.size()) return B_BAD_INDEX;
  // The values of a fixed-size field must stay equal in size, or the reader would refuse the
  // flattened block. A lone value has no others to match, so it may change size: one 4-byte value
  // can become 8 bytes, but one of two cannot.
  if (field->fixedSize && field->values.size() > 1 && field->values[index].size() != size)
    return B_BAD_VALUE;
  const uint8* bytes = static_cast<const uint8*>(data);
  field->values[index].assign(bytes, bytes + size);
  return B_OK;
}

// Finds the index-th field among those of the requested type, in the order they were added. For
// fields int32, string, int32, asking for B_INT32_TYPE at index 1 gives the third field.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
                           type_code* typeFound, int32* countFound) const {
  if (index < 0) return B_BAD_INDEX;
  int32 seen = 0;
  for (const Field& f : fFields) {
    if (typeRequested != B_ANY_TYPE && f.type != typeRequested) continue;
    if (seen == index) {
      // Points at the name held by the field itself. The caller must neither write to it nor free
      // it, and it is gone once the field is removed.
      if (nameFound != nullptr) *nameFound = const_cast<char*>(f.name.c_str());
      if (typeFound != nullptr) *typeFound = f.type;
      if (countFound != nullptr) *countFound = static_cast<int32>(f.values.size());
      return B_OK;
    }
    seen++;
  }
  // Tells a message with no field of that type from an index past the last match. An empty message
  // gives B_BAD_TYPE even for B_ANY_TYPE.
  return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Field* f = FindField(name);
  if (f == nullptr) return B_NAME_NOT_FOUND;
  if (typeFound != nullptr) *typeFound = f->type;
  if (countFound != nullptr) *countFound = static_cast<int32>(f->values.size());
  return B_OK;
}

// Differs from the overload above only in its last parameter, so the type of the pointer passed
// decides whether the count or the fixed-size flag is returned.
status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Field* f = FindField(name);
  if (f == nullptr) return B_NAME_NOT_FOUND;
  if (typeFound != nullptr) *typeFound = f->type;
  if (fixedSize != nullptr) *fixedSize = f->fixedSize;
  return B_OK;
}

int32 BMessage::CountNames(type_code type) const {
  int32 count = 0;
  for (const Field& f : fFields) {
    if (type == B_ANY_TYPE || f.type == type) count++;
  }
  return count;
}

bool BMessage::IsEmpty() const { return fFields.empty(); }

// Drops the fields only. The command in what, the drop details and the reply path stay, so an
// emptied message can still be answered.
status_t BMessage::MakeEmpty() {
  fFields.clear();
  return B_OK;
}

// Prints one line per value. Values are copied out with memcpy because the byte storage promises
// no alignment for the wider types.
void BMessage::PrintToStream() const {
  printf("BMessage('%s') {\n", FourCC(what).c_str());
  for (const Field& f : fFields) {
    for (size_t i = 0; i < f.values.size(); i++) {
      const std::vector<uint8>& v = f.values[i];
      printf("        %s[%zu] = ", f.name.c_str(), i);
      switch (f.type) {
        case B_INT8_TYPE: printf("int8(%d)\n", static_cast<int8>(v[0])); break;
        case B_INT16_TYPE: { int16 x; memcpy(&x, v.data(), 2); printf("int16(%d)\n", x); break; }
        case B_INT32_TYPE: { int32 x; memcpy(&x, v.data(), 4); printf("int32(%" PRId32 ")\n", x); break; }
        case B_INT64_TYPE: { int64 x; memcpy(&x, v.data(), 8); printf("int64(%" PRId64 ")\n", x); break; }
        case B_BOOL_TYPE: printf("bool(%s)\n", v[0] ? "true" : "false"); break;
        case B_FLOAT_TYPE: { float x; memcpy(&x, v.data(), 4); printf("float(%g)\n", x); break; }
        case B_DOUBLE_TYPE: { double x; memcpy(&x, v.data(), 8); printf("double(%g)\n", x); break; }
        // Can print up to the terminator because a string value is stored with its null byte, and
        // ValidValue checks this for raw and flattened data.
        case B_STRING_TYPE: printf("string(\"%s\")\n", reinterpret_cast<const char*>(v.data())); break;
        case B_POINTER_TYPE: { void* p; memcpy(&p, v.data(), sizeof p); printf("pointer(%p)\n", p); break; }
        case B_POINT_TYPE: { float p[2]; memcpy(p, v.data(), 8); printf("BPoint(x:%g, y:%g)\n", p[0], p[1]); break; }
        case B_RECT_TYPE: {
          float r[4];
          memcpy(r, v.data(), 16);
          printf("BRect(l:%g, t:%g, r:%g, b:%g)\n", r[0], r[1], r[2], r[3]);
          break;
        }
        case B_MESSAGE_TYPE: {
          // A nested message is kept flattened, so it is rebuilt here just to be printed.
          BMessage nested;
          printf("message:\n");
          if (nested.Unflatten(reinterpret_cast<const char*>(v.data()),
                               static_cast<ssize_t>(v.size())) == B_OK)
            nested.PrintToStream();
          break;
        }
        default:
          // Types without a case of their own, among them the unsigned integers and messengers,
          // show only their code and size.
          printf("type '%s', %zu bytes\n", FourCC(f.type).c_str(), v.size());
          break;
      }
    }
  }
  printf("}\n");
}

// --- Delivery ----------------------------------------------------------------

bool BMessage::WasDropped() const { return fWasDropped; }

BPoint BMessage::DropPoint(BPoint* offset) const {
  if (offset != nullptr) *offset = fDropOffset;
  return fDropPoint;
}

// fReplied covers an answer sent through this message. The slot's own flag is read under its lock,
// as another thread may be answering at that moment.
bool BMessage::IsSourceWaiting() const {
  if (!fReplySlot || fReplied) return false;
  std::lock_guard<std::mutex> guard(fReplySlot->lock);
  return !fReplySlot->answered;
}

bool BMessage::IsSourceRemote() const { return fRemote; }

bool BMessage::IsReply() const { return fIsReply; }

// Builds the messenger that replies go to. Without a looper token it stays unset, which SendReply
// reports as B_BAD_REPLY.
BMessenger BMessage::ReturnAddress() const {
  BMessenger messenger;
  if (fReplyLooperToken >= 0) {
    // A message from another program names the program its reply goes to.
    int32 team = -1;
    if (!fRemote || FindInt32(app_private::kBusReplyTeamField, &team) != B_OK || team <= 0)
      team = getpid();
    // The team is this process, unless the message is remote and carries a positive team id in its
    // reply field. A local message with a field of that name does not redirect its reply.
    messenger._SetTokens(fReplyHandlerToken, fReplyLooperToken, team);
  }
  return messenger;
}

const BMessage* BMessage::Previous() const { return nullptr; }

// The reply can live on the stack, because the overload that does the work sends a copy of it.
status_t BMessage::SendReply(uint32 command, BHandler* replyTo) {
  BMessage reply(command);
  return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout) {
  return SendReply(reply, BMessenger(replyTo), timeout);
}

// Answers once, through the waiting sender's slot if there is one and otherwise by sending to
// ReturnAddress. The marks are set on a copy, so the caller's reply is unchanged and still the
// caller's. The timeout matters only when sending.
status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout) {
  if (reply == nullptr) return B_BAD_VALUE;
  if (fReplied) return B_DUPLICATE_REPLY;
  if (fReplySlot) {
    BMessage answer(*reply);
    app_private::MessageAccess::SetReplyTo(answer, replyTo._HandlerToken(),
                                           replyTo._LooperToken());
    // The slot has the last word: it may have been answered already even though this message's own
    // flag is still clear.
    if (!fReplySlot->Answer(answer)) return B_DUPLICATE_REPLY;
    fReplied = true;
    return B_OK;
  }
  BMessenger target = ReturnAddress();
  if (!target.IsValid()) return B_BAD_REPLY;
  BMessage answer(*reply);
  app_private::MessageAccess::SetIsReply(answer, true);
  status_t status = target.SendMessage(&answer, replyTo, timeout);
  // Set only on success, so a send that failed, for instance by timing out, may be tried again.
  if (status == B_OK) fReplied = true;
  return status;
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply) {
  BMessage reply(command);
  return SendReply(&reply, replyToReply);
}

// Sends a reply and hands SendMessage a message to receive the answer to it, with separate
// timeouts for the sending and the waiting.
status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
                             bigtime_t replyTimeout) {
  if (reply == nullptr) return B_BAD_VALUE;
  if (fReplySlot) {
    // The waiting sender cannot answer back through its wait.
    status_t status = SendReply(reply, static_cast<BHandler*>(nullptr), sendTimeout);
    // Tells the caller that no answer to the reply was obtained, though the reply itself was
    // delivered.
    if (status == B_OK && replyToReply != nullptr) replyToReply->what = B_NO_REPLY;
    return status;
  }
  if (fReplied) return B_DUPLICATE_REPLY;
  BMessenger target = ReturnAddress();
  if (!target.IsValid()) return B_BAD_REPLY;
  BMessage answer(*reply);
  app_private::MessageAccess::SetIsReply(answer, true);
  status_t status = target.SendMessage(&answer, replyToReply, sendTimeout, replyTimeout);
  if (status == B_OK) fReplied = true;
  return status;
}

// --- Flattening --------------------------------------------------------------

ssize_t BMessage::FlattenedSize() const {
  // Must mirror Flatten byte for byte, since Flatten writes this number as the block's total. One
  // int32 field named "x" takes 16 + (4 + 1 + 2 + 1 + 4) + (4 + 4) = 36 bytes.
  size_t size = kHeaderSize;
  for (const Field& f : fFields) {
    size += 4 + 1 + 2 + f.name.size() + 4;
    for (const auto& v : f.values) size += 4 + v.size();
  }
  return static_cast<ssize_t>(size);
}

// Writes the command and the fields only. Drop details and the reply path belong to one delivery
// and are not part of the block.
status_t BMessage::Flatten(char* buffer, ssize_t size) const {
  if (buffer == nullptr) return B_BAD_VALUE;
  ssize_t needed = FlattenedSize();
  if (size < needed) return B_BUFFER_OVERFLOW;
  // Keeps to the limit that the readers apply to the size in the header, and lets the total fit
  // its u32.
  if (static_cast<size_t>(needed) > kMaxFlatSize) return B_NO_MEMORY;
  std::vector<uint8> out;
  out.reserve(needed);
  PutU32(out, kFlatMagic);
  PutU32(out, static_cast<uint32>(needed));
  PutU32(out, what);
  PutU32(out, static_cast<uint32>(fFields.size()));
  for (const Field& f : fFields) {
    PutU32(out, f.type);
    out.push_back(f.fixedSize ? 1 : 0);
    uint16 nameLength = static_cast<uint16>(f.name.size());
    // Low byte first, as ParseBlock reads it back into a uint16: a 10-byte name is written as 10,
    // 0. The cast above loses nothing, because names are limited to 255 bytes.
    out.push_back(static_cast<uint8>(nameLength & 0xff));
    out.push_back(static_cast<uint8>(nameLength >> 8));
    out.insert(out.end(), f.name.begin(), f.name.end());
    PutU32(out, static_cast<uint32>(f.values.size()));
    for (const auto& v : f.values) {
      PutU32(out, static_cast<uint32>(v.size()));
      out.insert(out.end(), v.begin(), v.end());
    }
  }
  // The block is built in full before the caller's buffer is touched.
  memcpy(buffer, out.data(), out.size());
  return B_OK;
}

// Flattens into memory and writes the block with a single call. A short write is reported as
// B_IO_ERROR, and size is set only when everything was written.
status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const {
  if (stream == nullptr) return B_BAD_VALUE;
  ssize_t needed = FlattenedSize();
  std::vector<char> buffer(needed);
  status_t status = Flatten(buffer.data(), needed);
  if (status != B_OK) return status;
  ssize_t written = stream->Write(buffer.data(), buffer.size());
  if (written < 0) return static_cast<status_t>(written);
  if (written != needed) return B_IO_ERROR;
  if (size != nullptr) *size = written;
  return B_OK;
}

// Takes the length from the header, so the caller must know that the buffer really holds that many
// bytes. Use the overload with a length where that is not certain.
status_t BMessage::Unflatten(const char* flatBuffer) {
  if (flatBuffer == nullptr) return B_BAD_VALUE;
  uint32 header[2];
  memcpy(header, flatBuffer, 8);
  if (header[0] != kFlatMagic) return B_NOT_A_MESSAGE;
  if (header[1] < kHeaderSize || header[1] > kMaxFlatSize) return B_BAD_DATA;
  return Unflatten(flatBuffer, static_cast<ssize_t>(header[1]));
}

// Reads one message from the start of a buffer that may be longer than it. On any error the
// message keeps its old fields and command.
status_t BMessage::Unflatten(const char* flatBuffer, ssize_t length) {
  if (flatBuffer == nullptr || length < 0) return B_BAD_VALUE;
  if (static_cast<size_t>(length) < 8) return B_NOT_A_MESSAGE;
  uint32 header[2];
  memcpy(header, flatBuffer, 8);
  if (header[0] != kFlatMagic) return B_NOT_A_MESSAGE;
  // Only the stated size goes to the parser. With a length of 100 and a stated size of 36, the
  // other 64 bytes are ignored; a stated size of 120 is refused.
  if (header[1] > static_cast<size_t>(length)) return B_BAD_DATA;
  uint32 code;
  std::vector<ParsedField> parsed;
  if (!ParseBlock(reinterpret_cast<const uint8*>(flatBuffer), header[1], &code, &parsed, 0))
    return B_BAD_DATA;
  // Nothing is replaced until the parse has succeeded. The delivery state is left alone, since the
  // block says nothing about it.
  fFields.clear();
  fFields.reserve(parsed.size());
  for (ParsedField& p : parsed)
    fFields.push_back(Field{std::move(p.name), p.type, p.fixedSize, std::move(p.values)});
  what = code;
  return B_OK;
}

// Reads exactly one message from a stream, which may deliver it in pieces. After an error the
// stream stays wherever reading stopped.
status_t BMessage::Unflatten(BDataIO* stream) {
  if (stream == nullptr) return B_BAD_VALUE;
  // Read the magic and size first, then exactly the rest of the block, so
  // the stream is left at the start of whatever follows the message.
  uint32 header[2];
  size_t got = 0;
  while (got < sizeof header) {
    ssize_t n = stream->Read(reinterpret_cast<char*>(header) + got, sizeof header - got);
    if (n < 0) return static_cast<status_t>(n);
    // The stream ended within the first 8 bytes. An end further on is B_BAD_DATA instead, because
    // by then the magic has shown that a message had begun.
    if (n == 0) return B_NOT_A_MESSAGE;
    got += static_cast<size_t>(n);
  }
  if (header[0] != kFlatMagic) return B_NOT_A_MESSAGE;
  if (header[1] < kHeaderSize || header[1] > kMaxFlatSize) return B_BAD_DATA;
  // The block grows with what the stream delivers, a piece at a time, so a
  // size field larger than the data behind it costs no more memory (nor time
  // to clear it) than that data.
  const size_t kPiece = 64 * 1024;
  std::vector<char> block(sizeof header);
  memcpy(block.data(), header, sizeof header);
  while (block.size() < header[1]) {
    size_t had = block.size();
    // For a stated size of 100000 and full reads, the block grows from 8 to 65544 bytes and then
    // by the remaining 34456. It does not read beyond the message.
    size_t want = std::min(kPiece, header[1] - had);
    block.resize(had + want);
    ssize_t n = stream->Read(block.data() + had, want);
    if (n < 0) return static_cast<status_t>(n);
    if (n == 0) return B_BAD_DATA;
    // Cuts the block back to what was really read, so the next piece follows directly on it with
    // no gap of zero bytes.
    block.resize(had + static_cast<size_t>(n));
  }
  return Unflatten(block.data(), static_cast<ssize_t>(block.size()));
}

// --- Typed operations ----------------------------------------------------------

#define TYPED_ACCESSORS(Name, Type, Code)                                              \
  status_t BMessage::Add##Name(const char* name, Type value) {                        \
    return AddValue(name, Code, &value, sizeof value, true);                          \
  }                                                                                   \
  status_t BMessage::Find##Name(const char* name, Type* value) const {                \
    return FindFixed(name, Code, 0, value, sizeof(Type));                             \
  }                                                                                   \
  status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const {   \
    return FindFixed(name, Code, index, value, sizeof(Type));                         \
  }                                                                                   \
  status_t BMessage::Replace##Name(const char* name, Type value) {                    \
    return ReplaceValue(name, Code, 0, &value, sizeof value);                         \
  }                                                                                   \
  status_t BMessage::Replace##Name(const char* name, int32 index, Type value) {       \
    return ReplaceValue(name, Code, index, &value, sizeof value);                     \
  }

// Each of these lines makes five methods: Add, and Find and Replace with and without an index. The
// size of the C++ type must equal FixedSizeOf for the code, such as 4 for int32, or flattened
// messages holding it would be refused on reading.
TYPED_ACCESSORS(Int8, int8, B_INT8_TYPE)
TYPED_ACCESSORS(UInt8, uint8, B_UINT8_TYPE)
TYPED_ACCESSORS(Int16, int16, B_INT16_TYPE)
TYPED_ACCESSORS(UInt16, uint16, B_UINT16_TYPE)
TYPED_ACCESSORS(Int32, int32, B_INT32_TYPE)
TYPED_ACCESSORS(UInt32, uint32, B_UINT32_TYPE)
TYPED_ACCESSORS(Int64, int64, B_INT64_TYPE)
TYPED_ACCESSORS(UInt64, uint64, B_UINT64_TYPE)
TYPED_ACCESSORS(Float, float, B_FLOAT_TYPE)
TYPED_ACCESSORS(Double, double, B_DOUBLE_TYPE)

#undef TYPED_ACCESSORS

status_t BMessage::AddBool(const char* name, bool value) {
  // A bool is stored as one byte of 0 or 1, so its form does not depend on the size of the
  // compiler's bool.
  uint8 byte = value ? 1 : 0;
  return AddValue(name, B_BOOL_TYPE, &byte, 1, true);
}
status_t BMessage::FindBool(const char* name, bool* value) const {
  return FindBool(name, 0, value);
}
status_t BMessage::FindBool(const char* name, int32 index, bool* value) const {
  uint8 byte;
  status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte, 1);
  // Any byte other than 0 counts as true. On failure the caller's value is left as it was, so a
  // default set beforehand survives.
  if (status == B_OK && value != nullptr) *value = byte != 0;
  return status;
}
status_t BMessage::ReplaceBool(const char* name, bool value) { return ReplaceBool(name, 0, value); }
status_t BMessage::ReplaceBool(const char* name, int32 index, bool value) {
  uint8 byte = value ? 1 : 0;
  return ReplaceValue(name, B_BOOL_TYPE, index, &byte, 1);
}

// Stores the address itself, not what it points to. The message neither owns the target nor keeps
// it alive.
status_t BMessage::AddPointer(const char* name, const void* pointer) {
  return AddValue(name, B_POINTER_TYPE, &pointer, sizeof pointer, true);
}
// Gives B_NOT_ALLOWED for a message that came from another program, where FindValue holds pointers
// back.
status_t BMessage::FindPointer(const char* name, void** pointer) const {
  return FindFixed(name, B_POINTER_TYPE, 0, pointer, sizeof(void*));
}
status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const {
  return FindFixed(name, B_POINTER_TYPE, index, pointer, sizeof(void*));
}
status_t BMessage::ReplacePointer(const char* name, const void* pointer) {
  return ReplaceValue(name, B_POINTER_TYPE, 0, &pointer, sizeof pointer);
}
status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer) {
  return ReplaceValue(name, B_POINTER_TYPE, index, &pointer, sizeof pointer);
}

// Stored as two plain floats in the order x, y, which FindPoint and PrintToStream depend on.
status_t BMessage::AddPoint(const char* name, BPoint point) {
  float v[2] = {point.x, point.y};
  return AddValue(name, B_POINT_TYPE, v, sizeof v, true);
}
status_t BMessage::FindPoint(const char* name, BPoint* point) const {
  return FindPoint(name, 0, point);
}
status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const {
  float v[2];
  status_t status = FindFixed(name, B_POINT_TYPE, index, v, sizeof v);
  if (status == B_OK && point != nullptr) point->Set(v[0], v[1]);
  return status;
}
status_t BMessage::ReplacePoint(const char* name, BPoint point) {
  return ReplacePoint(name, 0, point);
}
status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point) {
  float v[2] = {point.x, point.y};
  return ReplaceValue(name, B_POINT_TYPE, index, v, sizeof v);
}

// The order left, top, right, bottom is shared with FindRect, ReplaceRect and PrintToStream.
status_t BMessage::AddRect(const char* name, BRect rect) {
  float v[4] = {rect.left, rect.top, rect.right, rect.bottom};
  return AddValue(name, B_RECT_TYPE, v, sizeof v, true);
}
status_t BMessage::FindRect(const char* name, BRect* rect) const { return FindRect(name, 0, rect); }
status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const {
  float v[4];
  status_t status = FindFixed(name, B_RECT_TYPE, index, v, sizeof v);
  if (status == B_OK && rect != nullptr) rect->Set(v[0], v[1], v[2], v[3]);
  return status;
}
status_t BMessage::ReplaceRect(const char* name, BRect rect) { return ReplaceRect(name, 0, rect); }
status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect) {
  float v[4] = {rect.left, rect.top, rect.right, rect.bottom};
  return ReplaceValue(name, B_RECT_TYPE, index, v, sizeof v);
}

// The terminator is stored too, so "abc" takes 4 bytes. The field is not of fixed size, so its
// strings may differ in length.
status_t BMessage::AddString(const char* name, const char* string) {
  if (string == nullptr) return B_BAD_VALUE;
  return AddValue(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}
status_t BMessage::AddString(const char* name, const BString& string) {
  return AddString(name, string.String());
}
status_t BMessage::FindString(const char* name, const char** string) const {
  return FindString(name, 0, string);
}
// Hands out a pointer into the message instead of a copy. It must not be used after the value is
// replaced or removed or the message is destroyed; the BString overload is the one to use for
// keeping the text.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const {
  const std::vector<uint8>* value;
  status_t status = FindValue(name, B_STRING_TYPE, index, &value);
  if (status != B_OK) return status;
  if (value->empty() || value->back() != 0) return B_BAD_DATA;
  if (string != nullptr) *string = reinterpret_cast<const char*>(value->data());
  return B_OK;
}
status_t BMessage::FindString(const char* name, BString* string) const {
  return FindString(name, 0, string);
}
status_t BMessage::FindString(const char* name, int32 index, BString* string) const {
  const char* text;
  status_t status = FindString(name, index, &text);
  // text is set only when the lookup succeeded, so the status has to be tested before it is read.
  if (status == B_OK && string != nullptr) *string = text;
  return status;
}
status_t BMessage::ReplaceString(const char* name, const char* string) {
  return ReplaceString(name, 0, string);
}
status_t BMessage::ReplaceString(const char* name, int32 index, const char* string) {
  if (string == nullptr) return B_BAD_VALUE;
  return ReplaceValue(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}
status_t BMessage::ReplaceString(const char* name, const BString& string) {
  return ReplaceString(name, 0, string.String());
}
status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string) {
  return ReplaceString(name, index, string.String());
}

namespace {
// Sets the stored order of a messenger: handler, looper, team. FindMessenger passes the three on
// in the same order.
void MessengerBytes(const BMessenger& m, int32 out[3]) {
  out[0] = m._HandlerToken();
  out[1] = m._LooperToken();
  out[2] = m.Team();
}
}  // namespace

status_t BMessage::AddMessenger(const char* name, BMessenger messenger) {
  int32 v[3];
  MessengerBytes(messenger, v);
  return AddValue(name, B_MESSENGER_TYPE, v, sizeof v, true);
}
status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const {
  return FindMessenger(name, 0, messenger);
}
// Can return B_OK and still give an unset messenger, when the team stored in the value is neither
// this process nor one running on the bus. Callers who mean to send should check that it is valid.
status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const {
  int32 v[3];
  status_t status = FindFixed(name, B_MESSENGER_TYPE, index, v, sizeof v);
  if (status != B_OK || messenger == nullptr) return status;
  // A messenger of another program running on the bus keeps its tokens:
  // sends through it travel over the bus to that program's looper and
  // handler. Any other addresses nothing here.
  if (v[2] == getpid() || (v[2] > 0 && app_private::BusTeamRunning(v[2])))
    messenger->_SetTokens(v[0], v[1], v[2]);
  else
    *messenger = BMessenger();
  return B_OK;
}
status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger) {
  return ReplaceMessenger(name, 0, messenger);
}
status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger) {
  int32 v[3];
  MessengerBytes(messenger, v);
  return ReplaceValue(name, B_MESSENGER_TYPE, index, v, sizeof v);
}

// Stores a flattened snapshot, so later changes to the given message do not show in the field. The
// snapshot is complete before anything is added, which lets a message even be added to itself.
status_t BMessage::AddMessage(const char* name, const BMessage* message) {
  if (message == nullptr) return B_BAD_VALUE;
  std::vector<char> flat(message->FlattenedSize());
  status_t status = message->Flatten(flat.data(), static_cast<ssize_t>(flat.size()));
  if (status != B_OK) return status;
  return AddValue(name, B_MESSAGE_TYPE, flat.data(), flat.size(), false);
}
status_t BMessage::FindMessage(const char* name, BMessage* message) const {
  return FindMessage(name, 0, message);
}
// Rebuilds the nested message into the caller's object, whose earlier fields are replaced on
// success. With a null message it only tells whether the value exists.
status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const {
  const std::vector<uint8>* value;
  status_t status = FindValue(name, B_MESSAGE_TYPE, index, &value);
  if (status != B_OK || message == nullptr) return status;
  status = message->Unflatten(reinterpret_cast<const char*>(value->data()),
                              static_cast<ssize_t>(value->size()));
  // A message inside one from another program came from there too.
  if (status == B_OK && fRemote) message->fRemote = true;
  return status;
}
status_t BMessage::ReplaceMessage(const char* name, const BMessage* message) {
  return ReplaceMessage(name, 0, message);
}
status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message) {
  // The new message is flattened before the old value is touched, so a failure to flatten leaves
  // the field unchanged.
  if (message == nullptr) return B_BAD_VALUE;
  std::vector<char> flat(message->FlattenedSize());
  status_t status = message->Flatten(flat.data(), static_cast<ssize_t>(flat.size()));
  if (status != B_OK) return status;
  return ReplaceValue(name, B_MESSAGE_TYPE, index, flat.data(), flat.size());
}

// Adds raw bytes under any type code except B_ANY_TYPE. Null data is refused even for 0 bytes,
// which is stricter than AddValue, and the last argument has no effect.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 /*count*/) {
  if (numBytes < 0 || data == nullptr) return B_BAD_VALUE;
  // Typed data must have its type's layout, or readers would misread it.
  size_t fixed = FixedSizeOf(type);
  // Four bytes are accepted as B_INT32_TYPE and five are not; a string must end in a null byte,
  // and a message must be a whole valid block. Other types take the bytes as they are.
  if ((fixed != 0 || type == B_STRING_TYPE || type == B_MESSAGE_TYPE) &&
      !ValidValue(type, static_cast<const uint8*>(data), static_cast<size_t>(numBytes), 0))
    return B_BAD_VALUE;
  return AddValue(name, type, data, static_cast<size_t>(numBytes), isFixedSize);
}
status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const {
  return FindData(name, type, 0, data, numBytes);
}
// The pointer leads into the message's own storage, so it lasts no longer than the value. Asking
// for B_ANY_TYPE finds the value whatever its type.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const {
  const std::vector<uint8>* value;
  status_t status = FindValue(name, type, index, &value);
  if (status != B_OK) return status;
  if (data != nullptr) *data = value->data();
  if (numBytes != nullptr) *numBytes = static_cast<ssize_t>(value->size());
  return B_OK;
}
status_t BMessage::ReplaceData(const char* name, type_code type, const void* data,
                               ssize_t numBytes) {
  return ReplaceData(name, type, 0, data, numBytes);
}
status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes) {
  if (numBytes < 0 || data == nullptr) return B_BAD_VALUE;
  // The data is checked against the field's real type, not the type passed in, because that may be
  // B_ANY_TYPE. A missing field is left for ReplaceValue to report.
  const Field* field = FindField(name);
  if (field != nullptr &&
      !ValidValue(field->type, static_cast<const uint8*>(data), static_cast<size_t>(numBytes), 0))
    return B_BAD_VALUE;
  return ReplaceValue(name, type, index, data, static_cast<size_t>(numBytes));
}

// Removes one value, and the later ones move down: after removing index 0 of three, the old index
// 1 is found at 0.
status_t BMessage::RemoveData(const char* name, int32 index) {
  if (name == nullptr || index < 0) return B_BAD_VALUE;
  for (auto it = fFields.begin(); it != fFields.end(); ++it) {
    if (it->name != name) continue;
    if (static_cast<size_t>(index) >= it->values.size()) return B_BAD_INDEX;
    it->values.erase(it->values.begin() + index);
    // A field without values must not remain: AddValue looks at the first value, and ParseBlock
    // refuses a value count of 0. The iterator is invalid after this, so the function returns at
    // once.
    if (it->values.empty()) fFields.erase(it);
    return B_OK;
  }
  return B_NAME_NOT_FOUND;
}

// Removes the field with all its values. Since names are unique, the search can stop at the first
// match.
status_t BMessage::RemoveName(const char* name) {
  if (name == nullptr) return B_BAD_VALUE;
  for (auto it = fFields.begin(); it != fFields.end(); ++it) {
    if (it->name == name) {
      fFields.erase(it);
      return B_OK;
    }
  }
  return B_NAME_NOT_FOUND;
}

// True exactly when FindValue would succeed, so a pointer in a message from another program counts
// as absent. The Has methods below differ only in the type they ask for.
bool BMessage::HasData(const char* name, type_code type, int32 index) const {
  const std::vector<uint8>* value;
  return FindValue(name, type, index, &value) == B_OK;
}
bool BMessage::HasRect(const char* n, int32 i) const { return HasData(n, B_RECT_TYPE, i); }
bool BMessage::HasPoint(const char* n, int32 i) const { return HasData(n, B_POINT_TYPE, i); }
bool BMessage::HasString(const char* n, int32 i) const { return HasData(n, B_STRING_TYPE, i); }
bool BMessage::HasInt8(const char* n, int32 i) const { return HasData(n, B_INT8_TYPE, i); }
bool BMessage::HasInt16(const char* n, int32 i) const { return HasData(n, B_INT16_TYPE, i); }
bool BMessage::HasInt32(const char* n, int32 i) const { return HasData(n, B_INT32_TYPE, i); }
bool BMessage::HasInt64(const char* n, int32 i) const { return HasData(n, B_INT64_TYPE, i); }
bool BMessage::HasBool(const char* n, int32 i) const { return HasData(n, B_BOOL_TYPE, i); }
bool BMessage::HasFloat(const char* n, int32 i) const { return HasData(n, B_FLOAT_TYPE, i); }
bool BMessage::HasDouble(const char* n, int32 i) const { return HasData(n, B_DOUBLE_TYPE, i); }
bool BMessage::HasPointer(const char* n, int32 i) const { return HasData(n, B_POINTER_TYPE, i); }
bool BMessage::HasMessenger(const char* n, int32 i) const {
  return HasData(n, B_MESSENGER_TYPE, i);
}
bool BMessage::HasMessage(const char* n, int32 i) const { return HasData(n, B_MESSAGE_TYPE, i); }
