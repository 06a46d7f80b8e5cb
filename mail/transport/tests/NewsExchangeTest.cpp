// The news worker against the INN test server: posting what waits in
// "out", fetching subscribed groups (headers or whole articles), the limit
// prompt's answers, a group with nothing new, duplicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "AlertScript.h"
#include "NewsServers.h"
#include "NewsTest.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecMail.h"
#include "ParlecNNTP.h"
#include "ParlecNewsFolderLoader.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"

using mail_servers::InnServer;

namespace {

class NewsExchangeTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    if (!InnServer::Available())
      GTEST_SKIP() << "INN is not installed";
  }

  // The entry of the account with one subscribed group.
  ParlecNewsGroupListItem* Subscribe(const char* account, const char* name, int8 sync)
  {
    if (liste_news_cache->recherche(account) == nullptr)
      liste_news_cache->ajouter(account);
    ParlecNewsListItem* server = liste_news_cache->recherche(account);
    ParlecNewsGroupListItem group;
    group.nom = name;
    group.subscribed = 1;
    group.options_synchro = sync;
    server->groups->ajouter(&group, -1);
    server->creer_hierarchie();
    return server->groups->Group(server->groups->CountItems() - 1);
  }

  static void Exchange(const char* account, bool put, bool get)
  {
    auto* block = new Param_NNTP;
    block->account_name = account;
    block->put = put;
    block->get = get;
    ParlecConnectionsLooper::news_exchange(block);
  }

  std::vector<std::string> GroupFiles(const std::string& account, const std::string& group)
  {
    std::vector<std::string> names;
    for (auto& item : std::filesystem::directory_iterator(Real(std::string(kNews) + "/" + account + "/" + group)))
      names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A news article from the account waiting in "out" for local.post.
  entry_ref WaitingArticle(const std::string& name, const std::string& account, const std::string& body)
  {
    entry_ref ref = Outgoing(name, account, "", body);
    ParlecMail mail(&ref);
    mail.set_newsgroup("local.post", false);
    mail.set_location(2);
    mail.set_status(3);
    return ref;
  }
};

}  // namespace

TEST_F(NewsExchangeTest, FirstFetchTakesEveryArticleAndTheNextOnlyTheNewOnes)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 12));
  AddNewsAccount("inn", server.Port());
  ParlecNewsGroupListItem* group = Subscribe("inn", "alt.test", 1);

  parlec_install_news_folder_loader();
  // Nothing waits in "out": no posting connection, fetching connects.
  Exchange("inn", true, true);
  EXPECT_EQ(12, group->index_last);
  EXPECT_EQ(12, group->article_max);
  // With article_max 0 the first article is new too. Each is listed from
  // its overview record, without a file, and the summaries are on disk.
  EXPECT_EQ(12, group->CountItems());
  EXPECT_EQ(kSummaryOnly, GroupFiles("inn", "alt.test"));
  group->trier_nb();
  EXPECT_EQ(1, group->Record(0)->number);
  {
    ParlecNewsGroupListItem stored;
    stored.nom = "alt.test";
    stored.charge_cache("inn");
    EXPECT_EQ(12, stored.CountItems());
    EXPECT_FALSE(stored.summary_stale);
  }
  {
    // Opening one makes its file.
    ParlecMail mail(group->Record(0)->ref);
    String subject;
    mail.get_subject(&subject);
    EXPECT_STREQ("article 1 of alt.test", subject.Text());
    int8 loaded = 1;
    mail.get_content_loaded(&loaded);
    EXPECT_EQ(0, loaded);
  }

  // Nothing new: nothing fetched.
  Exchange("inn", false, true);
  EXPECT_EQ(12, group->CountItems());
  // Three more: only they come.
  ASSERT_TRUE(server.Feed("alt.test", 3, 0, 13));
  Exchange("inn", false, true);
  EXPECT_EQ(15, group->article_max);
  EXPECT_EQ(15, group->CountItems());

  // The group list is on disk as soon as the headers came: a run that
  // ends without a quit starts from article 15.
  {
    ParlecNewsList stored;
    stored.ajouter("inn");
    stored.charge_liste();
    ParlecNewsGroupList* groups = stored.recherche("inn")->groups;
    ASSERT_EQ(1, groups->CountItems());
    EXPECT_EQ(15, groups->Group(0)->article_max);
  }
  // Headers that come again (a list saved before them) list no article a
  // second time.
  group->article_max = 10;
  Exchange("inn", false, true);
  std::vector<std::string> opened = {group->Record(0)->fichier.Text(), "Parlec.cache"};
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, GroupFiles("inn", "alt.test"));
  EXPECT_EQ(15, group->CountItems());
  EXPECT_EQ(15, group->article_max);
  parlec_set_absent_message_maker(nullptr);
}

// The scheduled check of a headers-only group asks the overview of all its
// new articles in one XOVER range, not one article at a time: a scripted
// server with articles 1 to 5 of alt.test, whose commands are kept, asked
// twice (first all five, then those after the third).
TEST_F(NewsExchangeTest, AHeadersOnlyGroupAsksOneOverviewRange)
{
  auto overview = [](int n) {
    return std::to_string(n) + "\tarticle " + std::to_string(n) + "\tf" + std::to_string(n) +
           "@x\tMon, 1 Jan 2024 10:00:00 +0000\t<o" + std::to_string(n) + "@x>\t\t100\t1\r\n";
  };
  ScriptedServer server(
      [&](ScriptedConnection& connection) {
        connection.Send("200 ok\r\n");
        int current = 1;
        std::string line;
        while (connection.ReadLine(&line)) {
          std::string word = line.substr(0, line.find(' '));
          std::string argument = line.size() > word.size() ? line.substr(word.size() + 1) : "";
          std::string reply = "500 what?\r\n";
          if (word == "HELP") {
            reply = kNntpHelp;
          } else if (word == "MODE") {
            reply = "200 reader\r\n";
          } else if (word == "GROUP") {
            reply = "211 5 1 5 alt.test\r\n";
          } else if (word == "STAT") {
            int n = argument.empty() ? current : atoi(argument.c_str());
            if (n >= 1 && n <= 5)
              current = n;
            reply = n >= 1 && n <= 5 ? "223 " + std::to_string(n) + " <o" + std::to_string(n) + "@x>\r\n"
                                     : "423 no such article\r\n";
          } else if (word == "XOVER") {
            // A range or one number, each as the server's overview has it.
            int from = atoi(argument.c_str());
            size_t dash = argument.find('-');
            int to = dash == std::string::npos ? from : atoi(argument.c_str() + dash + 1);
            reply = "224 overview follows\r\n";
            for (int n = std::max(from, 1); n <= std::min(to, 5); n++)
              reply += overview(n);
            reply += ".\r\n";
          } else if (word == "NEXT") {
            reply = current < 5 ? "223 " + std::to_string(current + 1) + " <o" + std::to_string(current + 1) + "@x>\r\n"
                                : "421 no next article\r\n";
            if (current < 5)
              current++;
          } else if (word == "QUIT") {
            connection.Send("205 bye\r\n");
            return;
          }
          connection.Send(reply);
        }
      },
      2);
  AddNewsAccount("scripted", server.Port());
  ParlecNewsGroupListItem* group = Subscribe("scripted", "alt.test", 1);
  parlec_install_news_folder_loader();
  auto overviews = [&] {
    std::vector<std::string> asked;
    for (const std::string& line : server.Received())
      if (line.rfind("XOVER", 0) == 0 || line.rfind("HEAD", 0) == 0)
        asked.push_back(line);
    return asked;
  };
  Exchange("scripted", false, true);
  EXPECT_EQ(std::vector<std::string>{"XOVER 1-5"}, overviews());
  EXPECT_EQ(5, group->CountItems());
  EXPECT_EQ(5, group->article_max);
  EXPECT_EQ(kSummaryOnly, GroupFiles("scripted", "alt.test"));
  // Those after the third only, in one range; the fourth and fifth listed
  // already are not listed again.
  group->article_max = 3;
  Exchange("scripted", false, true);
  EXPECT_EQ((std::vector<std::string>{"XOVER 1-5", "XOVER 4-5"}), overviews());
  EXPECT_EQ(5, group->CountItems());
  EXPECT_EQ(5, group->article_max);
  parlec_set_absent_message_maker(nullptr);
}

TEST_F(NewsExchangeTest, WholeArticlesAreFetchedWhenTheGroupAsks)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 3));
  AddNewsAccount("inn", server.Port());
  ParlecNewsGroupListItem* group = Subscribe("inn", "alt.test", 2);
  Exchange("inn", false, true);
  ASSERT_EQ(3, group->CountItems());
  ParlecMail mail(group->Record(2)->ref);
  String text;
  mail.get_content(&text, true);
  EXPECT_NE(std::string::npos, std::string(text.Text()).find("\r\n.a line that began with a dot\r\n"));
  int8 loaded = 0;
  mail.get_content_loaded(&loaded);
  EXPECT_EQ(1, loaded);
}

TEST_F(NewsExchangeTest, TheLimitPromptCancelsOrTakesThePartOrEverything)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 120));
  ParlecNewsAccountData* account = AddNewsAccount("inn", server.Port());
  account->message_limit = 1;
  account->message_limit_number = 50;
  ParlecNewsGroupListItem* group = Subscribe("inn", "alt.test", 1);

  {
    AlertScript alerts;
    alerts.Expect("You have 120 unread messages on", 0);
    Exchange("inn", false, true);
    EXPECT_EQ(0, group->CountItems());
    EXPECT_EQ(0, group->article_max);
    EXPECT_EQ(120, group->index_last);
  }
  {
    AlertScript alerts;
    alerts.Expect("You have 120", 2);
    Exchange("inn", false, true);
    ASSERT_EQ(1u, alerts.Shown().size());
    EXPECT_EQ(50, group->CountItems());
    EXPECT_EQ(120, group->article_max);
    group->trier_nb();
    EXPECT_EQ(71, group->Record(0)->number);
  }
}

TEST_F(NewsExchangeTest, AWaitingArticleIsPostedAndMarkedSent)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  AddNewsAccount("inn", server.Port());
  entry_ref ref = WaitingArticle("waiting", "inn", ".dotted\r\nline");
  Exchange("inn", true, false);
  ParlecMail mail(&ref);
  int32 status = 0;
  mail.get_status(&status);
  EXPECT_EQ(4, status) << LogText() << server.Log();
  // Sent, it goes to the filters as sent mail does, which file it out of
  // "out".
  ASSERT_TRUE(SyncLooper(fFilters));
  std::vector<BMessage> handed = fFilters->Received();
  ASSERT_EQ(1u, handed.size());
  entry_ref sent;
  ASSERT_EQ(B_OK, handed[0].FindRef("ref", &sent));
  EXPECT_EQ(ref, sent);
  bool outgoing = false;
  EXPECT_EQ(B_OK, handed[0].FindBool("outgoing_mail", &outgoing));
  EXPECT_TRUE(outgoing);

  auto session = std::make_unique<ParlecNNTP>("inn");
  session->charge_parametres();
  ASSERT_TRUE(session->start_connection());
  int32 count = 0, first = 0, last = 0;
  bool found = false;
  for (int attempt = 0; attempt < 50 && !found; attempt++) {
    found = session->group("local.post", &count, &first, &last) && count == 1;
    if (!found)
      usleep(100000);
  }
  EXPECT_TRUE(found);
}

TEST_F(NewsExchangeTest, AFailedPostingConnectionIsLogged)
{
  AddNewsAccount("gone", mail_servers::FreePort());
  entry_ref ref = WaitingArticle("unsent", "gone", "body");
  Exchange("gone", true, true);
  ParlecMail mail(&ref);
  int32 status = 0;
  mail.get_status(&status);
  EXPECT_EQ(3, status);
  EXPECT_NE(std::string::npos, LogText().find("Unable to reach the NNTP server")) << LogText();
  ASSERT_TRUE(SyncLooper(fFilters));
  EXPECT_TRUE(fFilters->Received().empty());
}
