// The flat depth-first tree of the mail client: paths, counts, branch moves
// and sorts.
#include "ParlecLeveledList.h"

#include <stdio.h>
#include <strings.h>

#include <string>

// Works out parents, paths and branches from item order and levels on each call, as items hold no
// links to each other. SuperItem scans backwards for a parent, and both path builders, and through
// them the path lookup, rest on it. BranchLength scans forwards for the extent that re-levelling
// and moving use. Moves and sorts rearrange pointers without creating or deleting items, so an
// index taken earlier may then point at another item.
void ParlecLeveledListItem::PrintToStream() {
  // A negative level would turn into a huge size_t, so it prints without indent.
  std::string indent(level > 0 ? size_t(level) * 4 : 0, ' ');
  printf("--\n");
  printf("%snom = -%s-\n", indent.c_str(), nom.Text());
  printf("%slevel = %ld\n", indent.c_str(), long(level));
}

ParlecLeveledListItem* ParlecLeveledList::SuperItem(ParlecLeveledListItem* item) const {
  if (item == nullptr || item->level == 0) return nullptr;
  int32 index = IndexOf(item);
  if (index < 0) return nullptr;
  // The nearest earlier item one level up is the parent: with levels 0, 1, 2, 1, the item at index
  // 3 passes indexes 2 and 1 and finds index 0.
  for (int32 i = index - 1; i >= 0; i--) {
    ParlecLeveledListItem* candidate = Item(i);
    if (candidate->level == item->level - 1) return candidate;
  }
  return nullptr;
}

void ParlecLeveledList::chemin_inverse(ParlecLeveledListItem* item, String* path) const {
  if (item == nullptr || path == nullptr) return;
  *path = item->nom;
  for (ParlecLeveledListItem* parent = SuperItem(item); parent != nullptr;
       parent = SuperItem(parent)) {
    path->Insert("/", 0);
    path->Insert(parent->nom.Text(), 0);
  }
}

void ParlecLeveledList::chemin_inverse(int32 index, String* path) const {
  ParlecLeveledListItem* item = Item(index);
  if (item == nullptr || path == nullptr) return;
  for (int32 depth = 0; depth < item->level; depth++) {
    ParlecLeveledListItem* ancestor = item;
    // At level 2, depth 0 climbs two parents and depth 1 climbs one, so names are appended from
    // the top down.
    for (int32 step = 0; step < item->level - depth && ancestor != nullptr; step++)
      ancestor = SuperItem(ancestor);
    // A list that breaks the tree order can lack an ancestor.
    if (ancestor == nullptr) continue;
    *path += ancestor->nom;
    *path += "/";
  }
  *path += item->nom;
}

int32 ParlecLeveledList::recherche_full(const char* path) const {
  if (path == nullptr) return -1;
  for (int32 i = 0; i < CountItems(); i++) {
    // Fresh on each pass, since this overload of chemin_inverse appends to what the string holds.
    String candidate;
    chemin_inverse(i, &candidate);
    if (candidate == path) return i;
  }
  return -1;
}

ParlecLeveledListItem* ParlecLeveledList::recherche_item_full(const char* path) const {
  return Item(recherche_full(path));
}

int32 ParlecLeveledList::compte_level(int32 level) const {
  int32 count = 0;
  for (int32 i = 0; i < CountItems(); i++)
    if (Item(i)->level == level) count++;
  return count;
}

int32 ParlecLeveledList::meme_level(int32 level, int32 start, bool all) const {
  return meme_level(level, start, CountItems() - 1, all);
}

int32 ParlecLeveledList::meme_level(int32 level, int32 start, int32 end, bool all) const {
  int32 count = 0;
  // The end index is included. For levels 1, 2, 1, 0, 1 with level 1 and start 0, the count is 2,
  // or 3 with all; the 0 ends the scan.
  for (int32 i = start < 0 ? 0 : start; i <= end && i < CountItems(); i++) {
    int32 itemLevel = Item(i)->level;
    if (itemLevel < level) break;
    if (all || itemLevel == level) count++;
  }
  return count;
}

int32 ParlecLeveledList::BranchLength(int32 index) const {
  ParlecLeveledListItem* head = Item(index);
  if (head == nullptr) return 0;
  int32 n = 0;
  for (int32 i = index + 1; i < CountItems() && Item(i)->level > head->level; i++) n++;
  return n;
}

void ParlecLeveledList::indenter_sous_branche(int32 index, int32 delta) {
  if (delta == 0 || Item(index) == nullptr) return;
  // Measured before any level changes, because the length depends on the head's own level.
  int32 n = BranchLength(index);
  for (int32 i = index; i <= index + n; i++) Item(i)->level += delta;
}

void ParlecLeveledList::deplacer_sous_branche(int32 source, int32 dest, bool relevel, bool to_top) {
  if (source == -1 || dest == -1) {
    return;
  }
  ParlecLeveledListItem* moved = Item(source);
  if (moved == nullptr || dest < 0 || dest > CountItems()) return;
  int32 n = BranchLength(source);
  // A destination inside the moved branch has no place to go.
  if (dest > source && dest <= source + n) return;

  if (relevel) {
    // The new level is one below the item before dest: behind a level 1 item, a level 3 head gets
    // delta -1 and lands at level 2. At the front of the list, only to_top changes it, to level 0.
    ParlecLeveledListItem* previous = dest > 0 ? Item(dest - 1) : nullptr;
    int32 delta = 0;
    if (previous != nullptr)
      delta = previous->level - moved->level + 1;
    else if (to_top)
      delta = -moved->level;
    indenter_sous_branche(source, delta);
  }

  // Moving forwards, source stays while dest drops by one per removal: for a branch at 1 and 2
  // with dest 4, both items go in at index 3, in order. Moving backwards, source advances past
  // each inserted item.
  for (int32 i = 0; i <= n; i++) {
    void* item = RemoveItem(source);
    bool fromBefore = false;
    if (source < dest) {
      dest--;
      fromBefore = true;
    }
    if (dest + i < CountItems()) {
      AddItem(item, dest + i);
      if (!fromBefore) source++;
    } else {
      AddItem(item);
    }
  }
}

void ParlecLeveledList::trier_sous_branche(ParlecLeveledListItem* item) {
  int32 index = -1;
  int32 childLevel = 0;
  if (item != nullptr) {
    index = IndexOf(item);
    if (index < 0) return;
    childLevel = item->level + 1;
  }

  int32 children = 0;
  for (int32 i = index + 1; i < CountItems() && Item(i)->level >= childLevel; i++)
    if (Item(i)->level == childLevel) children++;
  if (item != nullptr && children == 0) return;

  ParlecLeveledList sorted;
  int32 collected = 0;
  int32 i = index + 1;
  do {
    if (i >= CountItems()) {
      break;
    }
    if (Item(i)->level == childLevel) {
      sorted.AddItem(Item(i));
      collected++;
    }
    i++;
  } while (collected < children);

  sorted.SortItems(comp_nom);

  // Behind each child, its descendants in their present order.
  ParlecLeveledList branch;
  for (int32 c = 0; c < sorted.CountItems(); c++) {
    ParlecLeveledListItem* child = sorted.Item(c);
    branch.AddItem(child);
    int32 at = IndexOf(child);
    for (int32 d = at + 1; d < CountItems() && Item(d)->level > child->level; d++)
      branch.AddItem(Item(d));
  }
  // Both working lists delete what they hold when destroyed, so each is emptied without deletion
  // first; otherwise items still in this list would be freed.
  sorted.MakeEmpty(false);

  if (item != nullptr) {
    // Each removal shifts the next descendant to index + 1, so the position stays fixed.
    for (int32 k = 0; k < branch.CountItems(); k++) RemoveItem(index + 1);
    for (int32 k = 0; k < branch.CountItems(); k++) AddItem(branch.ItemAt(k), index + 1 + k);
  } else {
    // The top-level branches hold every item of a consistent tree.
    MakeEmpty(false);
    for (int32 k = 0; k < branch.CountItems(); k++) AddItem(branch.ItemAt(k));
  }
  branch.MakeEmpty(false);
}

void ParlecLeveledList::trier_arbre() {
  trier_sous_branche(nullptr);
  for (int32 level = 1; compte_level(level) > 0; level++) {
    // Sorting a branch keeps the positions of the items of this level in the
    // list, so they are collected first and sorted one after the other.
    BList atLevel;
    for (int32 i = 0; i < CountItems(); i++)
      if (Item(i)->level == level) atLevel.AddItem(Item(i));
    for (int32 i = 0; i < atLevel.CountItems(); i++)
      trier_sous_branche(static_cast<ParlecLeveledListItem*>(atLevel.ItemAt(i)));
  }
}

void ParlecLeveledList::trier() {
  if (CountItems() > 0) SortItems(comp_nom);
}

// SortItems passes the addresses of list slots, hence the double indirection. Case is ignored
// here, unlike in recherche_full.
int ParlecLeveledList::comp_nom(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 0;
  const ParlecLeveledListItem* first = *static_cast<ParlecLeveledListItem* const*>(a);
  const ParlecLeveledListItem* second = *static_cast<ParlecLeveledListItem* const*>(b);
  if (first == nullptr || second == nullptr) return 0;
  return strcasecmp(first->nom.Text(), second->nom.Text());
}
