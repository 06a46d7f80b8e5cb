// The part descriptor: its construction from the texts of a part's header,
// and its per-part fields in the parse cache.
#include "ParlecMailBloc.h"

#include <cstdio>
#include <cstring>

#include "Message.h"
#include "ParlecCharsets.h"

namespace {

// These names must match the ones written by both setup_message overloads and read by setup_bloc.
// A field added there but not here would be left out of the list parlec_part_fields hands to its
// caller.
const char* const kPartFields[] = {"bb", "eb", "t", "c", "e", "fn", "ct", "ci", "bf"};

// A null text counts as no match, so header texts can be passed on unchecked. The needle may sit
// anywhere in the text.
bool Holds(const char* text, const char* needle)
{
  return text != nullptr && cistrstr(text, needle) != nullptr;
}

// Removes carriage returns and line feeds.
void RemoveLineEnds(String* text)
{
  text->nettoyage('\r', false);
  text->nettoyage('\n', false);
}

// Removes at most one space, not a run of them; the length test keeps an empty string from being
// indexed.
void DropLeadingSpace(String* text)
{
  if (text->Length() > 0 && (*text)[0] == ' ')
    text->Remove(0);
}

}  // namespace

ParlecMailBloc::ParlecMailBloc() = default;

ParlecMailBloc::ParlecMailBloc(int32 begin, int32 end, uint32 kind, const char* content_type_line,
                               const char* charset, const char* encoding)
    : begin(begin), end(end), kind(kind)
{
  if (content_type_line != nullptr) {
    String type(content_type_line);
    RemoveLineEnds(&type);
    // Cuts the line down to the bare type. With "Content-Type: text/html; charset=utf-8" the colon
    // is at 12, the space at 13 is skipped, and the text from 14 on is kept. The semicolon is then
    // at 9, which leaves "text/html".
    int32 colon = type.Find(':', 0);
    if (colon >= 0) {
      uint32 from = (uint32)colon + 1;
      if (type[from] == ' ')
        from++;
      type.Set(type.Text() + from, type.Length() - from);
    }
    int32 semicolon = type.Find(';', 0);
    if (semicolon >= 0)
      type.Set(type.Text(), (uint32)semicolon);
    content_type = type;
  }
  traitement(charset, encoding);
}

ParlecMailBloc::ParlecMailBloc(int32 begin, int32 end, uint32 kind, const char* type,
                               const char* encoding_text, const char* name, const char* id,
                               int32 bf)
    : begin(begin), end(end), kind(kind), bf(bf)
{
  String cid(id != nullptr ? id : "");
  DropLeadingSpace(&cid);
  // Strips the angle brackets, so "<a@b>" is kept as "a@b". The closing bracket is looked up after
  // the opening one is removed, because that removal shifts the positions.
  int32 open = cid.Find('<', 0);
  if (open >= 0)
    cid.Remove((uint32)open);
  int32 close = cid.ROffsetOf('>');
  if (close >= 0)
    cid.Remove((uint32)close);
  content_id = cid;

  // Unlike the text constructor, this one keeps the parameters after the semicolon in
  // content_type.
  String ct(type != nullptr ? type : "");
  RemoveLineEnds(&ct);
  DropLeadingSpace(&ct);
  content_type = ct;

  if (kind == kParlecEnclosureBloc) {
    String fn(name != nullptr ? name : "");
    DropLeadingSpace(&fn);
    file_name = fn;
  }
  // content_type must be set before this call: it supplies the charset text here, and traitement
  // searches it again for the BinHex type of an enclosure.
  traitement(content_type.Text(), encoding_text);
}

// The descriptor owns data, whether it came from set_data or take_data, so both must leave a block
// that delete[] can free.
ParlecMailBloc::~ParlecMailBloc() { delete[] data; }

// Branches on kind, which must be set first; a kind other than text or enclosure leaves both codes
// as they were.
void ParlecMailBloc::traitement(const char* charset_text, const char* encoding_text)
{
  if (kind == kParlecTextBloc) {
    struct Named {
      const char* name;
      uint32 code;
    };
    static const Named kNamed[] = {
        {"iso-2022-jp", 'jis '}, {"euc-jp", 'euc '},     {"euc-kr", 'euck'},
        {"KOI8-R", 'koi8'},      {"utf-7", 'utf7'},      {"utf-8", 'utf8'},
        {"Windows-1251", 'w251'}, {"Windows-1252", 'w252'}, {"dos-866", 'd866'},
        {"big5", 'BIG5'},        {"gb2312", 'GB23'},     {"us-ascii", 'usas'},
        {"x-mac-roman", 'macr'}};
    // This default stays when the charset text is null or empty, or when no lookup below
    // recognizes it.
    charset = 'deft';
    if (Holds(charset_text, "iso-8859")) {
      charset = String(charset_text).find_charset();
    } else if (charset_text != nullptr && charset_text[0] != 0) {
      bool found = false;
      // The first match wins. Since names are matched as substrings, a whole value such as
      // "text/plain; charset=utf-8" also gives 'utf8'.
      for (const Named& named : kNamed) {
        if (Holds(charset_text, named.name)) {
          charset = named.code;
          found = true;
          break;
        }
      }
      // Charsets outside the list that the charset layer still converts
      // (Shift_JIS, other Windows code pages) keep their own code rather
      // than falling back to the default charset.
      if (!found) {
        uint32 code = charset_code_of_name(charset_text);
        if (code != 0)
          charset = code;
      }
    }
    if (Holds(encoding_text, "quoted-printable"))
      encoding = CODING_QUOTED_PRINTABLE;
    else if (Holds(encoding_text, "base64"))
      encoding = CODING_BASE64;
    else if (Holds(encoding_text, "7bit"))
      encoding = CODING_7_BITS;
    else
      encoding = CODING_8_BITS;
  } else if (kind == kParlecEnclosureBloc) {
    charset = 0;
    if (Holds(encoding_text, "base64"))
      encoding = CODING_BASE64;
    else if (Holds(encoding_text, "x-uuencode"))
      encoding = kCodingUuencode;
    else if (Holds(encoding_text, "quoted-printable"))
      encoding = CODING_QUOTED_PRINTABLE;
    else
      encoding = kCodingOther;
    // Tested last so that the content type overrides the transfer encoding: a mac-binhex40 part
    // marked base64 ends up as kCodingBinhex.
    if (Holds(content_type.Text(), "mac-binhex40"))
      encoding = kCodingBinhex;
  }
}

String ParlecMailBloc::ch_encoding() const
{
  if (kind == kParlecTextBloc) {
    switch (encoding) {
      case CODING_7_BITS: return "7bit";
      case CODING_QUOTED_PRINTABLE: return "quoted-printable";
      case CODING_BASE64: return "base64";
      default: return "8bit";
    }
  }
  if (kind == kParlecEnclosureBloc) {
    switch (encoding) {
      case kCodingUuencode: return "x-uuencode";
      case kCodingBinhex: return "application/mac-binhex40";
      case kCodingOther: return "unknow type";
      default: return "base64";
    }
  }
  return "base64";
}

String ParlecMailBloc::ch_content_type(signed char mode) const
{
  if (kind != kParlecTextBloc)
    return String();
  String result("text/plain");
  // Only mode -1 lets an enriched or HTML type through; other modes announce text/plain whatever
  // content_type holds.
  if (mode == -1) {
    if (Holds(content_type.Text(), "text/enriched"))
      result = "text/enriched";
    else if (Holds(content_type.Text(), "text/html"))
      result = "text/html";
  }
  const char* name = ch_mime_charset(charset);
  if (name != nullptr && name[0] != 0) {
    result += "; charset=";
    result += name;
  }
  if (result.Length() > 4095)
    result.Set(result.Text(), 4095);
  return result;
}

// Adds one value to each field, even when a string is empty. This keeps the nine arrays the same
// length, so one index refers to the same part in all of them.
void ParlecMailBloc::setup_message(BMessage* cache) const
{
  cache->AddInt32("bb", begin);
  cache->AddInt32("eb", end);
  cache->AddInt32("t", (int32)kind);
  cache->AddInt32("c", (int32)charset);
  cache->AddInt32("e", (int32)encoding);
  cache->AddString("fn", file_name.Text());
  cache->AddString("ct", content_type.Text());
  cache->AddString("ci", content_id.Text());
  cache->AddInt32("bf", bf);
}

// The entry at index must already have been added, since replacing does not extend the arrays.
void ParlecMailBloc::setup_message(BMessage* cache, int32 index) const
{
  cache->ReplaceInt32("bb", index, begin);
  cache->ReplaceInt32("eb", index, end);
  cache->ReplaceInt32("t", index, (int32)kind);
  cache->ReplaceInt32("c", index, (int32)charset);
  cache->ReplaceInt32("e", index, (int32)encoding);
  cache->ReplaceString("fn", index, file_name.Text());
  cache->ReplaceString("ct", index, content_type.Text());
  cache->ReplaceString("ci", index, content_id.Text());
  cache->ReplaceInt32("bf", index, bf);
}

// Each field is looked up separately, and a number that is not found also keeps its current value.
// The body bytes in data are not part of the cache and stay untouched.
void ParlecMailBloc::setup_bloc(const BMessage* cache, int32 index)
{
  int32 value;
  if (cache->FindInt32("bb", index, &value) == B_OK)
    begin = value;
  if (cache->FindInt32("eb", index, &value) == B_OK)
    end = value;
  if (cache->FindInt32("t", index, &value) == B_OK)
    kind = (uint32)value;
  if (cache->FindInt32("c", index, &value) == B_OK)
    charset = (uint32)value;
  if (cache->FindInt32("e", index, &value) == B_OK)
    encoding = (uint32)value;
  if (cache->FindInt32("bf", index, &value) == B_OK)
    bf = value;
  const char* text;
  if (cache->FindString("fn", index, &text) == B_OK)
    file_name = text;
  if (cache->FindString("ct", index, &text) == B_OK)
    content_type = text;
  if (cache->FindString("ci", index, &text) == B_OK)
    content_id = text;
}

void ParlecMailBloc::set_data(const char* bytes, int32 length)
{
  // The old block is freed before the copy, so bytes must not point into the current data.
  // Resetting the fields first leaves the part empty when bytes is null or length is negative.
  delete[] data;
  data = nullptr;
  data_length = 0;
  data_capacity = 0;
  if (bytes == nullptr || length < 0)
    return;
  // The extra byte holds a NUL that neither length nor capacity counts: 5 bytes take a block of 6,
  // with both fields set to 5. A length of zero still allocates a block.
  data = new char[(size_t)length + 1];
  memcpy(data, bytes, (size_t)length);
  data[length] = 0;
  data_length = length;
  data_capacity = length;
}

void ParlecMailBloc::take_data(String* text)
{
  delete[] data;
  uint32 length = 0;
  uint32 capacity = 0;
  // Ownership of the block passes to the descriptor, and the capacity is kept because it may
  // exceed the length.
  data = text->Release(&length, &capacity);
  data_length = (int32)length;
  data_capacity = (int32)capacity;
}

// Prints only when kind is neither text nor enclosure; the flag has no effect.
void ParlecMailBloc::PrintToStream(bool)
{
  if (kind != kParlecTextBloc && kind != kParlecEnclosureBloc)
    printf("ParlecMailBloc : type inconnu\n");
}

// The names of the nine per-part fields, for the cache's reset.
const char* const* parlec_part_fields(int32* count)
{
  *count = (int32)(sizeof(kPartFields) / sizeof(kPartFields[0]));
  // The table is static, so the caller must not free it.
  return kPartFields;
}
