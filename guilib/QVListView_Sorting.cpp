// Sorting the list view's sibling chains by a compare function.
//
// The order is that of a quicksort on the linked chain: the pivot is the
// earlier of the chain's first item and the first item that differs from
// it; the items that do not go after the pivot form the "before" list, the
// others the "after" list, each built by putting every item at its head, so
// each list holds its items in the reverse of their chain order; both lists
// are sorted the same way and joined. That sort is not stable: a run of
// equal items ends in its chain order or reversed, and on a chain already in
// order it needs about n * n / 2 compares and a recursion as deep as the
// chain is long.
//
// The same result is reached here in about n log n: every chain of that
// recursion holds exactly the items whose keys lie in one interval of the
// sorted keys, in their original order when its depth is even and reversed
// when odd. So the recursion is followed on intervals of key ranks, with the
// first item of a chain and the first one that differs found by range
// queries over the first and last original position of each key, and each
// run of equal items is laid out by the parity of the depth at which its
// interval stands alone.
#include <algorithm>
#include <numeric>
#include <vector>

#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVListViewPrivate.h"

namespace {

// Sparse tables answering, over a range of key ranks, the rank whose first
// original position is smallest and the rank whose last position is
// largest.
class RankRanges {
public:
  RankRanges(const std::vector<int32>& first, const std::vector<int32>& last)
      : fFirst(first), fLast(last)
  {
    const int32 n = int32(first.size());
    fLog.assign(n + 1, 0);
    for (int32 i = 2; i <= n; i++) fLog[i] = fLog[i / 2] + 1;
    int32 levels = fLog[n] + 1;
    fMin.assign(levels, std::vector<int32>(n));
    fMax.assign(levels, std::vector<int32>(n));
    std::iota(fMin[0].begin(), fMin[0].end(), 0);
    std::iota(fMax[0].begin(), fMax[0].end(), 0);
    for (int32 j = 1; j < levels; j++) {
      for (int32 i = 0; i + (1 << j) <= n; i++) {
        int32 a = fMin[j - 1][i], b = fMin[j - 1][i + (1 << (j - 1))];
        fMin[j][i] = fFirst[a] <= fFirst[b] ? a : b;
        a = fMax[j - 1][i], b = fMax[j - 1][i + (1 << (j - 1))];
        fMax[j][i] = fLast[a] >= fLast[b] ? a : b;
      }
    }
  }

  // -1 for an empty range.
  int32 Earliest(int32 lo, int32 hi) const
  {
    if (lo > hi) return -1;
    int32 j = fLog[hi - lo + 1];
    int32 a = fMin[j][lo], b = fMin[j][hi - (1 << j) + 1];
    return fFirst[a] <= fFirst[b] ? a : b;
  }

  int32 Latest(int32 lo, int32 hi) const
  {
    if (lo > hi) return -1;
    int32 j = fLog[hi - lo + 1];
    int32 a = fMax[j][lo], b = fMax[j][hi - (1 << j) + 1];
    return fLast[a] >= fLast[b] ? a : b;
  }

  // The earliest (or latest) rank of [lo, hi] other than `skip`.
  int32 EarliestOther(int32 lo, int32 hi, int32 skip) const
  {
    int32 a = Earliest(lo, skip - 1), b = Earliest(skip + 1, hi);
    if (a < 0) return b;
    if (b < 0) return a;
    return fFirst[a] <= fFirst[b] ? a : b;
  }

  int32 LatestOther(int32 lo, int32 hi, int32 skip) const
  {
    int32 a = Latest(lo, skip - 1), b = Latest(skip + 1, hi);
    if (a < 0) return b;
    if (b < 0) return a;
    return fLast[a] >= fLast[b] ? a : b;
  }

private:
  const std::vector<int32>& fFirst;
  const std::vector<int32>& fLast;
  std::vector<int32> fLog;
  std::vector<std::vector<int32>> fMin;
  std::vector<std::vector<int32>> fMax;
};

}  // namespace

QVListItem* QVListView::SortPrivateRecursiveRealSort(QVListItem* first, qv_list_compare compare,
                                                     bool flag)
{
  if (first == nullptr || compare == nullptr) return first;
  std::vector<QVListItem*> chain;
  for (QVListItem* item = first; item != nullptr; item = item->NextItem()) chain.push_back(item);
  const int32 n = int32(chain.size());
  if (n < 2) return first;

  // Ranks of the keys; positions of equal items stay in chain order.
  std::vector<int32> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) {
    return compare(chain[a], chain[b], flag) < 0;
  });
  std::vector<int32> runStart{0};
  for (int32 k = 1; k < n; k++)
    if (compare(chain[order[k - 1]], chain[order[k]], flag) != 0) runStart.push_back(k);
  const int32 runs = int32(runStart.size());
  if (runs == 1) return first;  // all equal: the chain keeps its order
  runStart.push_back(n);
  std::vector<int32> firstPos(runs), lastPos(runs);
  for (int32 r = 0; r < runs; r++) {
    // Within a run, the positions ascend (the sort is stable).
    firstPos[r] = order[runStart[r]];
    lastPos[r] = order[runStart[r + 1] - 1];
  }

  // Follow the recursion on rank intervals.
  RankRanges ranges(firstPos, lastPos);
  std::vector<uint8> reversed(runs, 0);
  struct Interval {
    int32 lo, hi, depth;
  };
  std::vector<Interval> pending{{0, runs - 1, 0}};
  while (!pending.empty()) {
    Interval at = pending.back();
    pending.pop_back();
    if (at.lo == at.hi) {
      reversed[at.lo] = uint8(at.depth & 1);
      continue;
    }
    int32 head, other;
    if ((at.depth & 1) == 0) {
      head = ranges.Earliest(at.lo, at.hi);
      other = ranges.EarliestOther(at.lo, at.hi, head);
    } else {
      head = ranges.Latest(at.lo, at.hi);
      other = ranges.LatestOther(at.lo, at.hi, head);
    }
    int32 pivot = std::min(head, other);
    pending.push_back({at.lo, pivot, at.depth + 1});
    pending.push_back({pivot + 1, at.hi, at.depth + 1});
  }

  // Relink in the final order.
  QVListItem* newHead = nullptr;
  QVListItem* previous = nullptr;
  auto append = [&](QVListItem* item) {
    item->SetPreviousItem(previous);
    if (previous != nullptr)
      previous->SetNextItem(item);
    else
      newHead = item;
    previous = item;
  };
  for (int32 r = 0; r < runs; r++) {
    if (reversed[r])
      for (int32 k = runStart[r + 1] - 1; k >= runStart[r]; k--) append(chain[order[k]]);
    else
      for (int32 k = runStart[r]; k < runStart[r + 1]; k++) append(chain[order[k]]);
  }
  previous->SetNextItem(nullptr);
  return newHead;
}

QVListItem* QVListView::SortPrivateRecursiveSortChilds(QVListItem* first, qv_list_compare compare,
                                                       bool recursive, bool flag)
{
  QVListItem* head = SortPrivateRecursiveRealSort(first, compare, flag);
  if (!recursive) return head;
  // Every chain of children that exists, deepest trees included, without
  // recursing.
  std::vector<QVListItem*> chains{head};
  while (!chains.empty()) {
    QVListItem* chain = chains.back();
    chains.pop_back();
    for (QVListItem* item = chain; item != nullptr; item = item->NextItem()) {
      if (!item->ChildItemPresent()) continue;
      QVListItem* children = SortPrivateRecursiveRealSort(item->ChildItem(), compare, flag);
      item->SetChildItem(children);
      chains.push_back(children);
    }
  }
  return head;
}

void QVListView::ReselectAfterSort(QVListItem* current)
{
  if (current == nullptr) return;
  int32 i = 0;
  for (QVListItem* item = FirstItem(); item != nullptr; item = item->CollapsedTraverse(false), i++) {
    if (item == current) {
      Select(i, true);
      return;
    }
  }
}

void QVListView::Sort(int32 column)
{
  if (column == -1) column = SelectedColumn();
  QVListColumn* at = column >= 0 ? ColumnAt(column) : nullptr;
  if (at != nullptr) at->Sort();
}

void QVListView::SortItems(qv_list_compare compare, bool flag, bool recursive, bool redraw)
{
  WindowTry window(this);
  SortItemsReal(compare, flag, recursive, redraw);
}

void QVListView::SortItemsReal(qv_list_compare compare, bool flag, bool recursive, bool redraw)
{
  SetWaitCursor();
  {
    ItemsGuard items(this);
    if (!items) {
      SetHandCursor();
      return;
    }
    QVListItem* current = ItemAt(CurrentSelection());
    if (CountItems() > 0 && compare != nullptr) {
      fCache.FlushCache();
      fTopTail = nullptr;
      fRootItem->SetChildItem(
          SortPrivateRecursiveSortChilds(fRootItem->ChildItem(), compare, recursive, flag));
      fCache.FlushCache();
      if (redraw) RedrawSelf();
    }
    ReselectAfterSort(current);
    JumpToSelected();
  }
  SetHandCursor();
}

void QVListView::SortChildItems(QVListItem* parent, qv_list_compare compare, bool flag,
                                bool recursive, bool redraw)
{
  WindowTry window(this);
  SortChildItemsReal(parent, compare, flag, recursive, redraw);
}

void QVListView::SortChildItemsReal(QVListItem* parent, qv_list_compare compare, bool flag,
                                    bool recursive, bool redraw)
{
  ItemsGuard items(this);
  if (!items) return;
  QVListItem* current = ItemAt(CurrentSelection());
  if (CountItems() > 0 && parent != nullptr && parent->ChildItemPresent() && compare != nullptr) {
    fCache.FlushCache();
    parent->SetChildItem(
        SortPrivateRecursiveSortChilds(parent->ChildItem(), compare, recursive, flag));
    fCache.FlushCache();
    if (redraw) RedrawSelf();
  }
  ReselectAfterSort(current);
  JumpToSelected();
}
