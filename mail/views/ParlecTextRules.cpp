/*
 * Works out, on plain text and byte offsets, where a text view's quotes, links, search hits and
 * word stops lie, and converts enriched text to plain text with style spans and back. The
 * functions keep nothing between calls: results come back as return values or through the pointers
 * passed in. Both link scans find a prefix, then hand the candidate to one shared step that checks
 * it against the links already listed and says where to go on. The enriched reader and writer
 * share one colour table and must agree on escapes, colour scaling and line feeds, so a change to
 * one needs its match in the other.
 */
#include "ParlecTextRules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- Quoting -------------------------------------------------------------------------

bool parlec_is_quoting_char(char c, const char* quoting_chars)
{
  // strchr also finds the terminating zero, so without the test for 0 the end of a text would
  // count as a quoting character. A space never counts, even when the set contains one.
  if (c == ' ' || c == 0 || quoting_chars == nullptr)
    return false;
  return strchr(quoting_chars, c) != nullptr;
}

// Answers the number of leading quoting characters minus one: with ">" as the set, ">>> a" gives
// 2, "a" gives -1, and "> > a" gives 0 because the space ends the count. The line may end in a
// line feed or a zero byte.
int32 parlec_quote_level(const char* line, const char* quoting_chars)
{
  if (line == nullptr)
    return -1;
  int32 count = 0;
  while (line[count] != '\n' && parlec_is_quoting_char(line[count], quoting_chars))
    count++;
  return count - 1;
}

std::vector<ParlecQuotedLine> parlec_find_quoted_lines(const char* text, int32 length,
                                                       const char* quoting_chars)
{
  std::vector<ParlecQuotedLine> lines;
  if (text == nullptr || length <= 0)
    return lines;
  // Bounded by `end` instead of a terminator, so the text need not end in a zero byte.
  auto count_at = [&](int32 start, int32 end) {
    int32 count = 0;
    while (start + count < end && parlec_is_quoting_char(text[start + count], quoting_chars))
      count++;
    return count;
  };
  int32 p = 0;
  while (p < length) {
    const void* hit = memchr(text + p, '\n', size_t(length - p));
    if (hit == nullptr)
      break;
    int32 feed = int32(static_cast<const char*>(hit) - text);
    // The range leaves the line feed out, and empty lines are passed over. With ">" as the set,
    // ">a\nb\n>>c" gives {0, 2, level 0} here and {5, 8, level 1} from the step after the loop.
    if (feed != 0 && feed > p && parlec_is_quoting_char(text[p], quoting_chars))
      lines.push_back({p, feed, count_at(p, feed) - 1});
    p = feed + 1;
  }
  // The last line when no line feed ends it. A text of one single character is not reported.
  if (p < length && length > 1 && parlec_is_quoting_char(text[p], quoting_chars))
    lines.push_back({p, length, count_at(p, length) - 1});
  return lines;
}

// --- Links ---------------------------------------------------------------------------

bool parlec_is_link_end_char(char c)
{
  // Characters outside this list, such as '.', '/' and ',', stay part of the link.
  switch (c) {
    case '\t':
    case '\n':
    case ' ':
    case '"':
    case ')':
    case '(':
    case '>':
      return true;
    default:
      return false;
  }
}

// Despite its name, true means there is no conflict. An `end` of -1 tests the single position
// `start`, with both edges of a link counting as inside it.
bool parlec_verifier_conflit(const std::vector<ParlecLinkRange>& links, int32 start, int32 end)
{
  for (const ParlecLinkRange& link : links) {
    if (end == -1) {
      if (link.start <= start && start <= link.end)
        return false;
      continue;
    }
    // For a link {10, 20}, these three tests refuse 12 to 18 (inside), 5 to 15 (over its start)
    // and 15 to 25 (over its end). The range 20 to 30 passes, since the last test is strict and
    // touching the end is no overlap.
    if (start >= link.start && end <= link.end)
      return false;
    if (start < link.start && link.start < end && end < link.end)
      return false;
    if (start > link.start && end > link.end && start < link.end)
      return false;
  }
  return true;
}

namespace {

struct Prefix {
  const char* text;
  int32 kind;
};

// In the order of the tie-break: at equal positions the earlier one wins.
const Prefix kPrefixes[] = {
    {"http://", kParlecLinkWeb},  {"https://", kParlecLinkSecureWeb}, {"www", kParlecLinkWeb},
    {"ftp://", kParlecLinkFTP},   {"ftp", kParlecLinkFTP},            {"mailto:", kParlecLinkMail},
    {"file://", kParlecLinkFile},
};
const int kPrefixCount = int(sizeof(kPrefixes) / sizeof(kPrefixes[0]));

// The first place at or after `from` where `prefix` stands in the text,
// without regard to ASCII case, or -1; like String::Findn, the search ends
// at the text's first zero byte. For texts with three-byte characters the
// library's search (which matches only at character starts) is used. The
// library's one-byte search measures the rest of the text at every call,
// which made a scan of a long text with many links quadratic; this one
// stops at the text's known length.
int32 FindPrefix(const String& text, const char* prefix, int32 from, signed char method)
{
  if (method != 0)
    return text.Findn(prefix, uint32(from), method);
  const char* bytes = text.Text();
  const size_t length = text.Length();
  const size_t count = strlen(prefix);
  if (bytes == nullptr || from < 0 || size_t(from) >= length || count == 0)
    return -1;
  // Folds ASCII letters only, so the bytes of multi-byte characters are compared unchanged.
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
  const char first = fold(prefix[0]);
  // The bound on i + count keeps the inner comparison within the text.
  for (size_t i = size_t(from); i + count <= length && bytes[i] != 0; i++) {
    if (fold(bytes[i]) != first)
      continue;
    size_t k = 1;
    while (k < count && fold(bytes[i + k]) == fold(prefix[k]))
      k++;
    if (k == count)
      return int32(i);
  }
  return -1;
}

// Steps 5 to 8 of the scan for a candidate at `s`: answers where the scan
// goes on, or -1 when it ends (a link reached the end of the text).
int32 TakeCandidate(const String& text, int32 s, int32 kind, std::vector<ParlecLinkRange>* links)
{
  const int32 length = int32(text.Length());
  if (!parlec_verifier_conflit(*links, s, -1))
    return s + 1;
  int32 e = s;
  const char* bytes = text.Text();
  while (e < length && !parlec_is_link_end_char(bytes[e]))
    e++;
  if (!parlec_verifier_conflit(*links, s, e))
    return e;
  const char needed = kind == kParlecLinkMail ? '@' : '.';
  if (memchr(bytes + s, needed, size_t(e - s)) != nullptr)
    links->push_back({s, e, kind});
  if (e >= length)
    return -1;
  return e + 1;
}

}  // namespace

std::vector<ParlecLinkRange> parlec_scan_links(const String& text)
{
  std::vector<ParlecLinkRange> links;
  const signed char method = text.contient_UTF8_3bytes() ? 1 : 0;
  // The next position of each prefix at or after the scan position; kept
  // between steps and searched again only once the scan passed it.
  int32 next[kPrefixCount];
  // -2 means not searched yet and -1 no further occurrence. As the text does not change during the
  // scan, a prefix at -1 is never looked for again.
  for (int32& position : next)
    position = -2;
  int32 p = 0;
  while (true) {
    int32 best = -1;
    int32 kind = 0;
    for (int i = 0; i < kPrefixCount; i++) {
      if (next[i] != -1 && next[i] < p)
        next[i] = FindPrefix(text, kPrefixes[i].text, p, method);
      if (next[i] >= 0 && (best < 0 || next[i] < best)) {
        best = next[i];
        kind = kPrefixes[i].kind;
      }
    }
    if (best < 0)
      break;
    p = TakeCandidate(text, best, kind, &links);
    if (p < 0)
      break;
  }
  return links;
}

void parlec_scan_one_prefix(const String& text, const char* prefix, int32 kind, bool three_byte_text,
                            std::vector<ParlecLinkRange>* links)
{
  // The caller says whether the text has three-byte characters, so a run over several prefixes
  // need not examine the text each time. Finds are added to `links`, and what it already holds
  // blocks overlapping ones.
  const signed char method = three_byte_text ? 1 : 0;
  int32 p = 0;
  while (true) {
    int32 s = FindPrefix(text, prefix, p, method);
    if (s < 0)
      return;
    p = TakeCandidate(text, s, kind, links);
    if (p < 0)
      return;
  }
}

// --- Find ----------------------------------------------------------------------------

int32 parlec_find_text(const String& text, const char* needle, int32 start, bool case_sensitive,
                       bool entire_word, bool* found)
{
  *found = false;
  if (needle == nullptr)
    return -1;
  const signed char method = text.contient_UTF8_3bytes() ? 1 : 0;
  const int32 needle_length = int32(strlen(needle));
  int32 from = start < 0 ? 0 : start;
  while (true) {
    // A start past the end finds nothing; one exactly at the end is still allowed.
    if (uint32(from) > text.Length())
      return -1;
    int32 pos = case_sensitive ? text.Find(needle, uint32(from), method)
                               : text.Findn(needle, uint32(from), method);
    if (pos < 0)
      return -1;
    if (!entire_word) {
      *found = true;
      return pos;
    }
    // Only a space, a line feed or an edge of the text borders a word; punctuation does not.
    // Looking for "cat" in "concat cat", the hit at 3 fails on the 'n' before it and the one at 7
    // is taken.
    char after = text[uint32(pos + needle_length)];
    char before = pos > 0 ? text[uint32(pos - 1)] : ' ';
    if ((after == ' ' || after == '\n' || after == 0) && (before == ' ' || before == '\n')) {
      *found = true;
      return pos;
    }
    // Goes on one byte later, not after the whole hit, so overlapping occurrences are tried too.
    from = pos + 1;
  }
}

// --- Word moves ----------------------------------------------------------------------

int32 parlec_word_left(const char* text, int32 length, int32 s)
{
  // Reads 0 outside the text, so the tests below can look one or two bytes past either edge
  // without matching a space or line feed.
  auto byte = [&](int32 offset) -> char {
    return offset >= 0 && offset < length ? text[offset] : 0;
  };
  // Steps over the space just before the cursor, or the move would stop where it began: in "ab
  // cd", position 3 goes to 0, while position 5 goes to 3.
  if (byte(s - 1) == ' ')
    s--;
  else if (byte(s) == '\n' && byte(s - 2) != '\n')
    s--;
  for (int32 i = s; i >= 0; i--) {
    char before = byte(i - 1);
    // A cursor already at the start of a line goes back over the line feed to the end of the line
    // before: in "ab\ncd", 3 gives 2. One that came from further right stops at the line start.
    if (before == '\n')
      return i == s ? s - 1 : i;
    if (before == ' ')
      return i;
  }
  return 0;
}

int32 parlec_word_right(const char* text, int32 length, int32 end, bool* stopped)
{
  int32 i = end < 0 ? 0 : end;
  while (i < length) {
    char c = text[i];
    i++;
    // Stops after a line feed but before a space. At least one byte is consumed first, so repeated
    // moves get on: in "ab cd ef", 0 gives 2 and 2 gives 5. Reaching the end of the text leaves
    // `stopped` false.
    if (c == '\n' || (i < length && (text[i] == ' ' || text[i] == '\n'))) {
      *stopped = true;
      return i;
    }
  }
  *stopped = false;
  return length;
}

// --- Enriched text -------------------------------------------------------------------

ParlecTextViewEnrichedTextStructure::ParlecTextViewEnrichedTextStructure(rgb_color text_color)
    : colour(text_color)
{
}

void ParlecTextViewEnrichedTextStructure::PrintToStream(const char* text) const
{
  printf("debut = %ld\n", long(debut));
  printf("fin = %ld\n", long(fin));
  printf("debut_nouveau = %ld\n", long(debut_nouveau));
  printf("fin_nouveau = %ld\n", long(fin_nouveau));
  printf("bold = %d\n", bold);
  printf("italic = %d\n", italic);
  printf("color = %d\n", color);
  if (color) {
    printf("color(red) = %d\n", colour.red);
    printf("color(green) = %d\n", colour.green);
    printf("color(blue) = %d\n", colour.blue);
  }
  printf("smaller = %d\n", smaller);
  printf("bigger = %d\n", bigger);
  // `text` is the converted plain text, which the "nouveau" offsets index; debut and fin refer to
  // the enriched source. The range is printed only when it lies within the string.
  if (text != nullptr && debut_nouveau >= 0 && fin_nouveau >= debut_nouveau) {
    size_t length = strlen(text);
    if (size_t(fin_nouveau) <= length)
      printf("bloc a styler\n%.*s\n", int(fin_nouveau - debut_nouveau), text + debut_nouveau);
  }
  printf("---------------------------\n");
}

namespace {

struct NamedColour {
  const char* name;
  rgb_color value;
};

// Used for reading names and for writing them. The writer needs an exact match, so a yellow of
// 255, 255, 0 is not "yellow" here and is written as hexadecimal numbers.
const NamedColour kNamedColours[] = {
    {"red", {255, 0, 0, 0}},       {"green", {0, 255, 0, 0}},   {"blue", {0, 0, 255, 0}},
    {"yellow", {255, 255, 100, 0}}, {"cyan", {0, 255, 255, 0}},  {"magenta", {255, 0, 255, 0}},
    {"black", {0, 0, 0, 0}},       {"white", {255, 255, 255, 0}},
};

uint8 HexComponent(const char* text, size_t length, size_t from)
{
  if (from >= length)
    return 0;
  // Copies at most four digits and keeps the fifth byte zero, so strtoul stops before the next
  // component. A parameter that ends too early gives 0.
  char digits[5] = {0, 0, 0, 0, 0};
  memcpy(digits, text + from, length - from < 4 ? length - from : 4);
  // Undoes the writer's multiplication by 255: fe01 is 65025 and gives 255. The largest value,
  // ffff, gives 257 and is capped.
  unsigned long value = strtoul(digits, nullptr, 16) / 255;
  return uint8(value > 255 ? 255 : value);
}

void Bump(int8* counter)
{
  // Stops at the int8 maximum, so a long row of size tags cannot wrap the counter to a negative
  // number.
  if (*counter < 127)
    (*counter)++;
}

}  // namespace

bool parlec_enriched_colour(const char* parameter, rgb_color* colour)
{
  for (const NamedColour& named : kNamedColours)
    if (strcmp(parameter, named.name) == 0) {
      *colour = named.value;
      return true;
    }
  // Without a comma the parameter is an unknown name and `colour` stays as it was. Names must
  // match in lower case.
  if (strchr(parameter, ',') == nullptr)
    return false;
  size_t length = strlen(parameter);
  // The components sit at fixed places, 0, 5 and 10, as in "rrrr,gggg,bbbb"; the commas themselves
  // are not searched for.
  colour->red = HexComponent(parameter, length, 0);
  colour->green = HexComponent(parameter, length, 5);
  colour->blue = HexComponent(parameter, length, 10);
  return true;
}

// A span starts at an opening tag, gathers the styles of the tags nested in it, and takes its end
// from the first closing tag. "<bold>Hi</bold> x" gives the text "Hi x\n" and one bold span, 6 to
// 9 in the source and 0 to 2 in the plain text. New spans are added to those already in `spans`.
void parlec_read_enriched(const char* source, int32 length, rgb_color text_color, String* out,
                          std::vector<ParlecTextViewEnrichedTextStructure>* spans)
{
  std::string text;
  text.reserve(size_t(length > 0 ? length : 0) + 1);
  std::vector<ParlecTextViewEnrichedTextStructure>& list = *spans;
  bool collecting = false;
  ParlecTextViewEnrichedTextStructure span(text_color);
  int32 debut = -1, fin = -1, debut_nouveau = -1, fin_nouveau = -1;
  int32 open = 0;
  int32 param_depth = 0;
  int32 nofill_depth = 0;
  int32 waiting_feeds = 0;
  bool param_is_colour = false;
  std::string parameter;

  auto finish = [&]() {
    span.debut = debut;
    span.fin = fin;
    span.debut_nouveau = debut_nouveau;
    span.fin_nouveau = fin_nouveau;
    list.push_back(span);
    collecting = false;
  };
  auto start_span = [&]() {
    debut = fin = debut_nouveau = fin_nouveau = -1;
    span = ParlecTextViewEnrichedTextStructure(text_color);
    collecting = true;
  };

  int32 i = 0;
  while (i < length && source[i] != 0) {
    char c = source[i];
    if (c != '<') {
      // Ordinary text after the last open tag was closed ends the span. One that never got both a
      // start and an end is dropped.
      if (open == 0 && collecting) {
        if (debut == -1 || fin == -1) {
          collecting = false;
        } else {
          finish();
        }
      }
      if (param_depth > 0) {
        parameter += c;
      } else if (c == '\n' && nofill_depth <= 0) {
        // Outside nofill a single line feed becomes a space and a row of them loses one: "a\nb"
        // reads as "a b", "a\n\nb" as "a\nb".
        waiting_feeds++;
        if (waiting_feeds >= 2)
          text += '\n';
      } else {
        if (waiting_feeds == 1)
          text += ' ';
        waiting_feeds = 0;
        text += c;
      }
      i++;
      continue;
    }
    waiting_feeds = 0;
    // A doubled '<' stands for one literal character; inside a parameter it is skipped.
    if (i + 1 < length && source[i + 1] == '<') {
      if (param_depth <= 0)
        text += '<';
      i += 2;
      continue;
    }
    if (!collecting) {
      // A tag that directly follows a finished span, as in "</bold><italic>", has no text between
      // to close it, so the old span is stored here before the new one starts.
      start_span();
    } else if (open == 0 && debut != -1 && fin != -1) {
      finish();
      start_span();
    }
    const int32 name_offset = i + 1;
    int32 name_end = name_offset;
    while (name_end < length && source[name_end] != 0 && source[name_end] != '>')
      name_end++;
    std::string name;
    // Takes at most 61 characters of the name, in lower case and without line breaks; the scan
    // still resumes after the '>'. A tag that is never closed swallows the rest of the source.
    for (int32 k = name_offset; k < name_end && k < name_offset + 61; k++) {
      char n = source[k];
      if (n == '\n' || n == '\r')
        continue;
      name += (n >= 'A' && n <= 'Z') ? char(n - 'A' + 'a') : n;
    }
    const bool closed = name_end < length && source[name_end] == '>';
    i = closed ? name_end + 1 : name_end;
    // The depth is tested before this tag changes it. So "<param>" moves the start past itself,
    // while "</param>" is still inside and does not set the end; in
    // "<color><param>red</param>Hi</color>" the span covers just "Hi".
    if (param_depth <= 0) {
      if (name.empty() || name[0] != '/') {
        debut = i;
        debut_nouveau = int32(text.size());
      } else if (fin == -1) {
        fin = name_offset;
        fin_nouveau = int32(text.size());
      }
    }
    if (name == "param") {
      param_depth++;
      open++;
      continue;
    }
    if (name == "nofill") {
      nofill_depth++;
      open++;
      param_is_colour = false;
    } else if (name == "bold") {
      span.bold = true;
      open++;
      param_is_colour = false;
    } else if (name == "italic") {
      span.italic = true;
      open++;
      param_is_colour = false;
    } else if (name == "bold italic") {
      span.bold = span.italic = true;
      open++;
      param_is_colour = false;
    } else if (name == "color") {
      span.color = true;
      open++;
      // Marks the next parameter as a colour. The other known commands clear it, so the parameter
      // of another command is collected but not read as one.
      param_is_colour = true;
    } else if (name == "smaller") {
      Bump(&span.smaller);
      open++;
      param_is_colour = false;
    } else if (name == "bigger") {
      Bump(&span.bigger);
      open++;
      param_is_colour = false;
    } else if (name == "/param") {
      if (param_is_colour)
        parlec_enriched_colour(parameter.c_str(), &span.colour);
      parameter.clear();
      param_depth--;
      open--;
      param_is_colour = false;
    } else if (name == "/nofill") {
      nofill_depth--;
      open--;
      param_is_colour = false;
    } else if (name == "/bold" || name == "/italic" || name == "/bold italic" || name == "/color" ||
               name == "/smaller" || name == "/bigger") {
      // Closing tags are only counted, not matched against the tag that opened them.
      open--;
      param_is_colour = false;
    }
  }
  // Stores a span that ran up to the end of the source; one whose closing tag never came is left
  // out.
  if (collecting && debut_nouveau != -1 && fin_nouveau != -1)
    finish();
  text += '\n';
  out->Set(text.data(), uint32(text.size()));
}

namespace {

std::string Wrap(const std::string& text, const char* open, const char* close, int32 times)
{
  std::string result;
  for (int32 k = 0; k < times; k++)
    result += open;
  result += text;
  for (int32 k = 0; k < times; k++)
    result += close;
  return result;
}

bool SameColour(rgb_color a, rgb_color b)
{
  // Alpha is left out, since the named colours all carry 0 there and a run's colour may not.
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

void parlec_write_enriched(const std::vector<ParlecEnrichedRun>& runs,
                           const std::vector<rgb_color>& plain, String* out)
{
  std::string source;
  for (const ParlecEnrichedRun& run : runs) {
    std::string text;
    text.reserve(run.text.size());
    for (char c : run.text) {
      text += c;
      // Doubled before the tags are put around the text, so the tags' own '<' stays single, as the
      // reader expects.
      if (c == '<')
        text += '<';
    }
    if (run.font_differs) {
      // Two points of size make one tag, rounded toward zero: a difference of 4 gives two
      // "<bigger>", -3 one "<smaller>" and 1 none.
      int32 steps = int32(run.size_difference) / 2;
      if (steps > 0)
        text = Wrap(text, "<bigger>", "</bigger>", steps);
      else if (steps < 0)
        text = Wrap(text, "<smaller>", "</smaller>", -steps);
      if (strcasecmp(run.style.c_str(), "bold") == 0)
        text = Wrap(text, "<bold>", "</bold>", 1);
      else if (strcasecmp(run.style.c_str(), "italic") == 0)
        text = Wrap(text, "<italic>", "</italic>", 1);
      else if (strcasecmp(run.style.c_str(), "bold italic") == 0)
        text = Wrap(text, "<bold italic>", "</bold italic>", 1);
    }
    bool is_plain = false;
    // Colours in `plain` are written without a tag, so the reader gives that text no colour of its
    // own.
    for (rgb_color colour : plain)
      if (SameColour(colour, run.colour))
        is_plain = true;
    if (!is_plain) {
      const char* opening = nullptr;
      for (const NamedColour& named : kNamedColours)
        if (opening == nullptr && SameColour(named.value, run.colour))
          opening = named.name;
      std::string head;
      if (opening != nullptr) {
        head = std::string("<color><param>") + opening + "</param>";
      } else {
        char buffer[64];
        // Each component is scaled by 255 and always fills four digits, which keeps the others at
        // the places the reader expects: 128 becomes 7f80, and 32640 / 255 is 128 again.
        snprintf(buffer, sizeof(buffer), "<color><param>%4.4lx,%4.4lx,%4.4lx</param>",
                 (unsigned long)(run.colour.red * 255), (unsigned long)(run.colour.green * 255),
                 (unsigned long)(run.colour.blue * 255));
        head = buffer;
      }
      // The colour goes outside the style and size tags, so its parameter comes before them.
      text = head + text + "</color>";
    }
    source += text;
  }
  std::string doubled;
  doubled.reserve(source.size() + source.size() / 8);
  // The reader turns a lone line feed into a space, so each one is written twice: "a\nb" goes out
  // as "a\n\nb" and is read back as "a\nb".
  for (char c : source) {
    doubled += c;
    if (c == '\n')
      doubled += '\n';
  }
  out->Set(doubled.data(), uint32(doubled.size()));
}
