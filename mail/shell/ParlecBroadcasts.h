// The notices to open windows after the signatures, accounts, stationery,
// labels, address books or a message file changed: each function posts a
// short message to every open window of the kinds that show that data. The
// receivers act on it in their own threads.
#ifndef PARLEC_BROADCASTS_H
#define PARLEC_BROADCASTS_H

#include <functional>

#include "Entry.h"
#include "Message.h"
#include "SupportDefs.h"

class BWindow;

// The kinds of windows that receive notices.
enum ParlecReceiverKind {
  kReceiverWriter,             // the composer
  kReceiverViewer,             // the message viewer
  kReceiverSaisieFilter,       // the filter editor
  kReceiverSaisieAdresse,      // the contact editor
  kReceiverPrefs,              // the preferences window
  kReceiverSaisieMailAccount,  // the mail account editor
  kReceiverSaisieNewsAccount,  // the news account editor
  kReceiverMails,              // the main window
  kReceiverAutoReply,          // the automatic reply, forward and redirect
  kReceiverAutoForward,        // parameter windows
  kReceiverAutoRedirect,
  kReceiverSearchResult,       // a search's result window
  kReceiverKinds
};

// The run-time type test of a kind (true for a window of that class or a
// class derived from it). Each window class installs its own; a kind
// without a test has no windows.
void set_receiver_test(ParlecReceiverKind kind, std::function<bool(BWindow*)> test);
void reset_receiver_tests();

// 'upab' with int8 "status" to the filter editors, contact editors and the
// preferences window.
void update_addressbooks(int8 status);
// 'upsi' with "status" to composers, filter editors and account editors.
void update_signatures(int8 status);
// 'upac' with "status_mail" and "status_news" (1 more accounts, -1 fewer,
// 0 as many) to composers, filter editors and the main window.
void update_accounts(int8 status_mail, int8 status_news);
// 'upst' with "status" to the preferences window and the automatic reply,
// forward and redirect parameter windows.
void update_stationery(int8 status);
// 'upma' with "ref_ancienne", "ref_nouvelle" and "status" to viewers and
// composers.
void update_mail(entry_ref old_ref, entry_ref new_ref, int8 status);
// 'upla' with "status" to the filter editors.
void update_labels(int8 status);
// A message of `code` alone to every open window of `kind` (the
// application's notice of new preferences to the composers).
void broadcast_code(ParlecReceiverKind kind, uint32 code);
// A copy of `message` to every open window of `kind` (a message's new
// state to the search results).
void broadcast_message(ParlecReceiverKind kind, const BMessage& message);

#endif
