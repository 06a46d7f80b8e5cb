// The texts of a composer filled from a message: the introduction phrase
// above a quoted reply or forward, the subjects, the header block and the
// selection kept of each part.
#include <strings.h>
#include <time.h>

#include <cctype>
#include <cstring>
#include <string>

#include "List.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMailCodes.h"
#include "ParlecWriterFill.h"
#include "ParlecWriter_Window.h"
#include "Preferences.h"

namespace {

// The display name and the address of a "Name <address>" text.
void Split(const String& whole, String* name, String* address)
{
  String n, a;
  whole.coupure_addresse(&n, &a, false);
  // Either pointer may be null when the caller wants only the other half.
  if (name != nullptr)
    *name = n;
  if (address != nullptr)
    *address = a;
}

// Appends one header line per address of the list, the first after
// `label`, the others after 13 blanks; frees the entries.
void AddressLines(BList* list, const char* label, String* block)
{
  for (int32 i = 0; i < list->CountItems(); i++) {
    auto* entry = static_cast<String*>(list->ItemAt(i));
    *block += i == 0 ? label : "             ";
    *block += *entry;
    *block += "\n";
    delete entry;
  }
  // MakeEmpty drops the pointers but frees nothing, hence the delete above. The emptied list can
  // then serve for the next header field, and an empty list adds no line, not even its label.
  list->MakeEmpty();
}

}  // namespace

String parlec_prefixed_subject(const char* subject, const char* prefix)
{
  if (subject == nullptr)
    subject = "";
  // Only as many characters as the prefix has are compared. With "Re:", "RE: lunch" stays as it
  // is, while "Report" becomes "Re: Report".
  if (strncasecmp(subject, prefix, strlen(prefix)) == 0)
    return String(subject);
  return String(prefix) + " " + subject;
}

String parlec_stationery_subject(const char* stationery, const char* current)
{
  String subject(stationery);
  if (current != nullptr && current[0] != 0) {
    subject += " (Was ";
    subject += current;
    subject += ")";
  }
  return subject;
}

String parlec_header_block(ParlecMail* mail)
{
  String block;
  String value;
  if (mail->get_subject(&value) && value.Length() > 0)
    block += String("Subject  :   ") + value + "\n";
  value = "";
  if (mail->get_from(&value, false) && value.Length() > 0)
    block += String("From     :   ") + value + "\n";
  BList list;
  mail->get_reply_to(&list, false, true);
  AddressLines(&list, "Reply-To :   ", &block);
  mail->get_to(&list, false, true);
  AddressLines(&list, "To       :   ", &block);
  mail->get_cc(&list, false, true);
  AddressLines(&list, "Cc       :   ", &block);
  uint32 date = 0;
  if (mail->get_when(&date)) {
    time_t t = time_t(date);
    char text[64];
    if (ctime_r(&t, text) != nullptr) {
      size_t length = strlen(text);
      // ctime_r ends its text with a line end. It is cut because the rule below starts with one.
      if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = 0;
      block += String("Date     :   ") + text;
    }
  }
  // The first line end closes the Date line. Without a date it leaves an empty line above the
  // rule.
  block += "\n----------\n\n";
  return block;
}

void parlec_keep_selection(String* part, long start, long end)
{
  if (start == -1 && end == -1)
    return;
  const long length = long(part->Length());
  // Both ends are held to 0 and the length. For a part of 10 bytes, 4 and 20 become 4 and 10, and
  // bytes 4 to 9 are kept.
  start = start < 0 ? 0 : (start > length ? length : start);
  end = end < 0 ? 0 : (end > length ? length : end);
  if (start >= end) {
    *part = "";
    return;
  }
  // Keep counts its last position in. As start is below end here, end - 1 can't fall under 0 and
  // wrap in the unsigned cast.
  part->Keep(uint32(start), uint32(end - 1));
}

String parlec_forward_name(const char* name, const char* stamp)
{
  String cleaned(name != nullptr ? name : "");
  cleaned.Replace('*', '_');
  cleaned += stamp;
  return cleaned;
}

// Fills in the preference's pattern, kind 1 for a reply and 2 for a forward. With any other kind,
// a null argument or an empty pattern, `phrase` is left untouched.
void ParlecWriter_Window::genere_phrase(ParlecMail* mail, long kind_, String* phrase)
{
  if (preferences == nullptr || mail == nullptr || phrase == nullptr || (kind_ != 1 && kind_ != 2))
    return;
  const String& pattern = kind_ == 1 ? preferences->reply_phrase : preferences->forward_phrase;
  if (pattern.Length() == 0)
    return;
  // Values are put in as they are: the scan goes on after each.
  std::string out;
  const char* text = pattern.Text();
  const size_t length = pattern.Length();
  for (size_t at = 0; at < length; at++) {
    if (text[at] != '%') {
      out += text[at];
      continue;
    }
    // A lone '%' at the end of the pattern is dropped.
    if (at + 1 >= length)
      break;
    // The code letter is consumed here, and capitals work too. The cast matters because tolower is
    // undefined for negative values.
    const char code = char(tolower((unsigned char)text[++at]));
    String value;
    switch (code) {
      case 'd': value = parlec_message_date(mail); break;
      case 'e':
      case 'n': {
        String from;
        // With a sender named Ann, "%n wrote:" becomes "Ann wrote:" and two line ends.
        if (mail->get_from(&from, false))
          Split(from, code == 'n' ? &value : nullptr, code == 'e' ? &value : nullptr);
        break;
      }
      case 's': mail->get_subject(&value); break;
      case 't': {
        String to;
        if (mail->get_to(&to, true))
          Split(to, nullptr, &value);
        break;
      }
      // An unknown code, "%%" included, puts in nothing.
      default: break;
    }
    out.append(value.Text(), value.Length());
  }
  out += "\n\n";
  *phrase = out.c_str();
}
