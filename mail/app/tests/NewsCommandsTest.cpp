// The folder tree's news commands: subscribing through the window, the
// rebuilding of a server's rows, a newsgroup's information emptying the
// message list, the synchronisation mode, and the load of a newsgroup's
// articles naming the group for the news loader.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AlertScript.h"
#include "ParlecAccounts.h"
#include "ParlecFolderRows.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecGlobals.h"
#include "ParlecIMAPList.h"
#include "ParlecMainLists.h"
#include "ParlecMultiListItem.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsFolderLoader.h"
#include "ParlecNewsList.h"
#include "ParlecNewsWindows.h"
#include "ParlecListOpeners.h"
#include "ParlecMessageOpeners.h"
#include "PlatformTest.h"
#include "ShellTest.h"

namespace {

namespace fs = std::filesystem;

// The fixture gives the globals one news server, "srv", with three groups of which only alt.a is
// subscribed, then builds a folder tree over them. A test sends commands straight to the tree's
// MessageReceived in its own thread, and a helper thread answers the windows that block it.
// Results are read from the tree's rows, from the groups' flags and from what a replaced loader
// recorded. The tree's rows keep pointers into the news cache, so the cache is filled before the
// tree starts and freed after the tree has gone.
class NewsCommandsTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fs::create_directories(Real("/boot/home/mail/news"));
    // The folder has to exist before SetTo, which fails on a missing one. std::filesystem gets the
    // path through Real, while the BDirectory takes the /boot path itself.
    dossier_news.SetTo("/boot/home/mail/news");
    fs::create_directories(Real("/boot/home/config/settings/Vandoral/Parlec/ParlecBox"));
    chemin_mail_etc = "/boot/home/config/settings/Vandoral/Parlec/";
    liste_mail_accounts = new ParlecMailAccountsList;
    liste_news_accounts = new ParlecNewsAccountsList;
    liste_news_cache = new ParlecNewsList;
    auto* account = new ParlecNewsAccountData;
    account->account_name = "srv";
    account->NNTP_server = "127.0.0.1";
    account->NNTP_port = 9;
    liste_news_accounts->AddItem(account);
    liste_news_cache->ajouter("srv");
    // Only looked up, not owned: the pointer is good until TearDown deletes liste_news_cache.
    server = liste_news_cache->recherche("srv");
    for (const char* line : {"alt.a 5 1 y", "alt.b 5 1 y", "alt.c 5 1 y"})
      server->groups->AddItem(new ParlecNewsGroupListItem(line));
    // The rows start as "srv" at index 0 and alt.a at index 1; the tests pass these two indexes to
    // Command.
    server->groups->Group(0)->subscribed = 1;
    // Both hooks are static and outlive a test, so their values are kept here for TearDown to put
    // back.
    fAsk = ParlecNewsSubscribeWindow::ask_retrieve;
    fConfirm = ParlecNewsGroupInfoWindow::confirm;
    preferences->news_offline = 1;
    list = std::make_unique<ParlecArchivesList>();
    tree = std::make_unique<ParlecFolderList>();
    // The tree holds the message list as a plain pointer, so TearDown destroys the tree first and
    // the list second.
    tree->liste_archives = list.get();
    tree->init();
  }

  void TearDown() override
  {
    tree.reset();
    list.reset();
    // The tree's start made the IMAP accounts' entries: the next test starts
    // without them.
    parlec_imap_quit();
    ParlecNewsSubscribeWindow::ask_retrieve = fAsk;
    ParlecNewsGroupInfoWindow::confirm = fConfirm;
    delete liste_news_cache;
    liste_news_cache = nullptr;
    delete liste_news_accounts;
    liste_news_accounts = nullptr;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    // Assigning an empty BDirectory lets go of the news folder before the base fixture cleans up.
    dossier_news = BDirectory();
    chemin_mail_etc = "";
    ShellTest::TearDown();
  }

  // Lists the server and group rows in tree order, a group marked with ">". Rows of other kinds
  // are skipped, so a position in the result equals a tree index only while there are none before
  // it.
  std::vector<std::string> Rows()
  {
    std::vector<std::string> rows;
    for (int32 i = 0; i < tree->FullCountItems(); i++) {
      QVListItem* row = tree->FullItemAt(i);
      if (auto* s = dynamic_cast<ParlecStringItemNewsServer*>(row))
        rows.push_back(s->server->nom.Text());
      else if (auto* g = dynamic_cast<ParlecStringItemNewsGroup*>(row))
        rows.push_back(std::string(">") + g->group->nom.Text());
    }
    return rows;
  }

  // The call is direct, so the command has been handled when this returns. The message stays the
  // caller's and may be sent again.
  void Command(BMessage* message, int32 row)
  {
    tree->Select(row, false);
    tree->MessageReceived(message);
  }

  // Runs a command whose window blocks this thread; `act` runs in another
  // thread once the window shows.
  void Blocking(uint32 code, int32 row, const std::function<void()>& act)
  {
    // The helper must start first, because Command does not return while the window is open. For
    // the same reason `act` has to close the window, which the tests do by posting 'okad'. The
    // join keeps the references captured by `act` valid until it ends.
    std::thread helper(act);
    BMessage message(code);
    Command(&message, row);
    helper.join();
  }

  ParlecNewsListItem* server = nullptr;
  std::unique_ptr<ParlecArchivesList> list;
  std::unique_ptr<ParlecFolderList> tree;
  bool (*fAsk)(BWindow*) = nullptr;
  bool (*fConfirm)(BWindow*, const char*) = nullptr;
};

// The window of a kind that shows, once it does.
template <class Window>
Window* Shown()
{
  // Stays null if no such window shows before the wait ends, so callers check it. With several
  // showing, the last one visited wins.
  Window* found = nullptr;
  WaitForCondition([&] {
    for (Window* window : WindowsOf<Window>())
      ReadWindow(window, [&] {
        if (!window->IsHidden())
          found = window;
      });
    return found != nullptr;
  });
  return found;
}

}  // namespace

TEST_F(NewsCommandsTest, SubscribeRebuildsTheServerRowsAndKeepsTheSelection)
{
  EXPECT_EQ((std::vector<std::string>{"srv", ">alt.a"}), Rows());
  Blocking('sung', 0, [&] {
    auto* window = Shown<ParlecNewsSubscribeWindow>();
    ASSERT_NE(nullptr, window);
    // What the user chose in the window.
    server->groups->Group(0)->subscribed = 0;
    server->groups->Group(2)->subscribed = 1;
    window->PostMessage('okad');
  });
  // alt.a lost its flag and alt.c gained one; alt.b was never subscribed.
  EXPECT_EQ((std::vector<std::string>{"srv", ">alt.c"}), Rows());
  EXPECT_EQ(0, tree->CurrentSelection());
  EXPECT_FALSE(tree->FullItemAt(0)->Collapsed());

  // 'upnl' for another name changes nothing; for the server it rebuilds.
  server->groups->Group(1)->subscribed = 1;
  // alt.b is already flagged at this point, so a rebuild wrongly made for "nobody" would show it
  // in the rows.
  BMessage unknown('upnl');
  unknown.AddString("nom", "nobody");
  Command(&unknown, 0);
  EXPECT_EQ((std::vector<std::string>{"srv", ">alt.c"}), Rows());
  BMessage known('upnl');
  known.AddString("nom", "srv");
  Command(&known, 0);
  // alt.b was subscribed after alt.c but comes before it: the rows follow the order of the
  // server's group list.
  EXPECT_EQ((std::vector<std::string>{"srv", ">alt.b", ">alt.c"}), Rows());
}

TEST_F(NewsCommandsTest, UnsubscribeAsksThenTakesTheGroupOutAndSavesTheList)
{
  AlertScript alerts;
  alerts.Expect("alt.a", 0);  // No
  BMessage unsubscribe('usng');
  Command(&unsubscribe, 1);
  EXPECT_EQ(1, server->groups->Group(0)->subscribed);
  EXPECT_EQ((std::vector<std::string>{"srv", ">alt.a"}), Rows());
  // On the server row it does nothing, and asks nothing.
  Command(&unsubscribe, 0);
  alerts.Expect("alt.a", 1);  // Yes
  Command(&unsubscribe, 1);
  EXPECT_EQ(0, server->groups->Group(0)->subscribed);
  EXPECT_EQ((std::vector<std::string>{"srv"}), Rows());
  // Three commands but two alerts, since the one on the server row asked nothing.
  EXPECT_EQ(2u, alerts.Shown().size());
  // Saved at once: a run that ends without a quit keeps it.
  ParlecNewsList again;
  // A second list, filled from storage alone. The fixture set the flag to 1, so a 0 read here can
  // only come from the save.
  again.ajouter("srv");
  again.charge_liste();
  ParlecNewsListItem* stored = again.recherche("srv");
  ASSERT_NE(nullptr, stored);
  ASSERT_GE(stored->groups->CountItems(), 1);
  EXPECT_EQ(0, stored->groups->Group(0)->subscribed);
}

TEST_F(NewsCommandsTest, SynchronisationModeAndGroupInformation)
{
  BMessage mode('song');
  mode.AddInt8("value", 2);
  Command(&mode, 0);
  // The command went to the server row, so the group keeps the value it had; only the next one, on
  // row 1, changes it to 2.
  EXPECT_EQ(1, server->groups->Group(0)->options_synchro);
  Command(&mode, 1);
  EXPECT_EQ(2, server->groups->Group(0)->options_synchro);

  // Removing every article empties the message list, whose rows pointed
  // at the group's summaries.
  ParlecNewsGroupListItem* group = server->groups->Group(0);
  auto* record = new ParlecDataCache;
  group->ajouter(record);
  auto* row = new ParlecMultiListItem;
  row->cache = record;
  // The qualified call uses the base class's AddItem, passing by any version of the message list's
  // own.
  list->QVListView::AddItem(row, -1, false);
  ParlecNewsGroupInfoWindow::confirm = [](BWindow*, const char*) { return true; };
  Blocking('inng', 1, [&] {
    auto* window = Shown<ParlecNewsGroupInfoWindow>();
    ASSERT_NE(nullptr, window);
    // A window handles its messages in the order posted, so the removal is done before 'okad'
    // closes it.
    window->PostMessage('mraa');
    window->PostMessage('okad');
  });
  EXPECT_EQ(0, list->QVListView::FullCountItems());
  EXPECT_EQ(0, group->CountItems());
}

namespace {

// What the news loader was handed.
struct LoadSeen {
  void* server = nullptr;
  void* group = nullptr;
  bool next = false;
};
// Guards `seen`, which the loader fills while the test's thread polls it.
std::mutex seen_lock;
std::vector<LoadSeen> seen;

}  // namespace

TEST_F(NewsCommandsTest, RefreshAndGetNextNameTheGroupForTheNewsLoader)
{
  {
    std::lock_guard<std::mutex> hold(seen_lock);
    seen.clear();
  }
  parlec_set_news_folder_loader([](ParlecFoldersListLooper*, BMessage* request) {
    LoadSeen load;
    request->FindPointer("server", &load.server);
    request->FindPointer("group", &load.group);
    request->FindBool("next", &load.next);
    std::lock_guard<std::mutex> hold(seen_lock);
    seen.push_back(load);
  });
  BMessage refresh('rfng');
  Command(&refresh, 1);
  BMessage next('gxng');
  Command(&next, 1);
  bool both = WaitForCondition([] {
    std::lock_guard<std::mutex> hold(seen_lock);
    return seen.size() == 2;
  });
  // The program's own loader goes back before the assertion, which would leave the test on failure
  // and keep the recorder installed for later tests.
  parlec_install_news_folder_loader();
  ASSERT_TRUE(both);
  std::lock_guard<std::mutex> hold(seen_lock);
  for (size_t i = 0; i < seen.size(); i++) {
    EXPECT_EQ(static_cast<void*>(server), seen[i].server) << i;
    EXPECT_EQ(static_cast<void*>(server->groups->Group(0)), seen[i].group) << i;
    // Only the second request, 'gxng', asks for the next articles; the refresh at index 0 leaves
    // `next` false.
    EXPECT_EQ(i == 1, seen[i].next) << i;
  }
}

TEST_F(NewsCommandsTest, AnArticleIsLoadedThroughItsGroupsServerEntry)
{
  // The news looper reads the server entry: never the tree's row.
  parlec_install_list_openers();
  list->liste_dossiers = tree.get();
  tree->Select(1, false);
  // Row 1 is the group, yet the answer is the server's entry from the cache. With the server row
  // selected there is no group to load from, and the answer is null.
  EXPECT_EQ(static_cast<void*>(server), parlec_list_openers.news_folder(list.get()));
  tree->Select(0, false);
  EXPECT_EQ(nullptr, parlec_list_openers.news_folder(list.get()));
}
