// The folder tree's IMAP and news rows: the server rows after the local
// folders, an IMAP account's folder rows from its folder list, the four
// pop-up menus with their enabling, the IMAP folder commands, and the
// layout a newsgroup keeps for the message list.
//
// The IMAP commands run in the main window's thread and wait for the
// server (each read bounded by the account's receive time-out). Every
// change is made on the server first, then in the mirror, then in the
// folder list, and the server's rows are rebuilt from the list. A command
// that needs a connection does nothing without one.
#include <cstdio>
#include <cstring>
#include <string>

#include "FolderData.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecArchive.h"
#include "ParlecFolderRows.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecMainLists.h"
#include "ParlecMenu.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecAccounts.h"
#include "ParlecSaisieFolderWindow.h"
#include "ParlecSmallWindows.h"
#include "PopUpMenu.h"
#include "QVAlert.h"
#include "QVListColumn.h"
#include "QVLocale.h"

namespace {

// One line of a menu table. A null label stands for a separator, and a code of 0 makes an item
// that carries no message.
struct Entry {
  const char* label;
  uint32 code;
};

// Items are added in table order and separators take a position too, so the place in the table is
// the index that Enable works with.
BPopUpMenu* PlainMenu(const char* name, const Entry* entries, size_t count)
{
  auto* menu = new ParlecPopUpMenu(name);
  for (size_t i = 0; i < count; i++) {
    if (entries[i].label == nullptr)
      menu->AddSeparatorItem();
    else
      menu->AddItem(new BMenuItem(entries[i].label, entries[i].code != 0 ? new BMessage(entries[i].code) : nullptr));
  }
  return menu;
}

// Items are addressed by position, separators included. A position the menu does not have is
// skipped.
void Enable(BPopUpMenu* menu, std::initializer_list<int32> items, bool on)
{
  for (int32 i : items) {
    if (BMenuItem* item = menu->ItemAt(i))
      item->SetEnabled(on);
  }
}

// The text is cut at 599 characters, so a long folder name cannot overrun the buffer.
void FolderExists(const char* first, const char* name)
{
  char text[600];
  std::snprintf(text, sizeof text, "%s %s %s", first, name, qv_locale_string(20, "already exists!!!"));
  (new QVAlert(text, qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
}

void CannotCreate()
{
  (new QVAlert(qv_locale_string(25, "Impossible to create this folder (Name already used by Mail/Folder)"),
               qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))
      ->Go();
}

// The name window; false for Cancel or an empty name.
bool AskName(const char* initial, char* name)
{
  // The buffer is emptied first, so a cancelled window leaves an empty string behind. Callers pass
  // a buffer of kParlecFolderNameSize characters.
  name[0] = 0;
  return parlec_ask_folder_name(initial, name) == 1 && name[0] != 0;
}

}  // namespace

// --- Rows -----------------------------------------------------------------------------

ParlecStringItemIMAPServer* ParlecFolderList::ligne_serveur(ParlecIMAPListItem* account)
{
  // Accounts are compared by pointer, not by name, so two accounts with the same name keep
  // separate rows. Null comes back when the account has no row.
  for (int32 i = 0; i < FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecStringItemIMAPServer*>(FullItemAt(i));
    if (row != nullptr && row->account == account)
      return row;
  }
  return nullptr;
}

namespace {

// The server's name of an IMAP folder row's folder, or "" when its account
// keeps no folder list.
std::string ServerName(ParlecStringItemIMAPFolder* row)
{
  if (row->account == nullptr || row->account->liste_dossiers == nullptr || row->folder == nullptr)
    return "";
  String name;
  // With true the path includes the folder itself; the rename command passes false to get the path
  // of its parent.
  row->account->liste_dossiers->chemin_inverse_serveur(row->folder, &name, true);
  return name.Text() != nullptr ? name.Text() : "";
}

}  // namespace

// The account and the server's name are kept instead of the row, because a rebuild deletes the
// rows. A null row clears both, and ligne_imap_montree then goes by the selection again.
void ParlecFolderList::montre_imap(ParlecStringItemIMAPFolder* row)
{
  shown_imap_account = row != nullptr ? row->account : nullptr;
  shown_imap_name = row != nullptr ? ServerName(row) : "";
}

ParlecStringItemIMAPFolder* ParlecFolderList::ligne_imap_montree()
{
  // The rows are found anew each time: a refresh of the account's folders
  // makes new rows and folder records, and the name stays.
  if (shown_imap_account != nullptr) {
    // The account is compared before the name, since two accounts may each have a folder of the
    // same name. If the remembered folder is gone the result is null; the selection is not used in
    // its place.
    for (int32 i = 0; i < FullCountItems(); i++) {
      auto* row = dynamic_cast<ParlecStringItemIMAPFolder*>(FullItemAt(i));
      if (row != nullptr && row->account == shown_imap_account && ServerName(row) == shown_imap_name)
        return row;
    }
    return nullptr;
  }
  // With nothing selected a null pointer goes into the cast, which gives null back, as does a
  // selected row of another kind.
  const int32 current = FullCurrentSelection();
  return dynamic_cast<ParlecStringItemIMAPFolder*>(current >= 0 ? FullItemAt(current) : nullptr);
}

// Local folder rows have to be in the list already, as the servers are appended after them: first
// the IMAP accounts, then the news servers.
void ParlecFolderList::init_serveurs()
{
  parlec_imap_start();
  if (liste_imap != nullptr) {
    for (int32 i = 0; i < liste_imap->CountItems(); i++) {
      auto* row = new ParlecStringItemIMAPServer(liste_imap->Entry(i));
      // The row goes into the list before it is filled, because ajouter_dessous adds nothing below
      // a row that has no list. An account without an IMAP object gets a bare server row.
      AddItem(row, -1, false);
      remplit_imap(row);
    }
  }
  if (liste_news_cache != nullptr) {
    for (int32 i = 0; i < liste_news_cache->CountItems(); i++) {
      ParlecNewsListItem* server = static_cast<ParlecNewsListItem*>(liste_news_cache->ItemAt(i));
      auto* row = new ParlecStringItemNewsServer(server);
      AddItem(row, -1, false);
      const std::vector<ParlecNewsGroupListItem*> groups = server->subscribed_groups();
      for (ParlecNewsGroupListItem* group : groups)
        row->ajouter_dessous(new ParlecStringItemNewsGroup(server, group));
      // A server without subscribed groups gets no expand sign.
      if (!groups.empty()) {
        row->SetCollapsable(true);
        Collapse(row, false, false);
      }
    }
  }
}

// The two overloads let a branch hang under a server row or under a folder row. Both take the
// account from the parent, so it is handed down unchanged through the whole branch.
void ParlecFolderList::init_imap(ParlecIMAPFoldersList* folders, ParlecStringItemIMAPServer* server, int32* index)
{
  AddImapBranch(folders, server, server->account, index);
}

void ParlecFolderList::init_imap(ParlecIMAPFoldersList* folders, ParlecStringItemIMAPFolder* parent, int32* index)
{
  AddImapBranch(folders, parent, parent->account, index);
}

// The folder list is flat, each folder directly followed by what lies below it, and index is a
// cursor shared by the whole recursion. One call uses up one folder and its branch. With A, A/x,
// A/y, B and index 0, it adds row A, the two nested calls move index to 2 and 3, and it returns
// with index at B.
void ParlecFolderList::AddImapBranch(ParlecIMAPFoldersList* folders, ParlecStringListItem* parent,
                                     ParlecIMAPListItem* account, int32* index)
{
  ParlecIMAPFoldersListItem* folder = folders->Folder(*index);
  if (folder == nullptr)
    return;
  auto* row = new ParlecStringItemIMAPFolder(account, folder);
  parent->ajouter_dessous(row);
  // The children are counted before the cursor moves, from the entry after this folder and one
  // level deeper.
  int32 children = folders->meme_level(folder->level + 1, *index + 1, false);
  (*index)++;
  // The second test ends the loop at the end of the list, even if the count promised more
  // children.
  for (int32 i = 0; i < children && *index < folders->CountItems(); i++)
    init_imap(folders, row, index);
  if (children > 0) {
    row->SetCollapsable(true);
    Collapse(row, false, false);
  }
}

// Takes away the rows of one server but leaves the folder records alone, so commands may go on
// using a record after this call, though not its row. A server that is not in the list is left as
// it is.
void ParlecFolderList::vide_imap(ParlecStringItemIMAPServer* server)
{
  int32 at = FullIndexOf(server);
  if (at < 0)
    return;
  // From the last row to the first: each row has no children left when
  // it goes.
  for (int32 i = FullCountItems() - 1; i > at; i--) {
    // The scan runs over everything after the server row, which includes rows of later servers;
    // Server() sorts those out.
    auto* row = dynamic_cast<ParlecStringItemIMAPFolder*>(FullItemAt(i));
    if (row == nullptr || row->Server() != server)
      continue;
    // A row is freed only once the list has let go of it, as the list would otherwise keep a
    // dangling pointer.
    if (RemoveItemFrom(row->SuperItem(), row, false))
      delete row;
  }
  // Clears the child link and the expand sign; remplit_imap brings the sign back if there are
  // folders to show.
  server->SetChildItem(nullptr);
  server->SetCollapsable(false);
}

// Appends without looking at what is there already, so a server that has rows must go through
// vide_imap first or its folders appear twice.
void ParlecFolderList::remplit_imap(ParlecStringItemIMAPServer* server)
{
  ParlecIMAPListItem* account = server->account;
  if (account == nullptr || account->imap == nullptr)
    return;
  ParlecIMAPFoldersList* folders = account->liste_dossiers;
  int32 tops = folders->compte_level(0);
  int32 index = 0;
  // Each call moves index past a whole branch, so i counts top-level folders while index walks the
  // flat list. With branches of 3 and 1 folders, index goes 0, 3, 4.
  for (int32 i = 0; i < tops && index < folders->CountItems(); i++)
    init_imap(folders, server, &index);
  if (server->ChildItem() != nullptr) {
    server->SetCollapsable(true);
    Collapse(server, false, false);
  }
}

// --- Menus ----------------------------------------------------------------------------

BPopUpMenu* ParlecFolderList::menu_imap_server()
{
  // The menu is built at its first use and then kept, so its enabled items carry over from one
  // opening to the next until menu_serveur sets them again.
  if (fMenuImapServer == nullptr) {
    // The order matters: menu_serveur enables these by position. Counting the two separators,
    // Connect is 7 and Deconnect is 8, so an inserted line means changing the numbers there.
    const Entry entries[] = {{"Add Folder\xE2\x80\xA6", 'aifo'},
                             {"Add Mailbox\xE2\x80\xA6", 'aima'},
                             {nullptr, 0},
                             {"Subscribe Folder\xE2\x80\xA6", 'sufo'},
                             {"Unsubscribe Folder\xE2\x80\xA6", 'usfo'},
                             {"Refresh Folders list\xE2\x80\xA6", 'refl'},
                             {nullptr, 0},
                             {"Connect", 'icos'},
                             {"Deconnect", 'ides'}};
    fMenuImapServer = PlainMenu("popup_imap_server", entries, sizeof entries / sizeof entries[0]);
  }
  return fMenuImapServer;
}

BPopUpMenu* ParlecFolderList::menu_imap_folder()
{
  if (fMenuImapFolder == nullptr) {
    // Positions count here as well: 0 to 4 are the commands that change folders, 5 is the
    // separator, and 6 and 7 deal with messages.
    const Entry entries[] = {{"Add Folder\xE2\x80\xA6", 'aifo'},
                             {"Add Sub-Folder\xE2\x80\xA6", 'asif'},
                             {"Add Mailbox\xE2\x80\xA6", 'aima'},
                             {"Rename\xE2\x80\xA6", 'reif'},
                             {"Delete", 'dfif'},
                             {nullptr, 0},
                             {"Refresh Message list\xE2\x80\xA6", 0},
                             {"Expunge", 0}};
    fMenuImapFolder = PlainMenu("popup_imap_folder", entries, sizeof entries / sizeof entries[0]);
  }
  return fMenuImapFolder;
}

BPopUpMenu* ParlecFolderList::menu_news_server()
{
  if (fMenuNewsServer == nullptr) {
    auto* menu = new ParlecPopUpMenu(qv_locale_string(9100, "popup_news_server"));
    menu->AddItem(new BMenuItem(qv_locale_string(9101, "Subscribe Newsgroup\xE2\x80\xA6"), new BMessage('sung')));
    menu->AddSeparatorItem();
    menu->AddItem(new BMenuItem(qv_locale_string(9102, "Edit settings\xE2\x80\xA6"), new BMessage('seng')));
    menu->AddItem(new BMenuItem(qv_locale_string(9103, "Info\xE2\x80\xA6"), new BMessage('isng')));
    fMenuNewsServer = menu;
  }
  return fMenuNewsServer;
}

BPopUpMenu* ParlecFolderList::menu_news_folder()
{
  if (fMenuNewsFolder == nullptr) {
    // menu_serveur reaches into this menu by position: item 2 gets a new label and item 4 must
    // remain the synchronisation submenu.
    auto* menu = new ParlecPopUpMenu(qv_locale_string(9200, "popup_news_folder"));
    menu->AddItem(new BMenuItem(qv_locale_string(9201, "Unsubscribe Newsgroup\xE2\x80\xA6"), new BMessage('usng')));
    menu->AddItem(new BMenuItem(qv_locale_string(9202, "Refresh Message list\xE2\x80\xA6"), new BMessage('rfng')));
    menu->AddItem(new BMenuItem(qv_locale_string(9203, "Get Next xxx Messages"), new BMessage('gxng')));
    menu->AddItem(new BMenuItem(qv_locale_string(9204, "Info\xE2\x80\xA6"), new BMessage('inng')));
    auto* synchro = new ParlecMenu(qv_locale_string(9205, "Synchonization Options"), true);
    synchro->SetRadioMode(true);
    const struct {
      int32 id;
      const char* label;
    } modes[] = {{9206, "Do Not Synchonize"}, {9207, "Synchronize headers only"}, {9208, "Synchronize headers and body"}};
    // The value sent with 'song' equals the item's position in the submenu, and menu_serveur uses
    // the group's stored option as that position. Reordering the modes would mark the wrong one.
    for (int8 value = 0; value < 3; value++) {
      auto* message = new BMessage('song');
      message->AddInt8("value", value);
      synchro->AddItem(new BMenuItem(qv_locale_string(modes[value].id, modes[value].label), message));
    }
    menu->AddItem(synchro);
    menu->AddSeparatorItem();
    menu->AddItem(new BMenuItem(qv_locale_string(9209, "Mark all as Read"), new BMessage('mfar')));
    fMenuNewsFolder = menu;
  }
  return fMenuNewsFolder;
}

// Chooses the menu by the row's class and adjusts it to the row's state. The menu is shared by the
// rows of its kind and stays with the folder list, so the caller must not delete it. Null, also
// for a null row, means that the row is none of the four server kinds.
BPopUpMenu* ParlecFolderList::menu_serveur(QVListItem* row)
{
  if (auto* server = dynamic_cast<ParlecStringItemIMAPServer*>(row)) {
    BPopUpMenu* menu = menu_imap_server();
    bool live = server->account != nullptr && server->account->imap != nullptr;
    // An IMAP object on the account decides here: with one, everything but Connect is on; without
    // one, Connect alone is.
    Enable(menu, {0, 1, 3, 4, 5, 8}, live);
    Enable(menu, {7}, !live);
    return menu;
  }
  if (auto* folder = dynamic_cast<ParlecStringItemIMAPFolder*>(row)) {
    BPopUpMenu* menu = menu_imap_folder();
    bool live = folder->account != nullptr && folder->account->imap != nullptr;
    if (folder->folder != nullptr && folder->folder->nom == "INBOX") {
      // Nothing can be added beside or below INBOX from its menu, nor can it be renamed or
      // deleted.
      Enable(menu, {0, 1, 2, 3, 4}, false);
    } else if (folder->ChildItem() != nullptr || (folder->folder != nullptr && folder->folder->is_folder)) {
      // A row that holds other folders can take new ones and be renamed or deleted while there is
      // an IMAP object, but the message commands are off for it.
      Enable(menu, {0, 1, 2, 3, 4}, live);
      Enable(menu, {6, 7}, false);
    } else {
      // On a plain mailbox the two folder-adding items are off, while Add Mailbox, Rename and
      // Delete depend on the IMAP object.
      Enable(menu, {0, 1}, false);
      Enable(menu, {2, 3, 4}, live);
      Enable(menu, {6, 7}, true);
    }
    return menu;
  }
  if (dynamic_cast<ParlecStringItemNewsServer*>(row) != nullptr)
    return menu_news_server();
  if (auto* group_row = dynamic_cast<ParlecStringItemNewsGroup*>(row)) {
    BPopUpMenu* menu = menu_news_folder();
    BMenu* synchro = menu->SubmenuAt(4);
    if (synchro != nullptr && group_row->group != nullptr) {
      // The submenu is in radio mode, so marking one item takes the mark off the others. An option
      // without a matching item marks nothing.
      if (BMenuItem* item = synchro->ItemAt(group_row->group->options_synchro))
        item->SetMarked(true);
    }
    ParlecNewsAccountData* account =
        group_row->server != nullptr ? get_news_account(group_row->server->nom.Text()) : nullptr;
    if (account != nullptr) {
      char label[64];
      // A limit of 300 gives "Get Next 300 Messages". The cast makes the argument fit %ld,
      // whatever integer type the limit has.
      std::snprintf(label, sizeof label, "Get Next %ld Messages", static_cast<long>(account->message_limit_number));
      menu->ItemAt(2)->SetLabel(label);
    }
    return menu;
  }
  return nullptr;
}

// --- Commands -------------------------------------------------------------------------

bool ParlecFolderList::imap_command(BMessage* message)
{
  // True ends the message here, even if the command was cancelled, refused or failed; false hands
  // an unknown code back to the caller.
  uint32 code = message->what;
  if (code != 'icos' && code != 'ides' && code != 'refl' && code != 'sufo' && code != 'usfo' && code != 'aifo' &&
      code != 'aima' && code != 'asif' && code != 'sifo' && code != 'reif' && code != 'dfif')
    return false;
  // The command acts on the selected row. For a folder row the server is looked up through its
  // ancestors, so from here on server is set for both kinds and folder_row tells them apart.
  int32 selection = CurrentSelection();
  QVListItem* selected = ItemAt(selection);
  auto* server = dynamic_cast<ParlecStringItemIMAPServer*>(selected);
  auto* folder_row = dynamic_cast<ParlecStringItemIMAPFolder*>(selected);
  if (folder_row != nullptr)
    server = folder_row->Server();
  if (server == nullptr || server->account == nullptr) {
    // 'sifo' on a local folder belongs to the local commands.
    return code != 'sifo';
  }
  ParlecIMAPListItem* account = server->account;
  ParlecIMAPFoldersList* folders = account->liste_dossiers;
  bool on_server_row = folder_row == nullptr;

  // Between rebuild_start and rebuild_end the server has no folder rows and folder_row points at a
  // deleted one. What is needed from the row must be read before, and each path that starts a
  // rebuild has to finish it.
  auto rebuild_start = [&](bool deselect) {
    if (deselect)
      FullDeselectAll(false);
    vide_imap(server);
  };
  // selection is captured by reference and restored as an index, so a command may change it
  // beforehand, as the delete does.
  auto rebuild_end = [&]() {
    remplit_imap(server);
    Select(selection, false);
    RedrawSelf();
  };

  switch (code) {
    case 'icos': {
      if (!on_server_row)
        return true;
      auto* wait = new ParlecWaitWindow("Connecting\xE2\x80\xA6", -1);
      ParlecBusyCursor busy;
      if (!account->start_connection()) {
        // A failed connection is reported on stderr and does not end the command: the subscribed
        // folders are still loaded and the rows rebuilt from them.
        char text[255];
        account->imap->erreur(text);
        std::fprintf(stderr, "Parlec: the IMAP connection of %s failed: %s\n", account->nom.Text(), text);
      }
      account->charge_subscribed_dossiers();
      // A new connection replaces the rows of an earlier one.
      vide_imap(server);
      remplit_imap(server);
      RedrawSelf();
      // The window is closed under its own lock, and wait is not used after Quit.
      if (wait->Lock()) {
        wait->QuitRequested();
        wait->Quit();
      }
      return true;
    }
    case 'ides':
      // Disconnecting removes no rows here; the tree is just redrawn.
      if (on_server_row && account->imap != nullptr) {
        account->stop_connection();
        RedrawSelf();
      }
      return true;
    case 'refl': {
      ParlecBusyCursor busy;
      // A refresh makes new folder records, so the rows are replaced right after it. If it fails,
      // rows and selection stay untouched.
      if (on_server_row && account->refresh_folders_list()) {
        rebuild_start(true);
        rebuild_end();
      }
      return true;
    }
    case 'sufo':
    case 'usfo':
      if (on_server_row)
        account->subscribe_folders();
      return true;
    default:
      break;
  }

  // The commands below talk to the server: refused without a connection.
  if (!account->connected())
    return true;
  ParlecBusyCursor busy;
  ParlecIMAP* imap = account->imap;
  char name[kParlecFolderNameSize];

  // The new folder is created at the top level, whichever row of the server is selected.
  if (code == 'aifo') {
    if (!AskName(qv_locale_string(16, "New Folder"), name))
      return true;
    // The folder list is asked before the server, so a name that is already taken costs no
    // exchange with it.
    if (folders->recherche_full(name) >= 0) {
      FolderExists(qv_locale_string(18, "The folder"), name);
      return true;
    }
    if (!imap->create_mailbox(name)) {
      CannotCreate();
      return true;
    }
    imap->subscribe(name);
    rebuild_start(true);
    // The list gets its entry only if the mirror has made the folder: level 0, with -1 for no
    // parent. The rows are gone by now, so rebuild_end has to run in both cases.
    if (account->creer_dossier(name))
      folders->ajouter(name, "", 0, false, -1, 1, 0);
    else
      CannotCreate();
    rebuild_end();
    return true;
  }

  if (code == 'aima' || code == 'asif') {
    // A sub-folder needs a folder row as its parent, whereas a mailbox may also be made from the
    // server row, at the top level.
    if (code == 'asif' && on_server_row)
      return true;
    if (!AskName(qv_locale_string(17, "New Sub-Folder"), name))
      return true;
    String parent;
    if (!on_server_row)
      folders->chemin_inverse_serveur(folder_row->folder, &parent, true);
    // Under "Lists" the name "Misc" becomes "Lists/Misc"; from the server row the parent is empty
    // and the path is just "Misc".
    std::string path = parent.Length() > 0 ? std::string(parent.Text()) + "/" + name : std::string(name);
    if (folders->recherche_full(path.c_str()) >= 0) {
      FolderExists(qv_locale_string(18, "The sub-folder"), name);
      return true;
    }
    imap->close();
    bool created = code == 'aima' ? imap->create_mailbox(path.c_str()) : imap->create_folder(path.c_str());
    // If the server refuses, the command ends before the rows, the mirror or the list are touched.
    if (!created)
      return true;
    imap->subscribe(path.c_str());
    // The rows go with the rebuild: the record is kept.
    ParlecIMAPFoldersListItem* parent_folder = on_server_row ? nullptr : folder_row->folder;
    rebuild_start(false);
    // The server was given its own form of the path; the mirror and the folder list take the local
    // one from chemin_inverse.
    String local_parent;
    if (parent_folder != nullptr)
      folders->chemin_inverse(parent_folder, &local_parent);
    bool made = parent_folder == nullptr ? account->creer_dossier(name)
                                         : account->creer_dossier(local_parent.Text(), name);
    if (made) {
      int8 is_folder = code == 'asif' ? 1 : 0;
      // A child is listed one level below its parent, with the parent's position in the list: a
      // parent at level 1 and index 4 gives level 2 and index 4. A new top-level entry gets level
      // 0 and -1.
      if (parent_folder == nullptr)
        folders->ajouter(name, "", 0, false, -1, is_folder, 0);
      else
        folders->ajouter(name, local_parent.Text(), parent_folder->level + 1, false, folders->IndexOf(parent_folder),
                         is_folder, 0);
    } else {
      CannotCreate();
    }
    rebuild_end();
    return true;
  }

  // Both codes rename the selected IMAP folder; it keeps its parent, as the window asks for the
  // last part of the path alone.
  if (code == 'sifo' || code == 'reif') {
    if (on_server_row)
      return true;
    ParlecIMAPFoldersListItem* folder = folder_row->folder;
    if (!AskName(folder->nom.Text(), name))
      return true;
    String old_path;
    folders->chemin_inverse_serveur(folder, &old_path, true);
    String parent_path;
    folders->chemin_inverse_serveur(folder, &parent_path, false);
    // The parent's path may come with or without its slash, so one is added only where it is
    // missing: "Lists" and "Misc" give "Lists/Misc". At the top level the path is empty and no
    // slash is put in front.
    std::string new_path = parent_path.Text();
    if (!new_path.empty() && new_path.back() != '/')
      new_path += "/";
    new_path += name;
    if (folders->recherche_full_encode(new_path.c_str()) >= 0) {
      FolderExists(qv_locale_string(18, "The sub-folder"), name);
      return true;
    }
    imap->close();
    // IMAP keeps subscriptions by name, apart from the mailboxes, so a rename does not carry them
    // over. The old name is dropped and the new one subscribed by hand.
    imap->unsubscribe(old_path.Text());
    if (!imap->rename_mailbox(old_path.Text(), new_path.c_str())) {
      // The old name stays subscribed as it was.
      imap->subscribe(old_path.Text());
      return true;
    }
    imap->subscribe(new_path.c_str());
    // The local path is taken while the record still has its old name, because that is the name
    // the mirror knows.
    String local_path;
    folders->chemin_inverse(folder, &local_path);
    if (!account->renommer_dossier(local_path.Text(), name)) {
      return true;
    }
    folder->nom = name;
    folder->nom_encode = name;
    // The folder and everything below it have a new path.
    int32 at = folders->IndexOf(folder);
    // The entries that follow with a deeper level are the folder's branch, and the first one at
    // its own level or above ends it. With levels 1, 2, 3, 2, 1 the first four get a new path. The
    // i == at test lets the folder itself through, as its level is not greater than its own.
    for (int32 i = at; i < folders->CountItems() && (i == at || folders->Folder(i)->level > folder->level); i++)
      folders->chemin_inverse(folders->Folder(i), &folders->Folder(i)->nom_complet);
    // No rebuild is needed: the row still points at the same record and draws its name from there.
    RedrawSelf();
    return true;
  }

  if (code == 'dfif') {
    if (on_server_row)
      return true;
    ParlecIMAPFoldersListItem* folder = folder_row->folder;
    String path;
    folders->chemin_inverse_serveur(folder, &path, true);
    imap->close();
    // The subscription goes before the mailbox does; if the server then refuses to delete, the
    // name is subscribed again.
    imap->unsubscribe(path.Text());
    if (!imap->delete_mailbox(path.Text())) {
      imap->subscribe(path.Text());
      return true;
    }
    // The mirror is addressed by the stored full path, which the rename command keeps up to date
    // for the whole branch.
    if (!account->supprimer_dossier(folder->nom_complet.Text()))
      return true;
    // The rows go before the records they point at, so no row is left with a freed record.
    rebuild_start(true);
    // The folder goes with its whole branch.
    int32 at = folders->IndexOf(folder);
    // Position and level are copied out before the record is deleted, since the loop below still
    // needs them.
    int32 level = folder->level;
    delete folder;
    folders->RemoveItem(at);
    // Removing an entry moves the next one to the same index, so at stays put. With levels 0, 1,
    // 2, 0 and the first folder deleted, two more go and the last one ends the loop.
    while (at < folders->CountItems() && folders->Folder(at)->level > level) {
      delete folders->Folder(at);
      folders->RemoveItem(at);
    }
    // The old index would now belong to another row, so it is dropped before rebuild_end selects
    // again.
    selection = -1;
    rebuild_end();
    return true;
  }
  return true;
}

// --- Newsgroup layout -----------------------------------------------------------------

void ParlecFolderList::sauve_parametres(ParlecNewsGroupListItem* group)
{
  if (group == nullptr || liste_archives == nullptr)
    return;
  // Columns are stored by their present position together with their id, so the order is kept
  // along with width and visibility. The second limit protects the group's arrays when the list
  // has more columns.
  for (int32 i = 0; i < liste_archives->CountColumns() && i < kParlecNewsColumns; i++) {
    ParlecColonneInfo info;
    liste_archives->recuperer_info_colonne(i, &info);
    group->largeur[i] = info.largeur;
    group->cacher[i] = info.cacher;
    group->ID[i] = info.id;
  }
  // The sort column is kept as a position, not as an id. A negative value means no column, and
  // reverse then stays 0.
  group->tri = static_cast<int8>(liste_archives->SelectedColumn());
  group->reverse = 0;
  if (group->tri >= 0 && liste_archives->ColumnAt(group->tri) != nullptr)
    group->reverse = liste_archives->ColumnAt(group->tri)->SortOrder() ? 1 : 0;
  group->selection = liste_archives->CurrentSelection();
}

// The counterpart of sauve_parametres: puts the group's stored columns, sort column and direction
// back into the message list.
void ParlecFolderList::charge_parametres(ParlecNewsGroupListItem* group)
{
  if (group == nullptr || liste_archives == nullptr)
    return;
  ParlecColonneInfo infos[10];
  // The limit of 10 protects the local array and kParlecNewsColumns the group's arrays; the
  // smaller one applies.
  for (int32 i = 0; i < 10 && i < kParlecNewsColumns; i++) {
    infos[i].largeur = group->largeur[i];
    infos[i].cacher = group->cacher[i];
    infos[i].id = group->ID[i];
  }
  liste_archives->charge_parametres(infos, group->tri, group->reverse);
  // An empty list has nothing to sort and just needs repainting with its new columns; otherwise
  // the rows are put into the order that was loaded.
  if (liste_archives->CountItems() == 0)
    liste_archives->RedrawSelf();
  else
    liste_archives->Sort(-1);
}
