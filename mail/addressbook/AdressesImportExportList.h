// AdressesImportExportList: the records of one import or export, and the
// readers and writers of the address-book formats of other mailers. Format
// numbers (the file panel's "Format" items):
//   0 Claris Emailer 2           tab-separated, header "First name:"...
//   1 Qualcomm Eudora            "alias" and "note" lines of a nicknames file
//   2 Netscape Navigator         kept in the numbering, reads and writes nothing
//   3 Netscape Communicator      LDIF entries
//   4 Microsoft Mail & News      tab-separated, header "First name:"...
//   5 Outlook Express, Mac OS    tab-separated with a header
//   6 Outlook Express, Windows   seven comma-ended columns
//   7 Outlook, comma-separated   columns by position (90 of them), RFC 4180 quoting
//   8 Outlook, tab-separated     the same with tabs
//   9 ASCII, tabulated lines     name, tab, tab, address, tab, comments
//  10 vCard                      2.1, 3.0 and 4.0 cards
// Platform numbers choose the line end of the written files: 0 LF, 1 CR,
// 2 CR LF.
//
// Reading: the file is read whole; a UTF-8 byte-order mark is skipped, a
// UTF-16 file is refused, and each text that is not valid UTF-8 is taken as
// Windows-1252. Lines end at LF, CR or CR LF (a NUL after a CR belongs to
// the line end); a last line without an end is read too. A NUL byte elsewhere
// stops the reading with an alert saying where; what was read before stays.
// Records with no name, nickname or address are not kept.
//
// Writing: the file is built in memory and replaces the target whole, so a
// failed export leaves an existing file as it was; it answers false and
// shows an alert then.
#ifndef PARLEC_ADRESSES_IMPORT_EXPORT_LIST_H
#define PARLEC_ADRESSES_IMPORT_EXPORT_LIST_H

#include <functional>
#include <string>
#include <vector>

#include "Entry.h"
#include "ImportExportAdresse.h"
#include "List.h"
#include "MailImportExportList.h"

class ParlecFile;

// The line ends of the platforms 0 to 2 (`terminateur_plateformes`) are
// the mailbox exports' own.

// The number of formats (0 to 10) and of platforms (0 to 2).
const int32 kImportExportFormats = 11;
const int32 kImportExportPlatforms = 3;

class AdressesImportExportList : public BList {
public:
  AdressesImportExportList();
  virtual ~AdressesImportExportList();

  ImportExportAdresse* Item(int32 index) const { return static_cast<ImportExportAdresse*>(ItemAt(index)); }

  // The first record named `name` byte for byte; -1 for none or "".
  int32 recherche(const char* name) const;
  void effacer_tout();

  // Readers by format number and from memory (the fuzz harnesses and the
  // tool); false for a number outside 0 to 10.
  bool import_format(int32 format, const entry_ref* file);
  bool import_data(int32 format, const char* data, size_t size, const char* file_name);
  // Writers by format number; false for a number outside 0 to 10, a
  // platform outside 0 to 2, or a file that could not be written.
  bool export_format(int32 format, const entry_ref* folder, const char* file_name, int32 platform);

  bool import_emailer(const entry_ref* file);
  bool import_eudora(const entry_ref* file);
  bool import_netscape_nav(const entry_ref* file);
  bool import_netscape_comm(const entry_ref* file);
  bool import_mn(const entry_ref* file);
  bool import_outlook_express_MacOS(const entry_ref* file);
  bool import_outlook_express_Win(const entry_ref* file);
  bool import_outlook_Win_Comma(const entry_ref* file);
  bool import_outlook_Win_Tab(const entry_ref* file);
  bool import_ASCII(const entry_ref* file);
  bool import_vcard(const entry_ref* file);

  bool decoupage_ASCII(const char* line);
  bool decoupage_emailer(const char* line);
  bool decoupage_mn(const char* line);
  bool decoupage_eudora(const char* line);
  bool decoupage_netscape_nav(const char* line);
  bool decoupage_netscape_comm(const char* line, ImportExportAdresse* record);
  bool decoupage_outlook_express_MacOS(const char* line);
  bool decoupage_outlook_express_Win(const char* line);
  bool decoupage_outlook_Win_Comma(const char* line);
  bool decoupage_outlook_Win_Tab(const char* line);

  bool export_emailer(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_eudora(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_netscape_nav(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_netscape_comm(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_mn(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_outlook_express(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_outlook(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_ASCII(const entry_ref* folder, const char* file_name, int32 platform);
  bool export_vcard(const entry_ref* folder, const char* file_name, int32 platform);

  // One "label value" line of an LDIF entry, nothing for an empty value.
  // The file form is kept for callers that write through a ParlecFile.
  void sauve_communicator(ParlecFile* file, const char* label, const char* value, int32 platform);
  static void sauve_communicator(std::string* out, const char* label, const char* value, int32 platform);

  // The texts of the file's writers, by format and platform (tests,
  // benchmarks): what export_format would write.
  bool export_text(int32 format, int32 platform, std::string* out) const;

  // Every alert of the readers and writers goes through here (a warning
  // alert with one "OK" button by default).
  static std::function<void(const char* text)> alerte;

private:
  // Reading helpers shared by the formats.
  // What a reader works on: the file's text (mark removed).
  struct Source {
    std::string text;
    bool refused = false;
  };
  bool Load(const entry_ref* file, Source* source);
  bool ReadFile(const entry_ref* file, int32 format);
  bool LoadData(const char* data, size_t size, const char* file_name, Source* source);
  bool ReadLines(Source* source, const std::function<void(const std::string&)>& each);
  bool ReadFormat(int32 format, Source* source);
  bool ReadVCards(Source* source);
  bool WriteVCards(std::string* out) const;
  // Appends a record that has something to import (texts made valid
  // UTF-8 first); destroys it otherwise. True when kept.
  bool Keep(ImportExportAdresse* record);
  bool Write(const entry_ref* folder, const char* file_name, const std::string& text, const char* type);

  std::string fFileName;  // of the file being read, for the alerts
};

#endif
