// The tree of address books.
#include <gtest/gtest.h>

#include "PeopleFolder.h"

namespace {

// Checks the order of the books, the choice of the default book, and adding and removing. The tree
// is a flat list in which a book is followed by its children. Books turns it into paths with a
// star on each default, so one comparison covers order, nesting and flags. The first test uses a
// local tree without folders, the second the global one over the people folder.
class BookTreeTest : public PeopleFolder {
protected:
  std::vector<std::string> Books(const AddressBookList& tree)
  {
    std::vector<std::string> out;
    for (int32 i = 0; i < tree.CountItems(); i++)
      out.push_back(std::string(tree.Path(i).Text()) + (tree.Book(i)->is_default ? "*" : ""));
    return out;
  }
};

TEST_F(BookTreeTest, SortPutsMainFirstAndIgnoresCase)
{
  AddressBookList tree;
  tree.ajouter("c", -1, 0, -1, false);
  tree.ajouter("b", -1, 0, -1, false);
  // The third argument is the depth: z and A at depth 1 follow b and so become b/z and b/A.
  tree.ajouter("z", -1, 1, -1, false);
  tree.ajouter("A", -1, 1, -1, false);
  tree.ajouter("Main Address Book", -1, 0, -1, false);
  tree.ajouter("a", -1, 0, -1, false);
  tree.Book(3)->is_default = true;  // b/A
  tree.trier_arbre();
  std::vector<std::string> books = Books(tree);
  EXPECT_EQ("Main Address Book", books[0]);
  EXPECT_EQ((std::vector<std::string>{"b", "b/A*", "b/z", "c"}),
            std::vector<std::string>(books.begin() + 2, books.end()));
  EXPECT_EQ("a", books[1]);
  // The flag moves with its book. The index is 3 again by coincidence: c, b and z stood before
  // b/A, now Main, a and b do.
  EXPECT_EQ(3, tree.default_addressbook());
  EXPECT_FALSE(tree.Book(0)->is_default) << "Main is made anew when it was not first";

  tree.verifier_default();
  EXPECT_EQ(3, tree.default_addressbook());
  tree.Book(3)->is_default = false;
  // With no book flagged, the default falls back to the first one.
  tree.verifier_default();
  EXPECT_EQ(0, tree.default_addressbook());
  tree.Book(4)->is_default = true;
  tree.verifier_default();
  EXPECT_EQ(0, tree.default_addressbook()) << "the first flagged keeps it";
  EXPECT_FALSE(tree.Book(4)->is_default);
  tree.MakeEmpty(true);
}

TEST_F(BookTreeTest, AddingAndRemovingBooks)
{
  // The free functions called below take no tree, so the tree under test has to be the global one.
  liste_addressbook = new AddressBookList;
  AddressBookList& tree = *liste_addressbook;
  tree.ajouter(kMainAddressBook, -1, 0, -1, false);
  EXPECT_TRUE(tree.ajouter("Work", 0, 0, -1, true));
  EXPECT_TRUE(Exists(PeoplePath("Work")));
  EXPECT_FALSE(tree.ajouter("Work", 0, 0, -1, true)) << "a taken top-level name";
  EXPECT_FALSE(tree.ajouter("", 0, 0, -1, true));
  EXPECT_FALSE(tree.ajouter("..", 0, 0, -1, true));
  EXPECT_FALSE(tree.ajouter("a/b", 0, 0, -1, true));
  EXPECT_TRUE(tree.ajouter("Team", "Work"));
  EXPECT_TRUE(Exists(PeoplePath("Work/Team")));
  EXPECT_TRUE(tree.ajouter("Alpha", "Work"));
  EXPECT_TRUE(tree.ajouter("Deep", "Work/Team"));
  // Children keep the order in which they were added until a sort: Alpha comes after Team and
  // Team's own child.
  EXPECT_EQ((std::vector<std::string>{"Main Address Book", "Work", "Work/Team", "Work/Team/Deep", "Work/Alpha"}),
            Books(tree));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(tree.ajouter("X", "Nowhere"));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(tree.ajouter("Team", "Work")) << "its folder exists";

  String path;
  default_addressbook_name(&path);
  EXPECT_STREQ("Main Address Book", path.Text());
  tree.Book(3)->is_default = true;
  default_addressbook_name(&path);
  EXPECT_STREQ("Work/Team/Deep", path.Text());

  tree.supprimer("Nowhere", 3);
  EXPECT_EQ(5, count_addressbook());
  tree.supprimer("Work/Team", 1);
  // Deep goes with its parent, and the default flag with it, so no path has a star. Alpha moves
  // from index 4 to 2, which leaves index 3 past the end.
  EXPECT_EQ((std::vector<std::string>{"Main Address Book", "Work", "Work/Alpha"}), Books(tree));
  EXPECT_TRUE(Exists(PeoplePath("Work/Team"))) << "folders are not touched";
  EXPECT_EQ(nullptr, get_addressbook(3));
}

}  // namespace
