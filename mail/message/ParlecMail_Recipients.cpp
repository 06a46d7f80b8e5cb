// The sender and recipient fields of a message (attributes holding
// comma-separated entries), their lists and counts, replacing the body, a
// news article's header, and saving a message as plain text.
#include <cstring>
#include <string>

#include "Directory.h"
#include "File.h"
#include "List.h"
#include "NodeInfo.h"
#include "ParlecGroupe.h"
#include "ParlecFile.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"

// Reads and writes the address fields as text attributes of the message, through lecture_chaine
// and ecriture_chaine. A field number selects the attribute: 1 to 3 are the direct recipients,
// adding 3 gives the matching group field, and 7 is the reply address; MAIL:from has no number and
// is reached by name. The list readers and counters start from that stored text and split it at
// commas. Setters for single fields raise fModified, while set leaves that to its caller. The rest
// replaces the message's content or copies its header and text blocks to another file.
const char* ParlecMail::FieldAttribute(int32 field)
{
  switch (field) {
    case 1: return "MAIL:to";
    case 2: return "cc";
    case 3: return "bcc";
    case 4: return "gto";
    case 5: return "gcc";
    case 6: return "gbcc";
    case 7: return "MAIL:reply";
    default: return nullptr;
  }
}

// Reading can also write: with clean on, a list that needed repair is stored again and the message
// becomes modified. The attribute and the field number must name the same field, since the read
// uses one and the write back uses the other.
bool ParlecMail::GetAddresses(const char* attribute, String* text, bool clean, int32 field)
{
  lecture_chaine(attribute, text);
  if (text->Length() == 0)
    return false;
  if (clean && text->nettoyage_adresse(false)) {
    // The clean-up had to repair commas: keep the repaired list.
    if (field == 3)
      set_bcc(text->Text(), false);
    else
      set(field, text->Text(), false);
    fModified = true;
  }
  // Tested a second time because the clean-up may have changed the text since the first test.
  return text->Length() > 0;
}

void ParlecMail::set_from(const char* text, bool append)
{
  ecriture_chaine("MAIL:from", text, append);
  fModified = true;
}

bool ParlecMail::get_from(String* text, bool bare)
{
  lecture_chaine("MAIL:from", text);
  if (text->Length() == 0)
    return false;
  // The result is decided before this cut, so true means that a sender was stored, not that
  // something is left after the cut.
  if (bare)
    text->coupure_email();
  return true;
}

void ParlecMail::set_reply_to(const char* text, bool append)
{
  ecriture_chaine("MAIL:reply", text, append);
  fModified = true;
}

bool ParlecMail::get_reply_to(String* text, bool bare)
{
  lecture_chaine("MAIL:reply", text);
  if (text->Length() == 0)
    return false;
  if (bare)
    text->coupure_email();
  return true;
}

bool ParlecMail::get_to(String* text, bool clean) { return GetAddresses("MAIL:to", text, clean, 1); }
bool ParlecMail::get_cc(String* text, bool clean) { return GetAddresses("cc", text, clean, 2); }
bool ParlecMail::get_bcc(String* text, bool clean) { return GetAddresses("bcc", text, clean, 3); }

// An unknown field number is ignored without a sign to the caller. fModified is not touched here,
// so a caller that needs the message marked does it itself, as set_to and the other setters do.
void ParlecMail::set(int32 field, const char* value, bool append)
{
  const char* attribute = FieldAttribute(field);
  if (attribute == nullptr)
    return;
  ecriture_chaine(attribute, value, append);
}

void ParlecMail::set_to(const char* value, bool append, bool separate)
{
  // The stored list matters only for the separating comma.
  String current;
  if (separate)
    lecture_chaine("MAIL:to", &current);
  String text(value != nullptr ? value : "");
  // The comma goes in front of the new value, and only when something is stored: adding "b" to a
  // stored "a" passes ",b" on, while an empty field gets plain "b".
  if (separate && current.Length() > 0)
    text = String(",") + text;
  set(1, text.Text(), append);
  fModified = true;
}

void ParlecMail::set_cc(const char* value, bool append, bool separate)
{
  // The stored list matters only for the separating comma.
  String current;
  if (separate)
    lecture_chaine("cc", &current);
  String text(value != nullptr ? value : "");
  if (separate && current.Length() > 0)
    text = String(",") + text;
  set(2, text.Text(), append);
  fModified = true;
}

void ParlecMail::set_bcc(const char* value, bool append)
{
  set(3, value, append);
  fModified = true;
}

void ParlecMail::set_group_to(const char* value, bool append)
{
  set(4, value, append);
  fModified = true;
}

void ParlecMail::set_group_cc(const char* value, bool append)
{
  set(5, value, append);
  fModified = true;
}

void ParlecMail::set_group_bcc(const char* value, bool append)
{
  set(6, value, append);
  fModified = true;
}

namespace {

// Calls back with each non-empty comma-separated entry of text.
template <typename Visit>
void ForEachEntry(const char* text, Visit visit)
{
  // The visitor gets a pointer into the text and a length, not a terminated string. In "a,,b," it
  // is called for "a" and "b" only: the empty middle entry has length 0, and after the last comma
  // p stands on the final NUL, which ends the loop.
  const char* p = text;
  while (*p != 0) {
    const char* comma = strchr(p, ',');
    size_t length = comma != nullptr ? (size_t)(comma - p) : strlen(p);
    if (length > 0)
      visit(p, length);
    if (comma == nullptr)
      break;
    p = comma + 1;
  }
}

}  // namespace

// Each entry is a new String that the caller must delete, as creer_MIME does. True says only that
// the stored text was not empty: a group field holding just "," gives true and an empty list.
bool ParlecMail::get(BList* list, int32 field, bool keep_spaces)
{
  list->MakeEmpty();
  const char* attribute = FieldAttribute(field);
  if (attribute == nullptr)
    return false;
  String value;
  // Only the direct recipient fields go through the repairing read; group names and the reply
  // address are taken as stored.
  if (field >= 1 && field <= 3)
    GetAddresses(attribute, &value, true, field);
  else
    lecture_chaine(attribute, &value);
  if (value.Length() == 0)
    return false;
  if (!keep_spaces)
    value.nettoyage(' ', false);
  ForEachEntry(value.Text(), [&](const char* entry, size_t length) {
    std::string piece(entry, length);
    // Only leading spaces go, so a group name such as " Sales Team" keeps its inner space.
    if (keep_spaces)
      piece.erase(0, piece.find_first_not_of(' ') == std::string::npos
                          ? piece.size()
                          : piece.find_first_not_of(' '));
    if (piece.empty())
      return;
    list->AddItem(new String(piece.c_str()));
  });
  return true;
}

// Splits only at commas outside double quotes, so that display names survive: "Sales, North" <a>,
// b gives two entries when the name is quoted. Group fields are refused, and the caller owns the
// Strings.
bool ParlecMail::get_named(BList* list, int32 field)
{
  list->MakeEmpty();
  const char* attribute = FieldAttribute(field);
  if (attribute == nullptr || (field > 3 && field != 7))
    return false;
  String value;
  lecture_chaine(attribute, &value);
  const char* text = value.Text();
  const uint32 length = value.Length();
  uint32 start = 0;
  bool quoted = false;
  // The loop runs one step past the last character: at i == length neither test below can skip, so
  // the last entry is closed even if a quote was left open.
  for (uint32 i = 0; i <= length; i++) {
    // Inside quotes a backslash takes the next character with it, so an escaped quote does not end
    // the quoted name.
    if (i < length && text[i] == '\\' && quoted && i + 1 < length) {
      i++;
      continue;
    }
    if (i < length && text[i] == '"')
      quoted = !quoted;
    if (i < length && (text[i] != ',' || quoted))
      continue;
    std::string entry(text + start, i - start);
    size_t first = entry.find_first_not_of(" \t");
    if (first != std::string::npos) {
      entry = entry.substr(first, entry.find_last_not_of(" \t") - first + 1);
      list->AddItem(new String(entry.c_str()));
    }
    start = i + 1;
  }
  return list->CountItems() > 0;
}

int32 ParlecMail::compte(int32 field)
{
  const char* attribute = FieldAttribute(field);
  if (attribute == nullptr)
    return 0;
  String value;
  lecture_chaine(attribute, &value);
  value.nettoyage(' ', false);
  int32 count = 0;
  ForEachEntry(value.Text(), [&](const char*, size_t) { count++; });
  return count;
}

// Counts people rather than entries: with two entries in cc and one group of five members in gcc,
// field 2 gives 2 + 5 = 7. Field 7 has no group counterpart, and the group fields themselves give
// 0.
int32 ParlecMail::compte_global(int32 field)
{
  if (field == 7)
    return compte(7);
  if (field < 1 || field > 3)
    return 0;
  int32 count = compte(field);
  String groups;
  lecture_chaine(FieldAttribute(field + 3), &groups);
  ForEachEntry(groups.Text(), [&](const char* entry, size_t length) {
    std::string name(entry, length);
    name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size()
                                                                   : name.find_first_not_of(' '));
    if (name.empty())
      return;
    ParlecGroupe group(name.c_str());
    // A group that reports an error adds nothing to the count.
    if (group.erreur() == 0)
      count += group.CountItems();
  });
  return count;
}

bool ParlecMail::set_content(const String* text, bool append)
{
  // Set before the write, so the message stays marked as modified even when the write fails.
  fModified = true;
  size_t length = strlen(text->Text());
  ssize_t written;
  if (append) {
    written = fFile->WriteAt((off_t)get_size(), text->Text(), length);
  } else {
    // The old content has to go first: 40 bytes written at offset 0 over a file of 100 would leave
    // the last 60 in place. SetSize is tried only when EmptyFile fails.
    if (!EmptyFile() && fFile->SetSize(0) != B_OK)
      return false;
    written = fFile->WriteAt(0, text->Text(), length);
  }
  // A short write counts as a failure, not only a negative result.
  return written >= 0 && (size_t)written == length;
}

void ParlecMail::set_header(const char* newsgroup, ParlecMailHeader* header, String* written)
{
  String text = news_header_text(newsgroup, header);
  set_content(&text, false);
  if (written != nullptr)
    *written = text;
}

// A field without a value gives no line at all instead of a bare name. The text ends right after
// the last header line, with no empty line to separate a body. The newsgroup may be null, but
// header must not be.
String ParlecMail::news_header_text(const char* newsgroup, const ParlecMailHeader* header)
{
  String text;
  auto line = [&text](const char* name, const String& value) {
    if (value.Length() == 0)
      return;
    text += name;
    text += value;
    text += "\r\n";
  };
  line("Newsgroups: ", String(newsgroup != nullptr ? newsgroup : ""));
  line("Subject: ", header->subject);
  line("From: ", header->from);
  line("Date: ", header->date);
  line("Message-ID: ", header->message_id);
  line("References: ", header->references);
  return text;
}

bool ParlecMail::save(BFile* out)
{
  if (out == nullptr)
    return false;
  String header;
  get_header(&header);
  // Line ends are reduced to a plain LF, as this copy is a text file and not mail on its way out.
  header.nettoyage('\r', false);
  header += "\n";
  out->Write(header.Text(), header.Length());
  if (fError != B_OK)
    return true;
  int32 count = compte_content_bloc();
  for (int32 i = 0; i < count; i++) {
    String text;
    uint32 charset = 0xFFFFFFFFu;
    // A block that cannot be fetched is passed over, and the ones after it are still written.
    if (get_content_bloc(i, &text, &charset, false))
      out->Write(text.Text(), text.Length());
  }
  return true;
}

bool ParlecMail::save(entry_ref folder, const char* name)
{
  BDirectory directory(&folder);
  if (directory.InitCheck() != B_OK)
    return false;
  String file_name = candidate_name(name, 1);
  // B_ERASE_FILE empties a file that already has this name, so none of its old text remains behind
  // a shorter message.
  BFile out(&directory, file_name.Text(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
  if (out.InitCheck() != B_OK)
    return false;
  BNodeInfo info(&out);
  info.SetType("text/plain");
  return save(&out);
}
