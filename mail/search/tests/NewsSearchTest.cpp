// A newsgroup fetched from an INN server that the test starts lists its
// articles without a file each until they are opened: a search of the
// group's folder finds them, by the index and by the folder walk, exactly
// as it finds them once their files are made.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Autolock.h"
#include "FilterDescription.h"
#include "NewsServers.h"
#include "NewsTest.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecMail.h"
#include "ParlecNewsFolderLoader.h"
#include "ParlecNewsGroupList.h"
#include "SearchTest.h"

using mail_servers::InnServer;

class NewsSearchTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    if (!InnServer::Available())
      GTEST_SKIP() << "INN is not installed";
    dossier_files.SetTo("/boot/home/mail");
  }
  void TearDown() override
  {
    platform_set_modifiers(0);
    parlec_set_absent_message_maker(nullptr);
    ParlecSearchLooper::make_window = nullptr;
    dossier_files = BDirectory();
    NewsTest::TearDown();
  }
};

TEST_F(NewsSearchTest, ArticlesListedWithoutFilesAreFoundAsTheirFilesAreFound)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 4));
  AddNewsAccount("inn", server.Port());
  liste_news_cache->ajouter("inn");
  ParlecNewsListItem* account = liste_news_cache->recherche("inn");
  {
    ParlecNewsGroupListItem group;
    group.nom = "alt.test";
    group.subscribed = 1;
    group.options_synchro = 1;
    account->groups->ajouter(&group, -1);
  }
  account->creer_hierarchie();
  ParlecNewsGroupListItem* group = account->groups->Group(0);
  parlec_install_news_folder_loader();
  // The scheduled check of a group that takes headers only.
  auto* block = new Param_NNTP;
  block->account_name = "inn";
  block->get = true;
  ParlecConnectionsLooper::news_exchange(block);
  const std::string folder = Real(std::string(kNews) + "/inn/alt.test");
  ASSERT_EQ(4, group->CountItems());
  ASSERT_EQ(1, std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
  group->trier_nb();
  std::vector<std::string> names;
  for (int32 i = 0; i < group->CountItems(); i++)
    names.push_back(group->Record(i)->fichier.Text());

  struct Case {
    const char* what;
    std::vector<SearchTest::Criterion> criteria;
    std::multiset<std::string> hits;
  };
  const std::vector<Case> kCases = {
      {"a subject", {{kFilterSubject, kTestContains, 0, "ARTICLE 3"}}, {names[2]}},
      {"a sender", {{kFilterFrom, kTestIs, 0, "feeder2@example.org"}}, {names[1]}},
      {"read, or not from the first",
       {{kFilterStatus, kTestIs, 1, "1"}, {kFilterFrom, kTestNotContains, 0, "feeder1@"}},
       {names[1], names[2], names[3]}},
      {"the group in the header and not the fourth",
       {{kFilterAnyHeader, kTestContains, 0, "Newsgroups: alt.test"}, {kFilterSubject, kTestNotEndsWith, 0, "4 of alt.test"}},
       {names[0], names[1], names[2]}},
      {"the body, not fetched yet", {{kFilterBody, kTestContains, 0, "Body of article"}}, {}},
      {"dated after yesterday", {{kFilterDate, kTestAfter, 0, "yesterday"}}, {names.begin(), names.end()}},
  };
  // The group's folder named in the mail folder, or by its whole path as
  // the search window names a newsgroup's.
  auto search = [&](const Case& c, bool walk, const std::string& group_folder) {
    platform_set_modifiers(walk ? B_CONTROL_KEY : 0);
    std::multiset<std::string> hits = SearchTest::Run(SearchTest::SearchMessage(c.criteria, {group_folder}));
    platform_set_modifiers(0);
    return hits;
  };
  for (bool files_made : {false, true}) {
    if (files_made) {
      // Every article opened once: each now has its file and attributes.
      for (int32 i = 0; i < group->CountItems(); i++)
        ASSERT_EQ(B_OK, ParlecMail(group->Record(i)->ref).erreur());
      ASSERT_EQ(5, std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    }
    for (const Case& c : kCases) {
      for (bool walk : {false, true})
        for (const std::string group_folder : {std::string("news/inn/alt.test"), std::string(kNews) + "/inn/alt.test"}) {
          SCOPED_TRACE(std::string(c.what) + (walk ? ", walked" : ", by the index") +
                       (files_made ? ", files made" : ", listed only") + ", " + group_folder);
          EXPECT_EQ(c.hits, search(c, walk, group_folder));
        }
    }
  }
}
