// The mail clean-ups of String: line ends, dot-stuffing, address splitting and
// list cleaning, list splitting, domains, reply quoting with re-wrapping and
// text/enriched to plain text.
#include "CString.h"

#include <cstring>
#include <string>
#include <vector>

#include "List.h"

namespace {

// Keeps the bytes for which keep() holds, in place.
template <typename Keep>
std::string Filter(const char* text, uint32 length, Keep keep)
{
  std::string out;
  out.reserve(length);
  for (uint32 i = 0; i < length; i++)
    if (keep(i))
      out += text[i];
  return out;
}

// Where the first CR of the text is; its length when it has none.
uint32 FirstCr(const char* text, uint32 length)
{
  const char* first = static_cast<const char*>(memchr(text, '\r', length));
  return first != nullptr ? (uint32)(first - text) : length;
}

}  // namespace

// Line ends and filters

void String::nettoyage_texte()
{
  // Drops the CR of every CR LF pair, in place: the runs between CRs move
  // down whole, and a text without a CR is not touched.
  char* t = fText;
  const uint32 n = fLength;
  uint32 out = FirstCr(t, n);
  if (out == n)
    return;
  uint32 start = out;
  while (start < n) {
    const char* cr = static_cast<const char*>(memchr(t + start, '\r', n - start));
    uint32 end = cr != nullptr ? (uint32)(cr - t) : n;
    memmove(t + out, t + start, end - start);
    out += end - start;
    if (end == n)
      break;
    if (!(end + 1 < n && t[end + 1] == '\n'))
      t[out++] = '\r';
    start = end + 1;
  }
  fLength = out;
  t[out] = 0;
}

void String::nettoyage_crlf()
{
  // Drops every CR in place, a block of 64 bytes at a time: a text read
  // back from a message's file has one on each of its lines.
  const uint32 n = fLength;
  uint32 i = FirstCr(fText, n);
  if (i == n)
    return;
  char* t = fText;
  uint32 out = i;
  for (; i + 64 <= n; i += 64) {
    uint64 crs = byte_mask64(t + i, '\r');
    uint32 from = i;
    for (; crs != 0; crs &= crs - 1) {
      const uint32 cr = i + (uint32)__builtin_ctzll(crs);
      memmove(t + out, t + from, cr - from);
      out += cr - from;
      from = cr + 1;
    }
    memmove(t + out, t + from, i + 64 - from);
    out += i + 64 - from;
  }
  for (; i < n; i++)
    if (t[i] != '\r')
      t[out++] = t[i];
  fLength = out;
  t[out] = 0;
}

void String::nettoyage__n()
{
  const char* t = fText;
  std::string out = Filter(t, fLength, [&](uint32 i) { return t[i] != '\n'; });
  Set(out.data(), (uint32)out.size());
}

int32 String::ajout_crlf()
{
  // A CR goes before every LF. The LFs are counted first, so the text is
  // built once in a block of its final size, the runs between LFs copied
  // whole; a text without a LF stays in place.
  int32 added = 0;
  if (fLength == 0)
    return 0;
  for (const char* p = fText; (p = static_cast<const char*>(memchr(p, '\n', fText + fLength - p))) != nullptr; p++)
    added++;
  if (added == 0)
    return 0;
  const uint32 length = fLength + (uint32)added;
  char* block = new char[(size_t)length + 1];
  char* out = block;
  uint32 start = 0;
  while (start < fLength) {
    const char* feed = static_cast<const char*>(memchr(fText + start, '\n', fLength - start));
    uint32 end = feed != nullptr ? (uint32)(feed - fText) : fLength;
    memcpy(out, fText + start, end - start);
    out += end - start;
    if (feed == nullptr)
      break;
    *out++ = '\r';
    *out++ = '\n';
    start = end + 1;
  }
  Adopt(block, length);
  return added;
}

void String::ajout_point()
{
  std::string out;
  out.reserve(fLength + 16);
  for (uint32 i = 0; i < fLength; i++) {
    if (fText[i] == '.' && (i == 0 || fText[i - 1] == '\n'))
      out += '.';
    out += fText[i];
  }
  Set(out.data(), (uint32)out.size());
}

void String::suppression_point()
{
  const char* t = fText;
  std::string out = Filter(t, fLength, [&](uint32 i) { return !(t[i] == '.' && (i == 0 || t[i - 1] == '\n')); });
  Set(out.data(), (uint32)out.size());
}

int32 String::fin_de_ligne(int32 position) const
{
  if (position < 0)
    position = 0;
  return Find('\n', (uint32)position);
}

bool String::derniere_ligne(int32 position) const
{
  return fin_de_ligne(position) < 0;
}

void String::clean_NULL()
{
  const char* t = fText;
  std::string out = Filter(t, fLength, [&](uint32 i) { return t[i] != 0; });
  Set(out.data(), (uint32)out.size());
}

void String::nettoyage_espace(bool leading_only)
{
  if (leading_only) {
    uint32 skip = 0;
    while (skip < fLength && fText[skip] == ' ')
      skip++;
    EraseInPlace(0, skip);
    return;
  }
  nettoyage(' ', false);
}

void String::conversion_espace_underscore()
{
  Replace(' ', '_');
}

void String::nettoyage_base64()
{
  static const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  const char* t = fText;
  std::string out = Filter(t, fLength, [&](uint32 i) { return t[i] != 0 && strchr(kAlphabet, t[i]) != nullptr; });
  Set(out.data(), (uint32)out.size());
}

void String::nettoyage_nom_fichier()
{
  Replace('/', '_');
  Replace(':', '_');
  if (fLength > 256)
    Set(fText, 247);
}

void String::coupure_nom_court_nom_long()
{
  int32 slash = ROffsetOf('/');
  if (slash >= 0)
    Set(fText + slash + 1, fLength - (uint32)slash - 1);
}

// Addresses

bool String::caractere_adresse_valide(char c)
{
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    return true;
  return c != 0 && strchr("[]/_'=-.%+", c) != nullptr;
}

bool String::test_email() const
{
  for (uint32 i = 0; i < fLength; i++) {
    signed char c = (signed char)fText[i];
    if (c < ' ' || c == 0x7F || strchr("<>()\\,;:\"", c) != nullptr)
      return false;
  }
  return true;
}

bool String::coupure_addresse(String* name, String* email, bool email_only) const
{
  // A result may be this string itself: the split then reads a copy.
  if (name == this || email == this) {
    String whole(*this);
    return whole.coupure_addresse(name, email, email_only);
  }
  // Each result is set once (the message list splits an address per row).
  int32 at = Find("@", 0, -1);
  if (at <= 0) {
    if (name)
      *name = *this;
    if (email)
      *email = *this;
    return false;
  }

  uint32 start = (uint32)at;
  while (start > 0 && caractere_adresse_valide(fText[start - 1]))
    start--;
  bool openAtStart = start == 1;

  uint32 end = (uint32)at;
  while (end + 1 < fLength && caractere_adresse_valide(fText[end + 1]))
    end++;
  bool closeAtEnd = end + 2 == fLength;

  if (email)
    email->Set(fText + start, end - start + 1);
  if (email_only || name == nullptr) {
    if (name)
      *name = *this;
    return true;
  }

  uint32 after = fLength - end;
  if (start > after) {
    name->Set(fText, start - 1);
  } else {
    if (after < 2) {
      *name = *this;
      return true;
    }
    if (openAtStart && closeAtEnd) {
      *name = "";
      return true;
    }
    name->Set(fText + end + 1, fLength - end - 1);
  }
  name->nettoyage_debut_fin();
  return true;
}

bool String::coupure_email()
{
  String email;
  bool found = coupure_addresse(nullptr, &email, true);
  email.nettoyage_adresse(false);
  *this = email;
  return found;
}

bool String::coupure_email(String* email) const
{
  if (email == nullptr)
    return false;
  bool found = coupure_addresse(nullptr, email, true);
  email->nettoyage_adresse(false);
  return found;
}

bool String::nettoyage_adresse(bool remove_leading_spaces)
{
  // An element follows every comma, so a trailing comma leaves an empty
  // last element (and a comma to repair).
  String rest(*this);
  std::string result;
  for (bool more = true; more;) {
    int32 comma = rest.Find(',', '"', 0);
    String element;
    if (comma < 0) {
      element = rest;
      more = false;
    } else {
      element.Set(rest.Text(), (uint32)comma);
      String tail(rest.Text() + comma + 1);
      rest = tail;
    }
    element.nettoyage('\\', false);
    for (int32 quote = element.Find('"', 0); quote >= 0; quote = element.Find('"', 0)) {
      int32 closing = element.Find('"', (uint32)quote + 1);
      if (closing >= 0)
        element.Reduce((uint32)quote, (uint32)closing);
      else
        element.Remove((uint32)quote);
    }
    int32 open = element.Find('<', 0);
    int32 close = element.Find('>', 0);
    if (open >= 0 && close >= 0 && open < close) {
      String inside(element.Text() + open + 1, (uint32)(close - open - 1));
      element = inside;
    }
    if (!result.empty())
      result += ',';
    result += element.Text();
  }

  bool repaired = false;
  if (!result.empty() && result[0] == ',') {
    result.erase(0, 1);
    repaired = true;
  }
  for (size_t at = result.find(",,"); at != std::string::npos; at = result.find(",,")) {
    result.erase(at, 1);
    repaired = true;
  }
  if (!result.empty() && result.back() == ',') {
    result.pop_back();
    repaired = true;
  }
  Set(result.data(), (uint32)result.size());
  if (remove_leading_spaces)
    nettoyage_espace(true);
  return repaired;
}

void String::nettoyage_debut_fin()
{
  auto trimTrailing = [this]() {
    while (fLength > 0 && fText[fLength - 1] == ' ')
      EraseInPlace(fLength - 1, 1);
  };
  trimTrailing();
  if (fLength > 0 && (fText[0] == '"' || fText[0] == '(')) {
    char closer = fText[0] == '"' ? '"' : ')';
    EraseInPlace(0, 1);
    int32 last = ROffsetOf(closer);
    if (last >= 0)
      Set(fText, (uint32)last);
    else
      Set("", 0);
  }
  trimTrailing();
}

void String::nettoyage_import_adresse()
{
  int32 colon = ROffsetOf(':');
  if (colon <= 0)
    return;
  String rest(fText + colon + 1);
  if (rest.Length() > 0 && rest[0] == ' ')
    rest.Remove(0);
  *this = rest;
}

void String::domain()
{
  int32 at = Find('@', 0);
  if (at >= 0)
    Set(fText + at + 1, fLength - (uint32)at - 1);
  nettoyage('[', false);
  nettoyage(']', false);
}

void String::reverse_domain()
{
  domain();
  std::vector<std::string> labels;
  std::string label;
  for (uint32 i = 0; i <= fLength; i++) {
    if (i == fLength || fText[i] == '.') {
      if (!label.empty())
        labels.push_back(label);
      label.clear();
    } else {
      label += fText[i];
    }
  }
  std::string out;
  for (size_t i = labels.size(); i-- > 0;) {
    if (!out.empty())
      out += '.';
    out += labels[i];
  }
  Set(out.data(), (uint32)out.size());
}

void String::transforme_liste(BList* list, const char* separator) const
{
  if (list == nullptr)
    return;
  if (separator == nullptr || *separator == 0)
    separator = ",";
  size_t separatorLength = strlen(separator);
  std::string text(fText);
  size_t position = 0;
  while (position < text.size()) {
    size_t found = text.find(separator, position);
    size_t end = found == std::string::npos ? text.size() : found;
    std::string element = text.substr(position, end - position);
    if (!element.empty()) {
      if (!element.empty() && element.front() == ' ')
        element.erase(0, 1);
      if (!element.empty() && element.back() == ' ')
        element.pop_back();
      char* copy = new char[element.size() + 1];
      memcpy(copy, element.c_str(), element.size() + 1);
      list->AddItem(copy);
    }
    if (found == std::string::npos)
      break;
    position = found + separatorLength;
  }
}

int32 recherche_separateur(const char* text, char* piece, const char* separator,
                           size_t pieceSize)
{
  if (piece == nullptr || pieceSize == 0)
    return 0;
  memset(piece, 0, pieceSize < 255 ? pieceSize : 255);
  if (text == nullptr) {
    piece[0] = 0;
    return 0;
  }
  if (separator == nullptr || *separator == 0)
    separator = ",";
  const char* found = strstr(text, separator);
  size_t length = found ? (size_t)(found - text) : strlen(text);
  size_t copied = length < pieceSize - 1 ? length : pieceSize - 1;
  memcpy(piece, text, copied);
  piece[copied] = 0;
  return (int32)length;
}

int32 recherche_separateur(const char* text, char* piece, const char* separator)
{
  return recherche_separateur(text, piece, separator, kSeparatorPieceSize);
}

void nettoyage_espace(char* text, bool leading_only)
{
  if (text == nullptr)
    return;
  String cleaned(text);
  cleaned.nettoyage_espace(leading_only);
  memcpy(text, cleaned.Text(), cleaned.Length() + 1);
}

// Reply quoting and wrapping

int32 String::cree_reply(int32 width, char quote, bool add, bool quote_empty_lines, int32 charset)
{
  char quoteText[2] = {quote, 0};
  if (!add) {
    int32 removed = 0;
    std::string out;
    out.reserve(fLength);
    for (uint32 i = 0; i < fLength; i++) {
      if (fText[i] == quote && (i == 0 || fText[i - 1] == '\n')) {
        removed++;
        continue;
      }
      out += fText[i];
    }
    Set(out.data(), (uint32)out.size());
    return -removed;
  }

  bool endedWithLineFeed = fLength > 0 && fText[fLength - 1] == '\n';
  if (!endedWithLineFeed)
    *this += "\n";
  CutLines(this, width, nullptr, (uint32)charset);

  int32 inserted = 0;
  std::string out;
  out.reserve(fLength + fLength / 8 + 2);
  uint32 position = 0;
  for (;;) {
    int32 lineEnd = Find('\n', position);
    if (lineEnd < 0) {
      out.append(fText + position, fLength - position);
      if (!endedWithLineFeed) {
        out += quoteText;
        inserted++;
      }
      break;
    }
    bool empty = (uint32)lineEnd == position;
    if (!empty || quote_empty_lines) {
      out += quoteText;
      inserted++;
    }
    out.append(fText + position, (uint32)lineEnd - position + 1);
    position = (uint32)lineEnd + 1;
  }
  if (!out.empty() && out.back() == '\n')
    out.pop_back();
  Set(out.data(), (uint32)out.size());
  return inserted;
}

bool String::coupe_ligne(int32 width, int32 charset)
{
  if (fLength == 0 || fText[fLength - 1] != '\n')
    *this += "\n";
  // Whether the text holds wide characters is read only when a line is to
  // be cut: a text whose lines all fit is passed over once.
  CutLines(this, width, nullptr, (uint32)charset);
  return true;
}

// Breaks each line at the last space that fits (the space stays at the end of
// the line, as a text view wraps), or inside a word longer than the width.
// Widths are counted in columns of the fixed-width font's "m".
namespace {

// The start of the line after the one at lineStart when that line is ASCII
// of no more bytes than columns, which fits as it stands; 0 otherwise.
// `ascii`: the text from lineStart on is known to be ASCII.
uint32 NextAfterFittingLine(const char* t, uint32 lineStart, uint32 length, int32 width, bool ascii)
{
  const char* feed = static_cast<const char*>(memchr(t + lineStart, '\n', length - lineStart));
  uint32 lineEnd = feed != nullptr ? (uint32)(feed - t) : length;
  if (lineEnd - lineStart > (uint32)width ||
      (!ascii && seven_bit_run(t + lineStart, lineEnd - lineStart, false) < lineEnd - lineStart))
    return 0;
  return feed != nullptr ? lineEnd + 1 : length;
}

// The start of the first line that may not fit: the lines before it are
// ASCII of no more bytes than columns, found 64 bytes at a time, the line
// feeds and the high bytes of a block at once, so that a text whose lines
// all fit (most mail, a body of megabytes among it) is read once. A line
// in the text's last 64 bytes, or after a block with a high byte, is left
// to the caller's line by line look. Two line feeds of one block are
// closer than 64 bytes: a width of at least 64 (72 is the usual) makes
// every line between them fit.
uint32 FittingAsciiLines(const char* t, uint32 length, int32 width)
{
  const uint32 kBlock = 64;
  uint32 lineStart = 0;
  if (width < (int32)kBlock)
    return 0;
  for (uint32 i = 0; i + kBlock <= length; i += kBlock) {
    if (seven_bit_run(t + i, kBlock, false) != kBlock)
      return lineStart;
    const uint64 feeds = byte_mask64(t + i, '\n');
    if (feeds == 0) {
      if (i + kBlock - lineStart > (uint32)width)
        return lineStart;
      continue;
    }
    if (i + (uint32)__builtin_ctzll(feeds) - lineStart > (uint32)width)
      return lineStart;
    lineStart = i + (uint32)(63 - __builtin_clzll(feeds)) + 1;
  }
  return lineStart;
}

}  // namespace

void coupe_ligne_TextView(String* text, int32 width, bool japanese, uint32 charset)
{
  CutLines(text, width, &japanese, charset);
}

// As coupe_ligne_TextView; with no `wide` given, the text's wide characters
// are looked for once the first line that does not fit is found.
void CutLines(String* text, int32 width, const bool* wide, uint32)
{
  if (text == nullptr || width <= 0)
    return;
  const char* t = text->Text();
  uint32 length = text->Length();
  // The lines that fit as they stand are passed over; a text made of them
  // alone is left untouched, with no copy. Past the ASCII lines found at
  // once, a rest all ASCII has only its lines' lengths to be measured.
  uint32 lineStart = FittingAsciiLines(t, length, width);
  if (lineStart >= length)
    return;
  const bool ascii = seven_bit_run(t + lineStart, length - lineStart, false) == length - lineStart;
  for (uint32 next;
       lineStart < length && (next = NextAfterFittingLine(t, lineStart, length, width, ascii)) != 0;)
    lineStart = next;
  if (lineStart >= length)
    return;
  const bool japanese = wide != nullptr ? *wide : text->contient_UTF8_3bytes();
  std::string out;
  out.reserve(length + length / 16 + 2);
  out.append(t, lineStart);
  while (lineStart < length) {
    if (uint32 next = NextAfterFittingLine(t, lineStart, length, width, ascii)) {
      out.append(t + lineStart, next - lineStart);
      lineStart = next;
      continue;
    }
    int32 columns = 0;
    uint32 i = lineStart;
    uint32 lastBreak = 0;  // offset just past the last space, 0 when none
    bool broke = false;
    while (i < length && t[i] != '\n') {
      uint32 n = (uint32)utf8_charlength((unsigned char)t[i]);
      if (i + n > length)
        n = length - i;
      int32 w = (japanese && (unsigned char)t[i] >= 0x80) ? 2 : 1;
      if (columns + w > width && t[i] != ' ' && i > lineStart) {
        uint32 cut = lastBreak > lineStart ? lastBreak : i;
        out.append(t + lineStart, cut - lineStart);
        out += '\n';
        lineStart = cut;
        broke = true;
        break;
      }
      columns += w;
      i += n;
      if (t[i - n] == ' ')
        lastBreak = i;
    }
    if (broke)
      continue;
    // The line fits: copy it with its line feed, if any.
    if (i < length)
      i++;
    out.append(t + lineStart, i - lineStart);
    lineStart = i;
  }
  text->Set(out.data(), (uint32)out.size());
}

// Enriched text

void String::strip_enriched_text()
{
  std::string out;
  out.reserve(fLength);
  int32 paramDepth = 0;
  int32 nofillDepth = 0;
  int32 pendingLineFeeds = 0;
  uint32 i = 0;
  while (i < fLength) {
    char c = fText[i];
    if (c == '<') {
      pendingLineFeeds = 0;
      if (i + 1 < fLength && fText[i + 1] == '<') {
        if (paramDepth <= 0)
          out += '<';
        i += 2;
        continue;
      }
      std::string command;
      uint32 j = i + 1;
      while (j < fLength && fText[j] != '>') {
        char k = fText[j];
        if (k != '\r' && k != '\n' && command.size() < 61)
          command += (k >= 'A' && k <= 'Z') ? (char)(k + 32) : k;
        j++;
      }
      if (command == "param")
        paramDepth++;
      else if (command == "/param")
        paramDepth--;
      else if (command == "nofill")
        nofillDepth++;
      else if (command == "/nofill")
        nofillDepth--;
      i = j < fLength ? j + 1 : j;
      continue;
    }
    if (paramDepth > 0) {
      i++;
      continue;
    }
    if (c == '\n' && nofillDepth <= 0) {
      if (pendingLineFeeds > 0)
        out += '\n';
      pendingLineFeeds++;
      i++;
      continue;
    }
    if (pendingLineFeeds == 1 && nofillDepth <= 0)
      out += ' ';
    pendingLineFeeds = 0;
    out += c;
    i++;
  }
  Set(out.data(), (uint32)out.size());
}
