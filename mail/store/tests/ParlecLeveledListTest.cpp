// The owning list and the flat depth-first tree: ownership, paths, counts,
// branch moves and sorts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParlecLeveledList.h"

namespace {

// Checks a list that owns its items and a tree kept in that list in depth-first order. An item's
// place follows from its level: its parent is the nearest item before it with a smaller level, and
// its branch runs on to the next item at its own level or above. Fill builds a tree from names and
// levels and Shape writes it back as text, so a whole tree is compared in one string. The counter
// shows which items were deleted.
int gDeleted = 0;

class CountedItem : public ParlecLeveledListItem {
public:
  CountedItem(const char* name, int32 level) : ParlecLeveledListItem(name, level) {}
  // The list deletes through a base pointer. The base destructor is virtual, so this one still
  // runs and counts.
  ~CountedItem() override { gDeleted++; }
};

// Builds a tree from "name:level" entries.
void Fill(ParlecLeveledList* list, const std::vector<std::pair<const char*, int32>>& items) {
  // The list takes over each new item and deletes it later.
  for (const auto& item : items) list->AddItem(new CountedItem(item.first, item.second));
}

// "name:level name:level ..." of the list in order.
std::string Shape(const ParlecLeveledList& list) {
  std::string out;
  for (int32 i = 0; i < list.CountItems(); i++) {
    if (!out.empty()) out += " ";
    out += std::string(list.Item(i)->nom.Text()) + ":" + std::to_string(list.Item(i)->level);
  }
  return out;
}

}  // namespace

TEST(ParlecListTest, DestroyingDeletesItemsAndEmptyingWithoutDeletionKeepsThem) {
  // Reset here because the lists of other tests raise the same counter when they are destroyed.
  gDeleted = 0;
  CountedItem* kept = new CountedItem("kept", 0);
  {
    ParlecLeveledList list;
    list.AddItem(kept);
    // With false the list forgets its items without deleting them, so "kept" belongs to the test
    // again and is deleted at its end.
    list.MakeEmpty(false);
    EXPECT_EQ(0, list.CountItems());
    EXPECT_EQ(0, gDeleted);
    Fill(&list, {{"a", 0}, {"b", 0}});
  }
  // The two are "a" and "b". This is checked before "kept" is deleted, which would make it 3.
  EXPECT_EQ(2, gDeleted);
  delete kept;
}

TEST(ParlecLeveledListTest, EmptyTree) {
  ParlecLeveledList list;
  EXPECT_EQ(-1, list.recherche_full("in"));
  EXPECT_EQ(nullptr, list.recherche_item_full("in"));
  EXPECT_EQ(0, list.compte_level(0));
  list.trier_arbre();
  EXPECT_EQ(0, list.CountItems());
}

TEST(ParlecLeveledListTest, PathsAreCaseSensitiveAndTheFirstMatchWins) {
  ParlecLeveledList list;
  // "in/old" exists twice, at index 1 and at index 5; the search below must return 1.
  Fill(&list, {{"in", 0}, {"old", 1}, {"deep", 2}, {"out", 0}, {"in", 0}, {"old", 1}});
  EXPECT_EQ(1, list.recherche_full("in/old"));
  EXPECT_EQ(2, list.recherche_full("in/old/deep"));
  EXPECT_EQ(-1, list.recherche_full("In/old"));
  EXPECT_EQ(0, list.recherche_full("in"));
  EXPECT_EQ(nullptr, list.SuperItem(list.Item(0)));
  // The parent is found from the item's position, not by name, so the second "old" belongs to the
  // second "in".
  EXPECT_EQ(list.Item(4), list.SuperItem(list.Item(5)));

  String path;
  list.chemin_inverse(list.Item(2), &path);
  EXPECT_STREQ("in/old/deep", path.Text());
  String appended("x:");
  // The path is appended to what the string already holds, so a caller that wants only the path
  // passes an empty string.
  list.chemin_inverse(2, &appended);
  EXPECT_STREQ("x:in/old/deep", appended.Text());
  String none;
  // An index past the end adds nothing to the string.
  list.chemin_inverse(99, &none);
  EXPECT_STREQ("", none.Text());
}

TEST(ParlecLeveledListTest, CountsChildrenAndDescendants) {
  ParlecLeveledList list;
  Fill(&list, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 1}, {"e", 0}});
  // Counts over the whole list: "b" and "d" are at level 1.
  EXPECT_EQ(2, list.compte_level(1));
  // The count stops at "e", which is back at level 0. With false it finds "b" and "d"; with true
  // "c" is included as well.
  EXPECT_EQ(2, list.meme_level(1, 1, false));  // children of a
  EXPECT_EQ(3, list.meme_level(1, 1, true));   // descendants of a
  EXPECT_EQ(1, list.meme_level(1, 1, 2, false));
  EXPECT_EQ(0, list.meme_level(1, 3, 2, false));
  // "c" moves down together with "b" and so remains its child. "d" is at b's old level, ends the
  // branch and stays.
  list.indenter_sous_branche(1, 1);
  EXPECT_EQ("a:0 b:2 c:3 d:1 e:0", Shape(list));
}

TEST(ParlecLeveledListTest, MovesBranches) {
  {
    // A three-item branch at the front moved to the end keeps its order.
    ParlecLeveledList list;
    Fill(&list, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 0}, {"e", 0}});
    // Target 5 is one past the last item, counted before the branch is taken out.
    list.deplacer_sous_branche(0, 5, false, false);
    EXPECT_EQ("d:0 e:0 a:0 b:1 c:2", Shape(list));
  }
  {
    // A deep branch moved to the top, as a top-level branch or at its level.
    ParlecLeveledList list;
    Fill(&list, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 0}});
    // The branch has levels 2 and 3. The last argument true shifts both by the same 2, to 0 and 1,
    // so "d" remains a child of "c".
    list.deplacer_sous_branche(2, 0, true, true);
    EXPECT_EQ("c:0 d:1 a:0 b:1 e:0", Shape(list));
    ParlecLeveledList kept;
    Fill(&kept, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 0}});
    kept.deplacer_sous_branche(2, 0, true, false);
    EXPECT_EQ("c:2 d:3 a:0 b:1 e:0", Shape(kept));
  }
  {
    // Into another folder: in front of its first child, one level below it.
    ParlecLeveledList list;
    Fill(&list, {{"a", 0}, {"x", 1}, {"b", 0}, {"c", 1}});
    list.deplacer_sous_branche(2, 1, true, false);
    EXPECT_EQ("a:0 b:1 c:2 x:1", Shape(list));
  }
  {
    ParlecLeveledList list;
    Fill(&list, {{"a", 0}, {"b", 0}});
    // A negative source or target leaves the list as it is.
    list.deplacer_sous_branche(-1, 0, true, true);
    list.deplacer_sous_branche(0, -1, true, true);
    EXPECT_EQ("a:0 b:0", Shape(list));
  }
}

TEST(ParlecLeveledListTest, SortsChildrenWithTheirBranches) {
  ParlecLeveledList list;
  Fill(&list, {{"top", 0}, {"b", 1}, {"b1", 2}, {"A", 1}, {"c", 1}, {"c1", 2}});
  // Each child moves with what lies under it: "b1" follows "b" and "c1" follows "c".
  list.trier_sous_branche(list.Item(0));
  EXPECT_EQ("top:0 A:1 b:1 b1:2 c:1 c1:2", Shape(list));
}

TEST(ParlecLeveledListTest, SortingTheTreeLeavesDirectChildrenOfTopItemsInPlace) {
  ParlecLeveledList list;
  Fill(&list, {{"z", 0}, {"y", 1}, {"q", 2}, {"p", 2}, {"x", 1}, {"a", 0}, {"n", 1}, {"m", 2}});
  // The top items "z" and "a" change places with their branches, and "q" and "p" are sorted under
  // "y". "y" and "x", the direct children of "z", keep their order.
  list.trier_arbre();
  EXPECT_EQ("a:0 n:1 m:2 z:0 y:1 p:2 q:2 x:1", Shape(list));
}

TEST(ParlecLeveledListTest, FlatSortIgnoresCase) {
  ParlecLeveledList list;
  // In plain byte order the capital "C" would come first.
  Fill(&list, {{"b", 0}, {"C", 0}, {"a", 0}});
  list.trier();
  EXPECT_EQ("a:0 b:0 C:0", Shape(list));
}
