// The search as a person uses it: the criterion's field chosen in its
// pop-up list by clicks; Ctrl+W closes the message opened from the
// results, then the results, each leaving the window under it; a newsgroup
// chosen among the search window's folders gives its articles, listed
// without files from an INN server the test starts.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "Autolock.h"
#include "FolderData.h"
#include "NewsServers.h"
#include "Node.h"
#include "ParlecAccounts.h"
#include "ParlecBroadcasts.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecViewer_Window.h"
#include "ProgramJourney.h"
#include "XSession.h"

namespace {

class SearchJourneyTest : public ProgramJourney {
protected:
  // Ann's message with the attributes a search asks for, as the mail
  // fetched leaves it.
  void PrepareRoot() override
  {
    ProgramJourney::PrepareRoot();
    BNode message("/boot/home/mail/in/hello");
    ASSERT_EQ(B_OK, message.InitCheck());
    const char subject[] = "Hello";
    message.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, subject, sizeof subject);
    const char from[] = "Ann <ann@example.org>";
    message.WriteAttr("MAIL:from", B_STRING_TYPE, 0, from, sizeof from);
    const char status[] = "Read";
    message.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, sizeof status);
    const char type[] = "text/x-email";
    message.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof type);
    // A mail whose subject a search of the news below also matches.
    std::ofstream(Real("/boot/home/mail/in/notes"))
        << "From: Ann <ann@example.org>\nSubject: notes of alt.test\n\nHi.\n";
    BNode notes("/boot/home/mail/in/notes");
    const char notes_subject[] = "notes of alt.test";
    notes.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, notes_subject, sizeof notes_subject);
    notes.WriteAttr("MAIL:from", B_STRING_TYPE, 0, from, sizeof from);
    notes.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, sizeof status);
    notes.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof type);
  }

  // A news account "Usenet" of the server at `port` with alt.test
  // subscribed, headers only, as the accounts and subscription windows
  // leave them; the main window is told, as they tell it.
  void AddNewsAccount(ParlecMailsWindow* mails, int port)
  {
    ASSERT_TRUE(mails->Lock());
    auto* account = new ParlecNewsAccountData;
    account->account_name = "Usenet";
    account->NNTP_server = "127.0.0.1";
    account->NNTP_port = static_cast<uint16>(port);
    account->timeout = 10;
    liste_news_accounts->Lock();
    liste_news_accounts->AddItem(account);
    liste_news_accounts->Unlock();
    liste_news_cache->ajouter("Usenet");
    ParlecNewsListItem* server = liste_news_cache->recherche("Usenet");
    ParlecNewsGroupListItem group;
    group.nom = "alt.test";
    group.subscribed = 1;
    group.options_synchro = 1;
    server->groups->ajouter(&group, -1);
    server->creer_hierarchie();
    mails->Unlock();
    update_accounts(0, 1);
  }

  // The number of articles the group lists.
  static int32 Listed()
  {
    ParlecNewsListItem* server = liste_news_cache->recherche("Usenet");
    ParlecNewsGroupListItem* group = server != nullptr ? server->groups->Group(0) : nullptr;
    if (group == nullptr)
      return -1;
    BAutolock lock(group->Locker());
    return group->CountItems();
  }

  // The criterion's field list opened by a click, Subject chosen in it by a
  // click, and the search of the local folders finds Ann's "Hello" alone.
  void SearchWithTheFieldChosenInItsList()
  {
    ParlecSearchResultWindow* results = SearchSubject(MainWindow(), "Hello", true);
    ASSERT_NE(nullptr, results);
    EXPECT_EQ(std::multiset<std::string>{"Hello"}, ShownSubjects(results, results->liste));
    EXPECT_TRUE(fJourney->WindowGone("QVCycle_CycleWindow"));
  }
};

// The same through a real X server and its window manager.
class SearchOnXTest : public OnXSession<SearchJourneyTest> {};

}  // namespace

TEST_F(SearchJourneyTest, CtrlWClosesTheMessageOpenedFromTheResultsThenTheResults)
{
  Journey& user = *fJourney;
  ParlecSearchResultWindow* results = SearchSubject(MainWindow(), "Hello");
  ASSERT_NE(nullptr, results);

  // The hit opened by a double click, closed by Ctrl+W.
  const int32 hit = RowWhere(results, results->liste, [&](QVListItem* row) { return Subject(row) == "Hello"; });
  ASSERT_TRUE(ClickRow(results, results->liste, hit));
  ASSERT_TRUE(user.DoubleClick(results->liste->Container(), RowPoint(results, results->liste, hit)));
  auto* viewer = WaitForWindow<ParlecViewer_Window>("the viewer");
  ASSERT_NE(nullptr, viewer);
  ASSERT_TRUE(HasTheKeys(viewer, "the viewer"));
  ASSERT_TRUE(user.Press('w', Journey::kCtrl));
  ASSERT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecViewer_Window>() == nullptr; }, "the viewer closed"));
  ASSERT_NE(nullptr, ShownWindow<ParlecSearchResultWindow>()) << "Ctrl+W closed the results too";

  // Ctrl+W in the results, which have the keys again, closes them and
  // leaves the main window.
  ASSERT_TRUE(HasTheKeys(results, "the results"));
  ASSERT_TRUE(user.Press('w', Journey::kCtrl));
  EXPECT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecSearchResultWindow>() == nullptr; },
                           "the results closed"))
      << "Ctrl+W left the results open";
  EXPECT_NE(nullptr, ShownWindow<ParlecMailsWindow>());
}

TEST_F(SearchJourneyTest, TheFieldChosenInTheCriterionsListByAClickIsSearched)
{
  SearchWithTheFieldChosenInItsList();
}

TEST_F(SearchOnXTest, TheFieldChosenInTheCriterionsListByAClickIsSearched)
{
  SearchWithTheFieldChosenInItsList();
}

// Connections ▸ Receive News lists alt.test's articles without a file each;
// the search window offers the newsgroup among its folders, and a search of
// it alone (every other folder deselected) gives exactly its articles,
// though a mail in "in" matches as well.
TEST_F(SearchJourneyTest, ANewsgroupChosenAmongTheFoldersGivesItsArticles)
{
  if (!mail_servers::InnServer::Available())
    GTEST_SKIP() << "INN is not installed (tools/setup installs it)";
  mail_servers::InnServer inn;
  ASSERT_TRUE(inn.Ready()) << inn.Log();
  ASSERT_TRUE(inn.Feed("alt.test", 3)) << inn.Log();
  Journey& user = *fJourney;
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  AddNewsAccount(mails, inn.Port());
  ASSERT_TRUE(user.ChooseMenu(mails, {"Connections", "Receive News", "Usenet"}));
  ASSERT_TRUE(user.WaitFor([&] { return Listed() == 3; }, "the group's three articles listed"));

  auto* searcher = OpenWindow<ParlecSearcherWindow>(mails, {"Edit", "Search Message\xE2\x80\xA6"},
                                                    "the search window");
  ASSERT_NE(nullptr, searcher);
  // The folders: every one deselected, then the newsgroup's row clicked,
  // which checks it.
  ASSERT_TRUE(ClickTab(searcher->tabs, 1));
  QVControl* none = Sending(searcher, 'dsaf');
  ASSERT_NE(nullptr, none);
  ASSERT_TRUE(ClickGadget(none));
  auto folders = searcher->folders;
  const int32 row = RowWhere(searcher, folders, [](QVListItem* item) {
    auto* folder = static_cast<ParlecSearcherFolderListItem*>(item);
    return folder->folder == nullptr && folder->news_name == String("alt.test");
  });
  ASSERT_GE(row, 0) << "no row of the newsgroup";
  ASSERT_TRUE(ClickRow(searcher, folders, row));
  auto checked = [&] {
    return user.Read(searcher, [&] {
      std::set<std::string> names;
      for (int32 i = 0; i < folders->FullCountItems(); i++) {
        ParlecSearcherFolderListItem* folder = folders->Row(i);
        if (folder->checked != 0)
          names.insert(folder->folder != nullptr ? folder->folder->nom.Text() : folder->news_name.Text());
      }
      return names;
    });
  };
  ASSERT_TRUE(user.WaitFor([&] { return checked() == std::set<std::string>{"alt.test"}; },
                           "only the newsgroup checked"));

  // The criterion: Subject contains "of alt.test".
  ASSERT_TRUE(ClickTab(searcher->tabs, 0));
  ParlecSearcherGenericView* criterion = user.Read(searcher, [&] { return searcher->criteria->Editor(0); });
  ASSERT_NE(nullptr, criterion);
  for (int click = 0; click < 4; click++)
    EXPECT_TRUE(ClickGadget(criterion->field_menu, 4));
  for (int click = 0; click < 2; click++)
    EXPECT_TRUE(ClickGadget(criterion->test_menu, 4));
  EXPECT_EQ(kTestContains, user.Read(searcher, [&] { return criterion->test_menu->CurrentSelection(); }));
  ASSERT_TRUE(TypeOver(criterion->value_text, "of alt.test"));
  QVControl* search = Sending(searcher, 'seme');
  ASSERT_NE(nullptr, search);
  ASSERT_TRUE(ClickGadget(search));

  auto* results = WaitForWindow<ParlecSearchResultWindow>("the search results");
  ASSERT_NE(nullptr, results);
  const std::multiset<std::string> articles = {"article 1 of alt.test", "article 2 of alt.test",
                                               "article 3 of alt.test"};
  EXPECT_TRUE(user.WaitFor([&] { return ShownSubjects(results, results->liste) == articles; },
                           "the group's articles, and only they, among the hits"))
      << testing::PrintToString(ShownSubjects(results, results->liste));
}
