/*
 * Fills the table through which the message list reaches viewers, composers, the filter editor and
 * the server objects behind the folder shown. The lambdas read the viewer and composer hooks when
 * a command runs, not when the table is filled, so a hook set after parlec_install_list_openers
 * still takes effect. The lookups for IMAP and news go from the message list to its folder tree
 * and then to the selected row, and answer null or false when a step fails.
 */
#include "ParlecMessageOpeners.h"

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

namespace {

void MissingViewer(const entry_ref&)
{
  parlec_missing_service("viewer");
}

}  // namespace

// A constant initial value, so the pointer can already be called from code that runs before main.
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
  // The request keeps the caller's pointer and not a copy, so the entry_ref must live as long as
  // the opener uses it.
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
    // With threaded set the answer is null even if a composer opened, so null does not by itself
    // mean failure.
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
    // A negative selection gives null and a row of another kind fails the cast, so the one test of
    // row covers both.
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
    // The strings are written only after this test, so a false answer leaves the caller's values
    // as they were.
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
