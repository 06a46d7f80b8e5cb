// The list view's keyboard and mouse: moving the current row and the
// selection with keys and presses, invoking, expanding and collapsing rows,
// and resizing, moving, sorting and hiding columns through the column bar,
// with the resize pointer over column borders.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "AppDefs.h"
#include "Application.h"
#include "Cursor.h"
#include "View.h"
#include "Window.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "QVColumnBar.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVListViewPrivate.h"

namespace {

// Set once the pointer has been over any list's column bar: from then on a
// move elsewhere over a list gives the pointer back its standard shape.
std::atomic<bool> sCursorSet{false};

constexpr uint32 kShift = 0x1;
constexpr uint32 kCommand = 0x2;
constexpr uint32 kControl = 0x4;

// The modifier keys held when the press being handled was made, as its
// message carries them. modifiers() tells the keys held now: a window that
// reads the press late (its thread busy) would find Shift or Ctrl already
// let go and take a Shift-click for a plain one.
uint32 PressModifiers(QVContainer* container)
{
  BWindow* window = container != nullptr ? container->Window() : nullptr;
  BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
  int32 held = 0;
  if (message != nullptr && message->FindInt32("modifiers", &held) == B_OK) return uint32(held);
  return modifiers();
}

}  // namespace

// The resize pointer: 16 x 16, one bit deep, hot spot at row 7, column 7;
// 32 bytes of colour bits (1 black) and then 32 bytes of mask bits (1
// drawn), two bytes a row.
const uint8 QVListView::kResizeCursor[68] = {
    16, 1, 7, 7,
    // colour
    0x00, 0x00, 0x00, 0x00, 0x03, 0x80, 0x42, 0x84, 0x62, 0x8C, 0x52, 0x94, 0x4A, 0xA4, 0x46, 0xC4,
    0x4A, 0xA4, 0x52, 0x94, 0x62, 0x8C, 0x42, 0x84, 0x03, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // mask
    0x00, 0x00, 0x00, 0x00, 0x03, 0x80, 0x43, 0x84, 0x63, 0x8C, 0x73, 0x9C, 0x7B, 0xBC, 0x7F, 0xFC,
    0x7B, 0xBC, 0x73, 0x9C, 0x63, 0x8C, 0x43, 0x84, 0x03, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

void QVListView::SetResizeCursor()
{
  if (be_app != nullptr) be_app->SetCursor(kResizeCursor);
}

void QVListView::SetStandardCursor()
{
  if (be_app != nullptr) be_app->SetCursor(B_HAND_CURSOR);
}

bool QVListView::CursorSet() { return sCursorSet.load(); }

// #pragma mark - column bar geometry

bool QVListView::InColumnBar(QVPoint<int32> point)
{
  const QVRect<int32> bar = fColumnBar->Frame();
  if (fColumnBarHidden || bar.bottom - bar.top <= 0) return false;
  return QVRect<int32>(bar.left, bar.top, bar.right, bar.bottom - 1).Contains(point);
}

int32 QVListView::ColumnX(int32 x)
{
  return x - CutFrame(Frame()).left + fScrollPosition.x;
}

int32 QVListView::ColumnStart(int32 index)
{
  int32 start = 0;
  for (int32 i = 0; i < index && i < fColumns.CountItems(); i++) {
    QVListColumn* column = fColumns.ItemAt(i);
    if (column != nullptr && !column->IsHidden()) start += column->Width();
  }
  return start;
}

int32 QVListView::ColumnBorderAt(int32 x)
{
  int32 start = 0;
  for (int32 i = 0; i < fColumns.CountItems(); i++) {
    QVListColumn* column = fColumns.ItemAt(i);
    if (column == nullptr || column->IsHidden()) continue;
    // A column without a width fills the bar; it has no border to drag.
    if (column->Width() < 1) return -1;
    const int32 end = start + column->Width();
    if (end - 4 < x && x < end + 4) return i;
    start = end;
  }
  return -1;
}

// #pragma mark - keys

bool QVListView::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  const char c = bytes != nullptr ? bytes[0] : 0;
  if ((modifiers & kCommand) != 0) {
    // A command key the list does not use (Ctrl+W, a menu's) goes on to
    // the window, whether the list is empty, disabled or not.
    if (c != 'a' && c != 'A') return QVControl::KeyDown(bytes, modifiers, key);
    if (!IsEnabled()) return true;
    if (!Lock()) return QVControl::KeyDown(bytes, modifiers, key);
    if (!LockItems()) {
      Unlock();
      return QVControl::KeyDown(bytes, modifiers, key);
    }
    // Select all and deselect all are the list's even with no rows.
    const bool used = true;
    if (fRootItem->ChildItemPresent()) {
      if ((modifiers & kShift) != 0)
        DeselectAll(true);
      else
        SelectAll(true);
    }
    UnlockItems();
    Unlock();
    return used || QVControl::KeyDown(bytes, modifiers, key);
  }
  if ((modifiers & kControl) != 0) return QVControl::KeyDown(bytes, modifiers, key);
  if (!IsEnabled() || !Lock()) return QVControl::KeyDown(bytes, modifiers, key);
  if (!LockItems()) {
    Unlock();
    return QVControl::KeyDown(bytes, modifiers, key);
  }
  bool used = false;
  if (fRootItem->ChildItemPresent()) used = ListKey(c, modifiers);
  UnlockItems();
  Unlock();
  return used || QVControl::KeyDown(bytes, modifiers, key);
}

bool QVListView::ListKey(char c, uint32 modifiers)
{
  static const char kTopRow[] = "1234567890-=\\";
  if (c != 0) {
    if (const char* at = std::strchr(kTopRow, c)) {
      Select(int32(at - kTopRow), true);
      return true;
    }
  }
  const int32 s = CurrentSelection();
  const int32 count = CountItems();
  QVListItem* row = s >= 0 ? ItemAt(s) : nullptr;
  auto step = [this](int32 n) {
    Select(n, false);
    JumpToSelected();
    SelectionChanged();
  };
  switch (c) {
    case B_RIGHT_ARROW:
      if (row != nullptr && row->Collapsable() && row->Collapsed()) Collapse(row, false, true);
      return true;
    case B_LEFT_ARROW:
      if (row != nullptr && row->Collapsable() && !row->Collapsed()) Collapse(row, true, true);
      return true;
    case B_SPACE:
      if (row != nullptr && row->Collapsable()) Collapse(row, !row->Collapsed(), true);
      return true;
    case B_ENTER:
      // Enter invokes a list that has a message to send; a list without
      // one leaves the key to the window's default button.
      if (Command() == 0) return false;
      if (fEventsEnabled) Invoke(nullptr);
      return true;
    case B_HOME:
      step(0);
      return true;
    case B_END:
      step(count - 1);
      return true;
    case B_PAGE_UP:
    case B_PAGE_DOWN: {
      const QVRect<int32> I = ItemsArea();
      const int32 first = IndexOfItem(fScrollPosition.y, false);
      int32 last = IndexOfItem(fScrollPosition.y + (I.bottom - I.top), false);
      if (last < 0) last = count - 1;
      if (first < 0) return true;
      if (c == B_PAGE_UP)
        step(std::max(0, s - (last - first)));
      else
        step(std::min(count - 1, s + (last - first)));
      return true;
    }
    case B_UP_ARROW:
      if (s > 0) {
        if ((modifiers & kShift) != 0) {
          QVListItem* above = ItemAt(s - 1);
          if (above != nullptr) above->SetSelect(!above->IsSelected());
        }
        step(s - 1);
      }
      return true;
    case B_DOWN_ARROW:
      if (s < 0) {
        step(0);
      } else if (s < count - 1) {
        if ((modifiers & kShift) != 0 && row != nullptr) row->SetSelect(!row->IsSelected());
        step(s + 1);
      }
      return true;
    default:
      return false;
  }
}

bool QVListView::KeyUp(const char* bytes, uint32 modifiers, uint32 key)
{
  return QVControl::KeyUp(bytes, modifiers, key);
}

// #pragma mark - presses

bool QVListView::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (!IsEnabled()) return false;
  fPressTarget = 0;
  fRowDragStarted = false;
  MakeFocus(true);
  if (Lock()) {
    bool inBar = false, used = false;
    if (LockItems()) {
      inBar = InColumnBar(point);
      if (inBar) used = ColumnBarMouseDown(point);
      UnlockItems();
    }
    Unlock();
    if (inBar) return used;
  }
  if (QVControl::MouseDown(point, buttons, clicks)) return true;
  if (!Lock()) return false;
  bool used = false;
  if (LockItems()) {
    used = ItemsMouseDown(point, buttons, clicks);
    UnlockItems();
  }
  Unlock();
  return used;
}

bool QVListView::ItemsMouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (BarShown(&fRightScrollBar) && BarShown(&fBottomScrollBar)) {
    QVRect<int32> corner(fBottomScrollBar.Frame().right, fRightScrollBar.Frame().bottom,
                         fRightScrollBar.Frame().right, fBottomScrollBar.Frame().bottom);
    if (corner.Contains(point)) return true;
  }
  if (!fRootItem->ChildItemPresent()) return false;
  const int32 index = IndexOfItem(ConvertToList(point).y, false);
  if (index < 0 || (fPersonalMode != 0 && index >= CountItems())) {
    if (fPersonalMode == 0) DeselectAll(true);
    return false;
  }
  QVListItem* item = ItemAt(index);
  if (item == nullptr) return false;
  fPressItem = item;
  fPressIndex = index;
  if (!item->MouseDown(ConvertToItem(index, point), buttons, clicks)) return true;
  fPressTarget = 1;
  const int32 s = CurrentSelection();
  if (index == s && clicks > 0 && clicks % 2 == 0) {
    if (fEventsEnabled) Invoke(nullptr);
    return true;
  }
  if (fListMode == 0) {
    Select(index, true);
  } else if (fListMode == 1) {
    const uint32 held = PressModifiers(Container());
    if ((held & kShift) != 0) {
      if (s >= 0) {
        const bool value = !item->IsSelected();
        QVListItem* at = s < index ? ItemAt(s) : item;
        for (int32 i = std::min(s, index); i <= std::max(s, index) && at != nullptr;
             i++, at = at->CollapsedTraverse(false))
          at->SetSelect(value);
      }
      Select(index, true);
      RedrawSelf();
    } else if ((held & kControl) != 0) {
      item->SetSelect(!item->IsSelected());
      Select(index, true);
    } else if ((held & kCommand) != 0) {
      // Ctrl (the command key) adds the pressed row to the selection. The
      // current row is selected without a flag of its own: it gets one, so
      // that it stays selected once the pressed row is current.
      QVListItem* current = s >= 0 && s != index ? ItemAt(s) : nullptr;
      if (current != nullptr) current->SetSelect(true);
      Select(index, true);
    } else {
      bool anySet = false;
      if (fFlagsMaybeSet.load(std::memory_order_relaxed)) {
        for (QVListItem* at = fRootItem->ChildItem(); at != nullptr; at = at->CollapsedTraverse(false)) {
          if (at->IsSelected()) {
            at->SetSelect(false);
            anySet = true;
          }
        }
        fFlagsMaybeSet.store(false, std::memory_order_relaxed);
      }
      Select(index, true);
      if (anySet) RedrawSelf();
    }
  }
  return true;
}

bool QVListView::ColumnBarMouseDown(QVPoint<int32> point)
{
  QVColumnBar* bar = fColumnBar;
  bar->SetPressed(true);
  bar->SetPressPoint(point);
  if (!bar->ColumnStrip().Contains(point)) {
    HideColumnsMenu(point);
    return false;
  }
  const int32 x = ColumnX(point.x);
  int32 start = 0;
  for (int32 i = 0; i < fColumns.CountItems(); i++) {
    QVListColumn* column = fColumns.ItemAt(i);
    if (column == nullptr || column->IsHidden()) continue;
    // A column without a width spans the whole bar and cannot be resized.
    const int32 end = column->Width() >= 1 ? start + column->Width() : 1 << 30;
    if (column->Width() >= 1 && end - 4 < x && x < end + 4) {
      bar->SetDragMode(0);
      bar->SetDragColumn(i);
      SetResizeCursor();
      fPressTarget = 2;
      return true;
    }
    if (start + 2 < x && x < end - 2) {
      bar->SetDragMode(column->IsMoveable() ? 1 : 3);
      bar->SetDragColumn(i);
      bar->SetGrabOffset(x - start);
      bar->SetLastX(x);
      fPressTarget = 2;
      return true;
    }
    start = end;
  }
  return false;
}

void QVListView::HideColumnsMenu(QVPoint<int32> point)
{
  BPopUpMenu menu("Hide Columns", false, false);
  for (int32 i = 0; i < fColumns.CountItems(); i++) {
    QVListColumn* column = fColumns.ItemAt(i);
    const char* label = std::strcmp(column->PopUpLabel(), "nameMe") == 0 ? column->Label()
                                                                        : column->PopUpLabel();
    auto* item = new BMenuItem(label, new BMessage('DUMM'));
    item->SetEnabled(column->IsHideable());
    item->SetMarked(!column->IsHidden());
    menu.AddItem(item);
  }
  const QVPoint<int32> at = ConvertToScreen(point);
  BMenuItem* chosen = menu.Go(BPoint(float(at.x), float(at.y)), false, true);
  const int32 index = chosen != nullptr ? menu.IndexOf(chosen) : -1;
  if (QVListColumn* column = index >= 0 ? fColumns.ItemAt(index) : nullptr) {
    {
      ItemsGuard items(this);
      column->Hide(!column->IsHidden());
    }
    RedrawSelf();
  }
}

// #pragma mark - holds and releases

void QVListView::MouseHold(QVPoint<int32> point, uint32 buttons)
{
  if (!Lock()) return;
  if (LockItems()) {
    if (fPressTarget == 1 && fPressItem != nullptr) {
      fPressItem->MouseHold(ConvertToItem(fPressIndex, point), buttons);
    } else if (fPressTarget == 2 && fColumnBar->DragMode() == 0) {
      ResizeStep(ColumnX(point.x));
    } else if (fPressTarget == 2 && fColumnBar->DragMode() == 1) {
      MoveStep(ColumnX(point.x));
    }
    UnlockItems();
  }
  Unlock();
}

void QVListView::ResizeStep(int32 x)
{
  const int32 index = fColumnBar->DragColumn();
  QVListColumn* column = fColumns.ItemAt(index);
  if (column == nullptr) return;
  const int32 width = x - ColumnStart(index);
  if (width == column->Width() || width < column->MinWidth() || width > column->MaxWidth()) return;
  column->SetWidth(width);
  RedrawSelf();
}

void QVListView::MoveStep(int32 x)
{
  QVColumnBar* bar = fColumnBar;
  if (std::abs(x - bar->LastX()) <= 1) return;
  bar->SetLastX(x);
  int32 index = bar->DragColumn();
  QVListColumn* column = fColumns.ItemAt(index);
  if (column == nullptr) return;
  const int32 W = column->Width();
  const int32 grab = bar->GrabOffset();
  int32 total = 0;
  for (int32 i = 0; i < fColumns.CountItems(); i++) total += fColumns.ItemAt(i)->Width();
  const int32 outline = std::min(std::max(grab, x), total - (W - grab)) - grab;
  const int32 px = std::min(total, std::max(0, x));

  // The outline: the bar drawn again over the old one, the new one stroked
  // twice in the mark pen.
  const QVRect<int32> R = CutFrame(Frame());
  if (bar->RubberBand().IsValid()) bar->Draw(bar->RubberBand());
  const int32 left = R.left + outline - fScrollPosition.x;
  bar->SetRubberBand(QVRect<int32>(left, R.top, left + W, R.top + bar->MinSize().y - 1));
  ClipPush(false);
  ClipInclude(ClipRect() & bar->ColumnStrip());
  ClipUpdate();
  SetHighPen(QV_PEN_MARK);
  QVRect<int32> band = bar->RubberBand();
  StrokeRect(band);
  band.InsetBy(1, 1);
  StrokeRect(band);
  ClipPop();

  // Past the middle of a neighbour, the column and the neighbour change
  // places.
  const int32 a = ColumnStart(index);
  int32 p = 0;
  for (int32 i = index - 1; i >= 0; i--) {
    QVListColumn* before = fColumns.ItemAt(i);
    if (!before->IsHidden()) {
      p = ColumnStart(i);
      break;
    }
  }
  int32 e = a + W;
  if (index + 1 < fColumns.CountItems()) e += fColumns.ItemAt(index + 1)->Width() / 2;
  if (index >= 1) p += fColumns.ItemAt(index - 1)->Width() / 2;
  if (px < p && index >= 1 && fColumns.ItemAt(index - 1)->IsMoveable()) {
    ExchangeColumns(index, index - 1);
    bar->SetDragColumn(index - 1);
  } else if (px > e && index + 1 < fColumns.CountItems() && fColumns.ItemAt(index + 1)->IsMoveable()) {
    ExchangeColumns(index, index + 1);
    bar->SetDragColumn(index + 1);
  }
}

void QVListView::MouseUp(QVPoint<int32> point)
{
  if (Lock()) {
    if (LockItems()) {
      if (fPressTarget == 1 && fPressItem != nullptr) {
        fPressItem->MouseUp(ConvertToItem(fPressIndex, point));
      } else if (fPressTarget == 2) {
        QVColumnBar* bar = fColumnBar;
        const int32 mode = bar->DragMode();
        if (mode == 1 || mode == 3) {
          const QVPoint<int32> pressed = bar->PressPoint();
          if (std::abs(point.x - pressed.x) <= 1 && std::abs(point.y - pressed.y) <= 1) {
            if (QVListColumn* column = fColumns.ItemAt(bar->DragColumn())) column->ColumnClicked(true);
          }
          bar->SetRubberBand(QVRect<int32>(1, 1, -1, -1));
          if (!DrawingBlocked()) bar->Draw(bar->Frame());
        }
        SetStandardCursor();
        bar->SetPressed(false);
      }
      UnlockItems();
    }
    Unlock();
  }
  fPressItem = nullptr;
  fRowDragStarted = false;
}

// #pragma mark - pointer moves

bool QVListView::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (!Lock()) return QVControl::MouseMoved(point, transit, drag);
  if (!LockItems()) {
    Unlock();
    return QVControl::MouseMoved(point, transit, drag);
  }
  bool answer = false;
  bool handled = false;
  QVColumnBar* bar = fColumnBar;
  if (InColumnBar(point)) {
    handled = true;
    sCursorSet = true;
    if (bar->Pressed()) {
      answer = false;
    } else if (transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW) {
      bar->SetPressPoint(point);
      answer = true;
      if (bar->ColumnStrip().Contains(point)) {
        const int32 border = ColumnBorderAt(ColumnX(point.x));
        QVListColumn* column = border >= 0 ? fColumns.ItemAt(border) : nullptr;
        if (column == nullptr)
          SetStandardCursor();
        else if (column->MinWidth() != column->MaxWidth())
          SetResizeCursor();
      } else {
        SetStandardCursor();
      }
    } else if (transit == B_EXITED_VIEW) {
      SetStandardCursor();
      answer = true;
    }
  } else {
    if (sCursorSet && !bar->Pressed()) SetStandardCursor();
    TrackDrag(point, transit, drag);
  }
  UnlockItems();
  Unlock();
  if (handled) return answer;
  return QVControl::MouseMoved(point, transit, drag);
}
