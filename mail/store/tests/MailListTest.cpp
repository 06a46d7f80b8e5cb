// The fetched-message database: searches, marking for the server, saving
// only when changed, and records without a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "MailList.h"
#include "ParlecAccounts.h"
#include "StoreTestFolder.h"

namespace {

// Whether a removed message is marked for its server depends on its account, which is looked up in
// the global liste_mail_accounts. The fixture therefore fills that list with two accounts that
// differ in POP3_remove_permanently_on_server, and the tests refer to them by name.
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
    // The records go first, then the list, and the global pointer is cleared so that nothing later
    // reaches a deleted list.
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
  // Records 0 and 2 share the key "u1". With the last argument false the account has to match,
  // which gives 2. With it true the account is ignored and the first holder of the key, 0, is the
  // answer.
  EXPECT_TRUE(list.recherche_uidl("u1", "keeping", &index, false));
  EXPECT_EQ(2, index);
  EXPECT_TRUE(list.recherche_uidl("u1", "rien", &index, true));
  EXPECT_EQ(0, index);
  EXPECT_FALSE(list.recherche_id("<ID1>", "removing", &index, false));
  EXPECT_EQ(-1, index);
  // A null account finds nothing even when any account would do, and a failed search sets the
  // index to -1.
  EXPECT_FALSE(list.recherche_id("<id1>", nullptr, &index, true));
  EXPECT_EQ(-1, index);
  unsigned long date = 99;
  // This overload hands back the record's date, which is above zero for a record just added. A
  // miss resets the output to 0, so a caller cannot mistake an old value for a result.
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

  // A freshly loaded list counts as unmodified, so IsModified() below reflects the removal calls
  // alone.
  MailList loaded;
  loaded.charge_liste();
  EXPECT_FALSE(loaded.IsModified());
  // With both flags false the account's setting decides: "keeping" leaves dele at 0 and the list
  // unmodified, while "removing" sets dele to 1. Neither call takes the record out of the list.
  loaded.enlever_uidl("ub", "keeping", false, false);
  EXPECT_EQ(0, loaded.retourne(1)->dele);
  EXPECT_FALSE(loaded.IsModified());
  loaded.enlever_uidl("ua", "removing", false, false);
  EXPECT_EQ(1, loaded.retourne(0)->dele);
  EXPECT_TRUE(loaded.IsModified());
  // With both flags true the record leaves the list although its account keeps mail, so 3 records
  // become 2.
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
  // The first member of an entry chooses the key: true for the UIDL, false for the Message-ID.
  // Entries 1 and 3 mark records 0 and 2. Record 3 has the same keys as record 0 but stays
  // unmarked, since an entry marks the first match alone.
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
  // The file is changed behind the loaded list, so an unforced save that wrote anyway would wipe
  // out the sentinel. Write() takes its path without the leading slash, hence substr(1).
  Write(DataBase().substr(1), "sentinel");
  loaded.sauve_liste(false);
  EXPECT_EQ("sentinel", Read(DataBase()));
  // Emptying an account without records still counts as a change.
  loaded.MakeEmpty("nobody");
  loaded.sauve_liste(false);
  // The rewritten file equals the first one byte for byte, so loading and saving must preserve the
  // whole record, its dele value of 2 included.
  EXPECT_EQ(saved, Read(DataBase()));
  // The cast selects the account overload rather than the bool one. A null account empties the
  // whole list.
  loaded.MakeEmpty(static_cast<const char*>(nullptr));
  EXPECT_EQ(0, loaded.CountItems());
}

TEST_F(MailListTest, RecordsWithoutKeysDisappearAtTheNextLoad) {
  MailList list;
  list.ajouter("", "", "keeping", 0);
  // One key is enough to survive: this record has a Message-ID but no UIDL, while the one before
  // has neither.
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
    // t is captured by value because the loop changes it while earlier threads are still running.
    // The keys "0-0" to "3-199" are all different, so 4 threads of 200 additions must leave 800
    // records. Searches and forced saves run in between to overlap with the additions.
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

// Look-ups go through an index of the keys: after every kind of change it
// must find what a walk of the records finds (the first record in the
// list's order), also for records sharing keys, empty keys and records
// replaced under another key.
TEST_F(MailListTest, SearchesFindWhatAWalkOfTheRecordsFinds) {
  // The rows are a plain model of the list in the same order. Each step applies one change to
  // both, then compares every possible look-up.
  struct Row {
    std::string id, uidl, account;
  };
  // So few values make 48 combinations, so a run of 600 steps keeps producing records that share
  // keys, and empty keys among them.
  const char* const ids[] = {"", "<a>", "<b>", "<c>"};
  const char* const uidls[] = {"", "u1", "u2", "u3"};
  const char* const accounts[] = {"keeping", "removing", "other"};
  // The first row a walk finds, or -1.
  auto walk = [](const std::vector<Row>& rows, bool by_uidl, const std::string& key, const char* account,
                 bool any) {
    for (size_t i = 0; i < rows.size(); i++)
      if ((by_uidl ? rows[i].uidl : rows[i].id) == key && (any || rows[i].account == account))
        return long(i);
    return -1L;
  };
  auto check = [&](MailList& list, const std::vector<Row>& rows, int step) {
    // A failed ASSERT here leaves the lambda and not the test, so the step number in the message
    // shows where the two first parted.
    ASSERT_EQ(long(rows.size()), list.CountItems()) << "step " << step;
    for (bool by_uidl : {true, false})
      for (const char* key : by_uidl ? uidls : ids)
        for (const char* account : accounts)
          for (bool any : {false, true}) {
            // The start value -2 is neither a position nor the -1 of a miss, so a search that
            // fails to set the index is noticed.
            long index = -2;
            bool found = by_uidl ? list.recherche_uidl(key, account, &index, any)
                                 : list.recherche_id(key, account, &index, any);
            long expected = walk(rows, by_uidl, key, account, any);
            ASSERT_EQ(expected, index) << "step " << step << (by_uidl ? " uidl " : " id ") << key << " "
                                       << account << (any ? " any" : "");
            ASSERT_EQ(expected >= 0, found);
          }
  };

  // The fixed seed repeats the same sequence on a given standard library. The distribution's
  // results may differ between libraries.
  std::mt19937 random(11);
  auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
  MailList list;
  std::vector<Row> rows;
  for (int step = 0; step < 600; step++) {
    std::string id = ids[pick(4)], uidl = uidls[pick(4)];
    const char* account = accounts[pick(3)];
    switch (pick(6)) {
      // Additions take two of the six cases so that the list grows faster than single removals
      // shrink it.
      case 0:
      case 1:
        list.ajouter(id.c_str(), uidl.c_str(), account, 0);
        rows.push_back({id, uidl, account});
        break;
      case 2: {
        // A message fetched again replaces the first record of its key.
        if (id.empty() && uidl.empty()) break;
        ASSERT_TRUE(list.enregistrer(id.c_str(), uidl.c_str(), account));
        // The UIDL decides which record is replaced, and the Message-ID serves when the UIDL is
        // empty. With {"<a>", "u1", "keeping"} at 0, recording "<b>", "u1" for "keeping" puts the
        // new keys at 0, and "<a>" must no longer lead there.
        bool by_uidl = !uidl.empty();
        long at = walk(rows, by_uidl, by_uidl ? uidl : id, account, false);
        if (at >= 0)
          rows[size_t(at)] = {id, uidl, account};
        else
          rows.push_back({id, uidl, account});
        break;
      }
      case 3: {
        bool by_uidl = pick(2) == 0;
        const std::string& key = by_uidl ? uidl : id;
        if (by_uidl)
          list.enlever_uidl(key.c_str(), account, true, true);
        else
          list.enlever_id(key.c_str(), account, true, true);
        // The rows still show the state before the removal, so the walk finds the record the list
        // should have dropped. Later rows move down by one, and the list's index has to follow.
        long at = walk(rows, by_uidl, key, account, false);
        if (at >= 0) rows.erase(rows.begin() + at);
        break;
      }
      case 4:
        // One step in 48 gets here on average, about 12 of the 600; emptying more often would keep
        // the list too short to be a useful test.
        if (pick(8) == 0) {
          list.MakeEmpty(account);
          rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row& row) { return row.account == account; }),
                     rows.end());
        }
        break;
      case 5:
        if (pick(20) == 0) {
          // Saved and loaded again: the loaded list finds the same, and
          // drops the records without a key.
          ASSERT_TRUE(list.sauve_liste(true));
          rows.erase(std::remove_if(rows.begin(), rows.end(),
                                    [](const Row& row) { return row.id.empty() && row.uidl.empty(); }),
                     rows.end());
          MailList loaded;
          loaded.charge_liste();
          check(loaded, rows, step);
          // The rows have just lost their keyless entries, which is right for a loaded list. The
          // running list is emptied and read back as well, or the check after the switch would
          // compare it with rows that no longer match.
          list.MakeEmpty(true);
          list.charge_liste();
        }
        break;
    }
    check(list, rows, step);
  }
}
