// The looper that imports another mailer's mailbox into a local folder
// ('imma') or exports the selected messages of the message list ('exma'),
// away from the main window's thread. An import reads the mailbox into new
// message files, then finishes each one (account, status New, parsed,
// named after its subject, a summary record in its folder) on the
// progress display, whose Stop removes the files not finished yet; it
// ends with 'relo' to the application, which reloads the folder shown.
#ifndef PARLEC_IMPORT_EXPORT_MAIL_LOOPER_H
#define PARLEC_IMPORT_EXPORT_MAIL_LOOPER_H

#include "Looper.h"

class MailImportExportList;
class ParlecMultiList;

// Request codes and their fields.
// 'imma': "type" int32 (format 0 to 7), "account" int32 (position in the
// mail account list, -1 none), "ref" entry_ref (the mailbox), "path_dir"
// string (the folder's path below the mail folder).
// 'exma': "type" int32, "plateforme" int32 (0 LF, 1 CR, 2 CR LF), "ref"
// entry_ref (the directory), "name" string (the file), "liste_archives"
// pointer (the ParlecMultiList whose selected rows are exported).
const uint32 kParlecImportMail = 'imma';
const uint32 kParlecExportMail = 'exma';

class ParlecImportExportMailLooper : public BLooper {
public:
  ParlecImportExportMailLooper();
  ~ParlecImportExportMailLooper() override;

  void MessageReceived(BMessage* message) override;
  // Finishes the collected messages; `mac` re-marks their text parts as
  // Mac Roman (Eudora for MacOS). Stops when Stop is pressed, removing the
  // files not finished.
  void import_liste(MailImportExportList* list, int32 account, bool mac);
  // Appends the file of every selected row, in row order.
  void export_liste(MailImportExportList* list, ParlecMultiList* messages);
  void safe_quit();
};

#endif
