// The line formats of the import and export list: their readers (one line
// or row at a time) and their writers (the whole file as text).
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "AdressesImportExportList.h"
#include "CString.h"
#include "encode_decode.h"
#include "private/ImportExportText.h"

using namespace parlec_import_text;

namespace {

// The text before the next `separator` of `rest`, which loses it and the
// separator; false when there is none.
bool TakeField(std::string* rest, char separator, std::string* field)
{
  size_t at = rest->find(separator);
  // On failure rest and field are left as they were; callers count on that to take the last column
  // from rest when no separator follows it.
  if (at == std::string::npos)
    return false;
  field->assign(*rest, 0, at);
  rest->erase(0, at + 1);
  return true;
}

// First and last name joined by one space. The space is there also when a
// column is empty: the tab-separated books of other mailers name a person
// by both columns, and a name read back keeps the shape it was written in.
std::string JoinName(const std::string& first, const std::string& last) { return first + " " + last; }

bool Begins(const std::string& line, const char* prefix) { return line.compare(0, strlen(prefix), prefix) == 0; }

// A value of a separated-values file: quoted ones as they were written,
// others without their trailing blanks.
std::string Clean(const Field& field)
{
  if (field.quoted)
    return field.text;
  std::string value = field.text;
  while (!value.empty() && value.back() == ' ')
    value.pop_back();
  return value;
}

void AppendSpaced(BString* field, const std::string& value)
{
  if (field->Length() > 0 && !value.empty())
    *field += " ";
  *field += value.c_str();
}

// A field for a separated-values writer, quoted when it must be.
std::string Quote(const char* text, char separator)
{
  std::string value = text != nullptr ? text : "";
  // Blanks at either end are quoted too: the reader trims unquoted ones.
  if (value.find_first_of(std::string("\"\r\n") + separator) == std::string::npos &&
      (value.empty() || (value.front() != ' ' && value.back() != ' ')))
    return value;
  std::string out = "\"";
  // A quote inside the value is doubled, which split_table undoes: a"b is written as "a""b".
  for (char c : value) {
    if (c == '"')
      out += '"';
    out += c;
  }
  return out + "\"";
}

// The value of an LDIF line after its label ("cn:"): the text after the
// label's own colon less one blank, or, after "::", base64 decoded.
std::string LdifValue(const std::string& line, size_t label_length)
{
  // The label's length includes its colon, so "cn: Ann" leaves " Ann", while a "cn::" line leaves
  // a colon in front, which is how the encoded form is told apart.
  std::string rest = line.substr(label_length);
  if (!rest.empty() && rest[0] == ':') {
    rest.erase(0, 1);
    String decoded;
    if (!parlec_decode_base64_buffer(rest.c_str(), &decoded))
      return "";
    return std::string(decoded.Text(), decoded.Length());
  }
  if (!rest.empty() && rest[0] == ' ')
    rest.erase(0, 1);
  return rest;
}

}  // namespace

namespace parlec_import_text {

// Runs through the text in one pass and hands over a row at each unquoted line end. in_quotes is
// set between quotes, at_start holds until the first byte of a column, and any tells whether the
// row in progress has something in it. For a,"b,c" the first comma opens a second field, the quote
// switches separators off, and the row has the two fields a and b,c. The answer is the index of a
// NUL that stopped the reading, or npos when the end was reached.
size_t split_table(const std::string& text, char separator,
                   const std::function<void(std::vector<Field>&)>& row)
{
  std::vector<Field> fields(1);
  bool in_quotes = false, at_start = true, any = false;
  const size_t size = text.size();
  for (size_t i = 0; i < size; i++) {
    char c = text[i];
    // The row in progress is dropped, while earlier rows have already been handed over. Being
    // inside quotes makes no difference, since this test comes first.
    if (c == 0)
      return i;
    if (in_quotes) {
      if (c == '"') {
        // Inside quotes two quotes stand for one and the second is skipped; a single one ends the
        // quoting. Separators and line ends met here are plain text, so a value may span lines.
        if (i + 1 < size && text[i + 1] == '"') {
          fields.back().text += '"';
          i++;
        } else {
          in_quotes = false;
        }
      } else {
        fields.back().text += c;
      }
      continue;
    }
    // A quote opens quoting only as the first byte of a column; later it is text, as in 5" disk.
    // Whatever follows a closing quote, up to the separator, is added to the same field.
    if (c == '"' && at_start) {
      in_quotes = true;
      fields.back().quoted = true;
      at_start = false;
      any = true;
      continue;
    }
    if (c == separator) {
      fields.emplace_back();
      at_start = true;
      any = true;
      continue;
    }
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < size && (text[i + 1] == '\n' || text[i + 1] == 0))
        i++;
      // An empty line is a row too, with one empty field. The callback gets the vector itself and
      // may change it, since it is rebuilt right after. The one fresh field has to be there,
      // because the loop writes through fields.back().
      row(fields);
      fields.assign(1, Field());
      at_start = true;
      any = false;
      continue;
    }
    fields.back().text += c;
    at_start = false;
    any = true;
  }
  if (any)
    row(fields);
  return std::string::npos;
}

}  // namespace parlec_import_text

bool AdressesImportExportList::ReadFormat(int32 format, Source* source)
{
  switch (format) {
    case 0:
    case 4:
    case 5: {
      // A header line names the columns; the rest are contacts.
      bool first = true, refused = false;
      const char* header = format == 0 ? "First name" : "First name:";
      ReadLines(source, [&](const std::string& line) {
        if (refused)
          return;
        if (first) {
          first = false;
          if (line.find(header) == std::string::npos) {
            refused = true;
            alerte(format == 0   ? "It's not an Emailer Address Book !!!"
                   : format == 4 ? "It's not a Mail & News Address Book !!!"
                                 : "It's not an Outlook Express Address Book !!!");
          }
          return;
        }
        if (format == 0)
          decoupage_emailer(line.c_str());
        else if (format == 4)
          decoupage_mn(line.c_str());
        else
          decoupage_outlook_express_MacOS(line.c_str());
      });
      // Still set when no line was handed over, as with an empty file, which would otherwise end
      // without a message.
      if (first)
        alerte(format == 0   ? "It's not an Emailer Address Book !!!"
               : format == 4 ? "It's not a Mail & News Address Book !!!"
                             : "It's not an Outlook Express Address Book !!!");
      return false;
    }
    case 1:
      ReadLines(source, [&](const std::string& line) { decoupage_eudora(line.c_str()); });
      return false;
    case 2:
      ReadLines(source, [&](const std::string& line) { decoupage_netscape_nav(line.c_str()); });
      return false;
    case 3: {
      ImportExportAdresse* record = nullptr;
      bool skip = false;
      std::string pending;
      bool have_pending = false;
      // Between entries record is null; the first line of an entry creates it and an empty line
      // hands it to Keep. skip is set by a "member:" line and holds to the end of the entry, so
      // the empty line has to be tested before it, or skipping would go on to the end of the file.
      auto apply = [&](const std::string& line) {
        if (line.empty()) {
          if (record != nullptr)
            Keep(record);
          record = nullptr;
          skip = false;
          return;
        }
        if (skip)
          return;
        if (record == nullptr)
          record = new ImportExportAdresse;
        if (!decoupage_netscape_comm(line.c_str(), record))
          skip = true;
      };
      // Each line waits in pending until the next one shows whether it goes on: "cn: An" followed
      // by " na" reaches apply as "cn: Anna".
      ReadLines(source, [&](const std::string& line) {
        // A line that begins with one blank continues the one before it.
        if (!line.empty() && line[0] == ' ' && have_pending) {
          pending += line.substr(1);
          return;
        }
        if (have_pending)
          apply(pending);
        pending = line;
        have_pending = true;
      });
      // The waiting line belongs to the open entry, so it is applied before the record is kept.
      if (have_pending)
        apply(pending);
      // An entry that the file ends without an empty line is kept too.
      if (record != nullptr)
        Keep(record);
      return false;
    }
    case 6:
    case 7:
    case 8: {
      const char separator = format == 8 ? '\t' : ',';
      size_t rows = 0;
      bool own_header = false;
      // These formats go through split_table instead of ReadLines because a quoted value may hold
      // a line end, at which ReadLines would cut the row.
      size_t stop = split_table(source->text, separator, [&](std::vector<Field>& fields) {
        rows++;
        if (format == 6) {
          ImportExportAdresse* record = nullptr;
          // Seven columns that each end in a comma split into eight fields, the last one empty.
          // Shorter rows are passed over, and no row is taken as a header in this format.
          if (fields.size() >= 8) {
            record = new ImportExportAdresse;
            record->name = fields[0].text.c_str();
            record->nickname = fields[0].text.c_str();
            record->email[0] = fields[1].text.c_str();
            record->street = fields[2].text.c_str();
            record->city = fields[3].text.c_str();
            record->zip_code = fields[4].text.c_str();
            record->state = fields[5].text.c_str();
            record->country = fields[6].text.c_str();
            Keep(record);
          }
          return;
        }
        // The first row is a header and never a contact. Two columns with these names mark a file
        // in the form export_text writes, whose later rows are name and address; otherwise the
        // rows are read by column position.
        if (rows == 1) {
          // The writer's own header: two columns, name and address.
          own_header = fields.size() == 2 && strcasecmp(Clean(fields[0]).c_str(), "Name") == 0 &&
                       strcasecmp(Clean(fields[1]).c_str(), "Email address") == 0;
          return;
        }
        if (own_header) {
          auto* record = new ImportExportAdresse;
          record->name = Clean(fields[0]).c_str();
          if (fields.size() > 1)
            record->email[0] = Clean(fields[1]).c_str();
          Keep(record);
          return;
        }
        auto* record = new ImportExportAdresse;
        // Columns count from 1 and end at 87, the last one used below; a shorter row leaves the
        // remaining fields unset. Going upwards matters: column 2 sets the name before column 4 is
        // added to it, and column 8 sets the street before 9 and 10.
        for (size_t column = 1; column <= fields.size() && column <= 87; column++) {
          std::string value = Clean(fields[column - 1]);
          switch (column) {
            case 2: record->name = value.c_str(); break;
            case 4: AppendSpaced(&record->name, value); break;
            case 5: record->company = value.c_str(); break;
            case 7: record->company_title = value.c_str(); break;
            case 8: record->street = value.c_str(); break;
            case 9:
            case 10: AppendSpaced(&record->street, value); break;
            case 11: record->city = value.c_str(); break;
            case 12: record->state = value.c_str(); break;
            case 13: record->zip_code = value.c_str(); break;
            case 14: record->country = value.c_str(); break;
            case 30: record->fax = value.c_str(); break;
            case 31: record->wphone = value.c_str(); break;
            case 37: record->hphone = value.c_str(); break;
            case 44: record->pager = value.c_str(); break;
            case 53: record->birthday = value.c_str(); break;
            case 57: record->email[0] = value.c_str(); break;
            case 59: record->email[1] = value.c_str(); break;
            case 87:
              if (!value.empty())
                record->url = value.c_str();
              break;
            default: break;
          }
        }
        Keep(record);
      });
      if (stop != std::string::npos) {
        std::string message = "Reading \"" + fFileName + "\" stopped at byte " + std::to_string(stop + 1) +
                              ": it holds a NUL byte. The contacts read before it are imported (" +
                              std::to_string(CountItems()) + ").";
        alerte(message.c_str());
      }
      return false;
    }
    case 9:
      ReadLines(source, [&](const std::string& line) { decoupage_ASCII(line.c_str()); });
      return false;
    case 10: return ReadVCards(source);
    default: return false;
  }
}

// Line parsers

bool AdressesImportExportList::decoupage_ASCII(const char* line)
{
  // For "Ann", two tabs, "X", a tab and "pal", the first cut leaves a tab in front of X; it is
  // removed, then X becomes the address and pal the comments. A line with a single tab after the
  // name is read the same way.
  std::string rest = line != nullptr ? line : "", name, email;
  if (!TakeField(&rest, '\t', &name))
    return false;
  if (!rest.empty() && rest[0] == '\t')
    rest.erase(0, 1);
  std::string comments;
  if (!TakeField(&rest, '\t', &email)) {
    email = rest;
  } else if (rest.size() >= 2) {
    // The comments are read from two bytes on: a single byte after the
    // address's tab is dropped.
    comments = rest;
  }
  auto* record = new ImportExportAdresse;
  record->name = name.c_str();
  record->nickname = name.c_str();
  record->email[0] = email.c_str();
  record->comments = comments.c_str();
  return Keep(record);
}

bool AdressesImportExportList::decoupage_emailer(const char* line)
{
  std::string rest = line != nullptr ? line : "", columns[5];
  // At least four tabs are needed. The record is created after the columns are cut, so a refused
  // line leaves nothing to free.
  for (int i = 0; i < 4; i++)
    if (!TakeField(&rest, '\t', &columns[i]))
      return false;
  // The fifth column ends at its tab or, as the writer leaves it, at the
  // end of the line.
  if (!TakeField(&rest, '\t', &columns[4]))
    columns[4] = rest;
  auto* record = new ImportExportAdresse;
  std::string name = JoinName(columns[0], columns[1]);
  record->name = name.c_str();
  record->nickname = name.c_str();
  record->comments = columns[2].c_str();
  record->email[0] = columns[3].c_str();
  record->email[1] = columns[4].c_str();
  return Keep(record);
}

bool AdressesImportExportList::decoupage_mn(const char* line)
{
  std::string rest = line != nullptr ? line : "", columns[4];
  for (int i = 0; i < 3; i++)
    if (!TakeField(&rest, '\t', &columns[i]))
      return false;
  if (!TakeField(&rest, '\t', &columns[3]))
    columns[3] = rest;
  auto* record = new ImportExportAdresse;
  std::string name = JoinName(columns[0], columns[1]);
  record->name = name.c_str();
  record->nickname = name.c_str();
  record->email[0] = columns[2].c_str();
  record->comments = columns[3].c_str();
  return Keep(record);
}

bool AdressesImportExportList::decoupage_eudora(const char* line)
{
  std::string text = line != nullptr ? line : "";
  if (Begins(text, "alias ")) {
    text.erase(0, 6);
    size_t space = text.find(' ');
    if (space == std::string::npos)
      return true;
    std::string nickname = text.substr(0, space), addresses = text.substr(space + 1);
    // Several addresses behind one nickname make a group rather than a contact, and no record is
    // made.
    if (addresses.find(',') != std::string::npos)
      return false;
    auto* record = new ImportExportAdresse;
    record->name = nickname.c_str();
    record->email[0] = addresses.c_str();
    Keep(record);
    return true;
  }
  if (Begins(text, "note ")) {
    text.erase(0, 5);
    size_t space = text.find(' ');
    if (space == std::string::npos)
      return true;
    std::string nickname = text.substr(0, space), note = text.substr(space + 1);
    // The alias line stored the nickname as the record's name, so a note finds its contact when
    // that alias came earlier; otherwise the note is dropped.
    int32 at = recherche(nickname.c_str());
    if (at < 0)
      return true;
    ImportExportAdresse* record = Item(at);
    struct Tag {
      const char* text;
      BString* field;
    } tags[] = {{"<name:", &record->name},
                {"<phone:", &record->wphone},
                {"<address:", &record->address},
                {"<fax:", &record->fax}};
    for (const Tag& tag : tags) {
      size_t found = note.find(tag.text);
      if (found == std::string::npos)
        continue;
      // In "<name:Ann Lee>" the tag is found at 0, from is 6 and end is 13, which cuts out "Ann
      // Lee". A tag without a closing ">" leaves its field as it was.
      size_t from = found + strlen(tag.text);
      size_t end = note.find('>', from);
      if (end != std::string::npos) {
        *tag.field = note.substr(from, end - from).c_str();
        // The record went through Keep when its alias was read, so this later text has to be
        // converted here.
        make_utf8(tag.field);
      }
    }
    return true;
  }
  return true;
}

bool AdressesImportExportList::decoupage_netscape_nav(const char*) { return true; }

bool AdressesImportExportList::decoupage_netscape_comm(const char* line, ImportExportAdresse* record)
{
  std::string text = line != nullptr ? line : "";
  // False tells ReadFormat to ignore the rest of the entry; fields already read stay in the
  // record.
  if (Begins(text, "member:"))
    return false;
  if (record == nullptr)
    return true;
  // The colon is part of each label: without it "o" would also match "objectclass" and "st" would
  // match "streetaddress". "cn:" fills the nickname as well, and of "cn:" and "xmozillanickname:"
  // the later line in the entry decides it.
  struct Label {
    const char* text;
    BString* field;
    BString* also;
  } labels[] = {{"cn:", &record->name, &record->nickname},
                {"description:", &record->comments, nullptr},
                {"mail:", &record->email[0], nullptr},
                {"title:", &record->company_title, nullptr},
                {"o:", &record->company, nullptr},
                {"locality:", &record->city, nullptr},
                {"streetaddress:", &record->street, nullptr},
                {"postOfficeBox:", &record->address, nullptr},
                {"postalcode:", &record->zip_code, nullptr},
                {"st:", &record->state, nullptr},
                {"countryname:", &record->country, nullptr},
                {"homephone:", &record->hphone, nullptr},
                {"telephonenumber:", &record->wphone, nullptr},
                {"facsimiletelephonenumber:", &record->fax, nullptr},
                {"xmozillanickname:", &record->nickname, nullptr}};
  for (const Label& label : labels) {
    if (!Begins(text, label.text))
      continue;
    std::string value = LdifValue(text, strlen(label.text));
    label.field->SetTo(value.data(), (int32)value.size());
    if (label.also != nullptr)
      label.also->SetTo(value.data(), (int32)value.size());
  }
  return true;
}

bool AdressesImportExportList::decoupage_outlook_express_MacOS(const char* line)
{
  std::string rest = line != nullptr ? line : "", first, last, email;
  if (!TakeField(&rest, '\t', &first) || !TakeField(&rest, '\t', &last))
    return false;
  // The address is the whole rest of the line, further tabs included.
  email = rest;
  auto* record = new ImportExportAdresse;
  std::string name = JoinName(first, last);
  record->name = name.c_str();
  record->nickname = name.c_str();
  record->email[0] = email.c_str();
  return Keep(record);
}

bool AdressesImportExportList::decoupage_outlook_express_Win(const char* line)
{
  int32 before = CountItems();
  Source source;
  source.text = line != nullptr ? line : "";
  // One row: the reader of whole files, on this line alone.
  AdressesImportExportList rows;
  rows.fFileName = fFileName;
  rows.ReadFormat(6, &source);
  // Each record leaves rows as it joins this list. One left in both would be deleted twice, since
  // rows destroys what it still holds. Taking index 0 keeps the order.
  while (rows.CountItems() > 0)
    AddItem(rows.RemoveItem(0));
  return CountItems() > before;
}

bool AdressesImportExportList::decoupage_outlook_Win_Comma(const char* line)
{
  // A row read on its own, past the header line.
  Source source;
  // ReadFormat drops the first row as a header. "-" has a single field, so it is not taken for the
  // writer's own header and the line is read by column position.
  source.text = std::string("-\n") + (line != nullptr ? line : "");
  int32 before = CountItems();
  ReadFormat(7, &source);
  return CountItems() > before;
}

bool AdressesImportExportList::decoupage_outlook_Win_Tab(const char* line)
{
  Source source;
  source.text = std::string("-\n") + (line != nullptr ? line : "");
  int32 before = CountItems();
  ReadFormat(8, &source);
  return CountItems() > before;
}

// Writers

bool AdressesImportExportList::export_text(int32 format, int32 platform, std::string* out) const
{
  if (format < 0 || format >= kImportExportFormats || platform < 0 || platform >= kImportExportPlatforms)
    return false;
  const std::string end = line_end(platform);
  // text is *out under another name, so the calls below that are given &text or out add to the
  // same string. It is emptied after the number checks, so a wrong number leaves the caller's
  // string alone.
  std::string& text = *out;
  text.clear();
  auto line = [&](const std::string& content) { text += content + end; };
  auto s = [](const BString& field) { return std::string(field.String(), (size_t)field.Length()); };
  switch (format) {
    case 0:
      line("First name:\tLast name:\tDescription:\tInternet\tInternet");
      for (int32 i = 0; i < CountItems(); i++) {
        const ImportExportAdresse* r = Item(i);
        line(s(r->name) + "\t\t" + s(r->comments) + "\t" + s(r->email[0]) + "\t" + s(r->email[0]));
      }
      return true;
    case 1:
      for (int32 i = 0; i < CountItems(); i++) {
        const ImportExportAdresse* r = Item(i);
        std::string nickname = s(r->name);
        // decoupage_eudora ends a nickname at the first blank, so "Ann Lee" becomes "Ann_Lee" here
        // and the spelling with blanks travels in the <name:> tag.
        for (char& c : nickname)
          if (c == ' ')
            c = '_';
        line("note " + nickname + " <name:" + s(r->name) + ">");
        line("alias " + nickname + " " + s(r->email[0]));
      }
      return true;
    case 2: return true;
    case 3:
      for (int32 i = 0; i < CountItems(); i++) {
        const ImportExportAdresse* r = Item(i);
        line("dn: cn=" + s(r->name) + ",mail=" + s(r->email[0]));
        line("objectclass: top");
        line("objectclass: person");
        struct {
          const char* label;
          const BString& value;
        } lines[] = {{"cn: ", r->name},
                     {"mail: ", r->email[0]},
                     {"xmozillanickname: ", r->nickname},
                     {"locality: ", r->city},
                     {"st: ", r->state},
                     {"o: ", r->company},
                     {"title: ", r->company_title},
                     {"postOfficeBox: ", r->address},
                     {"streetaddress: ", r->street},
                     {"postalcode: ", r->zip_code},
                     {"countryname: ", r->country},
                     {"telephonenumber: ", r->wphone},
                     {"facsimiletelephonenumber: ", r->fax},
                     {"homephone: ", r->hphone}};
        for (const auto& entry : lines)
          sauve_communicator(&text, entry.label, entry.value.String(), platform);
        // Ends the entry: the reader hands its record over at this empty line.
        line("");
      }
      return true;
    case 4:
      line("First name:\tLast name:\tEmail address:\tDescription:");
      for (int32 i = 0; i < CountItems(); i++) {
        const ImportExportAdresse* r = Item(i);
        line(s(r->name) + "\t\t" + s(r->email[0]) + "\t" + s(r->comments));
      }
      return true;
    case 5:
    case 6:
      line("First name:\tLast name:\tEmail address:");
      for (int32 i = 0; i < CountItems(); i++) {
        const ImportExportAdresse* r = Item(i);
        line(s(r->name) + "\t\t" + s(r->email[0]) + "\t");
      }
      return true;
    case 7:
    case 8: {
      const char separator = format == 8 ? '\t' : ',';
      // ReadFormat compares the first row with these two titles; with other titles the rows would
      // be read by column position instead.
      line(std::string("Name") + separator + "Email address");
      for (int32 i = 0; i < CountItems(); i++) {
        const ImportExportAdresse* r = Item(i);
        // Quote keeps a comma inside a name from splitting it: Lee, Ann goes out as "Lee, Ann" in
        // quotes.
        line(Quote(r->name.String(), separator) + separator + Quote(r->email[0].String(), separator));
      }
      return true;
    }
    case 9:
      for (int32 i = 0; i < CountItems(); i++) {
        const ImportExportAdresse* r = Item(i);
        // The doubled tab leaves the empty column that decoupage_ASCII steps over.
        line(s(r->name) + "\t\t" + s(r->email[0]) + "\t" + s(r->comments));
      }
      return true;
    case 10: return WriteVCards(out);
    default: return false;
  }
}
