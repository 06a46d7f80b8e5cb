// The folder tree's local folder commands on a scratch mail folder: the
// name window and the properties window answered by their hooks, the
// alerts by a script, the filters' repointing recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "AlertScript.h"
#include "FolderData.h"
#include "ParlecArchive.h"
#include "ParlecFolderRows.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecIMAPList.h"
#include "ParlecLocalFolderInfoWindow.h"
#include "ParlecMail.h"
#include "ParlecMainLists.h"
#include "ParlecMultiListItem.h"
#include "ParlecNode.h"
#include "ParlecSaisieFolderWindow.h"
#include "QVListColumn.h"
#include "NameAnswers.h"
#include "ShellTest.h"

namespace {

namespace fs = std::filesystem;

using Repoint = std::tuple<std::string, std::string, bool>;

// Runs each command as the tree would, by selecting a row and handing the list the message, then
// compares three views of the result: the directories on disk, the records in liste_hierarchique
// and the visible rows. A test makes its extra directories first and calls Start() afterwards,
// since only the scan there turns them into records and rows.
class FolderCommandsTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    // These four are sorted ahead of other folders and take indexes 0 to 3, so the first folder a
    // test adds is at 4; the fixed indexes in the tests rest on this.
    for (const char* name : {"in", "out", "Sent Mail", "Deleted Mail"})
      fs::create_directories(Real(std::string("/boot/home/mail/") + name));
    dossier_files.SetTo("/boot/home/mail");
    deleted_mails.SetTo("/boot/home/mail/Deleted Mail");
    fAsk = parlec_ask_folder_name;
    parlec_ask_folder_name = AnswerName;
    fInfo = parlec_local_folder_info;
    // The closure holds this fixture's address, so TearDown must reset the hook before the fixture
    // is destroyed.
    check_filters_fileto = [this](const char* old_path, const char* new_path, bool renamed) {
      repointed.emplace_back(old_path, new_path, renamed);
    };
    // Both lists live outside the fixture, and an answer left by one test would otherwise reply to
    // the next one's window.
    sNames.clear();
    sAsked.clear();
  }

  void TearDown() override
  {
    // The rows point at records owned by liste_hierarchique and the tree holds a bare pointer to
    // the list, so the tree goes first, then the list, then the records.
    tree.reset();
    list.reset();
    // The tree's start made the IMAP accounts' entries: the next test starts
    // without them.
    parlec_imap_quit();
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    parlec_ask_folder_name = fAsk;
    parlec_local_folder_info = fInfo;
    check_filters_fileto.reset();
    dossier_files = BDirectory();
    deleted_mails = BDirectory();
    ShellTest::TearDown();
  }

  // Scans the mail folder into the tree.
  void Start()
  {
    delete liste_hierarchique;
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->init();
    // Sorting has to come before tree->init(), which lays the rows out from the records.
    liste_hierarchique->trier_arbre();
    // Every row open, so that each folder has a visible row.
    for (int32 i = 0; i < liste_hierarchique->CountItems(); i++)
      liste_hierarchique->Folder(i)->ouvert = 1;
    list = std::make_unique<ParlecArchivesList>();
    tree = std::make_unique<ParlecFolderList>();
    tree->liste_archives = list.get();
    tree->init();
  }

  // Makes a message file and gives it a status, 1 for new and 2 for read. Real() maps the path for
  // the standard stream, while BEntry takes it unmapped.
  static void Mail(const std::string& path, int32 status)
  {
    std::ofstream(Real(path)) << "From: a@example.org\nSubject: s\n\nbody\n";
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.set_status(status);
  }

  static bool Exists(const std::string& path) { return fs::exists(Real(path)); }

  // Full paths from the mail folder in record order, so an entry's position is also its index for
  // Folder().
  std::vector<std::string> Paths()
  {
    std::vector<std::string> paths;
    for (int32 i = 0; i < liste_hierarchique->CountItems(); i++) {
      String path;
      liste_hierarchique->chemin_inverse(liste_hierarchique->Folder(i), &path);
      paths.push_back(path.Text());
    }
    return paths;
  }

  // Finds the row by its folder's full path, rebuilt on each call, so after a rename the new path
  // must be given. Collapsed rows are not searched.
  void Command(uint32 code, const std::string& path)
  {
    int32 row = -1;
    for (int32 i = 0; i < tree->CountItems(); i++) {
      auto* item = dynamic_cast<ParlecStringItemLocalFolderFile*>(tree->ItemAt(i));
      String text;
      if (item != nullptr)
        liste_hierarchique->chemin_inverse(item->folder, &text);
      if (item != nullptr && path == text.Text())
        row = i;
    }
    // A fatal assertion leaves only this helper: the test itself carries on with the failure
    // recorded.
    ASSERT_GE(row, 0) << path;
    // The message carries nothing but its code; the command learns its target from the selection.
    tree->Select(row, false);
    BMessage message(code);
    tree->MessageReceived(&message);
  }

  std::unique_ptr<ParlecArchivesList> list;
  std::unique_ptr<ParlecFolderList> tree;
  // Old path, new path and the renamed flag of each call; a deletion is recorded with an empty new
  // path and false.
  std::vector<Repoint> repointed;
  int8 (*fAsk)(const char*, char*) = nullptr;
  bool (*fInfo)(FolderData*, int8*) = nullptr;
};

}  // namespace

TEST_F(FolderCommandsTest, AddFolderAndSubFolderKeepDiskTreeAndRowsInStep)
{
  Start();
  sNames = {"Projects"};
  // 'alfo' adds beside the selected row, so with "in" selected the folder lands in the mail root,
  // whereas 'aslf' adds below the selection.
  Command('alfo', "in");
  EXPECT_EQ("New Folder", sAsked.back());
  EXPECT_TRUE(fs::is_directory(Real("/boot/home/mail/Projects")));
  sNames = {"2000"};
  Command('aslf', "Projects");
  EXPECT_EQ("New Sub-Folder", sAsked.back());
  EXPECT_TRUE(fs::is_directory(Real("/boot/home/mail/Projects/2000")));
  EXPECT_EQ((std::vector<std::string>{"in", "out", "Sent Mail", "Deleted Mail", "Projects", "Projects/2000"}),
            Paths());
  EXPECT_EQ(6, tree->FullCountItems());
  // The row after the parent is selected: the new sub-folder.
  EXPECT_EQ(5, tree->CurrentSelection());

  // Taken names: a folder, a sub-folder, and a message file in the root.
  AlertScript alerts;
  // Scripted before the command, because the alert comes up while MessageReceived is still
  // running.
  alerts.Expect("The folder Projects already exists!!!");
  sNames = {"Projects"};
  Command('alfo', "in");
  alerts.Expect("The sub-folder 2000 already exists!!!");
  sNames = {"2000"};
  Command('aslf', "Projects");
  std::ofstream(Real("/boot/home/mail/Letter")) << "x";
  alerts.Expect("Impossible to create this folder");
  sNames = {"Letter"};
  Command('alfo', "in");
  EXPECT_EQ(6u, Paths().size());

  // Cancel asks and changes nothing.
  Command('alfo', "in");
  // The answer "Letter" was used up by the refused attempt; with sNames empty the window counts as
  // cancelled.
  EXPECT_EQ(6u, Paths().size());
}

TEST_F(FolderCommandsTest, StandardAndInternalFoldersRefuseSubFoldersRenameAndDelete)
{
  Start();
  for (const char* path : {"in", "out", "Sent Mail", "Deleted Mail"}) {
    for (uint32 code : {'aslf', 'sifo', 'dflf'}) {
      // An answer is kept ready so that a command that did open the window would go through and
      // show up in the checks below.
      sNames = {"x"};
      Command(code, path);
    }
  }
  EXPECT_TRUE(sAsked.empty());
  // 'dflf' never asks for a name, so its refusal shows only here and in the directories that
  // remain.
  EXPECT_EQ(4u, Paths().size());
  for (const char* name : {"in", "out", "Sent Mail", "Deleted Mail"})
    EXPECT_TRUE(fs::is_directory(Real(std::string("/boot/home/mail/") + name)));
}

TEST_F(FolderCommandsTest, RenameRepointsFiltersAndAFailedRenameKeepsTheRecord)
{
  fs::create_directories(Real("/boot/home/mail/Work/old"));
  Start();
  AlertScript alerts;
  alerts.Expect("The sub-folder old already exists!!!");
  // The folder's own present name counts as taken too, and no filter is touched.
  sNames = {"old"};
  Command('sifo', "Work/old");
  EXPECT_TRUE(repointed.empty());

  sNames = {"new"};
  Command('sifo', "Work/old");
  EXPECT_TRUE(fs::is_directory(Real("/boot/home/mail/Work/new")));
  // Filters are given paths from the mail folder, not bare names.
  EXPECT_EQ((std::vector<Repoint>{{"Work/old", "Work/new", true}}), repointed);
  EXPECT_EQ("Work/new", Paths()[5]);

  // The directory has gone behind the program's back: the rename fails,
  // the record keeps its name and the user is told.
  fs::remove_all(Real("/boot/home/mail/Work/new"));
  alerts.Expect("can't be renamed to other");
  sNames = {"other"};
  Command('sifo', "Work/new");
  EXPECT_EQ("Work/new", Paths()[5]);
  EXPECT_EQ(1u, repointed.size());

  // The properties window's rename that fails gives the old name back.
  fs::create_directories(Real("/boot/home/mail/Work/clash"));
  parlec_local_folder_info = [](FolderData* folder, int8* result) {
    // The window writes the new name straight into the record before the directory is moved, so
    // the command must put "new" back when the move fails.
    folder->nom = "gone";
    *result = 1;
    return true;
  };
  alerts.Expect("can't be renamed to gone");
  Command('pofo', "Work/new");
  EXPECT_EQ("Work/new", Paths()[5]);
  EXPECT_EQ(1u, repointed.size());
}

TEST_F(FolderCommandsTest, PropertiesRenameMovesTheDirectory)
{
  fs::create_directories(Real("/boot/home/mail/Work"));
  Start();
  parlec_local_folder_info = [](FolderData* folder, int8* result) {
    folder->nom = "Job";
    *result = 1;
    return true;
  };
  Command('pofo', "Work");
  EXPECT_TRUE(fs::is_directory(Real("/boot/home/mail/Job")));
  EXPECT_EQ((std::vector<Repoint>{{"Work", "Job", true}}), repointed);
  // Cancel (0) changes nothing.
  parlec_local_folder_info = [](FolderData*, int8* result) {
    *result = 0;
    return true;
  };
  // Finding the row as "Job" also shows that the record took the new name.
  Command('pofo', "Job");
  EXPECT_EQ(1u, repointed.size());
}

TEST_F(FolderCommandsTest, DeleteRemovesAnEmptyFolderAndMovesAFullOneUnderAFreeName)
{
  fs::create_directories(Real("/boot/home/mail/Empty"));
  std::ofstream(Real("/boot/home/mail/Empty/Parlec.cache")) << "x";
  fs::create_directories(Real("/boot/home/mail/Old/sub"));
  // With "sub" this makes the two entries the question counts.
  Mail("/boot/home/mail/Old/m1", 2);
  fs::create_directories(Real("/boot/home/mail/Deleted Mail/Old"));
  Start();

  // Only the summary file: no question.
  AlertScript alerts;
  Command('dflf', "Empty");
  EXPECT_FALSE(Exists("/boot/home/mail/Empty"));
  // The summary file alone does not make a folder full, yet filters are still told that it is
  // gone.
  EXPECT_EQ((std::vector<Repoint>{{"Empty", "", false}}), repointed);

  // "No" leaves everything.
  alerts.Expect("This folder contains 2 file(s) or folder(s).", 0);
  Command('dflf', "Old");
  EXPECT_TRUE(Exists("/boot/home/mail/Old/m1"));

  // Deleted Mail holds an "Old" already: the folder goes in as "Old_2",
  // with its sub-folder, in the tree too.
  alerts.Expect("This folder contains 2 file(s) or folder(s).", 1);
  Command('dflf', "Old");
  EXPECT_FALSE(Exists("/boot/home/mail/Old"));
  EXPECT_TRUE(Exists("/boot/home/mail/Deleted Mail/Old_2/m1"));
  std::vector<std::string> paths = Paths();
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "Deleted Mail/Old_2/sub"));
  EXPECT_EQ(paths.end(), std::find(paths.begin(), paths.end(), "Old"));
  // One call for "Empty" and one for "Old"; the answer "No" added none.
  EXPECT_EQ(2u, repointed.size());
  EXPECT_EQ(Repoint("Old", "", false), repointed.back());
  // The moved branch must have exactly one row per record, collapsed rows included.
  EXPECT_EQ(tree->FullCountItems(), liste_hierarchique->CountItems());
}

TEST_F(FolderCommandsTest, DeletingTheLastRowSelectsTheOneBefore)
{
  fs::create_directories(Real("/boot/home/mail/Zeta"));
  Start();
  Command('dflf', "Zeta");
  // Zeta was row 4, so the selection falls back to row 3, "Deleted Mail".
  EXPECT_EQ(3, tree->CurrentSelection());
}

TEST_F(FolderCommandsTest, CopySettingsWritesEveryOtherFolderAndMarkReadTurnsNewToRead)
{
  fs::create_directories(Real("/boot/home/mail/A"));
  fs::create_directories(Real("/boot/home/mail/B"));
  Mail("/boot/home/mail/A/new", 1);
  Mail("/boot/home/mail/A/read", 2);
  Start();
  QVListColumn* column = list->ColumnAt(2);
  ASSERT_NE(nullptr, column);
  list->DeselectAllColumns();
  // The selected column is the sort column, hence the 2 expected in the record's tri below.
  column->SetSelected(true);
  Command('csfo', "A");
  // Tells whether the folder's node carries a width for the first column, whatever its value.
  auto stored = [](const char* path) {
    ParlecNode node(&dossier_files, path);
    int16 width = -1;
    return node.lire_attr("largeur_colonne_0", &width);
  };
  // The source folder is skipped, so A gets no attribute from its own command.
  EXPECT_FALSE(stored("A"));
  EXPECT_TRUE(stored("B"));
  EXPECT_TRUE(stored("in"));
  // Index 5 is B, after the four standard folders and A: the record in memory changes along with
  // the disk.
  EXPECT_EQ(2, liste_hierarchique->Folder(5)->tri);

  std::vector<std::unique_ptr<ParlecDataCache>> records;
  for (const char* name : {"new", "read"}) {
    entry_ref ref;
    BEntry((std::string("/boot/home/mail/A/") + name).c_str()).GetRef(&ref);
    auto* row = new ParlecMultiListItem(&ref);
    // The test owns the caches while the rows only point at them.
    records.emplace_back(row->cache);
    // The qualified call goes to the base class's AddItem, past any version in the derived list.
    list->QVListView::AddItem(row, -1, false);
  }
  Command('mfar', "A");
  for (const char* name : {"new", "read"}) {
    entry_ref ref;
    BEntry((std::string("/boot/home/mail/A/") + name).c_str()).GetRef(&ref);
    // The status is read back from the file, not from the row: "new" went from 1 to 2 and "read"
    // stayed at 2.
    ParlecMail mail(&ref);
    int32 status = 0;
    ASSERT_TRUE(mail.get_status(&status));
    EXPECT_EQ(2, status) << name;
  }
  // The caches in records are freed when this body ends, before TearDown, so the list whose rows
  // use them has to go now.
  list.reset();
}
