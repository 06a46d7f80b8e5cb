// UTF-7 (RFC 2152) and the mail client's modified UTF-7, read and written one
// byte at a time through positionable streams, plus the UTF-8 reader and
// writer the coders are driven by. Each conversion keeps its own run state.
#include "UTFLib.h"

#include <cstring>

#include "DataIO.h"
#include "String.h"

namespace {

// Converts text between UTF-8 and the two UTF-7 forms. The four BString functions at the end go
// through DecodeToUtf8 or EncodeFromUtf8, which read the string as a stream, convert it character
// by character into a second stream and then replace the string. Both forms share the base64 code
// in GetCharacter and AddCharacter and differ in the shift character, '+' or '&', and in which
// characters stay direct. One Utf7State carries the open run and its leftover bits between calls,
// so it must serve one stream from start to end, and an encoder must end with its finish call.
const char kBase64[] =
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kDirect[] = "'(),-.:?";
const char kOptional[] = "!\"#$%&*;<=>@[]^_`{|}";

// Zero is excluded because strchr would match the set's terminator. The upper limit keeps the cast
// to char from folding a large value onto an ASCII one, such as 0x141 onto 'A'.
bool InSet(const char* set, int32 c)
{
  return c > 0 && c < 0x80 && strchr(set, (char)c) != nullptr;
}

bool IsSpace(int32 c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int32 Base64Value(int32 c)
{
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The byte is read as unsigned, so 0xFF comes back as 255 and cannot be taken for the end of the
// stream, -1.
int32 GetByte(BPositionIO* in)
{
  unsigned char c;
  return in->Read(&c, 1) == 1 ? c : -1;
}

void PutByte(BPositionIO* out, int32 c)
{
  char b = (char)c;
  out->Write(&b, 1);
}

// Writes the pending bits (fewer than 6) as one base64 character, padded
// with zero bits.
void FlushBits(BPositionIO* out, Utf7State* state)
{
  // U+00E9 is written as "AO" and leaves the four bits 1001; shifted left by two they give 36,
  // 'k', so the run reads "+AOk".
  if (state->bitCount > 0)
    PutByte(out, kBase64[(state->bits << (6 - state->bitCount)) & 0x3F]);
  state->bits = 0;
  state->bitCount = 0;
}

void AddUnit(uint32 unit, BPositionIO* out, Utf7State* state, char shift)
{
  if (!state->inRun) {
    PutByte(out, shift);
    state->inRun = true;
    state->bits = 0;
    state->bitCount = 0;
  }
  // At most 4 bits are left over from the previous unit, so no more than 20 are held here.
  state->bits = (state->bits << 16) | (unit & 0xFFFF);
  state->bitCount += 16;
  while (state->bitCount >= 6) {
    state->bitCount -= 6;
    PutByte(out, kBase64[(state->bits >> state->bitCount) & 0x3F]);
  }
  state->bits &= (1u << state->bitCount) - 1;
}

// Characters beyond U+FFFF go into the run as a surrogate pair.
void AddCharacter(int32 c, BPositionIO* out, Utf7State* state, char shift)
{
  // U+1F600 gives v = 0xF600 and the units 0xD83D and 0xDE00.
  if (c >= 0x10000 && c <= 0x10FFFF) {
    uint32 v = (uint32)c - 0x10000;
    AddUnit(0xD800 + (v >> 10), out, state, shift);
    AddUnit(0xDC00 + (v & 0x3FF), out, state, shift);
  } else {
    AddUnit(c > 0x10FFFF ? 0xFFFD : (uint32)c, out, state, shift);
  }
}

// Returns a direct byte or one 16-bit unit of a run, so a character beyond U+FFFF arrives as two
// results that the caller must join.
int32 GetCharacter(BPositionIO* in, Utf7State* state, char shift, bool modified)
{
  for (;;) {
    int32 c = GetByte(in);
    if (c < 0)
      return -1;
    if (!state->inRun) {
      if (c != shift)
        return c;  // bytes from 0x80 on pass as the character of that number
      int32 next = GetByte(in);
      if (next < 0)
        return -1;
      if (next == '-')
        return shift;
      state->inRun = true;
      state->bits = 0;
      state->bitCount = 0;
      // The byte after the shift character is already the first one of the run, so it is decoded
      // below without another read.
      c = next;
    }
    int32 value = Base64Value(c);
    if (value < 0 && modified && InSet(kOptional, c))
      value = 0;  // malformed: an optional byte inside a run adds zero bits
    // A byte outside the alphabet ends the run and drops the leftover padding bits. A '-' is
    // swallowed, while another byte is returned as a character of its own.
    if (value < 0) {
      state->inRun = false;
      state->bits = 0;
      state->bitCount = 0;
      if (c == '-')
        continue;
      return c;
    }
    state->bits = (state->bits << 6) | (uint32)value;
    state->bitCount += 6;
    // In "AOk" the third character brings the count to 18; the top 16 bits are 0x00E9 and two stay
    // for the next call.
    if (state->bitCount >= 16) {
      state->bitCount -= 16;
      int32 unit = (int32)((state->bits >> state->bitCount) & 0xFFFF);
      state->bits &= (1u << state->bitCount) - 1;
      return unit;
    }
  }
}

// Sets the string to the stream's bytes, NUL bytes included.
void SetFromStream(BString* text, const BMallocIO& out)
{
  int32 length = (int32)out.BufferLength();
  char* target = text->LockBuffer(length);
  if (length > 0)
    memcpy(target, out.Buffer(), (size_t)length);
  text->UnlockBuffer(length);
}

// Reads every character of the coder and writes it as UTF-8, joining
// surrogate pairs into one character (a lone surrogate becomes U+FFFD).
void DecodeToUtf8(BString* text, bool modified)
{
  if (text == nullptr)
    return;
  BMemoryIO in(text->String(), (size_t)text->Length());
  BMallocIO out;
  Utf7State state;
  int32 pendingHigh = -1;
  for (;;) {
    int32 c = modified ? modified_utf7_getc(&in, &state) : utf7_getc(&in, &state);
    // This comes before the end test so that a high surrogate at the very end of the text still
    // becomes U+FFFD.
    if (pendingHigh >= 0) {
      if (c >= 0xDC00 && c <= 0xDFFF) {
        utf_putc(0x10000 + ((pendingHigh - 0xD800) << 10) + (c - 0xDC00), &out);
        pendingHigh = -1;
        continue;
      }
      utf_putc(0xFFFD, &out);
      pendingHigh = -1;
    }
    if (c < 0)
      break;
    if (c >= 0xD800 && c <= 0xDBFF) {
      pendingHigh = c;
      continue;
    }
    if (c >= 0xDC00 && c <= 0xDFFF)
      c = 0xFFFD;
    utf_putc(c, &out);
  }
  SetFromStream(text, out);
}

void EncodeFromUtf8(BString* text, bool modified)
{
  if (text == nullptr)
    return;
  BMemoryIO in(text->String(), (size_t)text->Length());
  BMallocIO out;
  Utf7State state;
  // utf_getc reports malformed bytes as 0x80, not as a negative value, so bad input does not cut
  // the text short.
  for (int32 c = utf_getc(&in); c >= 0; c = utf_getc(&in)) {
    if (modified)
      modified_utf7_putc(c, &out, &state);
    else
      utf7_putc(c, &out, &state);
  }
  if (modified)
    modified_utf7_finish(&out, &state);
  else
    utf7_finish(&out, &state);
  SetFromStream(text, out);
}

}  // namespace

int32 utf7_getc(BPositionIO* in, Utf7State* state)
{
  if (in == nullptr || state == nullptr)
    return -1;
  return GetCharacter(in, state, '+', false);
}

void utf7_putc(int32 c, BPositionIO* out, Utf7State* state)
{
  if (out == nullptr || state == nullptr || c < 0)
    return;
  if (c < 0x80 && (InSet(kBase64, c) || InSet(kDirect, c) || IsSpace(c))) {
    if (state->inRun) {
      FlushBits(out, state);
      // The closing '-' is needed where the next character would be read as part of the run or
      // swallowed as its end: U+00E9 then 'a' gives "+AOk-a", but then '.' gives "+AOk.".
      if (InSet(kBase64, c) || c == '-')
        PutByte(out, '-');
      state->inRun = false;
    }
    PutByte(out, c);
    if (c == '+')
      PutByte(out, '-');
    return;
  }
  AddCharacter(c, out, state, '+');
}

// Writes the last bits but no closing '-'; GetCharacter takes the end of the stream as the end of
// a run.
void utf7_finish(BPositionIO* out, Utf7State* state)
{
  if (out == nullptr || state == nullptr)
    return;
  if (state->inRun)
    FlushBits(out, state);
  state->inRun = false;
}

int32 modified_utf7_getc(BPositionIO* in, Utf7State* state)
{
  if (in == nullptr || state == nullptr)
    return -1;
  return GetCharacter(in, state, '&', true);
}

void modified_utf7_putc(int32 c, BPositionIO* out, Utf7State* state)
{
  if (out == nullptr || state == nullptr || c < 0)
    return;
  // Unlike utf7_putc, blanks and line ends go into a run here, while the optional characters stay
  // direct. Those also need the '-' after a run, since the reader would otherwise take them as
  // zero bits.
  bool direct = c < 0x80 && (InSet(kBase64, c) || InSet(kOptional, c) || InSet(kDirect, c));
  if (direct) {
    if (state->inRun) {
      FlushBits(out, state);
      if (InSet(kBase64, c) || InSet(kOptional, c) || c == '-')
        PutByte(out, '-');
      state->inRun = false;
    }
    PutByte(out, c);
    if (c == '&')
      PutByte(out, '-');
    return;
  }
  AddCharacter(c, out, state, '&');
}

void modified_utf7_finish(BPositionIO* out, Utf7State* state)
{
  utf7_finish(out, state);
}

int32 utf_getc(BPositionIO* in)
{
  if (in == nullptr)
    return -1;
  int32 lead = GetByte(in);
  if (lead < 0)
    return -1;
  if (lead < 0x80)
    return lead;
  if ((lead & 0xC0) == 0x80)
    return 0x80;
  // The leading one bits give the sequence length: 0xE2 has three, so two continuation bytes
  // follow and its low four bits start the value. E2 82 AC gives 0x20AC.
  int32 ones = 0;
  while (ones < 8 && (lead & (0x80 >> ones)))
    ones++;
  int32 continuations = ones - 1;
  if (continuations > 5)
    return 0x80;
  int32 value = lead & ((1 << (7 - ones)) - 1);
  for (int32 i = 0; i < continuations; i++) {
    int32 c = GetByte(in);
    if (c < 0)
      return 0x80;
    if ((c & 0xC0) != 0x80) {
      in->Seek(-1, SEEK_CUR);  // read it again as the next character
      return 0x80;
    }
    value = (value << 6) | (c & 0x3F);
  }
  return value;
}

void utf_putc(int32 c, BPositionIO* out)
{
  if (out == nullptr || c < 0)
    return;
  uint32 v = (uint32)c;
  if (v < 0x80) {
    PutByte(out, (int32)v);
    return;
  }
  int32 count = v < 0x800 ? 2 : v < 0x10000 ? 3 : v < 0x200000 ? 4 : v < 0x4000000 ? 5 : 6;
  static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  char bytes[6];
  // Filled from the last byte back, six bits at a time; what remains in v fits beside the length
  // mark in kLead[count].
  for (int32 i = count - 1; i > 0; i--) {
    bytes[i] = (char)(0x80 | (v & 0x3F));
    v >>= 6;
  }
  bytes[0] = (char)(kLead[count] | v);
  out->Write(bytes, (size_t)count);
}

void UTF7_UTF8(BString* text) { DecodeToUtf8(text, false); }
void UTF8_UTF7(BString* text) { EncodeFromUtf8(text, false); }
void ModifiedUTF7_UTF8(BString* text) { DecodeToUtf8(text, true); }
void UTF8_ModifiedUTF7(BString* text) { EncodeFromUtf8(text, true); }
