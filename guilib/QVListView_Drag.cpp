// The list view's drag and drop: rows dragged out as a message listing the
// current and the selected rows, auto-scroll while a drag hovers near the
// top or the bottom edge, and the roll-over and insertion-mark feedback that
// tells where a drop would land.
#include <mutex>
#include <set>

#include "Message.h"
#include "QVSlider.h"
#include "View.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVListViewPrivate.h"

namespace {

// Every list view of the program, so that a drop can tell whether the
// "Source" of a message is a list view that still exists. The set lives as
// long as the process: a window thread still deleting its views while the
// program exits must not find it already destroyed.
std::mutex sLiveLock;
std::set<const void*>& LiveLists()
{
  static auto* lists = new std::set<const void*>;
  return *lists;
}

}  // namespace

void QVListView::RegisterLive(bool live)
{
  std::lock_guard<std::mutex> guard(sLiveLock);
  if (live)
    LiveLists().insert(this);
  else
    LiveLists().erase(this);
}

QVListView* QVListView::DropSource(const BMessage* message)
{
  if (message == nullptr || message->IsSourceRemote()) return nullptr;
  const void* source = nullptr;
  if (message->FindPointer("Source", const_cast<void**>(&source)) != B_OK || source == nullptr)
    return nullptr;
  std::lock_guard<std::mutex> guard(sLiveLock);
  if (LiveLists().count(source) == 0) return nullptr;
  return static_cast<QVListView*>(const_cast<void*>(source));
}

// #pragma mark - dragging rows out

void QVListView::DraggingRequested(QVPoint<int32> point, BMessage* message)
{
  if (message == nullptr || !Lock()) return;
  if (LockItems()) {
    StartRowDrag(point, message);
    UnlockItems();
  }
  Unlock();
}

void QVListView::StartRowDrag(QVPoint<int32> point, BMessage* message)
{
  // One drag per press: the item asks again at every hold sample.
  if (fRowDragStarted || !fRootItem->ChildItemPresent()) return;
  int32 first = -1, last = -1, index = 0;
  for (QVListItem* item = fRootItem->ChildItem(); item != nullptr;
       item = item->CollapsedTraverse(false), index++) {
    if (index != fSelectionIndex && !item->IsSelected()) continue;
    message->AddPointer("item", item);
    message->AddInt32("itemindex", index);
    if (first < 0) first = index;
    last = index;
  }
  if (first < 0) return;
  // Receivers use the "item" pointers only when this list still exists.
  message->RemoveName("Source");
  message->AddPointer("Source", this);
  const int32 height = ItemRect(last).bottom - ItemRect(first).top;
  // The outline is 64 pixels wide and as tall as the dragged rows, its
  // top-left corner at the pressed item's; the platform wants it where the
  // pointer is.
  QVPoint<int32> mouse;
  uint32 buttons = 0;
  GetMouse(&mouse, &buttons);
  QVRect<int32> outline(-point.x, -point.y, 63 - point.x, height - point.y);
  outline.OffsetBy(mouse.x, mouse.y);
  fRowDragStarted = true;
  DragMessage(message, outline, nullptr);
}

// #pragma mark - auto-scroll

void QVListView::TrackDrag(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if ((transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW) && drag != nullptr) {
    if (!PulserRunning()) StartPulser(kAutoScrollPeriod, 0);
    DragFeedback(point, drag);
  } else if (transit == B_EXITED_VIEW) {
    if (PulserRunning()) StopPulser();
    if (drag != nullptr) {
      if (fRollOverEnabled && fRolledOver >= 0) RollOverItem(-1, nullptr);
      if (fMarkingEnabled && fMarked > -1) MarkItem(-1, nullptr);
    }
  }
}

void QVListView::Pulser()
{
  if (!LockWithTimeout(kAutoScrollPeriod)) return;
  QVPoint<int32> p;
  uint32 buttons = 0;
  GetMouse(&p, &buttons);
  if (buttons == 0) {
    // The drag is over (dropped or given up): no more scrolling, and the
    // window's thread stops the pulser, which cannot stop itself.
    if (Looper() != nullptr) Looper()->PostMessage(kStopAutoScroll, this);
    Unlock();
    return;
  }
  AutoScrollStep(p);
  Unlock();
}

void QVListView::AutoScrollStep(QVPoint<int32> p)
{
  const QVRect<int32> I = ItemsArea();
  QVSlider* slider = fRightScrollBar.Slider();
  int32 d = I.bottom - p.y;
  if (d >= 0 && d <= 15) {
    slider->SetCurrentValue(slider->CurrentValue() + float(16 - d), true);
    fRightScrollBar.Invoke(nullptr);
  }
  d = p.y - I.top;
  if (d >= 0 && d <= 15) {
    slider->SetCurrentValue(slider->CurrentValue() - float(16 - d), true);
    fRightScrollBar.Invoke(nullptr);
  }
}

// #pragma mark - roll-over and insertion marks

int32 QVListView::IndexOfItemMarking(int32 y)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return 0;
  const int32 index = IndexOfItem(y, false);
  if (index < 0) return CountItems();
  const QVRect<int32> r = ItemRect(index);
  if (y - r.top < fMarkingOffset) return index;
  if (r.bottom - y < fMarkingOffset) return index + 1;
  return -1;
}

void QVListView::DragFeedback(QVPoint<int32> point, const BMessage* drag)
{
  if (!fRollOverEnabled && !fMarkingEnabled) return;
  const int32 y = ConvertToList(point).y;
  const int32 position = fMarkingEnabled ? IndexOfItemMarking(y) : -1;
  if (position >= 0) {
    if (fRollOverEnabled && fRolledOver >= 0) RollOverItem(-1, nullptr);
    if (position != fMarked) MarkItem(position, drag);
    return;
  }
  if (fMarkingEnabled && fMarked > -1) MarkItem(-1, nullptr);
  if (!fRollOverEnabled) return;
  const int32 index = IndexOfItem(y, false);
  if (index >= 0 && index < CountItems() && index != fRolledOver) RollOverItem(index, drag);
}

void QVListView::RollOverItem(int32 index, const BMessage*)
{
  const int32 former = fRolledOver;
  fRolledOver = index < 0 ? -1 : index;
  if (former == fRolledOver || DrawingBlocked() || !AttachedToContainer() || !Lock()) return;
  if (former >= 0) DrawItem(former);
  if (fRolledOver >= 0) DrawItem(fRolledOver);
  Unlock();
}

void QVListView::MarkItem(int32 index, const BMessage*)
{
  const int32 former = fMarked;
  fMarked = index < 0 ? -1 : index;
  if (former == fMarked || DrawingBlocked() || !AttachedToContainer() || !Lock()) return;
  if (former > -1) {
    const QVRect<int32> band = MarkBand(former);
    if (band.IsValid()) Draw(band);
  }
  DrawMark(ClipRect());
  Unlock();
}

QVRect<int32> QVListView::MarkBand(int32 position)
{
  ItemsGuard items(this);
  if (!items || position < 0 || !fRootItem->ChildItemPresent()) return QVRect<int32>(1, 1, -1, -1);
  const int32 count = CountItems();
  int32 boundary = 0;
  if (position < count)
    boundary = ItemRect(position).top;
  else
    boundary = ItemRect(count - 1).bottom + 1;
  const QVRect<int32> I = ItemsArea();
  const int32 y = I.top + boundary - fScrollPosition.y;
  return QVRect<int32>(I.left, y - 1, I.right, y) & I;
}

void QVListView::DrawMark(QVRect<int32> limit)
{
  if (fMarked <= -1) return;
  const QVRect<int32> band = MarkBand(fMarked) & limit & ClipRect();
  if (!band.IsValid()) return;
  ClipPush(false);
  ClipInclude(band);
  ClipUpdate();
  SetHighPen(QV_PEN_MARK);
  FillRect(band, fScrollPosition, QVRect<int32>(0, 0, 0, 0), 0);
  ClipPop();
}

void QVListView::SetDragIsRunning(bool running) { fDragIsRunning = running; }

bool QVListView::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  if (PulserRunning()) StopPulser();
  return QVControl::MessageDropped(message, point);
}
