// Reading a message's parts through the per-part fields of its parse cache,
// and the small text helpers the MIME reader and writer share: header
// parameters, boundary lines, line lengths, header fields, address folding.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "File.h"
#include "OS.h"
#include "ParlecCharsets.h"
#include "ParlecGlobals.h"
#include "ParlecFile.h"
#include "ParlecHtmlText.h"
#include "ParlecMail.h"
#include "Preferences.h"

bool ParlecMail::get_bloc(int32 index, ParlecMailBloc* bloc)
{
  if (index < 0 || index >= compte_content_bloc())
    return false;
  bloc->setup_bloc(&fCache, index);
  return true;
}

bool ParlecMail::get_text_bloc(int32 index, ParlecMailBloc* bloc)
{
  int32 count = compte_content_bloc();
  if (index < 0 || index >= count)
    return false;
  int32 seen = 0;
  for (int32 i = 0; i < count; i++) {
    bloc->setup_bloc(&fCache, i);
    if (bloc->kind == kParlecTextBloc && seen++ == index)
      return true;
  }
  return false;
}

bool ParlecMail::get_enclosure_bloc(int32 index, ParlecMailBloc* bloc)
{
  if (index < 0 || index >= compte_mail_enclosures())
    return false;
  int32 count = compte_content_bloc();
  int32 seen = 0;
  for (int32 i = 0; i < count; i++) {
    bloc->setup_bloc(&fCache, i);
    if (bloc->kind == kParlecEnclosureBloc && seen++ == index)
      return true;
  }
  return false;
}

bool ParlecMail::get_content_bloc(int32 index, String* text, uint32* charset, bool allow_html)
{
  int32 type;
  get_type(&type);
  if (!preload_cache(nullptr) || fError != B_OK)
    return false;
  int32 code, encoding, kind, begin, end;
  if (fCache.FindInt32("c", index, &code) != B_OK ||
      fCache.FindInt32("e", index, &encoding) != B_OK ||
      fCache.FindInt32("t", index, &kind) != B_OK ||
      fCache.FindInt32("bb", index, &begin) != B_OK ||
      fCache.FindInt32("eb", index, &end) != B_OK)
    return false;
  if (type == 0 || type == 1 || type == 2) {
    if ((uint32)kind != kParlecTextBloc)
      return false;
  }
  // An HTML part is read as HTML only when asked. Otherwise a message that
  // has a text part of another kind (the plain alternative) shows that one,
  // and a message whose text is HTML alone shows the page's text.
  auto is_html = [this](int32 part) {
    const char* content = nullptr;
    return fCache.FindString("ct", part, &content) == B_OK && content != nullptr &&
           strcasestr(content, "text/html") != nullptr;
  };
  bool page_text = false;
  if (!allow_html && is_html(index)) {
    int32 other_kind;
    for (int32 part = 0; fCache.FindInt32("t", part, &other_kind) == B_OK; part++)
      if ((uint32)other_kind == kParlecTextBloc && !is_html(part))
        return false;
    page_text = true;
  }
  if (*charset == 0xFFFFFFFFu)
    *charset = (uint32)code;
  int64 size = get_size();
  int64 length = (int64)end - begin;
  if (get_direction() == 0)
    length++;
  // The offsets come from the cache, which another program may have
  // written: only bytes inside the file are read.
  if (begin < 0 || begin > size)
    length = 0;
  else if (length > size - begin)
    length = size - begin;
  if (length < 0)
    length = 0;
  // Read straight into the text's own block, with room for the line feed
  // the writer's wrapping puts after a last line that lacks one.
  char* block = new char[(size_t)length + 2];
  advise_large_pages(block, (size_t)length + 2);
  ssize_t read = length > 0 ? fFile->ReadAt(begin, block, (size_t)length) : 0;
  text->Adopt(block, read > 0 ? (uint32)read : 0, (uint32)length + 1);
  uint32 used = *charset;
  if (used == 'deft')
    used = preferences != nullptr ? (uint32)preferences->text_charset : 'iso1';
  *charset = text->convertMIME_UTF(used, (uint32)encoding);
  // Every CR goes, those of the CR LF line ends and lone ones alike, in
  // one pass.
  text->nettoyage_crlf();
  if (*charset == 'sjis')
    *charset = 'jis ';
  if (page_text) {
    std::string page = parlec_html_text(std::string(text->Text(), text->Length()));
    text->Set(page.data(), (uint32)page.size());
  }
  return true;
}

void ParlecMail::reload_bloc()
{
  fParts.MakeEmpty(true);
  int32 count = compte_content_bloc();
  BMessage fresh;
  preload_cache(&fresh);
  // The parts are written again as they are: an HTML part keeps its markup
  // (never the text a reader is shown of it); only the HTML alternative of
  // a multipart/alternative message stays out, beside its plain one.
  int32 type = 0;
  get_type(&type);
  for (int32 i = 0; i < count; i++) {
    ParlecMailBloc* bloc = new ParlecMailBloc;
    bloc->setup_bloc(&fresh, i);
    fParts.AddItem(bloc);
    String text;
    uint32 charset = 0xFFFFFFFFu;
    if (get_content_bloc(i, &text, &charset, type != 2))
      bloc->take_data(&text);
  }
}

void ParlecMail::add_content_bloc(const char* data, uint32 length, uint32 kind,
                                  const char* content_type, int32 charset)
{
  String charset_text;
  const char* name = nullptr;
  switch ((uint32)charset) {
    case 'iso1': name = "iso-8859-1"; break;
    case 'iso2': name = "iso-8859-2"; break;
    case 'iso3': name = "iso-8859-3"; break;
    case 'iso4': name = "iso-8859-4"; break;
    case 'iso5': name = "iso-8859-5"; break;
    case 'iso6': name = "iso-8859-6"; break;
    case 'iso7': name = "iso-8859-7"; break;
    case 'iso8': name = "iso-8859-8"; break;
    case 'iso9': name = "iso-8859-9"; break;
    case 'is10': name = "iso-8859-10"; break;
    case 'is15': name = "iso-8859-15"; break;
    case 'macr': name = "x-mac-roman"; break;
    case 'usas': name = "us-ascii"; break;
    case 'sjis':
    case 'jis ': name = "iso-2022-jp"; break;
    case 'euc ': name = "euc-jp"; break;
    case 'euck': name = "euc-kr"; break;
    case 'koi8': name = "KOI8-R"; break;
    case 'utf7': name = "utf-7"; break;
    case 'utf8': name = "utf-8"; break;
    case 'w251': name = "Windows-1251"; break;
    case 'w252': name = "Windows-1252"; break;
    case 'd866': name = "dos-866"; break;
    case 'BIG5': name = "big5"; break;
    case 'GB23': name = "gb2312"; break;
    default:
      break;
  }
  if (name != nullptr) {
    charset_text = "charset= \"";
    charset_text += name;
    charset_text += "\"";
  }
  const char* encoding = charset2encoding((uint32)charset) == CODING_8_BITS ? "8bit" : "7bit";
  ParlecMailBloc* bloc = new ParlecMailBloc(0, (int32)length, kind, content_type,
                                            charset_text.Text(), encoding);
  fParts.AddItem(bloc);
  if (data != nullptr)
    bloc->set_data(data, (int32)length);
}

// Text helpers

void ParlecMail::coupure(const char* path, char* name, bool cut)
{
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    strcpy(name, path);
    return;
  }
  strcpy(name, slash + 1);
  if (cut) {
    size_t length = strlen(name);
    name[length > 15 ? length - 15 : 0] = 0;
  }
}

bool ParlecMail::get_parameter(const char* text, const char* parameter, char* value)
{
  value[0] = 0;
  const char* found = cistrstr(text, parameter);
  if (found == nullptr)
    return false;
  const char* start = found + strlen(parameter);
  // The value ends with its header line at the latest.
  size_t line = strcspn(start, "\r\n");
  if (line > 255)
    return false;
  size_t length;
  if (*start == '"') {
    start++;
    line--;
    const char* quote = static_cast<const char*>(memchr(start, '"', line));
    length = quote != nullptr ? (size_t)(quote - start) : line;
  } else {
    length = line;
  }
  const char* semicolon = static_cast<const char*>(memchr(start, ';', length));
  if (semicolon != nullptr)
    length = (size_t)(semicolon - start);
  memcpy(value, start, length);
  value[length] = 0;
  return true;
}

const char* ParlecMail::find_boundary(const char* text, const char* boundary, int32 length)
{
  size_t size = strlen(boundary);
  const char* end = text + (length > 0 ? length : 0);
  const char* line = text;
  while (line < end) {
    if ((size_t)(end - line) >= size && memcmp(line, boundary, size) == 0)
      return line;
    const char* feed = static_cast<const char*>(memchr(line, '\n', (size_t)(end - line)));
    if (feed == nullptr)
      return nullptr;
    line = feed + 1;
    if (line < end && *line == '\r')
      line++;
  }
  return nullptr;
}

int32 ParlecMail::linelen(const char* text, int32 length, bool fold)
{
  if (length <= 0)
    return length;
  for (int32 k = 0; k < length; k++) {
    if (text[k] != '\n')
      continue;
    if (!fold || k <= 1 || k + 1 >= length || (text[k + 1] != ' ' && text[k + 1] != '\t'))
      return k + 1;
  }
  return length;
}

bool ParlecMail::recherche_champ(String line, const char* field, String* value)
{
  if (strncasecmp(line.Text(), field, strlen(field)) != 0)
    return false;
  int32 space = line.Find(' ', 0);
  if (space < 0)
    *value = line;
  else
    value->Set(line.Text() + space + 1, line.Length() - (uint32)space - 1);
  return true;
}

bool ParlecMail::calibre_chaine(String* list, const char* address, int32 index, int32 count,
                                int32 line)
{
  bool folded = false;
  if ((int64)list->Length() + (int64)strlen(address) > 70 * (int64)line) {
    *list += "\r\n ";
    folded = true;
  }
  *list += address;
  if (count >= 2 && index < count - 1)
    *list += ",";
  return folded;
}

void ParlecMail::time_string(char* buffer)
{
  bigtime_t now = real_time_clock_usecs();
  sprintf(buffer, "file_%lx%8lx", (unsigned long)((uint64)now >> 32),
          (unsigned long)((uint64)now & 0xFFFFFFFFu));
}
