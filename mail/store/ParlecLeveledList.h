// ParlecLeveledList: a tree kept as a flat list in depth-first order. Each item
// carries a name and a depth level; an item's parent is the nearest item before
// it one level up, and its slash path joins the names from the top down
// ("in/old"). The folder tree, the address-book tree, the server folder trees
// and conversation threads are built on it.
#ifndef PARLEC_LEVELED_LIST_H
#define PARLEC_LEVELED_LIST_H

#include "CString.h"
#include "ParlecList.h"

class ParlecLeveledListItem : public ParlecListItem {
public:
  ParlecLeveledListItem() : nom(""), level(0) {}
  ParlecLeveledListItem(const char* nom, int32 level) : nom(nom), level(level) {}

  void PrintToStream() override;

  String nom;
  int32 level;
};

// Every operation relies on the tree order (first item at level 0, each level
// at most one more than the one before, none negative) and none checks it.
class ParlecLeveledList : public ParlecList {
public:
  ParlecLeveledList() = default;

  ParlecLeveledListItem* Item(int32 index) const {
    return static_cast<ParlecLeveledListItem*>(ItemAt(index));
  }

  // The parent, or null for a top-level item or one that is not in the list.
  ParlecLeveledListItem* SuperItem(ParlecLeveledListItem* item) const;
  // Assigns the item's slash path.
  void chemin_inverse(ParlecLeveledListItem* item, String* path) const;
  // Appends the slash path of the item at index; nothing for a bad index.
  void chemin_inverse(int32 index, String* path) const;
  // Index of the first item whose path is exactly `path` (case-sensitive), -1 if none.
  int32 recherche_full(const char* path) const;
  ParlecLeveledListItem* recherche_item_full(const char* path) const;
  int32 compte_level(int32 level) const;
  // From `start` on, while the level stays at least `level`: the items at that
  // level, or every item with `all`.
  int32 meme_level(int32 level, int32 start, bool all) const;
  int32 meme_level(int32 level, int32 start, int32 end, bool all) const;
  void indenter_sous_branche(int32 index, int32 delta);
  // Moves the branch at `source` in front of the item standing at `dest`.
  void deplacer_sous_branche(int32 source, int32 dest, bool relevel, bool to_top);
  // Sorts the children of `item` (the top level for null) by name, each with
  // its own branch.
  void trier_sous_branche(ParlecLeveledListItem* item);
  void trier_arbre();
  // Sorts the whole list by name, ignoring levels.
  void trier();

  static int comp_nom(const void* a, const void* b);

private:
  // The items of the branch under `index` (without it): count of items after
  // it whose level is deeper.
  int32 BranchLength(int32 index) const;
};

#endif
