// Moving and copying messages between folders: unread counts, window
// updates (at once or in a batch), the summary record following the file,
// a destination that cannot be opened changing nothing; column layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ParlecMail.h"
#include "Message.h"
#include "MessageTestFolder.h"
#include "ParlecArchive.h"
#include "ParlecHierarchieList.h"
#include "ParlecNode.h"

namespace {

// Builds a small mail tree on disk and the matching folder objects in the global
// liste_hierarchique, then records each window update as "name/etat", so that a test can check
// counts, records, files and notifications together.
class ArchiveTest : public MessageTestFolder {
protected:
  void SetUp() override
  {
    MessageTestFolder::SetUp();
    for (const char* folder : {"Work", "Other"})
      std::filesystem::create_directories(Real(std::string("/boot/home/mail/") + folder));
    liste_hierarchique = new ParlecHierarchieList;
    fIn = liste_hierarchique->ajouter("in", 0);
    fWork = liste_hierarchique->ajouter("Work", 0);
    fOther = liste_hierarchique->ajouter("Other", 0);
    // The callback captures this fixture, so TearDown must clear it before the fixture goes away.
    maj_fenetre_mail = [this](const entry_ref& ref, int32 etat) {
      fUpdates.push_back(std::string(ref.name) + "/" + std::to_string(etat));
    };
    // No viewer or composer is open to follow a filed message.
    parlec_message_moved = [](const entry_ref&, const entry_ref&, int8) {};
  }
  void TearDown() override
  {
    maj_fenetre_mail = nullptr;
    parlec_message_moved.reset();
    delete liste_hierarchique;
    // The pointer is global, so it is reset to keep the next test from seeing a deleted tree.
    liste_hierarchique = nullptr;
    MessageTestFolder::TearDown();
  }

  // A message in the folder with a status and its summary record.
  entry_ref Message(const std::string& folder, const char* name, int32 status)
  {
    std::string path = "/boot/home/mail/" + folder + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the ref and the ParlecMail are made from it.
    std::ofstream(Real(path)) << "Subject: " << name << "\n\nbody\n";
    entry_ref ref = RefOf(path);
    // The folder is found from the ref's path, so the directory name must match one that SetUp
    // added to the tree. The helper leaves non_lu to the tests, which set it by hand where it
    // matters.
    FolderData* record_folder = liste_hierarchique->mail_folder(&ref);
    auto* record = new ParlecDataCache;
    record->ref = new entry_ref(ref);
    record_folder->ajouter(record);
    ParlecMail mail(&ref);
    mail.set_subject(name);
    mail.set_status(status);
    return ref;
  }

  FolderData* fIn = nullptr;
  FolderData* fWork = nullptr;
  FolderData* fOther = nullptr;
  std::vector<std::string> fUpdates;
};

TEST_F(ArchiveTest, MovingANewMessageMovesItsUnreadCount)
{
  entry_ref ref = Message("Work", "fresh", 1);
  fWork->non_lu = 1;
  // The returned ref belongs to the caller, hence the unique_ptr.
  std::unique_ptr<entry_ref> moved(archiveur.archive_vers(ref, "Other", true, true, nullptr, false, false));
  ASSERT_NE(nullptr, moved);
  EXPECT_TRUE(Exists("/boot/home/mail/Other/fresh"));
  EXPECT_EQ(0, fWork->non_lu);
  EXPECT_EQ(1, fOther->non_lu);
  EXPECT_EQ(0, fWork->CountItems());
  ASSERT_EQ(1, fOther->CountItems());
  // The summary record must carry the new location, not just sit in the new folder's list.
  EXPECT_EQ(*moved, *fOther->Record(0)->ref);
  // The order matters: the source folder's loss is reported before the destination's gain.
  EXPECT_EQ((std::vector<std::string>{"fresh/-1", "fresh/1"}), fUpdates);

  // Into the folder it is in: nothing.
  EXPECT_EQ(nullptr, archiveur.archive_vers(*moved, "Other", true, true, nullptr, false, false));
  // An unknown folder means "in"; a read message changes no count.
  entry_ref read = Message("Work", "read", 2);
  std::unique_ptr<entry_ref> to_in(archiveur.archive_vers(read, "Nowhere", false, false, nullptr, false, false));
  ASSERT_NE(nullptr, to_in);
  EXPECT_TRUE(Exists("/boot/home/mail/in/read"));
  EXPECT_EQ(0, fIn->non_lu);
}

TEST_F(ArchiveTest, ReceptionOutOfInKeepsItsCountAndBatchesCollectUpdates)
{
  entry_ref ref = Message("in", "arrived", 1);
  fIn->non_lu = 1;
  BMessage batch;
  // Unlike the first test, this call passes a batch and sets the last flag.
  std::unique_ptr<entry_ref> moved(archiveur.archive_vers(ref, "Work", true, true, &batch, false, true));
  ASSERT_NE(nullptr, moved);
  // The count of "in" stays at 1 although the message has left, while Work gains one.
  EXPECT_EQ(1, fIn->non_lu);
  EXPECT_EQ(1, fWork->non_lu);
  // With a batch the window callback stays silent, and the updates are read from the message
  // instead.
  EXPECT_TRUE(fUpdates.empty());
  entry_ref first;
  int32 etat = 0;
  // Refs and etats are parallel fields: index 0 of both describes the source's loss, and etat 1
  // the destination's gain.
  ASSERT_EQ(B_OK, batch.FindRef("refs", 0, &first));
  ASSERT_EQ(B_OK, batch.FindInt32("etat", 0, &etat));
  EXPECT_EQ(-1, etat);
  ASSERT_EQ(B_OK, batch.FindInt32("etat", 1, &etat));
  EXPECT_EQ(1, etat);
}

TEST_F(ArchiveTest, DestinationThatCannotBeOpenedChangesNothing)
{
  entry_ref ref = Message("Work", "stays", 1);
  fWork->non_lu = 1;
  // Only the directory goes; the tree still lists Other. The move therefore fails on opening it,
  // rather than falling back to "in" as it does for an unknown name.
  std::filesystem::remove_all(Real("/boot/home/mail/Other"));
  EXPECT_EQ(nullptr, archiveur.archive_vers(ref, "Other", true, true, nullptr, false, false));
  EXPECT_EQ(1, fWork->non_lu);
  EXPECT_TRUE(fUpdates.empty());
  EXPECT_TRUE(Exists("/boot/home/mail/Work/stays"));
  // The record must still be in its old folder, because a failed move may not leave the list and
  // the disk disagreeing.
  EXPECT_EQ(1, fWork->CountItems());
  EXPECT_EQ(nullptr, archiveur.copie_vers(ref, "Other", false, true, nullptr, false, false));
}

TEST_F(ArchiveTest, CopyIntoItsOwnFolderGetsAFreeName)
{
  entry_ref ref = Message("Work", "twice", 1);
  std::unique_ptr<entry_ref> copy(archiveur.copie_vers(ref, "Work", false, true, nullptr, false, false));
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("twice_2", copy->name);
  EXPECT_TRUE(Exists("/boot/home/mail/Work/twice"));
  EXPECT_EQ("Subject: twice\n\nbody\n", Read("/boot/home/mail/Work/twice_2"));
  // Counting started at 0, so the 1 comes from the copy alone; a copy takes nothing from its
  // source, and so there is a single update.
  EXPECT_EQ(1, fWork->non_lu);
  EXPECT_EQ((std::vector<std::string>{"twice_2/1"}), fUpdates);
}

TEST_F(ArchiveTest, ColumnLayouts)
{
  ParlecNode node;
  node.SetTo("/boot/home/mail/Work");
  ParlecColonneInfo info;
  // Nothing has been stored yet: the read answers false and sets the fields to -1, overwriting the
  // defaults of 180 and 0 that a new ParlecColonneInfo has.
  EXPECT_FALSE(lire_info_dossier(&node, 0, &info));
  EXPECT_EQ(-1, info.largeur);
  EXPECT_EQ(-1, info.cacher);
  EXPECT_EQ(-1, info.id);
  ParlecColonneInfo written;
  written.largeur = 95;
  written.cacher = 1;
  written.id = 4;
  // The values differ from both the defaults and the -1 of a failed read, so the checks below pass
  // only if the layout really came back from the node.
  ecrire_info_dossier(&node, 3, written);
  ASSERT_TRUE(lire_info_dossier(&node, 3, &info));
  EXPECT_EQ(95, info.largeur);
  EXPECT_EQ(1, info.cacher);
  EXPECT_EQ(4, info.id);
  // A fresh object is used because info has been overwritten by the reads above.
  ParlecColonneInfo defaults;
  EXPECT_EQ(180, defaults.largeur);
  EXPECT_EQ(0, defaults.cacher);
  EXPECT_EQ(-1, defaults.id);
}

}  // namespace
