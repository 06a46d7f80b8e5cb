// The MIME reader: cuts a message file into its header and its leaf parts
// (nested multiparts included), reads the header lines into the message's
// attributes and parse-cache fields, and stores the part descriptors in the
// parse cache. The walker works on the bytes read from the file, which it
// never changes, and only ever reads inside them.
#include <memory>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AttributeBatch.h"
#include "File.h"
#include "ParlecCharsets.h"
#include "ParlecDate.h"
#include "ParlecFile.h"
#include "ParlecMail.h"

namespace {

// Values of parameters are kept to this many bytes (their buffers hold 256).
const size_t kParameterSize = 256;

// Above this size a header field's folded lines are decoded one by one
// instead of together, so that a huge folded header costs linear time.
const uint32 kJointDecodingLimit = 4 * 1024;

// Offset of the first occurrence of needle in the bytes, ignoring ASCII
// case; -1 when absent. The bytes may hold NULs.
int64 FindNoCase(const char* data, size_t length, const char* needle)
{
  size_t n = strlen(needle);
  if (n == 0 || n > length)
    return n == 0 ? 0 : -1;
  unsigned char first = (unsigned char)tolower((unsigned char)needle[0]);
  unsigned char upper = (unsigned char)toupper(first);
  // The next place of each case of the first byte is looked up once and
  // kept until the search passes it, so that a first byte met often in one
  // case and never in the other costs linear time, not a scan of the whole
  // rest of the text at each meeting.
  const char* end = data + (length - n) + 1;
  const char* lower_at = nullptr;
  const char* upper_at = nullptr;
  bool lower_left = true;
  bool upper_left = upper != first;
  const char* at = data;
  while (at < end) {
    if (lower_left && (lower_at == nullptr || lower_at < at)) {
      lower_at = (const char*)memchr(at, first, (size_t)(end - at));
      lower_left = lower_at != nullptr;
    }
    if (upper_left && (upper_at == nullptr || upper_at < at)) {
      upper_at = (const char*)memchr(at, upper, (size_t)(end - at));
      upper_left = upper_at != nullptr;
    }
    const char* next = lower_left ? lower_at : nullptr;
    if (upper_left && (next == nullptr || upper_at < next))
      next = upper_at;
    if (next == nullptr)
      return -1;
    if (strncasecmp(next, needle, n) == 0)
      return (int64)(next - data);
    at = next + 1;
  }
  return -1;
}

bool Holds(const std::string& text, const char* needle)
{
  return FindNoCase(text.data(), text.size(), needle) >= 0;
}

bool StartsWith(const std::string& text, const char* field)
{
  return strncasecmp(text.c_str(), field, strlen(field)) == 0;
}

// The length of the line end just before the position: 2 for CR LF, 1 for a
// lone LF, 0 for none.
int32 LineEndBefore(const char* from, const char* position)
{
  if (position > from && position[-1] == '\n')
    return position - 1 > from && position[-2] == '\r' ? 2 : 1;
  return 0;
}

// Cuts a UTF-8 text to at most size bytes without splitting a character.
void CutUtf8(std::string* text, size_t size)
{
  if (text->size() <= size)
    return;
  size_t cut = size;
  while (cut > 0 && ((unsigned char)(*text)[cut] & 0xC0) == 0x80)
    cut--;
  text->erase(cut);
}

int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Converts bytes in the named charset to UTF-8.
std::string ToUtf8(const std::string& bytes, const std::string& charset)
{
  uint32 code = charset_code_of_name(charset.c_str());
  if (code == 0 || code == 'utf8' || code == 'usas')
    return bytes;
  String text(bytes.c_str(), (uint32)bytes.size());
  text.convertMIME_UTF(code, CODING_8_BITS);
  return std::string(text.Text(), text.Length());
}

// The offset, from the given one on, of the parameter name (ignoring case)
// where it begins a parameter: "name=" inside "filename=" does not count.
// npos when there is none.
size_t FindParameter(const std::string& line, size_t from, const std::string& name)
{
  while (from < line.size()) {
    int64 at = FindNoCase(line.data() + from, line.size() - from, name.c_str());
    if (at < 0)
      break;
    size_t start = from + (size_t)at;
    if (start == 0 || line[start - 1] == ';' || line[start - 1] == ' ' || line[start - 1] == '\t')
      return start;
    from = start + name.size();
  }
  return std::string::npos;
}

// The value of an RFC 2231 parameter (name*=charset'lang'%XX..., or the
// numbered sections name*0*=, name*1=, ...) decoded to UTF-8; false when the
// line holds no such form.
bool ExtendedParameter(const std::string& line, const char* name, std::string* value)
{
  std::string wanted = std::string(name) + "*";
  struct Section {
    long number;
    bool encoded;
    std::string text;
  };
  std::vector<Section> sections;
  size_t from = 0;
  for (;;) {
    size_t start = FindParameter(line, from, wanted);
    if (start == std::string::npos)
      break;
    from = start + wanted.size();
    size_t p = from;
    long number = -1;
    bool encoded = true;
    if (p < line.size() && line[p] >= '0' && line[p] <= '9') {
      number = 0;
      while (p < line.size() && line[p] >= '0' && line[p] <= '9' && number < 1000)
        number = number * 10 + (line[p++] - '0');
      encoded = p < line.size() && line[p] == '*';
      if (encoded)
        p++;
    }
    if (p >= line.size() || line[p] != '=')
      continue;
    p++;
    std::string text;
    if (p < line.size() && line[p] == '"') {
      size_t close = line.find('"', p + 1);
      text = line.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
    } else {
      size_t stop = line.find_first_of("; \t\r\n", p);
      text = line.substr(p, stop == std::string::npos ? std::string::npos : stop - p);
    }
    sections.push_back({number < 0 ? 0 : number, encoded, text});
    if (number < 0)
      break;
  }
  if (sections.empty())
    return false;
  std::stable_sort(sections.begin(), sections.end(),
                   [](const Section& a, const Section& b) { return a.number < b.number; });
  std::string charset;
  std::string bytes;
  long expected = 0;
  for (size_t i = 0; i < sections.size(); i++) {
    const Section& section = sections[i];
    if (section.number != expected)
      break;
    expected++;
    std::string text = section.text;
    if (section.encoded) {
      if (i == 0) {
        size_t quote = text.find('\'');
        size_t second = quote == std::string::npos ? std::string::npos : text.find('\'', quote + 1);
        if (second != std::string::npos) {
          charset = text.substr(0, quote);
          text.erase(0, second + 1);
        }
      }
      for (size_t k = 0; k < text.size(); k++) {
        if (text[k] == '%' && k + 2 < text.size() + 0 && HexValue(text[k + 1]) >= 0 &&
            HexValue(text[k + 2]) >= 0) {
          bytes += (char)(HexValue(text[k + 1]) * 16 + HexValue(text[k + 2]));
          k += 2;
        } else {
          bytes += text[k];
        }
      }
    } else {
      bytes += text;
    }
  }
  *value = ToUtf8(bytes, charset);
  return true;
}

// A file name or name parameter: the plain form first, as it always was
// read, then the extended form; header words inside are decoded.
bool NameParameter(const std::string& line, const char* name, std::string* value)
{
  char plain[kParameterSize];
  std::string parameter = std::string(name) + "=";
  // "name=" must not be found inside "filename=".
  size_t start = FindParameter(line, 0, parameter);
  bool found = start != std::string::npos &&
               ParlecMail::get_parameter(line.c_str() + start, parameter.c_str(), plain);
  if (found) {
    *value = plain;
    if (value->find("=?") != std::string::npos) {
      String decoded(value->c_str());
      decoded.decode_non_ascii();
      *value = std::string(decoded.Text(), decoded.Length());
    }
  } else if (!ExtendedParameter(line, name, value)) {
    return false;
  }
  CutUtf8(value, kParameterSize - 1);
  return !value->empty() || found;
}

// What one part's header told.
struct PartHeader {
  std::string content_type;  // the whole Content-Type line, line end removed
  std::string file_name;
  std::string encoding;
  std::string charset;
  std::string content_id;
  std::string inner_boundary;
  bool has_content_type = false;
  bool is_text = false;
  bool is_multipart = false;
};

void ReadHeaderLine(const std::string& line, PartHeader* header)
{
  if (StartsWith(line, "content-type:")) {
    if (header->file_name.empty())
      NameParameter(line, "name", &header->file_name);
    header->content_type = line;
    header->has_content_type = true;
    header->is_text = Holds(line, "text/");
    char boundary[kParameterSize];
    if (Holds(line, "multipart/") && ParlecMail::get_parameter(line.c_str(), "boundary=", boundary)) {
      header->is_multipart = true;
      header->inner_boundary = std::string("--") + boundary;
    }
  } else if (StartsWith(line, "content-id:")) {
    header->content_id = line.substr(11);
    CutUtf8(&header->content_id, kParameterSize - 1);
  } else if (StartsWith(line, "content-disposition:")) {
    if (header->file_name.empty())
      NameParameter(line, "filename", &header->file_name);
  } else if (StartsWith(line, "content-transfer-encoding:")) {
    header->encoding = line.substr(26);
    CutUtf8(&header->encoding, kParameterSize - 1);
  }
}

}  // namespace

// parse

void ParlecMail::parse()
{
  int32 header = -1;
  get_header(&header);
  preload_cache(nullptr);
  String text;
  if (!get_content(&text, true)) {
    return;
  }
  fParts.MakeEmpty(true);
  size_t length = text.Length();
  // The file's bytes are read where they were read into, with their
  // closing NUL: the reader only looks at them.
  const char* data = text.Text();
  if (header < 0) {
    // A message never read line by line: its header ends at its first
    // empty line.
    int64 crlf = FindNoCase(data, length, "\r\n\r\n");
    int64 lf = FindNoCase(data, length, "\n\n");
    if (lf >= 0 && (crlf < 0 || lf < crlf))
      header = (int32)(lf + 2);
    else if (crlf >= 0)
      header = (int32)(crlf + 4);
    else
      header = (int32)length;
  }
  int64 version = FindNoCase(data, length, "Mime-Version: 1.0");
  int64 type = FindNoCase(data, length, "Content-Type");
  bool mime;
  if (version >= 0 && version <= header && type >= 0)
    mime = true;
  else if (type < 0 || type >= header)
    mime = false;
  else {
    int64 html = FindNoCase(data, length, "Content-Type: text/html");
    if (html >= 0 && html < header)
      mime = true;
    else
      mime = FindNoCase(data, length, "Content-Type: text") < 0;
  }
  if (mime) {
    bool lf_only = FindNoCase(data, length, "\r\n") < 0;
    char* bytes = const_cast<char*>(data);
    parse_mail(bytes, bytes, (int64)length, nullptr, nullptr, lf_only);
  } else {
    // The text ends before the file's last line end, whichever it is.
    int32 end = (int32)length - LineEndBefore(data, data + length);
    bool html = FindNoCase(data, length, "<HTML>") >= 0 && FindNoCase(data, length, "</HTML>") >= 0;
    fParts.AddItem(new ParlecMailBloc(header, end, kParlecTextBloc,
                                      html ? "text/html" : "text/plain", "iso-8859-1", "8bit"));
  }
  nettoyage();
}

int32 ParlecMail::parse_mail(char* base, char* start, int64 length, char* boundary,
                             int64* consumed, bool lf_only)
{
  return WalkRegion(base, start, length, boundary, consumed, lf_only, 0);
}

int32 ParlecMail::WalkRegion(char* base, char* start, int64 length, const char* boundary,
                             int64* consumed, bool lf_only, int32 depth)
{
  const char* end = start + (length > 0 ? length : 0);
  const char* p = start;
  size_t boundary_length = boundary != nullptr ? strlen(boundary) : 0;
  bool met_delimiter = false;
  bool after_multipart = false;
  auto finish = [&](int32 result, const char* at) {
    if (consumed != nullptr)
      *consumed = at - start;
    return result;
  };

  for (;;) {
    if (boundary != nullptr) {
      const char* line = find_boundary(p, boundary, (int32)std::min<int64>(end - p, INT32_MAX));
      if (line == nullptr) {
        if (!met_delimiter && end > start) {
          // No line of the body begins with its boundary: the whole body is
          // read as one text part.
          int32 begin = (int32)(start - base);
          int32 stop = (int32)(end - base) - LineEndBefore(start, end);
          fParts.AddItem(new ParlecMailBloc(begin, stop, kParlecTextBloc, "text/plain", "", ""));
        }
        return finish(1, end);
      }
      met_delimiter = true;
      if (line + boundary_length + 1 < end && line[boundary_length + 1] == '-')
        return finish(2, line);
      p = line;
    }

    // The part's header, folded lines read as one.
    PartHeader header;
    for (;;) {
      if (p >= end)
        return finish(1, end);
      int32 size = linelen(p, (int32)std::min<int64>(end - p, INT32_MAX), true);
      if (p[size - 1] != '\n')
        return finish(1, end);  // the header runs past the region
      if (size < 3) {
        p += size;
        break;
      }
      std::string line(p, (size_t)size);
      line.erase(line.size() - (lf_only || size < 2 || line[size - 2] != '\r' ? 1 : 2));
      ReadHeaderLine(line, &header);
      p += size;
      if (p < end && *p == '\r')
        p++;
    }

    const char* body = p;
    if (header.is_multipart && depth < kParlecMaxMimeDepth) {
      int64 inner = 0;
      int32 result = WalkRegion(base, const_cast<char*>(body), end - body,
                                header.inner_boundary.c_str(), &inner, lf_only, depth + 1);
      p = body + inner;
      if (result == 2 && boundary != nullptr) {
        // Step over the inner closing delimiter, so that an outer boundary
        // that begins the same way never mistakes it for its own.
        p += linelen(p, (int32)std::min<int64>(end - p, INT32_MAX), false);
      }
      after_multipart = boundary == nullptr;
      if (p >= end)
        return finish(1, end);
      continue;
    }

    const char* body_end = end;
    if (boundary != nullptr) {
      const char* next = find_boundary(body, boundary, (int32)std::min<int64>(end - body, INT32_MAX));
      if (next != nullptr)
        body_end = next;
    }
    int32 begin = (int32)(body - base);
    // The line end before the next delimiter, or the file's last one, is
    // not part of the content.
    int32 stop = (int32)(body_end - base) - LineEndBefore(body, body_end);

    // What follows a top-level multipart's closing delimiter is read as one
    // more text part; without a Content-Type line of its own it has no type
    // (it is not a MIME part), which readers of its text take as plain.
    bool text_part = header.is_text || (after_multipart && !header.has_content_type);
    bool named = header.has_content_type && Holds(header.content_type, "name=");
    if (text_part && header.file_name.empty() && !named) {
      char charset[kParameterSize] = "";
      if (header.has_content_type)
        get_parameter(header.content_type.c_str(), "charset=", charset);
      fParts.AddItem(new ParlecMailBloc(begin, stop, kParlecTextBloc,
                                        header.has_content_type ? header.content_type.c_str() : "",
                                        charset, header.encoding.c_str()));
    } else if (header.has_content_type) {
      std::string file_name = header.file_name;
      if (file_name.empty()) {
        char clock[64];
        time_string(clock);
        file_name = clock;
      }
      file_name.erase(std::min(file_name.find(';'), file_name.size()));
      std::string type = header.content_type.substr(std::min<size_t>(13, header.content_type.size()));
      type.erase(std::min(type.find(';'), type.size()));
      ParlecMailBloc* bloc =
          new ParlecMailBloc(begin, stop, kParlecEnclosureBloc, type.c_str(),
                             header.encoding.c_str(), file_name.c_str(),
                             header.content_id.c_str(), 0);
      // A message part travels as it is: a line of it that speaks of
      // BinHex or begins "begin " says nothing about its encoding.
      if (bloc->encoding == kCodingOther && stop > begin && !Holds(type, "message/rfc822")) {
        size_t look = std::min<size_t>(100, (size_t)(stop - begin));
        std::string first(body, look);
        if (Holds(first, "binhex"))
          bloc->encoding = kCodingBinhex;
        else if (Holds(first, "begin ") && first.find("BEGIN PGP MESSAGE") == std::string::npos)
          bloc->encoding = kCodingUuencode;
      }
      fParts.AddItem(bloc);
    }
    p = body_end;
    if (p >= end)
      return finish(1, end);
    if (boundary == nullptr)
      return finish(1, end);
  }
}

// Header lines

void ParlecMail::SetDecodedField(int32 number, bool continuation, const String& raw)
{
  if (!continuation) {
    fRawField = raw;
    fFieldBase = "";
    if (number == 3)
      lecture_chaine("MAIL:to", &fFieldBase);
    else if (number == 5)
      lecture_chaine("cc", &fFieldBase);
  } else if (fRawField.Length() < kJointDecodingLimit) {
    // Unfolding keeps the continuation's leading blank; the decoder drops
    // blanks between two encoded words, so a word split over two lines
    // joins up again.
    fRawField += raw;
  } else {
    // A huge folded field: the continuation is decoded alone and appended.
    String decoded(raw);
    decoded.decode_non_ascii();
    switch (number) {
      case 1: set_subject(decoded.Text(), true); break;
      case 2: set_reply_to(decoded.Text(), true); break;
      case 3: set_to(decoded.Text(), true, false); break;
      case 4: set_from(decoded.Text(), true); break;
      case 5: set_cc(decoded.Text(), true, false); break;
    }
    return;
  }
  String decoded(fRawField);
  decoded.decode_non_ascii();
  if (!continuation && decoded.Length() == 0)
    return;
  String list(fFieldBase);
  if ((number == 3 || number == 5) && list.Length() > 0)
    list += ",";
  list += decoded;
  switch (number) {
    case 1: set_subject(decoded.Text(), false); break;
    case 2: set_reply_to(decoded.Text(), false); break;
    case 3: set_to(list.Text(), false, false); break;
    case 4: set_from(decoded.Text(), false); break;
    case 5: set_cc(list.Text(), false, false); break;
  }
}

void ParlecMail::parse_header(const char* text, signed char skip_status)
{
  if (text == nullptr)
    return;
  String line(text);
  if (line.Length() > 0 && line[line.Length() - 1] == '\n')
    line.Set(line.Text(), line.Length() - 1);
  if (line.Length() > 0 && line[line.Length() - 1] == '\r')
    line.Set(line.Text(), line.Length() - 1);

  if (line[0] == ' ' || line[0] == '\t') {
    line.nettoyage('\r', false);
    line.nettoyage('\n', false);
    switch (fHeaderField) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
        SetDecodedField(fHeaderField, true, line);
        break;
      case 8: set_in_reply_to(line.Text(), true); break;
      case 9: set_message_id(line.Text(), true); break;
      case 10: set_references(line.Text(), true); break;
      case 15: set_newsgroup(line.Text(), true); break;
      case 16: set_followup(line.Text(), true); break;
      default: break;
    }
    return;
  }

  static const char* const kFields[] = {
      nullptr,          "Subject:",     "Reply-To:",          "To:",
      "From:",          "Cc:",          "Date:",              "X-Priority:",
      "In-Reply-To:",   "Message-ID:",  "References:",        "X-Mozilla-Status:",
      "Content-Type:",  "Status:",      "Disposition-Notification-To:",
      "Newsgroups:",    "Followup-To:"};
  fHeaderField = 0;
  String value;
  for (int32 number = 1; number <= 16; number++) {
    if (recherche_champ(line, kFields[number], &value)) {
      fHeaderField = number;
      break;
    }
  }
  if (fHeaderField == 0)
    return;
  value.nettoyage('\r', false);
  value.nettoyage('\n', false);
  bool empty = value.Length() == 0;
  switch (fHeaderField) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      SetDecodedField(fHeaderField, false, value);
      break;
    case 6: {
      ParlecDate date(value.Text());
      set_when(date.Value());
      set_timezoneoffset(date.TimeZoneOffset());
      break;
    }
    case 7: {
      int8 priority = 2;
      if (value.Find('1', 0) >= 0)
        priority = 0;
      else if (value.Find('2', 0) >= 0)
        priority = 1;
      else if (value.Find('4', 0) >= 0)
        priority = 3;
      else if (value.Find('5', 0) >= 0)
        priority = 4;
      set_priority(priority);
      break;
    }
    case 8:
      if (!empty)
        set_in_reply_to(value.Text());
      break;
    case 9:
      if (!empty)
        set_message_id(value.Text());
      break;
    case 10:
      if (!empty)
        set_references(value.Text());
      break;
    case 11:
      set_mozilla_status(value.Text());
      break;
    case 12: {
      int32 kind = 0;
      if (cistrstr(value.Text(), "mixed") != nullptr)
        kind = 1;
      else if (cistrstr(value.Text(), "alternative") != nullptr)
        kind = 2;
      else if (cistrstr(value.Text(), "signed") != nullptr)
        kind = 3;
      set_type(kind);
      break;
    }
    case 13:
      if (skip_status == 0)
        set_status(value.Find('R', 0) >= 0 ? 2 : 1);
      break;
    case 14:
      value.nettoyage_adresse(false);
      set_return_receipt_email(value.Text());
      set_return_receipt(1);
      fHeaderField = 0;
      break;
    case 15:
      if (!empty)
        set_newsgroup(value.Text());
      break;
    case 16:
      if (!empty)
        set_followup(value.Text());
      break;
  }
}

bool ParlecMail::HeaderBytes(String* text)
{
  // Read by growing prefixes: the header of a large message is read
  // without its body. A prefix serves once an empty line ended by a line
  // feed lies inside it; else the file is read whole.
  int64 size = get_size();
  for (int64 wanted = 65536; wanted < size; wanted *= 4) {
    std::unique_ptr<char[]> block(new char[(size_t)wanted + 1]);
    ssize_t read = fFile->ReadAt(0, block.get(), (size_t)wanted);
    if (read < 0)
      return false;
    const char* data = block.get();
    size_t length = (size_t)read;
    size_t position = 0;
    bool ended = false;
    while (position < length) {
      const char* feed = static_cast<const char*>(memchr(data + position, '\n', length - position));
      if (feed == nullptr)
        break;
      size_t line_end = (size_t)(feed - data);
      size_t line_length = line_end - position;
      if (line_length > 0 && data[line_end - 1] == '\r')
        line_length--;
      if (line_length == 0) {
        ended = true;
        break;
      }
      position = line_end + 1;
    }
    if (read < wanted)
      break;
    if (ended) {
      block[(size_t)read] = 0;
      text->Adopt(block.release(), (uint32)read);
      return true;
    }
  }
  return get_content(text, true);
}

void ParlecMail::re_parse(bool force)
{
  if (!force && get_direction() != 1)
    return;
  // The header's attributes are written in one transaction of the
  // attribute store instead of one each. Other threads wait for the store
  // meanwhile, so the batch ends before the parts are parsed, which can
  // take long on a large message.
  AttributeBatch batch;
  const char* const kHeaderAttributes[] = {"MAIL:subject", "MAIL:to", "cc", "bcc",
                                           "MAIL:from", "MAIL:when", "MAIL:reply",
                                           "MAIL:header_length"};
  // The names present are listed once, and only they are removed.
  std::vector<std::string> present;
  char listed[B_ATTR_NAME_LENGTH + 1];
  fFile->RewindAttrs();
  status_t listing;
  while ((listing = fFile->GetNextAttrName(listed)) == B_OK)
    present.push_back(listed);
  fFile->RewindAttrs();
  for (const char* name : kHeaderAttributes) {
    if (listing != B_ENTRY_NOT_FOUND)
      supprime_attributs(name);
    else if (std::find(present.begin(), present.end(), name) != present.end())
      fFile->RemoveAttr(name);
  }
  preload_cache(nullptr);
  int32 count;
  const char* const* fields = parlec_part_fields(&count);
  for (int32 i = 0; i < count; i++)
    fCache.RemoveName(fields[i]);
  save_cache(nullptr);
  fParts.MakeEmpty(true);

  String text;
  if (!HeaderBytes(&text))
    return;
  set_header(ReadHeaderLines(text.Text(), text.Length()));
  batch.Commit();
  parse();
}

void ParlecMail::parse_new_header(const char* text, size_t length)
{
  if (fError != B_OK || text == nullptr)
    return;
  // As re_parse: the header's attributes in one transaction of the store.
  AttributeBatch batch;
  fParts.MakeEmpty(true);
  set_header(ReadHeaderLines(text, length));
  batch.Commit();
  parse();
}

int32 ParlecMail::ReadHeaderLines(const char* data, size_t length)
{
  fHeaderField = 0;
  size_t position = 0;
  while (position < length) {
    const char* feed = static_cast<const char*>(memchr(data + position, '\n', length - position));
    size_t line_end = feed != nullptr ? (size_t)(feed - data) : length;
    std::string line(data + position, line_end - position);
    position = feed != nullptr ? line_end + 1 : length;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      break;
    // A NUL ends what the header reader sees of the line.
    line.erase(std::min(line.find('\0'), line.size()));
    line += "\r\n";
    parse_header(line.c_str(), 1);
  }
  fHeaderField = 0;
  return (int32)position;
}

void ParlecMail::nettoyage()
{
  preload_cache(nullptr);
  for (int32 i = 0; i < fParts.CountItems(); i++) {
    ParlecMailBloc* bloc = fParts.Bloc(i);
    if (bloc->end >= bloc->begin)
      bloc->setup_message(&fCache);
  }
  // Counted here rather than through compte_mail_enclosures_structure,
  // which would parse again a message that has no parts.
  int32 enclosures = 0;
  int32 kind;
  for (int32 i = 0; fCache.FindInt32("t", i, &kind) == B_OK; i++)
    if ((uint32)kind == kParlecEnclosureBloc)
      enclosures++;
  set_nb_mail_enclosures(enclosures);
  if (!fCache.IsEmpty())
    save_cache(nullptr);
  fModified = false;
}

int32 ParlecMail::compte_mail_enclosures_structure()
{
  if (fError != B_OK)
    return 0;
  if (!preload_cache(nullptr)) {
    parse();
    preload_cache(nullptr);
  }
  int32 count = 0;
  int32 kind;
  for (int32 i = 0; fCache.FindInt32("t", i, &kind) == B_OK; i++)
    if ((uint32)kind == kParlecEnclosureBloc)
      count++;
  return count;
}
