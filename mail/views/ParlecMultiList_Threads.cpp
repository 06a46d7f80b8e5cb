// Sorting the message list by a column, and the conversation trees of the
// "Threading" column.
#include <unordered_set>

#include "ParlecDataCache.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListColumn.h"
#include "ParlecMultiListItem.h"
#include "ParlecThreadList.h"

void ParlecMultiList::sort_by_column(ParlecMultiListColumn* column)
{
  const int32 previous_index = PreviousSelectedColumn();
  QVListColumn* previous = previous_index >= 0 ? ColumnAt(previous_index) : nullptr;
  const uint32 id = column->ID();
  if (previous != nullptr && previous != column && ((id == 10) != (previous->ID() == 10))) {
    // Into or out of the threaded view: the trees are flattened first.
    DisableEvents();
    const int32 count = QVListView::FullCountItems();
    QVList<QVListItem*> rows(nullptr, 148);
    // One walk through every row, collapsed replies included (asking for
    // each index would walk from the first row every time).
    QVListItem* walk = QVListView::FullItemAt(0);
    for (int32 i = 0; i < count && walk != nullptr; i++, walk = walk->CollapsedTraverse(true))
      rows.AddItem(walk);
    MakeEmpty(false);
    for (int32 i = 0; i < rows.CountItems(); i++) {
      QVListItem* row = rows.ItemAt(i);
      row->SetPreviousItem(nullptr);
      row->SetNextItem(nullptr);
      row->SetChildItem(nullptr);
      row->SetSuperItem(nullptr);
      row->SetLevel(0);
      row->SetCollapsed(false);
      row->SetCollapsable(false);
    }
    // Appended in their order: the list is empty, and adding at an index
    // walks the rows before it for each row.
    AddList(&rows, -1, true);
    EnableEvents();
  }
  if (id <= 9) {
    qv_list_compare compare = parlec_multi_list_compare(int32(id));
    if (compare != nullptr)
      SortItems(compare, column->SortOrder(), false, true);
  } else if (id == 10) {
    thread_liste();
  }
}

void ParlecMultiList::thread_liste()
{
  const int32 n = CountItems();
  ParlecThreadList* all = new ParlecThreadList;
  // One item per record, as ajouter keeps it, through a set rather than
  // its search of the list, so that a large folder threads in linear time.
  std::unordered_set<const ParlecDataCache*> held;
  held.reserve(size_t(n));
  // The rows in one walk, collapsed replies included, as ItemAt counts
  // them while threaded (ItemAt would walk from the first row each time).
  QVListItem* walk = n > 0 ? QVListView::FullItemAt(0) : nullptr;
  for (int32 i = 0; i < n && walk != nullptr; i++, walk = walk->CollapsedTraverse(true)) {
    auto* row = static_cast<ParlecMultiListItem*>(walk);
    if (row->cache != nullptr && held.insert(row->cache).second)
      all->AddItem(static_cast<ParlecLeveledListItem*>(new ParlecThreadListItem(row, row->cache, 0, 0)));
  }
  for (int32 i = 0; i < all->CountItems(); i++) {
    QVListItem* row = all->Thread(i)->item;
    row->SetPreviousItem(nullptr);
    row->SetNextItem(nullptr);
    row->SetChildItem(nullptr);
    row->SetSuperItem(nullptr);
    row->SetCollapsable(false);
    row->SetCollapsed(false);
    row->SetLevel(0);
  }
  DisableEvents();
  ParlecThreadList* trees = new ParlecThreadList;
  all->thread_liste(trees);
  MakeEmpty(false);
  const int32 roots = trees->compte_level(0);
  int32 index = 0;
  for (int32 r = 0; r < roots; r++)
    init_thread(trees, nullptr, &index);
  EnableEvents();
  unread_changed();
  affiche_nb_items();
  RedrawSelf();
  delete trees;
  delete all;
}

void ParlecMultiList::init_thread(ParlecThreadList* threads, ParlecMultiListItem* parent,
                                  int32* index)
{
  ParlecThreadListItem* thread = threads->Thread(*index);
  if (thread == nullptr) {
    (*index)++;
    return;
  }
  const int32 replies = threads->meme_level(thread->level + 1, *index + 1, false);
  ParlecMultiListItem* row = thread->item;
  if (replies > 0) {
    row->SetCollapsable(true);
    row->SetCollapsed(false);
  }
  if (parent != nullptr)
    parent->ajouter_dessous(row);
  else
    QVListView::AddItem(row, -1, false);
  (*index)++;
  for (int32 i = 0; i < replies; i++)
    init_thread(threads, row, index);
}
