// The plain operations of the mail client's String: construction, assignment,
// concatenation, comparison, search, edits and the UTF-8 content tests.
#include "CString.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sys/mman.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The block of every empty string: an empty text costs no allocation (a
// message list makes hundreds of thousands of them). It holds its NUL
// only and is never written nor freed.
char gEmptyBlock[1] = {0};

// Tells the shared block by its address, not its content: an allocated block may also hold an
// empty text, and that one must be freed.
bool IsShared(const char* block)
{
  return block == gEmptyBlock;
}

// Copies length bytes and adds the NUL. With length 0 it returns the shared block without looking
// at bytes, so a null pointer is fine then and nothing is allocated.
char* NewBlock(const char* bytes, uint32 length)
{
  if (length == 0)
    return gEmptyBlock;
  char* block = new char[length + 1];
  if (length > 0)
    memcpy(block, bytes, length);
  block[length] = 0;
  return block;
}

std::string Decimal(int32 value)
{
  return std::to_string(value);
}

// Folds A to Z only, whatever the locale: 'A' (65) becomes 97, 'a'. Bytes of 0x80 and above come
// back unchanged, which the UTF-8 searches rely on.
char FoldAscii(char c)
{
  return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
}

}  // namespace

// Construction

String::String() : fText(NewBlock("", 0)), fLength(0) {}

String::String(const char* text)
{
  if (text == nullptr)
    text = "";
  fLength = (uint32)strlen(text);
  fText = NewBlock(text, fLength);
}

String::String(const char* text, uint32 length) : fText(nullptr), fLength(0)
{
  // Set ends in Adopt, which frees the old block unless it is the shared one, so fText must be
  // valid before the call.
  fText = NewBlock("", 0);
  Set(text, length);
}

String::String(char c) : fText(NewBlock(&c, 1)), fLength(1) {}

String::String(int32 value)
{
  std::string text = Decimal(value);
  fLength = (uint32)text.size();
  fText = NewBlock(text.data(), fLength);
}

// Copies all fLength bytes, including any after an inner NUL. Copy assignment below works on the C
// string and stops at the first NUL.
String::String(const String& other)
  : fText(NewBlock(other.fText, other.fLength)), fLength(other.fLength) {}

String::String(String&& other) noexcept
  : fText(other.fText), fLength(other.fLength), fCapacity(other.fCapacity)
{
  // The source must stay a usable, destructible string. The shared block serves for that and needs
  // no allocation, so the constructor can be noexcept.
  other.fText = NewBlock("", 0);
  other.fLength = 0;
  other.fCapacity = 0;
}

String::~String()
{
  if (!IsShared(fText))
    delete[] fText;
}

// Takes ownership of a block made with new[] that has room for length + 1 bytes. The old block is
// freed here, so callers must have finished copying from it.
void String::Adopt(char* block, uint32 length)
{
  if (!IsShared(fText))
    delete[] fText;
  fText = block;
  fLength = length;
  fCapacity = 0;
  // The terminating NUL is written here, so callers need not add it. The shared block is skipped
  // because it must not be written.
  if (!IsShared(fText))
    fText[fLength] = 0;
}

// Keeps the spare room of a larger block for later appends. Capacity counts text bytes without the
// NUL, so the block must hold capacity + 1 bytes; 0 means that no spare room is recorded.
void String::Adopt(char* block, uint32 length, uint32 capacity)
{
  Adopt(block, length);
  if (!IsShared(fText) && capacity > length)
    fCapacity = capacity;
}

// Hands the block to the caller, who must free it with delete[], and leaves this string empty. An
// empty string gives a new one-byte block, so the caller can free every result the same way.
char* String::Release(uint32* length, uint32* capacity)
{
  // The empty strings' shared block is never handed out.
  char* block = fText;
  if (IsShared(fText)) {
    block = new char[1];
    block[0] = 0;
  }
  *length = fLength;
  // A recorded capacity of 0 would be less than the text itself, so the larger of the two is
  // reported.
  if (capacity != nullptr)
    *capacity = fCapacity > fLength ? fCapacity : fLength;
  fText = NewBlock("", 0);
  fLength = 0;
  fCapacity = 0;
  return block;
}

void String::SetBytes(const char* bytes, uint32 length)
{
  // The copy is made before the old block goes, so a string's own bytes
  // can be assigned to it.
  Adopt(NewBlock(bytes, length), length);
}

// Appends at fLength, so bytes after an inner NUL are kept and the added bytes may contain NULs.
// It writes into spare room when there is enough and otherwise moves to a new block.
void String::AppendBytes(const char* bytes, uint32 length)
{
  if (length == 0)
    return;
  if (char* room = RoomAfter(fLength, length)) {
    // Only a source outside this string's block is copied in place. Bytes taken from the string
    // itself go through the new block below, where the old text stays intact until both copies are
    // done.
    if (bytes + length <= fText || bytes > fText + fCapacity) {
      memcpy(room, bytes, length);
      fLength += length;
      fText[fLength] = 0;
      return;
    }
  }
  // The new block fits the result exactly, and Adopt resets the capacity to 0, so the next append
  // allocates again.
  char* block = new char[fLength + length + 1];
  memcpy(block, fText, fLength);
  memcpy(block + fLength, bytes, length);
  Adopt(block, fLength + length);
}

// Returns where added bytes can go after length, or null when the block lacks the room. Testing
// length > fCapacity first keeps the subtraction from wrapping. Callers write the NUL and update
// fLength themselves.
char* String::RoomAfter(uint32 length, uint32 added)
{
  if (IsShared(fText) || length > fCapacity || added > fCapacity - length)
    return nullptr;
  return fText + length;
}

// Removes up to count bytes without reallocating, so spare room is kept. Erasing 2 at position 1
// of "abcde" moves "de" down and leaves "ade". The shared block has length 0 and returns at the
// first test, before any write.
void String::EraseInPlace(uint32 position, uint32 count)
{
  if (position >= fLength || count == 0)
    return;
  if (count > fLength - position)
    count = fLength - position;
  // The ranges overlap when more bytes follow than are removed, which memmove allows and memcpy
  // does not.
  memmove(fText + position, fText + position + count, fLength - position - count);
  fLength -= count;
  fText[fLength] = 0;
}

// Assignment

String& String::operator=(const char* text)
{
  if (text == nullptr)
    text = "";
  SetBytes(text, (uint32)strlen(text));
  return *this;
}

String& String::operator=(const String& other)
{
  if (this != &other)
    SetBytes(other.fText, (uint32)strlen(other.fText));
  return *this;
}

// Swaps the two blocks instead of freeing one: the old text is released when the other string is
// destroyed or assigned. Moving a string onto itself changes nothing.
String& String::operator=(String&& other) noexcept
{
  std::swap(fText, other.fText);
  std::swap(fLength, other.fLength);
  std::swap(fCapacity, other.fCapacity);
  return *this;
}

String& String::operator=(int32 value)
{
  std::string text = Decimal(value);
  SetBytes(text.data(), (uint32)text.size());
  return *this;
}

// Takes the length as given, so the text may hold NULs and need not end in one. A null text counts
// as empty whatever the length.
void String::Set(const char* text, uint32 length)
{
  if (text == nullptr)
    length = 0;
  SetBytes(text ? text : "", length);
}

// Built in a string of the needed size, so no prefix or suffix is too long.
void String::Compose(const char* prefix, int32 number, const char* suffix)
{
  std::string text = prefix ? prefix : "";
  text += Decimal(number);
  if (suffix)
    text += suffix;
  SetBytes(text.c_str(), (uint32)strlen(text.c_str()));
}

// Concatenation

String& String::operator+=(char c)
{
  // As a C string: the text up to its first NUL, then the byte.
  uint32 length = (uint32)strlen(fText);
  if (char* room = RoomAfter(length, 1)) {
    // In place, the new end is written over the first NUL. For the bytes "ab\0c", adding 'd' gives
    // "abd", while ajout_char would give "ab\0cd".
    room[0] = c;
    room[1] = 0;
    fLength = length + 1;
    return *this;
  }
  char* block = new char[length + 2];
  memcpy(block, fText, length);
  block[length] = c;
  Adopt(block, length + 1);
  return *this;
}

String& String::operator+=(const char* text)
{
  if (text == nullptr)
    return *this;
  uint32 length = (uint32)strlen(fText);
  uint32 added = (uint32)strlen(text);
  if (char* room = RoomAfter(length, added)) {
    // A source inside this string's own block would be overwritten while it is read, so it takes
    // the path through a new block.
    if (text + added <= fText || text > fText + fCapacity) {
      memcpy(room, text, added);
      room[added] = 0;
      fLength = length + added;
      return *this;
    }
  }
  char* block = new char[length + added + 1];
  memcpy(block, fText, length);
  memcpy(block + length, text, added);
  Adopt(block, length + added);
  return *this;
}

String& String::operator+=(const String& other)
{
  // Appending a string to itself goes through a copy, so source and target are separate blocks.
  if (this == &other) {
    String copy(other);
    return *this += copy.fText;
  }
  return *this += other.fText;
}

String& String::operator+=(int32 value)
{
  return *this += Decimal(value).c_str();
}

String String::operator+(const String& other) const { String r(*this); r += other; return r; }
String String::operator+(const char* text) const { String r(*this); r += text; return r; }
String String::operator+(char c) const { String r(*this); r += c; return r; }
String String::operator+(int32 value) const { String r(*this); r += value; return r; }

void String::ajout_char(char c)
{
  AppendBytes(&c, 1);
}

// Fills up to length bytes, not characters: "abc" padded to 8 gets 5 more. A text that is already
// long enough is not cut.
void String::Pad(uint32 length, char c)
{
  if (fLength >= length)
    return;
  std::string padding(length - fLength, c);
  AppendBytes(padding.data(), (uint32)padding.size());
}

// Comparison

bool String::operator==(const char* text) const
{
  // Compares up to the first NUL, so bytes after it do not count; null equals the empty string.
  return strcmp(fText, text ? text : "") == 0;
}

bool String::operator==(const String& other) const
{
  return strcmp(fText, other.fText) == 0;
}

// Search

int32 String::Find(const char* needle, uint32 from, signed char method) const
{
  if (needle == nullptr || from > fLength)
    return -1;
  // A method of -1 lets the text decide: one with a three-byte UTF-8 lead gets the character-wise
  // search, which also ignores ASCII case; other texts get the exact strstr. Pass 0 or 1 where the
  // result must not depend on the content.
  if (method == -1)
    method = contient_UTF8_3bytes() ? 1 : 0;
  const char* start = fText + from;
  const char* hit = method == 0 ? strstr(start, needle) : kanji_cistrstr(start, needle);
  return hit ? (int32)(hit - fText) : -1;
}

int32 String::Findn(const char* needle, uint32 from, signed char method) const
{
  if (needle == nullptr || from > fLength)
    return -1;
  const char* start = fText + from;
  // Nothing is found at the end of the text, not even an empty needle; anywhere else an empty
  // needle matches at from itself.
  if (*start == 0)
    return -1;
  if (*needle == 0)
    return (int32)from;
  if (method == -1)
    method = contient_UTF8_3bytes() ? 1 : 0;
  const char* hit = method == 0 ? cistrstr(start, needle) : kanji_cistrstr(start, needle);
  return hit ? (int32)(hit - fText) : -1;
}

int32 String::Find(char c, uint32 from) const
{
  for (uint32 i = from; i < fLength; i++)
    if (fText[i] == c)
      return (int32)i;
  return -1;
}

// A hit counts outside the first quoted part: while no quote mark has been
// seen since the start position, or after the second one.
int32 String::Find(char c, char quote, uint32 from) const
{
  int32 quotes = 0;
  // In a,"b,c",d a search for the comma from 2 skips the one at 4, where one quote has been seen,
  // and returns 7, where two have.
  for (uint32 i = from; i < fLength; i++) {
    if (fText[i] == quote)
      quotes++;
    else if (fText[i] == c && (quotes == 0 || quotes >= 2))
      return (int32)i;
  }
  return -1;
}

int32 String::rFind(char c, uint32 from) const
{
  if (fLength == 0)
    return -1;
  if (from >= fLength)
    from = fLength - 1;
  // The index is signed and wider than uint32, so it can pass below 0 and end the loop; an
  // unsigned one would wrap round.
  for (int64 i = from; i >= 0; i--)
    if (fText[i] == c)
      return (int32)i;
  return -1;
}

int32 String::rFind(char c1, char c2, uint32 from) const
{
  if (fLength < 2)
    return -1;
  // The last possible start is two bytes before the end, so that i + 1 stays inside the text.
  if (from > fLength - 2)
    from = fLength - 2;
  for (int64 i = from; i >= 0; i--)
    if (fText[i] == c1 && fText[i + 1] == c2)
      return (int32)i;
  return -1;
}

int32 String::OffsetOf(char c) const
{
  return Find(c, 0);
}

int32 String::ROffsetOf(char c) const
{
  return fLength ? rFind(c, fLength - 1) : -1;
}

// Edits

void String::Insert(char c, uint32 position)
{
  // Goes through a C string, so inserting a NUL inserts nothing.
  Insert(std::string(1, c).c_str(), position);
}

// A position past the end appends. The old block is freed only after the three copies, so text may
// point into this string.
void String::Insert(const char* text, uint32 position)
{
  if (text == nullptr)
    return;
  if (position > fLength)
    position = fLength;
  uint32 added = (uint32)strlen(text);
  if (added == 0)
    return;
  char* block = new char[fLength + added + 1];
  memcpy(block, fText, position);
  memcpy(block + position, text, added);
  memcpy(block + position + added, fText + position, fLength - position);
  Adopt(block, fLength + added);
}

void String::Insert(const char* text)
{
  Insert(text, fLength);
}

void String::Remove(uint32 position)
{
  EraseInPlace(position, 1);
}

// Overwrites in place and keeps fLength, even when the new byte is a NUL. An empty string never
// enters the loop, so the shared block is not written.
void String::Replace(char from, char to)
{
  for (uint32 i = 0; i < fLength; i++)
    if (fText[i] == from)
      fText[i] = to;
}

// Replaces count bytes at position with text of any length; a count of 0 inserts and an empty text
// deletes. Both numbers are clamped to the text.
void String::Replace(const char* text, uint32 position, uint32 count)
{
  if (text == nullptr)
    text = "";
  if (position > fLength)
    position = fLength;
  if (count > fLength - position)
    count = fLength - position;
  uint32 added = (uint32)strlen(text);
  // For "abcdef" with position 2, count 3 and "XY" this is 6 - 3 + 2 = 5, giving "abXYf".
  uint32 length = fLength - count + added;
  char* block = new char[length + 1];
  memcpy(block, fText, position);
  memcpy(block + position, text, added);
  memcpy(block + position + added, fText + position + count, fLength - position - count);
  Adopt(block, length);
}

void String::Keep(uint32 first, uint32 last)
{
  // Clamped so that a caller's slip never reads outside the text.
  if (first > fLength)
    first = fLength;
  // Both ends are inclusive, so a last before first means nothing is kept. The value (uint32)-1
  // needs its own test because last + 1 wraps to 0 there; it empties the string and does not mean
  // "to the end".
  if (last + 1 < first || last == (uint32)-1) {
    SetBytes("", 0);
    return;
  }
  if (last >= fLength)
    last = fLength ? fLength - 1 : 0;
  // Keep(1, 3) on "abcdef" counts 3 bytes and leaves "bcd". With last just before first the count
  // comes out as 0.
  uint32 count = fLength == 0 || last + 1 < first ? 0 : last - first + 1;
  SetBytes(fText + first, count);
}

// The opposite of Keep: removes first to last, both included, so Reduce(1, 3) on "abcdef" leaves
// "aef". A range that does not lie wholly inside the text is ignored, not clamped.
void String::Reduce(uint32 first, uint32 last)
{
  if (last >= fLength || first > last)
    return;
  uint32 length = fLength - (last - first + 1);
  char* block = new char[length + 1];
  memcpy(block, fText, first);
  memcpy(block + first, fText + last + 1, fLength - last - 1);
  Adopt(block, length);
}

// With cut, the text ends before the first c; without it, every c is removed and the rest closes
// up, so "a-b-c" becomes "a" or "abc".
void String::nettoyage(char c, bool cut)
{
  if (cut) {
    int32 at = Find(c, 0);
    if (at >= 0)
      SetBytes(fText, (uint32)at);
    return;
  }
  // Nothing moves before the first c.
  const char* first = static_cast<const char*>(memchr(fText, c, fLength));
  if (first == nullptr)
    return;
  // The write index never passes the read index, so compacting in the same block does not
  // overwrite bytes still to be read.
  uint32 out = (uint32)(first - fText);
  for (uint32 i = out; i < fLength; i++)
    if (fText[i] != c)
      fText[out++] = fText[i];
  fLength = out;
  fText[fLength] = 0;
}

// Works backwards, so an erase does not shift the bytes still to be visited. With once, only the
// last c goes. The loop ends at index 1, so the first byte stays: removing 'x' from "xax" leaves
// "xa".
void String::r_nettoyage(char c, bool once)
{
  for (uint32 i = fLength; i >= 2; i--) {
    if (fText[i - 1] == c) {
      EraseInPlace(i - 1, 1);
      if (once)
        return;
    }
  }
}

void String::ToUpper()
{
  // toupper is undefined for negative values other than EOF, so the byte is made unsigned before
  // the call.
  for (uint32 i = 0; i < fLength; i++)
    fText[i] = (char)toupper((unsigned char)fText[i]);
}

// Lower-cases the ASCII letters only: the bytes of UTF-8 sequences and of
// other character sets stay as they are, so a recipient list stays a valid
// list of addresses whatever its display names hold.
void String::ToLower()
{
  for (uint32 i = 0; i < fLength; i++)
    if (fText[i] >= 'A' && fText[i] <= 'Z')
      fText[i] = (char)(fText[i] - 'A' + 'a');
}

void String::PrintToStream(const char* label, bool short_form) const
{
  if (label)
    printf("%s = %ld : -%s-\n", label, (long)fLength, fText);
  else
    printf("%ld : -%s-\n", (long)fLength, fText);
  if (!short_form)
    for (uint32 i = 0; i < fLength; i++)
      printf("%ld : %lx : %c\n", (long)i, (unsigned long)(long)fText[i], fText[i]);
}

// UTF-8 content

bool String::contient_UTF8_8bit() const
{
  for (uint32 i = 0; i < fLength; i++)
    if ((unsigned char)fText[i] >= 0x80)
      return true;
  return false;
}

bool String::contient_UTF8_2bytes() const
{
  // Steps by the length the lead byte announces. A character cut off at the end may carry i past
  // fLength, which the loop condition catches.
  for (uint32 i = 0; i < fLength; i += (uint32)utf8_charlength((unsigned char)fText[i])) {
    unsigned char c = (unsigned char)fText[i];
    if (c >= 0xC0 && c <= 0xDF)
      return true;
  }
  return false;
}

bool String::contient_UTF8_3bytes() const
{
  for (uint32 i = 0; i < fLength; i += (uint32)utf8_charlength((unsigned char)fText[i])) {
    // ASCII bytes are one character each.
    i += seven_bit_run(fText + i, fLength - i, false);
    // The run may reach the end of the text, and there is no lead byte to judge then.
    if (i >= fLength)
      break;
    unsigned char c = (unsigned char)fText[i];
    if (c >= 0xE0 && c <= 0xEF)
      return true;
  }
  return false;
}

// Width in bytes of the character at position, which may also be one of its continuation bytes.
// Positions outside the text give 1, and leads of 0xF0 and above give 3 like the other long ones.
int32 String::GlyphWidth(int32 position) const
{
  if (position < 0 || (uint32)position >= fLength)
    return 1;
  unsigned char c = (unsigned char)fText[position];
  if (c < 0x80)
    return 1;
  if (c >= 0xE0)
    return 3;
  if (c >= 0xC0)
    return 2;
  // A continuation byte: judge by the byte before, when there is one.
  if (position == 0)
    return 1;
  // For C3 A9 at position 1 the byte before is C3, so the width is 2; for E3 81 82 at position 2
  // it is another continuation byte, so the final return gives 3.
  unsigned char before = (unsigned char)fText[position - 1];
  if (before >= 0xE0)
    return 3;
  if (before >= 0xC0)
    return 2;
  if (before < 0x80)
    return 1;
  return 3;
}

// Free helpers

uint64 byte_mask64(const char* block, char c)
{
#if defined(__SSE2__)
  // Bit i of the result is set when block[i] equals c. All 64 bytes must be readable, but the
  // block needs no alignment.
  const __m128i wanted = _mm_set1_epi8(c);
  const __m128i* at = reinterpret_cast<const __m128i*>(block);
  // Each comparison yields 16 bits, widened to 64 before the shift so that the upper groups are
  // not lost. A match at byte 17 is bit 1 of the second group and ends up as bit 17.
  return (uint64)(uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at), wanted)) |
         (uint64)(uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + 1), wanted)) << 16 |
         (uint64)(uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + 2), wanted)) << 32 |
         (uint64)(uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + 3), wanted)) << 48;
#else
  uint64 mask = 0;
  for (int i = 0; i < 64; i++)
    if (block[i] == c)
      mask |= 1ULL << i;
  return mask;
#endif
}

void advise_large_pages(void* block, size_t size)
{
  const uintptr_t kLargePage = 2 << 20;
  // A block of at least two large pages holds one whole aligned page wherever it begins; smaller
  // blocks are not worth the call.
  if (block == nullptr || size < 2 * kLargePage)
    return;
  // Only the whole large pages inside the block: the bytes around it may
  // belong to other blocks.
  uintptr_t start = ((uintptr_t)block + kLargePage - 1) & ~(kLargePage - 1);
  // The start is rounded up and the end down: 4 MiB at 0x300000 gives 0x400000 to 0x600000, one
  // page. The call is only a hint, so its result is not needed.
  uintptr_t end = ((uintptr_t)block + size) & ~(kLargePage - 1);
  if (end > start)
    madvise((void*)start, end - start, MADV_HUGEPAGE);
}

// Returns how many bytes from the start are below 0x80, and also not NUL if stop_at_nul is set;
// length means that nothing stopped the run. The wide loops only find the block with the stop, and
// the last loop finds the exact byte.
uint32 seven_bit_run(const char* text, uint32 length, bool stop_at_nul)
{
  const uint64 kHigh = 0x8080808080808080ULL;
  const uint64 kOnes = 0x0101010101010101ULL;
  uint32 i = 0;
#if defined(__SSE2__)
  // Mail bodies of megabytes are scanned several times before sending:
  // 64 bytes at a time while none of them stops the run; the block that
  // holds the stop is found again by the loops below.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 64 <= length; i += 64) {
    const __m128i* block = reinterpret_cast<const __m128i*>(text + i);
    __m128i a = _mm_loadu_si128(block);
    __m128i b = _mm_loadu_si128(block + 1);
    __m128i c = _mm_loadu_si128(block + 2);
    __m128i d = _mm_loadu_si128(block + 3);
    // OR-ing the four parts keeps every high bit, so one test covers 64 bytes; where the bit came
    // from no longer matters here.
    int high = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
    if (stop_at_nul) {
      // A NUL compares equal to zero; the minimum of the bytes is zero
      // exactly when one of them is.
      __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
      high |= _mm_movemask_epi8(_mm_cmpeq_epi8(least, zero));
    }
    if (high != 0)
      break;
  }
#endif
  for (; i + 8 <= length; i += 8) {
    uint64 word;
    // Copied rather than read through a cast pointer, since text + i may not be aligned for a
    // 64-bit read.
    memcpy(&word, text + i, 8);
    // A byte of 0 borrows into its high bit when one is taken from each.
    uint64 nul = stop_at_nul ? (word - kOnes) & ~word & kHigh : 0;
    // The borrow from a NUL may also mark a 0x01 in the next higher byte, but only when a real NUL
    // is present, so stopping is right and the byte loop settles the place.
    if (((word & kHigh) | nul) != 0)
      break;
  }
  for (; i < length; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c >= 0x80 || (stop_at_nul && c == 0))
      break;
  }
  return i;
}

// Judges by the lead byte alone. Continuation bytes count as 1, so a walk through damaged text
// still moves forward, but a cut character can step past the end and callers must check their
// bounds.
int32 utf8_charlength(unsigned char lead)
{
  if (lead < 0xC0)
    return 1;
  if (lead < 0xE0)
    return 2;
  if (lead < 0xF0)
    return 3;
  return 4;
}

// Counts the characters that begin between the byte offsets first and last, both included,
// starting at first. For 61 C3 A9 with 0 and 2 the walk visits 0 and 1, then stops at 3, giving 2.
int32 utf8_strlen(const char* text, int32 first, int32 last)
{
  if (text == nullptr || first > last || first < 0)
    return 0;
  int32 length = (int32)strlen(text);
  int32 count = 0;
  for (int32 i = first; i <= last && i < length; i += utf8_charlength((unsigned char)text[i]))
    count++;
  return count;
}

int hex(int c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  // A character that is no hex digit gives 0, the same as '0', so a caller that cares must test it
  // beforehand.
  return 0;
}

// Searches byte by byte without ASCII case. An empty text finds nothing, even for an empty needle;
// in other texts an empty needle matches at the start.
const char* cistrstr(const char* text, const char* needle)
{
  if (text == nullptr || needle == nullptr || *text == 0)
    return nullptr;
  size_t textLength = strlen(text);
  size_t needleLength = strlen(needle);
  // Adding on the left avoids subtracting the lengths, which would wrap when the needle is longer
  // than the text.
  for (size_t i = 0; i + needleLength <= textLength; i++) {
    size_t k = 0;
    while (k < needleLength && FoldAscii(text[i + k]) == FoldAscii(needle[k]))
      k++;
    if (k == needleLength)
      return text + i;
  }
  return nullptr;
}

// Matches start only at character starts, so a hit never begins inside a
// multi-byte character; one-byte characters compare without ASCII case.
const char* kanji_cistrstr(const char* text, const char* needle)
{
  if (text == nullptr || needle == nullptr)
    return nullptr;
  size_t textLength = strlen(text);
  size_t needleLength = strlen(needle);
  for (size_t place = 0; place <= textLength;) {
    // Stops once the rest is shorter than the needle, which also keeps each read at place + k
    // inside the text.
    if (textLength - place < needleLength)
      return nullptr;
    size_t k = 0;
    bool match = true;
    while (k < needleLength) {
      size_t n = (size_t)utf8_charlength((unsigned char)needle[k]);
      size_t t = (size_t)utf8_charlength((unsigned char)text[place + k]);
      // Characters of different lengths cannot be equal. A needle that ends in the middle of a
      // character matches nothing, and the test keeps memcmp within both strings.
      if (n != t || k + n > needleLength) {
        match = false;
        break;
      }
      if (n == 1) {
        if (FoldAscii(needle[k]) != FoldAscii(text[place + k])) {
          match = false;
          break;
        }
      } else if (memcmp(needle + k, text + place + k, n) != 0) {
        match = false;
        break;
      }
      k += n;
    }
    if (match)
      return text + place;
    // The end itself is tried once, so an empty needle matches even an empty text, unlike in
    // cistrstr.
    if (place == textLength)
      break;
    // A character cut off at the end may take place beyond textLength; the loop condition ends the
    // search before the unsigned subtraction above could wrap.
    place += (size_t)utf8_charlength((unsigned char)text[place]);
  }
  return nullptr;
}
