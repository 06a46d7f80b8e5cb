// The list item: sibling-chain operations, traversal in visible and
// whole-tree order, destruction by the owning list view's rules, the row's
// background, tree lines and sign, the sign press and the collapse menu.
#include "QVListItem.h"

#include <cstdlib>
#include <vector>

#include "Message.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "QVControl.h"
#include "QVIconManager.h"
#include "QVListColumn.h"
#include "QVListView.h"

// Links items into a tree through fFirstChild, fNext, fPrevious and fSuperItem, and walks, draws
// and edits that tree. Adding and removing only relink items; freeing is left to the destructor,
// whose reach depends on the view's root and delete mode. fLevel is stored in each item rather
// than worked out, and both drawing and sign hits rely on it, so it must be refreshed when items
// change depth, by RelevelChain or a CollapsedTraverseSet walk. Opening and closing rows from the
// mouse or the menu goes through the list view's Collapse.
QVListItem::QVListItem() {}

// Each item is cut from its siblings before it is deleted, so its destructor finds no fNext to
// follow and the chain is freed by this loop, not by recursion along it.
void QVListItem::DestroyChain(QVListItem* first)
{
  while (first != nullptr) {
    QVListItem* next = first->fNext;
    first->fNext = nullptr;
    first->fPrevious = nullptr;
    delete first;
    first = next;
  }
}

// While the root still has children, deleting an item that has a view frees that item alone and
// leaves its neighbours' links as they are, so it must be taken out of its chain first.
QVListItem::~QVListItem()
{
  if (fListView == nullptr) {
    // Nobody else can reach the children of a free item any more.
    QVListItem* child = fFirstChild;
    fFirstChild = nullptr;
    DestroyChain(child);
    return;
  }
  QVListItem* root = fListView->RootItem();
  bool rootEmpty = root == nullptr || root->fFirstChild == nullptr;
  if (this == root || (rootEmpty && fListView->ListDeleteMode() == 0)) {
    QVListItem* child = fFirstChild;
    // For the root, clearing this first makes rootEmpty true in the destructors that follow, which
    // in delete mode 0 lets them free their own children in turn.
    fFirstChild = nullptr;
    DestroyChain(child);
  }
  QVListItem* next = fNext;
  fNext = nullptr;
  fPrevious = nullptr;
  if (this != root && rootEmpty) DestroyChain(next);
}

void QVListItem::SetCollapsable(bool collapsable)
{
  fCollapsable = collapsable;
  fSignImage = collapsable ? QVIconManager::GetIcon("Collapse", QV_ICON_NORMAL) : nullptr;
}

void QVListItem::SetCollapsed(bool collapsed)
{
  fCollapsed = collapsed;
  // The normal icon stands for a closed row and the selected one for an open row.
  fSignImage =
      QVIconManager::GetIcon("Collapse", collapsed ? QV_ICON_NORMAL : QV_ICON_SELECTED);
}

// Not a plain read: it also sets fChildrenRequested. Code such as RelevelChain and CollapseSubtree
// reads fFirstChild directly and leaves that flag alone.
QVListItem* QVListItem::ChildItem()
{
  fChildrenRequested = true;
  return fFirstChild;
}

int32 QVListItem::GetLeftOffset()
{
  if (fListView == nullptr || !fListView->HasDepth()) return 2;
  // Leaves room for the sign's slot at the item's own level: level 1 with an indent of 16 gives
  // 34.
  return (fLevel + 1) * fIndentWidth + 2;
}

void QVListItem::SetSelect(bool selected)
{
  fSelected = selected;
  if (selected && fListView != nullptr) fListView->NoteFlagged();
}

bool QVListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 /*clicks*/)
{
  // Stored before any return, because MouseHold measures its drag distance from here and OpenMenu
  // places the menu by it.
  fClickPoint = where;
  if (fListView == nullptr) return false;
  if (!fCollapsable) return true;
  int32 offset = 0;
  // With more than three columns, the tree starts after the visible columns that come before the
  // first threaded one; otherwise the offset stays 0.
  if (fListView->CountColumns() > 3) {
    for (int32 i = 0; i < fListView->CountColumns(); i++) {
      QVListColumn* column = fListView->ColumnAt(i);
      if (column == nullptr || column->IsHidden()) continue;
      if (column->IsThreaded()) break;
      offset += column->Width();
    }
  }
  int32 left = 2 + offset;
  // Both ends are excluded: at level 1, indent 16 and no offset, x from 19 to 33 hits the sign.
  if (where.x > fLevel * fIndentWidth + left && where.x < (fLevel + 1) * fIndentWidth + left) {
    fListView->Collapse(this, !fCollapsed, true);
    return false;
  }
  if ((buttons & 2) == 0) return true;
  OpenMenu();
  return false;
}

// Needs a list view; MouseDown has checked for one before calling. The menu owns its items, so
// they go with it on return.
void QVListItem::OpenMenu()
{
  BPopUpMenu menu("ItemMenu", false, false);
  menu.AddItem(new BMenuItem("Collapse", nullptr));
  menu.AddItem(new BMenuItem("Expand", nullptr));
  menu.AddSeparatorItem();
  menu.AddItem(new BMenuItem("Collapse all", nullptr));
  menu.AddItem(new BMenuItem("Expand all", nullptr));
  // The view stays locked from here, through the menu's run, to the Unlock at the end, so a return
  // added between them must unlock too.
  if (!fListView->Lock()) return;
  QVPoint<int32> corner = fListView->ItemRect(this).LeftTop();
  QVPoint<int32> at = fListView->ConvertToScreen(fListView->ConvertToListView(
      QVPoint<int32>(corner.x + fClickPoint.x, corner.y + fClickPoint.y)));
  BMenuItem* chosen = menu.Go(BPoint(float(at.x), float(at.y)), false, true);
  // The separator counts as index 2, which puts the last two entries at 3 and 4. A dismissed menu
  // gives -1 and matches nothing.
  int32 index = chosen != nullptr ? menu.IndexOf(chosen) : -1;
  if (index == 0 && !fCollapsed && fCollapsable) fListView->Collapse(this, true, true);
  if (index == 1 && fCollapsed && fCollapsable) fListView->Collapse(this, false, true);
  // "Collapse all" and "Expand all" act on the row and every row below it.
  if (index == 3 || index == 4) {
    CollapseSubtree(this, index == 3);
    // CollapseSubtree passes false as Collapse's last argument, and the view is redrawn once here
    // for the whole subtree.
    fListView->RedrawSelf();
  }
  fListView->Unlock();
}

void QVListItem::CollapseSubtree(QVListItem* item, bool collapse)
{
  // Inner rows close before their parent and open after it, so that each
  // change is made on rows the list shows.
  if (!collapse && item->fCollapsable && item->fCollapsed) fListView->Collapse(item, false, false);
  for (QVListItem* child = item->fFirstChild; child != nullptr; child = child->fNext)
    CollapseSubtree(child, collapse);
  if (collapse && item->fCollapsable && !item->fCollapsed) fListView->Collapse(item, true, false);
}

void QVListItem::MouseHold(QVPoint<int32> where, uint32 /*buttons*/)
{
  // A move of one pixel on either axis is still a click; two pixels on one axis are enough to
  // start a drag.
  if (std::abs(where.x - fClickPoint.x) <= 1 && std::abs(where.y - fClickPoint.y) <= 1) return;
  if (fListView == nullptr) return;
  // The platform drags a copy, so the message goes when the call returns.
  BMessage message;
  fListView->DraggingRequested(where, &message);
}

void QVListItem::MouseUp(QVPoint<int32> /*where*/) {}

// A negative index appends, and one past the end does too. The item's old links are overwritten,
// so it must not be in another chain. Its view and level are not set here.
bool QVListItem::AddChildItem(QVListItem* item, int32 index)
{
  if (fFirstChild == nullptr) {
    item->fNext = nullptr;
    item->fPrevious = nullptr;
    fFirstChild = item;
  } else if (index == 0) {
    item->fPrevious = nullptr;
    item->fNext = fFirstChild;
    fFirstChild->fPrevious = item;
    fFirstChild = item;
  } else if (index > 0) {
    QVListItem* at = fFirstChild;
    // With children A, B, C and index 2, this stops at B and the item goes in before C.
    for (int32 i = 1; i < index && at->fNext != nullptr; i++) at = at->fNext;
    item->fPrevious = at;
    item->fNext = at->fNext;
    if (at->fNext != nullptr) at->fNext->fPrevious = item;
    at->fNext = item;
  } else {
    QVListItem* last = fFirstChild;
    while (last->fNext != nullptr) last = last->fNext;
    last->fNext = item;
    item->fPrevious = last;
    item->fNext = nullptr;
  }
  item->fSuperItem = this;
  if (!fCollapsable) SetCollapsable(true);
  return true;
}

// Puts the item between this one and all its present children, which become the item's own. The
// item must come without children, since its fFirstChild is overwritten. Without children here,
// nothing changes and the result is false.
bool QVListItem::InsertChildItem(QVListItem* item)
{
  if (item == nullptr || fFirstChild == nullptr) return false;
  item->fFirstChild = fFirstChild;
  for (QVListItem* child = fFirstChild; child != nullptr; child = child->fNext)
    child->fSuperItem = item;
  fFirstChild = item;
  item->fNext = nullptr;
  item->fPrevious = nullptr;
  item->fSuperItem = this;
  return true;
}

void QVListItem::RelevelChain(QVListItem* first, int32 level)
{
  // An explicit stack: trees may be deep.
  struct Pending {
    QVListItem* first;
    int32 level;
  };
  std::vector<Pending> stack{{first, level}};
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    for (QVListItem* item = p.first; item != nullptr; item = item->fNext) {
      item->fLevel = p.level;
      // The level travels with each entry, so the order in which chains are popped does not
      // matter.
      if (item->fFirstChild != nullptr) stack.push_back({item->fFirstChild, p.level + 1});
    }
  }
}

// Finds direct children only and deletes nothing. In delete mode 1 the item's children move up
// into its place; otherwise its subtree stays attached to it. For A, X(P, Q), B, removing X in
// mode 1 leaves A, P, Q, B.
bool QVListItem::RemoveChildItem(QVListItem* item)
{
  if (fFirstChild == nullptr || item == nullptr) return false;
  QVListItem* at = fFirstChild;
  while (at != nullptr && at != item) at = at->fNext;
  if (at == nullptr) return false;
  QVListItem* children = nullptr;
  if (fListView != nullptr && fListView->ListDeleteMode() == 1) children = item->ChildItem();
  QVListItem* previous = item->fPrevious;
  QVListItem* next = item->fNext;
  if (children == nullptr) {
    if (previous != nullptr)
      previous->fNext = next;
    else
      fFirstChild = next;
    if (next != nullptr) next->fPrevious = previous;
    item->fNext = nullptr;
    item->fPrevious = nullptr;
    return true;
  }
  // The children, with their subtrees, take the item's place one level up.
  if (previous != nullptr)
    previous->fNext = children;
  else
    fFirstChild = children;
  children->fPrevious = previous;
  // Must come before the loop below, which reads the new levels to decide whether a child gets a
  // super item.
  RelevelChain(children, fLevel + 1);
  QVListItem* last = children;
  for (QVListItem* child = children; child != nullptr; child = child->fNext) {
    child->fSuperItem = child->fLevel == 0 ? nullptr : this;
    last = child;
  }
  // Joined only now, because the loop above finds the last lifted child by the end of its chain.
  last->fNext = next;
  if (next != nullptr) next->fPrevious = last;
  item->fNext = nullptr;
  item->fPrevious = nullptr;
  item->fSuperItem = nullptr;
  // The lifted children belong to this item now; a link left here could let the removed item's
  // destructor free them.
  item->fFirstChild = nullptr;
  return true;
}

// A negative index takes the last child, and one past the end gives null. The item keeps its
// subtree in either delete mode.
QVListItem* QVListItem::RemoveChildItem(int32 index)
{
  if (fFirstChild == nullptr) return nullptr;
  QVListItem* item = fFirstChild;
  if (index < 0) {
    while (item->fNext != nullptr) item = item->fNext;
  } else {
    for (int32 i = 0; i < index && item != nullptr; i++) item = item->fNext;
    if (item == nullptr) return nullptr;
  }
  if (item->fPrevious != nullptr)
    item->fPrevious->fNext = item->fNext;
  else
    fFirstChild = item->fNext;
  if (item->fNext != nullptr) item->fNext->fPrevious = item->fPrevious;
  item->fNext = nullptr;
  item->fPrevious = nullptr;
  return item;
}

void QVListItem::DrawBackground(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                int32 flags)
{
  // The cursor colour wins when a row is both under the cursor and marked.
  if ((flags & 1) != 0)
    target->SetHighPen(QV_PEN_TEXT_BG_CURSOR);
  else if ((flags & 2) != 0)
    target->SetHighPen(QV_PEN_TEXT_BG_MARKED);
  else
    target->SetHighPen(QV_PEN_BG_LIST);
  target->FillRect(cell, origin, QVRect<int32>(0, 0, 0, 0), 0);
}

void QVListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                          QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  if (fListView == nullptr || !fListView->HasDepth() || column == nullptr) return;
  target->SetHighPen(QV_PEN_HALFDARK);
  auto line = [target](int32 x1, int32 y1, int32 x2, int32 y2) {
    target->StrokeLine(QVPoint<int32>(x1, y1), QVPoint<int32>(x2, y2), 0);
  };
  const int32 L = cell.left + 2, T = cell.top, B = cell.bottom;
  const int32 i = fIndentWidth, h = i / 2;
  const QVPoint<int32> sign = SignSize();
  // For a cell height of 19, an indent of 16 and the 9 by 9 sign, vm is 5, hm is 3 and m is T + 9.
  // x0 is the left edge of this level's slot.
  const int32 vm = ((B - T) - sign.y) / 2, hm = (i - sign.x) / 2;
  const int32 x0 = L + fLevel * i, m = T + sign.y / 2 + vm;
  if (!fCollapsable) {
    line(x0 + h, T, x0 + h, m);
    line(x0 + h, m, x0 + i + hm - 1, m);
    if (fNext != nullptr) line(x0 + h, m, x0 + h, B);
    QVListItem* a = this;
    // Walks up from the item itself, one level per step, and draws a full-height line wherever an
    // ancestor still has a sibling to come further down.
    for (int32 k = fLevel; k >= 0; k--, a = a != nullptr ? a->fSuperItem : nullptr)
      if (a != nullptr && a->fNext != nullptr) line(L + k * i + h, T, L + k * i + h, B);
    if (ChildItem() != nullptr) line(x0 + i + h, T + vm + sign.y, x0 + i + h, B);
    return;
  }
  if (fSignImage != nullptr) target->DrawRaster(fSignImage, QVPoint<int32>(x0 + hm, T + vm));
  if (!fCollapsed && fFirstChild != nullptr) line(x0 + i + h, m, x0 + i + h, B);
  line(x0 + h + sign.x / 2, m, x0 + i + h, m);
  // Starts at the super item, because this item's own line has to break around the sign and is
  // drawn in two parts below.
  QVListItem* a = fSuperItem;
  for (int32 k = fLevel - 1; k >= 0; k--, a = a != nullptr ? a->fSuperItem : nullptr)
    if (a != nullptr && a->fNext != nullptr) line(L + k * i + h, T, L + k * i + h, B);
  if (fNext != nullptr) line(x0 + h, T + vm + sign.y, x0 + h, B);
  line(x0 + h, T, x0 + h, T + vm - 1);
}

void QVListItem::RenderSetup(QVControl* /*target*/) {}

const char* QVListItem::GadgetType() { return "ListItem"; }

// Both getters return the same image, since SetCollapsed has already swapped it to suit the state.
QVRaster* QVListItem::ExpandedSign() { return fSignImage; }

QVRaster* QVListItem::CollapsedSign() { return fSignImage; }

// DrawItem centres the sign and ends the tree lines by this size, so it has to match the icon
// drawn.
QVPoint<int32> QVListItem::SignSize() { return QVPoint<int32>(9, 9); }

// Goes to the first child if Descends allows it, otherwise to the next sibling of the item or of
// its nearest ancestor that has one. In A(P, Q), B, the step from Q leads to B. Null ends the
// walk.
QVListItem* QVListItem::CollapsedTraverse(bool full)
{
  if (Descends(full)) {
    QVListItem* child = ChildItem();
    if (child != nullptr) return child;
  }
  for (QVListItem* item = this; item != nullptr; item = item->fSuperItem)
    if (item->fNext != nullptr) return item->fNext;
  return nullptr;
}

QVListItem* QVListItem::CollapsedTraverse(int32& depth, bool full)
{
  if (Descends(full)) {
    QVListItem* child = ChildItem();
    if (child != nullptr) {
      depth++;
      return child;
    }
  }
  if (fNext != nullptr) return fNext;
  for (QVListItem* item = fSuperItem; item != nullptr; item = item->fSuperItem) {
    // One less for each ancestor climbed: from Q at depth 1 to B gives 0. When the walk ends,
    // depth has dropped by the full number of ancestors.
    depth--;
    if (item->fNext != nullptr) return item->fNext;
  }
  return nullptr;
}

QVListItem* QVListItem::CollapsedTraverse(bool backward, bool full)
{
  if (!backward) return CollapsedTraverse(false);
  // Going back, a first child is preceded by its super item; any other item is preceded by the
  // last row at the bottom of its previous sibling's subtree, as far as Descends allows.
  if (fPrevious == nullptr) return fSuperItem;
  QVListItem* item = fPrevious;
  for (;;) {
    if (!item->Descends(full)) break;
    QVListItem* child = item->ChildItem();
    if (child == nullptr) break;
    while (child->fNext != nullptr) child = child->fNext;
    item = child;
  }
  return item;
}

// Stamps this item before stepping, because the step changes depth to suit the item returned. On
// entry depth must be this item's own level; a loop that passes the same variable on then sets the
// view and level of each item it visits.
QVListItem* QVListItem::CollapsedTraverseSet(QVListView* view, int32& depth, bool full)
{
  fListView = view;
  fLevel = depth;
  return CollapsedTraverse(depth, full);
}
