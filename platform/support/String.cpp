// BString over std::string: the byte operations the programs rely on.
#include "String.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Turns a caller's signed offset or length into one within 0..limit, so that a substr or find
// built on it stays in range: with limit 5, -3 gives 0 and 9 gives 5.
size_t Clamp(int32 value, size_t limit)
{
  if (value < 0)
    return 0;
  return (size_t)value > limit ? limit : (size_t)value;
}

// Length of a C string, at most maxLength bytes (maxLength < 0: no limit).
size_t BoundedLength(const char* text, int32 maxLength)
{
  if (text == nullptr || maxLength == 0)
    return 0;
  if (maxLength < 0)
    return strlen(text);
  // The search ends at maxLength, so a text that long needs no NUL: "abcdef" with 4 gives 4, "ab"
  // with 4 gives 2.
  const void* nul = memchr(text, 0, (size_t)maxLength);
  return nul ? (size_t)((const char*)nul - text) : (size_t)maxLength;
}

// Upper and lower case ASCII letters lie 32 apart. Other bytes pass unchanged, whatever the
// locale, so the bytes of a multi-byte UTF-8 character are left intact.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

int ICompareBytes(const std::string& a, const char* b, size_t bLength)
{
  size_t n = a.size() < bLength ? a.size() : bLength;
  for (size_t i = 0; i < n; i++) {
    // Compared as unsigned bytes, so that a byte of 0x80 or more sorts after the ASCII letters
    // even where char is signed.
    int d = (uchar)Lower(a[i]) - (uchar)Lower(b[i]);
    if (d != 0)
      return d;
  }
  // With the common part equal, the shorter string sorts first: "AB" against "abc" gives -1.
  return a.size() < bLength ? -1 : (a.size() > bLength ? 1 : 0);
}

// Finds needle without regard to ASCII case by trying each offset in turn. An empty needle matches
// at from itself, up to and including the end of hay, as std::string::find has it.
size_t IFind(const std::string& hay, const char* needle, size_t from)
{
  size_t n = strlen(needle);
  if (n == 0)
    return from <= hay.size() ? from : std::string::npos;
  for (size_t i = from; i + n <= hay.size(); i++) {
    size_t k = 0;
    while (k < n && Lower(hay[i + k]) == Lower(needle[k]))
      k++;
    if (k == n)
      return i;
  }
  return std::string::npos;
}

// Maps the standard library's npos to B_ERROR for the search methods; any other position is
// returned as a byte offset.
int32 Result(size_t position)
{
  return position == std::string::npos ? B_ERROR : (int32)position;
}

}  // namespace

BString::BString() = default;
BString::BString(const char* text) : fData(text ? text : "") {}
BString::BString(const char* text, int32 maxLength)
  : fData(text ? text : "", BoundedLength(text, maxLength)) {}
BString::BString(const BString& other) = default;
BString::BString(BString&& other) noexcept = default;
BString::~BString() = default;

int32 BString::CountChars() const
{
  int32 count = 0;
  // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The two
  // bytes C3 A9 count once, for C3. The text is not checked for being valid UTF-8.
  for (char c : fData)
    if (((uchar)c & 0xC0) != 0x80)
      count++;
  return count;
}

char BString::ByteAt(int32 index) const
{
  if (index < 0 || (size_t)index >= fData.size())
    return 0;
  return fData[(size_t)index];
}

BString& BString::operator=(const BString& other) = default;
BString& BString::operator=(BString&& other) noexcept = default;
BString& BString::operator=(const char* text) { return SetTo(text); }
BString& BString::operator=(char c) { fData.assign(1, c); return *this; }

BString& BString::SetTo(const char* text)
{
  fData.assign(text ? text : "");
  return *this;
}

// Copies exactly maxLength bytes when the text is at least that long,
// stopping early only at a NUL.
BString& BString::SetTo(const char* text, int32 maxLength)
{
  // The copy is finished before the old buffer is given up, so text may point into this very
  // string.
  std::string copy(text ? text : "", BoundedLength(text, maxLength));
  fData.swap(copy);
  return *this;
}

BString& BString::SetTo(const BString& other) { fData = other.fData; return *this; }

BString& BString::SetTo(char c, int32 count)
{
  fData.assign(count > 0 ? (size_t)count : 0, c);
  return *this;
}

BString& BString::Adopt(BString& from)
{
  // The swap hands this string's old text to the other one, and the clear then drops it: from ends
  // up empty.
  fData.swap(from.fData);
  from.fData.clear();
  return *this;
}

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
  // The offset is clamped first, since the length is limited by what remains after it. For
  // "hello", offset 3 and length 10 copy "lo"; a negative length copies nothing.
  size_t from = Clamp(fromOffset, fData.size());
  size_t n = Clamp(length, fData.size() - from);
  // The piece is built apart and swapped in last, so into may be the string being copied from.
  std::string piece = fData.substr(from, n);
  into.fData.swap(piece);
  return into;
}

BString& BString::operator+=(const BString& other) { fData += other.fData; return *this; }
BString& BString::operator+=(const char* text) { if (text) fData += text; return *this; }
BString& BString::operator+=(char c) { fData += c; return *this; }
BString& BString::Append(const BString& other) { fData += other.fData; return *this; }
BString& BString::Append(const char* text) { return *this += text; }

BString& BString::Append(const char* text, int32 length)
{
  fData.append(text ? text : "", BoundedLength(text, length));
  return *this;
}

BString& BString::Append(char c, int32 count)
{
  if (count > 0)
    fData.append((size_t)count, c);
  return *this;
}

BString& BString::Prepend(const char* text) { if (text) fData.insert(0, text); return *this; }
BString& BString::Prepend(const BString& other) { fData.insert(0, other.fData); return *this; }

BString& BString::Prepend(char c, int32 count)
{
  if (count > 0)
    fData.insert((size_t)0, (size_t)count, c);
  return *this;
}

BString& BString::Insert(const char* text, int32 position)
{
  // A position equal to the length appends; one that is negative or beyond the end leaves the
  // string as it was.
  if (text && position >= 0 && (size_t)position <= fData.size())
    fData.insert((size_t)position, text);
  return *this;
}

BString& BString::Insert(const char* text, int32 length, int32 position)
{
  if (text && position >= 0 && (size_t)position <= fData.size())
    fData.insert((size_t)position, text, BoundedLength(text, length));
  return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
  if (count > 0 && position >= 0 && (size_t)position <= fData.size())
    fData.insert((size_t)position, (size_t)count, c);
  return *this;
}

BString& BString::operator<<(const char* text) { return *this += text; }
BString& BString::operator<<(const BString& other) { return *this += other; }
BString& BString::operator<<(char c) { return *this += c; }
BString& BString::operator<<(int32 value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(uint32 value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(int64 value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(uint64 value) { fData += std::to_string(value); return *this; }

BString& BString::operator<<(float value)
{
  // The largest float has 39 digits before the point, so with sign, point and two decimals it fits
  // in 64 bytes. 1.5 is appended as "1.50".
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%.2f", (double)value);
  fData += buffer;
  return *this;
}

// Only ever shortens: a length beyond the current one changes nothing, and a negative one empties
// the string. The second argument has no effect.
BString& BString::Truncate(int32 newLength, bool)
{
  if (newLength < 0)
    newLength = 0;
  if ((size_t)newLength < fData.size())
    fData.resize((size_t)newLength);
  return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
  if (from < 0 || length <= 0 || (size_t)from >= fData.size())
    return *this;
  // A length that runs past the end is cut off there by erase: removing 10 bytes from offset 3 of
  // "hello" leaves "hel".
  fData.erase((size_t)from, (size_t)length);
  return *this;
}

BString& BString::RemoveFirst(const char* text)
{
  if (text && *text) {
    size_t at = fData.find(text);
    if (at != std::string::npos)
      fData.erase(at, strlen(text));
  }
  return *this;
}

BString& BString::RemoveAll(const char* text) { return ReplaceAll(text, ""); }

BString& BString::RemoveSet(const char* set)
{
  if (set == nullptr)
    return *this;
  std::string kept;
  // NUL bytes are kept by a test of their own, because strchr would find them in any set as its
  // terminator.
  for (char c : fData)
    if (c == 0 || strchr(set, c) == nullptr)
      kept += c;
  fData.swap(kept);
  return *this;
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
  CopyInto(into, from, length);
  Remove(from, length);
  return into;
}

int BString::Compare(const BString& other) const { return fData.compare(other.fData); }
int BString::Compare(const char* text) const { return fData.compare(text ? text : ""); }

// Compares at most length bytes from each side, so "abcdef" against "abcxyz" with length 3 is
// equal. A string shorter than that still sorts before a longer text.
int BString::Compare(const char* text, int32 length) const
{
  size_t n = length < 0 ? 0 : (size_t)length;
  return fData.substr(0, n).compare(std::string(text ? text : "", BoundedLength(text, length)));
}

int BString::ICompare(const BString& other) const
{
  return ICompareBytes(fData, other.fData.data(), other.fData.size());
}

int BString::ICompare(const char* text) const
{
  return ICompareBytes(fData, text ? text : "", text ? strlen(text) : 0);
}

int BString::ICompare(const char* text, int32 length) const
{
  std::string head = fData.substr(0, length < 0 ? 0 : (size_t)length);
  return ICompareBytes(head, text ? text : "", BoundedLength(text, length));
}

// A BString is searched for with its full length, NUL bytes included, while the C string overload
// below takes the text up to its first NUL. An offset past the end finds nothing.
int32 BString::FindFirst(const BString& text, int32 fromOffset) const
{
  if (fromOffset < 0)
    return B_ERROR;
  return Result(fData.find(text.fData, (size_t)fromOffset));
}

int32 BString::FindFirst(const char* text, int32 fromOffset) const
{
  if (text == nullptr || fromOffset < 0)
    return B_ERROR;
  return Result(fData.find(text, (size_t)fromOffset));
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
  if (fromOffset < 0)
    return B_ERROR;
  return Result(fData.find(c, (size_t)fromOffset));
}

int32 BString::FindLast(const BString& text) const { return Result(fData.rfind(text.fData)); }
int32 BString::FindLast(const char* text) const
{
  return text ? Result(fData.rfind(text)) : B_ERROR;
}

int32 BString::FindLast(const char* text, int32 beforeOffset) const
{
  if (text == nullptr || beforeOffset < 0)
    return B_ERROR;
  size_t n = strlen(text);
  if ((size_t)beforeOffset < n)
    return B_ERROR;
  // A match has to end at or before beforeOffset, and rfind limits where it starts, hence the
  // subtraction. In "abcabc", looking for "abc" before 5 searches back from 2 and finds 0. The
  // test above keeps the unsigned difference from wrapping.
  return Result(fData.rfind(text, (size_t)beforeOffset - n));
}

int32 BString::FindLast(char c) const { return Result(fData.rfind(c)); }

int32 BString::FindLast(char c, int32 beforeOffset) const
{
  if (beforeOffset <= 0)
    return B_ERROR;
  // The byte at beforeOffset itself is left out: with 3 the search goes back from offset 2. An
  // offset of 0 was refused above, as nothing lies before it.
  return Result(fData.rfind(c, (size_t)beforeOffset - 1));
}

int32 BString::IFindFirst(const char* text, int32 fromOffset) const
{
  if (text == nullptr || fromOffset < 0)
    return B_ERROR;
  return Result(IFind(fData, text, (size_t)fromOffset));
}

int32 BString::IFindLast(const char* text) const
{
  if (text == nullptr)
    return B_ERROR;
  size_t last = std::string::npos;
  // Searches forward and remembers the latest match. Stepping on by one byte rather than by the
  // needle's length also finds overlapping matches: "aa" in "aaa" is met at 0 and 1, and 1 is
  // answered.
  for (size_t at = IFind(fData, text, 0); at != std::string::npos;
       at = IFind(fData, text, at + 1)) {
    last = at;
    // Only an empty needle can match at the very end, so the answer for it is the string's length.
    if (at >= fData.size())
      break;
  }
  return Result(last);
}

BString& BString::ReplaceFirst(char a, char b)
{
  size_t at = fData.find(a);
  if (at != std::string::npos)
    fData[at] = b;
  return *this;
}

BString& BString::ReplaceLast(char a, char b)
{
  size_t at = fData.rfind(a);
  if (at != std::string::npos)
    fData[at] = b;
  return *this;
}

BString& BString::ReplaceAll(char a, char b, int32 fromOffset)
{
  for (size_t i = Clamp(fromOffset, fData.size()); i < fData.size(); i++)
    if (fData[i] == a)
      fData[i] = b;
  return *this;
}

BString& BString::ReplaceFirst(const char* a, const char* b)
{
  if (a == nullptr || *a == 0 || b == nullptr)
    return *this;
  size_t at = fData.find(a);
  if (at != std::string::npos)
    fData.replace(at, strlen(a), b);
  return *this;
}

BString& BString::ReplaceAll(const char* a, const char* b, int32 fromOffset)
{
  // An empty pattern has to be refused, since it would match at every position and the loop below
  // would not end.
  if (a == nullptr || *a == 0 || b == nullptr)
    return *this;
  size_t n = strlen(a), m = strlen(b);
  size_t at = fData.find(a, Clamp(fromOffset, fData.size()));
  while (at != std::string::npos) {
    fData.replace(at, n, b);
    // Goes on behind the inserted text, so that a replacement containing the pattern is not
    // replaced again: "a" by "aa" turns "aba" into "aabaa". For RemoveAll this means a match
    // formed by joining the two sides stays: "ab" taken from "aabb" leaves "ab".
    at = fData.find(a, at + m);
  }
  return *this;
}

BString& BString::ReplaceSet(const char* set, char with)
{
  if (set == nullptr)
    return *this;
  for (char& c : fData)
    if (c != 0 && strchr(set, c))
      c = with;
  return *this;
}

BString& BString::ToLower()
{
  for (char& c : fData)
    c = Lower(c);
  return *this;
}

BString& BString::ToUpper()
{
  for (char& c : fData)
    c = Upper(c);
  return *this;
}

BString& BString::Capitalize()
{
  // Lowering the whole text first leaves just the first byte to raise: "hELLO wORLD" becomes
  // "Hello world".
  ToLower();
  if (!fData.empty())
    fData[0] = Upper(fData[0]);
  return *this;
}

// Grows the string to make room but never cuts it, and the added bytes are NUL. Length() reports
// the grown size until UnlockBuffer sets the real one. The pointer holds only until the string is
// next changed or destroyed.
char* BString::LockBuffer(int32 maxLength)
{
  if (maxLength > 0 && (size_t)maxLength > fData.size())
    fData.resize((size_t)maxLength);
  return &fData[0];
}

BString& BString::UnlockBuffer(int32 length)
{
  // After LockBuffer(10) and writing "hello" with its NUL, strlen gives 5 and the spare bytes are
  // dropped.
  if (length < 0)
    length = (int32)strlen(fData.c_str());
  // A length greater than the buffer is ignored, so the string keeps its size instead of growing
  // here.
  if ((size_t)length <= fData.size())
    fData.resize((size_t)length);
  return *this;
}

BString operator+(const BString& a, const BString& b)
{
  BString result(a);
  result += b;
  return result;
}

bool operator==(const char* a, const BString& b) { return b == a; }
bool operator!=(const char* a, const BString& b) { return b != a; }
