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

// Segment trees answering, over a range of key ranks, the rank whose first
// original position is smallest and the rank whose last position is
// largest. Positions are distinct, so the answer is unique; the trees take
// four integers per rank, so a long chain sorts without large allocations.
class RankRanges {
public:
  RankRanges(const std::vector<int32>& first, const std::vector<int32>& last)
      : fFirst(first), fLast(last)
  {
    const int32 n = int32(first.size());
    fSize = 1;
    while (fSize < n) fSize <<= 1;
    fMin.assign(2 * size_t(fSize), -1);
    fMax.assign(2 * size_t(fSize), -1);
    for (int32 i = 0; i < n; i++) fMin[fSize + i] = fMax[fSize + i] = i;
    for (int32 i = fSize - 1; i >= 1; i--) {
      fMin[i] = EarlierOf(fMin[2 * i], fMin[2 * i + 1]);
      fMax[i] = LaterOf(fMax[2 * i], fMax[2 * i + 1]);
    }
  }

  // -1 for an empty range.
  int32 Earliest(int32 lo, int32 hi) const
  {
    return Query(fMin, lo, hi, [this](int32 a, int32 b) { return EarlierOf(a, b); });
  }

  int32 Latest(int32 lo, int32 hi) const
  {
    return Query(fMax, lo, hi, [this](int32 a, int32 b) { return LaterOf(a, b); });
  }

  // The earliest (or latest) rank of [lo, hi] other than `skip`.
  int32 EarliestOther(int32 lo, int32 hi, int32 skip) const
  {
    return EarlierOf(Earliest(lo, skip - 1), Earliest(skip + 1, hi));
  }

  int32 LatestOther(int32 lo, int32 hi, int32 skip) const
  {
    return LaterOf(Latest(lo, skip - 1), Latest(skip + 1, hi));
  }

private:
  // The pick of the ranks in [lo, hi], read from the tree's nodes that
  // cover the range.
  template <class Pick>
  int32 Query(const std::vector<int32>& tree, int32 lo, int32 hi, Pick pick) const
  {
    int32 best = -1;
    if (lo > hi) return best;
    for (int32 l = lo + fSize, r = hi + fSize + 1; l < r; l >>= 1, r >>= 1) {
      if (l & 1) best = pick(best, tree[l++]);
      if (r & 1) best = pick(best, tree[--r]);
    }
    return best;
  }

  int32 EarlierOf(int32 a, int32 b) const
  {
    if (a < 0) return b;
    if (b < 0) return a;
    return fFirst[a] <= fFirst[b] ? a : b;
  }

  int32 LaterOf(int32 a, int32 b) const
  {
    if (a < 0) return b;
    if (b < 0) return a;
    return fLast[a] >= fLast[b] ? a : b;
  }

  const std::vector<int32>& fFirst;
  const std::vector<int32>& fLast;
  int32 fSize = 1;
  std::vector<int32> fMin;
  std::vector<int32> fMax;
};

// The chain in the order described above; compareAt(a, b) compares the
// items at chain positions a and b. Answers the new head.
template <class CompareAt>
QVListItem* OrderChain(const std::vector<QVListItem*>& chain, CompareAt compareAt)
{
  const int32 n = int32(chain.size());
  if (n == 0) return nullptr;
  QVListItem* first = chain[0];
  if (n < 2) return first;

  // Ranks of the keys; positions of equal items stay in chain order.
  std::vector<int32> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) {
    return compareAt(a, b) < 0;
  });
  std::vector<int32> runStart{0};
  for (int32 k = 1; k < n; k++)
    if (compareAt(order[k - 1], order[k]) != 0) runStart.push_back(k);
  const int32 runs = int32(runStart.size());
  if (runs == 1) return first;  // all equal: the chain keeps its order
  runStart.push_back(n);
  std::vector<int32> firstPos(runs), lastPos(runs);
  for (int32 r = 0; r < runs; r++) {
    // Within a run, the positions ascend (the sort is stable).
    firstPos[r] = order[runStart[r]];
    lastPos[r] = order[runStart[r + 1] - 1];
  }

  // Follow the recursion on rank intervals. With no two items equal, every
  // run is a single item and none needs reversing.
  std::vector<uint8> reversed(runs, 0);
  if (runs < n) {
    RankRanges ranges(firstPos, lastPos);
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

std::vector<QVListItem*> ChainFrom(QVListItem* first)
{
  std::vector<QVListItem*> chain;
  for (QVListItem* item = first; item != nullptr; item = item->NextItem()) chain.push_back(item);
  return chain;
}

// Sorts the chain from `first` with sortChain and, when recursive, every
// chain of children below it; answers the new head.
template <class SortChainOf>
QVListItem* SortTree(QVListItem* first, bool recursive, SortChainOf sortChain)
{
  QVListItem* head = sortChain(first);
  if (!recursive) return head;
  // Every chain of children that exists, deepest trees included, without
  // recursing.
  std::vector<QVListItem*> chains{head};
  while (!chains.empty()) {
    QVListItem* chain = chains.back();
    chains.pop_back();
    for (QVListItem* item = chain; item != nullptr; item = item->NextItem()) {
      if (!item->ChildItemPresent()) continue;
      QVListItem* children = sortChain(item->ChildItem());
      item->SetChildItem(children);
      chains.push_back(children);
    }
  }
  return head;
}

// Sorts a chain by the items' keys, each read once.
QVListItem* SortChainByKey(QVListItem* first, qv_list_key key, bool flag)
{
  if (first == nullptr || key == nullptr) return first;
  std::vector<QVListItem*> chain = ChainFrom(first);
  std::vector<int64> keys(chain.size());
  for (size_t i = 0; i < chain.size(); i++) keys[i] = key(chain[i]);
  return OrderChain(chain, [&](int32 a, int32 b) {
    int32 c = keys[a] < keys[b] ? -1 : (keys[a] > keys[b] ? 1 : 0);
    return flag ? c : -c;
  });
}

}  // namespace

QVListItem* QVListView::SortPrivateRecursiveRealSort(QVListItem* first, qv_list_compare compare,
                                                     bool flag)
{
  if (first == nullptr || compare == nullptr) return first;
  std::vector<QVListItem*> chain = ChainFrom(first);
  return OrderChain(chain, [&](int32 a, int32 b) { return compare(chain[a], chain[b], flag); });
}

QVListItem* QVListView::SortPrivateRecursiveSortChilds(QVListItem* first, qv_list_compare compare,
                                                       bool recursive, bool flag)
{
  return SortTree(first, recursive,
                  [&](QVListItem* chain) { return SortPrivateRecursiveRealSort(chain, compare, flag); });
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
  SortRootReal(
      compare == nullptr ? std::function<QVListItem*(QVListItem*)>()
                         : [&](QVListItem* first) { return SortPrivateRecursiveSortChilds(first, compare, recursive, flag); },
      redraw);
}

void QVListView::SortItemsByKey(qv_list_key key, bool flag, bool recursive, bool redraw)
{
  WindowTry window(this);
  SortRootReal(key == nullptr ? std::function<QVListItem*(QVListItem*)>()
                              : [&](QVListItem* first) {
                                  return SortTree(first, recursive, [&](QVListItem* chain) {
                                    return SortChainByKey(chain, key, flag);
                                  });
                                },
               redraw);
}

void QVListView::SortRootReal(const std::function<QVListItem*(QVListItem*)>& sortTree, bool redraw)
{
  SetWaitCursor();
  {
    ItemsGuard items(this);
    if (!items) {
      SetHandCursor();
      return;
    }
    QVListItem* current = ItemAt(CurrentSelection());
    if (CountItems() > 0 && sortTree) {
      fCache.FlushCache();
      fTopTail = nullptr;
      fRootItem->SetChildItem(sortTree(fRootItem->ChildItem()));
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
