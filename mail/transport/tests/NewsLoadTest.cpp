// Loading a newsgroup into the message list against the INN test server:
// the first load, the limit prompt's answers, nothing new, expiry, the
// summaries on the next load, duplicates, offline, the next gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "Autolock.h"
#include "FileSizeLimit.h"
#include "NewsServers.h"
#include "NewsTest.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "ParlecNNTP.h"
#include "ParlecNewsFolderLoader.h"
#include "ParlecNewsList.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsLooper.h"
#include "Preferences.h"

using mail_servers::InnServer;

namespace {

ParlecNewsListItem* row_server = nullptr;
ParlecNewsGroupListItem* row_group = nullptr;

bool Resolve(int32, ParlecNewsListItem** server, ParlecNewsGroupListItem** group)
{
  *server = row_server;
  *group = row_group;
  return row_server != nullptr;
}

class NewsLoadTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    if (!InnServer::Available())
      GTEST_SKIP() << "INN is not installed";
    fFolders = std::make_unique<ParlecLoaderFolderList>();
    fMessages = std::make_unique<ParlecLoaderArchivesList>(fFolders.get());
    fLooper = new ParlecFoldersListLooper(fFolders.get(), fMessages.get());
    parlec_set_news_row_resolver(Resolve);
    preferences->news_offline = 0;
    preferences->diskspace_newsgroup = 0;
  }

  void TearDown() override
  {
    if (fLooper != nullptr)
      fLooper->safe_quit();
    fMessages.reset();
    fFolders.reset();
    parlec_set_news_row_resolver(nullptr);
    row_server = nullptr;
    row_group = nullptr;
    NewsTest::TearDown();
  }

  void Select(const char* account, const char* name)
  {
    liste_news_cache->ajouter(account);
    row_server = liste_news_cache->recherche(account);
    ParlecNewsGroupListItem group;
    group.nom = name;
    group.subscribed = 1;
    row_server->groups->ajouter(&group, -1);
    row_server->creer_hierarchie();
    row_group = row_server->groups->Group(0);
  }

  void Load(bool next = false)
  {
    if (next)
      fLooper->mise_a_jour_news_folder_next(0, 0);
    else
      fLooper->mise_a_jour_news_folder(0, 0);
  }

  int32 Rows() { return fMessages->CountItems(); }

  // Feeds `count` articles to alt.test on the server, selects the group of
  // an account "inn" there and loads it once, with the maker of the files
  // of articles listed without one installed.
  void FeedAndLoad(const InnServer& server, int count)
  {
    ASSERT_TRUE(server.Ready()) << server.Log();
    ASSERT_TRUE(server.Feed("alt.test", count));
    AddNewsAccount("inn", server.Port());
    Select("inn", "alt.test");
    parlec_install_news_folder_loader();
    Load();
    ASSERT_EQ(count, Rows());
  }

  // The names of the files in the group's folder, sorted.
  std::vector<std::string> FolderFiles()
  {
    std::vector<std::string> names;
    for (auto& item : std::filesystem::directory_iterator(Real(std::string(kNews) + "/inn/alt.test")))
      names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<ParlecLoaderFolderList> fFolders;
  std::unique_ptr<ParlecLoaderArchivesList> fMessages;
  ParlecFoldersListLooper* fLooper = nullptr;
};

}  // namespace

TEST_F(NewsLoadTest, FirstLoadThenNothingNewThenTheSummaries)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 30));
  AddNewsAccount("inn", server.Port());
  Select("inn", "alt.test");

  Load();
  EXPECT_EQ(30, Rows());
  EXPECT_EQ(30, row_group->index_last);
  EXPECT_EQ(30, row_group->article_max);
  EXPECT_EQ(30, row_group->CountItems());
  EXPECT_TRUE(std::filesystem::exists(Real(std::string(kNews) + "/inn/alt.test/Parlec.cache")));

  // Nothing new: the known articles come from the summaries.
  Load();
  EXPECT_EQ(30, Rows());
  EXPECT_EQ(30, row_group->CountItems());
  // A new one: it joins them.
  ASSERT_TRUE(server.Feed("alt.test", 1, 0, 31));
  Load();
  EXPECT_EQ(31, Rows());
  EXPECT_EQ(31, row_group->article_max);

  // The group list is on disk once the headers came, not only at a quit.
  {
    ParlecNewsList stored;
    stored.ajouter("inn");
    stored.charge_liste();
    ASSERT_EQ(1, stored.recherche("inn")->groups->CountItems());
    EXPECT_EQ(31, stored.recherche("inn")->groups->Group(0)->article_max);
  }
  // After a run that ended before its list was saved, the headers that
  // come again list no article a second time ("_2").
  row_group->article_max = 20;
  Load();
  EXPECT_EQ(kSummaryOnly, FolderFiles());
  EXPECT_EQ(31, row_group->CountItems());
  for (int32 i = 0; i < row_group->CountItems(); i++)
    EXPECT_EQ(std::string::npos, std::string(row_group->Record(i)->fichier.Text()).find("_2"));
  EXPECT_EQ(31, row_group->article_max);
}

// The articles are listed from the overview with no file each; the first
// opening of one makes its file, its body comes whole, and what the user
// did with it (read, moved) and the articles never opened are still there
// after a restart and after the folder is scanned again.
TEST_F(NewsLoadTest, AnArticleListedFromTheOverviewIsMadeWhenOpenedAndKeepsItsState)
{
  InnServer server;
  FeedAndLoad(server, 4);
  if (HasFatalFailure())
    return;
  EXPECT_EQ(kSummaryOnly, FolderFiles());

  row_group->trier_nb();
  entry_ref second = *row_group->Record(1)->ref;
  entry_ref third = *row_group->Record(2)->ref;
  {
    // Opened as the preview opens it: the header first, then the body.
    ParlecMail mail(&second);
    ASSERT_EQ(B_OK, mail.erreur());
    String subject;
    EXPECT_TRUE(mail.get_subject(&subject));
    EXPECT_STREQ("article 2 of alt.test", subject.Text());
    int8 loaded = 1;
    EXPECT_TRUE(mail.get_content_loaded(&loaded));
    EXPECT_EQ(0, loaded);
  }
  auto* looper = new ParlecNewsLooper(nullptr);
  bool fetched = looper->charge_article(row_server, &second);
  looper->safe_quit();
  ASSERT_TRUE(fetched);
  {
    ParlecMail mail(&second);
    String text;
    ASSERT_TRUE(mail.get_content(&text, true));
    EXPECT_NE(nullptr, strstr(text.Text(), "Body of article 2."));
    // Marked read as the list marks it.
    mail.set_status(2);
  }
  row_group->Record(1)->status = 2;
  // Filed in a local folder before ever being opened.
  std::filesystem::create_directories(Real("/boot/home/mail/kept"));
  BDirectory kept("/boot/home/mail/kept");
  BEntry third_entry(&third);
  entry_ref moved;
  ASSERT_TRUE(deplace_mail_unique(&third_entry, &kept, &moved, false));
  EXPECT_TRUE(BEntry(&moved).Exists());
  {
    BAutolock lock(row_group->Locker());
    ParlecDataCache* record = row_group->recherche_cache(&third);
    ASSERT_NE(nullptr, record);
    row_group->supprimer(record);
    delete record;
  }
  const std::vector<std::string> opened = {"Parlec.cache", second.name};
  EXPECT_EQ(opened, FolderFiles());

  // A restart: the group's changed summaries saved and read again.
  row_group->sauve_cache("inn", true);
  {
    ParlecNewsGroupListItem again;
    again.nom = "alt.test";
    again.charge_cache("inn");
    ASSERT_EQ(3, again.CountItems());
    again.trier_nb();
    EXPECT_EQ(1, again.Record(0)->status);
    EXPECT_EQ(2, again.Record(1)->status);
    EXPECT_EQ(4, again.Record(2)->number);
  }
  // Scanned again (Control held, offline): the opened article from its
  // file, the two never opened from their summaries.
  preferences->news_offline = 1;
  platform_set_modifiers(B_CONTROL_KEY);
  Load();
  platform_set_modifiers(0);
  EXPECT_EQ(3, Rows());
  ASSERT_EQ(3, row_group->CountItems());
  row_group->trier_nb();
  EXPECT_EQ(2, row_group->Record(1)->status);
  EXPECT_EQ(4, row_group->Record(2)->number);
  EXPECT_STREQ("article 4 of alt.test", row_group->Record(2)->sujet.Text());
  parlec_set_absent_message_maker(nullptr);
}

// An article listed without a file whose file cannot take its header (a
// full disk) is not made: nothing is left that would pass for its file, and
// it is made whole once there is room.
TEST_F(NewsLoadTest, AnArticleWhoseFileCannotBeWrittenIsNotMadeHalf)
{
  InnServer server;
  FeedAndLoad(server, 2);
  if (HasFatalFailure())
    return;
  row_group->trier_nb();
  entry_ref first = *row_group->Record(0)->ref;
  {
    FileSizeLimit full(16);
    ParlecMail mail(&first);
    EXPECT_NE(B_OK, mail.erreur());
  }
  EXPECT_EQ(kSummaryOnly, FolderFiles());
  ParlecMail mail(&first);
  ASSERT_EQ(B_OK, mail.erreur());
  String subject;
  EXPECT_TRUE(mail.get_subject(&subject));
  EXPECT_STREQ("article 1 of alt.test", subject.Text());
  String text;
  ASSERT_TRUE(mail.get_content(&text, true));
  EXPECT_NE(nullptr, strstr(text.Text(), "Subject: article 1 of alt.test\r\n")) << text.Text();
}

TEST_F(NewsLoadTest, TheLimitPromptsThreeAnswers)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 150));
  ParlecNewsAccountData* account = AddNewsAccount("inn", server.Port());
  account->message_limit = 1;
  account->message_limit_number = 100;
  Select("inn", "alt.test");

  {
    AlertScript alerts;
    alerts.Expect("You have 150", 0);
    Load();
    EXPECT_EQ(0, Rows());
    EXPECT_EQ(0, row_group->article_max);
  }
  {
    AlertScript alerts;
    alerts.Expect("You have 150", 2);
    Load();
    row_group->trier_nb();
    ASSERT_GT(row_group->CountItems(), 0);
    // The part starts at index_last - 100.
    EXPECT_EQ(50, row_group->Record(0)->number);
    EXPECT_EQ(150, row_group->article_max);
  }
  // Ten articles lost in the middle come back with the next-gap load.
  {
    int32 before = row_group->CountItems();
    for (int32 i = row_group->CountItems() - 1; i >= 0; i--) {
      ParlecDataCache* record = row_group->Record(i);
      if (record->number >= 60 && record->number < 70) {
        BEntry(record->ref).Remove();
        row_group->supprimer(record);
        delete record;
      }
    }
    ASSERT_EQ(before - 10, row_group->CountItems());
    Load(true);
    EXPECT_EQ(before, row_group->CountItems());
    EXPECT_EQ(before, Rows());
  }
}

TEST_F(NewsLoadTest, EveryAnswerOfThePromptAndOldArticlesExpire)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 4, 8));
  ASSERT_TRUE(server.Feed("alt.test", 3, 0, 5));
  ParlecNewsAccountData* account = AddNewsAccount("inn", server.Port());
  account->message_limit = 1;
  account->message_limit_number = 2;
  Select("inn", "alt.test");
  preferences->diskspace_newsgroup = 1;
  preferences->diskspace_newsgroup_days = 7;
  AlertScript alerts;
  alerts.Expect("You have 7", 1);
  Load();
  // The four of 8 days ago are gone from disk and from the summaries.
  EXPECT_EQ(3, Rows());
  EXPECT_EQ(3, row_group->CountItems());
  EXPECT_EQ(7, row_group->article_max);
  // None of them has a file before it is opened.
  EXPECT_EQ(kSummaryOnly, FolderFiles());
}

TEST_F(NewsLoadTest, DuplicatesAreRemovedAndOfflineMakesNoConnection)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 5));
  AddNewsAccount("inn", server.Port());
  Select("inn", "alt.test");
  Load();
  ASSERT_EQ(5, row_group->CountItems());
  ASSERT_EQ(5, Rows());

  // A second file of article 3, as a fetch made twice leaves it.
  {
    BDirectory folder;
    ASSERT_TRUE(parlec_news_group_folder("inn", "alt.test", &folder, false));
    ParlecMail mail(folder, "copy-of-3");
    mail.set_content("Subject: again\r\n\r\n", 0, 0);
    mail.set_number(3);
    mail.set_location(2);
  }
  // Offline, with the folder scanned again (Control held): no connection.
  preferences->news_offline = 1;
  delete row_server->connection;
  row_server->connection = nullptr;
  platform_set_modifiers(B_CONTROL_KEY);
  Load();
  platform_set_modifiers(0);
  EXPECT_EQ(nullptr, row_server->connection);
  EXPECT_EQ(5, row_group->CountItems());
  EXPECT_EQ(5, Rows());
  int32 threes = 0;
  for (int32 i = 0; i < row_group->CountItems(); i++)
    threes += row_group->Record(i)->number == 3;
  EXPECT_EQ(1, threes);
}

TEST_F(NewsLoadTest, TheNextGapLoadWithoutAGapFetchesNothing)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 6));
  AddNewsAccount("inn", server.Port());
  Select("inn", "alt.test");
  Load();
  ASSERT_EQ(6, row_group->CountItems());
  Load(true);
  EXPECT_EQ(6, row_group->CountItems());
  EXPECT_EQ(6, Rows());
}

// A summary file found stale at the start (the folder changed after it was
// written: an article opened and given its file, then no quit) is no list
// of the folder: the load scans the folder, keeps the articles that have no
// file from the summaries, and writes a current summary file. The change
// falls in a later second than the file's stamp, or in the same one.
TEST_F(NewsLoadTest, AStaleSummaryIsScannedAndKeepsTheArticlesWithoutFiles)
{
  InnServer server;
  FeedAndLoad(server, 4);
  if (HasFatalFailure())
    return;
  preferences->news_offline = 1;
  for (bool earlier_second : {true, false}) {
    SCOPED_TRACE(earlier_second ? "a later second" : "the same second");
    if (earlier_second) {
      row_group->modification_date = 1000000000;
      row_group->sauve_cache("inn", true);
    }
    // One article opened, given its file.
    entry_ref opened;
    {
      BAutolock lock(row_group->Locker());
      for (int32 i = 0; i < row_group->CountItems(); i++) {
        if (!BEntry(row_group->Record(i)->ref).Exists()) {
          opened = *row_group->Record(i)->ref;
          break;
        }
      }
    }
    ASSERT_NE(nullptr, opened.name);
    ASSERT_EQ(B_OK, ParlecMail(&opened).erreur());
    // A start after a kill: the summaries read again.
    row_group->MakeEmpty(true);
    row_group->charge_cache("inn");
    EXPECT_TRUE(row_group->summary_stale);
    Load();
    EXPECT_EQ(4, Rows());
    EXPECT_EQ(4, row_group->CountItems());
    ParlecNewsGroupListItem again;
    again.nom = "alt.test";
    again.charge_cache("inn");
    EXPECT_FALSE(again.summary_stale);
    EXPECT_EQ(4, again.CountItems());
  }
  parlec_set_absent_message_maker(nullptr);
}

namespace {

// A news server without an overview: HELP names no XOVER, and headers come
// only by HEAD, one article at a time with STAT and NEXT. Its articles 1 to
// 3 of alt.test have folded and encoded headers.
struct NoOverviewServer {
  static std::string Id(int n) { return "<h" + std::to_string(n) + "@no.over>"; }
  static std::string Header(int n)
  {
    return "Path: no.over!not-for-mail\r\nFrom: =?iso-8859-1?q?J=F6rg?= <j" + std::to_string(n) +
           "@no.over>\r\nNewsgroups: alt.test\r\nSubject: folded\r\n\theader " + std::to_string(n) +
           "\r\nDate: Mon, 1 Jan 2024 10:0" + std::to_string(n) + ":00 +0100\r\nMessage-ID: " + Id(n) +
           "\r\n" + (n > 1 ? "References: " + Id(n - 1) + "\r\n" : std::string()) + "Lines: 1\r\n";
  }

  ScriptedServer server{[](ScriptedConnection& connection) {
                          int current = 0;
                          connection.Send("200 no overview here\r\n");
                          std::string line;
                          while (connection.ReadLine(&line)) {
                            std::string word = line.substr(0, line.find(' '));
                            std::string argument = line.size() > word.size() ? line.substr(word.size() + 1) : "";
                            auto at = [&](int n) { return std::to_string(n) + " " + Id(n); };
                            std::string reply = "500 what?\r\n";
                            if (word == "HELP") {
                              reply = "100 help text follows\r\n  group name\r\n  head [id]\r\n  next\r\n.\r\n";
                            } else if (word == "MODE") {
                              reply = "200 reader\r\n";
                            } else if (word == "GROUP") {
                              current = 1;
                              reply = "211 3 1 3 alt.test\r\n";
                            } else if (word == "STAT") {
                              int n = argument.empty() ? current : atoi(argument.c_str());
                              if (n >= 1 && n <= 3) {
                                current = n;
                                reply = "223 " + at(n) + "\r\n";
                              } else {
                                reply = "423 no such article\r\n";
                              }
                            } else if (word == "NEXT") {
                              reply = current >= 1 && current < 3 ? "223 " + at(++current) + "\r\n"
                                                                   : "421 no next article\r\n";
                            } else if (word == "HEAD") {
                              int n = 0;
                              for (int k = 1; k <= 3; k++)
                                if (argument == Id(k))
                                  n = k;
                              reply = n > 0 ? "221 " + at(n) + "\r\n" + Header(n) + ".\r\n"
                                            : "430 no such article\r\n";
                            } else if (word == "QUIT") {
                              connection.Send("205 bye\r\n");
                              return;
                            }
                            connection.Send(reply);
                          }
                        },
                        8};
};

}  // namespace

// Without an overview, the load and the scheduled news check list each
// article from the header HEAD gives, with the record an overview line of
// the same fields gives, and make no file until it is opened.
TEST_F(NewsLoadTest, WithoutAnOverviewArticlesAreListedFromTheirHeadsWithoutFiles)
{
  NoOverviewServer news;
  AddNewsAccount("inn", news.server.Port());
  Select("inn", "alt.test");
  parlec_install_news_folder_loader();
  for (bool scheduled : {false, true}) {
    SCOPED_TRACE(scheduled ? "the scheduled check" : "the load");
    {
      BAutolock lock(row_group->Locker());
      row_group->MakeEmpty(true);
    }
    std::filesystem::remove_all(Real(std::string(kNews) + "/inn/alt.test"));
    row_server->creer_hierarchie();
    row_group->article_max = 0;
    delete row_server->connection;
    row_server->connection = nullptr;
    if (scheduled) {
      row_group->options_synchro = 1;
      auto* block = new Param_NNTP;
      block->account_name = "inn";
      block->get = true;
      ParlecConnectionsLooper::news_exchange(block);
    } else {
      Load();
      EXPECT_EQ(3, Rows());
    }
    EXPECT_EQ(kSummaryOnly, FolderFiles());
    ASSERT_EQ(3, row_group->CountItems());
    EXPECT_EQ(3, row_group->article_max);
    row_group->trier_nb();
    for (int32 n = 1; n <= 3; n++) {
      SCOPED_TRACE(n);
      ParlecMailHeader header;
      header.nb = n;
      // The folded line joined, its tab a blank.
      header.subject = ("folded header " + std::to_string(n)).c_str();
      header.from = ("=?iso-8859-1?q?J=F6rg?= <j" + std::to_string(n) + "@no.over>").c_str();
      header.date = ("Mon, 1 Jan 2024 10:0" + std::to_string(n) + ":00 +0100").c_str();
      header.message_id = NoOverviewServer::Id(n).c_str();
      if (n > 1)
        header.references = NoOverviewServer::Id(n - 1).c_str();
      ParlecDataCache expected;
      ParlecMail::summarise_news_header("alt.test", row_group->Record(n - 1)->fichier.Text(), &header, "inn",
                                        &expected);
      const ParlecDataCache& listed = *row_group->Record(n - 1);
      EXPECT_STREQ(expected.sujet.Text(), listed.sujet.Text());
      EXPECT_STREQ(expected.adresse_from.Text(), listed.adresse_from.Text());
      EXPECT_STREQ(expected.message_id.Text(), listed.message_id.Text());
      EXPECT_STREQ(expected.references.Text(), listed.references.Text());
      EXPECT_EQ(expected.date, listed.date);
      EXPECT_EQ(expected.timezoneoffset, listed.timezoneoffset);
      EXPECT_EQ(n, listed.number);
      EXPECT_EQ(1, listed.status);
    }
    // Opened, an article gets its file with the header's fields.
    entry_ref second = *row_group->Record(1)->ref;
    ParlecMail mail(&second);
    ASSERT_EQ(B_OK, mail.erreur());
    String subject;
    EXPECT_TRUE(mail.get_subject(&subject));
    EXPECT_STREQ("folded header 2", subject.Text());
  }
  parlec_set_absent_message_maker(nullptr);
}
