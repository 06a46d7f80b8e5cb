// The windows of the parts of the client that come later (accounts,
// preferences, filters, signatures, stationery, address book): hidden
// windows that run their loops from their construction as those windows
// will, and record what they are sent. The accounts window already relays
// the check and send requests to the connections looper, so that checking
// and sending work.
#ifndef PARLEC_STAND_INS_H
#define PARLEC_STAND_INS_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Entry.h"
#include "Window.h"

class ParlecStandInWindow : public BWindow {
public:
  explicit ParlecStandInWindow(const char* name);
  // Leaves the list of windows that the quit closes.
  ~ParlecStandInWindow() override;

  void MessageReceived(BMessage* message) override;
  // Hides unless the client is quitting.
  bool QuitRequested() override;

  // The codes received, in order ("rmgm", ...).
  std::vector<std::string> Received();

protected:
  void Note(uint32 code);

private:
  std::mutex fLock;
  std::vector<std::string> fReceived;
};

class ParlecAccountsStandIn : public ParlecStandInWindow {
public:
  ParlecAccountsStandIn();
  void MessageReceived(BMessage* message) override;
};

// Makes the accounts stand-in, for make_account_window in tests.
BWindow* parlec_accounts_stand_in();

// The composer and viewer windows until they come: hidden windows of a
// file (none for a new message) that record what they are sent.
class ParlecWriterStandIn : public ParlecStandInWindow {
public:
  // Joins the composers: 'adww' to the application, and the list of
  // composers that a quit asks to close.
  explicit ParlecWriterStandIn(const entry_ref* file);
  // Leaves the list and the application's count of composers.
  ~ParlecWriterStandIn() override;
  // Closes, unless the user keeps the message open (`keep_open`, the
  // answer of its question): the quit waiting for it is then refused.
  bool QuitRequested() override;

  std::atomic<bool> keep_open{false};
  // The file edited, or null for a message not yet saved.
  const entry_ref* File() const { return fHasFile ? &fFile : nullptr; }

private:
  entry_ref fFile;
  bool fHasFile;
};

class ParlecViewerStandIn : public ParlecStandInWindow {
public:
  explicit ParlecViewerStandIn(const entry_ref* file);
  const entry_ref* File() const { return fHasFile ? &fFile : nullptr; }

private:
  entry_ref fFile;
  bool fHasFile;
};

// A search result window until the search comes: it records the message
// changes it is told of.
class ParlecSearchResultStandIn : public ParlecStandInWindow {
public:
  ParlecSearchResultStandIn();
};

// Opens a viewer on a message file: the viewer's library installs it; unset,
// it says the viewer is missing.
extern void (*parlec_start_viewer)(const entry_ref& ref);
// Set by the viewer window's library: the opener of a viewer that walks a
// message list.
class ParlecMultiList;
extern void (*parlec_viewer_with_list)(const entry_ref& ref, ParlecMultiList* list);

// Set by the composer's library: the opener of a composer. Unset, opening
// a composer says it is missing and opens none.
struct ParlecComposerRequest;
extern BWindow* (*parlec_writer_open)(const ParlecComposerRequest& request);
// Opens a composer of `kind` on the message file `file`, or a new message
// without one; null when no composer could open.
BWindow* parlec_open_writer(int8 kind, const entry_ref* file);

// Gives the message list's commands the viewer, composer and filter editor
// windows and the IMAP session or newsgroup row of the folder shown.
void parlec_install_list_openers();

#endif
