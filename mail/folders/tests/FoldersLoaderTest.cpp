// The folder-loading looper against the recording views: a folder rescanned
// from its message files or loaded from its summaries, unfinished downloads
// hidden, Stop during a scan, the selection restored, messages dropped on a
// folder moved or copied, and folders moved on or between rows with the
// alert that refuses a name already taken.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "AppDefs.h"
#include "Autolock.h"
#include "Entry.h"
#include "Message.h"
#include "ParlecArchive.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "PathMapping.h"
#include "PlatformTest.h"

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";

// Each test works in a fresh temporary directory that PathMapping puts under the /boot paths, with
// a small folder tree and a looper driving the two recording views. A test writes message files,
// sets the selection or drop target in the views, posts a request and waits for it, then compares
// the files, the tree, the progress state and the views' logs. The tree and the callbacks are
// globals, so TearDown has to clear them for the next test.
class FoldersLoaderTest : public PlatformTest {
protected:
  void SetUp() override
  {
    PlatformTest::SetUp();
    // No viewer or composer is open to follow a filed message.
    parlec_message_moved = [](const entry_ref&, const entry_ref&, int8) {};
    char pattern[] = "/tmp/folder-loader-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fRoot = pattern;
    PathMapping::SetRootForTesting(fRoot.c_str());
    for (const char* folder : {"in", "Work", "Work/Sub", "Other"})
      std::filesystem::create_directories(Real(folder));
    platform_set_modifiers(0);
    reset_progress();
    // Work is open: the rows are in, Work, Sub, Other (index = index_reel).
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("in", 0);
    liste_hierarchique->ajouter("Work", 0)->ouvert = 1;
    liste_hierarchique->ajouter("Sub", 1);
    liste_hierarchique->ajouter("Other", 0);
    fFolders = std::make_unique<ParlecLoaderFolderList>();
    fMessages = std::make_unique<ParlecLoaderArchivesList>(fFolders.get());
    fLooper = new ParlecFoldersListLooper(fFolders.get(), fMessages.get());
    maj_fenetre_mail_rapport = [this](BMessage* report) { fReports.push_back(*report); };
    check_filters_fileto = [this](const char* from, const char* to, bool) {
      fFilterMoves.push_back(std::string(from) + " -> " + to);
    };
  }

  void TearDown() override
  {
    // The looper goes first: it was given raw pointers to both views and works on the global tree,
    // so freeing any of these while it still runs would leave it with dangling pointers. The
    // message list then goes before the folder list it was built with.
    fLooper->safe_quit();
    parlec_message_moved.reset();
    maj_fenetre_mail_rapport = nullptr;
    check_filters_fileto = nullptr;
    fMessages.reset();
    fFolders.reset();
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    platform_set_modifiers(0);
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
    PlatformTest::TearDown();
  }

  static std::string Real(const std::string& folder)
  {
    return PathMapping::ToReal("/boot/home/mail/" + folder);
  }

  static FolderData* Folder(const char* path)
  {
    return static_cast<FolderData*>(liste_hierarchique->recherche_item_full(path));
  }

  // A message file of the folder with a subject and a status.
  static entry_ref Message(const std::string& folder, const std::string& name, int32 status)
  {
    std::string path = "/boot/home/mail/" + folder + "/" + name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before ParlecMail reads it. It is written through the mapped path, while the ref is made
    // from the /boot path.
    std::ofstream(PathMapping::ToReal(path)) << "Subject: " << name << "\nMessage-ID: <" << name
                                             << "@x>\n\nbody\n";
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    // The status steers the loader's result: 1 counts as unread, 2 does not, and 10 keeps the file
    // out of the rows and the totals.
    mail.set_status(status);
    return ref;
  }

  // Posts a load request and waits until the looper handled it.
  void Load(int32 index, int32 index_reel, const char* nom, bool force = false, bool sort = true)
  {
    // The index is the visible row, index_reel the folder's place in the whole tree. They are
    // equal while Work is open; with Work closed, Other is row 2 but folder 3. nom is the bare
    // name, "Sub" rather than "Work/Sub".
    BMessage request(kParlecLoadLocalFolder);
    request.AddString("nom", nom);
    request.AddInt32("index", index);
    request.AddInt32("index_reel", index_reel);
    request.AddBool("sort", sort);
    if (force)
      request.AddBool("force", true);
    Post(&request);
  }

  void Post(BMessage* request)
  {
    // Both logs start empty for each request, so an InOrder check cannot be met by steps of an
    // earlier one. A failed ASSERT below leaves just this helper, not the calling test.
    fMessages->log.Clear();
    fFolders->log.Clear();
    fLooper->PostMessage(request);
    ASSERT_TRUE(SyncLooper(fLooper));
  }

  std::vector<std::string> Subjects() const
  {
    std::vector<std::string> subjects;
    for (int32 i = 0; i < fMessages->CountItems(); i++)
      subjects.push_back(fMessages->ItemAt(i)->sujet.Text());
    return subjects;
  }

  // "name/level" per folder of the tree.
  static std::vector<std::string> Shape()
  {
    std::vector<std::string> shape;
    for (int32 i = 0; i < liste_hierarchique->CountItems(); i++)
      shape.push_back(std::string(liste_hierarchique->Folder(i)->nom.Text()) + "/" +
                      std::to_string(liste_hierarchique->Folder(i)->level));
    return shape;
  }

  static time_t SummaryTime(const std::string& folder)
  {
    struct stat st;
    if (stat((Real(folder) + "/Parlec.cache").c_str(), &st) != 0)
      return -1;
    return st.st_mtime;
  }

  std::string fRoot;
  std::unique_ptr<ParlecLoaderFolderList> fFolders;
  std::unique_ptr<ParlecLoaderArchivesList> fMessages;
  ParlecFoldersListLooper* fLooper = nullptr;
  std::vector<BMessage> fReports;
  std::vector<std::string> fFilterMoves;
};

TEST_F(FoldersLoaderTest, RescanHidesUnfinishedFilesThenTheSummariesServe)
{
  Message("Work", "first", 1);
  Message("Work", "second", 2);
  Message("Work", "download", 10);
  Load(1, 1, "Work");

  // Rows in node-number order.
  std::vector<std::string> expected = {"first", "second"};
  struct stat first, second;
  ASSERT_EQ(0, stat(Real("Work/first").c_str(), &first));
  ASSERT_EQ(0, stat(Real("Work/second").c_str(), &second));
  // Creation order does not fix the inode numbers, so the expected order is worked out from the
  // files themselves: if "second" got the lower number, it comes first.
  if (second.st_ino < first.st_ino)
    std::swap(expected[0], expected[1]);
  EXPECT_EQ(expected, Subjects());
  FolderData* work = Folder("Work");
  EXPECT_EQ(2, work->CountItems());
  EXPECT_EQ(2, work->total);
  EXPECT_EQ(1, work->non_lu);
  EXPECT_EQ(expected[1], work->Record(1)->fichier.Text());
  EXPECT_TRUE(std::filesystem::exists(Real("Work/download")));
  ASSERT_NE(-1, SummaryTime("Work"));
  // Emptied, filled, then sorted, deselected and the saved selection shown,
  // each under the window's lock.
  EXPECT_TRUE(fMessages->log.InOrder({"lock", "deselect", "clear", "unlock", "lock", "AddList 2", "unlock", "lock",
                                      "sort", "deselect", "Select -1", "jump", "unlock"}));
  EXPECT_TRUE(fFolders->log.InOrder({"redraw Work"}));
  ParlecProgressState progress = progress_state();
  EXPECT_EQ(std::string("Loading Folder : Work") + kEllipsis, progress.title);
  EXPECT_EQ(4, progress.maximum);  // three files and the sub-folder
  EXPECT_TRUE(progress.stop);
  EXPECT_FALSE(progress.open);

  // Selected again: rows from the summaries, no message file read (a
  // changed subject on disk does not show) and the summary file not written.
  {
    entry_ref ref;
    BEntry("/boot/home/mail/Work/first").GetRef(&ref);
    ParlecMail(&ref).set_subject("changed");
  }
  time_t written = SummaryTime("Work");
  // Plays the part of a selection saved earlier. The first load had none and logged Select -1;
  // this one must end with row 1 selected.
  work->selection = 1;
  Load(1, 1, "Work");
  EXPECT_EQ(expected, Subjects());
  EXPECT_EQ(std::string("Loading Cached Folder : Work") + kEllipsis, progress_state().title);
  EXPECT_FALSE(progress_state().stop);
  EXPECT_EQ(written, SummaryTime("Work"));
  EXPECT_EQ(1, fMessages->CurrentSelection());
  // The rows point to the folder's records and own copies of their refs.
  EXPECT_EQ(work->Record(0), fMessages->ItemAt(0)->cache);
  EXPECT_EQ(*work->Record(0)->ref, *fMessages->ItemAt(0)->ref);
  EXPECT_NE(work->Record(0)->ref, fMessages->ItemAt(0)->ref);
}

// A list that puts the rows in order itself (here: reversed), as the main
// window's list does with its sort column.
class OrderingList : public ParlecLoaderArchivesList {
public:
  using ParlecLoaderArchivesList::ParlecLoaderArchivesList;

  // The items are copied out from last to first before MakeEmpty, which clears the list but must
  // leave the items alive, since the same pointers are added again. Rows a, b, c become c, b, a.
  // Returning true tells the loader that the order is settled, so it does not sort the whole list
  // afterwards.
  bool SortRows(ParlecRowList* rows) override
  {
    std::vector<QVListItem*> items;
    for (int32 i = rows->CountItems() - 1; i >= 0; i--)
      items.push_back(rows->ItemAt(i));
    rows->MakeEmpty();
    for (QVListItem* item : items)
      rows->AddItem(item);
    log.Add("SortRows");
    return true;
  }
};

TEST_F(FoldersLoaderTest, LargeFolderGoesInSortedChunksEachUnderItsOwnLock)
{
  // One more than the 1000 rows of a chunk, so the log must show AddList 1000 followed by AddList
  // 1.
  const int32 count = 1001;
  for (int32 i = 0; i < count; i++)
    std::ofstream(Real("Other/m" + std::to_string(i))) << "Subject: s" << i << "\n\nbody\n";
  OrderingList list(fFolders.get());
  auto* looper = new ParlecFoldersListLooper(fFolders.get(), &list);
  // The order of the passes matters: the first finds no summaries, scans, and writes the ones the
  // second is served from.
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "from the summaries" : "scanned");
    list.log.Clear();
    BMessage request(kParlecLoadLocalFolder);
    request.AddString("nom", "Other");
    request.AddInt32("index", 3);
    request.AddInt32("index_reel", 3);
    request.AddBool("sort", true);
    looper->PostMessage(&request);
    ASSERT_TRUE(SyncLooper(looper));
    EXPECT_EQ(std::string(cached ? "Loading Cached Folder : Other" : "Loading Folder : Other") + kEllipsis,
              progress_state().title);
    // Ordered before the first chunk; no sort of the whole list afterwards.
    EXPECT_TRUE(list.log.InOrder({"clear", "SortRows", "lock", "AddList 1000", "unlock", "lock", "AddList 1",
                                  "unlock", "lock", "deselect", "Select -1", "jump", "unlock"}));
    std::vector<std::string> operations = list.log.Operations();
    // std::find compares whole strings, so the logged "SortRows" does not count as "sort".
    EXPECT_EQ(operations.end(), std::find(operations.begin(), operations.end(), "sort"));
    ASSERT_EQ(count, list.CountItems());
    // The scan reads the files in node order; the list reverses it.
    FolderData* other = Folder("Other");
    EXPECT_EQ(other->Record(0), list.ItemAt(count - 1)->cache);
    EXPECT_EQ(other->Record(count - 1), list.ItemAt(0)->cache);
  }
  // The list is a local that is destroyed on return, so the looper that points to it has to end
  // first.
  looper->safe_quit();
}

TEST_F(FoldersLoaderTest, ControlKeyForceAndStaleSummariesRescan)
{
  Message("Work", "one", 2);
  // Writes the summaries, so without a reason to rescan the loads below would be answered from
  // them.
  Load(1, 1, "Work");
  struct Case {
    uint32 modifiers;
    bool force;
    bool stale;
  };
  // Each case carries exactly one reason to rescan: the Control key, the force field or the stale
  // flag. The added file is deleted at the end of a pass so that the next pass creates it again.
  for (Case c : {Case{B_CONTROL_KEY, false, false}, Case{0, true, false}, Case{0, false, true}}) {
    SCOPED_TRACE(std::to_string(c.modifiers) + " " + std::to_string(c.force) + " " + std::to_string(c.stale));
    Message("Work", "added", 2);
    Folder("Work")->cache_perime = c.stale;
    platform_set_modifiers(c.modifiers);
    Load(1, 1, "Work", c.force);
    platform_set_modifiers(0);
    EXPECT_EQ(std::string("Loading Folder : Work") + kEllipsis, progress_state().title);
    EXPECT_EQ(2, fMessages->CountItems());
    EXPECT_FALSE(Folder("Work")->cache_perime);
    std::filesystem::remove(Real("Work/added"));
  }
}

TEST_F(FoldersLoaderTest, EmptyFolderIsRedrawnNotSortedAndIndexReelNamesTheFolder)
{
  // Work closed: the visible rows are in, Work, Other; Other is visible row 2
  // and folder 3 of the tree.
  Folder("Work")->ouvert = 0;
  fFolders->init();
  ASSERT_EQ(3, fFolders->CountItems());
  Message("Other", "news", 1);
  Load(2, 3, "Other");
  EXPECT_EQ(std::vector<std::string>{"news"}, Subjects());
  EXPECT_EQ(1, Folder("Other")->non_lu);
  // Taking the visible index 2 for a place in the tree would have hit Sub, which is folder 2, so
  // its count must still be 0.
  EXPECT_EQ(0, Folder("Work/Sub")->non_lu);

  // Only the summary file in the folder: no row, total 0, a redraw.
  Folder("Work")->ouvert = 1;
  fFolders->init();
  Message("Work/Sub", "soon gone", 2);
  Load(2, 2, "Sub");
  ASSERT_NE(-1, SummaryTime("Work/Sub"));
  std::filesystem::remove(Real("Work/Sub/soon gone"));
  Load(2, 2, "Sub", true);
  EXPECT_EQ(0, fMessages->CountItems());
  EXPECT_EQ(0, Folder("Work/Sub")->total);
  EXPECT_TRUE(fMessages->log.InOrder({"redraw"}));
  for (const std::string& operation : fMessages->log.Operations())
    EXPECT_NE("sort", operation);
}

TEST_F(FoldersLoaderTest, StopDuringTheScanLeavesTheFolderToBeScannedAgain)
{
  Message("Work", "kept", 2);
  Load(1, 1, "Work");
  time_t written = SummaryTime("Work");
  reset_progress(1);
  Load(1, 1, "Work", true);
  EXPECT_EQ(0, fMessages->CountItems());
  EXPECT_EQ(0, Folder("Work")->CountItems());
  // The stopped scan leaves the rows and the records in memory empty, but the file keeps its
  // earlier time: writing the empty state out would lose the summary of "kept".
  EXPECT_EQ(written, SummaryTime("Work"));
  EXPECT_FALSE(progress_state().open);
  // The emptied summaries are not shown as the folder the next time.
  reset_progress();
  Load(1, 1, "Work");
  EXPECT_EQ(std::vector<std::string>{"kept"}, Subjects());
}

TEST_F(FoldersLoaderTest, IncompleteRequestsAreDropped)
{
  Message("Work", "one", 2);
  BMessage request(kParlecLoadLocalFolder);
  request.AddInt32("index", 1);
  request.AddInt32("index_reel", 1);
  Post(&request);
  EXPECT_TRUE(fMessages->log.Operations().empty());
  EXPECT_EQ(0, progress_state().opened);
}

TEST_F(FoldersLoaderTest, DroppedMessagesAreFiledOrWithOptionCopied)
{
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "move");
    fReports.clear();
    // Each pass has its own names because the first pass leaves m1 and m2 in Other, where files of
    // the same name would be in the way.
    std::string a = copy ? "c1" : "m1";
    std::string b = copy ? "c2" : "m2";
    entry_ref first = Message("Work", a, 1);
    entry_ref second = Message("Work", b, 2);
    fFolders->Select(1, true);
    // The drop message names no target: that is the rolled-over row, 3 for Other, while row 1,
    // Work, is the folder being shown.
    fFolders->RollOverItem(3, nullptr);
    BMessage drop(kParlecDropMessages);
    drop.AddRef("refs", &first);
    drop.AddRef("refs", &second);
    drop.AddBool("mod_option", copy);
    Post(&drop);

    for (const std::string& name : {a, b}) {
      EXPECT_TRUE(std::filesystem::exists(Real("Other/" + name)));
      EXPECT_EQ(copy, std::filesystem::exists(Real("Work/" + name)));
    }
    EXPECT_EQ(std::string(copy ? "Copying" : "Filing") + kEllipsis, progress_state().title);
    EXPECT_EQ(2, progress_state().maximum);
    EXPECT_EQ(-1, fFolders->RolledOverItem());
    EXPECT_TRUE(fMessages->log.InOrder({"deselect"}));
    EXPECT_TRUE(fFolders->log.InOrder({"RollOver -1", "redraw"}));
    ASSERT_EQ(1u, fReports.size());
    EXPECT_EQ(kParlecMailReport, fReports[0].what);
    // Moved messages leave their rows; copies add none here.
    entry_ref gone;
    // Index 1 is the second ref, so a hit means that both moved messages came in the one report;
    // for copies it must fail. Over both passes the unread count below reaches 2, one each from m1
    // and c1, as m2 and c2 have status 2.
    EXPECT_EQ(!copy, fReports[0].FindRef("refs", 1, &gone) == B_OK);
  }
  // The unread new messages counted in their new folder.
  EXPECT_EQ(2, Folder("Other")->non_lu);
}

TEST_F(FoldersLoaderTest, DropsOnTheShownFolderOrOffTheRowsDoNothing)
{
  entry_ref ref = Message("Work", "stays", 1);
  // Row 1 is the shown folder itself, -1 is no row, and 4 is one past the last of the rows 0 to 3.
  for (int32 target : {1, -1, 4}) {
    SCOPED_TRACE(target);
    fFolders->Select(1, true);
    fFolders->RollOverItem(target, nullptr);
    BMessage drop(kParlecDropMessages);
    drop.AddRef("refs", &ref);
    Post(&drop);
    EXPECT_TRUE(std::filesystem::exists(Real("Work/stays")));
    EXPECT_TRUE(fReports.empty());
    EXPECT_EQ(0, progress_state().opened);
  }
}

TEST_F(FoldersLoaderTest, FolderDroppedOntoARowBecomesItsFirstChild)
{
  Message("Other", "inside", 2);
  fFolders->Select(3, true);
  // Row 3 is Other, the folder being dragged, and row 1 is Work, its new parent. The folder field
  // carries the path from the mail folder, which for a top-level folder is just its name.
  fFolders->RollOverItem(1, nullptr);
  BMessage drop(kParlecDropFolder);
  drop.AddString("folder", "Other");
  Post(&drop);

  EXPECT_TRUE(std::filesystem::exists(Real("Work/Other/inside")));
  EXPECT_FALSE(std::filesystem::exists(Real("Other")));
  std::vector<std::string> shape = {"in/0", "Work/0", "Other/1", "Sub/1"};
  EXPECT_EQ(shape, Shape());
  EXPECT_EQ(std::vector<std::string>{"Other -> Work/Other"}, fFilterMoves);
  // Other enters the tree right after Work at index 2, ahead of Sub, which explains Select 2: the
  // moved folder is selected again once init has run.
  EXPECT_TRUE(fFolders->log.InOrder({"RollOver -1", "deselect", "init", "redraw", "Select 2", "jump"}));
  EXPECT_EQ(4, fFolders->CountItems());
}

TEST_F(FoldersLoaderTest, FolderDroppedAfterTheLastRowGoesToTheTopLevel)
{
  fFolders->Select(2, true);
  // A marked position means a drop between rows, a rolled-over row a drop onto one. The count, 4,
  // is the place after the last row.
  fFolders->MarkItem(fFolders->CountItems(), nullptr);
  BMessage drop(kParlecDropFolder);
  drop.AddString("folder", "Work/Sub");
  Post(&drop);

  EXPECT_TRUE(std::filesystem::is_directory(Real("Sub")));
  EXPECT_FALSE(std::filesystem::exists(Real("Work/Sub")));
  // Sub changes from level 1 to 0 and goes to the front of the top level, not to the end where it
  // was dropped.
  std::vector<std::string> shape = {"Sub/0", "in/0", "Work/0", "Other/0"};
  EXPECT_EQ(shape, Shape());
  EXPECT_EQ(-1, fFolders->MarkedItem());
  EXPECT_EQ(std::vector<std::string>{"Work/Sub -> Sub"}, fFilterMoves);
}

TEST_F(FoldersLoaderTest, MovesToATakenNameOrToTheSamePlaceChangeNothing)
{
  // The clashing directory exists on disk but not in the tree, so the refusal has to come from a
  // look at the disk.
  std::filesystem::create_directories(Real("Work/Other"));
  std::vector<std::string> shape = Shape();
  {
    AlertScript alerts;
    alerts.Expect("same name already exists", 0);
    fFolders->Select(3, true);
    fFolders->RollOverItem(1, nullptr);
    BMessage drop(kParlecDropFolder);
    drop.AddString("folder", "Other");
    Post(&drop);
    EXPECT_EQ(1u, alerts.Shown().size());
  }
  EXPECT_TRUE(std::filesystem::exists(Real("Other")));
  EXPECT_EQ(shape, Shape());

  // Onto itself, and between rows to the place it has: no alert, no move.
  AlertScript none;
  fFolders->Select(3, true);
  fFolders->RollOverItem(3, nullptr);
  BMessage onto(kParlecDropFolder);
  onto.AddString("folder", "Other");
  Post(&onto);
  fFolders->MarkItem(0, nullptr);
  BMessage between(kParlecDropFolder);
  between.AddString("folder", "Other");
  Post(&between);
  EXPECT_TRUE(none.Shown().empty());
  EXPECT_EQ(shape, Shape());
  EXPECT_TRUE(fFilterMoves.empty());

  // A folder whose directory went away.
  std::filesystem::remove_all(Real("Work/Sub"));
  AlertScript gone;
  // The tree still lists Sub while its directory is gone. The failed move is reported by an alert
  // and must leave the tree as it was.
  gone.Expect("Impossible to move this folder", 0);
  fFolders->Select(2, true);
  fFolders->RollOverItem(3, nullptr);
  BMessage lost(kParlecDropFolder);
  lost.AddString("folder", "Work/Sub");
  Post(&lost);
  EXPECT_EQ(shape, Shape());
}

}  // namespace
