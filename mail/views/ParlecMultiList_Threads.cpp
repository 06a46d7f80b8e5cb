// Sorting the message list by a column, and the conversation trees of the
// "Threading" column.
#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

#include "ParlecDataCache.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListColumn.h"
#include "ParlecMultiListItem.h"
#include "ParlecThreadList.h"
#include "Preferences.h"
#include "ParlecGlobals.h"

namespace {

const ParlecMultiListItem* Row(const QVListItem* item)
{
  return static_cast<const ParlecMultiListItem*>(item);
}

// The keys of the columns, ordering rows as the column's comparison does:
// a row without a record first, where the comparison reads the record.
int64 NoRecord() { return INT64_MIN; }
int64 StatusKey(const QVListItem* item)
{
  return Row(item)->cache != nullptr ? Row(item)->cache->status : NoRecord();
}
int64 EnclosuresKey(const QVListItem* item)
{
  return Row(item)->cache != nullptr ? Row(item)->cache->enclosures : NoRecord();
}
int64 PriorityKey(const QVListItem* item)
{
  return Row(item)->cache != nullptr ? Row(item)->cache->priority : NoRecord();
}
int64 DirectionKey(const QVListItem* item)
{
  return Row(item)->cache != nullptr ? Row(item)->cache->sens : NoRecord();
}
int64 WhenKey(const QVListItem* item) { return Row(item)->date_tri; }
int64 SizeKey(const QVListItem* item)
{
  return Row(item)->cache != nullptr ? Row(item)->cache->size : NoRecord();
}
// The texts' ranks, given by RankTexts.
int64 RankKey(const QVListItem* item) { return Row(item)->rang_tri; }

// The text a text column compares, or null for a row without a record where
// the column reads the record.
const char* ColumnText(const ParlecMultiListItem* row, uint32 id, bool smart)
{
  switch (id) {
    case 4: {
      if (row->cache == nullptr)
        return nullptr;
      const char* subject = row->cache->sujet.Text();
      if (subject == nullptr)
        return "";
      if (smart && (strncmp(subject, "Re: ", 4) == 0 || strncmp(subject, "RE: ", 4) == 0))
        return subject + 4;
      return subject;
    }
    case 5: return row->adresse.Text() != nullptr ? row->adresse.Text() : "";
    case 7:
      if (row->cache == nullptr)
        return nullptr;
      return row->cache->account.Text() != nullptr ? row->cache->account.Text() : "";
    case 9: return row->dossier.Text() != nullptr ? row->dossier.Text() : "";
    default: return "";
  }
}

// Gives every row its text's rank among the rows' texts of column `id`,
// compared without case as the column's comparison compares them: equal
// texts share a rank, rows without a record rank -1. The texts are folded
// once into one buffer, so sorting them compares bytes in place.
void RankTexts(const std::vector<ParlecMultiListItem*>& rows, uint32 id)
{
  const bool smart = preferences != nullptr && preferences->smart_sort != 0;
  // The case folding of every byte, as the comparison folds them.
  char lower[256];
  for (int c = 0; c < 256; c++)
    lower[c] = char(tolower(c));
  std::vector<const char*> text_of(rows.size());
  std::vector<uint32> start(rows.size()), length(rows.size());
  std::vector<uint32> texts;
  texts.reserve(rows.size());
  size_t total = 0;
  for (size_t i = 0; i < rows.size(); i++) {
    text_of[i] = ColumnText(rows[i], id, smart);
    if (text_of[i] == nullptr) {
      rows[i]->rang_tri = -1;
      continue;
    }
    length[i] = uint32(strlen(text_of[i]));
    start[i] = uint32(total);
    total += length[i];
    texts.push_back(uint32(i));
  }
  std::string folded(total, '\0');
  for (uint32 i : texts) {
    char* to = &folded[start[i]];
    const unsigned char* from = reinterpret_cast<const unsigned char*>(text_of[i]);
    for (uint32 k = 0; k < length[i]; k++)
      to[k] = lower[from[k]];
  }
  auto compare = [&](uint32 a, uint32 b) {
    int c = memcmp(folded.data() + start[a], folded.data() + start[b], std::min(length[a], length[b]));
    if (c != 0)
      return c;
    return length[a] < length[b] ? -1 : (length[a] > length[b] ? 1 : 0);
  };
  std::sort(texts.begin(), texts.end(), [&](uint32 a, uint32 b) { return compare(a, b) < 0; });
  int32 rank = 0;
  for (size_t k = 0; k < texts.size(); k++) {
    if (k > 0 && compare(texts[k - 1], texts[k]) != 0)
      rank++;
    rows[texts[k]]->rang_tri = rank;
  }
}

}  // namespace

qv_list_key ParlecMultiList::sort_key(uint32 id)
{
  switch (id) {
    case 0: return StatusKey;
    case 1: return EnclosuresKey;
    case 2: return PriorityKey;
    case 3: return DirectionKey;
    case 6: return WhenKey;
    case 8: return SizeKey;
    case 4: case 5: case 7: case 9: {
      std::vector<ParlecMultiListItem*> rows;
      for (QVListItem* row = QVListView::FullItemAt(0); row != nullptr; row = row->CollapsedTraverse(true))
        rows.push_back(static_cast<ParlecMultiListItem*>(row));
      RankTexts(rows, id);
      return RankKey;
    }
    default: return nullptr;
  }
}

void ParlecMultiList::sort_by_column(ParlecMultiListColumn* column)
{
  const int32 previous_index = PreviousSelectedColumn();
  QVListColumn* previous = previous_index >= 0 ? ColumnAt(previous_index) : nullptr;
  const uint32 id = column->ID();
  // The selected message stays selected whatever the rows become: the
  // trees are rebuilt from the same rows, which keep no selection of their
  // own once the list is emptied.
  QVListItem* current = ItemAt(CurrentSelection());
  bool rebuilt = false;
  if (previous != nullptr && previous != column && ((id == 10) != (previous->ID() == 10))) {
    rebuilt = true;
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
    // By keys read once per row: the same order as the column's
    // comparison, without reaching two rows at each comparison.
    qv_list_key key = sort_key(id);
    if (key != nullptr)
      SortItemsByKey(key, column->SortOrder(), false, true);
  } else if (id == 10) {
    thread_liste();
    rebuilt = true;
  }
  if (rebuilt && current != nullptr && ItemAt(CurrentSelection()) != current) {
    int32 index = 0;
    for (QVListItem* row = FirstItem(); row != nullptr; row = row->CollapsedTraverse(false), index++) {
      if (row == current) {
        Select(index, true);
        JumpToSelected();
        break;
      }
    }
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
