/*
 * Provides hidden windows that note the codes of the messages they get, together with the same
 * hooks and list openers as ParlecMessageOpeners.cpp, so one program can link only one of the two.
 * The base constructor starts each window's loop; codes go in through Note and are read from other
 * threads through Received, under one mutex. Composers also tell the application when they are
 * made and destroyed, and can refuse a quit. The openers look at the hooks on each call.
 */
#include "ParlecStandIns.h"

#include "Message.h"
#include "ParlecApp.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFolderRows.h"
#include "ParlecGlobals.h"
#include "ParlecIMAPList.h"
#include "ParlecIMAPMessages.h"
#include "ParlecListOpeners.h"
#include "ParlecMainLists.h"
#include "ParlecNewsList.h"
#include "ParlecNewsGroupList.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecService.h"
#include "ParlecShellServices.h"

ParlecStandInWindow::ParlecStandInWindow(const char* name)
    : BWindow(BRect(0, 0, 10, 10), name, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
{
  // Run starts the loop without a Show, so the window takes messages while it stays hidden.
  Run();
}

ParlecStandInWindow::~ParlecStandInWindow()
{
  liste_fenetres.RemoveItem(this);
}

void ParlecStandInWindow::Note(uint32 code)
{
  std::lock_guard<std::mutex> hold(fLock);
  fReceived.push_back(parlec_code_text(code));
}

std::vector<std::string> ParlecStandInWindow::Received()
{
  std::lock_guard<std::mutex> hold(fLock);
  // The copy is made before the lock is let go, so the caller's list does not change as more codes
  // arrive.
  return fReceived;
}

void ParlecStandInWindow::MessageReceived(BMessage* message)
{
  Note(message->what);
  BWindow::MessageReceived(message);
}

bool ParlecStandInWindow::QuitRequested()
{
  if (on_quitte)
    return true;
  // BWindow counts nested Hide calls, so hiding a hidden window again would take one more Show to
  // bring it back.
  if (!IsHidden())
    Hide();
  return false;
}

ParlecAccountsStandIn::ParlecAccountsStandIn() : ParlecStandInWindow("Accounts") {}

BWindow* parlec_accounts_stand_in()
{
  return new ParlecAccountsStandIn();
}

void ParlecAccountsStandIn::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'rmgm':
    case 'rmsm':
    case 'rmca':
    case 'rngm':
    case 'rnsm':
    case 'mexg':
    case 'mext':
      // These requests are noted here and not passed to the base class, which would note them a
      // second time. With no connections looper they are recorded and go no further.
      Note(message->what);
      if (looper_connection != nullptr)
        looper_connection->PostMessage(message);
      return;
    default: ParlecStandInWindow::MessageReceived(message); return;
  }
}

ParlecWriterStandIn::ParlecWriterStandIn(const entry_ref* file)
    : ParlecStandInWindow("Writer"), fHasFile(file != nullptr)
{
  if (file != nullptr)
    fFile = *file;
  liste_fenetres_writer.AddItem(this);
  // The application hears of a new composer through its message queue, while the destructor calls
  // composer_closed directly.
  if (my_app != nullptr)
    my_app->PostMessage('adww');
}

ParlecWriterStandIn::~ParlecWriterStandIn()
{
  liste_fenetres_writer.RemoveItem(this);
  if (my_app != nullptr)
    my_app->composer_closed();
}

bool ParlecWriterStandIn::QuitRequested()
{
  // Unlike the base class this does not look at on_quitte: a composer closes on any quit request
  // unless keep_open is set.
  if (!keep_open)
    return true;
  if (my_app != nullptr) {
    // The id is read once, so that the test and the delete use the same semaphore; -1 stands for
    // none. Deleting it makes a thread blocked in acquire_sem return with an error instead of
    // waiting on.
    sem_id waiting = my_app->quit_semaphore.load();
    if (waiting != -1)
      delete_sem(waiting);
  }
  return false;
}

ParlecViewerStandIn::ParlecViewerStandIn(const entry_ref* file)
    : ParlecStandInWindow("Viewer"), fHasFile(file != nullptr)
{
  if (file != nullptr)
    fFile = *file;
}

ParlecSearchResultStandIn::ParlecSearchResultStandIn() : ParlecStandInWindow("Search Result") {}

namespace {

void MissingViewer(const entry_ref&)
{
  parlec_missing_service("viewer");
}

}  // namespace

// Starts on a function that reports the missing viewer, so callers need no null test; the two
// hooks below start null and are tested before use.
void (*parlec_start_viewer)(const entry_ref& ref) = MissingViewer;
void (*parlec_viewer_with_list)(const entry_ref& ref, ParlecMultiList* list) = nullptr;

BWindow* (*parlec_writer_open)(const ParlecComposerRequest& request) = nullptr;

BWindow* parlec_open_writer(int8 kind, const entry_ref* file)
{
  if (parlec_writer_open == nullptr) {
    parlec_missing_service("composer");
    return nullptr;
  }
  ParlecComposerRequest request;
  request.type = kind;
  request.existing = file != nullptr;
  request.message = file;
  return parlec_writer_open(request);
}

void parlec_install_list_openers()
{
  parlec_list_openers.start_viewer = [](const entry_ref& ref, ParlecMultiList* list) {
    if (parlec_viewer_with_list != nullptr)
      parlec_viewer_with_list(ref, list);
    else
      parlec_start_viewer(ref);
  };
  parlec_list_openers.find_writer = [](const entry_ref& ref) {
    entry_ref file(ref);
    return ParlecApp::FindWindowWriter(&file);
  };
  parlec_list_openers.open_writer = [](const ParlecComposerRequest& request) -> BWindow* {
    if (parlec_writer_open == nullptr) {
      parlec_missing_service("composer");
      return nullptr;
    }
    BWindow* composer = parlec_writer_open(request);
    // A threaded request gets null whether or not a composer opened, so the caller cannot take
    // null as a failure.
    return request.threaded ? nullptr : composer;
  };
  parlec_list_openers.open_filter_editor = []() -> BWindow* {
    return new ParlecSaisieFilterWindow(false);
  };
  parlec_list_openers.imap_session = [](ParlecMultiList* list) -> ParlecIMAP* {
    auto* archives = dynamic_cast<ParlecArchivesList*>(list);
    if (archives == nullptr || archives->liste_dossiers == nullptr)
      return nullptr;
    ParlecFolderList* folders = archives->liste_dossiers;
    const int32 current = folders->FullCurrentSelection();
    auto* row = dynamic_cast<ParlecStringItemIMAPFolder*>(current >= 0 ? folders->FullItemAt(current)
                                                                         : nullptr);
    return row != nullptr && row->account != nullptr ? row->account->imap : nullptr;
  };
  parlec_list_openers.imap_messages = parlec_imap_messages;
  parlec_list_openers.news_group = [](ParlecMultiList* list, std::string* group, std::string* account) {
    auto* archives = dynamic_cast<ParlecArchivesList*>(list);
    if (archives == nullptr || archives->liste_dossiers == nullptr)
      return false;
    ParlecFolderList* folders = archives->liste_dossiers;
    const int32 current = folders->FullCurrentSelection();
    auto* row = dynamic_cast<ParlecStringItemNewsGroup*>(current >= 0 ? folders->FullItemAt(current) : nullptr);
    // The row must have both a group and a server before either string is written, so a false
    // answer leaves both outputs unchanged.
    if (row == nullptr || row->group == nullptr || row->server == nullptr)
      return false;
    *group = row->group->nom.Text();
    *account = row->server->nom.Text();
    return true;
  };
  parlec_list_openers.news_folder = [](ParlecMultiList* list) -> void* {
    auto* archives = dynamic_cast<ParlecArchivesList*>(list);
    if (archives == nullptr || archives->liste_dossiers == nullptr)
      return nullptr;
    ParlecFolderList* folders = archives->liste_dossiers;
    const int32 current = folders->FullCurrentSelection();
    // The news looper takes the server entry, which outlives the tree's
    // rows (they are made again when the subscriptions change).
    auto* row = dynamic_cast<ParlecStringItemNewsGroup*>(current >= 0 ? folders->FullItemAt(current)
                                                                      : nullptr);
    return row != nullptr ? static_cast<void*>(row->server) : nullptr;
  };
}
