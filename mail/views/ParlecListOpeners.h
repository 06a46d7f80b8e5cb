// The windows the message list's commands open (viewers, composers and the
// filter editor) and what the list asks of the folder tree. The program
// installs them when it starts; unset, each says it is missing when asked
// (a log line and an alert naming it) and answers nothing. Tests install
// their own.
#ifndef PARLEC_LIST_OPENERS_H
#define PARLEC_LIST_OPENERS_H

#include <string>

#include "Entry.h"
#include "ParlecService.h"
#include "SupportDefs.h"

class BWindow;
class ParlecIMAP;
class ParlecMultiList;

// What a composer is opened on. `existing` opens the message file itself
// (a draft or sent message); otherwise the composer starts a new message,
// from `message` with `mode` 1 reply, 2 forward, 3 redirect (0 a new one),
// from `stationery` when one is given. `threaded` composers are built by a
// thread of their own and give no window back.
struct ParlecComposerRequest {
  int8 type = 0;  // 0 mail, 1 news
  bool existing = false;
  bool threaded = false;
  const entry_ref* message = nullptr;
  const entry_ref* stationery = nullptr;
  const entry_ref* redirect = nullptr;
  int32 start = -1;
  int32 end = -1;
  int8 mode = 0;
  int32 extra = -1;
  // A new article written from a newsgroup's list: the group it goes to
  // and its server's news account.
  std::string newsgroup;
  std::string news_account;
};

struct ParlecListOpeners {
  // Opens a viewer on a received message; the list lets it move through.
  ParlecService<void(const entry_ref& message, ParlecMultiList* list)> start_viewer{"start_viewer"};
  // The open composer editing that file, or null.
  ParlecService<BWindow*(const entry_ref& message)> find_writer{"find_writer"};
  // Opens a composer; the window, or null for a threaded one.
  ParlecService<BWindow*(const ParlecComposerRequest& request)> open_writer{"open_writer"};
  // Opens the filter editor on a new rule.
  ParlecService<BWindow*()> open_filter_editor{"open_filter_editor"};
  // The IMAP session of the folder the list shows, or null when the
  // folder list's current row is not an IMAP folder.
  ParlecService<ParlecIMAP*(ParlecMultiList* list)> imap_session{"imap_session"};
  // The folder tree's row of the newsgroup the list shows, or null.
  ParlecService<void*(ParlecMultiList* list)> news_folder{"news_folder"};
  // The name of the newsgroup the list shows and its news account; false
  // when the list shows none.
  ParlecService<bool(ParlecMultiList* list, std::string* group, std::string* account)> news_group{
      "news_group"};
  // Delete ('dmai'), File and Copy ('fiai', 'coai' into a local folder) of
  // the selected messages of an IMAP folder list, acted on the server.
  ParlecService<bool(ParlecMultiList* list, uint32 code, const char* destination)> imap_messages{
      "imap_messages"};
};

extern ParlecListOpeners parlec_list_openers;

#endif
