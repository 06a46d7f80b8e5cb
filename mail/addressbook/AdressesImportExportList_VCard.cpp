// The vCard format of the import and export list: every card of a file is
// read, every record is written as one card after the other.
#include <strings.h>

#include <algorithm>
#include <cctype>

#include <cstdlib>
#include <cstring>

#include <libical/vcc.h>
#include <libical/vobject.h>

#include "AdressesImportExportList.h"
#include "private/ImportExportVCard.h"

namespace {

// Whether a line is "BEGIN:VCARD" or "END:VCARD" (any case, blanks around).
bool IsMark(const std::string& text, size_t from, size_t to, const char* mark)
{
  while (from < to && (text[from] == ' ' || text[from] == '\t'))
    from++;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
    to--;
  size_t length = strlen(mark);
  return to - from == length && strncasecmp(text.data() + from, mark, length) == 0;
}

// Whether a property holds binary data (pictures, sounds, keys): nothing
// stores it, and the parser's decoder of base64 blocks can loop for ever on
// damaged ones, so such properties never reach it.
bool IsBinary(const std::string& head)
{
  std::string upper = head;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z')
      c = (char)(c - 32);
  size_t end = upper.find_first_of(";:");
  std::string name = upper.substr(0, end);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos)
    name.erase(0, dot + 1);
  return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY" ||
         upper.find("ENCODING=B") != std::string::npos || upper.find("BASE64") != std::string::npos;
}

// Prepares a card for the parser: binary properties are left out (with
// their folded lines and, for 2.1 base64 blocks, the lines up to the blank
// one); quoted parameter values (TYPE="voice,home"), which the parser
// refuses, lose their quotes and the separators they held; an escaped
// semicolon, after which the parser drops the blanks ("Head\; Chief" became
// "Head;Chief"), becomes kEscapedSemicolon, which the record reads as ";".
std::string PrepareCard(const std::string& card)
{
  std::string out;
  out.reserve(card.size());
  bool skipping = false, block = false;
  for (size_t start = 0; start < card.size();) {
    size_t end = card.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = card.size();
    size_t next = end;
    if (next < card.size() && card[next] == '\r')
      next++;
    if (next < card.size() && card[next] == '\n' && (next == end || card[end] == '\r'))
      next++;
    if (next == end)
      next = end + 1;
    const bool folded = start < end && (card[start] == ' ' || card[start] == '\t');
    if (skipping) {
      if (folded || (block && start < end && card.find(':', start) >= end)) {
        start = next;
        continue;
      }
      skipping = false;
      if (block && start == end) {
        block = false;
        start = next;
        continue;
      }
      block = false;
    }
    size_t i = start;
    if (!folded && start < end) {
      // The name and parameters, up to the ':' outside quotes.
      size_t colon = start;
      for (bool quoted = false; colon < end && (quoted || card[colon] != ':'); colon++)
        if (card[colon] == '"')
          quoted = !quoted;
      std::string head = card.substr(start, colon - start);
      if (IsBinary(head)) {
        skipping = true;
        std::string upper = head;
        for (char& c : upper)
          c = (char)toupper((unsigned char)c);
        block = upper.find("BASE64") != std::string::npos;
        start = next;
        continue;
      }
      bool quoted = false;
      for (; i < colon; i++) {
        char c = card[i];
        if (c == '"')
          quoted = !quoted;
        else
          out += quoted && (c == ';' || c == ':') ? ',' : c;
      }
    }
    for (; i < end; i++) {
      if (card[i] == '\\' && i + 1 < end) {
        if (card[i + 1] == ';')
          out += parlec_vcard::kEscapedSemicolon;
        else
          out.append(card, i, 2);
        i++;
        continue;
      }
      out += card[i];
    }
    out.append(card, end, std::min(next, card.size()) - end);
    start = next;
  }
  return out;
}

// The parser's complaint about the end of every file, which is no fault.
bool Harmless(const std::string& error) { return error.empty() || error.find("pop on empty") != std::string::npos; }

}  // namespace

bool AdressesImportExportList::ReadVCards(Source* source)
{
  // Each card goes to the parser on its own, so that a damaged card costs
  // only itself: the parser gives nothing at all for a text with an error.
  const std::string& text = source->text;
  const size_t size = text.size();
  std::string problem;
  int32 cards = 0, depth = 0;
  size_t card_start = 0, card_line = 0, line = 0, start = 0;
  auto read_card = [&](size_t from, size_t to) {
    std::string error;
    std::string card_text = PrepareCard(text.substr(from, to - from));
    std::lock_guard<std::mutex> hold(parlec_vcard::parser_lock());
    VObject* list = parlec_vcard::parse(card_text.data(), card_text.size(), &error);
    bool any = false;
    for (VObject* card = list; card != nullptr; card = nextVObjectInList(card)) {
      const char* name = vObjectName(card);
      if (name == nullptr || strcasecmp(name, VCCardProp) != 0)
        continue;
      any = true;
      auto* record = new ImportExportAdresse;
      record->parse(card);
      Keep(record);
    }
    if (list != nullptr)
      cleanVObjects(list);
    if ((!any || !Harmless(error)) && problem.empty()) {
      for (char& c : error)
        if (c == '\n')
          c = ' ';
      problem = "the card at line " + std::to_string(card_line + 1) + " could not be read (" + error + ")";
    }
  };
  size_t i = 0;
  for (; i <= size; i++) {
    if (i < size && text[i] == 0) {
      if (problem.empty())
        problem = "reading stopped at line " + std::to_string(line + 1) + " (byte " + std::to_string(i + 1) +
                  "): the file holds a NUL byte";
      break;
    }
    if (i < size && text[i] != '\n' && text[i] != '\r')
      continue;
    // A line from start to i.
    if (IsMark(text, start, i, "BEGIN:VCARD")) {
      if (depth++ == 0) {
        card_start = start;
        card_line = line;
        cards++;
      }
    } else if (depth > 0 && IsMark(text, start, i, "END:VCARD")) {
      if (--depth == 0)
        read_card(card_start, i);
    }
    line++;
    if (i + 1 < size && text[i] == '\r' && text[i + 1] == '\n')
      i++;
    start = i + 1;
  }
  if (depth > 0 && problem.empty())
    problem = "the file ends inside the card at line " + std::to_string(card_line + 1);
  if (cards == 0 && problem.empty()) {
    std::string alert = "The file \"" + fFileName + "\" is not a vCard file: nothing was imported.";
    alerte(alert.c_str());
    return false;
  }
  if (!problem.empty()) {
    std::string alert = "Reading \"" + fFileName + "\": " + problem + ". " + std::to_string(CountItems()) +
                        " contacts were read from the other cards.";
    alerte(alert.c_str());
  }
  return true;
}

bool AdressesImportExportList::WriteVCards(std::string* out) const
{
  std::lock_guard<std::mutex> hold(parlec_vcard::parser_lock());
  for (int32 i = 0; i < CountItems(); i++) {
    VObject* card = newVObject(VCCardProp);
    Item(i)->write_data(card);
    int length = 0;
    char* written = writeMemVObject(nullptr, &length, card);
    if (written != nullptr) {
      out->append(written, strlen(written));
      free(written);
    }
    cleanVObject(card);
  }
  return true;
}
