// ParlecView_file: the whole content of the main window. It builds the tool
// bar, the folder tree, the message list, the connection status bar (which
// starts the transport's loopers), the count and progress displays, and
// routes the window's commands to the folder tree or to the message list,
// handling a few itself (tool bar toggle, preference refresh, the send and
// receive button).
#ifndef PARLEC_VIEW_FILE_H
#define PARLEC_VIEW_FILE_H

#include <string>

#include "Entry.h"
#include "Point.h"
#include "QVControl.h"

class ParlecPreviewPane;
class BTextView;
class ParlecFolderList;
class ParlecGroup;
class QVBTextView;
class QVBalance;
class QVGroupExpanderFixedSize;
class ParlecGroupeStatus;
class ParlecArchivesList;
class ParlecImportExportMailLooper;
class ParlecMailFilePanel;
class ParlecProgressStatus;
class ParlecQVToolBarIcon;
class ParlecStatusText;
class QVOpenGroup;

// The code of the Reply button: 'rmaa' when both reply preferences are set.
uint32 parlec_reply_button_code(bool alert_reply, bool alert_reply_default);
// The normal picture strip of the send and receive button: 418 while mail
// is checked automatically, else 416.
long parlec_send_receive_strip(int32 check_mail_every);

// The folder of a message file as its path below the mail folder
// ("Work/Old"); a file outside the mail folder gives a text no folder has.
std::string parlec_mail_folder_of(const entry_ref* ref);

// Where the view sends a command: 0 the folder tree, 1 the message list,
// 2 the view itself, -1 the default handler.
int32 parlec_view_route(uint32 code, bool redraw_only);

class ParlecView_file : public QVControl {
public:
  ParlecView_file();
  ~ParlecView_file() override;

  void MessageReceived(BMessage* message) override;

  ParlecFolderList* liste_dossiers;
  ParlecArchivesList* liste_archives;
  ParlecGroupeStatus* status;
  ParlecProgressStatus* progress;
  ParlecStatusText* compteur;
  QVOpenGroup* toolbar;
  ParlecQVToolBarIcon* buttons[12];
  BHandler* targets[12];

  // Points each tool bar button at its handler again once the view is in
  // its window (a handler reaches a looper only then).
  void set_targets();

  // Shows the message and unread counts of the list.
  void affiche_nb_items();
  // Message files changed ('marc'): the rows of the folder shown follow.
  void marc(BMessage* message);
  // Refreshes the row of this message of a newsgroup or IMAP folder from
  // its file (`kind` as the rows' refresh takes it); whether its status,
  // label or priority changed.
  bool refresh_article(const entry_ref& ref, int32 kind);
  // The stored pane weights: the two columns, then the message list and
  // the preview group; a pair holding (-1, -1) was never saved and keeps
  // the defaults. The expander opens when `preview_open`.
  void poids(const BPoint& file_g, const BPoint& file_d, const BPoint& preview_h,
             const BPoint& preview_b, bool preview_open);
  // The filters' request for the selected messages: 'mare' with each file
  // as "ref" and "affiche" 0 and "manual" 1, or 'marp' (read the files
  // again) with Control held; null when no message is selected.
  BMessage* filtre_selection(bool control);
  // Sends the selected messages to the filters ('exfi').
  void exfi();

  // Mailbox import and export (ParlecView_mailbox.cpp): 'imma' and 'exma'
  // open their file panel, 'rimm' and 'remm' (the panels' answers) post
  // the request to the import and export looper.
  void mailbox_command(BMessage* message);
  // Stops the looper and deletes the panels.
  void mailbox_quit();
  ParlecImportExportMailLooper* import_export = nullptr;
  ParlecMailFilePanel* panel_import = nullptr;
  ParlecMailFilePanel* panel_export = nullptr;
  // The folders the panels open on: where the last mailbox came from and
  // where the last export went.
  std::string dernier_import;
  std::string dernier_export;

  ParlecGroup* left;
  ParlecGroup* right;
  ParlecGroup* preview;
  QVBalance* separateur_preview;
  QVGroupExpanderFixedSize* expander;
  QVBTextView* preview_body;
  BTextView* preview_text;
  // The preview pane the message list reloads and clears (its text is
  // preview_text).
  ParlecPreviewPane* pane = nullptr;
};

#endif
