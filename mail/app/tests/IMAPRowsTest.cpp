// The folder tree's IMAP and news rows: the server rows after the local
// ones, an account's folder rows, the four menus and their enabling, the
// newsgroup layout, and the IMAP folder commands against a dovecot started
// by the test (the name window answered by a hook).
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "MailServers.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecAccounts.h"
#include "ParlecArchive.h"
#include "ParlecFolderRows.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecIMAPMessages.h"
#include "ParlecHierarchieList.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecMessageOpeners.h"
#include "FolderData.h"
#include "ParlecMainLists.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecSaisieFolderWindow.h"
#include "PopUpMenu.h"
#include "QVListColumn.h"
#include "NameAnswers.h"
#include "ParlecLogWindow.h"
#include "ScriptedServer.h"
#include "ShellTest.h"

namespace {

namespace fs = std::filesystem;

const char kRowsPassword[] = "Rows-pw3";
const char kMirror[] = "/boot/home/mail/IMAP mail";

class IMAPRowsTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fs::create_directories(Real(kMirror));
    dossier_imap.SetTo(kMirror);
    fs::create_directories(Real("/boot/home/mail/news"));
    dossier_news.SetTo("/boot/home/mail/news");
    liste_mail_accounts = new ParlecMailAccountsList;
    liste_news_accounts = new ParlecNewsAccountsList;
    liste_news_cache = new ParlecNewsList;
    liste_imap = new ParlecIMAPList;
    fAsk = parlec_ask_folder_name;
    parlec_ask_folder_name = AnswerName;
    sNames.clear();
    sAsked.clear();
    // What the program's start installs for the folder layer: the report of
    // messages filed or copied to the windows, and the tree's redraw once
    // a folder's unread count changed.
    fReports.clear();
    fRedraws.store(0);
    maj_fenetre_mail_rapport = [this](BMessage* report) {
      std::vector<std::string> names;
      entry_ref ref;
      for (int32 i = 0; report->FindRef("refs", i, &ref) == B_OK; i++)
        names.push_back(ref.name != nullptr ? ref.name : "");
      std::lock_guard<std::mutex> hold(fReportsLock);
      fReports.push_back(names);
    };
    update_dossier_redraw = [this] { fRedraws++; };
    tree = std::make_unique<ParlecFolderList>();
  }

  void TearDown() override
  {
    tree.reset();
    maj_fenetre_mail_rapport.reset();
    update_dossier_redraw.reset();
    parlec_ask_folder_name = fAsk;
    parlec_imap_quit();
    delete liste_news_cache;
    liste_news_cache = nullptr;
    delete liste_news_accounts;
    liste_news_accounts = nullptr;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    dossier_imap = BDirectory();
    dossier_news = BDirectory();
    fDovecot.reset();
    ShellTest::TearDown();
  }

  void ImapAccount(const char* name, int port)
  {
    auto* account = new ParlecMailAccountData;
    account->type = 1;
    account->account_name = name;
    account->account = "alice";
    account->password = kRowsPassword;
    account->IMAP_server = "127.0.0.1";
    account->IMAP_port = static_cast<int16>(port);
    account->timeout = 20;
    liste_mail_accounts->AddItem(account);
  }

  // The rows of the tree, "name" for top-level rows and ">name" one level
  // down, and so on.
  std::vector<std::string> Rows()
  {
    std::vector<std::string> rows;
    for (int32 i = 0; i < tree->FullCountItems(); i++) {
      QVListItem* row = tree->FullItemAt(i);
      int32 depth = 0;
      for (QVListItem* up = row->SuperItem(); up != nullptr; up = up->SuperItem())
        depth++;
      std::string name;
      if (auto* server = dynamic_cast<ParlecStringItemIMAPServer*>(row))
        name = server->account->nom.Text();
      else if (auto* folder = dynamic_cast<ParlecStringItemIMAPFolder*>(row))
        name = folder->folder->nom.Text();
      else if (auto* news = dynamic_cast<ParlecStringItemNewsServer*>(row))
        name = news->server->nom.Text();
      else if (auto* group = dynamic_cast<ParlecStringItemNewsGroup*>(row))
        name = group->group->nom.Text();
      rows.push_back(std::string(depth, '>') + name);
    }
    return rows;
  }

  int32 RowOf(const std::string& shown)
  {
    std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); i++) {
      if (rows[i] == shown)
        return static_cast<int32>(i);
    }
    return -1;
  }

  void Command(uint32 code, const std::string& row)
  {
    int32 at = RowOf(row);
    ASSERT_GE(at, 0) << row;
    tree->FullDeselectAll(false);
    QVListItem* wanted = tree->FullItemAt(at);
    for (int32 i = 0; i < tree->CountItems(); i++) {
      if (tree->ItemAt(i) == wanted)
        tree->Select(i, false);
    }
    ASSERT_EQ(wanted, tree->ItemAt(tree->CurrentSelection())) << row;
    BMessage message(code);
    tree->MessageReceived(&message);
  }

  static std::vector<bool> Enabled(BMenu* menu)
  {
    std::vector<bool> on;
    for (int32 i = 0; i < menu->CountItems(); i++)
      on.push_back(menu->ItemAt(i)->IsEnabled());
    return on;
  }

  void StartDovecot()
  {
    if (!DovecotServer::ImapAvailable())
      GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
    fDovecot = std::make_unique<DovecotServer>();
    fDovecot->EnableImap();
    fDovecot->AddUser("alice", kRowsPassword);
    fDovecot->AddFolder("alice", "Archive");
    fDovecot->AddFolder("alice", "lists");
    fDovecot->AddFolder("alice", "lists/a");
    ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
    ASSERT_TRUE(fDovecot->Imap("alice", kRowsPassword, {"a SUBSCRIBE INBOX", "b SUBSCRIBE lists/a"}));
    ImapAccount("Work", fDovecot->ImapPort());
    tree->init();
    Command('icos', "Work");
  }

  std::set<std::string> Mirror()
  {
    std::set<std::string> names;
    std::string base = Real(std::string(kMirror) + "/Work");
    for (auto& item : fs::recursive_directory_iterator(base))
      names.insert(fs::relative(item.path(), base).string());
    return names;
  }

  std::set<std::string> ServerFolders()
  {
    ParlecIMAPFoldersList all;
    liste_imap->Entry(0)->imap->list(&all);
    std::set<std::string> names;
    for (int32 i = 0; i < all.CountItems(); i++)
      names.insert(all.Folder(i)->nom_complet.Text());
    return names;
  }

  std::unique_ptr<ParlecFolderList> tree;
  std::unique_ptr<DovecotServer> fDovecot;
  int8 (*fAsk)(const char*, char*) = nullptr;
  // The names of the files each report told of, and the redraws asked
  // (from whichever thread files the messages).
  std::vector<std::vector<std::string>> Reports()
  {
    std::lock_guard<std::mutex> hold(fReportsLock);
    return fReports;
  }
  std::mutex fReportsLock;
  std::vector<std::vector<std::string>> fReports;
  std::atomic<int32> fRedraws{0};
};

TEST_F(IMAPRowsTest, ServerRowsFoldersAndMenus)
{
  ImapAccount("Work", 1);
  liste_news_cache->ajouter("News");
  ParlecNewsListItem* news = liste_news_cache->recherche("News");
  ParlecNewsGroupListItem group;
  group.nom = "comp.test";
  group.subscribed = 1;
  group.options_synchro = 2;
  news->groups->ajouter(&group, -1);
  group.nom = "comp.other";
  group.subscribed = 0;
  news->groups->ajouter(&group, -1);
  auto* news_account = new ParlecNewsAccountData;
  news_account->account_name = "News";
  news_account->message_limit_number = 200;
  liste_news_accounts->AddItem(news_account);

  tree->init();
  EXPECT_EQ((std::vector<std::string>{"Work", "News", ">comp.test"}), Rows());

  // Not connected: only "Connect".
  BPopUpMenu* menu = tree->menu_serveur(tree->FullItemAt(0));
  ASSERT_EQ(9, menu->CountItems());
  // Separators count as disabled entries.
  EXPECT_EQ((std::vector<bool>{false, false, false, false, false, false, false, true, false}), Enabled(menu));

  // The newsgroup menu: the group's mode marked, the account's limit.
  menu = tree->menu_serveur(tree->FullItemAt(2));
  EXPECT_STREQ("Get Next 200 Messages", menu->ItemAt(2)->Label());
  EXPECT_TRUE(menu->ItemAt(0)->IsEnabled());  // "Unsubscribe Newsgroup…"
  BMenu* synchro = menu->SubmenuAt(4);
  ASSERT_NE(nullptr, synchro);
  EXPECT_FALSE(synchro->ItemAt(0)->IsMarked());
  EXPECT_FALSE(synchro->ItemAt(1)->IsMarked());
  EXPECT_TRUE(synchro->ItemAt(2)->IsMarked());
  EXPECT_EQ(tree->menu_news_server(), tree->menu_serveur(tree->FullItemAt(1)));

  // A connected account's folder tree: INBOX and lists at the top, a and
  // b below lists, which starts expanded.
  ParlecIMAPListItem* entry = liste_imap->Entry(0);
  entry->imap = new ParlecIMAP("Work");
  for (const char* path : {"INBOX", "lists/a", "lists/b"}) {
    std::string text = path;
    size_t slash = text.rfind('/');
    entry->liste_dossiers->ajouter(slash == std::string::npos ? path : text.substr(slash + 1).c_str(),
                                   slash == std::string::npos ? "" : text.substr(0, slash).c_str(), 0, false,
                                   -1, 0, 1);
  }
  tree->init();
  EXPECT_EQ((std::vector<std::string>{"Work", ">INBOX", ">lists", ">>a", ">>b", "News", ">comp.test"}), Rows());
  EXPECT_FALSE(tree->FullItemAt(2)->Collapsed());
  menu = tree->menu_serveur(tree->FullItemAt(0));
  EXPECT_EQ((std::vector<bool>{true, true, false, true, true, true, false, false, true}), Enabled(menu));
  struct Case {
    int32 row;
    std::vector<bool> enabled;
  };
  for (const Case& test : {Case{1, {false, false, false, false, false, false, true, true}},
                           Case{2, {true, true, true, true, true, false, false, false}},
                           Case{3, {false, false, true, true, true, false, true, true}}}) {
    menu = tree->menu_serveur(tree->FullItemAt(test.row));
    EXPECT_EQ(test.enabled, Enabled(menu)) << test.row;
  }
}

TEST_F(IMAPRowsTest, NewsgroupLayoutRoundTrip)
{
  ParlecArchivesList messages;
  tree->liste_archives = &messages;
  ASSERT_GE(messages.CountColumns(), 3);
  messages.ColumnAt(1)->SetWidth(77);
  messages.ColumnAt(2)->Hide(true);
  messages.DeselectAllColumns();
  messages.ColumnAt(4)->SetSelected(true);
  messages.ColumnAt(4)->SetSortOrder(true);
  ParlecNewsGroupListItem group;
  tree->sauve_parametres(&group);
  EXPECT_EQ(77, group.largeur[1]);
  EXPECT_EQ(1, group.cacher[2]);
  EXPECT_EQ(4, group.tri);
  EXPECT_EQ(1, group.reverse);
  uint32 id1 = messages.ColumnAt(1)->ID();

  messages.ColumnAt(1)->SetWidth(150);
  messages.ColumnAt(2)->Hide(false);
  messages.DeselectAllColumns();
  tree->charge_parametres(&group);
  EXPECT_EQ(77, messages.ColumnAt(1)->Width());
  EXPECT_EQ(id1, messages.ColumnAt(1)->ID());
  EXPECT_TRUE(messages.ColumnAt(2)->IsHidden());
  EXPECT_EQ(4, messages.SelectedColumn());
  tree->sauve_parametres(nullptr);
  tree->charge_parametres(nullptr);
  tree->liste_archives = nullptr;
}

TEST_F(IMAPRowsTest, CommandsWithoutConnectionDoNothing)
{
  ImapAccount("Work", 1);
  tree->init();
  sNames = {"x"};
  for (uint32 code : {'aifo', 'aima', 'refl', 'ides'})
    Command(code, "Work");
  EXPECT_TRUE(sAsked.empty());
  EXPECT_EQ(nullptr, liste_imap->Entry(0)->imap);
}

TEST_F(IMAPRowsTest, FolderCommandsAgainstTheServer)
{
  StartDovecot();
  ASSERT_TRUE(liste_imap->Entry(0)->connected());
  EXPECT_EQ((std::vector<std::string>{"Work", ">INBOX", ">lists", ">>a"}), Rows());

  // A top-level mailbox, also from a folder row.
  sNames = {"Projects"};
  Command('aifo', ">>a");
  EXPECT_EQ(1u, sAsked.size());
  EXPECT_EQ(1u, ServerFolders().count("Projects"));
  EXPECT_GE(RowOf(">Projects"), 0);
  // A mailbox below a folder and at the top from the server row.
  sNames = {"b", "Top"};
  Command('aima', ">lists");
  Command('aima', "Work");
  // A folder that holds mailboxes.
  sNames = {"Team"};
  Command('asif', ">lists");
  std::set<std::string> server = ServerFolders();
  for (const char* name : {"lists/b", "Top", "lists/Team"})
    EXPECT_EQ(1u, server.count(name)) << name;
  EXPECT_EQ((std::vector<std::string>{"Work", ">INBOX", ">lists", ">>a", ">>b", ">>Team", ">Projects", ">Top"}),
            Rows());
  EXPECT_EQ(Mirror(), (std::set<std::string>{"INBOX", "lists", "lists/a", "lists/b", "lists/Team", "Projects",
                                             "Top"}));

  // An existing name: the alert, nothing sent.
  {
    AlertScript alerts;
    alerts.Expect("already exists", 0);
    sNames = {"Projects"};
    Command('aifo', ">INBOX");
    EXPECT_EQ(1u, alerts.Shown().size());
  }

  // Rename: the server, the mirror and the row.
  sNames = {"Done"};
  Command('reif', ">Projects");
  server = ServerFolders();
  EXPECT_EQ(1u, server.count("Done"));
  EXPECT_EQ(0u, server.count("Projects"));
  EXPECT_TRUE(fs::is_directory(Real(std::string(kMirror) + "/Work/Done")));
  EXPECT_GE(RowOf(">Done"), 0);
  EXPECT_EQ("Projects", sAsked.back());

  // Delete: a branch and its rows go.
  Command('dfif', ">Done");
  EXPECT_EQ(0u, ServerFolders().count("Done"));
  EXPECT_LT(RowOf(">Done"), 0);
  EXPECT_FALSE(fs::exists(Real(std::string(kMirror) + "/Work/Done")));

  // A refused DELETE (gone from the server behind our back) changes
  // nothing here.
  ASSERT_TRUE(fDovecot->Imap("alice", kRowsPassword, {"c DELETE Top"}));
  std::vector<std::string> before = Rows();
  Command('dfif', ">Top");
  EXPECT_EQ(before, Rows());
  EXPECT_TRUE(fs::is_directory(Real(std::string(kMirror) + "/Work/Top")));

  // Cancel: nothing asked goes out.
  sNames.clear();
  Command('aifo', "Work");
  EXPECT_EQ(before, Rows());

  // Disconnect leaves the rows; a connection rebuilds them.
  Command('ides', "Work");
  EXPECT_EQ(nullptr, liste_imap->Entry(0)->imap);
  Command('icos', "Work");
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(1, static_cast<int>(std::count(rows.begin(), rows.end(), ">INBOX")));
}

// The server's messages of a maildir folder ("" INBOX), by the text of
// their Subject lines.
std::multiset<std::string> ServerSubjects(DovecotServer* dovecot, const std::string& folder)
{
  std::multiset<std::string> subjects;
  std::string dir = dovecot->Maildir("alice") + (folder.empty() ? "" : "/." + folder);
  for (const char* sub : {"/new", "/cur"}) {
    if (!fs::is_directory(dir + sub))
      continue;
    for (auto& item : fs::directory_iterator(dir + sub)) {
      std::ifstream in(item.path());
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("Subject: ", 0) == 0) {
          subjects.insert(line.substr(9, line.find('\r') == std::string::npos ? std::string::npos
                                                                                : line.find('\r') - 9));
          break;
        }
    }
  }
  return subjects;
}

std::string Message(const std::string& subject, const std::string& extra = "")
{
  return "From: Ann <ann@example.org>\r\nTo: alice@example.org\r\nSubject: " + subject +
         "\r\nMessage-Id: <" + subject + "@example.org>\r\n" + extra + "\r\nthe body of " + subject + "\r\n";
}

// Delete, File and Copy of IMAP messages and drops between IMAP folders act
// on the server; local copies are whole messages named by subject and
// counted once.
TEST_F(IMAPRowsTest, MessageCommandsActOnTheServer)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  fDovecot = std::make_unique<DovecotServer>();
  fDovecot->EnableImap();
  fDovecot->AddUser("alice", kRowsPassword);
  for (const char* subject : {"One", "Two", "Three", "Four", "Five"})
    fDovecot->AddFlaggedMessage("alice", "", Message(subject), std::string(subject) == "Two" ? "S" : "");
  fDovecot->AddFolder("alice", "Archive");
  ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  ASSERT_TRUE(fDovecot->Imap("alice", kRowsPassword, {"a SUBSCRIBE INBOX", "b SUBSCRIBE Archive"}));
  ImapAccount("Work", fDovecot->ImapPort());
  fs::create_directories(Real("/boot/home/mail/in"));
  liste_hierarchique = new ParlecHierarchieList;
  liste_hierarchique->ajouter("in", 0);
  ParlecArchivesList messages;
  messages.set_type_liste(2);
  messages.liste_dossiers = tree.get();
  tree->liste_archives = &messages;
  parlec_install_list_openers();
  tree->init();
  Command('icos', "Work");
  ParlecIMAPListItem* entry = liste_imap->Entry(0);
  ASSERT_TRUE(entry->connected());

  // The rows of INBOX as its load leaves them: header-only mirror files,
  // each named by its message's unique id.
  std::vector<std::unique_ptr<ParlecDataCache>> records;
  auto load = [&] {
    messages.FullDeselectAll(false);
    messages.effacer_tout();
    Command('cise', ">INBOX");
    int32 exists = 0, recent = 0, unseen = 0;
    ASSERT_TRUE(entry->imap->select("INBOX", &exists, &recent, &unseen));
    std::vector<ParlecIMAPSummary> summaries;
    if (exists > 0) {
      ASSERT_TRUE(entry->imap->fetch_summaries(1, exists, &summaries));
    }
    BDirectory mirror((std::string(kMirror) + "/Work/INBOX").c_str());
    for (const ParlecIMAPSummary& summary : summaries) {
      std::string name = "imap_" + std::to_string(summary.uid);
      ParlecMail mail(mirror, name.c_str());
      mail.set_content((summary.header + "\r\n").Text(), 0, 0);
      mail.set_location(1);
      mail.set_content_loaded(0);
      mail.re_parse(true);
      mail.set_status((summary.flags & 1) != 0 ? 2 : 1);
      auto* record = new ParlecDataCache;
      mail.remplit_cache(record);
      records.emplace_back(record);
      auto* row = new ParlecMessageRow(record);
      row->number = static_cast<int32>(summary.uid);
      messages.QVListView::AddItem(row, -1, false);
    }
  };
  auto select = [&](std::initializer_list<const char*> subjects) {
    messages.FullDeselectAll(false);
    for (int32 i = 0; i < messages.FullCountItems(); i++) {
      auto* row = dynamic_cast<ParlecMultiListItem*>(messages.FullItemAt(i));
      for (const char* subject : subjects)
        if (row->cache->sujet == subject)
          row->SetSelect(true);
    }
  };
  auto rows = [&] {
    std::multiset<std::string> out;
    for (int32 i = 0; i < messages.FullCountItems(); i++)
      out.insert(dynamic_cast<ParlecMultiListItem*>(messages.FullItemAt(i))->cache->sujet.Text());
    return out;
  };
  load();
  ASSERT_EQ(5, messages.FullCountItems());

  // Delete, through the list's own command: gone from the server, from the
  // list and from the mirror; no copy anywhere.
  select({"One"});
  BMessage del('dmai');
  messages.MessageReceived(&del);
  EXPECT_EQ((std::multiset<std::string>{"Two", "Three", "Four", "Five"}), ServerSubjects(fDovecot.get(), ""));
  EXPECT_EQ((std::multiset<std::string>{"Two", "Three", "Four", "Five"}), rows());
  EXPECT_EQ(4u, Mirror().size() - 2);  // INBOX, Archive and the four files
  EXPECT_TRUE(fs::is_empty(Real("/boot/home/mail/in")));

  // Copy two into "in": whole messages named by subject, the new one
  // counted unread once, the read one not; the server keeps both.
  select({"Two", "Three"});
  EXPECT_TRUE(parlec_imap_messages(&messages, 'coai', "in"));
  EXPECT_EQ(mail_servers::ReadFile(Real("/boot/home/mail/in/Two")), Message("Two"));
  EXPECT_EQ(mail_servers::ReadFile(Real("/boot/home/mail/in/Three")), Message("Three"));
  FolderData* in = static_cast<FolderData*>(liste_hierarchique->recherche_item_full("in"));
  ASSERT_NE(nullptr, in);
  EXPECT_EQ(1, in->non_lu);
  // One report for the batch, naming both copies; the tree redrawn for the
  // unread one.
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Two", "Three"}}), Reports());
  EXPECT_GT(fRedraws.load(), 0);
  {
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/mail/in/Two", &ref));
    ParlecMail copy(&ref);
    int32 status = 0;
    copy.get_status(&status);
    EXPECT_EQ(2, status);
    EXPECT_EQ(0, copy.get_location());
  }
  EXPECT_EQ(4u, ServerSubjects(fDovecot.get(), "").size());

  // File one into "in": here whole, gone from the server and the list.
  select({"Four"});
  EXPECT_TRUE(parlec_imap_messages(&messages, 'fiai', "in"));
  EXPECT_EQ(mail_servers::ReadFile(Real("/boot/home/mail/in/Four")), Message("Four"));
  EXPECT_EQ((std::multiset<std::string>{"Two", "Three", "Five"}), ServerSubjects(fDovecot.get(), ""));
  EXPECT_EQ((std::multiset<std::string>{"Two", "Three", "Five"}), rows());
  EXPECT_EQ(2, in->non_lu);
  ASSERT_EQ(2u, Reports().size());
  EXPECT_EQ(std::vector<std::string>{"Four"}, Reports().back());

  // Dropped on Archive: moved there on the server; with Option, copied.
  auto* archive = dynamic_cast<ParlecStringItemIMAPFolder*>(tree->FullItemAt(RowOf(">Archive")));
  ASSERT_NE(nullptr, archive);
  Command('cise', ">INBOX");
  select({"Five"});
  EXPECT_TRUE(parlec_imap_drop(&messages, archive, false));
  EXPECT_EQ((std::multiset<std::string>{"Five"}), ServerSubjects(fDovecot.get(), "Archive"));
  EXPECT_EQ((std::multiset<std::string>{"Two", "Three"}), ServerSubjects(fDovecot.get(), ""));
  EXPECT_EQ((std::multiset<std::string>{"Two", "Three"}), rows());
  select({"Two"});
  EXPECT_TRUE(parlec_imap_drop(&messages, archive, true));
  EXPECT_EQ((std::multiset<std::string>{"Five", "Two"}), ServerSubjects(fDovecot.get(), "Archive"));
  EXPECT_EQ((std::multiset<std::string>{"Two", "Three"}), ServerSubjects(fDovecot.get(), ""));
  EXPECT_EQ(3, std::distance(fs::directory_iterator(Real("/boot/home/mail/in")), fs::directory_iterator()));

  messages.FullDeselectAll(false);
  messages.effacer_tout();
  tree->liste_archives = nullptr;
  delete liste_hierarchique;
  liste_hierarchique = nullptr;
}

// The lines the log was given (from the logging thread).
std::mutex sLogLock;
std::vector<std::string> sLogLines;
void RecordLog(const char* line, int32)
{
  std::lock_guard<std::mutex> hold(sLogLock);
  sLogLines.push_back(line);
}

// Copy to a local folder from a server that sends the first two messages
// whole (the second larger than a reply may hold in memory) and stops in
// the middle of the third: while the third is under way, the two are in
// the folder under their subjects, whole, and no file is under the third's
// subject; once the server cut the connection the third's partial file is
// gone, and the log says a message could not be copied.
TEST_F(IMAPRowsTest, ACopyCutMidwayLeavesNoPartialMessageUnderItsSubject)
{
  std::string lines;
  while (lines.size() <= static_cast<size_t>(kParlecIMAPMaxReplyInMemory))
    lines += std::string(78, 'x') + "\r\n";
  const std::vector<std::string> texts = {Message("One"), Message("Large", lines),
                                          Message("Three", std::string(100000, 'y') + "\r\n")};
  // Set by the script once half of the third is sent; the test then lets
  // it cut the connection.
  std::mutex lock;
  std::condition_variable changed;
  bool halfway = false;
  bool cut = false;
  ScriptedServer server([&](ScriptedConnection& connection) {
    connection.Send("* OK ready\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      const std::string tag = line.substr(0, line.find(' '));
      // "UID FETCH set RFC822": the texts of the set's unique ids (1 to
      // 3), in order, each answer naming its id before its text.
      const size_t fetch = line.find(" UID FETCH ");
      if (fetch == std::string::npos) {
        connection.Send(tag + " OK done\r\n");
        continue;
      }
      std::string set = line.substr(fetch + 11);
      set = set.substr(0, set.find(' '));
      const uint32 from = static_cast<uint32>(std::stoul(set));
      const uint32 to = set.find(':') != std::string::npos ? static_cast<uint32>(std::stoul(set.substr(set.find(':') + 1))) : from;
      for (uint32 uid = from; uid <= to && uid <= texts.size(); uid++) {
        const std::string& text = texts[uid - 1];
        const std::string answer =
            "* " + std::to_string(uid) + " FETCH (UID " + std::to_string(uid) + " RFC822 {" +
            std::to_string(text.size()) + "}\r\n";
        if (uid < 3) {
          connection.Send(answer + text + ")\r\n");
          continue;
        }
        connection.Send(answer + text.substr(0, text.size() / 2));
        std::unique_lock<std::mutex> hold(lock);
        halfway = true;
        changed.notify_all();
        changed.wait(hold, [&] { return cut; });
        return;
      }
      connection.Send(tag + " OK done\r\n");
    }
  });
  ImapAccount("Work", server.Port());
  parlec_imap_start();
  ParlecIMAPListItem* entry = liste_imap->Entry(0);
  ASSERT_TRUE(entry->start_connection());
  int32 exists = 0, recent = 0, unseen = 0;
  ASSERT_TRUE(entry->imap->select("INBOX", &exists, &recent, &unseen));
  // The rows' mirror files, with the subjects the copies are named by.
  fs::create_directories(Real(std::string(kMirror) + "/Work/INBOX"));
  BDirectory mirror((std::string(kMirror) + "/Work/INBOX").c_str());
  std::vector<ParlecIMAPMessage> messages;
  for (uint32 uid = 1; uid <= 3; uid++) {
    const std::string& text = texts[uid - 1];
    ParlecMail mail(mirror, ("imap_" + std::to_string(uid)).c_str());
    mail.set_content(text.substr(0, text.find("\r\n\r\n") + 4).c_str(), 0, 0);
    mail.re_parse(true);
    mail.set_status(1);
    messages.push_back({uid, mail.GetRef(), 1});
  }
  fs::create_directories(Real("/boot/home/mail/in"));
  sLogLines.clear();
  parlec_log_echo = RecordLog;

  BMessage notice('marc');
  std::vector<uint32> copied;
  std::atomic<bool> returned{false};
  std::thread copying([&] {
    copied = parlec_imap_copy_to_local(entry, messages, "in", &notice);
    returned = true;
    std::lock_guard<std::mutex> hold(lock);
    changed.notify_all();
  });
  auto files = [&] {
    std::set<std::string> names;
    for (auto& item : fs::directory_iterator(Real("/boot/home/mail/in")))
      names.insert(item.path().filename().string());
    return names;
  };
  std::set<std::string> midway;
  bool reached = false;
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::seconds(60), [&] { return halfway || returned.load(); });
    reached = halfway;
    // The third message's text under way: the message before it named
    // by its subject, and the third's own file made.
    auto under_way = [&] {
      const std::set<std::string> names = files();
      return names.count("Large") == 1 && std::any_of(names.begin(), names.end(), [](const std::string& name) {
               return name.rfind(".copying-", 0) == 0;
             });
    };
    if (reached)
      WaitForCondition(under_way, 60000000);
    midway = files();
    cut = true;
    changed.notify_all();
  }
  copying.join();
  ASSERT_TRUE(reached) << "the copy ended before the third message";

  // Midway: the two whole messages under their subjects, nothing under
  // the third's.
  EXPECT_EQ(1u, midway.count("One"));
  EXPECT_EQ(1u, midway.count("Large"));
  EXPECT_EQ(0u, midway.count("Three"));
  EXPECT_EQ(1, std::count_if(midway.begin(), midway.end(),
                             [](const std::string& name) { return name.rfind(".copying-", 0) == 0; }));
  // Cut: the two copies are the server's bytes, the third left nothing.
  EXPECT_EQ((std::vector<uint32>{1, 2}), copied);
  EXPECT_EQ((std::set<std::string>{"One", "Large"}), files());
  EXPECT_EQ(texts[0], mail_servers::ReadFile(Real("/boot/home/mail/in/One")));
  EXPECT_TRUE(texts[1] == mail_servers::ReadFile(Real("/boot/home/mail/in/Large")));
  ASSERT_TRUE(WaitForCondition([&] {
    std::lock_guard<std::mutex> hold(sLogLock);
    return std::any_of(sLogLines.begin(), sLogLines.end(), [](const std::string& line) {
      return line.find("cannot copy a message from the IMAP server") != std::string::npos;
    });
  }));
  parlec_log_echo = nullptr;
}

}  // namespace
