// The running application in a scratch virtual root: start-up, the main
// window with its lists, the application's commands and the main window's
// quit protocol.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <memory>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "FolderData.h"
#include "ParlecArchive.h"
#include "ParlecBroadcasts.h"
#include "ParlecNewsList.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecNewsGroupList.h"
#include "ParlecDataCache.h"
#include "QVBTextView.h"
#include "QVGroupExpander.h"
#include "QVColumnBar.h"
#include "QVListColumn.h"
#include "ParlecWrappers.h"
#include "ParlecFolderRows.h"
#include "AlertScript.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAccounts.h"
#include "ParlecApp.h"
#include "ParlecMaintenance.h"
#include "ParlecMimeTypesList.h"
#include "ParlecSearchLooper.h"
#include "ParlecMail.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecListBridges.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecGeneral.h"
#include "ParlecMenu.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
#include "ParlecShellServices.h"
#include "ParlecListOpeners.h"
#include "ParlecMessageOpeners.h"
#include "Path.h"
#include "StandInWindows.h"
#include "ParlecTrash.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddonWindow.h"
#include "ParlecDeskbar.h"
#include "CheckBox.h"
#include "Deskbar.h"
#include "MessageFilter.h"
#include "PopUpScript.h"
#include "PageSetupScript.h"
#include "FilterWindowParts.h"
#include "AddressBookList.h"
#include "AdressBookWindow.h"
#include "FavoriteList.h"
#include "ParlecAutoParametersWindows.h"
#include "AdressesList.h"
#include "Adresse.h"
#include "ParlecAccountWindow.h"
#include "ParlecAccounts.h"
#include "ParlecFiltersList.h"
#include "ParlecFiltersLooper.h"
#include "ParlecPrint.h"
#include "ParlecTransportServices.h"
#include "PrintPanelScript.h"
#include "FilePanelScript.h"
#include "ParlecMailFilePanel.h"
#include "QVLabel.h"
#include "ParlecListFile.h"
#include "ParlecFiltersRecorder.h"
#include "ParlecView_file.h"
#include "MenuItem.h"
#include "PathMapping.h"
#include "PopUpMenu.h"
#include "ShellServicesRecorder.h"
#include "ToolWindowStandIns.h"
#include "TransportServicesRecorder.h"
#include "PlatformTest.h"
#include "ParlecTempFiles.h"
#include "Preferences.h"

class ParlecAppTest : public PlatformTest {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/parlec-app-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    // The shell's services of parts this program does not link (the
    // address book's favourites, the stationery) are recording stand-ins;
    // the start installs its own (folder menus, add-ons, search windows)
    // over them.
    install_recording_shell_services();
    // No accounts window of its own: the check and send requests reach the
    // connections looper through the recording relay.
    install_recording_transport_services();
    // The tool windows of layers this program does not link.
    fToolWindows = std::make_unique<ToolWindowStandIns>();
    // No address book model either: the contacts the start adds are noted.
    parlec_addressbook_model.start = [] {};
    parlec_addressbook_model.stop = [] {};
    parlec_addressbook_model.add = [this](const entry_ref& ref, const char* book) {
      std::lock_guard<std::mutex> hold(fContactsLock);
      fContactsAdded.push_back({ref, book != nullptr ? book : ""});
    };
    // This program has no viewer or composer of its own: stand-in windows
    // show which message each would open.
    parlec_start_viewer = [](const entry_ref& ref) { new ParlecViewerStandIn(&ref); };
    parlec_writer_open = [](const ParlecComposerRequest& request) -> BWindow* {
      return new ParlecWriterStandIn(request.existing ? request.message : nullptr);
    };
    // The status bar's filters looper records the fetched and sent mail.
    make_filters_looper = parlec_filters_recorder_start;
    // The accounts stand-in relays the check and send requests and notes
    // them.
    make_account_window = parlec_accounts_stand_in;
    Prepare();
    PlatformTest::SetUp();
    ASSERT_TRUE(WaitForCondition([] { return fenetre_Parlec != nullptr; }));
    Window()->Lock();
    Window()->Unlock();
  }

  // What a test puts in the root before the application starts.
  virtual void Prepare() {}

  void TearDown() override
  {
    ParlecMailsWindow::ask_quit = fAskQuit;
    ParlecMailsWindow::vider_poubelle = fEmpty;
    ParlecFolderList::selection_delay = 300000;
    {
      std::lock_guard<std::mutex> hold(transfer_lock());
      check_mail_en_cours = send_mail_en_cours = false;
    }
    RequestQuit();
    PlatformTest::TearDown();
    parlec_start_viewer = fMissingViewer;
    parlec_addressbook_model = ParlecAddressBookModel();
    fToolWindows.reset();
    parlec_writer_open = nullptr;
    make_filters_looper = nullptr;
    make_account_window = nullptr;
    on_quitte = false;
    dont_call_timer = false;
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  BApplication* CreateApplication() override { return new ParlecApp(); }

  static ParlecMailsWindow* Window() { return dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec); }
  std::string Real(const std::string& path) { return PathMapping::ToReal(path); }

  std::string fFolder;
  int32 (*fAskQuit)(BWindow*) = ParlecMailsWindow::ask_quit;
  bool (*fEmpty)(bool, bool*) = ParlecMailsWindow::vider_poubelle;
  void (*fMissingViewer)(const entry_ref&) = parlec_start_viewer;
  // The person files the start added to the contact index, with their book.
  std::mutex fContactsLock;
  std::vector<std::pair<entry_ref, std::string>> fContactsAdded;
  std::unique_ptr<ToolWindowStandIns> fToolWindows;
};

TEST_F(ParlecAppTest, StartShowsTheFourFoldersAndSelectsTheFirst)
{
  ParlecMailsWindow* window = Window();
  ASSERT_NE(nullptr, window);
  EXPECT_STREQ("Vandoral Parlec 3.0", window->Title());
  ASSERT_TRUE(WaitForCondition([&] {
    if (!window->Lock())
      return false;
    bool shown = window->view->liste_archives->shown != nullptr;
    window->Unlock();
    return shown;
  }));
  ASSERT_TRUE(window->Lock());
  ParlecFolderList* tree = window->view->liste_dossiers;
  EXPECT_EQ(4, tree->CountItems());
  EXPECT_EQ(0, tree->CurrentSelection());
  EXPECT_STREQ("in", tree->SelectedFolder()->nom.Text());
  EXPECT_FALSE(window->IsHidden());
  window->Unlock();
  EXPECT_TRUE(std::filesystem::is_directory(
      Real("/boot/home/config/settings/Vandoral/Parlec/ParlecBox/news")));
  // The address book window, the main window, then the preferences window
  // (the log window adds itself before them).
  int32 book = liste_fenetres.IndexOf(fenetre_addressbook);
  int32 main = liste_fenetres.IndexOf(window);
  int32 preferences_window = liste_fenetres.IndexOf(prefs);
  EXPECT_GE(book, 0);
  EXPECT_EQ(book + 1, main);
  EXPECT_EQ(main + 1, preferences_window);
}

// The hooks by which the folder and message layers and the search engine
// reach the program's windows are the program's own from its start: none is
// left to a quiet default that would drop a change notice, a folder redraw,
// a search's result window or the add-on a file type is shown with.
class ParlecAppHooksTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    ::maj_fenetre_mail.reset();
    maj_fenetre_mail_rapport.reset();
    update_dossier_redraw.reset();
    ParlecSearchLooper::make_window.reset();
    ParlecMimeTypesList::addon_loaded.reset();
    parlec_message_moved.reset();
  }
};

TEST_F(ParlecAppHooksTest, TheStartInstallsTheHooksOfTheLayersBelow)
{
  EXPECT_TRUE(::maj_fenetre_mail.installed());
  EXPECT_TRUE(maj_fenetre_mail_rapport.installed());
  EXPECT_TRUE(update_dossier_redraw.installed());
  EXPECT_TRUE(ParlecSearchLooper::make_window.installed());
  EXPECT_TRUE(ParlecMimeTypesList::addon_loaded.installed());
  EXPECT_TRUE(parlec_message_moved.installed());
  // The list of add-ons answers: none of that name is loaded here.
  EXPECT_FALSE(ParlecMimeTypesList::addon_loaded("No Such Add-on"));
}

// The File and Copy submenus of the Mail menu and of the message pop-up
// hold the folder tree, each item naming its folder, as the running
// program fills them when they open.
TEST_F(ParlecAppTest, FileAndCopyMenusHoldTheFolderTree)
{
  auto folders = [](BMenu* menu, uint32 code) {
    std::vector<std::string> out;
    for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
      BMenuItem* item = menu->ItemAt(i);
      const char* path = nullptr;
      if (item->Message() != nullptr && item->Message()->what == code &&
          item->Message()->FindString("texte", &path) == B_OK)
        out.push_back(path);
    }
    return out;
  };
  const std::vector<std::string> tree = {"in", "out", "Sent Mail", "Deleted Mail"};
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(window->Lock());
  window->MenusBeginning();
  EXPECT_EQ(tree, folders(window->menu_file_to, 'fiai'));
  EXPECT_EQ(tree, folders(window->menu_copy_to, 'coai'));
  window->Unlock();
  ASSERT_NE(nullptr, general);
  general->update_menu_file_to(window);
  EXPECT_EQ(tree, folders(general->menu_file_to, 'fiai'));
  EXPECT_EQ(tree, folders(general->menu_copy_to, 'coai'));
}

TEST_F(ParlecAppTest, WorkOfflineTogglesAndWrites)
{
  int8 first = preferences->news_offline;
  BMessage reply;
  BMessenger(App()).SendMessage('wolf', &reply);
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(1 - first, preferences->news_offline);
  BMessenger(App()).SendMessage('wolf', &reply);
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(first, preferences->news_offline);
}

TEST_F(ParlecAppTest, QuitQuestionOnlyWhileATransferRuns)
{
  static int asked;
  asked = 0;
  ParlecMailsWindow::ask_quit = [](BWindow*) {
    asked++;
    return int32(0);  // "No"
  };
  // Deleted Mail's step cancelled: the quit is refused and automatic
  // checking goes on as before.
  ParlecMailsWindow::vider_poubelle = [](bool, bool* cancelled) {
    *cancelled = true;
    return false;
  };
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(window->Lock());
  dont_call_timer = false;
  EXPECT_FALSE(window->QuitRequested());
  EXPECT_EQ(0, asked);
  EXPECT_FALSE(dont_call_timer);
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    check_mail_en_cours = true;
  }
  EXPECT_FALSE(window->QuitRequested());
  EXPECT_EQ(1, asked);
  window->Unlock();
}

TEST_F(ParlecAppTest, ToolbarToggleTwiceRestoresThePreference)
{
  ParlecMailsWindow* window = Window();
  int8 first = preferences->toolbar_hide_folders;
  window->PostMessage('shtb');
  window->PostMessage('shtb');
  // The window hands each to its view in a later cycle.
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(first, preferences->toolbar_hide_folders);
}

TEST_F(ParlecAppTest, CheckRequestsReachTheAccountsWindow)
{
  ParlecMailsWindow* window = Window();
  // No real check: the connections looper is out of reach for the test.
  ParlecConnectionsLooper* connections = looper_connection;
  looper_connection = nullptr;
  BMessage message('rmgm');
  window->PostMessage(&message);
  ASSERT_TRUE(SyncLooper(window));
  auto* accounts = dynamic_cast<ParlecAccountsStandIn*>(fenetre_account);
  ASSERT_NE(nullptr, accounts);
  ASSERT_TRUE(SyncLooper(accounts));
  std::vector<std::string> received = accounts->Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ("rmgm", received.back());
  looper_connection = connections;
}

class ParlecAppTwoFoldersTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    std::filesystem::create_directories(Real("/boot/home/mail/Work"));
    std::filesystem::create_directories(Real("/boot/home/mail/Work/Old"));
  }
};

TEST_F(ParlecAppTwoFoldersTest, TreeHoldsSubFoldersCollapsed)
{
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(window->Lock());
  ParlecFolderList* tree = window->view->liste_dossiers;
  // in, out, Sent Mail, Deleted Mail, then Work with Old hidden below it.
  EXPECT_EQ(5, tree->CountItems());
  EXPECT_EQ(6, tree->FullCountItems());
  window->Unlock();
}

class ParlecAppChangesTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    // No selection is reported while the test runs: it shows the folder
    // itself.
    ParlecFolderList::selection_delay = 3600000000LL;
    for (const char* path : {"/boot/home/mail/Work/a", "/boot/home/mail/Work/b",
                             "/boot/home/mail/Archive/Work/c"}) {
      std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
      std::ofstream(Real(path)) << "Subject: test\n\nbody\n";
    }
  }

  static entry_ref Ref(const char* path)
  {
    entry_ref ref;
    get_ref_for_path(path, &ref);
    return ref;
  }

  // The tree row of the folder at this path below the mail folder.
  static int32 RowOf(ParlecFolderList* tree, const char* path)
  {
    for (int32 i = 0; i < tree->FullCountItems(); i++) {
      auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(tree->FullItemAt(i));
      String text;
      liste_hierarchique->chemin_inverse(row->folder, &text);
      if (text.Text() != nullptr && std::string(text.Text()) == path)
        return i;
    }
    return -1;
  }

  static void AddRecord(FolderData* folder, const char* path)
  {
    auto* record = new ParlecDataCache;
    entry_ref ref = Ref(path);
    record->ref = new entry_ref(ref);
    record->fichier = ref.name;
    record->sujet = "test";
    record->status = 1;
    folder->ajouter(record);
  }
};

TEST_F(ParlecAppChangesTest, ChangesFollowTheWholeFolderPath)
{
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(window->Lock());
  ParlecFolderList* tree = window->view->liste_dossiers;
  for (int32 i = 0; i < tree->FullCountItems(); i++)
    if (auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(tree->FullItemAt(i)))
      if (row->Collapsable())
        tree->Collapse(row, false, false);
  int32 work = RowOf(tree, "Work"), other = RowOf(tree, "Archive/Work");
  ASSERT_GE(work, 0);
  ASSERT_GE(other, 0);
  FolderData* shown = dynamic_cast<ParlecStringItemLocalFolderFile*>(tree->FullItemAt(work))->folder;
  FolderData* elsewhere =
      dynamic_cast<ParlecStringItemLocalFolderFile*>(tree->FullItemAt(other))->folder;
  AddRecord(shown, "/boot/home/mail/Work/a");
  AddRecord(shown, "/boot/home/mail/Work/b");
  AddRecord(elsewhere, "/boot/home/mail/Archive/Work/c");
  tree->Select(tree->IndexOfItem(tree->FullItemAt(work)), true);
  ParlecArchivesList* list = window->view->liste_archives;
  list->montre_dossier(shown);
  ASSERT_EQ(2, list->CountItems());
  // Keep only a in the list, so that b can arrive.
  delete list->RemoveItem(1, false);
  window->Unlock();

  const struct {
    const char* path;
    int32 etat;
    int32 rows;
  } steps[] = {
      {"/boot/home/mail/Archive/Work/c", 1, 1},  // a folder of the same name elsewhere
      {"/boot/home/mail/Work/b", 1, 2},          // arrives
      {"/boot/home/mail/Work/b", 1, 2},          // once
      {"/boot/home/mail/Work/a", 0, 2},          // changes
      {"/boot/home/mail/Archive/Work/c", -1, 2}, // removed elsewhere
      {"/boot/home/mail/Work/b", -1, 1},         // removed here
  };
  for (const auto& step : steps) {
    ParlecApp::maj_fenetre_mail(Ref(step.path), step.etat, true, false);
    // The window hands the notice to its view in a later cycle.
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(window->Lock());
    entry_ref r = Ref(step.path);
    EXPECT_EQ(step.rows, list->CountItems())
        << step.path << " " << step.etat << " folder " << parlec_mail_folder_of(&r) << " shown "
        << (list->shown != nullptr ? list->shown->nom.Text() : "-") << " record "
        << (list->shown != nullptr ? (void*)list->shown->recherche_cache(&r) : nullptr) << " sel "
        << tree->CurrentSelection() << " name " << (r.name ? r.name : "?");
    window->Unlock();
  }
  // The last row removed: the selection moves to the new last row.
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(0, list->CurrentSelection());
  EXPECT_EQ(1, shown->non_lu);
  window->Unlock();
}

TEST_F(ParlecAppTest, ColumnLayoutRoundTripsThroughTheFolder)
{
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(window->Lock());
  ParlecFolderList* tree = window->view->liste_dossiers;
  ParlecArchivesList* list = window->view->liste_archives;
  // A folder never stored: identifier i at position i, the threading
  // column last, default widths, nothing hidden.
  tree->charge_parametres(2);
  const int32 widths[] = {30, 30, 30, 30, 190, 190, 190, 190, 100, 30};
  for (int32 i = 0; i < 10; i++) {
    ParlecColonneInfo info;
    list->recuperer_info_colonne(i, &info);
    EXPECT_EQ(i < 9 ? i : 10, info.id) << i;
    EXPECT_EQ(widths[i], info.largeur) << i;
    EXPECT_EQ(0, info.cacher) << i;
  }
  // The third column hidden, sorted on it in reverse, stored on "out".
  list->ColumnAt(2)->Hide(true);
  list->DeselectAllColumns();
  list->ColumnAt(2)->SetSelected(true);
  list->ColumnAt(2)->SetSortOrder(true);
  list->ResizeColumnByID(150, 5);
  tree->sauve_parametres(1);
  tree->charge_parametres(2);
  EXPECT_FALSE(list->ColumnAt(2)->IsHidden());
  tree->charge_parametres(1);
  EXPECT_TRUE(list->ColumnAt(2)->IsHidden());
  EXPECT_EQ(2, list->SelectedColumn());
  EXPECT_TRUE(list->ColumnAt(2)->SortOrder());
  EXPECT_EQ(150, list->FindColumnByID(5)->Width());
  window->Unlock();
}

TEST_F(ParlecAppTest, NewPreferencesKeepTheFolderShown)
{
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(WaitForCondition([&] {
    if (!window->Lock())
      return false;
    bool shown = window->view->liste_archives->shown != nullptr;
    window->Unlock();
    return shown;
  }));
  BMessage reply;
  BMessenger(App()).SendMessage('brpf', &reply);
  ASSERT_TRUE(SyncLooper(App()));
  // The window hands 'relo' to its view, which asks the tree again.
  for (int i = 0; i < 4; i++)
    ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  ParlecFolderList* tree = window->view->liste_dossiers;
  EXPECT_EQ(4, tree->CountItems());
  EXPECT_EQ(0, tree->CurrentSelection());
  ASSERT_NE(nullptr, window->view->liste_archives->shown);
  EXPECT_STREQ("in", window->view->liste_archives->shown->nom.Text());
  window->Unlock();
}

TEST_F(ParlecAppTest, SendAndReceiveButtonReachesTheAccountsWindow)
{
  ParlecMailsWindow* window = Window();
  ParlecConnectionsLooper* connections = looper_connection;
  looper_connection = nullptr;
  ASSERT_TRUE(window->Lock());
  window->view->buttons[11]->Invoke(nullptr);
  window->Unlock();
  for (int i = 0; i < 3; i++)
    ASSERT_TRUE(SyncLooper(window));
  auto* accounts = dynamic_cast<ParlecAccountsStandIn*>(fenetre_account);
  ASSERT_TRUE(SyncLooper(accounts));
  std::vector<std::string> received = accounts->Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ("rmca", received.back());
  looper_connection = connections;
}

class ParlecAppLoadingTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    ParlecFolderList::selection_delay = 1000;
    std::filesystem::create_directories(Real("/boot/home/mail/Work"));
    for (const char* name : {"a", "b", "c"})
      std::ofstream(Real(std::string("/boot/home/mail/Work/") + name))
          << "Subject: " << name << "\n\nbody\n";
  }

  // Shows the "Work" folder (row 4 of the tree) from the locked window and
  // waits until its three rows are listed and its loading is over (its last
  // step shows the folder again, which clears a selection made meanwhile);
  // the window is locked again on return.
  void ShowWorkFolder()
  {
    ParlecMailsWindow* window = Window();
    window->view->liste_dossiers->Select(4, true);
    window->Unlock();
    ASSERT_TRUE(WaitForRows(3));
    ASSERT_TRUE(SyncLooper(window->view->liste_dossiers->chargeur()));
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(window->Lock());
  }

  // Waits until the message list shows this many rows.
  bool WaitForRows(int32 rows)
  {
    ParlecMailsWindow* window = Window();
    return WaitForCondition([&] {
      if (!window->Lock())
        return false;
      bool done = window->view->liste_archives->CountItems() == rows;
      window->Unlock();
      return done;
    });
  }

  void Post(uint32 code, bool force = false)
  {
    BMessage message(code);
    if (force)
      message.AddBool("force", true);
    Window()->PostMessage(&message, Window()->view->liste_dossiers);
    ASSERT_TRUE(SyncLooper(Window()));
  }
};

TEST_F(ParlecAppLoadingTest, TheLooperFillsTheListAndReloadsOnlyWhenAsked)
{
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  // in, out, Sent Mail, Deleted Mail, Work.
  ASSERT_TRUE(window->Lock());
  ASSERT_EQ(5, tree->CountItems());
  tree->Select(4, true);
  window->Unlock();
  ASSERT_TRUE(WaitForRows(3));
  std::string work = Real("/boot/home/mail/Work");
  // The folder was scanned: its summary file is written.
  EXPECT_TRUE(std::filesystem::exists(work + "/Parlec.cache"));
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(3, tree->SelectedFolder()->total);
  EXPECT_EQ(4, tree->shown_index);
  window->Unlock();

  // A file the folder does not know yet: the shown folder is not loaded
  // again without "force"; a reload or "force" brings it.
  std::ofstream(work + "/d") << "Subject: d\n\nbody\n";
  Post('clfo');
  ASSERT_TRUE(WaitForRows(3));
  Post('rifo');
  EXPECT_TRUE(WaitForRows(4));

  // Nothing selected empties the list.
  Post('clri');
  EXPECT_TRUE(WaitForRows(0));
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(-1, tree->shown_index);
  window->Unlock();
  Post('clfo', true);
  EXPECT_TRUE(WaitForRows(4));
}

TEST_F(ParlecAppLoadingTest, RowsSortedBeforeTheyGoInMatchTheListsOwnSort)
{
  ParlecMailsWindow* window = Window();
  ParlecArchivesList* list = window->view->liste_archives;
  ASSERT_TRUE(window->Lock());
  window->view->liste_dossiers->Select(4, true);
  window->Unlock();
  ASSERT_TRUE(WaitForRows(3));
  std::ofstream(Real("/boot/home/mail/Work/d")) << "Subject: b\n\nbody\n";
  Post('rifo');
  ASSERT_TRUE(WaitForRows(4));
  // Four records, most keys equal: the order of equal keys is the list's.
  std::vector<ParlecDataCache*> records;
  ASSERT_TRUE(window->Lock());
  for (int32 i = 0; i < list->CountItems(); i++)
    records.push_back(dynamic_cast<ParlecMessageRow*>(list->ItemAt(i))->cache);
  window->Unlock();
  ParlecMessageListBridge bridge(list);
  for (uint32 id = 0; id <= 8; id++) {
    for (bool ascending : {true, false}) {
      ASSERT_TRUE(window->Lock());
      QVListColumn* column = list->FindColumnByID(id);
      ASSERT_NE(nullptr, column);
      list->DeselectAllColumns();
      column->SetSelected(true);
      column->SetSortOrder(ascending);
      list->Sort(-1);
      std::vector<ParlecDataCache*> sorted;
      for (int32 i = 0; i < list->CountItems(); i++)
        sorted.push_back(dynamic_cast<ParlecMessageRow*>(list->ItemAt(i))->cache);
      window->Unlock();

      ParlecRowList rows(nullptr);
      for (ParlecDataCache* record : records) {
        auto* row = new ParlecLoaderRow;
        row->cache = record;
        rows.AddItem(row);
      }
      ASSERT_TRUE(bridge.SortRows(&rows));
      std::vector<ParlecDataCache*> ordered;
      for (int32 i = 0; i < rows.CountItems(); i++) {
        ordered.push_back(static_cast<ParlecLoaderRow*>(rows.ItemAt(i))->cache);
        delete rows.ItemAt(i);
      }
      EXPECT_EQ(sorted, ordered) << "column " << id << (ascending ? " ascending" : " descending");
    }
  }
}

// A row the IMAP loader made keeps the message's number in the mailbox in
// the list, where showing the message fetches its body by that number.
TEST_F(ParlecAppLoadingTest, AnIMAPRowKeepsItsMessageNumberInTheList)
{
  ParlecMailsWindow* window = Window();
  ParlecArchivesList* list = window->view->liste_archives;
  ParlecFolderList* tree = window->view->liste_dossiers;
  // The first folder's own loading empties the list when it begins: the
  // row goes in after it, or it would be cleared with the rest.
  ASSERT_TRUE(WaitForCondition([&] {
    if (!window->Lock())
      return false;
    const bool shown = tree->shown_index == 0;
    window->Unlock();
    return shown;
  }));
  ASSERT_TRUE(SyncLooper(tree->chargeur()));
  ASSERT_TRUE(SyncLooper(window));
  ParlecDataCache record;
  ParlecMessageListBridge bridge(list);
  ParlecRowList rows(nullptr);
  auto* loaded = new ParlecLoaderRow;
  loaded->cache = &record;
  loaded->imap_number = 7;
  rows.AddItem(loaded);
  bridge.AddList(&rows, -1, false);
  ASSERT_TRUE(window->Lock());
  ParlecMultiListItem* shown = nullptr;
  for (int32 i = 0; i < list->CountItems(); i++)
    if (list->ItemAt(i)->cache == &record)
      shown = list->ItemAt(i);
  const int32 number = shown != nullptr ? shown->number : -1;
  if (shown != nullptr) {
    list->RemoveItem(shown, false);
    delete shown;
  }
  window->Unlock();
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(7, number);
}

TEST_F(ParlecAppLoadingTest, TreeCommandsMoveAndOpen)
{
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  ASSERT_TRUE(window->Lock());
  tree->Select(0, true);
  window->Unlock();
  const struct {
    uint32 code;
    int32 selection;
  } moves[] = {{'bofo', 4}, {'prfo', 3}, {'tofo', 0}, {'nxfo', 1}};
  for (const auto& move : moves) {
    Post(move.code);
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(move.selection, tree->CurrentSelection()) << std::string((const char*)&move.code, 4);
    window->Unlock();
  }
}

TEST_F(ParlecAppTwoFoldersTest, OpeningAndClosingIsKeptInTheFolder)
{
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  ASSERT_TRUE(window->Lock());
  tree->Select(4, true);
  FolderData* work = tree->SelectedFolder();
  ASSERT_STREQ("Work", work->nom.Text());
  window->Unlock();
  for (uint32 code : {'exfo', 'cofo'}) {
    window->PostMessage(code, tree);
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(code == 'exfo' ? 6 : 5, tree->CountItems());
    EXPECT_EQ(code == 'exfo' ? 1 : 0, work->ouvert);
    window->Unlock();
  }
}

namespace {

BPopUpMenu* sOpened = nullptr;
int32 sOpenedCount = 0;

void RecordMenu(BPopUpMenu* menu, QVPoint<int32>)
{
  sOpened = menu;
  sOpenedCount++;
}

}  // namespace

TEST_F(ParlecAppTwoFoldersTest, SecondaryClicksAtTheEdgeAndTheFolderMenu)
{
  auto* saved = ParlecFolderList::open_menu;
  ParlecFolderList::open_menu = RecordMenu;
  sOpenedCount = 0;
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  ASSERT_TRUE(window->Lock());
  tree->Select(0, true);
  // Within 16 pixels of the right edge: nothing at all.
  QVRect<int32> r = tree->ItemRect(4);
  QVPoint<int32> edge(tree->Frame().right - 10, r.top + 3);
  EXPECT_TRUE(tree->MouseDown(edge, B_SECONDARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(0, tree->CurrentSelection());
  EXPECT_EQ(0, sOpenedCount);
  // The menu's entries for the selected row: the four standard folders
  // get no sub-folder and cannot be deleted.
  const struct {
    int32 row;
    bool sub_folder_and_delete;
    bool folder_entries;
  } rows[] = {{4, true, true}, {0, false, true}, {3, false, true}, {-1, false, false}};
  for (const auto& c : rows) {
    tree->enable_menu_local(c.row);
    BPopUpMenu* menu = tree->menu_local();
    EXPECT_EQ(c.sub_folder_and_delete, menu->ItemAt(1)->IsEnabled()) << c.row;
    EXPECT_EQ(c.sub_folder_and_delete, menu->ItemAt(2)->IsEnabled()) << c.row;
    EXPECT_TRUE(menu->ItemAt(0)->IsEnabled());
    for (int32 i = 4; i <= 7; i++)
      EXPECT_EQ(c.folder_entries, menu->ItemAt(i)->IsEnabled()) << c.row << " " << i;
  }
  window->Unlock();
  ParlecFolderList::open_menu = saved;
}

TEST_F(ParlecAppTwoFoldersTest, OnlyNonInternalFoldersDragAndDropsNeedARow)
{
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  ASSERT_TRUE(window->Lock());
  tree->Select(4, true);
  FolderData* work = tree->SelectedFolder();
  BMessage drag;
  work->interne = true;
  EXPECT_FALSE(tree->prepare_drag(&drag));
  work->interne = false;
  ASSERT_TRUE(tree->prepare_drag(&drag));
  EXPECT_EQ(uint32('dmaf'), drag.what);
  const char* path = nullptr;
  ASSERT_EQ(B_OK, drag.FindString("folder", &path));
  EXPECT_STREQ("Work", path);

  // Roll-over: local rows take mail and folder drags, nothing else.
  BMessage mail('dama'), other('abcd');
  tree->RollOverItem(2, &other);
  EXPECT_EQ(-1, tree->RollOveredItem());
  tree->RollOverItem(2, &mail);
  EXPECT_EQ(2, tree->RollOveredItem());
  tree->RollOverItem(1, &drag);
  EXPECT_EQ(1, tree->RollOveredItem());
  // An insertion mark only for folder drags beside non-internal folders.
  tree->RollOverItem(-1, nullptr);
  tree->MarkItem(1, &mail);
  EXPECT_EQ(-1, tree->MarkedItem());
  work->interne = true;
  tree->MarkItem(4, &drag);
  EXPECT_EQ(-1, tree->MarkedItem());
  work->interne = false;

  // Drops off the rows are refused.
  EXPECT_FALSE(tree->MessageDropped(&mail, QVPoint<int32>(0, 0)));
  EXPECT_FALSE(tree->MessageDropped(&drag, QVPoint<int32>(0, 0)));
  // Mail without files dropped on a row goes to the looper, which files
  // nothing and clears the highlight.
  tree->RollOverItem(2, &mail);
  EXPECT_TRUE(tree->MessageDropped(&mail, QVPoint<int32>(0, 0)));
  window->Unlock();
  EXPECT_TRUE(WaitForCondition([&] {
    if (!window->Lock())
      return false;
    bool cleared = tree->RollOveredItem() == -1;
    window->Unlock();
    return cleared;
  }));
}

// Start-up without an account: the notice, or the question of taking the
// platform's POP account when it has one.
class ParlecAppAccountTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    fScript = std::make_unique<AlertScript>();
    if (PopAccount()) {
      std::filesystem::create_directories(Real("/boot/home/config/settings/Mail"));
      std::ofstream(Real("/boot/home/config/settings/Mail/mail_settings"))
          << "POP_USER = ann\nPOP_HOST = pop.example.org\nREPLY_TO = ann@example.org\n"
             "SMTP_HOST = smtp.example.org\n";
      fScript->Expect("Would you like to copy your email", Answer());
    } else {
      fScript->Expect("There is no e-mail account specified", 0);
    }
  }
  void TearDown() override
  {
    ParlecAppTest::TearDown();
    fScript.reset();
  }
  virtual bool PopAccount() { return false; }
  virtual int32 Answer() { return 0; }

  std::unique_ptr<AlertScript> fScript;
};

class ParlecAppPopNoTest : public ParlecAppAccountTest {
  bool PopAccount() override { return true; }
};

class ParlecAppPopYesTest : public ParlecAppAccountTest {
  bool PopAccount() override { return true; }
  int32 Answer() override { return 1; }
};

TEST_F(ParlecAppAccountTest, NoAccountShowsTheNotice)
{
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_EQ(1u, fScript->Shown().size());
  EXPECT_EQ(0, count_mail_account());
}

TEST_F(ParlecAppPopNoTest, NoLeavesTheAccountsAlone)
{
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_EQ(1u, fScript->Shown().size());
  EXPECT_EQ(0, count_mail_account());
}

TEST_F(ParlecAppPopYesTest, YesTakesThePlatformAccount)
{
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_EQ(1u, fScript->Shown().size());
  ASSERT_EQ(1, count_mail_account());
  EXPECT_STREQ("pop.example.org", get_account_data(0)->POP3_server.Text());
}

// A program built without its accounts window says so at its start and
// makes no stand-in that would take the check and send requests quietly.
class ParlecAppWithoutAccountsWindowTest : public ParlecAppAccountTest {
protected:
  void Prepare() override
  {
    make_account_window = nullptr;
    fScript = std::make_unique<AlertScript>();
    fScript->Expect("missing service: make_account_window", 0);
    fScript->Expect("There is no e-mail account specified", 0);
  }
};

TEST_F(ParlecAppWithoutAccountsWindowTest, TheMissingWindowIsToldAndNoneIsMade)
{
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(2u, fScript->Shown().size());
  EXPECT_EQ(nullptr, fenetre_account);
  // Window > Accounts… and a check find no window and do nothing more.
  Window()->PostMessage('acco');
  Window()->PostMessage('rmgm');
  ASSERT_TRUE(SyncLooper(Window()));
  EXPECT_EQ(2u, fScript->Shown().size());
}

// A program built without its address book model or its filters window
// says so at its start, each by the hook's name, where it made hidden
// stand-ins that noted the contacts and the requests and did nothing.
class ParlecAppWithoutPartsTest : public ParlecAppAccountTest {
protected:
  void Prepare() override
  {
    parlec_addressbook_model = ParlecAddressBookModel();
    make_filters_window = nullptr;
    fScript = std::make_unique<AlertScript>();
    fScript->Expect("missing service: address book", 0);
    fScript->Expect("missing service: make_filters_window", 0);
    fScript->Expect("There is no e-mail account specified", 0);
  }
};

TEST_F(ParlecAppWithoutPartsTest, EachMissingPartIsToldAndNothingStandsIn)
{
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(3u, fScript->Shown().size());
  EXPECT_EQ(nullptr, fenetre_filtres);
  // The support contact is still written for the next start with a model.
  EXPECT_EQ(B_OK, BNode("/boot/home/people/Vandoral Technical Support").InitCheck());
  // Window > Filters… finds no window and tells nothing more.
  Window()->PostMessage('ffil');
  ASSERT_TRUE(SyncLooper(Window()));
  EXPECT_EQ(3u, fScript->Shown().size());
}

TEST_F(ParlecAppTest, FirstStartWritesTheSupportContact)
{
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(1, preferences->premiere_fois);
  BNode person("/boot/home/people/Vandoral Technical Support");
  ASSERT_EQ(B_OK, person.InitCheck());
  char text[128] = "";
  ASSERT_GT(person.ReadAttr("META:name", B_STRING_TYPE, 0, text, sizeof text), 0);
  EXPECT_STREQ("Technical Support", text);
  ASSERT_GT(person.ReadAttr("META:email", B_STRING_TYPE, 0, text, sizeof text), 0);
  EXPECT_STREQ(parlec_support_address, text);
  ASSERT_GT(person.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, text, sizeof text), 0);
  EXPECT_STREQ("application/x-person", text);
  std::vector<std::pair<entry_ref, std::string>> added;
  {
    std::lock_guard<std::mutex> hold(fContactsLock);
    added = fContactsAdded;
  }
  ASSERT_EQ(1u, added.size());
  EXPECT_EQ("Main Address Book", added[0].second);
  EXPECT_STREQ("Vandoral Technical Support", added[0].first.name);
  auto* book = dynamic_cast<ParlecStandInWindow*>(fenetre_addressbook);
  ASSERT_TRUE(WaitForCondition([&] {
    std::vector<std::string> codes = book->Received();
    return std::find(codes.begin(), codes.end(), "maad") != codes.end();
  }));
}

// Messages whose download was cut off, one in the mail folder and one
// elsewhere.
class ParlecAppRepairTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    for (const char* path : {"/boot/home/mail/in/cut", "/boot/home/elsewhere/cut"}) {
      std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
      std::ofstream(Real(path)) << "Subject: cut\n\nbody\n";
      BNode node(path);
      const char type[] = "text/x-email", status[] = "No Finished";
      node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, sizeof type);
      node.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, sizeof status);
    }
  }

  static std::string Status(const char* path)
  {
    char text[64] = "";
    BNode(path).ReadAttr("MAIL:status", B_STRING_TYPE, 0, text, sizeof text);
    return text;
  }
};

TEST_F(ParlecAppRepairTest, CutDownloadsInTheMailFolderBecomeNew)
{
  EXPECT_EQ("New", Status("/boot/home/mail/in/cut"));
  EXPECT_EQ("No Finished", Status("/boot/home/elsewhere/cut"));
}

// Folders with new, read and kept-closed messages for 'opur'.
class ParlecAppUnreadTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    fOpened().clear();
    fStartViewer = parlec_start_viewer;
    parlec_start_viewer = [](const entry_ref& ref) {
      std::lock_guard<std::mutex> hold(fOpenedLock());
      fOpened().push_back(ref.name);
    };
    const struct {
      const char* path;
      const char* status;
    } files[] = {{"/boot/home/mail/in/new", "New"},
                 {"/boot/home/mail/in/read", "Read"},
                 {"/boot/home/mail/in/kept", "New"},
                 {"/boot/home/mail/in/Parlec.cache", "New"},
                 {"/boot/home/mail/in/Sub/below", "New"}};
    for (const auto& file : files) {
      std::filesystem::create_directories(std::filesystem::path(Real(file.path)).parent_path());
      std::ofstream(Real(file.path)) << "Subject: s\n\nbody\n";
      BNode(file.path).WriteAttr("MAIL:status", B_STRING_TYPE, 0, file.status,
                                 std::strlen(file.status) + 1);
    }
    entry_ref kept;
    get_ref_for_path("/boot/home/mail/in/kept", &kept);
    ParlecMail mail(&kept);
    mail.set_disallow_opened_deskbar(1);
  }
  void TearDown() override
  {
    ParlecAppTest::TearDown();
    parlec_start_viewer = fStartViewer;
  }
  static std::mutex& fOpenedLock()
  {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::string>& fOpened()
  {
    static std::vector<std::string> opened;
    return opened;
  }
  void (*fStartViewer)(const entry_ref&) = nullptr;
};

TEST_F(ParlecAppUnreadTest, OpenUnreadOpensOnlyNewMessagesOfFoldersWithUnreadMail)
{
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_TRUE(Window()->Lock());
  for (int32 i = 0; i < liste_hierarchique->CountItems(); i++) {
    FolderData* folder = liste_hierarchique->Folder(i);
    // "in" has unread mail; its sub-folder says it has none.
    folder->non_lu = std::string(folder->nom.Text()) == "in" ? 1 : 0;
  }
  Window()->Unlock();
  BMessage reply;
  BMessenger(App()).SendMessage('opur', &reply);
  ASSERT_TRUE(SyncLooper(App()));
  {
    std::lock_guard<std::mutex> hold(fOpenedLock());
    EXPECT_EQ(std::vector<std::string>{"new"}, fOpened());
    fOpened().clear();
  }
  // Nothing unread anywhere: nothing opens.
  ASSERT_TRUE(Window()->Lock());
  for (int32 i = 0; i < liste_hierarchique->CountItems(); i++)
    liste_hierarchique->Folder(i)->non_lu = 0;
  Window()->Unlock();
  BMessenger(App()).SendMessage('opur', &reply);
  ASSERT_TRUE(SyncLooper(App()));
  std::lock_guard<std::mutex> hold(fOpenedLock());
  EXPECT_TRUE(fOpened().empty());
}

TEST_F(ParlecAppTest, ComposersViewersAndSearchWindowsAreFoundAndTold)
{
  entry_ref file;
  get_ref_for_path("/boot/home/mail/in", &file);
  auto* unsaved = new ParlecWriterStandIn(nullptr);
  auto* first = new ParlecWriterStandIn(&file);
  auto* second = new ParlecWriterStandIn(&file);
  auto* viewer = new ParlecViewerStandIn(&file);
  auto* search_a = new ParlecSearchResultStandIn();
  auto* search_b = new ParlecSearchResultStandIn();
  (void)unsaved;
  (void)second;
  // The first opened on the file; windows without a file are passed over;
  // a null file finds nothing.
  EXPECT_EQ(first, ParlecApp::FindWindowWriter(&file));
  EXPECT_EQ(viewer, ParlecApp::FindWindowViewer(&file));
  EXPECT_EQ(nullptr, ParlecApp::FindWindowWriter(nullptr));
  entry_ref other;
  get_ref_for_path("/boot/home/mail/out", &other);
  EXPECT_EQ(nullptr, ParlecApp::FindWindowViewer(&other));

  // A change reaches the main window and both search windows; main-only
  // reaches the main window alone. The stand-ins take the place of the
  // search library's result windows as the receivers of the changes.
  set_receiver_test(kReceiverSearchResult, [](BWindow* window) {
    return dynamic_cast<ParlecSearchResultStandIn*>(window) != nullptr;
  });
  ParlecApp::maj_fenetre_mail(file, 0, false, true);
  ParlecApp::maj_fenetre_mail(file, 1, true, false);
  for (ParlecSearchResultStandIn* search : {search_a, search_b}) {
    ASSERT_TRUE(SyncLooper(search));
    EXPECT_EQ(std::vector<std::string>{"marc"}, search->Received());
  }

  // Work offline tells the viewers; new preferences reach viewers and
  // composers, those without a file too; a scripted message opens a new
  // composer with it. The stand-ins take the place of the composer's
  // library, which tells the notices which windows are composers.
  set_receiver_test(kReceiverWriter, [](BWindow* window) {
    return dynamic_cast<ParlecWriterStandIn*>(window) != nullptr;
  });
  BMessage reply;
  BMessenger(App()).SendMessage('wolf', &reply);
  BMessenger(App()).SendMessage('brpf', &reply);
  BMessage script('scrp');
  script.AddString("Parlec:to", "ann@example.org");
  BMessenger(App()).SendMessage(&script, &reply);
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_TRUE(SyncLooper(viewer));
  EXPECT_EQ((std::vector<std::string>{"brof", "brpf"}), viewer->Received());
  for (ParlecWriterStandIn* composer : {unsaved, first, second}) {
    ASSERT_TRUE(SyncLooper(composer));
    EXPECT_EQ(std::vector<std::string>{"brpf"}, composer->Received());
  }
  ParlecWriterStandIn* scripted = nullptr;
  ASSERT_TRUE(WaitForCondition([&] {
    scripted = FindWindowOf<ParlecWriterStandIn>([&](ParlecWriterStandIn* writer) {
      return writer != unsaved && writer != first && writer != second;
    });
    return scripted != nullptr && !scripted->Received().empty();
  }));
  EXPECT_EQ(std::vector<std::string>{"scrp"}, scripted->Received());
  set_receiver_test(kReceiverWriter, nullptr);
}

// A viewer that keeps where the last 'upma' said its message went.
class MovedViewerStandIn : public ParlecViewerStandIn {
public:
  using ParlecViewerStandIn::ParlecViewerStandIn;

  void MessageReceived(BMessage* message) override
  {
    entry_ref from, to;
    if (message->what == 'upma' && message->FindRef("ref_ancienne", &from) == B_OK &&
        message->FindRef("ref_nouvelle", &to) == B_OK) {
      std::lock_guard<std::mutex> hold(fMovedLock);
      fFrom = from;
      fTo = to;
    }
    ParlecViewerStandIn::MessageReceived(message);
  }

  std::pair<entry_ref, entry_ref> Moved()
  {
    std::lock_guard<std::mutex> hold(fMovedLock);
    return {fFrom, fTo};
  }

private:
  std::mutex fMovedLock;
  entry_ref fFrom, fTo;
};

// Filing a message tells the open viewers and composers where its file
// went, so that a window showing it follows it to its new folder.
TEST_F(ParlecAppTest, FilingAMessageTellsTheViewersWhereItWent)
{
  entry_ref ref;
  {
    ParlecMail mail(BDirectory("/boot/home/mail/in"), "to be filed");
    mail.set_content("Subject: filed\r\n\r\nbody\r\n", 0, 0);
    mail.re_parse(true);
    ref = mail.GetRef();
  }
  auto* viewer = new MovedViewerStandIn(&ref);
  set_receiver_test(kReceiverViewer,
                    [](BWindow* window) { return dynamic_cast<ParlecViewerStandIn*>(window) != nullptr; });
  std::unique_ptr<entry_ref> moved(archiveur.archive_vers(ref, "Sent Mail", true, true, nullptr, false, false));
  ASSERT_NE(nullptr, moved);
  ASSERT_TRUE(SyncLooper(viewer));
  EXPECT_EQ(std::vector<std::string>{"upma"}, viewer->Received());
  EXPECT_EQ(ref, viewer->Moved().first);
  EXPECT_EQ(*moved, viewer->Moved().second);
  BPath path;
  ASSERT_EQ(B_OK, BEntry(moved.get()).GetPath(&path));
  EXPECT_STREQ("/boot/home/mail/Sent Mail/to be filed", path.Path());
  set_receiver_test(kReceiverViewer, nullptr);
}

TEST_F(ParlecAppTest, AccountChangesReachTheMainWindowsTree)
{
  ASSERT_NE(nullptr, liste_news_accounts);
  ASSERT_NE(nullptr, liste_news_cache);
  auto rows = [] {
    int32 count = -1;
    if (Window()->Lock()) {
      count = Window()->view->liste_dossiers->CountItems();
      Window()->Unlock();
    }
    return count;
  };
  const int32 before = rows();
  ASSERT_TRUE(Window()->Lock());
  auto* account = new ParlecNewsAccountData;
  account->account_name = "News";
  liste_news_accounts->AddItem(account);
  liste_news_cache->ajouter("News");
  Window()->Unlock();
  // One more news account: the tree is filled again with its server row.
  update_accounts(0, 1);
  ASSERT_TRUE(WaitForCondition([&] { return rows() == before + 1; }));
}

TEST_F(ParlecAppTest, DroppedFilesOpenByTheirType)
{
  // name, type, status (0: none, the file is parsed and becomes read).
  const struct {
    const char* name;
    const char* type;
    int32 status;
  } files[] = {
      {"received", "TEXT/X-EMAIL", 0},          {"report", "Message/RFC822", 0},
      {"sent", "text/x-email", 4},              {"ann", "application/x-person", 0},
      {"notes.txt", "text/plain", 0},           {"picture.png", "image/png", 0},
  };
  BMessage refs(B_REFS_RECEIVED);
  std::map<std::string, entry_ref> by_name;
  for (const auto& f : files) {
    std::string path = std::string("/boot/home/") + f.name;
    std::ofstream(Real(path)) << "Subject: " << f.name << "\n\nbody\n";
    BNode node(path.c_str());
    BNodeInfo(&node).SetType(f.type);
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    if (f.status != 0) {
      ParlecMail mail(&ref);
      mail.re_parse(true);
      mail.set_status(f.status);
    }
    refs.AddRef("refs", &ref);
    by_name[f.name] = ref;
  }
  // A folder is not a file: passed over.
  entry_ref folder;
  get_ref_for_path("/boot/home/mail/in", &folder);
  refs.AddRef("refs", &folder);

  auto windows = [&] {
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    for (ParlecWriterStandIn* writer : WindowsOf<ParlecWriterStandIn>()) SyncLooper(writer);
    ForEachWindow([&](BWindow* window) {
      if (auto* writer = dynamic_cast<ParlecWriterStandIn*>(window)) {
        found.push_back({std::string("writer ") + (writer->File() ? writer->File()->name : ""), writer->Received()});
      } else if (auto* viewer = dynamic_cast<ParlecViewerStandIn*>(window)) {
        found.push_back({std::string("viewer ") + (viewer->File() ? viewer->File()->name : ""), viewer->Received()});
      }
      return false;
    });
    std::sort(found.begin(), found.end());
    return found;
  };
  BMessage reply;
  BMessenger(App()).SendMessage(&refs, &reply);
  ASSERT_TRUE(SyncLooper(App()));
  std::vector<std::pair<std::string, std::vector<std::string>>> wanted = {
      {"viewer received", {}}, {"viewer report", {}}, {"writer ", {"daus"}}, {"writer ", {"inse"}},
      {"writer sent", {}}};
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(wanted, windows());
  // A file without a parse cache was parsed and is read now.
  int32 status = 0;
  EXPECT_TRUE(ParlecMail(&by_name["received"]).get_status(&status));
  EXPECT_EQ(2, status);

  // The sent message's composer is open: dropped again, it is only brought
  // to the front.
  BMessage again(B_REFS_RECEIVED);
  again.AddRef("refs", &by_name["sent"]);
  BMessenger(App()).SendMessage(&again, &reply);
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(wanted, windows());
}

TEST_F(ParlecAppTest, ArgumentsSentToTheRunningProgramOpenAComposer)
{
  BMessage argv(B_ARGV_RECEIVED);
  for (const char* argument : {"Parlec", "mailto:ann@example.org?subject=Hi"})
    argv.AddString("argv", argument);
  BMessage reply;
  BMessenger(App()).SendMessage(&argv, &reply);
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_TRUE(SyncLooper(App()));
  ParlecWriterStandIn* composer = nullptr;
  ASSERT_TRUE(WaitForCondition([&] {
    std::vector<ParlecWriterStandIn*> writers = WindowsOf<ParlecWriterStandIn>();
    if (!writers.empty()) composer = writers.back();
    return composer != nullptr && !composer->Received().empty();
  }));
  EXPECT_EQ(std::vector<std::string>{"scrp"}, composer->Received());
}

TEST_F(ParlecAppTest, MessageFilesNamedAsArgumentsOpenInAViewerBesideTheLinksComposer)
{
  // As the desktop opens a saved message (no type attribute) and a mailto:
  // link with the program: the message in a viewer, the link in one
  // composer, and an untyped file that is no message as an enclosure.
  std::ofstream(Real("/boot/home/saved.eml")) << "From: ann@example.org\nSubject: Saved\n\nbody\n";
  std::ofstream(Real("/boot/home/notes.txt")) << "just notes\n";
  BMessage argv(B_ARGV_RECEIVED);
  for (const char* argument : {"Parlec", "file:///boot/home/saved.eml", "/boot/home/notes.txt",
                               "mailto:bob@example.org?subject=Hi"})
    argv.AddString("argv", argument);
  BMessage reply;
  BMessenger(App()).SendMessage(&argv, &reply);
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_TRUE(SyncLooper(App()));
  std::multiset<std::string> found;
  ASSERT_TRUE(WaitForCondition([&] {
    found.clear();
    for (ParlecWriterStandIn* writer : WindowsOf<ParlecWriterStandIn>()) SyncLooper(writer);
    ForEachWindow([&](BWindow* window) {
      if (auto* writer = dynamic_cast<ParlecWriterStandIn*>(window)) {
        for (const std::string& code : writer->Received())
          found.insert("writer " + code);
      } else if (auto* viewer = dynamic_cast<ParlecViewerStandIn*>(window)) {
        found.insert(std::string("viewer ") + (viewer->File() ? viewer->File()->name : ""));
      }
      return false;
    });
    return found.size() == 3;
  }));
  EXPECT_EQ((std::multiset<std::string>{"viewer saved.eml", "writer inse", "writer scrp"}), found);
}

TEST_F(ParlecAppLoadingTest, FolderButtonsFollowTheShownFolderAndServerCommandsIgnoreLocalRows)
{
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  auto enabled = [&] {
    EXPECT_TRUE(window->Lock());
    bool sub = tree->bouton_sous_dossier->IsEnabled();
    bool remove = tree->bouton_effacer->IsEnabled();
    window->Unlock();
    EXPECT_EQ(sub, remove);
    return sub;
  };
  for (int32 row : {4, 3, 4, 0}) {
    ASSERT_TRUE(window->Lock());
    tree->Select(row, true);
    window->Unlock();
    Post('clfo');
    EXPECT_EQ(row > 3, enabled()) << row;
  }
  // A cleared selection empties the list at once and disables both. The
  // loads asked for above are all delivered first, so that no earlier
  // folder's rows arrive while the selection is cleared.
  ASSERT_TRUE(window->Lock());
  tree->Select(4, true);
  window->Unlock();
  Post('clfo');
  ASSERT_TRUE(SyncLooper(tree->chargeur()));
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(WaitForRows(3));
  ASSERT_TRUE(window->Lock());
  tree->DeselectAll(true);
  window->Unlock();
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(WaitForRows(0));
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(-1, tree->shown_index);
  window->Unlock();

  // The news and IMAP commands on a local row do nothing; marking a
  // folder without new messages as read tells nobody.
  clear_shell_services_record();
  for (uint32 code : {'usng', 'cnfo', 'gxng', 'cnse', 'cifo', 'cise', 'sung', 'isng', 'inng', 'song', 'mfar'})
    Post(code);
  EXPECT_TRUE(shell_services_record().empty());
}

TEST_F(ParlecAppLoadingTest, PreviewToggleTabsAndFilterRequests)
{
  ParlecMailsWindow* window = Window();
  ParlecView_file* view = window->view;
  ASSERT_TRUE(window->Lock());
  // Never saved: the preview is open (the default) and the weights are
  // the view's own.
  EXPECT_TRUE(view->expander->Value());
  QVPoint<int32> left = view->left->Weight();
  view->poids(BPoint(-1, -1), BPoint(2, 2), BPoint(-1, -1), BPoint(-1, -1), true);
  EXPECT_EQ(left, view->left->Weight());
  view->poids(BPoint(1.9f, 0), BPoint(3, 0), BPoint(0, 4), BPoint(0, 1), true);
  EXPECT_EQ(QVPoint<int32>(1, 0), view->left->Weight());
  EXPECT_EQ(QVPoint<int32>(3, 0), view->right->Weight());
  EXPECT_EQ(QVPoint<int32>(0, 4), view->liste_archives->Weight());
  EXPECT_EQ(QVPoint<int32>(0, 1), view->preview->Weight());
  EXPECT_TRUE(window->menu_state().P);
  window->Unlock();

  // 'shpp' folds and opens the preview; the text and lower splitter follow.
  window->PostMessage('shpp', view);
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  EXPECT_FALSE(view->expander->Value());
  EXPECT_TRUE(view->preview_body->IsHidden());
  EXPECT_FALSE(window->menu_state().P);
  window->Unlock();
  window->PostMessage('shpp', view);
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(view->expander->Value());
  EXPECT_FALSE(view->preview_body->IsHidden());
  // Nothing selected: nothing to filter.
  EXPECT_EQ(nullptr, view->filtre_selection(false));
  ASSERT_NO_FATAL_FAILURE(ShowWorkFolder());
  // The message buttons and the two small ones of the text are the list's:
  // off without a selection, on (Delete and Text Add-on aside) with one.
  ParlecMultiList* list = view->liste_archives;
  for (int32 i = 0; i < 8; i++)
    EXPECT_EQ(view->buttons[3 + i], list->boutons[ParlecMultiList::kView + i]) << i;
  ASSERT_NE(nullptr, list->boutons[ParlecMultiList::kHeaderFormat]);
  ASSERT_NE(nullptr, list->boutons[ParlecMultiList::kTextAddOn]);
  EXPECT_FALSE(view->buttons[3]->IsEnabled());
  view->liste_archives->Select(0, true);
  window->Unlock();
  // The list shows a selection after a short pause.
  EXPECT_TRUE(WaitForCondition([&] {
    bool on = false;
    if (window->Lock()) {
      on = view->buttons[3]->IsEnabled() && list->boutons[ParlecMultiList::kHeaderFormat]->IsEnabled();
      window->Unlock();
    }
    return on;
  }));
  ASSERT_TRUE(window->Lock());
  view->liste_archives->Select(0, 1, true);
  std::unique_ptr<BMessage> filter(view->filtre_selection(false));
  ASSERT_NE(nullptr, filter);
  EXPECT_EQ(uint32('mare'), filter->what);
  type_code type;
  int32 count = 0;
  ASSERT_EQ(B_OK, filter->GetInfo("ref", &type, &count));
  EXPECT_EQ(2, count);
  ASSERT_EQ(B_OK, filter->GetInfo("manual", &type, &count));
  EXPECT_EQ(2, count);
  std::unique_ptr<BMessage> again(view->filtre_selection(true));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(uint32('marp'), again->what);
  EXPECT_FALSE(again->HasInt32("manual"));
  window->Unlock();
}

// The running program gives the filter actions Open and Print the viewer
// and the printer, the filters, accounts and contacts windows the printer,
// and the scheduler the open composers, whose messages it must not send.
TEST_F(ParlecAppUnreadTest, FilterActionsAndTheSchedulerReachTheViewerPrinterAndComposers)
{
  entry_ref ref;
  get_ref_for_path("/boot/home/mail/in/new", &ref);
  filters_services().start_viewer(ref);
  {
    std::lock_guard<std::mutex> hold(fOpenedLock());
    EXPECT_EQ(std::vector<std::string>{"new"}, fOpened());
  }

  printer.Cleanup();
  {
    PageSetupScript pages;
    pages.Confirm("A4", B_PRINT_PORTRAIT);
    PrintPanelScript prints;
    prints.Confirm(Real("/boot/home/filtered.pdf"), B_PRINT_FORMAT_PDF);
    filters_services().print_mail(ref);
  }
  EXPECT_EQ(1, printer.LastPages());
  EXPECT_NE(std::string::npos, printer.LastText().find("body"));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/filtered.pdf")));

  // The filters window's Print: the rules on the printer, with the page
  // set-up kept.
  FilterDescription rule("Spam");
  rule.add_filter(kFilterSubject, kTestContains, 0, "offer");
  ASSERT_EQ(nullptr, liste_filtres);
  liste_filtres = new ParlecFiltersList;
  liste_filtres->AddItem(rule);
  {
    PrintPanelScript prints;
    prints.Confirm(Real("/boot/home/rules.pdf"), B_PRINT_FORMAT_PDF);
    filter_printing().print_filters();
  }
  delete liste_filtres;
  liste_filtres = nullptr;
  EXPECT_EQ(1, printer.LastPages());
  EXPECT_NE(std::string::npos, printer.LastText().find("offer"));

  // The accounts window's Page Setup and Print, and the contact manager's
  // Print of every contact, on the printer too.
  {
    PageSetupScript pages;
    pages.Confirm("A5", B_PRINT_LANDSCAPE);
    account_printing().page_setup("accounts");
    EXPECT_EQ(1u, pages.Shown().size());
  }
  ParlecMailAccountsList* kept_accounts = liste_mail_accounts;
  liste_mail_accounts = new ParlecMailAccountsList;
  auto* account = new ParlecMailAccountData;
  account->account_name = "Home";
  account->email = "ann@example.org";
  liste_mail_accounts->AddItem(account);
  {
    PrintPanelScript prints;
    prints.Confirm(Real("/boot/home/accounts.pdf"), B_PRINT_FORMAT_PDF);
    account_printing().print_mail_accounts();
  }
  delete liste_mail_accounts;
  liste_mail_accounts = kept_accounts;
  EXPECT_EQ(1, printer.LastPages());
  EXPECT_NE(std::string::npos, printer.LastText().find("ann@example.org"));

  AdressesList* kept_contacts = liste_adresse;
  liste_adresse = new AdressesList;
  auto* contact = new Adresse(nullptr);
  contact->name = "Bea Stone";
  contact->addressbook = "Friends";
  liste_adresse->AddItem(contact);
  {
    PrintPanelScript prints;
    prints.Confirm(Real("/boot/home/contacts.pdf"), B_PRINT_FORMAT_PDF);
    AdressBookWindow::impression(nullptr);
  }
  delete liste_adresse;
  liste_adresse = kept_contacts;
  EXPECT_EQ(1, printer.LastPages());
  EXPECT_NE(std::string::npos, printer.LastText().find("Bea Stone"));
  printer.Cleanup();

  EXPECT_FALSE(transport_services().composer_has(&ref));
  new ParlecWriterStandIn(&ref);
  EXPECT_TRUE(transport_services().composer_has(&ref));
  EXPECT_FALSE(transport_services().composer_has(nullptr));
}

// The automatic forward window's address buttons open the address book's
// chooser in the running program: its books, favourites and groups, and
// the chosen address lands in the button's field.
TEST_F(ParlecAppTest, TheForwardWindowsAddressButtonsOfferTheAddressBook)
{
  const std::string person = "/boot/home/people/ann";
  std::filesystem::create_directories(std::filesystem::path(Real(person)).parent_path());
  { std::ofstream(Real(person)) << ""; }
  {
    BNode node(person.c_str());
    for (auto field : {std::pair<const char*, const char*>{"META:name", "Ann Lee"},
                       {"META:email", "ann@example.org"}, {"META:group", "team"}})
      node.WriteAttr(field.first, B_STRING_TYPE, 0, field.second, std::strlen(field.second) + 1);
    BNodeInfo(&node).SetType("application/x-person");
  }
  dossier_adresses.SetTo("/boot/home/people");
  liste_addressbook = new AddressBookList;
  liste_favorite = new FavoriteList;
  liste_adresse = new AdressesList;
  liste_adresse->initialisation();

  auto* forward = new ParlecAutoForwardParametersWindow();
  {
    PopUpScript script;
    script.Choose("Ann Lee (ann@example.org)");
    script.Choose("team");
    ASSERT_TRUE(forward->Lock());
    forward->address_buttons[1]->Invoke(nullptr);
    forward->address_buttons[2]->Invoke(nullptr);
    forward->Unlock();
    ASSERT_TRUE(SyncLooper(forward));
    ASSERT_EQ(2u, script.Shown().size());
    EXPECT_NE(std::string::npos, script.Shown()[0].find("People|Favorites||Groups"))
        << script.Shown()[0];
  }
  ASSERT_TRUE(forward->Lock());
  EXPECT_STREQ("ann@example.org", forward->cc->Text());
  EXPECT_STREQ("team", forward->bcc->Text());
  EXPECT_STREQ("", forward->to->Text());
  on_quitte = true;
  forward->Quit();
  on_quitte = false;

  delete liste_adresse;
  liste_adresse = nullptr;
  delete liste_favorite;
  liste_favorite = nullptr;
  delete liste_addressbook;
  liste_addressbook = nullptr;
  dossier_adresses.Unset();
}

// A program without a composer says so when one is asked for, and opens
// nothing: a scripted message and a dropped person find no window.
TEST_F(ParlecAppTest, AMissingComposerIsSaidAndNothingOpens)
{
  parlec_writer_open = nullptr;
  const int32 windows = App()->CountWindows();
  AlertScript alerts;
  alerts.Expect("missing service: composer");
  alerts.Expect("missing service: composer");
  BMessage scripted('scrp');
  scripted.AddString("subject", "s");
  App()->PostMessage(&scripted);
  const std::string person = "/boot/home/ann";
  { std::ofstream(Real(person)) << ""; }
  BNode node(person.c_str());
  BNodeInfo(&node).SetType("application/x-person");
  entry_ref ref;
  get_ref_for_path(person.c_str(), &ref);
  BMessage dropped(B_REFS_RECEIVED);
  dropped.AddRef("refs", &ref);
  App()->PostMessage(&dropped);
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(2u, alerts.Shown().size());
  EXPECT_EQ(windows, App()->CountWindows());
}

// "Mark mail as Read after N seconds": the timer the selection arms reaches
// the list through the window, and the shown message becomes read.
TEST_F(ParlecAppLoadingTest, TheReadMarkComesAfterTheChosenDelay)
{
  ParlecMailsWindow* window = Window();
  ParlecView_file* view = window->view;
  entry_ref ref;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/mail/Work/a", &ref));
  {
    ParlecMail mail(&ref);
    mail.set_status(1);
  }
  ASSERT_TRUE(window->Lock());
  preferences->mark_mail_as_read = 1;
  preferences->mark_mail_as_read_v = 1;
  ASSERT_TRUE(view->expander->Value());
  ASSERT_NO_FATAL_FAILURE(ShowWorkFolder());
  int32 row = -1;
  for (int32 i = 0; i < view->liste_archives->CountItems(); i++) {
    auto* item = dynamic_cast<ParlecMultiListItem*>(view->liste_archives->ItemAt(i));
    if (item != nullptr && item->cache != nullptr && item->cache->ref != nullptr && *item->cache->ref == ref)
      row = i;
  }
  ASSERT_GE(row, 0);
  view->liste_archives->Select(row, true);
  window->Unlock();
  auto status = [&] {
    int32 value = 0;
    ParlecMail(&ref).get_status(&value);
    return value;
  };
  EXPECT_TRUE(WaitForCondition([&] { return status() == 2; })) << "status " << status();
}

TEST_F(ParlecAppUnreadTest, UnreadCountFollowsTheMessageStatus)
{
  ASSERT_TRUE(SyncLooper(App()));
  FolderData* in = nullptr;
  ASSERT_TRUE(Window()->Lock());
  for (int32 i = 0; i < liste_hierarchique->CountItems(); i++)
    if (std::string(liste_hierarchique->Folder(i)->nom.Text()) == "in")
      in = liste_hierarchique->Folder(i);
  ASSERT_NE(nullptr, in);
  in->non_lu = 0;
  Window()->Unlock();
  entry_ref fresh, read;
  get_ref_for_path("/boot/home/mail/in/new", &fresh);
  get_ref_for_path("/boot/home/mail/in/read", &read);
  const struct {
    entry_ref* ref;
    int32 delta;
    int32 unread;  // after the call
  } steps[] = {
      {&fresh, -1, 0},  // never below 0
      {&fresh, 1, 1},   // a new message counts
      {&read, 1, 1},    // a read one does not become unread
      {&read, -1, 0},   // a read message removed lowers the count
      {&fresh, 0, 0},   // no change asked
  };
  for (const auto& step : steps) {
    update_dossier(step.ref, step.delta, true);
    EXPECT_EQ(step.unread, in->non_lu) << step.ref->name << " " << step.delta;
  }
  // The redraw took the marked row's mark away.
  ASSERT_TRUE(SyncLooper(Window()));
  EXPECT_FALSE(in->modifie);
}

// The Unread and Total columns hold a count of up to six digits whole, in
// the bold font of a folder with unread mail: "(1000)" is never cut.
TEST_F(ParlecAppTest, CountsOfSixDigitsFitTheirColumns)
{
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  ASSERT_TRUE(window->Lock());
  for (uint32 id : {1u, 2u}) {
    QVListColumn* column = tree->FindColumnByID(id);
    ASSERT_NE(nullptr, column);
    // What the row's drawing leaves for the text of the cell.
    const float room = float(column->Width() - 5 - 8);
    for (const char* count : {"(1000)", "(999999)"}) {
      EXPECT_GE(room, preferences->font_liste_bold.StringWidth(count)) << id << " " << count;
      EXPECT_GE(room, preferences->font_liste.StringWidth(count)) << id << " " << count;
    }
  }
  window->Unlock();
}

// Widened, the folder tree's names column reaches the header's right edge:
// no empty header cell after the counts. Narrowed again, it takes back the
// width it had, which is also what the preferences keep.
TEST_F(ParlecAppTest, TheFolderNamesFillAWidenedTreeAndGiveTheWidthBack)
{
  ParlecMailsWindow* window = Window();
  ParlecFolderList* tree = window->view->liste_dossiers;
  // Where the header's last cell ends, against its area's right edge.
  auto header = [&](int32* names) {
    EXPECT_TRUE(window->Lock());
    const QVRect<int32> area = tree->ColumnBar()->CellArea();
    int32 edge = area.left;
    for (int32 i = 0; i < tree->CountColumns(); i++)
      if (!tree->ColumnAt(i)->IsHidden())
        edge += tree->ColumnAt(i)->Width();
    *names = tree->ColumnAt(0)->Width();
    const int32 gap = area.right - edge;
    window->Unlock();
    return gap;
  };
  ASSERT_TRUE(window->Lock());
  const int32 own = tree->largeur_dossiers();
  window->Unlock();
  const BRect frame = window->Frame();
  // The default window holds the tree's three columns with a little room
  // to spare; at the window's narrowest they no longer fit.
  const struct {
    float width;
    bool filled;  // the names column is wider than its own width
  } steps[] = {{frame.Width() + 700, true}, {frame.Width() + 300, true}, {frame.Width(), true},
               {550, false}};
  for (const auto& step : steps) {
    ASSERT_TRUE(window->Lock());
    window->ResizeTo(step.width, frame.Height());
    window->Unlock();
    ASSERT_TRUE(SyncLooper(window));
    int32 names = 0;
    const int32 gap = header(&names);
    EXPECT_LE(gap, 0) << step.width;
    EXPECT_EQ(step.filled, names > own) << step.width;
    if (!step.filled) {
      EXPECT_EQ(own, names) << step.width;
    }
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(own, tree->largeur_dossiers()) << step.width;
    window->Unlock();
  }

  // Hiding a count while widened gives its width to the names too.
  ASSERT_TRUE(window->Lock());
  window->ResizeTo(frame.Width() + 700, frame.Height());
  window->Unlock();
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  tree->ColumnAt(2)->Hide(true);
  tree->MouseUp(QVPoint<int32>(0, 0));
  window->Unlock();
  int32 names = 0;
  EXPECT_LE(header(&names), 0);
}

// Marks a message read as the viewer does, with the notice that follows,
// and waits until the main window has taken it.
void ReadAsTheViewerDoes(BWindow* window, const entry_ref& ref)
{
  {
    ParlecMail mail(&ref);
    mail.set_status(2);
  }
  ParlecApp::maj_fenetre_mail(ref, 0, false, false);
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(SyncLooper(window));
}

// A newsgroup shown in the main window: reading its articles makes their
// rows read, the counts below the list follow, and the group's summary file
// keeps the new state for the next start.
class ParlecAppNewsTest : public ParlecAppTest {
protected:
  void Prepare() override { ParlecFolderList::selection_delay = 1000; }

  // The message list's counts line.
  static std::string Counts(ParlecArchivesList* list)
  {
    return list->compteur != nullptr && list->compteur->Label() != nullptr ? list->compteur->Label() : "";
  }
};

TEST_F(ParlecAppNewsTest, ReadArticlesLeaveTheUnreadCountAndStayReadInTheSummaryFile)
{
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(window->Lock());
  preferences->news_offline = 1;
  liste_news_cache->ajouter("srv");
  ParlecNewsListItem* server = liste_news_cache->recherche("srv");
  auto* group = new ParlecNewsGroupListItem("alt.test 2 1 y");
  group->subscribed = 1;
  server->groups->AddItem(group);
  BDirectory folder;
  ASSERT_TRUE(parlec_news_group_folder("srv", "alt.test", &folder, true));
  std::vector<entry_ref> articles;
  for (int32 n : {1, 2}) {
    std::string name = "article" + std::to_string(n) + "@example.org";
    ParlecMail mail(folder, name.c_str());
    std::string head = "From: ann@example.org\r\nNewsgroups: alt.test\r\nSubject: article " +
                       std::to_string(n) + "\r\nMessage-ID: <" + name + ">\r\n\r\nbody\r\n";
    mail.set_content(head.c_str(), 0, 0);
    mail.set_number(n);
    mail.set_location(2);
    mail.set_content_loaded(1);
    mail.set_status(1);
    mail.set_account("srv");
    mail.re_parse(true);
    articles.push_back(mail.GetRef());
  }
  ParlecFolderList* tree = window->view->liste_dossiers;
  tree->init();
  int32 group_row = -1;
  for (int32 i = 0; i < tree->FullCountItems(); i++)
    if (dynamic_cast<ParlecStringItemNewsGroup*>(tree->FullItemAt(i)) != nullptr)
      group_row = i;
  ASSERT_GE(group_row, 0);
  tree->Select(tree->IndexOfItem(tree->FullItemAt(group_row)), true);
  ParlecArchivesList* list = window->view->liste_archives;
  window->Unlock();

  auto shown = [&] {
    if (!window->Lock())
      return false;
    bool both = list->CountItems() == 2;
    window->Unlock();
    return both;
  };
  ASSERT_TRUE(WaitForCondition(shown));
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ("2 messages - 2 unread messages", Counts(list));
  window->Unlock();

  // The first article is read through the mark-as-read delay of the
  // preview, the second as the viewer reads one.
  ASSERT_TRUE(window->Lock());
  list->Select(0, true);
  window->PostMessage('mard', list);
  window->Unlock();
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(SyncLooper(window));
  ReadAsTheViewerDoes(window, articles[1]);

  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(0, list->compte_non_lu());
  EXPECT_EQ("2 messages - 0 unread messages", Counts(list));
  for (int32 i = 0; i < group->CountItems(); i++)
    EXPECT_EQ(2, group->Record(i)->status) << i;
  window->Unlock();

  // What the next start reads.
  ParlecNewsGroupListItem again("alt.test 2 1 y");
  again.charge_cache("srv");
  ASSERT_EQ(2, again.CountItems());
  for (int32 i = 0; i < again.CountItems(); i++)
    EXPECT_EQ(2, again.Record(i)->status) << i;
}

// An IMAP folder's rows hold records of their own as well: a message read
// while its folder is shown leaves the unread count.
class ParlecAppIMAPRowsTest : public ParlecAppTest {
protected:
  // No selection is reported: the rows are the test's, not a load's.
  void Prepare() override { ParlecFolderList::selection_delay = 3600000000LL; }
};

TEST_F(ParlecAppIMAPRowsTest, AMessageReadInAShownIMAPFolderLeavesTheUnreadCount)
{
  ParlecMailsWindow* window = Window();
  ASSERT_TRUE(window->Lock());
  ParlecFolderList* tree = window->view->liste_dossiers;
  ParlecArchivesList* list = window->view->liste_archives;
  ParlecIMAPListItem account("imap");
  ParlecIMAPFoldersListItem box("INBOX", 0, 0, 1);
  auto* server_row = new ParlecStringItemIMAPServer(&account);
  tree->AddItem(server_row, -1, false);
  server_row->ajouter_dessous(new ParlecStringItemIMAPFolder(&account, &box));
  tree->Collapse(server_row, false, false);
  tree->Select(tree->IndexOfItem(server_row->ChildItem()), false);
  std::vector<entry_ref> messages;
  std::vector<ParlecDataCache*> records;
  QVList<QVListItem*> rows(nullptr);
  for (const char* name : {"imap_1", "imap_2"}) {
    ParlecMail mail(dossier_imap, name);
    mail.set_content("Subject: s\r\n\r\nbody\r\n", 0, 0);
    mail.set_location(1);
    mail.re_parse(true);
    mail.set_status(1);
    entry_ref ref = mail.GetRef();
    auto* record = new ParlecDataCache;
    mail.remplit_cache(record);
    records.push_back(record);
    rows.AddItem(new ParlecMessageRow(record));
    messages.push_back(ref);
  }
  list->AddList(&rows, -1, false);
  EXPECT_EQ(2, list->compte_non_lu());
  window->Unlock();

  ReadAsTheViewerDoes(window, messages[0]);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(1, list->compte_non_lu());
  EXPECT_EQ(2, records[0]->status);
  EXPECT_EQ(1, records[1]->status);
  // The rows go before their records and the tree's rows before the entries
  // they point to.
  list->effacer_tout();
  QVListItem* folder_row = server_row->ChildItem();
  if (tree->RemoveItemFrom(server_row, folder_row, false))
    delete folder_row;
  if (tree->RemoveItem(server_row, false))
    delete server_row;
  window->Unlock();
  for (ParlecDataCache* record : records)
    delete record;
}

// The quit asks every composer to close and waits for the last one; one
// that stays open refuses the quit, and a later quit asks the rest again.
TEST_F(ParlecAppTest, QuitWaitsForTheComposersAndOneKeptOpenRefusesIt)
{
  auto* app = dynamic_cast<ParlecApp*>(App());
  ParlecMailsWindow::vider_poubelle = [](bool, bool*) { return false; };
  auto composers = [&] { return static_cast<int32>(WindowsOf<ParlecWriterStandIn>().size()); };

  // One composer closes, one stays open: refused, the timer as it was, the
  // semaphore gone.
  auto* kept = new ParlecWriterStandIn(nullptr);
  auto* closing = new ParlecWriterStandIn(nullptr);
  kept->keep_open = true;
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(2, app->composer_count.load());
  dont_call_timer = false;
  EXPECT_FALSE(app->QuitRequested());
  EXPECT_FALSE(dont_call_timer);
  EXPECT_FALSE(on_quitte);
  EXPECT_EQ(-1, app->quit_semaphore.load());
  // The closing one has gone once the program no longer lists its window,
  // which it leaves last, after the list of composers; its address is only
  // compared.
  ASSERT_TRUE(WaitForCondition([&] {
    for (int32 i = 0; BWindow* window = App()->WindowAt(i); i++)
      if (window == closing)
        return false;
    return true;
  }));
  EXPECT_EQ(1, composers());
  EXPECT_EQ(1, app->composer_count.load());
  EXPECT_EQ(1, liste_fenetres_writer.CountItems());
  EXPECT_NE(nullptr, fenetre_Parlec);

  // Deleted Mail's step cancelled: refused before any composer is asked.
  kept->keep_open = false;
  ParlecMailsWindow::vider_poubelle = [](bool, bool* cancelled) {
    *cancelled = true;
    return false;
  };
  EXPECT_FALSE(app->QuitRequested());
  EXPECT_EQ(1, composers());
  EXPECT_FALSE(dont_call_timer);

  // A second quit makes a new semaphore, closes the last composer, then
  // every window; the main window's own clean-up is not run again.
  Window()->trash_handled = true;
  EXPECT_TRUE(app->QuitRequested());
  EXPECT_TRUE(on_quitte);
  EXPECT_EQ(0, app->composer_count.load());
  EXPECT_EQ(0, App()->CountWindows());
  EXPECT_EQ(0, liste_fenetres.CountItems());
  EXPECT_EQ(nullptr, fenetre_Parlec);
}

// Without composers the quit goes on at once; the main window's layout is
// stored in the preferences.
TEST_F(ParlecAppTest, QuitWithoutComposersStoresTheLayout)
{
  auto* app = dynamic_cast<ParlecApp*>(App());
  ASSERT_TRUE(Window()->Lock());
  Window()->MoveTo(37, 41);
  BRect frame = Window()->Frame();
  ParlecFolderList* tree = Window()->view->liste_dossiers;
  tree->ColumnAt(0)->SetWidth(140);
  tree->ColumnAt(2)->SetWidth(52);
  tree->ColumnAt(2)->Hide(true);
  Window()->Unlock();
  EXPECT_EQ(0, app->composer_count.load());
  // A page written for the browser from an HTML part.
  std::string folder, page;
  ASSERT_TRUE(parlec_private_temp_folder(&folder));
  ASSERT_TRUE(parlec_create_exclusive(folder, kParlecViewPage, &page));
  ASSERT_TRUE(BEntry(page.c_str()).Exists());
  EXPECT_TRUE(app->QuitRequested());
  // The quit takes the temporary HTML pages away.
  EXPECT_FALSE(BEntry(page.c_str()).Exists()) << page;
  EXPECT_EQ(frame, preferences->frame_mail_window);
  EXPECT_EQ(140, preferences->folders_largeur_dossiers);
  EXPECT_EQ(52, preferences->folders_largeur_total);
  EXPECT_EQ(1, preferences->folders_cacher_total);
  EXPECT_EQ(0, preferences->folders_cacher_unread);
  EXPECT_EQ(1, preferences->folders_id_1);
  EXPECT_EQ(2, preferences->folders_id_2);
  EXPECT_EQ(0, App()->CountWindows());
}

// Deleted Mail and Sent Mail with messages, a sub-folder and a link to a
// folder outside the mail root; the real emptying (tests of the quit
// replace it).
class ParlecAppTrashTest : public ParlecAppTest {
protected:
  void SetUp() override
  {
    thread_vider_poubelle_id = -1;
    ParlecAppTest::SetUp();
    ParlecMailsWindow::vider_poubelle = parlec_vider_poubelle;
  }

  void TearDown() override
  {
    WaitEmptied();
    ParlecAppTest::TearDown();
  }

  // A message file with the status and date (0: none) in the folder.
  entry_ref Message(const std::string& folder, const char* name, int32 status, uint32 when)
  {
    std::string path = "/boot/home/mail/" + folder + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    std::ofstream(Real(path)) << "Subject: " << name << "\nMessage-ID: <" << name
                              << "@example.org>\n\nbody\n";
    entry_ref ref;
    EXPECT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    ParlecMail mail(&ref);
    mail.re_parse(true);
    mail.set_status(status);
    if (when != 0)
      mail.set_when(when);
    return ref;
  }

  void WaitEmptied()
  {
    if (thread_vider_poubelle_id >= 0) {
      status_t result;
      wait_for_thread(thread_vider_poubelle_id, &result);
      thread_vider_poubelle_id = -1;
    }
  }

  int32 Entries(const char* folder)
  {
    int32 count = 0;
    for (auto& entry : std::filesystem::directory_iterator(Real(std::string("/boot/home/mail/") + folder)))
      if (entry.path().filename() != "Parlec.cache")
        count++;
    return count;
  }
};

TEST_F(ParlecAppTrashTest, EmptyCommandRemovesMessagesFoldersAndLinksOnly)
{
  // Only the summary file: nothing to empty, no thread.
  std::ofstream(Real("/boot/home/mail/Deleted Mail/Parlec.cache")) << "";
  bool cancelled = true;
  EXPECT_FALSE(parlec_vider_poubelle(false, &cancelled));
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(-1, thread_vider_poubelle_id);

  entry_ref gone = Message("Deleted Mail", "old", 1, 0);
  Message("Deleted Mail/Sub", "inner", 2, 0);
  liste_hierarchique->ajouter("Sub", "Deleted Mail", 0);
  ASSERT_GE(liste_hierarchique->recherche_full("Deleted Mail/Sub"), 0);
  // Its summary record, which the emptying takes out.
  FolderData* folder = liste_hierarchique->mail_folder(&gone);
  ASSERT_NE(nullptr, folder);
  auto* record = new ParlecDataCache();
  record->ref = new entry_ref(gone);
  folder->ajouter(record);
  // A link to a folder outside the mail root: removed, its target kept.
  std::filesystem::create_directories(Real("/boot/home/keep"));
  std::ofstream(Real("/boot/home/keep/precious")) << "x";
  std::filesystem::create_directory_symlink(Real("/boot/home/keep"),
                                            Real("/boot/home/mail/Deleted Mail/link"));

  ASSERT_TRUE(parlec_vider_poubelle(false, &cancelled));
  // A second request while the first runs is refused.
  EXPECT_FALSE(parlec_vider_poubelle(false, &cancelled));
  WaitEmptied();
  EXPECT_EQ(0, Entries("Deleted Mail"));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/keep/precious")));
  EXPECT_EQ(-1, liste_hierarchique->recherche_full("Deleted Mail/Sub"));
  EXPECT_EQ(nullptr, folder->recherche_cache(&gone));
  EXPECT_EQ(0, folder->non_lu);
  // Done: a new emptying may start.
  Message("Deleted Mail", "again", 2, 0);
  EXPECT_TRUE(parlec_vider_poubelle(false, &cancelled));
  WaitEmptied();
  EXPECT_EQ(0, Entries("Deleted Mail"));
}

// A folder of more summary records than the summary list searches one by
// one: the records of the removed messages all leave together, a record of
// a file the folder does not hold stays.
TEST_F(ParlecAppTrashTest, EmptyingTakesOutTheRecordsOfTheRemovedMessagesOnly)
{
  std::vector<entry_ref> refs;
  for (int i = 0; i < 300; i++)
    refs.push_back(Message("Deleted Mail", ("m" + std::to_string(i)).c_str(), i % 2 == 0 ? 1 : 2, 0));
  FolderData* folder = liste_hierarchique->mail_folder(&refs[0]);
  ASSERT_NE(nullptr, folder);
  for (const entry_ref& ref : refs) {
    auto* record = new ParlecDataCache();
    record->ref = new entry_ref(ref);
    folder->ajouter(record);
  }
  entry_ref elsewhere = refs[0];
  elsewhere.set_name("not here");
  auto* stale = new ParlecDataCache();
  stale->ref = new entry_ref(elsewhere);
  folder->ajouter(stale);
  ASSERT_EQ(301, folder->CountItems());

  bool cancelled = false;
  ASSERT_TRUE(parlec_vider_poubelle(false, &cancelled));
  WaitEmptied();
  EXPECT_EQ(0, Entries("Deleted Mail"));
  ASSERT_EQ(1, folder->CountItems());
  EXPECT_EQ(stale, folder->Record(0));
  EXPECT_EQ(1, folder->total);
  EXPECT_EQ(stale, folder->recherche_cache(&elsewhere));
  for (const entry_ref& ref : {refs[0], refs[150], refs[299]})
    EXPECT_EQ(nullptr, folder->recherche_cache(&ref));
  // The files go in groups of the attribute store: their attributes went
  // with them, in the first group and in the last.
  for (const entry_ref& ref : {refs[0], refs[299]}) {
    std::ofstream(Real(std::string("/boot/home/mail/Deleted Mail/") + ref.name)) << "new";
    attr_info info;
    EXPECT_NE(B_OK, BNode(&ref).GetAttrInfo("MAIL:status", &info)) << ref.name;
  }
}

TEST_F(ParlecAppTrashTest, AtQuitTheQuestionCountsOldSentMailAndItsAnswersDecide)
{
  uint32 now = real_time_clock();
  preferences->empty_trash_quitting = 1;
  preferences->ask_confirmation_emptying = 1;
  preferences->diskspace_move_send_mail = 1;
  preferences->diskspace_move_send_mail_days = 10;
  Message("Sent Mail", "ancient", 4, now - 30 * 86400);
  Message("Sent Mail", "older", 4, now - 11 * 86400);
  Message("Sent Mail", "recent", 4, now - 86400);
  // Without a date a sent message is not old.
  Message("Sent Mail", "undated", 4, 0);
  bool cancelled = false;
  {
    AlertScript script;
    script.Expect("This Deleted Mail folder contains 2", 0);
    EXPECT_FALSE(parlec_vider_poubelle(true, &cancelled));
    EXPECT_TRUE(cancelled);
    script.Expect("contains 2", 1);
    EXPECT_FALSE(parlec_vider_poubelle(true, &cancelled));
    EXPECT_FALSE(cancelled);
  }
  EXPECT_EQ(4, Entries("Sent Mail"));
  EXPECT_EQ(-1, thread_vider_poubelle_id);

  // Emptying at quit off: nothing moved, nothing asked.
  preferences->empty_trash_quitting = 0;
  EXPECT_FALSE(parlec_vider_poubelle(true, &cancelled));
  EXPECT_EQ(4, Entries("Sent Mail"));

  preferences->empty_trash_quitting = 1;
  Message("Deleted Mail", "junk", 2, 0);
  {
    AlertScript script;
    script.Expect("contains 3", 2);
    EXPECT_TRUE(parlec_vider_poubelle(true, &cancelled));
    EXPECT_FALSE(cancelled);
  }
  WaitEmptied();
  EXPECT_EQ(0, Entries("Deleted Mail"));
  EXPECT_EQ(2, Entries("Sent Mail"));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/mail/Sent Mail/recent")));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/mail/Sent Mail/undated")));
}

// The application's quit empties Deleted Mail while it closes the windows;
// Cancel keeps it running.
TEST_F(ParlecAppTrashTest, QuitEmptiesDeletedMailOrIsCancelled)
{
  preferences->empty_trash_quitting = 1;
  preferences->ask_confirmation_emptying = 1;
  Message("Deleted Mail", "junk", 2, 0);
  AlertScript script;
  script.Expect("contains 1", 0);
  EXPECT_FALSE(App()->QuitRequested());
  EXPECT_NE(nullptr, fenetre_Parlec);
  EXPECT_EQ(1, Entries("Deleted Mail"));
  script.Expect("contains 1", 2);
  EXPECT_TRUE(App()->QuitRequested());
  WaitEmptied();
  EXPECT_EQ(0, Entries("Deleted Mail"));
  // The wait window closes when the emptying ends.
  EXPECT_TRUE(WaitForCondition([&] { return App()->CountWindows() == 0; }));
}

// The add-ons folder holds the test add-ons and a file that is none; the
// settings folder a text add-on settings file and an enclosure one of
// another version.
class ParlecAppAddOnsTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    fLog = fFolder + "/addons.log";
    setenv("PARLEC_TEST_ADDON_LOG", fLog.c_str(), 1);
    std::string folder = Real(kAddOns);
    std::filesystem::create_directories(folder);
    for (const char* name : {"Ready", "Refused", "Both", "Null"}) {
      std::string file = std::string("libparlec_test_addon_") + name + ".so";
      std::filesystem::copy_file(std::string(PARLEC_TEST_ADDONS_DIR) + "/" + file, folder + "/" + file);
    }
    std::ofstream(folder + "/notes.txt") << "not an add-on\n";

    std::filesystem::create_directories(Real(kSettings));
    const ParlecListFormat text = {"ParlecTextAddonSettings", 'ADDT', "PARLEC3.0F1-SAT", false, false, true};
    const std::vector<std::pair<const char*, int32>> records = {
        {"Ready", 1}, {"Gone", 2}, {"Ready", 3}, {"Both", 4}, {"", 5}};
    ASSERT_TRUE(ParlecListFile::Save(kSettings, text, int32(records.size()), [&](int32 i, BMessage* record) {
      record->what = 'sett';
      record->AddString("ADDT:addon_name", records[i].first);
      record->AddInt32("value", records[i].second);
    }));
    const ParlecListFormat other = {"ParlecEnclosuresAddonSettings", 'ADDE', "PARLEC9.9", false, false, true};
    ASSERT_TRUE(ParlecListFile::Save(kSettings, other, 1, [&](int32, BMessage* record) {
      record->AddString("ADDE:addon_name", "Both");
    }));
    fForeign = Contents(Real(std::string(kSettings) + "/ParlecEnclosuresAddonSettings"));
  }

  void TearDown() override
  {
    ParlecAppTest::TearDown();
    unsetenv("PARLEC_TEST_ADDON_LOG");
  }

  static int32 Int(const BMessage& message, const char* name)
  {
    int32 value = 0;
    message.FindInt32(name, &value);
    return value;
  }

  static std::string Str(const BMessage& message, const char* name)
  {
    const char* value = nullptr;
    return message.FindString(name, &value) == B_OK && value != nullptr ? value : "";
  }

  static std::string Contents(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> LogLines()
  {
    std::vector<std::string> lines;
    std::ifstream in(fLog);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  static constexpr const char* kAddOns = "/boot/home/config/add-ons/Vandoral/Parlec";
  static constexpr const char* kSettings = "/boot/home/config/settings/Vandoral/Parlec";
  std::string fLog;
  std::string fForeign;
};

TEST_F(ParlecAppAddOnsTest, ScanKeepsReadyAddOnsAndUnloadsTheOthers)
{
  ASSERT_NE(nullptr, liste_text_addons);
  ASSERT_NE(nullptr, liste_enclosures_addons);
  std::vector<std::string> texts, enclosures;
  for (int32 i = 0; i < liste_text_addons->CountItems(); i++)
    texts.push_back(liste_text_addons->Item(i)->addon->Name());
  for (int32 i = 0; i < liste_enclosures_addons->CountItems(); i++)
    enclosures.push_back(liste_enclosures_addons->Item(i)->addon->Name());
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ((std::vector<std::string>{"Both", "Ready"}), texts);
  EXPECT_EQ(std::vector<std::string>{"Both"}, enclosures);
  // The refused objects went before their image, once per scan; the
  // add-on without an object was unloaded as well.
  std::vector<std::string> refused, null;
  for (const std::string& line : LogLines())
    (line.find("Refused") != std::string::npos ? refused : null).push_back(line);
  EXPECT_EQ((std::vector<std::string>{"deleted Refused", "unloaded Refused", "deleted Refused",
                                      "unloaded Refused"}),
            refused);
  EXPECT_EQ((std::vector<std::string>{"unloaded Null", "unloaded Null"}), null);

  // Lookups by name and object.
  TextAddOnItem* ready = liste_text_addons->recherche_item("Ready");
  ASSERT_NE(nullptr, ready);
  EXPECT_EQ(ready, liste_text_addons->recherche_addon(ready->addon));
  EXPECT_EQ(nullptr, liste_text_addons->recherche_item(""));
  EXPECT_EQ(nullptr, liste_text_addons->recherche("Refused"));

  // Menus by context: Ready (1) is offered where mail is read, Both (3)
  // everywhere; 0 offers every add-on; a given menu is appended to.
  BPopUpMenu menu("addons", false, false);
  menu.AddItem(new BMenuItem("first", nullptr));
  EXPECT_EQ(2, liste_text_addons->construit_menu(&menu, 'sead', 1));
  EXPECT_EQ(3, menu.CountItems());
  const char* name = nullptr;
  ASSERT_NE(nullptr, menu.ItemAt(1)->Message());
  EXPECT_EQ(uint32('sead'), menu.ItemAt(1)->Message()->what);
  EXPECT_EQ(B_OK, menu.ItemAt(1)->Message()->FindString("name", &name));
  EXPECT_STREQ(menu.ItemAt(1)->Label(), name);
  EXPECT_EQ(1, liste_text_addons->construit_menu(2));
  EXPECT_STREQ("Both", liste_text_addons->popup_menu->ItemAt(0)->Label());
  EXPECT_EQ(2, liste_text_addons->construit_menu(0u));
  EXPECT_EQ(1, liste_enclosures_addons->construit_menu());
  EXPECT_EQ(0, liste_enclosures_addons->construit_menu(&menu, 'sead', 4));
}

TEST_F(ParlecAppAddOnsTest, SettingsRoundTripByName)
{
  // The later record of a name wins; the record of an add-on not loaded
  // and the one without a name are dropped; the foreign enclosure file is
  // left as it was and gives nothing.
  TextAddOnItem* ready = liste_text_addons->recherche_item("Ready");
  TextAddOnItem* both = liste_text_addons->recherche_item("Both");
  ASSERT_NE(nullptr, ready);
  ASSERT_NE(nullptr, both);
  EXPECT_EQ(3, Int(ready->settings, "value"));
  EXPECT_EQ(uint32('sett'), ready->settings.what);
  EXPECT_EQ(4, Int(both->settings, "value"));
  EXPECT_TRUE(liste_enclosures_addons->Item(0)->settings.IsEmpty());
  EXPECT_EQ(fForeign, Contents(Real(std::string(kSettings) + "/ParlecEnclosuresAddonSettings")));

  // Saved in the list's order, one record per add-on under its name.
  both->settings.AddString("colour", "blue");
  liste_text_addons->sauve_liste();
  liste_enclosures_addons->sauve_liste();
  const ParlecListFormat text = {"ParlecTextAddonSettings", 'ADDT', "PARLEC3.0F1-SAT", false, false, true};
  std::vector<std::string> names;
  std::string colour;
  EXPECT_EQ(2, ParlecListFile::Load(kSettings, text, "test", [&](BMessage* record) {
    names.push_back(Str(*record, "ADDT:addon_name"));
    if (names.back() == "Both")
      colour = Str(*record, "colour");
  }));
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(liste_text_addons->Item(0)->addon->Name(), names[0]);
  EXPECT_EQ(liste_text_addons->Item(1)->addon->Name(), names[1]);
  EXPECT_EQ("blue", colour);
  const ParlecListFormat enclosure = {"ParlecEnclosuresAddonSettings", 'ADDE', "PARLEC3.0F1-SAE",
                                      false, false, true};
  EXPECT_EQ(1, ParlecListFile::Load(kSettings, enclosure, "test", [](BMessage*) {}));

  // Loaded again, the settings come back.
  ready->settings.MakeEmpty();
  both->settings.MakeEmpty();
  liste_text_addons->charge_liste();
  EXPECT_EQ(3, Int(ready->settings, "value"));
  EXPECT_EQ("blue", Str(both->settings, "colour"));
}

// A quit while the command's emptying runs waits for it before the main
// window, which the emptying refreshes, goes.
TEST_F(ParlecAppTrashTest, QuitWaitsForTheCommandsEmptying)
{
  preferences->empty_trash_quitting = 0;
  for (int32 i = 0; i < 200; i++)
    Message("Deleted Mail", ("m" + std::to_string(i)).c_str(), 2, 0);
  bool cancelled = false;
  ASSERT_TRUE(parlec_vider_poubelle(false, &cancelled));
  EXPECT_TRUE(App()->QuitRequested());
  EXPECT_EQ(0, Entries("Deleted Mail"));
}

// --- The tray icon -------------------------------------------------------------------

namespace {

// Records the tray menu's codes reaching the application and keeps them
// from going further.
class TrayCodes : public BMessageFilter {
public:
  TrayCodes() : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE) {}
  filter_result Filter(BMessage* message, BHandler**) override
  {
    for (uint32 code : {'amai', 'rmca', 'rmgm', 'rmsm', 'opur'}) {
      if (message->what != code)
        continue;
      std::lock_guard<std::mutex> hold(lock);
      codes.push_back(parlec_code_text(code));
      return B_SKIP_MESSAGE;
    }
    return B_DISPATCH_MESSAGE;
  }
  std::vector<std::string> Codes()
  {
    std::lock_guard<std::mutex> hold(lock);
    return codes;
  }

  std::mutex lock;
  std::vector<std::string> codes;
};

// The live replicant on the tray, locked, or null.
ParlecDeskbarView* LockedReplicant()
{
  BWindow* tray = deskbar_tray_window();
  if (tray == nullptr || !tray->Lock())
    return nullptr;
  BView* shelf = tray->FindView("Status");
  auto* view = shelf != nullptr ? dynamic_cast<ParlecDeskbarView*>(shelf->FindView("ParlecDeskbarView"))
                                : nullptr;
  if (view == nullptr)
    tray->Unlock();
  return view;
}

}  // namespace

TEST_F(ParlecAppTest, TrayIconIsFedAndItsMenuReachesTheApplication)
{
  parlec_deskbar_period = 50000;
  // Two replicants left by an earlier run.
  BDeskbar deskbar;
  {
    ParlecDeskbarView stale;
    ASSERT_EQ(B_OK, deskbar.AddItem(&stale));
    ASSERT_EQ(B_OK, deskbar.AddItem(&stale));
  }
  // Unread mail in "in" and in Deleted Mail, which the total leaves out.
  for (int32 i = 0; i < liste_hierarchique->CountItems(); i++) {
    FolderData* folder = liste_hierarchique->Folder(i);
    if (folder->nom == "in")
      folder->non_lu = 2;
    if (folder->nom == "Deleted Mail")
      folder->non_lu = 5;
  }
  BMessage state = parlec_deskbar_state();
  int32 total = 0;
  EXPECT_EQ(B_OK, state.FindInt32("non_lu", &total));
  EXPECT_EQ(2, total);

  my_app->ajout_icone_deskbar();
  EXPECT_EQ(1, deskbar.CountItems());
  EXPECT_NE(-1, thread_deskbar_id.load());
  // The live copy told the application its messenger, and the feeder's
  // count reaches it.
  ASSERT_TRUE(WaitForCondition([] {
    ParlecDeskbarView* view = LockedReplicant();
    if (view == nullptr)
      return false;
    bool fed = std::strcmp(view->bubble_text, "2 unread messages") == 0 &&
               view->icone_courante == view->icone_avec;
    view->Window()->Unlock();
    return fed;
  }));
  EXPECT_TRUE(messenger_replicant.IsValid());

  // Each menu item sends its code to the application; a dismissed menu
  // sends nothing.
  auto* codes = new TrayCodes;
  App()->AddCommonFilter(codes);
  {
    PopUpScript script;
    for (const char* label :
         {"Compose Mail", "Send & Receive Mail", "Receive Mail", "Send Mail", "Open unread mail"})
      script.Choose(label);
    script.Dismiss();
    ParlecDeskbarView* view = LockedReplicant();
    ASSERT_NE(nullptr, view);
    for (int32 i = 0; i < 6; i++)
      view->MouseDown(BPoint(5, 5));
    view->Window()->Unlock();
  }
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ((std::vector<std::string>{"amai", "rmca", "rmgm", "rmsm", "opur"}), codes->Codes());
  App()->Lock();
  App()->RemoveCommonFilter(codes);
  App()->Unlock();
  delete codes;

  // No unread mail outside Deleted Mail: "off".
  for (int32 i = 0; i < liste_hierarchique->CountItems(); i++)
    if (liste_hierarchique->Folder(i)->nom == "in")
      liste_hierarchique->Folder(i)->non_lu = 0;
  ASSERT_TRUE(WaitForCondition([] {
    ParlecDeskbarView* view = LockedReplicant();
    if (view == nullptr)
      return false;
    bool off = std::strcmp(view->bubble_text, "No unread message") == 0 &&
               view->icone_courante == view->icone_sans;
    view->Window()->Unlock();
    return off;
  }));

  my_app->suppression_icone_deskbar();
  EXPECT_FALSE(deskbar.HasItem("ParlecDeskbarView"));
  EXPECT_EQ(-1, thread_deskbar_id.load());
  parlec_deskbar_period = 5000000;
}

TEST_F(ParlecAppTest, NewPreferencesPutTheTrayIconOrTakeItAway)
{
  BDeskbar deskbar;
  preferences->notify_deskbar = 1;
  App()->PostMessage('brpf');
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_TRUE(deskbar.HasItem("ParlecDeskbarView"));
  EXPECT_EQ(1, deskbar.CountItems());
  App()->PostMessage('brpf');
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(1, deskbar.CountItems());
  preferences->notify_deskbar = 0;
  App()->PostMessage('brpf');
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_FALSE(deskbar.HasItem("ParlecDeskbarView"));
  EXPECT_EQ(-1, thread_deskbar_id.load());
}

TEST_F(ParlecAppTest, SupportAddressIsAPreference)
{
  EXPECT_STREQ("support@example.com", parlec_support_address);
  EXPECT_STREQ("support@example.com", preferences->support_address.Text());
  preferences->support_address = "help@example.org";
  std::filesystem::remove(Real("/boot/home/people/Vandoral Technical Support"));
  entry_ref ref;
  ASSERT_TRUE(premiere_fois_contact(&ref));
  BNode person(&ref);
  char text[128] = "";
  ASSERT_GT(person.ReadAttr("META:email", B_STRING_TYPE, 0, text, sizeof text), 0);
  EXPECT_STREQ("help@example.org", text);
}

// --- The add-on window ----------------------------------------------------------------

class ParlecAppAddonWindowTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    fLog = fFolder + "/addons.log";
    setenv("PARLEC_TEST_ADDON_LOG", fLog.c_str(), 1);
    std::string folder = Real("/boot/home/config/add-ons/Vandoral/Parlec");
    std::filesystem::create_directories(folder);
    for (const char* name : {"HTML", "Both"}) {
      std::string file = std::string("libparlec_test_addon_") + name + ".so";
      std::filesystem::copy_file(std::string(PARLEC_TEST_ADDONS_DIR) + "/" + file, folder + "/" + file);
    }
  }

  void TearDown() override
  {
    ParlecAppTest::TearDown();
    unsetenv("PARLEC_TEST_ADDON_LOG");
  }

  // The lines the HTML add-on logged since the last call.
  std::vector<std::string> Calls()
  {
    std::vector<std::string> lines;
    std::ifstream in(fLog);
    int32 n = 0;
    for (std::string line; std::getline(in, line); n++)
      if (n >= fSeen && line.rfind("HTML ", 0) == 0)
        lines.push_back(line.substr(5));
    fSeen = n;
    return lines;
  }

  // Picks a row (-1 none) as a click would and waits for the window.
  void Pick(ParlecAddonWindow* window, int32 row)
  {
    ASSERT_TRUE(window->Lock());
    if (row < 0)
      window->liste->FullDeselectAll(true);
    else
      window->liste->FullSelect(row, true);
    window->Unlock();
    ASSERT_TRUE(SyncLooper(window));
  }

  // What the settings area shows: "label TEXT", "view" or "nothing".
  std::string Shown(ParlecAddonWindow* window)
  {
    std::string shown = "nothing";
    if (!window->Lock())
      return shown;
    QVControl* child = window->settings_area->ChildAt(0);
    if (auto* label = dynamic_cast<QVLabel*>(child))
      shown = std::string("label ") + (label->Label() != nullptr ? label->Label() : "");
    else if (child != nullptr)
      shown = "view";
    window->Unlock();
    return shown;
  }

  std::string fLog;
  int32 fSeen = 0;
};

TEST_F(ParlecAppAddonWindowTest, RowsSettingsAndClosing)
{
  ASSERT_EQ(nullptr, fenetre_addon);
  Window()->PostMessage('abad');
  ASSERT_TRUE(WaitForCondition([] { return fenetre_addon != nullptr; }));
  auto* window = dynamic_cast<ParlecAddonWindow*>(fenetre_addon);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_STREQ("Parlec Add-ons", window->Title());
  EXPECT_EQ("label No settings", Shown(window));

  // A title and its add-ons per kind, in the lists' order.
  ASSERT_TRUE(window->Lock());
  std::vector<std::string> rows;
  int32 html = -1;
  for (int32 i = 0; i < window->liste->FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecAddonListItem*>(window->liste->FullItemAt(i));
    rows.push_back(row->Text());
    if (row->text_addon != nullptr && std::string(row->text_addon->Name()) == "HTML")
      html = i;
  }
  window->Unlock();
  ASSERT_EQ(5u, rows.size());
  EXPECT_EQ("Text Add-ons", rows[0]);
  EXPECT_EQ("Enclosure Add-ons", rows[3]);
  EXPECT_EQ("Both label", rows[4]);
  ASSERT_TRUE(html == 1 || html == 2);
  const int32 both = html == 1 ? 2 : 1;

  // The HTML add-on's view, with its settings loaded; another row has it
  // store and close them first.
  Calls();
  Pick(window, html);
  EXPECT_EQ("view", Shown(window));
  EXPECT_EQ((std::vector<std::string>{"SettingsView", "LoadSettings 0"}), Calls());
  ASSERT_TRUE(window->Lock());
  auto* box = dynamic_cast<BCheckBox*>(window->FindView("keep styles"));
  ASSERT_NE(nullptr, box);
  box->SetValue(B_CONTROL_ON);
  window->Unlock();
  Pick(window, 0);
  EXPECT_EQ("label No settings", Shown(window));
  EXPECT_EQ((std::vector<std::string>{"SaveSettings 1", "SettingsClosed"}), Calls());
  TextAddOnItem* entry = liste_text_addons->recherche_item("HTML");
  ASSERT_NE(nullptr, entry);
  bool keep = false;
  EXPECT_EQ(B_OK, entry->settings.FindBool("keep styles", &keep));
  EXPECT_TRUE(keep);
  // An add-on without settings shows the label; the HTML row again gets a
  // new view with the stored settings.
  Pick(window, both);
  EXPECT_EQ("label No settings", Shown(window));
  Pick(window, html);
  EXPECT_EQ((std::vector<std::string>{"SettingsView", "LoadSettings 1"}), Calls());

  // Closing stores and closes the shown settings and only hides the window;
  // 'abad' shows it again with nothing picked.
  window->PostMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ((std::vector<std::string>{"SaveSettings 1", "SettingsClosed"}), Calls());
  EXPECT_EQ(window, fenetre_addon);
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->IsHidden());
  EXPECT_EQ(-1, window->current_row);
  window->Unlock();
  EXPECT_EQ("label No settings", Shown(window));
  Window()->PostMessage('abad');
  ASSERT_TRUE(SyncLooper(Window()));
  ASSERT_TRUE(WaitForCondition([&] {
    if (!window->Lock())
      return false;
    bool shown = !window->IsHidden();
    window->Unlock();
    return shown;
  }));

  // The quit stores the shown settings with the other windows' state.
  Pick(window, html);
  Calls();
  EXPECT_TRUE(dynamic_cast<ParlecApp*>(App())->QuitRequested());
  EXPECT_EQ(nullptr, fenetre_addon);
  EXPECT_EQ((std::vector<std::string>{"SaveSettings 1", "SettingsClosed"}), Calls());
}

// Mailbox import and export through the file panels (answered by a script).
class ParlecAppMailboxTest : public ParlecAppTest {
protected:
  void Prepare() override
  {
    std::filesystem::create_directories(Real("/boot/home"));
    std::ofstream box(Real("/boot/home/box.mbox"));
    for (int i = 1; i <= 3; i++)
      box << "From someone@example.org Mon Jan  1 00:00:00 2001\nFrom: someone@example.org\nSubject: note " << i
          << "\nMessage-ID: <" << i << "@example.org>\n\nbody " << i << "\n\n";
  }

  static std::map<std::string, std::string> Contents(const std::string& folder)
  {
    std::map<std::string, std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename() == "Parlec.cache")
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] =
          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
  }
};

TEST_F(ParlecAppMailboxTest, ImportThroughThePanelEqualsTheImportToolAndExportWritesTheFile)
{
  ParlecMailsWindow* window = Window();
  FilePanelScript panels;
  panels.Open("/boot/home", {"box.mbox"});
  // "in" is selected from the start.
  window->PostMessage('imma');
  std::string in = Real("/boot/home/mail/in");
  ASSERT_TRUE(WaitForCondition([&] { return Contents(in).size() == 3; }));
  ASSERT_TRUE(WaitForCondition([&] {
    BEntry entry("/boot/home/mail/in/note 3");
    entry_ref ref;
    entry.GetRef(&ref);
    ParlecMail mail(&ref);
    int32 status = 0;
    return mail.get_status(&status) && status == 1;
  }));

  // The import tool on a root of its own.
  std::string other = fFolder + "-tool";
  std::string command = std::string(PARLEC_IMPORT_TOOL) + " --format 0 '" + other + "' '" +
                        Real("/boot/home/box.mbox") + "' in > /dev/null";
  ASSERT_EQ(0, std::system(command.c_str()));
  auto tool = Contents(other + "/boot/home/mail/in");
  std::filesystem::remove_all(other);
  EXPECT_EQ(tool, Contents(in));

  // The export panel with its format and platform pop-ups.
  ASSERT_TRUE(window->Lock());
  window->view->liste_archives->SelectAll(false);
  window->Unlock();
  panels.Save("/boot/home", "out.mbox");
  window->PostMessage('exma');
  ASSERT_TRUE(WaitForCondition([&] { return std::filesystem::exists(Real("/boot/home/out.mbox")); }));
  ASSERT_TRUE(window->Lock());
  ParlecMailFilePanel* panel = window->view->panel_export;
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(0, ParlecMailFilePanel::Marked(panel->menu_format));
  EXPECT_EQ(0, ParlecMailFilePanel::Marked(panel->menu_plateforme));
  EXPECT_EQ(nullptr, panel->menu_account);
  window->Unlock();
  EXPECT_EQ(2u, panels.Shown().size());
}
