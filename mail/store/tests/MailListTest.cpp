// The fetched-message database: searches, marking for the server, saving
// only when changed, and records without a key.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MailList.h"
#include "ParlecAccounts.h"
#include "StoreTestFolder.h"

namespace {

class MailListTest : public StoreTestFolder {
protected:
  void SetUp() override {
    StoreTestFolder::SetUp();
    // One account removes deleted mail from its server, one does not.
    liste_mail_accounts = new ParlecMailAccountsList;
    ParlecMailAccountData* removing = new ParlecMailAccountData;
    removing->account_name = "removing";
    removing->POP3_remove_permanently_on_server = 1;
    ParlecMailAccountData* keeping = new ParlecMailAccountData;
    keeping->account_name = "keeping";
    liste_mail_accounts->AddItem(removing);
    liste_mail_accounts->AddItem(keeping);
  }

  void TearDown() override {
    liste_mail_accounts->MakeEmpty(true);
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    StoreTestFolder::TearDown();
  }

  std::string DataBase() { return Settings("ParlecBox/ParlecDataBase"); }
};

}  // namespace

TEST_F(MailListTest, SearchesMatchKeyAndAccountExactly) {
  MailList list;
  list.ajouter("<id1>", "u1", "removing", 0);
  list.ajouter("<id2>", "u2", "keeping", 0);
  list.ajouter("<id1>", "u1", "keeping", 0);
  long index;
  EXPECT_TRUE(list.recherche_uidl("u1", "keeping", &index, false));
  EXPECT_EQ(2, index);
  EXPECT_TRUE(list.recherche_uidl("u1", "rien", &index, true));
  EXPECT_EQ(0, index);
  EXPECT_FALSE(list.recherche_id("<ID1>", "removing", &index, false));
  EXPECT_EQ(-1, index);
  EXPECT_FALSE(list.recherche_id("<id1>", nullptr, &index, true));
  EXPECT_EQ(-1, index);
  unsigned long date = 99;
  EXPECT_TRUE(list.recherche_id("<id2>", "keeping", &date));
  EXPECT_GT(date, 0u);
  EXPECT_FALSE(list.recherche_uidl("u2", "removing", &date));
  EXPECT_EQ(0u, date);
  EXPECT_EQ(nullptr, list.retourne(list.CountItems()));
  EXPECT_NE(nullptr, list.retourne(0));
}

TEST_F(MailListTest, MarksForTheServerOnlyWhenTheAccountAsksOrForced) {
  MailList list;
  list.ajouter("<a>", "ua", "removing", 0);
  list.ajouter("<b>", "ub", "keeping", 0);
  list.ajouter("<c>", "uc", "keeping", 0);
  list.sauve_liste(true);

  MailList loaded;
  loaded.charge_liste();
  EXPECT_FALSE(loaded.IsModified());
  loaded.enlever_uidl("ub", "keeping", false, false);
  EXPECT_EQ(0, loaded.retourne(1)->dele);
  EXPECT_FALSE(loaded.IsModified());
  loaded.enlever_uidl("ua", "removing", false, false);
  EXPECT_EQ(1, loaded.retourne(0)->dele);
  EXPECT_TRUE(loaded.IsModified());
  loaded.enlever_id("<c>", "keeping", true, true);
  EXPECT_EQ(2, loaded.CountItems());
  loaded.enlever_uidl("ub", "unknown", true, true);
  EXPECT_EQ(2, loaded.CountItems());
}

TEST_F(MailListTest, ManyRemovalsAtOnceMarkWhatSingleOnesWould) {
  MailList list;
  list.ajouter("<a>", "ua", "removing", 0);
  list.ajouter("<b>", "ub", "keeping", 0);
  list.ajouter("<c>", "uc", "removing", 0);
  list.ajouter("<a>", "ua", "removing", 0);
  list.ajouter("<d>", "ud", "removing", 0);
  list.enlever_lot({{true, "ua", "removing"},    // the first of two alike
                    {true, "ub", "keeping"},     // an account that keeps mail
                    {false, "<c>", "removing"},  // by Message-ID
                    {true, "ud", "keeping"},     // the key of another account
                    {true, "zz", "removing"}});  // no such record
  std::vector<int> marks;
  for (long i = 0; i < list.CountItems(); i++) marks.push_back(list.retourne(i)->dele);
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 0}), marks);
  EXPECT_TRUE(list.IsModified());

  MailList untouched;
  untouched.ajouter("<b>", "ub", "keeping", 0);
  untouched.enlever_lot({{true, "ub", "keeping"}});
  EXPECT_EQ(0, untouched.retourne(0)->dele);
  untouched.enlever_lot({});
}

TEST_F(MailListTest, SavesOnlyWhenChangedOrForced) {
  MailList list;
  list.ajouter("<a>", "ua", "keeping", 2);
  list.sauve_liste(false);
  std::string saved = Read(DataBase());
  ASSERT_FALSE(saved.empty());

  MailList loaded;
  loaded.charge_liste();
  ASSERT_EQ(1, loaded.CountItems());
  EXPECT_EQ(2, loaded.retourne(0)->dele);
  Write(DataBase().substr(1), "sentinel");
  loaded.sauve_liste(false);
  EXPECT_EQ("sentinel", Read(DataBase()));
  // Emptying an account without records still counts as a change.
  loaded.MakeEmpty("nobody");
  loaded.sauve_liste(false);
  EXPECT_EQ(saved, Read(DataBase()));
  loaded.MakeEmpty(static_cast<const char*>(nullptr));
  EXPECT_EQ(0, loaded.CountItems());
}

TEST_F(MailListTest, RecordsWithoutKeysDisappearAtTheNextLoad) {
  MailList list;
  list.ajouter("", "", "keeping", 0);
  list.ajouter("<kept>", "", "keeping", 0);
  list.sauve_liste(true);
  MailList loaded;
  loaded.charge_liste();
  ASSERT_EQ(1, loaded.CountItems());
  EXPECT_STREQ("<kept>", loaded.retourne(0)->ID.Text());
  // The file was written again without it.
  MailList again;
  again.charge_liste();
  EXPECT_EQ(1, again.CountItems());
}

TEST_F(MailListTest, ConcurrentChangesKeepEveryRecord) {
  MailList list;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&list, t] {
      for (int i = 0; i < 200; i++) {
        std::string uidl = std::to_string(t) + "-" + std::to_string(i);
        list.ajouter(nullptr, uidl.c_str(), "keeping", 0);
        long index;
        list.recherche_uidl(uidl.c_str(), "keeping", &index, false);
        if (i % 50 == 0) list.sauve_liste(true);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(800, list.CountItems());
}
