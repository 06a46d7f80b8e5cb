// MailImportExportList: the readers of other mailers' mailbox files (Eudora,
// Netscape, Outlook Express, Unix mbox, Pegasus) and the matching exports.
// An import cuts a mailbox into messages, writes each into a new message
// file of a mail folder (status 10, not finished) and keeps the references
// of the new files, in mailbox order; the caller finishes them. The list
// owns its entry_ref items.
#ifndef MAIL_IMPORT_EXPORT_LIST_H
#define MAIL_IMPORT_EXPORT_LIST_H

#include <cstdio>
#include <string>

#include "Entry.h"
#include "List.h"
#include "SupportDefs.h"

class ParlecMail;

// Line ends of the export platforms: 0 LF ("Be"), 1 CR ("Macintosh"),
// 2 CR LF ("DOS").
extern const char* const terminateur_plateformes[3];

class MailImportExportList : public BList {
public:
  MailImportExportList() : BList(20) {}
  ~MailImportExportList() override { MakeEmpty(); }

  MailImportExportList(const MailImportExportList&) = delete;
  MailImportExportList& operator=(const MailImportExportList&) = delete;

  void MakeEmpty();
  void PrintToStream() const;
  entry_ref* Ref(int32 index) const { return static_cast<entry_ref*>(ItemAt(index)); }

  // folder is the target folder's path below the mail folder.
  bool import_eudora_MacOS(const entry_ref* mailbox, const char* folder);
  bool import_eudora_Win(const entry_ref* mailbox, const char* folder);
  bool import_netscape_nav(const entry_ref* mailbox, const char* folder);
  bool import_netscape_comm(const entry_ref* mailbox, const char* folder);
  bool import_mn(const entry_ref* mailbox, const char* folder);
  // False (after the alert) when the file is no Outlook mailbox.
  bool import_outlook(const entry_ref* mailbox, const char* folder);
  bool import_mbox(const entry_ref* mailbox, const char* folder);
  bool import_pegasus(const entry_ref* mailbox, const char* folder);
  // The import of a format number (0 to 7); false for an unknown number.
  bool import_format(int32 format, const entry_ref* mailbox, const char* folder);

  // Exports write the messages of messages (entry_ref items) to the file
  // name in directory, each line ended for the platform. Eudora, Netscape
  // and mbox write the mbox form ("From " lines, ">From " quoting); the
  // formats that cannot be written (Outlook, Pegasus, Mail & News) refuse
  // with an alert and answer false, writing nothing.
  bool export_eudora_MacOS(const entry_ref* directory, const char* name, int32 platform,
                           const BList* messages = nullptr);
  bool export_eudora_Win(const entry_ref* directory, const char* name, int32 platform,
                         const BList* messages = nullptr);
  bool export_netscape_nav(const entry_ref* directory, const char* name, int32 platform,
                           const BList* messages = nullptr);
  bool export_netscape_comm(const entry_ref* directory, const char* name, int32 platform,
                            const BList* messages = nullptr);
  bool export_mn(const entry_ref* directory, const char* name, int32 platform,
                 const BList* messages = nullptr);
  bool export_outlook(const entry_ref* directory, const char* name, int32 platform,
                      const BList* messages = nullptr);
  bool export_mbox(const entry_ref* directory, const char* name, int32 platform,
                   const BList* messages = nullptr);
  bool export_pegasus(const entry_ref* directory, const char* name, int32 platform,
                      const BList* messages = nullptr);

  // Whether alerts are shown (a command-line tool prints them instead).
  static bool show_alerts;

private:
  // Separator-line formats: a line beginning "From " whose rest holds
  // needle (any rest for none) starts a message.
  bool ImportSeparated(const entry_ref* mailbox, const char* folder, const char* needle);
  bool ExportMbox(const entry_ref* directory, const char* name, int32 platform, const BList* messages);
  bool Refuse(const char* format);
  void Alert(const char* text);
  // Creates a new message file (status 10 unless first_pegasus) in folder.
  ParlecMail* Create(const char* folder, bool with_status);
  // Hands over the message (null: none): appends its reference, or
  // removes its file when it holds nothing.
  void PassOn(ParlecMail* message, bool keep_empty);
};

// After a Eudora for MacOS import, once the message is parsed: its
// ISO-8859-1 text parts are marked Mac Roman in its parse cache.
void parlec_mark_mac_roman(ParlecMail* message);

#endif
