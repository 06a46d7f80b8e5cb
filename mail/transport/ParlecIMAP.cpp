// The IMAP client: the opening chain, the mailbox commands, the fetches and
// the reply parser with its literals.
#include "ParlecIMAP.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "File.h"
#include "OS.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecMail.h"
#include "SocketIPS.h"

namespace {

// Runs one IMAP connection in blocking steps: start_connection, capability and login must succeed
// in that order, each moving the state on until it reaches 4, which the mailbox commands need.
// Commands leave through Send with the fixed tag "1", and attente gathers the reply through
// ReadReply into a list whose items are lines or literals. The parsers turn that list into counts,
// folders, summaries or header text, while message texts go to their files through callbacks as
// they arrive. Failures are kept as a code and a text, 20 standing for a connection that can no
// longer be read or written.
const char kSendError[] = "Error while sending data to a socket";
const char kReceiveError[] = "Error while receiving data from a socket";

// Gives ReadReply its lines and bytes, so that the parser itself knows no socket. The socket is
// borrowed and may be null: each read then fails, which attente reports as a receive error.
class SocketReader : public ParlecIMAPReader {
public:
  explicit SocketReader(SocketIPS* socket) : fSocket(socket) {}
  bool Line(String* line) override { return fSocket != nullptr && fSocket->RecvString(line, false); }
  bool Bytes(std::string* out, int64 count) override
  {
    return fSocket != nullptr && fSocket->RecvBytes(out, count);
  }

private:
  SocketIPS* fSocket;
};

bool StartsWith(const char* text, const char* start)
{
  return strncmp(text, start, strlen(start)) == 0;
}

// The size of a literal announced at the end of a line ("{n}" or "{n+}"),
// -1 when the line announces none, -2 when the size is too large.
int64 LiteralSize(const String& line)
{
  // For "BODY {310}" end stops on the closing brace at 9, start walks back to 6, and the digits
  // between them give 310.
  const char* text = line.Text();
  int32 length = static_cast<int32>(line.Length());
  // The shortest announcement is "{0}", three characters.
  if (length < 3 || text[length - 1] != '}')
    return -1;
  int32 end = length - 1;
  if (text[end - 1] == '+')
    end--;
  int32 start = end;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
    start--;
  if (start == end || start == 0 || text[start - 1] != '{')
    return -1;
  // The digits are counted before the sum is made, so a very long number cannot overflow it. Ten
  // digits still pass here and meet the bound below.
  if (end - start > 10)
    return -2;
  int64 size = 0;
  for (int32 i = start; i < end; i++)
    size = size * 10 + (text[i] - '0');
  return size > kParlecIMAPMaxLiteral ? -2 : size;
}

// Whether the line ends with the literal of the FETCH item `item`.
bool EndsWithLiteralOf(const std::string& text, const char* item)
{
  // The blank and brace after the name keep "RFC822" from matching "RFC822.HEADER {", and the test
  // before the name keeps it from matching the tail of a longer word.
  std::string wanted = std::string(item) + " {";
  size_t at = text.rfind(wanted);
  return at != std::string::npos && (at == 0 || text[at - 1] == ' ' || text[at - 1] == '(');
}

// A decimal number after leading blanks; 0 without digits.
int64 Decimal(const char* text)
{
  while (*text == ' ')
    text++;
  int64 value = 0;
  // Eighteen digits fit an int64 whatever they are; further digits are ignored.
  for (int digits = 0; *text >= '0' && *text <= '9' && digits < 18; text++, digits++)
    value = value * 10 + (*text - '0');
  return value;
}

std::string Quote(const std::string& text)
{
  // The text a"b becomes "a\"b". Line ends are copied as they are, so text that goes into a
  // command must pass Unsafe first.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

// A line end inside a name or password would end the command early and have the rest read as
// another one. The explicit length 3 is needed because the set itself holds a NUL, at which a
// plain C string would stop.
bool Unsafe(const std::string& text)
{
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Reads a quoted string at text[*pos] (the opening quote), unescaping;
// *pos moves past the closing quote (or to the end).
std::string Unquote(const std::string& text, size_t* pos)
{
  std::string out;
  size_t i = *pos + 1;
  // A backslash makes the next character literal, so an escaped quote does not end the string. A
  // lone backslash at the very end is kept.
  for (; i < text.size() && text[i] != '"'; i++) {
    if (text[i] == '\\' && i + 1 < text.size())
      i++;
    out += text[i];
  }
  *pos = i < text.size() ? i + 1 : i;
  return out;
}

}  // namespace

// --- The answer list ------------------------------------------------------------------

ParlecIMAPAnswerList::~ParlecIMAPAnswerList()
{
  // The list owns its strings: they must be deleted before the pointers to them are dropped.
  for (int32 i = 0; i < CountItems(); i++)
    delete Line(i);
  MakeEmpty();
}

void ParlecIMAPAnswerList::Append(String* line, bool literal)
{
  // Ownership of the line passes to the list. The line and its flag share one index, so whatever
  // adds or removes an item must do it in both.
  AddItem(line);
  fLiteral.push_back(literal);
}

bool ParlecIMAPAnswerList::IsLiteral(int32 index) const
{
  // An index out of range gives false, which lets callers ask about i + 1 on the last line.
  return index >= 0 && static_cast<size_t>(index) < fLiteral.size() && fLiteral[index];
}

void ParlecIMAPAnswerList::remove(int32 index)
{
  String* line = static_cast<String*>(RemoveItem(index));
  if (line == nullptr)
    return;
  // The flag goes with its line; otherwise the flags of all later items would be off by one.
  fLiteral.erase(fLiteral.begin() + index);
  delete line;
}

// Gives the index of the first item that holds the text, literals included, or -1.
int32 ParlecIMAPAnswerList::contient(const char* text) const
{
  for (int32 i = 0; i < CountItems(); i++) {
    if (Line(i)->Find(text, 0) >= 0)
      return i;
  }
  return -1;
}

void ParlecIMAPAnswerList::PrintToStream() const
{
  printf("ParlecIMAPAnswerList : %ld\n", static_cast<long>(CountItems()));
  for (int32 i = 0; i < CountItems(); i++) {
    char prefix[32];
    snprintf(prefix, sizeof prefix, "%ld : ", static_cast<long>(i));
    // A literal may be a whole message or binary data, so its length is printed in place of its
    // bytes.
    if (IsLiteral(i))
      printf("%s{literal of %lu bytes}\n", prefix, static_cast<unsigned long>(Line(i)->Length()));
    else
      printf("%s%s\n", prefix, Line(i)->Text());
  }
}

// --- The reply parser -----------------------------------------------------------------

int ParlecIMAP::ReadReply(ParlecIMAPReader* reader, const char* tag, ParlecIMAPAnswerList* lines, int64* bytes,
                          const char* streamed, const ParlecIMAPLiteralSink* sink,
                          const ParlecIMAPLiteralStart* start)
{
  // Returns 0 for a tagged OK, 1 for another tagged status, 2 when a read fails, 3 when the reply
  // is too large and 4 when the start or the sink refuses. Whatever was read before a failure
  // stays in the list, which the streaming code uses to finish its last answer.
  size_t tag_length = strlen(tag);
  // What the reply holds in memory, each line counted with what a line
  // costs besides its text, so that a flood of empty lines counts too.
  const int64 kLineCost = 128;
  int64 held = 0;
  for (;;) {
    auto* line = new String;
    if (!reader->Line(line)) {
      delete line;
      return 2;
    }
    *bytes += line->Length();
    held += line->Length() + kLineCost;
    lines->Append(line);
    // A literal's bytes, then the rest of the same line (which may end
    // with another literal).
    String* last = line;
    // One server line with a literal becomes three items: "* 1 FETCH (RFC822.HEADER {5}", the five
    // bytes, then ")". The loop goes on as long as the newest piece announces another literal.
    for (int64 size = LiteralSize(*last); size != -1; size = LiteralSize(*last)) {
      if (size < 0)
        return 3;
      // Streamed bytes count in *bytes but not in held, since they are not kept. Both the item's
      // name and a sink are needed for this path; otherwise the literal is kept in memory.
      if (sink != nullptr && streamed != nullptr && EndsWithLiteralOf(last->Text(), streamed)) {
        // The message's text goes to its file as it comes, a piece at a
        // time: its size does not matter to the memory.
        if (start != nullptr && !(*start)(*line, size))
          return 4;
        std::string piece;
        // A text of 150000 bytes comes in pieces of 65536, 65536 and 18928. A refusal by the sink
        // leaves the rest unread on the connection, so the caller cannot go on using it.
        for (int64 left = size; left > 0;) {
          int64 take = left < 64 * 1024 ? left : 64 * 1024;
          piece.clear();
          if (!reader->Bytes(&piece, take))
            return 2;
          if (!(*sink)(piece.data(), piece.size()))
            return 4;
          left -= take;
        }
        // An empty item takes the place of the streamed text, so that the list keeps its order of
        // line, literal, line for the parsers.
        lines->Append(new String, true);
      } else {
        // Tested before the reserve, so that an announced size alone cannot make the client
        // allocate beyond the bound.
        if (held + size > kParlecIMAPMaxReplyInMemory)
          return 3;
        std::string data;
        data.reserve(static_cast<size_t>(size));
        if (!reader->Bytes(&data, size))
          return 2;
        held += size + kLineCost;
        lines->Append(new String(data.data(), static_cast<uint32>(data.size())), true);
      }
      *bytes += size;
      last = new String;
      if (!reader->Line(last)) {
        delete last;
        return 2;
      }
      *bytes += last->Length();
      held += last->Length() + kLineCost;
      lines->Append(last);
    }
    if (held > kParlecIMAPMaxReplyInMemory)
      return 3;
    // The tag is looked for in the first piece of the line only. The text that follows a literal
    // sits in `last` and cannot be taken for the end of the reply.
    const char* text = line->Text();
    if (text[0] == '*')
      continue;
    // The tag must be followed by a blank or the line's end, or else tag "1" would match "10 OK".
    // Lines that are neither untagged nor tagged stay in the list and reading goes on.
    if (strncmp(text, tag, tag_length) != 0 || (text[tag_length] != ' ' && text[tag_length] != 0))
      continue;
    // The tagged reply: its status after the tag and the blank.
    uint32 skip = line->Length() > tag_length ? static_cast<uint32>(tag_length + 1) : line->Length();
    line->Set(text + skip, line->Length() - skip);
    // The tag is gone by now, so the last item of a complete reply starts with its status, for
    // example "NO Login failed". Any status other than OK counts as a refusal.
    return StartsWith(line->Text(), "OK") ? 0 : 1;
  }
}

void ParlecIMAP::ParseSelect(const ParlecIMAPAnswerList* lines, int32* exists, int32* recent, int32* unseen)
{
  // The numbers stand on different sides of their words: "* 23 EXISTS" is read before the word,
  // while "* OK [UNSEEN 8]" is read after it and gives 8, the number of the first unseen message.
  // A value the server does not send leaves the caller's variable as it was.
  for (int32 i = 0; i < lines->CountItems(); i++) {
    if (lines->IsLiteral(i) || !StartsWith(lines->Line(i)->Text(), "* "))
      continue;
    std::string text = lines->Line(i)->Text() + 2;
    size_t at;
    if ((at = text.find("EXISTS")) != std::string::npos) {
      *exists = static_cast<int32>(Decimal(text.substr(0, at).c_str()));
    } else if ((at = text.find("RECENT")) != std::string::npos && at > 0) {
      *recent = static_cast<int32>(Decimal(text.substr(0, at).c_str()));
    } else if ((at = text.find("UNSEEN")) != std::string::npos && at > 0) {
      *unseen = static_cast<int32>(Decimal(text.c_str() + at + 6));
    }
  }
}

namespace {

// FLAGS and RFC822.SIZE of one line of a FETCH reply, added to *flags and
// set in *size; whether either was there.
bool LineStatus(const std::string& text, int32* flags, int64* size)
{
  // From "FLAGS (\Seen \Flagged) RFC822.SIZE 2048" the flags gain 1 and 4, making 5, and the size
  // becomes 2048. Bits are only added, so the caller must start from 0. An empty flag list still
  // counts as found.
  bool found = false;
  size_t at = text.find("FLAGS (");
  if (at != std::string::npos) {
    size_t end = text.find(')', at);
    std::string list = text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    static const struct {
      const char* name;
      int32 bit;
    } kFlags[] = {{"\\Seen", 1}, {"\\Answered", 2}, {"\\Flagged", 4}, {"\\Deleted", 8}, {"\\Draft", 16}};
    for (const auto& flag : kFlags) {
      if (list.find(flag.name) != std::string::npos)
        *flags |= flag.bit;
    }
    found = true;
  }
  at = text.find("RFC822.SIZE ");
  if (at != std::string::npos) {
    *size = Decimal(text.c_str() + at + 12);
    found = true;
  }
  return found;
}


}  // namespace

bool ParlecIMAP::ParseFetchStatus(const ParlecIMAPAnswerList* lines, int32* flags, int64* size)
{
  // A server may answer OK without any FETCH line; the result is then false, and get_size and
  // get_status fail although the command was accepted.
  bool found = false;
  for (int32 i = 0; i < lines->CountItems(); i++) {
    if (lines->IsLiteral(i) || lines->Line(i)->Text()[0] != '*')
      continue;
    if (LineStatus(lines->Line(i)->Text(), flags, size))
      found = true;
  }
  return found;
}

namespace {

// One token of a parenthesised FETCH item: a list, a string (quoted, a
// literal or an atom such as NIL or a number).
struct Node {
  // A list fills `items` and leaves `text` empty; any other token does the reverse. Quotes are
  // dropped, so the atom NIL and the string "NIL" look alike.
  bool list = false;
  std::string text;
  std::vector<Node> items;
};

// Reads one token at *at; false at the end or on a close parenthesis.
bool ReadNode(const std::string& text, size_t* at, Node* node, int depth)
{
  while (*at < text.size() && text[*at] == ' ')
    (*at)++;
  // The close parenthesis is left in place: the call that opened the list sees the false, ends its
  // loop and steps past the parenthesis itself.
  if (*at >= text.size() || text[*at] == ')')
    return false;
  if (text[*at] == '(') {
    (*at)++;
    node->list = true;
    Node item;
    // The depth is bounded because each open parenthesis costs one level of recursion, and the
    // nesting is chosen by the server.
    while (depth < 64 && ReadNode(text, at, &item, depth + 1)) {
      node->items.push_back(std::move(item));
      // ReadNode only adds to the node it is given, so the moved-from item must be made new before
      // the next token.
      item = Node();
    }
    if (*at < text.size() && text[*at] == ')')
      (*at)++;
    return true;
  }
  if (text[*at] == '"') {
    (*at)++;
    // Inside quotes, blanks and parentheses are plain text. A string without its closing quote
    // runs to the end of the input.
    while (*at < text.size() && text[*at] != '"') {
      if (text[*at] == '\\' && *at + 1 < text.size())
        (*at)++;
      node->text += text[(*at)++];
    }
    if (*at < text.size())
      (*at)++;
    return true;
  }
  while (*at < text.size() && text[*at] != ' ' && text[*at] != '(' && text[*at] != ')')
    node->text += text[(*at)++];
  return true;
}

// Case is ignored because servers may write media types and parameter names in either case.
bool Same(const std::string& a, const char* b)
{
  return strcasecmp(a.c_str(), b) == 0;
}

// Whether a parameter list ("name" "value" ...) names a file.
bool NamesFile(const Node& params)
{
  if (!params.list)
    return false;
  // Names and values alternate, hence the step of two; a last name without a value is ignored. The
  // starred prefixes also catch encoded or split names such as "FILENAME*0".
  for (size_t i = 0; i + 1 < params.items.size(); i += 2) {
    const std::string& key = params.items[i].text;
    if (Same(key, "NAME") || Same(key, "FILENAME") || strncasecmp(key.c_str(), "NAME*", 5) == 0 ||
        strncasecmp(key.c_str(), "FILENAME*", 9) == 0)
      return true;
  }
  return false;
}

// Counts the leaf parts that are not text, plus the text parts that name a file. A multipart with
// a plain text body and a PDF gives 0 + 1 = 1. An enclosed message counts as one, and the parts
// inside it are not looked at.
int32 CountParts(const Node& body, int depth)
{
  if (!body.list || body.items.empty() || depth > 64)
    return 0;
  if (body.items[0].list) {
    // A multipart: its parts, up to the subtype; the extensions after it
    // (the parameters, disposition, language) are no parts.
    int32 count = 0;
    for (const Node& part : body.items) {
      if (!part.list)
        break;
      count += CountParts(part, depth + 1);
    }
    return count;
  }
  if (!Same(body.items[0].text, "TEXT"))
    return 1;
  // Items 0 to 2 of a single part are its type, subtype and parameter list, so an old-style "NAME"
  // parameter is found here.
  if (body.items.size() > 2 && NamesFile(body.items[2]))
    return 1;
  // A disposition (a list of a word and its parameters) naming a file.
  for (size_t i = 3; i < body.items.size(); i++) {
    const Node& item = body.items[i];
    // The disposition's place varies with the fields before it, so it is known by its shape: a
    // word and then a list, as in ("attachment" ("filename" "a.txt")).
    if (item.list && item.items.size() == 2 && !item.items[0].list && NamesFile(item.items[1]))
      return 1;
  }
  return 0;
}

}  // namespace

int32 ParlecIMAP::CountAttachments(const std::string& fetched)
{
  // Gives -1 when there is no readable structure, which callers can tell from 0, a message known
  // to have no attachment.
  size_t at = 0;
  for (;;) {
    at = fetched.find("BODYSTRUCTURE", at);
    if (at == std::string::npos)
      return -1;
    // The item's name stands after "(" or a blank, not inside a string.
    if (at == 0 || fetched[at - 1] == ' ' || fetched[at - 1] == '(')
      break;
    // 13 is the length of "BODYSTRUCTURE"; the search goes on after a match that is part of other
    // text.
    at += 13;
  }
  at += 13;
  Node body;
  if (!ReadNode(fetched, &at, &body, 0) || !body.list)
    return -1;
  return CountParts(body, 0);
}

void ParlecIMAP::ParseSummaries(const ParlecIMAPAnswerList* lines, std::vector<ParlecIMAPSummary>* summaries)
{
  // An untagged "* n FETCH (" line starts a message; the lines after its
  // literals, up to the next untagged line, continue it. Each message's
  // lines are also joined (a literal standing as an empty string) to read
  // its UID and BODYSTRUCTURE items.
  std::unordered_map<int64, size_t> listed;
  // Entry k here belongs to summary k. The index is computed from `current`, so the summaries must
  // be empty on entry, as fetch_summaries makes them.
  std::vector<std::string> joined;
  ParlecIMAPSummary* current = nullptr;
  for (int32 i = 0; i < lines->CountItems(); i++) {
    if (lines->IsLiteral(i)) {
      if (current != nullptr) {
        // The literal's "{n}" gives way to an empty string in its place.
        std::string& whole = joined[static_cast<size_t>(current - summaries->data())];
        // The text "RFC822.HEADER {310}" becomes "RFC822.HEADER """, so that ReadNode and the
        // searches below still see a complete item where the literal stood.
        size_t open = whole.rfind('{');
        if (!whole.empty() && whole.back() == '}' && open != std::string::npos)
          whole.erase(open);
        whole += "\"\"";
      }
      continue;
    }
    std::string text = lines->Line(i)->Text();
    if (text.rfind("* ", 0) == 0) {
      current = nullptr;
      size_t fetch = text.find(" FETCH (");
      // The earliest place for " FETCH (" is 3, after "* " and one digit.
      if (fetch == std::string::npos || fetch < 3)
        continue;
      int64 number = Decimal(text.substr(2, fetch - 2).c_str());
      if (number < 1 || number > INT32_MAX)
        continue;
      auto known = listed.find(number);
      // A server may send a second FETCH line for a message, with new flags for instance; it is
      // added to the summary already made.
      if (known != listed.end()) {
        current = &(*summaries)[known->second];
      } else {
        listed[number] = summaries->size();
        summaries->emplace_back();
        joined.emplace_back();
        // Growing the vector can move its elements, so the pointer is taken again after each
        // addition.
        current = &summaries->back();
        current->number = static_cast<int32>(number);
      }
      // The offset 7 keeps the open parenthesis, which the tests for an item's start rely on.
      joined[static_cast<size_t>(current - summaries->data())] += text.substr(fetch + 7);
    } else if (current == nullptr || text.rfind("1 ", 0) == 0) {
      continue;
    } else {
      joined[static_cast<size_t>(current - summaries->data())] += text;
    }
    // Done for continuation lines too, since the server may put the flags or the size after the
    // header's literal.
    if (LineStatus(text, &current->flags, &current->size))
      current->has_status = true;
    if (EndsWithLiteralOf(text, "RFC822.HEADER") && i + 1 < lines->CountItems() && lines->IsLiteral(i + 1)) {
      // A header sent twice for one message replaces the first instead of being added to it.
      current->header = "";
      HeaderLines(lines->Line(i + 1), &current->header);
      current->has_header = true;
    }
  }
  for (size_t k = 0; k < summaries->size(); k++) {
    const std::string& text = joined[k];
    for (size_t at = text.find("UID "); at != std::string::npos; at = text.find("UID ", at + 4)) {
      // Only a "UID " after a blank or an open parenthesis is an item's name, and the first such
      // one decides. A number of 0 or above 32 bits leaves the summary's uid as it was.
      if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '(') {
        int64 uid = Decimal(text.c_str() + at + 4);
        if (uid > 0 && uid <= UINT32_MAX)
          (*summaries)[k].uid = static_cast<uint32>(uid);
        break;
      }
    }
    (*summaries)[k].attachments = CountAttachments(text);
  }
}

bool ParlecIMAP::FetchedLiteral(const ParlecIMAPAnswerList* lines, const char* item, const String** literal)
{
  // The literal found still belongs to the list, so the pointer is good only as long as the list
  // lives and is not changed.
  for (int32 i = 0; i + 1 < lines->CountItems(); i++) {
    if (lines->IsLiteral(i) || !lines->IsLiteral(i + 1))
      continue;
    if (EndsWithLiteralOf(lines->Line(i)->Text(), item)) {
      *literal = lines->Line(i + 1);
      return true;
    }
  }
  return false;
}

void ParlecIMAP::HeaderLines(const String* literal, String* header)
{
  // Lines ending in CR LF, LF or CR all leave with CR LF, and the first empty line ends the
  // header. "A: 1\nB: 2\r\n\r\nx" adds "A: 1\r\nB: 2\r\n". The result is added to what the header
  // already holds.
  const char* text = literal->Text();
  uint32 length = literal->Length();
  uint32 start = 0;
  while (start < length) {
    uint32 end = start;
    while (end < length && text[end] != '\n' && text[end] != '\r')
      end++;
    if (end == start)
      break;
    *header += String(text + start, end - start);
    *header += "\r\n";
    if (end < length && text[end] == '\r')
      end++;
    if (end < length && text[end] == '\n')
      end++;
    start = end;
  }
}

void ParlecIMAP::ParseListing(const ParlecIMAPAnswerList* lines, ParlecIMAPFoldersList* folders, bool subscribed)
{
  for (int32 i = 0; i < lines->CountItems(); i++) {
    if (lines->IsLiteral(i) || lines->Line(i)->Text()[0] != '*')
      continue;
    String line = *lines->Line(i);
    int64 literal = LiteralSize(line);
    if (literal >= 0 && lines->IsLiteral(i + 1)) {
      // A name sent as a literal: the same line with the name quoted.
      std::string text(line.Text(), line.Length());
      size_t brace = text.rfind('{');
      if (brace != std::string::npos)
        text.erase(brace);
      // The line * LIST () "/" {5} followed by the literal Inbox becomes * LIST () "/" "Inbox",
      // which the name parser reads like any other.
      text += Quote(lines->Line(i + 1)->Text());
      line.Set(text.data(), static_cast<uint32>(text.size()));
    }
    String parent;
    int32 level = 0;
    // The call cuts the line down to the last part of the name, so line, parent and level together
    // give the place in the tree.
    bool folder = preparation_nom_dossier(&line, &parent, &level);
    // Deeper names are not mail folders a user keeps; the tree's searches
    // walk every level.
    if (level > kParlecIMAPMaxDepth)
      continue;
    folders->ajouter(line.Text(), parent.Text(), level, true, -1, folder ? 1 : 0, subscribed ? 1 : 0);
  }
}

bool ParlecIMAP::preparation_nom_dossier(String* line, String* parent, int32* level)
{
  *parent = "";
  *level = 0;
  // From * LIST () "/" "work/bills/" the trailing slash gives true, the level becomes 1, the
  // parent "work", and the line is left holding "bills".
  bool folder = false;
  std::string text = line->Text();
  size_t pos = 0;
  // The untagged mark and the keyword.
  if (text.compare(0, 2, "* ") == 0)
    pos = 2;
  while (pos < text.size() && text[pos] != ' ')
    pos++;
  if (pos < text.size())
    pos++;
  // The attribute list.
  if (pos < text.size() && text[pos] == '(') {
    size_t close = text.find(')', pos);
    // Without a closing parenthesis the position goes to the end and the name comes out empty.
    pos = close == std::string::npos ? text.size() : close + 1;
    if (pos < text.size() && text[pos] == ' ')
      pos++;
  }
  // The delimiter: quoted, or NIL.
  if (pos < text.size() && text[pos] == '"') {
    // The delimiter is read only to step past it; the levels below are split at "/".
    Unquote(text, &pos);
    if (pos < text.size() && text[pos] == ' ')
      pos++;
  } else if (text.compare(pos, 4, "NIL ") == 0) {
    pos += 4;
  }
  std::string name;
  if (pos < text.size() && text[pos] == '"')
    name = Unquote(text, &pos);
  else
    name = text.substr(pos);
  // A leading "~/" is taken off, and a lone "~" leaves an empty name.
  if (name.compare(0, 1, "~") == 0)
    name.erase(0, name.size() > 1 ? 2 : 1);
  if (!name.empty() && name.back() == '/') {
    name.pop_back();
    folder = true;
  }
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    // Counted after the trailing slash is gone: "a/b/c" gives level 2, parent "a/b" and name "c".
    for (char c : name)
      *level += c == '/' ? 1 : 0;
    *parent = name.substr(0, slash).c_str();
    name.erase(0, slash + 1);
  }
  line->Set(name.data(), static_cast<uint32>(name.size()));
  return folder;
}

// Quotes the name in place for use in a command. On false the name is unchanged and must not be
// sent, as it holds a line end or a NUL.
bool ParlecIMAP::ajuste_nom_dossier(String* name)
{
  std::string text(name->Text(), name->Length());
  if (Unsafe(text))
    return false;
  std::string quoted = Quote(text);
  name->Set(quoted.data(), static_cast<uint32>(quoted.size()));
  return true;
}

// --- The session ----------------------------------------------------------------------

ParlecIMAP::ParlecIMAP(const char* account_name) : account(account_name != nullptr ? account_name : "")
{
  error_text[0] = 0;
}

// The socket is closed without a LOGOUT, which the caller sends beforehand if it wants one.
ParlecIMAP::~ParlecIMAP()
{
  if (socket != nullptr) {
    socket->Close();
    delete socket;
  }
}

void ParlecIMAP::SetError(int32 code, const char* text)
{
  error_code = code;
  strncpy(error_text, text, sizeof error_text - 1);
  // strncpy writes no end mark when the text fills the buffer, so the last byte is set here;
  // longer texts are cut.
  error_text[sizeof error_text - 1] = 0;
}

// The caller's buffer must have room for all of error_text. A null pointer asks for the code
// alone.
int32 ParlecIMAP::erreur(char* text) const
{
  if (text != nullptr)
    strcpy(text, error_text);
  return error_code;
}

void ParlecIMAP::charge_parametres()
{
  if (liste_mail_accounts == nullptr)
    return;
  // The account's record belongs to the list, so its values are copied while the list is locked.
  // An unknown account leaves the fields as they are. This must run before start_connection, which
  // reads the host, port and timeout.
  liste_mail_accounts->Lock();
  ParlecMailAccountData* data = liste_mail_accounts->Find(account.Text());
  if (data != nullptr) {
    login_name = data->account;
    password = data->password;
    host = data->IMAP_server;
    port = data->IMAP_port;
    root = data->IMAP_root;
    timeout = data->timeout;
  }
  liste_mail_accounts->Unlock();
}

bool ParlecIMAP::Send(const std::string& line, const char* /*trace*/)
{
  // The line goes out as a C string and would be cut at a NUL, one more reason why names are
  // tested with Unsafe.
  if (socket == nullptr || socket->SendString(line.c_str()) <= 0) {
    SetError(20, kSendError);
    return false;
  }
  return true;
}

bool ParlecIMAP::attente(const char* tag, ParlecIMAPAnswerList* lines, bool /*statistics*/, const char* streamed,
                         const ParlecIMAPLiteralSink* sink, const ParlecIMAPLiteralStart* start)
{
  // Turns the result of ReadReply into an error code and text. The lines read stay with the caller
  // even after a failure.
  int64 bytes = 0;
  SocketReader reader(socket);
  int result = ReadReply(&reader, tag, lines, &bytes, streamed, sink, start);
  if (result == 2) {
    // A line over the socket's limit gets its own text, as it is not a failure of the network.
    if (socket != nullptr && socket->LineTooLong())
      SetError(20, socket->LimitText().c_str());
    else
      SetError(20, kReceiveError);
    return false;
  }
  if (result == 3) {
    // What is left of the reply cannot be read past: the connection ends.
    SetError(20, "The server sent a reply larger than the client accepts; the connection was closed.");
    if (socket != nullptr)
      socket->Close();
    return false;
  }
  if (result == 4) {
    SetError(9, "The message could not be written to its file.");
    // The rest of the message is still to come and would be read as the reply to the next command,
    // so the connection cannot be kept.
    if (socket != nullptr)
      socket->Close();
    return false;
  }
  // A refusal by the server sets no error here. Callers such as login and Listing see a code other
  // than 20 and put in their own text.
  if (result == 1)
    return false;
  return true;
}

bool ParlecIMAP::start_connection()
{
  // State 1 stays if connecting fails, so that capability and the steps after it refuse to run.
  // The same object can connect again: the former socket is closed and deleted first.
  state = 1;
  if (socket != nullptr) {
    socket->Close();
    delete socket;
  }
  // A new connection has no mailbox open; a name left here would make select send a close for it.
  selected = "";
  socket = new SocketIPS;
  socket->SetReceiveTimeout(timeout);
  // The port is kept in 16 bits: read unsigned, so that ports above 32767
  // work.
  if (socket->Connect(host.Text(), static_cast<uint16>(port)) != 0) {
    SetError(1, "Unable to reach the IMAP server");
    return false;
  }
  // The server speaks first. Its greeting is taken off the connection before any command is sent,
  // and its text is not examined.
  String greeting;
  if (!socket->RecvString(&greeting, false)) {
    SetError(20, kReceiveError);
    return false;
  }
  state = 2;
  SetError(0, "");
  return true;
}

bool ParlecIMAP::capability()
{
  if (state != 2)
    return false;
  if (!Send("1 CAPABILITY\r\n", "capability()"))
    return false;
  ParlecIMAPAnswerList lines;
  if (!attente("1", &lines, false))
    return false;
  // The extensions that change how messages are moved and expunged.
  for (int32 i = 0; i < lines.CountItems(); i++) {
    if (lines.IsLiteral(i) || !StartsWith(lines.Line(i)->Text(), "* CAPABILITY"))
      continue;
    // 12 is the length of "* CAPABILITY". The blanks at both ends let the first and last words
    // match as whole words, so " MOVE " is found at the end of the line but not inside a longer
    // word.
    std::string words = std::string(" ") + (lines.Line(i)->Text() + 12) + " ";
    for (char& c : words)
      c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    has_move = words.find(" MOVE ") != std::string::npos;
    has_uidplus = words.find(" UIDPLUS ") != std::string::npos;
  }
  SetError(0, "");
  state = 3;
  return true;
}

bool ParlecIMAP::login()
{
  if (state != 3)
    return false;
  std::string user(login_name.Text(), login_name.Length());
  std::string secret(password.Text(), password.Length());
  // This form of the command, without the password, is the one that may end up in the error text.
  std::string shown = "1 login " + Quote(user) + " ****\r\n";
  if (Unsafe(user) || Unsafe(secret)) {
    SetError(2, shown.c_str());
    return false;
  }
  if (!Send("1 login " + Quote(user) + " " + Quote(secret) + "\r\n", "login()"))
    return false;
  ParlecIMAPAnswerList lines;
  if (!attente("1", &lines, false)) {
    // A refusal keeps the server's answer (the tagged line's status and
    // text), which names no password.
    if (error_code != 20) {
      const int32 last = lines.CountItems() - 1;
      const bool answered = last >= 0 && !lines.IsLiteral(last) && lines.Line(last)->Length() > 0;
      SetError(2, answered ? lines.Line(last)->Text() : shown.c_str());
    }
    return false;
  }
  state = 4;
  SetError(0, "");
  return true;
}

// With the root "mail", the name "work" becomes "mail/work" in quotes, and "mail/work/" when a
// folder is meant. On false, *out is not set.
bool ParlecIMAP::FullName(const char* name, bool folder, std::string* out) const
{
  String full;
  if (root.Length() > 0) {
    full = root;
    full += "/";
  }
  full += name != nullptr ? name : "";
  if (folder)
    full += "/";
  if (!ajuste_nom_dossier(&full))
    return false;
  *out = full.Text();
  return true;
}

// The arguments go out as given, so names in them must already be quoted, as FullName leaves them.
bool ParlecIMAP::Simple(const char* word, const char* trace, const std::string& arguments)
{
  std::string line = std::string("1 ") + word + " " + arguments + "\r\n";
  if (!Send(line, (std::string(trace) + "()").c_str()))
    return false;
  ParlecIMAPAnswerList lines;
  if (!attente("1", &lines, false))
    return false;
  SetError(0, "");
  return true;
}

bool ParlecIMAP::subscribe(const char* name)
{
  std::string full;
  // The tests run from left to right, so nothing is sent before the login is done or when the name
  // cannot be quoted.
  return state == 4 && FullName(name, false, &full) && Simple("SUBSCRIBE", "subscribe", full);
}

bool ParlecIMAP::unsubscribe(const char* name)
{
  std::string full;
  return state == 4 && FullName(name, false, &full) && Simple("UNSUBSCRIBE", "unsubscribe", full);
}

bool ParlecIMAP::create_mailbox(const char* name)
{
  std::string full;
  return state == 4 && FullName(name, false, &full) && Simple("CREATE", "create_mailbox", full);
}

bool ParlecIMAP::create_folder(const char* name)
{
  std::string full;
  // The trailing slash tells the server that the name is meant to hold others, which is the only
  // difference from create_mailbox.
  return state == 4 && FullName(name, true, &full) && Simple("CREATE", "create_folder", full);
}

bool ParlecIMAP::rename_mailbox(const char* old_name, const char* new_name)
{
  std::string from;
  std::string to;
  // Both names are made ready before anything is sent.
  return state == 4 && FullName(old_name, false, &from) && FullName(new_name, false, &to) &&
         Simple("RENAME", "rename_mailbox", from + " " + to);
}

bool ParlecIMAP::delete_mailbox(const char* name)
{
  std::string full;
  return state == 4 && FullName(name, false, &full) && Simple("DELETE", "delete_mailbox", full);
}

bool ParlecIMAP::Listing(ParlecIMAPFoldersList* folders, bool subscribed)
{
  if (state != 4 || folders == nullptr)
    return false;
  std::string reference(root.Text(), root.Length());
  if (Unsafe(reference))
    return false;
  // LIST gets the root with a slash and LSUB without: for the root "mail" the commands are 1 LIST
  // "mail/" "*" and 1 LSUB "mail" "*".
  if (!subscribed && !reference.empty())
    reference += "/";
  // Emptied before the command is sent, so that after a failure the list holds no folders rather
  // than the former ones.
  folders->effacer_tout();
  const char* word = subscribed ? "LSUB" : "LIST";
  std::string line = std::string("1 ") + word + " " + Quote(reference) + " \"*\"\r\n";
  if (!Send(line, subscribed ? "lsub()" : "list()"))
    return false;
  ParlecIMAPAnswerList lines;
  if (!attente("1", &lines, !subscribed)) {
    // Code 20 already has its own text; a refusal shows the command that was refused.
    if (error_code != 20)
      SetError(2, line.c_str());
    return false;
  }
  ParseListing(&lines, folders, subscribed);
  SetError(0, "");
  return true;
}

bool ParlecIMAP::lsub(ParlecIMAPFoldersList* folders)
{
  return Listing(folders, true);
}

bool ParlecIMAP::list(ParlecIMAPFoldersList* folders)
{
  return Listing(folders, false);
}

bool ParlecIMAP::Open(const char* word, const char* name, int32* exists, int32* recent, int32* unseen)
{
  *recent = 0;
  *unseen = 0;
  if (state != 4)
    return false;
  // The name is quoted as it stands. The root is not put before it, unlike in the commands that go
  // through FullName.
  String quoted(name != nullptr ? name : "");
  if (!ajuste_nom_dossier(&quoted))
    return false;
  std::string line = std::string("1 ") + word + " " + quoted.Text() + "\r\n";
  bool is_select = strcmp(word, "SELECT") == 0;
  if (!Send(line, is_select ? "select()" : "examine()"))
    return false;
  ParlecIMAPAnswerList lines;
  if (!attente("1", &lines, false))
    return false;
  ParseSelect(&lines, exists, recent, unseen);
  // Set only once the server has accepted, since the UID commands, close and expunge take a
  // non-empty name as the sign of an open mailbox.
  selected = name;
  return true;
}

bool ParlecIMAP::select(const char* name, int32* exists, int32* recent, int32* unseen)
{
  // In IMAP, CLOSE also removes the messages flagged \Deleted when the mailbox was opened for
  // writing. Its result is not looked at: the new mailbox is asked for either way.
  if (selected.Length() > 0)
    close();
  return Open("SELECT", name, exists, recent, unseen);
}

bool ParlecIMAP::examine(const char* name, int32* exists, int32* recent, int32* unseen)
{
  // EXAMINE opens the mailbox read-only. No close is sent first, unlike in select.
  return Open("EXAMINE", name, exists, recent, unseen);
}

bool ParlecIMAP::Fetch(int32 number, const char* item, ParlecIMAPAnswerList* lines, const char* trace)
{
  // The item must be a short name, as a command longer than the buffer would lose its line end.
  // The number is the message's place in the open mailbox, not its unique id.
  char line[96];
  snprintf(line, sizeof line, "1 FETCH %ld %s\r\n", static_cast<long>(number), item);
  return Send(line, trace) && attente("1", lines, false);
}

bool ParlecIMAP::get_size(int32 number, int64* size)
{
  *size = 0;
  ParlecIMAPAnswerList lines;
  int32 flags = 0;
  // The flags are taken only because the parser needs somewhere to put them.
  return Fetch(number, "RFC822.SIZE", &lines, nullptr) && ParseFetchStatus(&lines, &flags, size);
}

bool ParlecIMAP::get_status(int32 number, int32* flags, int64* size)
{
  *flags = 0;
  *size = 0;
  ParlecIMAPAnswerList lines;
  // FAST is IMAP's short name for the flags, the internal date and the size.
  return Fetch(number, "FAST", &lines, "get_status()") && ParseFetchStatus(&lines, flags, size);
}

bool ParlecIMAP::fetch_header(int32 number, String* header)
{
  ParlecIMAPAnswerList lines;
  const String* literal = nullptr;
  if (!Fetch(number, "RFC822.HEADER", &lines, "fetch_header()") ||
      !FetchedLiteral(&lines, "RFC822.HEADER", &literal))
    return false;
  // The literal lives in `lines`, so it is copied out before the function returns.
  HeaderLines(literal, header);
  return true;
}

bool ParlecIMAP::fetch_summaries(int32 first, int32 last, std::vector<ParlecIMAPSummary>* summaries)
{
  summaries->clear();
  if (first < 1 || last < first)
    return false;
  char line[128];
  snprintf(line, sizeof line,
           "1 FETCH %ld:%ld (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE RFC822.HEADER)\r\n",
           static_cast<long>(first), static_cast<long>(last));
  // The whole reply, headers included, is held in memory here. A range too wide for the reply's
  // bound fails and closes the connection, so the caller must keep its ranges moderate.
  ParlecIMAPAnswerList lines;
  if (!Send(line, "fetch_summaries()") || !attente("1", &lines, false))
    return false;
  ParseSummaries(&lines, summaries);
  return true;
}

bool ParlecIMAP::get_content(int32 number, ParlecMail* mail)
{
  // The text goes straight to the end of the message's file, as it comes.
  bool whole = false;
  // A server may accept the command and send no text. `whole` then stays false, so the result
  // tells whether the message really arrived.
  return get_contents(number, number, [mail](int32) { return mail; },
                      [&whole](int32, ParlecMail*, bool done) { whole = done; }) &&
         whole;
}

namespace {

// The unique id an answer's lines give ("UID 7" as an item of the FETCH),
// 0 when they give none.
uint32 AnswerUid(const ParlecIMAPAnswerList* lines, int32 from, int32 to)
{
  // Looks through lines from `from` up to but not including `to`, passing over literals, so an id
  // given after the text is found as well.
  for (int32 i = from; i < to; i++) {
    if (lines->IsLiteral(i))
      continue;
    const std::string text = lines->Line(i)->Text();
    // A later untagged line is another answer.
    if (i > from && text.rfind("* ", 0) == 0)
      break;
    for (size_t at = text.find("UID "); at != std::string::npos; at = text.find("UID ", at + 4)) {
      if (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '(')) {
        int64 uid = Decimal(text.c_str() + at + 4);
        if (uid > 0 && uid <= UINT32_MAX)
          return static_cast<uint32>(uid);
      }
    }
  }
  return 0;
}

}  // namespace

bool ParlecIMAP::StreamTexts(const std::string& command, const char* trace, const TextOpen& open,
                             const TextFinished& finished)
{
  ParlecIMAPAnswerList lines;
  // The answer whose text is arriving or just arrived: its first line in
  // `lines`, its message, where its text goes, and the bytes still to come.
  // It is finished once its answer ended (at the next answer's text or the
  // end of the reply), when the lines after the text may have named its
  // unique id.
  int32 answer_at = -1;
  int32 number = 0;
  uint32 uid = 0;
  ParlecMail* mail = nullptr;
  BFile* file = nullptr;
  int64 offset = 0;
  int64 left = 0;
  // Tells `finished` about the open answer exactly once, and does nothing when none is open. Bytes
  // still missing in `left` make the text count as incomplete.
  auto end = [&](int32 to) {
    if (answer_at < 0)
      return;
    if (uid == 0 && left <= 0)
      uid = AnswerUid(&lines, answer_at, to);
    finished(number, uid, mail, left <= 0);
    answer_at = -1;
    mail = nullptr;
    file = nullptr;
  };
  ParlecIMAPLiteralStart start = [&](const String& answer, int64 size) {
    // The answer's first line is the last one listed: the lines before it
    // end the answer before.
    end(lines.CountItems() - 1);
    // "* n FETCH (": the number of the message the text belongs to.
    const char* text = answer.Text();
    const char* fetch = strstr(text, " FETCH (");
    int64 at = StartsWith(text, "* ") && fetch != nullptr ? Decimal(text + 2) : 0;
    // Refusing here makes ReadReply return 4, after which attente closes the connection.
    if (at < 1 || at > INT32_MAX)
      return false;
    answer_at = lines.CountItems() - 1;
    number = static_cast<int32>(at);
    // Only the first line has been read at this point, so 0 means that the id is not known yet,
    // not that there is none.
    uid = AnswerUid(&lines, answer_at, answer_at + 1);
    left = size;
    mail = nullptr;
    if (!open(number, uid, &mail)) {
      // A refused answer is closed at once, so `finished` is not called for it.
      answer_at = -1;
      return false;
    }
    file = mail != nullptr ? mail->get_bfile() : nullptr;
    // Writing starts at the message's present size, so the text is added after what its file
    // already holds.
    offset = mail != nullptr ? mail->get_size() : 0;
    return true;
  };
  ParlecIMAPLiteralSink sink = [&](const char* data, size_t size) {
    // When `open` gave no message, the text is read and dropped: it has to leave the connection
    // before the next answer can be read.
    if (mail != nullptr) {
      // A missing file or a short write, as on a full disk, ends the reply instead of leaving a
      // gap in the message.
      ssize_t written = file != nullptr ? file->WriteAt(offset, data, size) : -1;
      if (written < 0 || static_cast<size_t>(written) != size)
        return false;
      offset += static_cast<int64>(size);
    }
    left -= static_cast<int64>(size);
    return true;
  };
  // Only the literal of RFC822 is streamed; any other stays in `lines`.
  const bool done = Send(command, trace) && attente("1", &lines, false, "RFC822", &sink, &start);
  // After a reply read whole, its last line is the tagged one.
  end(done ? lines.CountItems() - 1 : lines.CountItems());
  return done;
}

// A reply keeps a few short lines per message in memory: ranges of a
// bounded size keep it far below the bound of a reply.
static const int64 kTextsPerFetch = 1000;

bool ParlecIMAP::get_contents(int32 first, int32 last, const std::function<ParlecMail*(int32 number)>& open,
                              const std::function<void(int32 number, ParlecMail* mail, bool whole)>& finished)
{
  if (first < 1 || last < first)
    return false;
  // The range 1 to 2500 is asked as 1:1000, 1001:2000 and 2001:2500. The 64-bit counter can step
  // past the highest int32 without overflowing.
  for (int64 from = first; from <= last; from += kTextsPerFetch) {
    const int64 to = std::min<int64>(last, from + kTextsPerFetch - 1);
    // One message is asked by its number alone.
    const std::string set = from == to ? std::to_string(from) : std::to_string(from) + ":" + std::to_string(to);
    // A text of no message in the range ends the reply.
    auto opened = [&](int32 number, uint32, ParlecMail** mail) {
      if (number < from || number > to)
        return false;
      *mail = open(number);
      return true;
    };
    auto told = [&](int32 number, uint32, ParlecMail* mail, bool whole) { finished(number, mail, whole); };
    // A failed batch ends the work, but the messages of earlier batches have already been told as
    // finished.
    if (!StreamTexts("1 FETCH " + set + " RFC822\r\n", "get_contents()", opened, told))
      return false;
  }
  // True means that the replies ended with OK; which messages came is known only from the calls to
  // `finished`.
  return true;
}

bool ParlecIMAP::uid_contents(const std::vector<uint32>& uids, const std::function<ParlecMail*(uint32 uid)>& open,
                              const std::function<void(uint32 uid, ParlecMail* mail, bool whole)>& finished)
{
  if (state != 4 || selected.Length() == 0)
    return false;
  std::vector<uint32> sorted = uids;
  // Zero stands for "no id" in the callbacks, so it cannot be asked for. The list must also be
  // sorted for the binary search below.
  sorted.erase(std::remove(sorted.begin(), sorted.end(), 0u), sorted.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.empty())
    return false;
  for (size_t from = 0; from < sorted.size(); from += kTextsPerFetch) {
    const size_t to = std::min(sorted.size(), from + static_cast<size_t>(kTextsPerFetch));
    const std::vector<uint32> batch(sorted.begin() + from, sorted.begin() + to);
    auto asked = [&batch](uint32 uid) { return std::binary_search(batch.begin(), batch.end(), uid); };
    // A text of a message not asked for ends the reply; one whose answer
    // names its unique id only after the text is taken, and told with the
    // id its answer gave (0 for none).
    auto opened = [&](int32, uint32 uid, ParlecMail** mail) {
      if (uid != 0 && !asked(uid))
        return false;
      *mail = open(uid);
      return true;
    };
    auto told = [&](int32, uint32 uid, ParlecMail* mail, bool whole) {
      // An id that became known only after the text and was not asked for is told as 0.
      finished(uid != 0 && asked(uid) ? uid : 0, mail, whole);
    };
    if (!StreamTexts("1 UID FETCH " + UidSet(batch) + " RFC822\r\n", "uid_contents()", opened, told))
      return false;
  }
  return true;
}

bool ParlecIMAP::OnSelected(const char* line, const char* trace)
{
  // With no mailbox open there is nothing to do, which counts as success with nothing sent.
  if (selected.Length() == 0)
    return true;
  ParlecIMAPAnswerList lines;
  return Send(line, trace) && attente("1", &lines, false);
}

bool ParlecIMAP::uid_content(uint32 uid, ParlecMail* mail)
{
  if (uid == 0)
    return false;
  bool whole = false;
  return uid_contents({uid}, [mail](uint32) { return mail; },
                      [&whole, uid](uint32 told, ParlecMail*, bool done) { whole = done && told == uid; }) &&
         whole;
}

// The ids 7, 3, 4, 0, 5, 4 become "3:5,7": zeros and doubles go and runs are joined, which keeps
// commands short. An empty result means there is nothing to ask for, and callers must not send it.
std::string ParlecIMAP::UidSet(std::vector<uint32> uids)
{
  uids.erase(std::remove(uids.begin(), uids.end(), 0u), uids.end());
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  std::string set;
  for (size_t i = 0; i < uids.size();) {
    size_t j = i;
    while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
      j++;
    if (!set.empty())
      set += ",";
    set += std::to_string(uids[i]);
    if (j > i)
      set += ":" + std::to_string(uids[j]);
    i = j + 1;
  }
  return set;
}

bool ParlecIMAP::UidCommand(const std::string& arguments, const char* trace)
{
  // Unique ids have a meaning only within the open mailbox, so one must be selected.
  if (state != 4 || selected.Length() == 0)
    return false;
  ParlecIMAPAnswerList lines;
  return Send("1 UID " + arguments + "\r\n", trace) && attente("1", &lines, false);
}

bool ParlecIMAP::uid_copy(const std::vector<uint32>& uids, const char* mailbox)
{
  String quoted(mailbox != nullptr ? mailbox : "");
  std::string set = UidSet(uids);
  if (set.empty() || !ajuste_nom_dossier(&quoted))
    return false;
  return UidCommand("COPY " + set + " " + quoted.Text(), "uid_copy()");
}

bool ParlecIMAP::uid_move(const std::vector<uint32>& uids, const char* mailbox)
{
  String quoted(mailbox != nullptr ? mailbox : "");
  std::string set = UidSet(uids);
  if (set.empty() || !ajuste_nom_dossier(&quoted))
    return false;
  if (has_move)
    return UidCommand("MOVE " + set + " " + quoted.Text(), "uid_move()");
  // Without MOVE the messages are copied first and deleted only once the server has accepted the
  // copy, so a refused copy leaves the originals in place.
  return uid_copy(uids, mailbox) && uid_delete(uids);
}

bool ParlecIMAP::uid_delete(const std::vector<uint32>& uids)
{
  std::string set = UidSet(uids);
  if (set.empty())
    return false;
  // With SILENT the server need not send the changed flags back for each message.
  if (!UidCommand("STORE " + set + " +FLAGS.SILENT (\\Deleted)", "uid_delete()"))
    return false;
  // UID EXPUNGE removes only the messages of the set, while the plain expunge below removes all
  // messages flagged \Deleted in the open mailbox.
  if (has_uidplus)
    return UidCommand("EXPUNGE " + set, "uid_delete()");
  return expunge();
}

bool ParlecIMAP::close()
{
  return OnSelected("1 close\r\n", "close()");
}

bool ParlecIMAP::expunge()
{
  return OnSelected("1 expunge\r\n", "expunge()");
}

bool ParlecIMAP::logout()
{
  if (!Send("1 LOGOUT\r\n", "logout() 1"))
    return false;
  String line;
  // One line of the answer is awaited, not the whole tagged reply, so no other command should
  // follow on this connection.
  if (socket == nullptr || !socket->RecvString(&line, false)) {
    SetError(20, kReceiveError);
    return false;
  }
  SetError(0, "");
  return true;
}
