// The folder tree's commands on news servers and newsgroups: the
// subscription window and the rebuilding of a server's newsgroup rows, the
// server's account editor and information, a newsgroup's information and
// its synchronisation mode.
#include <cstdio>
#include <cstring>

#include "Message.h"
#include "ParlecFolderRows.h"
#include "ParlecMainLists.h"
#include "ParlecMultiListItem.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "QVWindow.h"

void ParlecFolderList::remplit_news(ParlecStringItemNewsServer* server)
{
  ParlecNewsGroupList* groups = server->server->groups;
  for (int32 i = 0; groups != nullptr && i < groups->CountItems(); i++) {
    ParlecNewsGroupListItem* group = groups->Group(i);
    if (group->subscribed != 0)
      server->ajouter_dessous(new ParlecStringItemNewsGroup(server->server, group));
  }
  if (server->ChildItem() != nullptr) {
    server->SetCollapsable(true);
    server->SetCollapsed(false);
  }
}

namespace {

// Takes out (and frees) the newsgroup rows of a server row, from the last.
void RemoveGroupRows(ParlecFolderList* tree, ParlecStringItemNewsServer* server)
{
  int32 at = tree->FullIndexOf(server);
  if (at < 0)
    return;
  for (int32 i = tree->FullCountItems() - 1; i > at; i--) {
    auto* row = dynamic_cast<ParlecStringItemNewsGroup*>(tree->FullItemAt(i));
    if (row == nullptr || row->SuperItem() != server)
      continue;
    if (tree->RemoveItemFrom(server, row, false))
      delete row;
  }
  server->SetChildItem(nullptr);
}

}  // namespace

bool ParlecFolderList::news_command(BMessage* message)
{
  uint32 code = message->what;
  if (code != 'sung' && code != 'upnl' && code != 'seng' && code != 'isng' && code != 'inng' && code != 'song' &&
      code != 'usng')
    return false;
  int32 selection = CurrentSelection();
  QVListItem* selected = ItemAt(selection);
  auto* server_row = dynamic_cast<ParlecStringItemNewsServer*>(selected);
  auto* group_row = dynamic_cast<ParlecStringItemNewsGroup*>(selected);

  switch (code) {
    case 'sung': {
      if (server_row == nullptr || server_row->server == nullptr)
        return true;
      int32 answer = server_row->server->subscribe_folders();
      if (answer != -1) {
        FullDeselectAll(false);
        // The subscription may have changed any group: the rows are made
        // again from the subscribed flags.
        RemoveGroupRows(this, server_row);
      }
      server_row->SetChildItem(nullptr);
      remplit_news(server_row);
      server_row->SetCollapsable(true);
      server_row->SetCollapsed(false);
      Select(selection, false);
      RedrawSelf();
      return true;
    }
    case 'upnl': {
      const char* name = nullptr;
      if (message->FindString("nom", &name) != B_OK || name == nullptr)
        return true;
      for (int32 i = 0; i < FullCountItems(); i++) {
        auto* row = dynamic_cast<ParlecStringItemNewsServer*>(FullItemAt(i));
        if (row == nullptr || row->server == nullptr || std::strcmp(row->server->nom.Text(), name) != 0)
          continue;
        // The old rows are removed and freed as a subscription does.
        RemoveGroupRows(this, row);
        remplit_news(row);
        RedrawSelf();
        return true;
      }
      return true;
    }
    case 'seng':
      if (server_row != nullptr && server_row->server != nullptr)
        server_row->server->server_settings();
      return true;
    case 'isng':
      if (server_row != nullptr && server_row->server != nullptr)
        server_row->server->server_info();
      return true;
    case 'inng': {
      if (group_row == nullptr || group_row->server == nullptr || group_row->group == nullptr)
        return true;
      bool removed = false;
      if (group_row->server->group_info(group_row->group->nom.Text(), &removed) == -1) {
        return true;
      }
      if (removed && liste_archives != nullptr) {
        // The rows' summaries are gone: every row, thread children too,
        // lets go of its record before the list is emptied.
        QVListView* rows = liste_archives;
        for (int32 i = 0; i < rows->FullCountItems(); i++) {
          if (auto* row = dynamic_cast<ParlecMultiListItem*>(rows->FullItemAt(i)))
            row->cache = nullptr;
        }
        liste_archives->FullDeselectAll(false);
        liste_archives->effacer_tout();
      }
      return true;
    }
    case 'usng': {
      // The group leaves the server's rows after the question; its folder
      // and articles stay, so a later subscription finds them as they were.
      if (group_row == nullptr || group_row->group == nullptr || group_row->server == nullptr)
        return true;
      char question[512];
      std::snprintf(question, sizeof question, "%s %s ?",
                    qv_locale_string(9210, "Unsubscribe from the newsgroup"), group_row->group->nom.Text());
      if ((new QVAlert(question, qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr,
                       dynamic_cast<QVWindow*>(Window())))
              ->Go() != 1)
        return true;
      group_row->group->subscribed = 0;
      if (liste_archives != nullptr) {
        liste_archives->FullDeselectAll(false);
        liste_archives->effacer_tout();
      }
      ParlecNewsListItem* server = group_row->server;
      FullDeselectAll(false);
      for (int32 i = 0; i < FullCountItems(); i++) {
        auto* row = dynamic_cast<ParlecStringItemNewsServer*>(FullItemAt(i));
        if (row == nullptr || row->server != server)
          continue;
        RemoveGroupRows(this, row);
        remplit_news(row);
        break;
      }
      RedrawSelf();
      if (liste_news_cache != nullptr)
        liste_news_cache->sauve_liste();
      return true;
    }
    case 'song': {
      int8 value = 0;
      if (message->FindInt8("value", &value) != B_OK)
        return true;
      if (group_row != nullptr && group_row->group != nullptr)
        group_row->group->options_synchro = value;
      return true;
    }
    default:
      return true;
  }
}
