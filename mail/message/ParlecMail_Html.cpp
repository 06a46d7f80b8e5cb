// The enriched and HTML text parts of a message: which part they are, and an
// HTML part written as a file for a browser with the pictures it links by
// "cid:" extracted beside it.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecHtmlText.h"
#include "ParlecMail.h"
#include "ParlecTempFiles.h"
#include "Path.h"
#include "PathMapping.h"
#include "Roster.h"

namespace {

// Keeps the sender's HTML from running scripts or reaching out when a
// browser shows it from a local file.
const char kPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'none'; "
    "object-src 'none'; frame-src 'none'; form-action 'none'\">\n";

}  // namespace

namespace {

// Returns the first text part whose type contains the wanted one, so parameters after the type or
// a different case don't matter. The index counts all parts, as get_content_bloc expects, not only
// the text ones.
int32 FindTextPart(ParlecMail* mail, const char* type)
{
  int32 count = mail->compte_content_bloc();
  BMessage* cache = mail->get_structure_pt();
  if (cache == nullptr)
    return -1;
  for (int32 i = 0; i < count; i++) {
    ParlecMailBloc bloc;
    bloc.setup_bloc(cache, i);
    if (bloc.kind == kParlecTextBloc && strcasestr(bloc.content_type.Text(), type) != nullptr)
      return i;
  }
  return -1;
}

}  // namespace

// Despite the name this returns an index, and -1 when there is no such part. Compare it with -1: 0
// is a valid part and would read as false.
int32 ParlecMail::is_enriched_text() { return FindTextPart(this, "text/enriched"); }

// Same result as is_enriched_text, and the index can go straight to WriteHtml.
int32 ParlecMail::is_html() { return FindTextPart(this, "text/html"); }

// Writes the page into the private folder, then extracts the linked pictures next to it. The page
// text is changed first so that its picture links become plain file names, and path is set only
// once the page is complete on disk.
bool ParlecMail::WriteHtml(int32 index, const char* base, bool whole, const char* /*caller*/,
                           BPath* path, uint32* charset)
{
  *charset = 0xFFFFFFFFu;
  String text;
  if (!get_content_bloc(index, &text, charset, true)) {
    return false;
  }
  std::string html(text.Text(), text.Length());
  // Only the colon is replaced, so the length stays the same and the change can be made in place.
  // "cid:pic1" becomes "cid_pic1", the name under which that picture is extracted below. Every
  // occurrence is changed, also one in the visible text.
  for (size_t at = 0; at + 4 <= html.size(); at++) {
    if (strncasecmp(html.c_str() + at, "cid:", 4) == 0) {
      html[at + 3] = '_';
    }
  }
  // When whole is false the last byte is dropped; export_as_html and view_as_html both pass true
  // to keep it.
  if (!whole && !html.empty())
    html.pop_back();
  std::string folder, file;
  if (!parlec_private_temp_folder(&folder) || !parlec_create_exclusive(folder, base, &file))
    return false;
  // The policy goes into the page's head (a browser reads it nowhere
  // else), or before everything when the page has none.
  std::string page = html;
  // The byte after "<head" is checked so that "<header>" isn't taken for the head. In
  // "<html><head><title>" the tag starts at 6 and its '>' is at 11, so the policy goes in at 12. A
  // head tag without a '>' leaves the result unset, and the policy goes to the front.
  size_t head = std::string::npos;
  for (size_t at = 0; at + 5 <= page.size() && head == std::string::npos; at++)
    if (strncasecmp(page.c_str() + at, "<head", 5) == 0 &&
        (at + 5 == page.size() || page[at + 5] == '>' || isspace((unsigned char)page[at + 5])))
      head = page.find('>', at);
  if (head != std::string::npos)
    page.insert(head + 1, kPolicy);
  else
    page.insert(0, kPolicy);
  BFile out(file.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
  if (out.InitCheck() != B_OK || out.Write(page.data(), page.size()) != (ssize_t)page.size()) {
    // A page that was only partly written is removed rather than left for a browser.
    BEntry(file.c_str()).Remove();
    return false;
  }
  // The pictures the page links by "cid_<id>", beside it.
  int32 count = compte_mail_enclosures();
  entry_ref folder_ref;
  BEntry(folder.c_str()).GetRef(&folder_ref);
  for (int32 k = 0; k < count; k++) {
    ParlecMailBloc bloc;
    // Without a content id no link can name the part, so it isn't extracted. The index k counts
    // attached parts, the same numbering extract_mail_enclosures uses.
    if (!FindAttachedPart(k, &bloc) || bloc.content_id.Length() == 0)
      continue;
    std::string name = std::string("cid_") + bloc.content_id.Text();
    // A picture of the same name from an earlier page is replaced by this
    // message's own: only files of the private folder are touched.
    String clean = candidate_name(name.c_str(), 1);
    BEntry(((folder + "/") + clean.Text()).c_str()).Remove();
    String extracted;
    // The result isn't tested: a picture that can't be extracted is missing from the page, but the
    // page is still shown.
    extract_mail_enclosures(&folder_ref, name.c_str(), &extracted, k);
  }
  path->SetTo(file.c_str());
  return true;
}

// The file is written anew on each call, and the reference points into the private folder. A false
// result can also mean that the page was written but no reference to it could be made.
bool ParlecMail::export_as_html(int32 index, entry_ref* file, uint32* charset)
{
  BPath path;
  // The whole page: a page one byte short would lose its last character.
  if (!WriteHtml(index, kParlecExportPage, true, "export_as_html", &path, charset))
    return false;
  BEntry entry(path.Path());
  return entry.GetRef(file) == B_OK;
}

bool ParlecMail::view_as_html(int32 index)
{
  BPath path;
  // Needed only because WriteHtml reports the charset; it isn't used for viewing.
  uint32 charset;
  if (!WriteHtml(index, kParlecViewPage, true, "view_as_html", &path, &charset))
    return false;
  // The browser needs the path as the host system knows it, so the mapped path is translated
  // before it goes into the address.
  std::string address = "file://" + PathMapping::ToReal(path.Path());
  const char* args[] = {address.c_str()};
  // The outcome of the launch isn't looked at: true means that the page was written, not that a
  // browser opened.
  be_roster->Launch("text/html", 1, args);
  return true;
}

// The readable text of an HTML part.

namespace {

// The character of a named reference, for the names mail writers use.
const struct {
  // Written without '&' and ';' and compared with case, since "Eacute" and "eacute" are different
  // letters.
  const char* name;
  unsigned code;
} kEntities[] = {
    {"amp", '&'},      {"lt", '<'},         {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},      {"reg", 0xAE},      {"trade", 0x2122},  {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013},   {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"laquo", 0xAB},     {"raquo", 0xBB},    {"bull", 0x2022},   {"middot", 0xB7},
    {"euro", 0x20AC},  {"pound", 0xA3},     {"yen", 0xA5},      {"cent", 0xA2},     {"sect", 0xA7},
    {"deg", 0xB0},     {"times", 0xD7},     {"divide", 0xF7},   {"shy", 0xAD},      {"iexcl", 0xA1},
    {"iquest", 0xBF},  {"szlig", 0xDF},     {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},
    {"Atilde", 0xC3},  {"Auml", 0xC4},      {"Aring", 0xC5},    {"AElig", 0xC6},    {"Ccedil", 0xC7},
    {"Egrave", 0xC8},  {"Eacute", 0xC9},    {"Ecirc", 0xCA},    {"Euml", 0xCB},     {"Igrave", 0xCC},
    {"Iacute", 0xCD},  {"Icirc", 0xCE},     {"Iuml", 0xCF},     {"Ntilde", 0xD1},   {"Ograve", 0xD2},
    {"Oacute", 0xD3},  {"Ocirc", 0xD4},     {"Otilde", 0xD5},   {"Ouml", 0xD6},     {"Oslash", 0xD8},
    {"Ugrave", 0xD9},  {"Uacute", 0xDA},    {"Ucirc", 0xDB},    {"Uuml", 0xDC},     {"Yacute", 0xDD},
    {"agrave", 0xE0},  {"aacute", 0xE1},    {"acirc", 0xE2},    {"atilde", 0xE3},   {"auml", 0xE4},
    {"aring", 0xE5},   {"aelig", 0xE6},     {"ccedil", 0xE7},   {"egrave", 0xE8},   {"eacute", 0xE9},
    {"ecirc", 0xEA},   {"euml", 0xEB},      {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},
    {"iuml", 0xEF},    {"ntilde", 0xF1},    {"ograve", 0xF2},   {"oacute", 0xF3},   {"ocirc", 0xF4},
    {"otilde", 0xF5},  {"ouml", 0xF6},      {"oslash", 0xF8},   {"ugrave", 0xF9},   {"uacute", 0xFA},
    {"ucirc", 0xFB},   {"uuml", 0xFC},      {"yacute", 0xFD},   {"yuml", 0xFF},     {"OElig", 0x152},
    {"oelig", 0x153},
};

// Zero, surrogates and values above 0x10FFFF have no valid UTF-8 form as text and become the
// replacement character. For 0xE9 the two bytes are C3 A9; for 0x20AC the three are E2 82 AC.
void AppendUtf8(std::string* out, unsigned code)
{
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    code = 0xFFFD;
  // The no-break space becomes an ordinary blank, so the trimming at line ends, which looks only
  // for ' ', catches it too.
  if (code == 0xA0)
    code = ' ';
  if (code < 0x80) {
    *out += char(code);
  } else if (code < 0x800) {
    *out += char(0xC0 | (code >> 6));
    *out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += char(0xE0 | (code >> 12));
    *out += char(0x80 | ((code >> 6) & 0x3F));
    *out += char(0x80 | (code & 0x3F));
  } else {
    *out += char(0xF0 | (code >> 18));
    *out += char(0x80 | ((code >> 12) & 0x3F));
    *out += char(0x80 | ((code >> 6) & 0x3F));
    *out += char(0x80 | (code & 0x3F));
  }
}

// Decodes the reference at html[at] ('&'); *length the bytes it took, 0
// when it is no reference (the '&' then stands for itself).
bool Reference(const std::string& html, size_t at, std::string* out, size_t* length)
{
  // The limit leaves at most 11 characters between '&' and ';', so a bare '&' in running text
  // isn't joined to a semicolon much further on.
  size_t semicolon = html.find(';', at + 1);
  if (semicolon == std::string::npos || semicolon - at > 12)
    return false;
  std::string name = html.substr(at + 1, semicolon - at - 1);
  *length = semicolon - at + 1;
  if (!name.empty() && name[0] == '#') {
    bool hexadecimal = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const char* digits = name.c_str() + (hexadecimal ? 2 : 1);
    // "&#;" and "&#x;" have no digits; strtoul would return 0 for them as if a number had been
    // read.
    if (*digits == 0)
      return false;
    char* end = nullptr;
    unsigned long code = strtoul(digits, &end, hexadecimal ? 16 : 10);
    // Anything left after the digits, as in "&#12z;", makes it no reference.
    if (end == nullptr || *end != 0)
      return false;
    // The range is checked before narrowing: where long has 64 bits, "&#x100000041;" would
    // otherwise shrink to 0x41 and come out as "A".
    AppendUtf8(out, code > 0x10FFFF ? 0xFFFD : unsigned(code));
    return true;
  }
  for (const auto& entity : kEntities)
    if (name == entity.name) {
      AppendUtf8(out, entity.code);
      return true;
    }
  return false;
}

// The tag's name in lower case, and whether it closes ("</p>").
std::string TagName(const std::string& tag, bool* closing)
{
  // The name ends at the first character that is not a letter, digit or '-', so "br/" gives "br"
  // and "h2" stays whole. A declaration such as "!DOCTYPE" gives an empty name, which matches no
  // tag.
  size_t i = 0;
  *closing = false;
  if (i < tag.size() && tag[i] == '/') {
    *closing = true;
    i++;
  }
  std::string name;
  while (i < tag.size() && (isalnum((unsigned char)tag[i]) || tag[i] == '-'))
    name += char(tolower((unsigned char)tag[i++]));
  return name;
}

// The value of an attribute of a tag ("href"), "" when it has none.
std::string Attribute(const std::string& tag, const char* wanted)
{
  const size_t length = strlen(wanted);
  for (size_t at = 0; at + length < tag.size(); at++) {
    // The name must open the tag text or follow a blank, so "data-href" isn't read as "href".
    // "hreflang" passes this test but is turned away below, where '=' has to come next.
    if (strncasecmp(tag.c_str() + at, wanted, length) != 0 || (at > 0 && !isspace((unsigned char)tag[at - 1])))
      continue;
    size_t i = at + length;
    while (i < tag.size() && isspace((unsigned char)tag[i]))
      i++;
    if (i >= tag.size() || tag[i] != '=')
      continue;
    i++;
    while (i < tag.size() && isspace((unsigned char)tag[i]))
      i++;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      // If the closing quote is missing, the value runs to the end of the tag.
      size_t end = tag.find(tag[i], i + 1);
      return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    size_t end = i;
    while (end < tag.size() && !isspace((unsigned char)tag[end]) && tag[end] != '>')
      end++;
    return tag.substr(i, end - i);
  }
  return "";
}

// Tags that begin and end a line of their own. The caller handles "li", "hr" and the table cells
// before it asks here, because they also write marks or blanks.
bool IsBlock(const std::string& name)
{
  static const char* const kBlocks[] = {"p",  "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol",
                                        "table", "tr", "blockquote", "pre", "address", "section",
                                        "article", "header", "footer", "center", "dl", "dt", "dd", "form"};
  for (const char* block : kBlocks)
    if (name == block)
      return true;
  return false;
}

}  // namespace

// Goes through the page once, turning tags into line breaks or marks and gathering runs of blanks
// into one. Blanks aren't written when met but noted in space, so those before a line break or at
// the start of a line vanish. A last pass tidies the line ends.
std::string parlec_html_text(const std::string& html)
{
  std::string out;
  bool space = false;  // a blank is owed before the next word
  // Depth of open "pre" tags; while above zero, blanks and line ends are kept as written.
  int pre = 0;
  std::string link;
  size_t link_start = 0;
  // Makes sure that out ends with at least the given number of line ends, adding only those that
  // lack. After "a\n", breaks(2) adds one, so "</p><p>" leaves a single blank line, not three.
  // Empty output counts as having enough, so the text doesn't start with blank lines.
  auto breaks = [&](int lines) {
    while (!out.empty() && out.back() == ' ')
      out.pop_back();
    int have = 0;
    for (size_t i = out.size(); i > 0 && out[i - 1] == '\n' && have < lines; i--)
      have++;
    if (out.empty())
      have = lines;
    for (; have < lines; have++)
      out += '\n';
    space = false;
  };
  // Writes a word, with the owed blank before it unless it starts the text or a line. Either way
  // the blank is settled.
  auto text = [&](const std::string& piece) {
    if (piece.empty())
      return;
    if (space && !out.empty() && out.back() != '\n')
      out += ' ';
    space = false;
    out += piece;
  };
  for (size_t i = 0; i < html.size();) {
    char c = html[i];
    if (c == '<') {
      if (html.compare(i, 4, "<!--") == 0) {
        size_t end = html.find("-->", i + 4);
        i = end == std::string::npos ? html.size() : end + 3;
        continue;
      }
      // With no '>' left, the rest is taken for a tag that was cut off and is dropped.
      size_t end = html.find('>', i + 1);
      if (end == std::string::npos)
        break;
      std::string tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      bool closing = false;
      std::string name = TagName(tag, &closing);
      if (!closing && (name == "script" || name == "style" || name == "head" || name == "title")) {
        // Their content is not text of the page.
        std::string close = "</" + name;
        // The end tag is sought in any case. If it is missing, at reaches the end of the page, the
        // search for '>' fails, and the rest is skipped.
        size_t at = i;
        for (; at < html.size(); at++)
          if (strncasecmp(html.c_str() + at, close.c_str(), close.size()) == 0)
            break;
        size_t after = html.find('>', at);
        i = after == std::string::npos ? html.size() : after + 1;
        continue;
      }
      if (name == "br") {
        // Written directly rather than through breaks, so that two in a row give an empty line.
        out += '\n';
        space = false;
      } else if (name == "li") {
        if (!closing) {
          breaks(1);
          out += "- ";
        }
      } else if (name == "hr") {
        breaks(1);
        out += "----";
        breaks(1);
      } else if (name == "td" || name == "th") {
        // Cells of a row are set apart by one blank: two cells "a" and "b" give "a b". The blank
        // owed after the last cell is dropped by the line break of the row's end.
        if (closing)
          space = true;
      } else if (name == "pre") {
        pre += closing ? -1 : 1;
        // A stray "</pre>" mustn't take the depth below zero, or the next "<pre>" would bring it
        // only to 0 and its layout would be lost.
        if (pre < 0)
          pre = 0;
        breaks(2);
      } else if (name == "a") {
        if (!closing) {
          link = Attribute(tag, "href");
          // Marks where the link's text begins in out, so that the closing tag can see what the
          // reader was shown.
          link_start = out.size();
        } else if (!link.empty()) {
          // The address follows its text unless the text shows it.
          std::string shown = out.substr(std::min(link_start, out.size()));
          // The text is searched for the address without "mailto:", since a mail link commonly
          // shows just that. Links that start with neither "http" nor "mailto:", such as anchors
          // within the page, are never written out.
          std::string address = link;
          if (address.compare(0, 7, "mailto:") == 0)
            address.erase(0, 7);
          if ((link.compare(0, 4, "http") == 0 || link.compare(0, 7, "mailto:") == 0) &&
              shown.find(address) == std::string::npos) {
            out += " <" + link + ">";
          }
          link.clear();
        }
      } else if (IsBlock(name)) {
        // Opening and closing tags both come here. Two line ends give a blank line around
        // paragraphs and headings; the test for 'h' also takes in "header". The other blocks only
        // start a new line.
        breaks(name == "p" || name == "blockquote" || name == "table" || name[0] == 'h' ? 2 : 1);
      }
      continue;
    }
    if (c == '&') {
      std::string decoded;
      size_t length = 0;
      if (Reference(html, i, &decoded, &length)) {
        // The decoded character goes straight to the output and isn't scanned again, so
        // "&lt;b&gt;" shows as "<b>" and doesn't act as a tag. A no-break space also counts as a
        // word here, so several in a row are kept.
        text(decoded);
        i += length;
        continue;
      }
    }
    if (pre == 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')) {
      space = true;
      i++;
      continue;
    }
    if (pre > 0 && c == '\r') {
      i++;
      continue;
    }
    if (pre > 0 && c == '\n') {
      out += '\n';
      i++;
      continue;
    }
    // Starts one past i, so at least one byte is taken each time. An '&' that was no reference is
    // written as itself, and the loop still moves on.
    size_t run = i + 1;
    while (run < html.size() && html[run] != '<' && html[run] != '&' &&
           (pre > 0 ? html[run] != '\n' && html[run] != '\r'
                    : !(html[run] == ' ' || html[run] == '\t' || html[run] == '\n' || html[run] == '\r' ||
                        html[run] == '\f')))
      run++;
    text(html.substr(i, run - i));
    i = run;
  }
  // No blank lines at either end, no blanks at the ends of lines.
  std::string result;
  // Removes the blanks that "br", "pre" text and no-break spaces can leave at the ends of lines.
  // Emptied lines keep their line end, so the spacing between paragraphs stays.
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    result += line;
    if (end == std::string::npos)
      break;
    result += '\n';
    start = end + 1;
  }
  // Blank lines at the start can still come from "br" or from "pre" text, which write their line
  // ends without asking breaks.
  while (!result.empty() && result[0] == '\n')
    result.erase(0, 1);
  while (!result.empty() && result.back() == '\n')
    result.pop_back();
  return result;
}
