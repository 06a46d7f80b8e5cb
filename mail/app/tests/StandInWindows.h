// Hidden stand-ins of the windows that the program's later layers make
// (the tool windows, the accounts window, composers, viewers and search
// results), for tests of the program that link none of those layers. Each
// runs its loop from its construction as the real window does and records
// the codes it is sent. Composers and viewers on a file enter the lists of
// open files, as the real ones do, so that the program finds them.
#ifndef MAIL_APP_TESTS_STAND_IN_WINDOWS_H
#define MAIL_APP_TESTS_STAND_IN_WINDOWS_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Entry.h"
#include "Message.h"
#include "ParlecApp.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecGlobals.h"
#include "ParlecOpenFiles.h"
#include "ParlecShellServices.h"
#include "Window.h"

class ParlecStandInWindow : public BWindow {
public:
  explicit ParlecStandInWindow(const char* name)
      : BWindow(BRect(0, 0, 10, 10), name, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
  {
    Run();
  }

  // Leaves the list of windows that the quit closes.
  ~ParlecStandInWindow() override { liste_fenetres.RemoveItem(this); }

  void MessageReceived(BMessage* message) override
  {
    Note(message->what);
    BWindow::MessageReceived(message);
  }

  // Hides unless the client is quitting.
  bool QuitRequested() override
  {
    if (on_quitte)
      return true;
    if (!IsHidden())
      Hide();
    return false;
  }

  // The codes received, in order ("rmgm", ...).
  std::vector<std::string> Received()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fReceived;
  }

protected:
  void Note(uint32 code)
  {
    std::lock_guard<std::mutex> hold(fLock);
    fReceived.push_back(parlec_code_text(code));
  }

private:
  std::mutex fLock;
  std::vector<std::string> fReceived;
};

// The accounts window's stand-in relays the check and send requests to the
// connections looper, so that checking and sending work.
class ParlecAccountsStandIn : public ParlecStandInWindow {
public:
  ParlecAccountsStandIn() : ParlecStandInWindow("Accounts") {}

  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case 'rmgm':
      case 'rmsm':
      case 'rmca':
      case 'rngm':
      case 'rnsm':
      case 'mexg':
      case 'mext':
        Note(message->what);
        if (looper_connection != nullptr)
          looper_connection->PostMessage(message);
        return;
      default: ParlecStandInWindow::MessageReceived(message); return;
    }
  }
};

// Makes the accounts stand-in, for make_account_window.
inline BWindow* parlec_accounts_stand_in()
{
  return new ParlecAccountsStandIn();
}

// A composer on a file (none for a new message).
class ParlecWriterStandIn : public ParlecStandInWindow {
public:
  // Joins the composers: 'adww' to the application, the list of composers
  // that a quit asks to close and the composers' open files.
  explicit ParlecWriterStandIn(const entry_ref* file)
      : ParlecStandInWindow("Writer"), fHasFile(file != nullptr)
  {
    if (file != nullptr)
      fFile = *file;
    liste_fenetres_writer.AddItem(this);
    parlec_open_writers().Record(this, file);
    if (my_app != nullptr)
      my_app->PostMessage('adww');
  }

  // Leaves the lists and the application's count of composers.
  ~ParlecWriterStandIn() override
  {
    parlec_open_writers().Forget(this);
    liste_fenetres_writer.RemoveItem(this);
    if (my_app != nullptr)
      my_app->composer_closed();
  }

  // Closes, unless the user keeps the message open (`keep_open`, the
  // answer of its question): the quit waiting for it is then refused.
  bool QuitRequested() override
  {
    if (!keep_open)
      return true;
    if (my_app != nullptr) {
      sem_id waiting = my_app->quit_semaphore.load();
      if (waiting != -1)
        delete_sem(waiting);
    }
    return false;
  }

  std::atomic<bool> keep_open{false};
  // The file edited, or null for a message not yet saved.
  const entry_ref* File() const { return fHasFile ? &fFile : nullptr; }

private:
  entry_ref fFile;
  bool fHasFile;
};

// A viewer on a message file, among the viewers' open files.
class ParlecViewerStandIn : public ParlecStandInWindow {
public:
  explicit ParlecViewerStandIn(const entry_ref* file)
      : ParlecStandInWindow("Viewer"), fHasFile(file != nullptr)
  {
    if (file != nullptr)
      fFile = *file;
    parlec_open_viewers().Record(this, file);
  }

  ~ParlecViewerStandIn() override { parlec_open_viewers().Forget(this); }

  const entry_ref* File() const { return fHasFile ? &fFile : nullptr; }

private:
  entry_ref fFile;
  bool fHasFile;
};

// A search's result window: it records the message changes it is told of
// once the test makes it a receiver of them (kReceiverSearchResult).
class ParlecSearchResultStandIn : public ParlecStandInWindow {
public:
  ParlecSearchResultStandIn() : ParlecStandInWindow("Search Result") {}
};

#endif
