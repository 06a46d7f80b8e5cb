// The filters file: three rules saved and loaded against a small golden
// file, a header counting more records than the file holds, a foreign
// version, a damaged file set aside, a failed save keeping the old file,
// the check after loading and the three repointing functions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "FileSizeLimit.h"
#include "FiltersTest.h"
#include "ParlecAdressBookList.h"

namespace {

class FiltersFileTest : public FiltersTest {
protected:
  // The golden file is the saved form of exactly these rules in this order. A change to a value
  // here changes the bytes, and the file then has to be written again.
  static void Three(ParlecFiltersList* list)
  {
    FilterDescription spam("Spam");
    // The doubled backslashes are C++ escapes: the pattern stored is ^\[SPAM\], which matches a
    // subject that begins with the literal text [SPAM].
    spam.add_filter(kFilterSubject, kTestMatches, 1, "^\\[SPAM\\]");
    spam.add_filter(kFilterAnyHeader, kTestStartsWith, 0, "X-Spam-Flag: YES");
    spam.actions.archiver = 1;
    spam.actions.archiver_d = "Deleted Mail";
    FilterDescription work("Work");
    work.stop = 0;
    work.add_filter(kFilterFrom, kTestInBook, 0, "Colleagues");
    work.actions.label = 1;
    work.actions.label_v = 3;
    work.actions.copier = 1;
    work.actions.copier_d = "Work";
    FilterDescription away("Away");
    // The one inactive rule makes the count of all rules, 3, differ from the count of active ones,
    // 2.
    away.active = 0;
    away.add_filter(kFilterTo, kTestContains, 0, "me@home.example");
    away.actions.autoreply = 1;
    away.actions.autoreply_use_stationery = 1;
    away.actions.autoreply_stationery = "Holiday";
    for (auto* rule : {&spam, &work, &away})
      list->AddItem(*rule);
  }

  static std::string Flat(const FilterRule& rule)
  {
    // The 'FILT' code is part of the flattened bytes, so both sides of a comparison have to pass
    // through this helper.
    BMessage archive('FILT');
    rule->sauve(&archive);
    std::string bytes((size_t)archive.FlattenedSize(), '\0');
    archive.Flatten(&bytes[0], (ssize_t)bytes.size());
    return bytes;
  }

  // The file of a header counting `count` and the flattened rules.
  static std::string FileOf(int32 count, const char* version, const std::vector<FilterDescription>& rules)
  {
    // Builds the file by hand as a flattened header followed directly by the flattened rules, with
    // nothing between them. The count is the caller's and isn't checked against the rules, so a
    // test can make a header that promises more than follows.
    std::string bytes;
    auto add = [&bytes](const BMessage& message) {
      std::string block((size_t)message.FlattenedSize(), '\0');
      message.Flatten(&block[0], (ssize_t)block.size());
      bytes += block;
    };
    BMessage header('FILE');
    header.AddString("FILE:signature", version);
    header.AddInt32("FILE:nb", count);
    add(header);
    for (const FilterDescription& rule : rules) {
      BMessage record('FILT');
      rule.sauve(&record);
      add(record);
    }
    return bytes;
  }
};

TEST_F(FiltersFileTest, ThreeRulesRoundTripAndMatchTheGoldenFile)
{
  Three(liste_filtres);
  ASSERT_TRUE(liste_filtres->sauve_liste());
  std::string saved = Read(Settings("ParlecFilters"));
  std::string golden_path = std::string(FILTERS_TEST_DATA) + "/three-rules.ParlecFilters";
  // With FILTERS_WRITE_GOLDEN set, the golden file is first replaced by the bytes just saved, so
  // the comparison below then holds by itself. The temporary stream closes at the end of this
  // statement, before the file is read back.
  if (getenv("FILTERS_WRITE_GOLDEN") != nullptr)
    std::ofstream(golden_path, std::ios::binary) << saved;
  EXPECT_EQ(ReadReal(golden_path), saved) << "the file's bytes changed";

  // A new list loads the settings file in its constructor, so this one shows what reached the disk
  // and not what the global list holds in memory.
  ParlecFiltersList loaded;
  ASSERT_EQ(3, loaded.CountItems());
  for (int32 i = 0; i < 3; i++)
    EXPECT_EQ(Flat(liste_filtres->ItemAt(i)), Flat(loaded.ItemAt(i))) << i;
  EXPECT_STREQ("Away", loaded.ItemAt(2)->nom.Text());
  EXPECT_EQ(3, count_filters());
  EXPECT_EQ(2, count_active_filters());
  // With three rules the valid positions are 0 to 2. The first one past the end and a negative one
  // both give null.
  EXPECT_EQ(nullptr, get_filter(3));
  EXPECT_EQ(nullptr, get_filter(-1));
  // Nothing else is left in the settings folder.
  EXPECT_EQ(std::vector<std::string>{"ParlecFilters"}, Names(kSettings));
}

TEST_F(FiltersFileTest, AShortFileKeepsTheRulesItHolds)
{
  std::vector<FilterDescription> rules{FilterDescription("one"), FilterDescription("two")};
  // The header counts three rules and two follow, so loading runs out of data at the third. The
  // two it could read must survive.
  WriteFile(Settings("ParlecFilters"), FileOf(3, "PARLEC1.0F1-F", rules));
  // The capture surrounds the constructor alone, so the check below covers just what loading
  // prints, which must be nothing.
  testing::internal::CaptureStdout();
  ParlecFiltersList list;
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(2, list.CountItems());
  EXPECT_STREQ("two", list.ItemAt(1)->nom.Text());
  EXPECT_EQ("", out);
  // What the file held is kept aside before the next save drops the rest.
  EXPECT_TRUE(Exists(Settings("ParlecFilters.corrupt")));
}

TEST_F(FiltersFileTest, AForeignVersionLoadsNothingAndIsKept)
{
  // Only the version's last letter differs from the one accepted in the test above, and the record
  // itself is well formed. Loading must stop at the version and leave the file's bytes as they
  // are.
  std::string foreign = FileOf(1, "PARLEC1.0F1-G", {FilterDescription("future")});
  WriteFile(Settings("ParlecFilters"), foreign);
  ParlecFiltersList list;
  EXPECT_EQ(0, list.CountItems());
  EXPECT_EQ(foreign, Read(Settings("ParlecFilters")));
  // Saving over it keeps it aside.
  list.AddItem(FilterDescription("now"));
  ASSERT_TRUE(list.sauve_liste());
  EXPECT_EQ(foreign, Read(Settings("ParlecFilters.corrupt")));
}

TEST_F(FiltersFileTest, ADamagedFileIsSetAsideNotDeleted)
{
  std::string damaged = "this is not a flattened message";
  WriteFile(Settings("ParlecFilters"), damaged);
  {
    // The block ends the first list's life, and the save in its destructor is what replaces the
    // damaged file. The old bytes must then be found in the .corrupt file, and a new list must
    // read the rule "fresh".
    ParlecFiltersList list;
    EXPECT_EQ(0, list.CountItems());
    list.AddItem(FilterDescription("fresh"));
  }  // saved by its destructor
  EXPECT_EQ(damaged, Read(Settings("ParlecFilters.corrupt")));
  ParlecFiltersList again;
  ASSERT_EQ(1, again.CountItems());
  EXPECT_STREQ("fresh", again.ItemAt(0)->nom.Text());
}

TEST_F(FiltersFileTest, AFailedSaveKeepsTheOldFile)
{
  Three(liste_filtres);
  ASSERT_TRUE(liste_filtres->sauve_liste());
  std::string before = Read(Settings("ParlecFilters"));
  // Twenty more rules make the new file larger than the old one, so it can't fit within half the
  // old size and the save has to fail partway.
  for (int i = 0; i < 20; i++)
    liste_filtres->AddItem(FilterDescription(("more " + std::to_string(i)).c_str()));
  {
    // The limit is lifted at the end of the block, before the files are compared. A save that
    // wrote straight into the old file would have left it cut short; the folder must also hold no
    // partial file afterwards.
    FileSizeLimit full(before.size() / 2);
    EXPECT_FALSE(liste_filtres->sauve_liste());
  }
  EXPECT_EQ(before, Read(Settings("ParlecFilters")));
  EXPECT_EQ(std::vector<std::string>{"ParlecFilters"}, Names(kSettings));
}

TEST_F(FiltersFileTest, AMissingFolderIsRepointedToTheInbox)
{
  FilterDescription gone("Gone");
  gone.actions.archiver = 1;
  gone.actions.archiver_d = "Old stuff";
  gone.actions.copier = 1;
  // "Work" exists, so within one rule the missing archive folder is repointed and the copy folder
  // kept. The second rule needs no change and must not appear in the log.
  gone.actions.copier_d = "Work";
  FilterDescription fine("Fine");
  fine.actions.archiver = 1;
  fine.actions.archiver_d = "Work";
  liste_filtres->AddItem(gone);
  liste_filtres->AddItem(fine);
  liste_filtres->verifier_filtres();
  EXPECT_STREQ("in", get_filter(0)->actions.archiver_d.Text());
  EXPECT_STREQ("Work", get_filter(0)->actions.copier_d.Text());
  EXPECT_STREQ("Work", get_filter(1)->actions.archiver_d.Text());
  EXPECT_EQ(std::vector<std::string>{"Filter Gone updated : Folder Old stuff is missing"}, LogLines());
  // Loaded from disk, so this shows that the check also saved its repair.
  ParlecFiltersList saved;
  EXPECT_STREQ("in", saved.ItemAt(0)->actions.archiver_d.Text());
}

TEST_F(FiltersFileTest, RepointingChangesExactNamesLogsEachRuleAndSavesOnce)
{
  FilterDescription a("A"), b("B"), c("C"), d("D");
  // Rule A names the folder in two actions, yet one rename must give one log line for it.
  a.actions.archiver = 1;
  a.actions.archiver_d = "Work";
  a.actions.copier = 1;
  a.actions.copier_d = "Work";
  b.actions.copier = 1;
  b.actions.copier_d = "Work/Team";  // inside it: left alone
  c.add_filter(kFilterFrom, kTestInBook, 0, "Friends");
  c.add_filter(kFilterTo, kTestInGroup, 0, "Friends");  // a group, not a book
  c.actions.add_sender_addressbook = 1;
  c.actions.add_sender_addressbook_v = "Friends";
  d.actions.autoreply = 1;
  d.actions.autoreply_use_stationery = 1;
  d.actions.autoreply_stationery = "Holiday";
  d.actions.autoforward = 1;
  d.actions.autoforward_use_stationery = 1;
  d.actions.autoforward_stationery = "Holiday";
  for (auto* rule : {&a, &b, &c, &d})
    liste_filtres->AddItem(*rule);

  // The last argument tells a rename (true) from a deletion (false). On a deletion the new name is
  // empty and the rules fall back to "in".
  filters_fileto("Work", "Jobs", true);
  EXPECT_STREQ("Jobs", get_filter(0)->actions.archiver_d.Text());
  EXPECT_STREQ("Jobs", get_filter(0)->actions.copier_d.Text());
  EXPECT_STREQ("Work/Team", get_filter(1)->actions.copier_d.Text());
  EXPECT_EQ(std::vector<std::string>{"Filter A updated : Folder Work is renamed to Jobs"}, LogLines());
  EXPECT_STREQ("Jobs", ParlecFiltersList().ItemAt(0)->actions.archiver_d.Text());

  filters_fileto("Jobs", "", false);
  EXPECT_STREQ("in", get_filter(0)->actions.archiver_d.Text());

  // The deleted book is replaced by "Main Address Book" in the book condition and in the action.
  // The group of the same name stays, so the condition's test decides and not the text alone. Rule
  // C is logged twice for this one call.
  check_filters_addressbook("Friends", "", false);
  EXPECT_STREQ("Main Address Book", get_filter(2)->ItemAt(0)->comparaison.Text());
  EXPECT_STREQ("Friends", get_filter(2)->ItemAt(1)->comparaison.Text());
  EXPECT_STREQ("Main Address Book", get_filter(2)->actions.add_sender_addressbook_v.Text());

  check_filters_stationery("Holiday", "Summer", true);
  EXPECT_EQ(1, get_filter(3)->actions.autoreply);
  EXPECT_STREQ("Summer", get_filter(3)->actions.autoreply_stationery.Text());
  // Stationery has no fallback as folders and books do: when it is deleted, the reply and the
  // forward that used it are switched off and the reply's stationery name is cleared. The rename
  // before it left the reply on.
  check_filters_stationery("Summer", "", false);
  EXPECT_EQ(0, get_filter(3)->actions.autoreply);
  EXPECT_EQ(0, get_filter(3)->actions.autoreply_use_stationery);
  EXPECT_STREQ("", get_filter(3)->actions.autoreply_stationery.Text());
  EXPECT_EQ(0, get_filter(3)->actions.autoforward);
  std::vector<std::string> log = LogLines();
  EXPECT_EQ((std::vector<std::string>{
                "Filter A updated : Folder Work is renamed to Jobs",
                "Filter A updated : Folder Jobs is deleted",
                "Filter C updated : AddressBook Friends is deleted",
                "Filter C updated : AddressBook Friends is deleted",
                "Filter D updated : Stationery Holiday is renamed to Summer",
                "Filter D updated : Stationery Summer is deleted"}),
            log);
  // Read back from disk to show that the changes made by the later calls were saved as well.
  ParlecFiltersList saved;
  EXPECT_EQ(0, saved.ItemAt(3)->actions.autoreply);
  EXPECT_STREQ("Main Address Book", saved.ItemAt(2)->actions.add_sender_addressbook_v.Text());
}

// The running engine is what the contact manager tells of a renamed or
// deleted book, and only while it runs.
TEST_F(FiltersFileTest, TheRunningEngineRepointsTheRulesOfARenamedBook)
{
  FilterDescription rule("Friends only");
  rule.add_filter(kFilterFrom, kTestInBook, 0, "Friends");
  liste_filtres->AddItem(rule);
  BLooper* engine = parlec_filters_start();
  // Starting the engine fills in this hook, through which the address book list reaches the rules.
  // It is tested before use, because the next line calls it.
  ASSERT_TRUE(static_cast<bool>(ParlecAdressBookList::check_filters_addressbook));
  ParlecAdressBookList::check_filters_addressbook("Friends", "Pals", true);
  EXPECT_STREQ("Pals", get_filter(0)->ItemAt(0)->comparaison.Text());
  // A list loaded from disk has the new name too, so the call through the hook both changed the
  // rules in memory and saved them.
  EXPECT_STREQ("Pals", ParlecFiltersList().ItemAt(0)->ItemAt(0)->comparaison.Text());
  // Quit needs the looper's lock. After the engine has quit and been stopped, the hook must be
  // empty again, so that a later rename doesn't call into an engine that is gone.
  ASSERT_TRUE(engine->Lock());
  engine->Quit();
  parlec_filters_stop();
  EXPECT_FALSE(static_cast<bool>(ParlecAdressBookList::check_filters_addressbook));
}

}  // namespace
