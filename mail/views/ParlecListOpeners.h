// The windows the message list's commands open: viewers, composers and the
// filter editor. The program sets them when it starts; unset, nothing is
// opened. Tests set recorders in their place.
#ifndef PARLEC_LIST_OPENERS_H
#define PARLEC_LIST_OPENERS_H

#include <functional>
#include <string>

#include "Entry.h"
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
  std::function<void(const entry_ref& message, ParlecMultiList* list)> start_viewer;
  // The open composer editing that file, or null.
  std::function<BWindow*(const entry_ref& message)> find_writer;
  // Opens a composer; the window, or null for a threaded one.
  std::function<BWindow*(const ParlecComposerRequest& request)> open_writer;
  // Opens the filter editor on a new rule.
  std::function<BWindow*()> open_filter_editor;
  // The IMAP session of the folder the list shows, or null when the
  // folder list's current row is not an IMAP folder.
  std::function<ParlecIMAP*(ParlecMultiList* list)> imap_session;
  // The folder tree's row of the newsgroup the list shows, or null.
  std::function<void*(ParlecMultiList* list)> news_folder;
  // The name of the newsgroup the list shows and its news account; false
  // when the list shows none.
  std::function<bool(ParlecMultiList* list, std::string* group, std::string* account)> news_group;
  // Delete ('dmai'), File and Copy ('fiai', 'coai' into a local folder) of
  // the selected messages of an IMAP folder list, acted on the server.
  std::function<bool(ParlecMultiList* list, uint32 code, const char* destination)> imap_messages;
};

extern ParlecListOpeners parlec_list_openers;

#endif
