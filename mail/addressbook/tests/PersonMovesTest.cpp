// Moving person files between books and emptying a deleted book.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ParlecAddressMoves.h"
#include "PeopleFolder.h"

namespace {

// Checks the single move of a person file and the two walks that empty a book, one deleting its
// files and one bringing them to the main book. The walk tests build a tree, let Load() index it,
// run the walk, then compare both the disk and liste_adresse with what should remain. The links
// are added after Load(), so they test the walks and not the index.
class PersonMovesTest : public PeopleFolder {
protected:
  // The nicknames tell the files called Anna apart once they are renamed. Load() comes last
  // because it indexes what is on disk at that moment.
  void Tree()
  {
    Person("Anna", {{"nickname", "top"}});
    Person("Old/Anna", {{"nickname", "one"}});
    Person("Old/Sub/Anna", {{"nickname", "two"}});
    Person("Old/Sub/Deep/Bob", {{"nickname", "three"}});
    Folder("Old/Sub/Empty");
    Load();
  }
  // Must run before a second Load(), which overwrites the three pointers without freeing them.
  void TearDownLists()
  {
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
  }
  // One string for each contact, such as "top@Main Address Book=Anna", sorted so that the order of
  // the list does not matter.
  std::vector<std::string> Books()
  {
    std::vector<std::string> out;
    for (int32 i = 0; i < liste_adresse->CountItems(); i++)
      out.push_back(std::string(liste_adresse->Item(i)->nickname.Text()) + "@" +
                    liste_adresse->Item(i)->addressbook.Text() + "=" + liste_adresse->Item(i)->ref->name);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(PersonMovesTest, DroppedFilesTakeFreeNames)
{
  Person("A/Anna", {});
  Person("B/Anna", {});
  Person("C/Anna", {});
  Folder("Target");
  BDirectory target(PeoplePath("Target").c_str());
  std::vector<std::string> names;
  for (const char* from : {"A/Anna", "B/Anna", "C/Anna"}) {
    BEntry entry(PeoplePath(from).c_str());
    entry_ref moved;
    ASSERT_TRUE(deplace_adresse_unique(&entry, &target, &moved));
    names.push_back(moved.name);
  }
  EXPECT_EQ((std::vector<std::string>{"Anna", "Anna_2", "Anna_3"}), names);
  EXPECT_FALSE(Exists(PeoplePath("A/Anna")));

  if (geteuid() != 0) {
    Person("D/Anna", {});
    Folder("Locked");
    chmod(Real(PeoplePath("Locked")).c_str(), 0555);
    BDirectory locked(PeoplePath("Locked").c_str());
    BEntry entry(PeoplePath("D/Anna").c_str());
    entry_ref moved;
    // A refused move must not be mistaken for a taken name, or the search for a free number would
    // never end.
    EXPECT_FALSE(deplace_adresse_unique(&entry, &locked, &moved)) << "ends at once";
    EXPECT_TRUE(Exists(PeoplePath("D/Anna")));
    chmod(Real(PeoplePath("Locked")).c_str(), 0755);
  }
}

TEST_F(PersonMovesTest, DeleteWalkEmptiesTheBookAndTheIndex)
{
  Tree();
  std::filesystem::create_symlink(Real(PeoplePath("Anna")), Real(PeoplePath("Old/Sub/link")));
  // This link leads back to the book being emptied: a walk that followed it would go round in
  // circles, and following the other one would reach the Anna outside the book.
  std::filesystem::create_directory_symlink(Real(PeoplePath("Old")), Real(PeoplePath("Old/Sub/Deep/up")));
  efface_adresse_unique_recursif(BDirectory(PeoplePath("Old").c_str()));
  EXPECT_EQ((std::vector<std::string>{"top@Main Address Book=Anna"}), Books());
  EXPECT_FALSE(Exists(PeoplePath("Old/Anna")));
  EXPECT_FALSE(Exists(PeoplePath("Old/Sub/Deep/Bob")));
  EXPECT_FALSE(Exists(PeoplePath("Old/Sub/Empty")));
  // The links stay, and the folders that hold them.
  EXPECT_TRUE(std::filesystem::is_symlink(Real(PeoplePath("Old/Sub/link"))));
  EXPECT_TRUE(std::filesystem::is_symlink(Real(PeoplePath("Old/Sub/Deep/up"))));
  EXPECT_TRUE(Exists(PeoplePath("Anna")));
  // The walk empties the book but leaves its top folder.
  EXPECT_TRUE(Exists(PeoplePath("Old")));
}

TEST_F(PersonMovesTest, MoveWalkBringsEveryFileToTheMainBook)
{
  Tree();
  std::filesystem::create_directory_symlink(Real(PeoplePath("Old")), Real(PeoplePath("Old/Sub/up")));
  deplace_efface_adresse_unique_recursif_main(BDirectory(PeoplePath("Old").c_str()), &dossier_adresses);
  // The numbers depend on the order of the walk: the Anna directly in Old moves before the one in
  // Sub, so "one" gets Anna_2 and "two" gets Anna_3.
  EXPECT_EQ((std::vector<std::string>{"one@Main Address Book=Anna_2", "three@Main Address Book=Bob",
                                      "top@Main Address Book=Anna", "two@Main Address Book=Anna_3"}),
            Books());
  EXPECT_TRUE(Exists(PeoplePath("Anna_3")));
  EXPECT_TRUE(Exists(PeoplePath("Bob")));
  EXPECT_FALSE(Exists(PeoplePath("Old/Sub/Deep")));
  EXPECT_TRUE(std::filesystem::is_symlink(Real(PeoplePath("Old/Sub/up"))));
  // What the index says is what a fresh walk finds.
  std::vector<std::string> before = Books();
  // Rebuilding the lists from disk shows whether the walk kept names and books in the index in
  // step with the files.
  TearDownLists();
  Load();
  EXPECT_EQ(before, Books());
}

}  // namespace
