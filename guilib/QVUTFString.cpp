// The text gadgets' characters and character strings: packing UTF-8
// characters, building the UTF-8 form, and measuring with a width cache
// that belongs to one font family and style.
#include "QVUTFString.h"

#include <algorithm>
#include <cstring>

#include "Font.h"

// Keeps text as a vector of packed characters, each holding its UTF-8 bytes in one integer, first
// byte lowest, beside a cached width. Text enters through Append, which calls Read until the input
// is used up, and leaves through UTF8, which copies the bytes into a buffer the string owns.
// Widths are stored per unit of font size and multiplied by the size when summed; a negative one
// is still to be measured. fFontCode ties them to a family and style, so joining strings with
// different codes discards widths, and Measure discards them all when given another font.
int32 QVUTFChar::ByteLength() const
{
  int32 length = LeadLength(uint8(bytes & 0xFF));
  // A sequence cut short has zeros where its tail would be, so the bytes 0xE2 0x82 alone, packed
  // as 0x82E2, count as 2 although the lead byte announces 3.
  for (int32 k = 1; k < length; k++)
    if (((bytes >> (8 * k)) & 0xFF) == 0) return k;
  return length;
}

int32 QVUTFChar::CopyBytes(char* out) const
{
  int32 length = ByteLength();
  for (int32 k = 0; k < length; k++) out[k] = char((bytes >> (8 * k)) & 0xFF);
  return length;
}

int32 QVUTFChar::Read(const char* text, int32 available, QVUTFChar* out)
{
  // At least one byte is consumed per call, which keeps the loop in Append moving; text[0] must
  // therefore be readable even when available is 0.
  if (available < 1) available = 1;
  int32 length = std::min(LeadLength(uint8(text[0])), available);
  uint32 packed = 0;
  for (int32 k = 0; k < length; k++) {
    uint8 byte = uint8(text[k]);
    // A NUL ends the text, also inside a sequence.
    if (byte == 0 && k > 0) {
      length = k;
      break;
    }
    // The bytes 0xC3 0xA9 become 0xA9C3, the order CopyBytes unpacks.
    packed |= uint32(byte) << (8 * k);
  }
  *out = QVUTFChar(packed);
  return length;
}

QVUTFString::QVUTFString(const char* text)
{
  if (text != nullptr) Append(text, int32(std::strlen(text)));
}

QVUTFString::QVUTFString(const char* text, int32 length)
{
  // The scan stops at a NUL or after length bytes, so the caller's buffer needs no terminator.
  if (text != nullptr && length > 0) Append(text, int32(strnlen(text, size_t(length))));
}

// fUTF8 is not copied; the new string builds its own buffer when UTF8 is called.
QVUTFString::QVUTFString(const QVUTFString& other)
    : fMasked(other.fMasked), fChars(other.fChars), fFontCode(other.fFontCode)
{
}

QVUTFString& QVUTFString::operator=(const QVUTFString& other)
{
  if (this != &other) {
    fChars = other.fChars;
    fFontCode = other.fFontCode;
    // Swapping with an empty vector gives the memory back, so pointers returned earlier by UTF8
    // are invalid after an assignment.
    std::vector<char>().swap(fUTF8);
  }
  return *this;
}

QVUTFString& QVUTFString::operator=(QVUTFString&& other) noexcept
{
  if (this != &other) {
    fChars = std::move(other.fChars);
    fFontCode = other.fFontCode;
    std::vector<char>().swap(fUTF8);
  }
  return *this;
}

QVUTFString::~QVUTFString() = default;

QVUTFString QVUTFString::operator+(const QVUTFString& other) const
{
  QVUTFString sum(*this);
  sum.fChars.insert(sum.fChars.end(), other.fChars.begin(), other.fChars.end());
  // Widths from two strings belong to one font only when both say so.
  if (other.fFontCode != fFontCode) {
    for (QVUTFChar& c : sum.fChars) c.width = -1.0f;
    // FontCodeOf never returns 0, so the next Measure is certain to see a different font.
    sum.fFontCode = 0;
  }
  return sum;
}

void QVUTFString::Append(const char* text, int32 length)
{
  // One slot per byte is an upper bound, since each character uses at least one.
  fChars.reserve(fChars.size() + size_t(length));
  int32 at = 0;
  while (at < length) {
    QVUTFChar c;
    at += QVUTFChar::Read(text + at, length - at, &c);
    fChars.push_back(c);
  }
}

QVUTFChar QVUTFString::CharAt(int32 index) const
{
  if (index < 0 || index >= CountChars()) return QVUTFChar();
  return fChars[size_t(index)];
}

bool QVUTFString::Contains(QVUTFChar c) const
{
  return std::find(fChars.begin(), fChars.end(), c) != fChars.end();
}

void QVUTFString::Insert(int32 index, QVUTFChar c)
{
  // Out-of-range positions are clamped: a negative index inserts at the front, one past the end
  // appends.
  index = std::max(0, std::min(index, CountChars()));
  fChars.insert(fChars.begin() + index, c);
}

void QVUTFString::Insert(int32 index, const QVUTFString& other)
{
  index = std::max(0, std::min(index, CountChars()));
  fChars.insert(fChars.begin() + index, other.fChars.begin(), other.fChars.end());
  if (other.fFontCode != fFontCode) {
    // The inserted widths may come from another font: measure them again.
    for (size_t i = 0; i < other.fChars.size(); i++) fChars[size_t(index) + i].width = -1.0f;
  }
}

void QVUTFString::Remove(int32 index, int32 count)
{
  if (index < 0 || index >= CountChars() || count <= 0) return;
  count = std::min(count, CountChars() - index);
  fChars.erase(fChars.begin() + index, fChars.begin() + index + count);
}

void QVUTFString::MakeEmpty()
{
  fChars.clear();
}

QVUTFString QVUTFString::Range(int32 from, int32 to) const
{
  QVUTFString part;
  from = std::max(0, std::min(from, CountChars()));
  // The range is half open, so 2 to 5 gives three characters, and an end before the start gives an
  // empty string.
  to = std::max(from, std::min(to, CountChars()));
  part.fChars.assign(fChars.begin() + from, fChars.begin() + to);
  part.fFontCode = fFontCode;
  return part;
}

char* QVUTFString::Reserve(int32 bytes)
{
  // The buffer only grows here, and growing may move it. Both UTF8 overloads write into it, so a
  // returned pointer holds its text only until the next call.
  if (int32(fUTF8.size()) < bytes) fUTF8.resize(size_t(bytes));
  return fUTF8.data();
}

int32 QVUTFString::ByteLength() const
{
  int32 sum = 0;
  for (const QVUTFChar& c : fChars) sum += c.ByteLength();
  return sum;
}

const char* QVUTFString::UTF8()
{
  char* out = Reserve(ByteLength() + 1);
  int32 at = 0;
  for (const QVUTFChar& c : fChars) at += c.CopyBytes(out + at);
  out[at] = '\0';
  return out;
}

const char* QVUTFString::UTF8(int32 from, int32 count, bool asterisks)
{
  from = std::max(0, from);
  int32 to = std::min(CountChars(), from + std::max(0, count));
  // A packed character has at most four bytes. With four characters, from 2 and count 3, the end
  // is cut to 4 and 9 bytes are reserved, terminator included.
  char* out = Reserve(4 * std::max(0, to - from) + 1);
  int32 at = 0;
  for (int32 i = from; i < to; i++) {
    if (asterisks)
      out[at++] = '*';
    else
      at += fChars[size_t(i)].CopyBytes(out + at);
  }
  out[at] = '\0';
  return out;
}

uint32 QVUTFString::FontCodeOf(const BFont* font)
{
  font_family family;
  font_style style;
  font->GetFamilyAndStyle(&family, &style);
  // FNV-1a over family, a separator and style.
  uint32 hash = 2166136261u;
  auto mix = [&hash](const char* s) {
    for (; *s != '\0'; s++) hash = (hash ^ uint8(*s)) * 16777619u;
  };
  mix(family);
  // 0xFF occurs in no UTF-8 text, so "ab" with "c" feeds the hash differently from "a" with "bc".
  hash = (hash ^ 0xFFu) * 16777619u;
  mix(style);
  // 0 is reserved for strings without a known font.
  return hash == 0 ? 1 : hash;
}

float QVUTFString::AsteriskEscapement(const BFont* font)
{
  float escapement = 0.0f;
  font->GetEscapements("*", 1, &escapement);
  return escapement;
}

// Whether `c` is a well-formed sequence that the font reads as exactly one
// character, so that it can be measured together with its neighbours.
static bool WellFormed(QVUTFChar c)
{
  uint8 lead = uint8(c.bytes & 0xFF);
  int32 length;
  if (lead < 0x80)
    length = 1;
  else if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return false;
  // A missing tail byte reads as zero and fails this range test, so truncated sequences are
  // rejected too.
  for (int32 k = 1; k < length; k++) {
    uint8 byte = uint8((c.bytes >> (8 * k)) & 0xFF);
    if (byte < 0x80 || byte > 0xBF) return false;
  }
  // A NUL would end the batch string early and leave the characters after it unmeasured.
  return lead != 0;
}

void QVUTFString::Measure(const BFont* font, int32 count)
{
  // The code leaves out the size, so changing only the size keeps the cached widths.
  uint32 code = FontCodeOf(font);
  if (code != fFontCode) {
    for (QVUTFChar& c : fChars) c.width = -1.0f;
    fFontCode = code;
  }
  int32 n = std::min(count, CountChars());
  // Unmeasured characters are measured in batches of well-formed ones; any
  // other is measured alone, so the font's own decoding cannot run into
  // its neighbours.
  std::vector<char> batch;
  std::vector<int32> indexes;
  std::vector<float> escapements;
  auto flush = [&]() {
    if (indexes.empty()) return;
    batch.push_back('\0');
    escapements.assign(indexes.size(), 0.0f);
    font->GetEscapements(batch.data(), int32(indexes.size()), escapements.data());
    // The k-th escapement belongs to the k-th batched character, whose place in the string indexes
    // recorded; measured characters in between were skipped.
    for (size_t k = 0; k < indexes.size(); k++) fChars[size_t(indexes[k])].width = escapements[k];
    batch.clear();
    indexes.clear();
  };
  for (int32 i = 0; i < n; i++) {
    QVUTFChar& c = fChars[size_t(i)];
    if (c.width >= 0.0f) continue;
    // Five zeroed bytes leave a terminator after even a four-byte character.
    char bytes[5] = {};
    int32 length = c.CopyBytes(bytes);
    if (WellFormed(c)) {
      batch.insert(batch.end(), bytes, bytes + length);
      indexes.push_back(i);
    } else {
      flush();
      float escapement = 0.0f;
      if (bytes[0] != '\0') font->GetEscapements(bytes, 1, &escapement);
      c.width = escapement;
    }
  }
  flush();
}

float QVUTFString::StringWidth(const BFont* font, int32 count)
{
  int32 n = std::min(count, CountChars());
  if (n <= 0) return 0.0f;
  float size = font->Size();
  // Masked text is as wide as its asterisks, so the cached widths are neither used nor filled.
  if (fMasked) return float(n) * size * AsteriskEscapement(font);
  Measure(font, n);
  float sum = 0.0f;
  // At size 12, widths of 0.5 and 0.25 add 6 and 3, giving 9.
  for (int32 i = 0; i < n; i++) sum += size * fChars[size_t(i)].width;
  return sum;
}
