// The record list of an import or export: reading a file into lines with
// its encoding checked, keeping records, writing a file whole, and the
// dispatch by format number.
#include "AdressesImportExportList.h"

#include <cstdio>
#include <cstring>

#include "Alert.h"
#include "AtomicFile.h"
#include "Directory.h"
#include "File.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecFile.h"
#include "Path.h"
#include "PathMapping.h"
#include "UTFLib.h"
#include "private/ImportExportText.h"

// Brings an address-book file into a list of records and writes such a list out again. A read goes
// from a format number or a named import method to Load, which fetches the bytes, to LoadData,
// which checks the marks at the start, and to ReadFormat, whose readers pass finished records to
// Keep. The list owns the records Keep accepts and frees them in effacer_tout. A write builds the
// whole text with export_text before Write touches the folder. fFileName names the file in the
// alerts, so it has to be set before ReadFormat runs.
std::function<void(const char* text)> AdressesImportExportList::alerte = [](const char* text) {
  auto* alert = new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
  alert->Go();
};

namespace parlec_import_text {

bool valid_utf8(const char* text, size_t size)
{
  return utf8_valid(text, size);
}

void make_utf8(BString* text)
{
  // Text that is already valid stays unchanged, so a second call on the same field does nothing.
  // Text that fails the check is converted: "caf" followed by the byte 0xE9 has length 4, gets a
  // 13-byte buffer and ends as 5 bytes.
  if (valid_utf8(text->String(), (size_t)text->Length()))
    return;
  // Windows-1252 through the charset layer's table: one source byte gives
  // at most three UTF-8 bytes.
  const char* source = text->String();
  int32 length = text->Length();
  std::string out((size_t)length * 3 + 1, '\0');
  int32 used = length;
  int32 made = (int32)out.size();
  one_to_utf8(&structure_charset_unicode_MS_1252, source, &used, &out[0], &made, '?');
  out.resize((size_t)made);
  text->SetTo(out.c_str(), (int32)out.size());
}

std::string line_end(int32 platform)
{
  return (platform >= 0 && platform < kImportExportPlatforms) ? terminateur_plateformes[platform] : "\n";
}

}  // namespace parlec_import_text

using namespace parlec_import_text;

AdressesImportExportList::AdressesImportExportList() : BList(20) {}

AdressesImportExportList::~AdressesImportExportList() { effacer_tout(); }

int32 AdressesImportExportList::recherche(const char* name) const
{
  // An empty name is turned away because a record may be kept for its address alone, and its empty
  // name would match.
  if (name == nullptr || name[0] == 0)
    return -1;
  for (int32 i = 0; i < CountItems(); i++)
    if (Item(i) != nullptr && strcmp(Item(i)->name.String(), name) == 0)
      return i;
  return -1;
}

void AdressesImportExportList::effacer_tout()
{
  // The list holds bare pointers and MakeEmpty does not free what they point to, so the records
  // are deleted first.
  for (int32 i = 0; i < CountItems(); i++)
    delete Item(i);
  MakeEmpty();
}

// Takes ownership in both outcomes: the record joins the list or is destroyed here, so a caller
// must not use its pointer after a false answer.
bool AdressesImportExportList::Keep(ImportExportAdresse* record)
{
  if (record == nullptr)
    return false;
  if (!record->has_identity()) {
    delete record;
    return false;
  }
  BString* texts[] = {&record->name,    &record->nickname, &record->email[0], &record->email[1],
                      &record->email[2], &record->company, &record->company_title, &record->comments,
                      &record->address, &record->street,  &record->state,    &record->city,
                      &record->zip_code, &record->country, &record->hphone,  &record->wphone,
                      &record->fax,     &record->cphone,  &record->pager,    &record->birthday,
                      &record->url};
  // Conversion can wait until the line has been cut, because the separators are ASCII bytes, the
  // same in UTF-8 and Windows-1252. Each field is judged alone, so one in Windows-1252 does not
  // alter a valid neighbour. Text put into a record after this point has to be converted where it
  // is put in, as decoupage_eudora does for notes.
  for (BString* text : texts)
    make_utf8(text);
  AddItem(record);
  return true;
}

// Reading

bool AdressesImportExportList::Load(const entry_ref* file, Source* source)
{
  fFileName = file != nullptr && file->name != nullptr ? file->name : "";
  BFile input;
  off_t size = 0;
  if (file == nullptr || input.SetTo(file, B_READ_ONLY) != B_OK || input.GetSize(&size) != B_OK) {
    std::string text = "The file \"" + fFileName + "\" cannot be opened: nothing was imported.";
    alerte(text.c_str());
    source->refused = true;
    return false;
  }
  std::string data;
  data.resize((size_t)size);
  ssize_t got = size > 0 ? input.ReadAt(0, &data[0], data.size()) : 0;
  // A short read counts as a failure, so a partly read book is not imported.
  if (got < 0 || (off_t)got != size) {
    std::string text = "The file \"" + fFileName + "\" cannot be read: nothing was imported.";
    alerte(text.c_str());
    source->refused = true;
    return false;
  }
  return LoadData(data.data(), data.size(), fFileName.c_str(), source);
}

bool AdressesImportExportList::LoadData(const char* data, size_t size, const char* file_name, Source* source)
{
  fFileName = file_name != nullptr ? file_name : "";
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  // Only the two-byte mark is looked at. UTF-16 text without one passes, and the zero byte of an
  // ASCII letter in it then stops ReadLines or split_table.
  if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    std::string text = "The file \"" + fFileName + "\" is written in " +
                       (bytes[0] == 0xFF ? "UTF-16LE" : "UTF-16BE") +
                       ", which cannot be imported: save it as UTF-8 and import it again.";
    alerte(text.c_str());
    source->refused = true;
    return false;
  }
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    data += 3;
    size -= 3;
  }
  source->text.assign(data, size);
  return true;
}

// Walks the text once, with start at the first byte of the current line and line counting the
// lines already ended. For "a\r\nb" the CR at index 1 hands over "a", the LF is skipped, start
// becomes 3, and "b" is handed over after the loop. Empty lines are handed over as well, which the
// LDIF reader needs to see the end of an entry.
bool AdressesImportExportList::ReadLines(Source* source, const std::function<void(const std::string&)>& each)
{
  const std::string& text = source->text;
  size_t line = 0, start = 0, i = 0;
  const size_t size = text.size();
  while (i < size) {
    char c = text[i];
    if (c == '\n' || c == '\r') {
      each(text.substr(start, i - start));
      line++;
      i++;
      // Without this step the LF of a CR LF would end a second, empty line, and an LDIF entry
      // would be closed after its first line.
      if (c == '\r' && i < size && (text[i] == '\n' || text[i] == 0))
        i++;
      start = i;
      continue;
    }
    if (c == 0) {
      char where[160];
      snprintf(where, sizeof(where), "line %zu (byte %zu)", line + 1, i + 1);
      std::string message = "Reading \"" + fFileName + "\" stopped at " + where +
                            ": it holds a NUL byte. The contacts read before it are imported (" +
                            std::to_string(CountItems()) + ").";
      alerte(message.c_str());
      return false;
    }
    i++;
  }
  // Text that finishes with a line end leaves start equal to size, so no extra empty line is made.
  if (start < size)
    each(text.substr(start));
  return false;
}

// Dispatch

bool AdressesImportExportList::import_format(int32 format, const entry_ref* file)
{
  if (format < 0 || format >= kImportExportFormats) {
    return false;
  }
  return ReadFile(file, format);
}

bool AdressesImportExportList::import_data(int32 format, const char* data, size_t size, const char* file_name)
{
  if (format < 0 || format >= kImportExportFormats) {
    return false;
  }
  Source source;
  if (!LoadData(data, size, file_name, &source))
    return false;
  return ReadFormat(format, &source);
}

bool AdressesImportExportList::ReadFile(const entry_ref* file, int32 format)
{
  Source source;
  if (!Load(file, &source))
    return false;
  return ReadFormat(format, &source);
}

bool AdressesImportExportList::import_emailer(const entry_ref* file) { return ReadFile(file, 0); }
bool AdressesImportExportList::import_eudora(const entry_ref* file) { return ReadFile(file, 1); }
bool AdressesImportExportList::import_netscape_nav(const entry_ref* file) { return ReadFile(file, 2); }
bool AdressesImportExportList::import_netscape_comm(const entry_ref* file) { return ReadFile(file, 3); }
bool AdressesImportExportList::import_mn(const entry_ref* file) { return ReadFile(file, 4); }
bool AdressesImportExportList::import_outlook_express_MacOS(const entry_ref* file) { return ReadFile(file, 5); }
bool AdressesImportExportList::import_outlook_express_Win(const entry_ref* file) { return ReadFile(file, 6); }
bool AdressesImportExportList::import_outlook_Win_Comma(const entry_ref* file) { return ReadFile(file, 7); }
bool AdressesImportExportList::import_outlook_Win_Tab(const entry_ref* file) { return ReadFile(file, 8); }
bool AdressesImportExportList::import_ASCII(const entry_ref* file) { return ReadFile(file, 9); }
bool AdressesImportExportList::import_vcard(const entry_ref* file) { return ReadFile(file, 10); }

// Writing

bool AdressesImportExportList::Write(const entry_ref* folder, const char* file_name, const std::string& text,
                                     const char* type)
{
  std::string name = file_name != nullptr ? file_name : "";
  BPath path;
  std::string real;
  // The tests run left to right and stop at the first failure, so ToReal and the replacement are
  // reached with a plain file name and a folder that resolved. A name with a slash, "." or ".."
  // could lead out of that folder or name a directory.
  bool ok = folder != nullptr && !name.empty() && name != "." && name != ".." &&
            name.find('/') == std::string::npos && path.SetTo(folder) == B_OK &&
            PathMapping::ToReal((std::string(path.Path()) + "/" + name).c_str(), &real) == B_OK &&
            platform_detail::ReplaceFileContents(real, text.data(), text.size(), 0644);
  if (!ok) {
    std::string message = "The address book could not be written to \"" + name + "\".";
    alerte(message.c_str());
    return false;
  }
  // The type is set once the contents are in place, and its outcome is not looked at: the export
  // still counts as done.
  if (type != nullptr) {
    BNode node((std::string(path.Path()) + "/" + name).c_str());
    BNodeInfo info(&node);
    info.SetType(type);
  }
  return true;
}

bool AdressesImportExportList::export_format(int32 format, const entry_ref* folder, const char* file_name,
                                             int32 platform)
{
  std::string text;
  if (!export_text(format, platform, &text)) {
    return false;
  }
  return Write(folder, file_name, text, format == 9 ? "text/plain" : nullptr);
}

bool AdressesImportExportList::export_emailer(const entry_ref* f, const char* n, int32 p) { return export_format(0, f, n, p); }
bool AdressesImportExportList::export_eudora(const entry_ref* f, const char* n, int32 p) { return export_format(1, f, n, p); }
bool AdressesImportExportList::export_netscape_nav(const entry_ref* f, const char* n, int32 p) { return export_format(2, f, n, p); }
bool AdressesImportExportList::export_netscape_comm(const entry_ref* f, const char* n, int32 p) { return export_format(3, f, n, p); }
bool AdressesImportExportList::export_mn(const entry_ref* f, const char* n, int32 p) { return export_format(4, f, n, p); }
bool AdressesImportExportList::export_outlook_express(const entry_ref* f, const char* n, int32 p) { return export_format(5, f, n, p); }
bool AdressesImportExportList::export_outlook(const entry_ref* f, const char* n, int32 p) { return export_format(7, f, n, p); }
bool AdressesImportExportList::export_ASCII(const entry_ref* f, const char* n, int32 p) { return export_format(9, f, n, p); }
bool AdressesImportExportList::export_vcard(const entry_ref* f, const char* n, int32 p) { return export_format(10, f, n, p); }

void AdressesImportExportList::sauve_communicator(ParlecFile* file, const char* label, const char* value,
                                                  int32 platform)
{
  std::string line;
  sauve_communicator(&line, label, value, platform);
  if (file != nullptr && !line.empty())
    file->Write(line.data(), line.size());
}

void AdressesImportExportList::sauve_communicator(std::string* out, const char* label, const char* value,
                                                  int32 platform)
{
  if (value == nullptr || value[0] == 0)
    return;
  *out += label;
  *out += value;
  *out += line_end(platform);
}
