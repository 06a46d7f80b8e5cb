// The folder tree: the scan of the mail folder, its cache file and when it is
// trusted, standard folders first, insertion and removal, the folder of a
// message file, summary field updates and the unread marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataIO.h"
#include "Directory.h"
#include "Message.h"
#include "Entry.h"
#include "MessageTestFolder.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"

namespace {

// Runs its tests against a virtual mail folder holding seven folders: six at the top level and
// "2023" inside "Work". A tree is a flat list in which a folder's level and position say where it
// belongs. Some tests use a local tree, others the global liste_hierarchique, which TearDown
// frees.
class FolderTreeTest : public MessageTestFolder {
protected:
  void SetUp() override
  {
    MessageTestFolder::SetUp();
    std::filesystem::create_directories(Real("/boot/home/config/settings/Vandoral/Parlec/ParlecBox"));
    // The settings folder has to exist before SetTo can open it, so it is created just above.
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
    for (const char* folder : {"in", "out", "Sent Mail", "Deleted Mail", "Work", "Work/2023", "Archive"})
      std::filesystem::create_directories(Real(std::string("/boot/home/mail/") + folder));
  }

  void TearDown() override
  {
    // The tree goes while the virtual root still stands, because its destructor writes summary
    // files into the mail folders. Both globals are then emptied, so the next test does not start
    // with a tree or directory of this one.
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    dossier_settings = BDirectory();
    MessageTestFolder::TearDown();
  }

  static void File(const std::string& path) { std::ofstream(Real(path)) << "Subject: x\n\nbody\n"; }

  // "name/level" per folder, in tree order.
  static std::vector<std::string> Shape(const ParlecHierarchieList& tree)
  {
    std::vector<std::string> shape;
    for (int32 i = 0; i < tree.CountItems(); i++)
      shape.push_back(std::string(tree.Folder(i)->nom.Text()) + "/" + std::to_string(tree.Folder(i)->level));
    return shape;
  }

  static ParlecHierarchieList* Start()
  {
    // Plays a program start. The previous tree is destroyed first, so whatever its destructor
    // writes is on disk before the new one reads. charge_liste has to come before init, which
    // scans the mail folder when no usable cache was loaded.
    delete liste_hierarchique;
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->charge_liste();
    liste_hierarchique->init();
    liste_hierarchique->trier_arbre();
    return liste_hierarchique;
  }

  static int32 CachedCount()
  {
    std::string data = ReadReal(Real(ParlecHierarchieList::CachePath()));
    BMemoryIO stream(data.data(), data.size());
    BMessage header;
    // Stays -1 when the header cannot be read, so a missing or damaged cache is not taken for a
    // tree of 0 folders.
    int32 count = -1;
    if (header.Unflatten(&stream) == B_OK)
      header.FindInt32("DOSE:nb", &count);
    return count;
  }

  // Sets a file's date outright, so a test can make the cache older or newer than the mail folder
  // without waiting for the clock.
  static void Age(const std::string& path, time_t when) { BEntry(path.c_str()).SetModificationTime(when); }
};

TEST_F(FolderTreeTest, ScanGivesSortedTreeAndCacheFile)
{
  // A folder inside "in" gets no entry: "sub" is absent from the expected list, while "2023"
  // inside "Work" is there.
  std::filesystem::create_directories(Real("/boot/home/mail/in/sub"));
  File("/boot/home/mail/Work/one");
  File("/boot/home/mail/Work/two");
  File("/boot/home/mail/Work/three");
  std::ofstream(Real("/boot/home/mail/Work/Parlec.cache")) << "";
  // A plain file directly in the mail folder is no folder and adds no entry.
  File("/boot/home/mail/loose file");
  ParlecHierarchieList* tree = Start();
  std::vector<std::string> expected = {"in/0", "out/0", "Sent Mail/0", "Deleted Mail/0",
                                       "Archive/0", "Work/0", "2023/1"};
  EXPECT_EQ(expected, Shape(*tree));
  EXPECT_EQ(7, CachedCount());
  EXPECT_TRUE(tree->Folder(0)->interne);
  EXPECT_FALSE(tree->Folder(5)->interne);
  // The summary file is not a message.
  EXPECT_EQ(3, tree->Folder(5)->total);

  // The next start trusts the cache: a folder made inside Work is not seen.
  Age("/boot/home/mail", 1000);
  // This changes the date of "Work" but not of the mail folder, which stays at 1000 and so older
  // than the cache.
  std::filesystem::create_directories(Real("/boot/home/mail/Work/Later"));
  tree = Start();
  EXPECT_EQ(expected, Shape(*tree));

  // A new top-level folder makes the mail folder newer: scanned again.
  Age(ParlecHierarchieList::CachePath(), 2000);
  std::filesystem::create_directories(Real("/boot/home/mail/Zeta"));
  tree = Start();
  // The seven folders from before, "Zeta", and "Later", which the new scan finds as well.
  EXPECT_EQ(9u, Shape(*tree).size());
  EXPECT_EQ("Zeta/0", Shape(*tree).back());
}

TEST_F(FolderTreeTest, DamagedCacheFileIsRemovedAndTheFolderScanned)
{
  std::ofstream(Real(ParlecHierarchieList::CachePath())) << "not a message";
  // A date in the year 2096 makes the cache newer than the mail folder, so its content alone can
  // be the reason to reject it.
  Age(ParlecHierarchieList::CachePath(), 4000000000);
  ParlecHierarchieList tree;
  tree.charge_liste();
  EXPECT_EQ(0, tree.CountItems());
  EXPECT_FALSE(std::filesystem::exists(Real(ParlecHierarchieList::CachePath())));
  tree.init();
  EXPECT_EQ(7, tree.CountItems());
}

TEST_F(FolderTreeTest, StandardFoldersAreFoundByTheirFullPaths)
{
  ParlecHierarchieList tree;
  tree.ajouter("Work", 0);
  // At level 1 this belongs to "Work" above it, so it is not the standard folder of that name.
  // Sorting leaves it under "Work", while the level 0 one moves up behind "in".
  tree.ajouter("Deleted Mail", 1);
  tree.ajouter("in", 0);
  tree.ajouter("Attic", 0);
  tree.ajouter("Deleted Mail", 0);
  tree.trier_arbre();
  std::vector<std::string> expected = {"in/0", "Deleted Mail/0", "Attic/0", "Work/0", "Deleted Mail/1"};
  EXPECT_EQ(expected, Shape(tree));
}

TEST_F(FolderTreeTest, AddingAndRemovingFolders)
{
  ParlecHierarchieList tree;
  tree.ajouter("in", 0)->interne = true;
  tree.ajouter("Work", 0);
  tree.ajouter("2023", 1);
  tree.ajouter("Zeta", 0);
  // An unknown parent gives null and adds nothing, as the list of six below confirms.
  EXPECT_EQ(nullptr, tree.ajouter("x", "Nowhere", 0));
  // The new folder goes behind the parent's existing children: after "2023" and before "Zeta", not
  // at the end of the list.
  FolderData* added = tree.ajouter("2024", "Work", 1);
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(1, added->ouvert);
  EXPECT_FALSE(added->interne);
  // A new folder takes interne from its parent: true under "in", false for "2024" under "Work".
  EXPECT_TRUE(tree.ajouter("drafts", "in", 0)->interne);
  std::vector<std::string> expected = {"in/0", "drafts/1", "Work/0", "2023/1", "2024/1", "Zeta/0"};
  EXPECT_EQ(expected, Shape(tree));
  // The index one past the end is ignored, so six folders remain.
  tree.supprimer(tree.CountItems());
  EXPECT_EQ(6, tree.CountItems());
  tree.supprimer(1);
  EXPECT_EQ(5, tree.CountItems());
  EXPECT_EQ(nullptr, tree.retourne_item(5));
  EXPECT_EQ(nullptr, tree.retourne_item(-1));
}

TEST_F(FolderTreeTest, MailFolderAndFieldUpdates)
{
  File("/boot/home/mail/Work/2023/m");
  File("/boot/tmp-outside");
  liste_hierarchique = new ParlecHierarchieList;
  liste_hierarchique->ajouter("Work", 0);
  FolderData* year = liste_hierarchique->ajouter("2023", 1);
  entry_ref ref = RefOf("/boot/home/mail/Work/2023/m");
  EXPECT_EQ(year, liste_hierarchique->mail_folder(&ref));
  entry_ref outside = RefOf("/boot/tmp-outside");
  EXPECT_EQ(nullptr, liste_hierarchique->mail_folder(&outside));

  // The folder is known but holds no record for the file yet, so there is nothing to update.
  EXPECT_FALSE(liste_hierarchique->update_cache_size(&ref, 10));
  auto* record = new ParlecDataCache;
  record->ref = new entry_ref(ref);
  year->ajouter(record);
  EXPECT_TRUE(liste_hierarchique->update_cache_size(&ref, 10));
  EXPECT_TRUE(liste_hierarchique->update_cache_status(&ref, 4));
  EXPECT_TRUE(liste_hierarchique->update_cache_comptage_adresse_sujet(&ref, "subject"));
  EXPECT_TRUE(liste_hierarchique->update_cache_comptage_dest(&ref, 3));
  // The updates changed the very record that was added, so they can be read through the pointer
  // kept here.
  EXPECT_EQ(10, record->size);
  EXPECT_EQ(4, record->status);
  EXPECT_EQ(0, record->sens);
  EXPECT_STREQ("subject", record->sujet.Text());
  EXPECT_EQ(3, record->comptage_dest);
  EXPECT_FALSE(liste_hierarchique->update_cache_size(&outside, 1));
}

TEST_F(FolderTreeTest, UnreadMarksReachTheTopLevel)
{
  ParlecHierarchieList tree;
  FolderData* work = tree.ajouter("Work", 0);
  FolderData* clients = tree.ajouter("Clients", 1);
  FolderData* acme = tree.ajouter("Acme", 2);
  FolderData* other = tree.ajouter("Other", 1);
  FolderData* next = tree.ajouter("Next", 0);
  acme->non_lu = 2;
  next->non_lu = 5;
  // The mark climbs from "Acme" to "Clients" and "Work". The sibling "Other" stays clear, and so
  // does "Next", whose own 5 unread messages do not count as those of a child.
  tree.mise_a_jour_dossier(acme);
  EXPECT_TRUE(clients->enfant_non_lu);
  EXPECT_TRUE(clients->modifie);
  EXPECT_TRUE(work->enfant_non_lu);
  EXPECT_FALSE(other->enfant_non_lu);
  EXPECT_FALSE(next->enfant_non_lu);
  acme->non_lu = 0;
  // Cleared so that the true checked below can only come from the second update.
  work->modifie = false;
  // Index 2 is "Acme", after "Work" at 0 and "Clients" at 1. With no unread message left, the
  // marks above it go out.
  tree.mise_a_jour_dossier(2);
  EXPECT_FALSE(work->enfant_non_lu);
  EXPECT_TRUE(work->modifie);
  EXPECT_FALSE(clients->enfant_non_lu);
  // A top-level folder: nothing.
  next->modifie = false;
  tree.mise_a_jour_dossier(next);
  EXPECT_FALSE(next->modifie);
}

TEST_F(FolderTreeTest, DestroyingTheTreeWritesSummaryFiles)
{
  File("/boot/home/mail/Work/m");
  auto* tree = new ParlecHierarchieList;
  liste_hierarchique = tree;
  FolderData* work = tree->ajouter("Work", 0);
  auto* record = new ParlecDataCache;
  record->fichier = "m";
  work->ajouter(record);
  delete tree;
  // The tree is already gone; without this, TearDown would delete it a second time.
  liste_hierarchique = nullptr;
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/mail/Work/Parlec.cache")));
}

}  // namespace
