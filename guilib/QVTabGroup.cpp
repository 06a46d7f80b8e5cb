// The tab group and the window of a torn-off page: page selection, the tab
// strip's measuring, drawing and hit testing, keys, and tearing pages off
// and putting them back.
//
// Locks. Gadget operations run with the group's window locked. A torn-off
// window closes in its own thread with its own lock held and then takes the
// group's window lock, so the group must never wait for a torn-off window's
// lock while it holds its own. The group and its torn-off windows therefore
// share their links (the group's torn-off list and each window's group
// pointer) under one small mutex of their own, which nobody holds while
// waiting for a window lock.
#include "QVTabGroup.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "QVContainer.h"
#include "QVPreferences.h"
#include "View.h"
#include "private/QVPlacement.h"

namespace {

// Guards every group's torn-off list and every torn-off window's group.
std::mutex gTornOffLock;

// Raw key codes of F1 to F12.
constexpr uint32 kF1Key = 0x02;
constexpr uint32 kF12Key = 0x0d;

// A held button may wander this far from the mouse-down point, on both
// axes, before a tear-off starts.
constexpr int32 kDragSlop = 8;

// How long a torn-off window waits for its group's window lock at a time,
// before it looks again whether the group still exists.
constexpr bigtime_t kReturnLockTry = 20000;

// The rounded corners' radius and squares: 8 pixels.
constexpr int32 kCorner = 8;

// The looper lock of a gadget's window, when it has one.
class LooperLock {
public:
  explicit LooperLock(BLooper* looper) : fLooper(looper)
  {
    fLocked = fLooper != nullptr && fLooper->Lock();
  }
  ~LooperLock()
  {
    if (fLocked) fLooper->Unlock();
  }
  LooperLock(const LooperLock&) = delete;
  LooperLock& operator=(const LooperLock&) = delete;

private:
  BLooper* fLooper;
  bool fLocked;
};

// Whether `gadget` is `root` or lies below it.
bool IsWithin(QVBase* gadget, QVBase* root)
{
  for (QVBase* g = gadget; g != nullptr; g = g->Parent())
    if (g == root) return true;
  return false;
}

}  // namespace

// --- QVTabGroup: life ---------------------------------------------------------

QVTabGroup::QVTabGroup(const char* name, uint32 flags) : QVControl(name, flags)
{
  fLabelStyle.font = QV_FONT_SMALL;
  fLabelStyle.face = 0;
  fLabelStyle.pen = QV_PEN_TEXT;
  fLabelStyle.color = qv_color(0, 0, 0, 0);
  fLabelStyle.fontObject = nullptr;
  SetNavigable(true);
  SetFrameType(QV_FRAME_CUSTOM);
}

QVTabGroup::~QVTabGroup()
{
  // The torn-off windows forget the group first, so that none of them
  // touches it once it is gone; then each is asked to quit. A window that
  // closes after this deletes its page itself.
  std::vector<BMessenger> windows;
  {
    std::lock_guard<std::mutex> lock(gTornOffLock);
    for (int32 i = 0; i < fTornOff.CountItems(); i++) {
      auto* window = static_cast<QVTabGroupWindow*>(fTornOff.ItemAt(i));
      if (window == nullptr) continue;
      window->fGroup = nullptr;
      windows.emplace_back(nullptr, window);
    }
    fTornOff.MakeEmpty();
  }
  for (const BMessenger& window : windows) window.SendMessage(B_QUIT_REQUESTED);
}

// --- QVTabGroup: pages --------------------------------------------------------

void QVTabGroup::ForceSameMinSize(bool force) { fForceSameMinSize = force; }

void QVTabGroup::EnableTabDragging(bool enable) { fTabDragging = enable; }

void QVTabGroup::AddChild(QVControl* child, QVControl* before) { QVControl::AddChild(child, before); }

int32 QVTabGroup::CountTabs() { return CountChilds(); }

int32 QVTabGroup::CurrentSelection() { return fCurrentSelection; }

int32 QVTabGroup::OldSelection() { return fOldSelection; }

void QVTabGroup::Select(int32 index)
{
  if (index == fCurrentSelection) return;
  fOldSelection = fCurrentSelection;
  fCurrentSelection = index;
  DS_SetIntegerData(CurrentSelection());
  ResetLayout(true, false);
}

void QVTabGroup::UserSelect(int32 index, bool relayoutFirst)
{
  fOldSelection = fCurrentSelection;
  fCurrentSelection = index;
  if (relayoutFirst) {
    ResetLayout(true, false);
    Invoke(nullptr);
  } else {
    Invoke(nullptr);
    ResetLayout(true, false);
  }
}

bool QVTabGroup::RollOverTab(int32, const BMessage*) { return false; }

void QVTabGroup::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    message->RemoveName("Source");
    message->AddPointer("Source", this);
    message->RemoveName("index");
    message->AddInt32("index", fCurrentSelection);
    message->RemoveName("oldindex");
    message->AddInt32("oldindex", fOldSelection);
  }
  DS_SetIntegerData(CurrentSelection());
}

void QVTabGroup::DS_EventReceived(uint32 what)
{
  // A peer bound to the same name switches the page.
  if ((what & DS_INTEGER_DATA) != 0) Select(static_cast<int32>(DS_IntegerData()));
}

const char* QVTabGroup::GadgetType() { return "Group"; }

// --- QVTabGroup: layout -------------------------------------------------------

void QVTabGroup::RenderSetup(bool refresh)
{
  const int32 count = CountChilds();
  int32 clamped = fCurrentSelection;
  if (count == 0)
    clamped = -1;
  else if (clamped >= count)
    clamped = count - 1;
  else if (clamped < 0)
    clamped = 0;
  if (clamped != fCurrentSelection) {
    fOldSelection = fCurrentSelection;
    fCurrentSelection = clamped;
  }

  // Only the shown page stays unfolded. Folding only what changes keeps
  // the container from asking for another full layout.
  for (int32 i = 0; i < count; i++) ChildAt(i)->Fold(i != fCurrentSelection);
  QVFrame::RenderSetup(refresh);

  if (Parent() == nullptr)
    SetBackgroundPen(QV_PEN_BG_LOW);
  else if (Parent()->Parent() == nullptr)
    SetBackgroundPen(QV_PEN_BG_MED);
  else
    SetBackgroundPen(QV_PEN_BG_HIGH);

  fLabels.RemoveName("LabelsSize");
  fLabels.RemoveName("LabelsAscent");
  fMaxAscent = 0;
  fTabHeight = 0;
  int32 maxHeight = 0;
  for (int32 i = 0; i < count; i++) {
    int32 ascent = 0;
    QVPoint<int32> size = StringSize(ChildAt(i)->Label(), &ascent, &fLabelStyle, -1, 0, true);
    fLabels.AddPoint("LabelsSize", QVPoint<int32>(size.x + 6, size.y));
    fLabels.AddFloat("LabelsAscent", static_cast<float>(ascent));
    if (size.y > maxHeight) maxHeight = size.y;
    if (ascent > fMaxAscent) fMaxAscent = ascent;
  }
  fTabHeight = maxHeight + 6;

  const int32 top = fTabHeight + 8 > 8 ? fTabHeight + 8 : 8;
  SetBorder(QVRect<int32>(8, top, 8, 8));
  SetCustomFrame(QVRect<int32>(1, top - 7, 2, 2));
  SetFrameState(0);
}

void QVTabGroup::FrameModified(QVRect<int32>, bool)
{
  fLabels.RemoveName("RealWidth");
  for (int32 i = 0; i < CountChilds(); i++) {
    QVPoint<int32> size(6, 0);
    fLabels.FindPoint("LabelsSize", i, &size);
    fLabels.AddFloat("RealWidth", static_cast<float>(size.x + 6));
  }
}

void QVTabGroup::RenderPass1(bool refresh)
{
  // With every page but the shown one folded, the group's own pass gives
  // the shown page plus the border.
  QVGroup::RenderPass1(refresh);
  QVPoint<int32> min = CurrentMinSize();

  // The tabs are measured from this set-up's labels, so a new or renamed
  // page counts already in this layout.
  float tabs = 0;
  for (int32 i = 0; i < CountChilds(); i++) {
    if (ChildAt(i)->IsHidden()) continue;
    QVPoint<int32> size(6, 0);
    fLabels.FindPoint("LabelsSize", i, &size);
    tabs += static_cast<float>(size.x + 6);
  }

  if (fForceSameMinSize) {
    const QVRect<int32> border = Border();
    for (int32 i = 0; i < CountChilds(); i++) {
      QVControl* child = ChildAt(i);
      // Folded pages are measured as if shown, then folded again.
      const bool folded = i != fCurrentSelection;
      if (folded) child->Fold(false);
      QVPoint<int32> size = child->MinSize();
      if (size.x < 0 || size.y < 0) {
        child->RenderPass1(refresh);
        size = child->CurrentMinSize();
      } else {
        size = QVPoint<int32>(size.x - 1, size.y - 1);
      }
      const QVPoint<int32> user = child->UserMinSize();
      if (size.x < user.x) size.x = user.x;
      if (size.y < user.y) size.y = user.y;
      if (folded) child->Fold(true);
      const int32 w = size.x + border.left + border.right;
      const int32 h = size.y + border.top + border.bottom;
      if (w > min.x) min.x = w;
      if (h > min.y) min.y = h;
    }
  }

  const int32 tabWidth = static_cast<int32>(tabs);
  if (tabWidth > min.x) min.x = tabWidth;
  SetCurrentMinSize(min);
}

// --- QVTabGroup: tab strip ----------------------------------------------------

float QVTabGroup::TabWidth(int32 index)
{
  float width = 0;
  if (fLabels.FindFloat("RealWidth", index, &width)) return width;
  QVPoint<int32> size(6, 0);
  fLabels.FindPoint("LabelsSize", index, &size);
  return static_cast<float>(size.x + 6);
}

bool QVTabGroup::TabRect(int32 index, QVRect<int32>* rect)
{
  QVControl* page = ChildAt(index);
  if (page == nullptr || page->IsHidden()) return false;
  const QVRect<int32> frame = Frame();
  int32 left = frame.left;
  for (int32 i = 0; i < index; i++) {
    if (ChildAt(i)->IsHidden()) continue;
    // Each tab starts where the previous one ends: the column between them
    // belongs to both.
    left += static_cast<int32>(TabWidth(i));
  }
  *rect = QVRect<int32>(left, frame.top, left + static_cast<int32>(TabWidth(index)),
                        frame.top + fTabHeight);
  return true;
}

int32 QVTabGroup::TabAt(QVPoint<int32> point)
{
  for (int32 i = 0; i < CountChilds(); i++) {
    QVRect<int32> r;
    if (TabRect(i, &r) && r.left <= point.x && point.x <= r.right && r.top <= point.y
        && point.y <= r.bottom)
      return i;
  }
  return -1;
}

// --- QVTabGroup: drawing ------------------------------------------------------

void QVTabGroup::UseParentBackground()
{
  auto* parent = dynamic_cast<QVToolKit*>(Parent());
  if (parent == nullptr) {
    SetHighPen(BackgroundPen());
    return;
  }
  const qv_pen pen = parent->BackgroundPen();
  if (pen == -1)
    SetHighColor(parent->BackgroundColor());
  else if (pen >= 0)
    SetHighPen(pen);
  else
    SetHighPen(BackgroundPen());
}

void QVTabGroup::Draw(QVRect<int32> update)
{
  DrawTabs();
  QVControl::Draw(update);
}

void QVTabGroup::DrawTabs()
{
  const QVRect<int32> f = Frame();
  const int32 pageTop = f.top + fTabHeight;

  // The page's outline below the strip.
  SetHighPen(QV_PEN_SHINE);
  VLine(f.left, pageTop, f.bottom);
  SetHighPen(QV_PEN_DARK);
  HLine(f.left, f.bottom, f.right);
  VLine(f.right, pageTop, f.bottom);
  SetHighPen(QV_PEN_HALFDARK);
  HLine(f.left + 1, f.bottom - 1, f.right - 1);
  VLine(f.right - 1, pageTop, f.bottom - 1);

  int32 end = f.left;
  for (int32 i = 0; i < CountChilds(); i++) {
    QVRect<int32> r;
    if (!TabRect(i, &r)) continue;
    QVPoint<int32> size(0, 0);
    fLabels.FindPoint("LabelsSize", i, &size);
    DrawPart(r, ChildAt(i)->Label(), static_cast<float>(size.x), i == fCurrentSelection);
    end = r.right;
  }

  // The strip beside the last tab.
  if (end <= f.right) {
    UseParentBackground();
    FillRect(QVRect<int32>(end, f.top, f.right, pageTop));
    if (f.right - end + 1 > 2) {
      SetHighPen(QV_PEN_SHINE);
      HLine(end, pageTop, f.right);
    }
  }
}

void QVTabGroup::DrawPart(QVRect<int32> rect, const char* label, float width, bool selected)
{
  int32 l = rect.left;
  int32 t = rect.top;
  const int32 r = rect.right;
  const int32 b = rect.bottom;

  // The corners outside the rounding, and above a tab in the background.
  UseParentBackground();
  FillRect(QVRect<int32>(l, t, l + kCorner - 1, t + kCorner - 1));
  FillRect(QVRect<int32>(r - kCorner, t, r - 1, t + kCorner - 1));
  if (!selected) {
    FillRect(QVRect<int32>(l, t, r - 1, t + 2));
    t += 1;
  }

  // The tab's body.
  if (BackgroundPen() == -1)
    SetHighColor(BackgroundColor());
  else
    SetHighPen(BackgroundPen());
  FillRect(QVRect<int32>(l + 8, t, r - 9, t + 8));
  FillRect(QVRect<int32>(l, t + 8, r - 1, b));

  // The rounded corners: quarter discs in the body's colour, drawn as
  // shapes so that on a high-density screen they meet their outline arcs
  // at the screen's own pixels.
  FillArc(QVPoint<int32>(l + kCorner, t + kCorner), kCorner, kCorner, 90, 90);
  FillArc(QVPoint<int32>(r - 9, t + kCorner), kCorner, kCorner, 0, 90);

  // The outline: light on the left and top, dark on the right.
  SetHighPen(selected ? QV_PEN_SHINE : QV_PEN_HALFSHINE);
  StrokeLine(QVPoint<int32>(l, t + 8), QVPoint<int32>(l, b));
  StrokeArc(QVPoint<int32>(l + 8, t + 8), 8, 8, 90, 90);
  StrokeLine(QVPoint<int32>(l + 8, t), QVPoint<int32>(r - 8, t));
  StrokeArc(QVPoint<int32>(r - 9, t + 8), 8, 8, 45, 45);
  SetHighPen(selected ? QV_PEN_DARK : QV_PEN_HALFDARK);
  StrokeArc(QVPoint<int32>(r - 9, t + 8), 8, 8, 0, 45);
  StrokeLine(QVPoint<int32>(r - 1, t + 8), QVPoint<int32>(r - 1, b));
  if (selected) {
    SetHighPen(QV_PEN_HALFDARK);
    StrokeArc(QVPoint<int32>(r - 9, t + 8), 7, 7, 0, 45);
    StrokeLine(QVPoint<int32>(r - 2, t + 8), QVPoint<int32>(r - 2, b));
  } else {
    // Only the selected tab opens into its page.
    SetHighPen(QV_PEN_SHINE);
    HLine(l, b, r);
  }

  DrawLabel(QVRect<int32>(l, t, r, b), label, width, selected);
}

void QVTabGroup::DrawLabel(QVRect<int32> rect, const char* label, float width, bool selected)
{
  if (label == nullptr) return;
  const float d = (static_cast<float>(rect.right - rect.left) - width + 6) / 2;
  const int32 x = rect.left + static_cast<int32>(d);
  DrawString(label, QVPoint<int32>(x, rect.top + fMaxAscent + 3), &fLabelStyle, -1, 0, true);
  if (IsFocus() && selected) {
    SetHighPen(QV_PEN_MARK);
    HLine(x, rect.top + fMaxAscent + 5, rect.left + static_cast<int32>(d + width - 6));
  }
}

void QVTabGroup::FocusChanged(bool focused)
{
  QVControl::FocusChanged(focused);
  if (IsHidden() || IsFolded()) return;
  // The focus underline follows, on the screen at once.
  if (!Lock()) return;
  DrawTabs();
  Sync();
  Unlock();
}

// --- QVTabGroup: mouse and keys -----------------------------------------------

bool QVTabGroup::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (!IsEnabled()) return QVBase::MouseDown(point, buttons, clicks);
  fMouseDownPoint = point;
  fDragRunning = false;
  const QVRect<int32> frame = Frame();
  const int32 y = point.y - frame.top;
  if (y < 0 || y > fTabHeight || CountChilds() == 0)
    return QVBase::MouseDown(point, buttons, clicks);
  const int32 tab = TabAt(point);
  if (tab < 0) return QVBase::MouseDown(point, buttons, clicks);
  fMouseDownOnTab = true;
  // A click on a tab gives the group the keyboard focus, so that the
  // arrows and function keys switch pages next, as after Tab.
  if (Navigable() && !IsFocus()) MakeFocus(true);
  if (tab != fCurrentSelection) UserSelect(tab, true);
  return true;
}

void QVTabGroup::MouseHold(QVPoint<int32> point, uint32)
{
  if (fDragRunning) return;
  if (std::abs(point.x - fMouseDownPoint.x) <= kDragSlop
      && std::abs(point.y - fMouseDownPoint.y) <= kDragSlop)
    return;
  if (!fMouseDownOnTab || !fTabDragging) return;
  const int32 count = CountChilds();
  if (count < 2 || fCurrentSelection < 0 || fCurrentSelection >= count) return;
  if (!Lock()) return;
  // The page is torn off where the button is released (MouseUp); the
  // dragged message only shows the outline and is never handled.
  BMessage drag(kTearOffDrag);
  const QVRect<int32> page = CutFrame(Frame());
  DragMessage(&drag, QVRect<int32>(0, 0, page.right - page.left, page.bottom - page.top), nullptr);
  fDragRunning = true;
  Unlock();
}

void QVTabGroup::MouseUp(QVPoint<int32> point)
{
  fMouseDownOnTab = false;
  if (!fDragRunning) return;
  fDragRunning = false;
  DragChild(ChildAt(fCurrentSelection), point);
}

bool QVTabGroup::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (drag == nullptr || transit == B_EXITED_VIEW) {
    fRollOverTab = -1;
    return QVControl::MouseMoved(point, transit, drag);
  }
  // A drag over the strip: each tab is offered once as the pointer enters it.
  const int32 tab = TabAt(point);
  if (tab == fRollOverTab) return tab >= 0;
  fRollOverTab = tab;
  if (tab < 0) return false;
  if (RollOverTab(tab, drag) && tab != fCurrentSelection) UserSelect(tab, true);
  return true;
}

bool QVTabGroup::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if ((modifiers & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY)) != 0 || !IsEnabled()
      || bytes == nullptr)
    return QVControl::KeyDown(bytes, modifiers, key);
  const int32 count = CountChilds();
  switch (static_cast<uint8>(bytes[0])) {
    case B_LEFT_ARROW:
      if (count == 0) break;
      UserSelect(fCurrentSelection <= 0 || fCurrentSelection > count ? count - 1
                                                                     : fCurrentSelection - 1,
                 false);
      return true;
    case B_RIGHT_ARROW:
      if (count == 0) break;
      UserSelect(fCurrentSelection < 0 || fCurrentSelection + 1 >= count ? 0
                                                                         : fCurrentSelection + 1,
                 false);
      return true;
    case B_FUNCTION_KEY: {
      // F1 to F12 pick tabs 0 to 11; other function keys and tabs that do
      // not exist or are hidden are swallowed.
      if (key < kF1Key || key > kF12Key) return true;
      const int32 index = static_cast<int32>(key - kF1Key);
      if (index >= count || ChildAt(index)->IsHidden()) return true;
      UserSelect(index, false);
      return true;
    }
    default:
      break;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

// --- QVTabGroup: tearing off --------------------------------------------------

void QVTabGroup::DragChild(QVControl* page, QVPoint<int32> where)
{
  {
    LooperLock lock(Looper());
    const QVPoint<int32> screen = ConvertToScreen(where);
    if (page == nullptr || IndexOf(page) < 0) {
      page = nullptr;
    } else {
      // The old window must not keep its key focus inside the page.
      QVContainer* container = Container();
      if (container != nullptr && container->QVFocus() != nullptr
          && IsWithin(container->QVFocus(), page))
        container->QVMakeFocus(nullptr);
      RemoveChild(page);

      const QVRect<int32> inner = CutFrame(Frame());
      const int32 w = inner.right - inner.left;
      const int32 h = inner.bottom - inner.top;
      const QVRect<int32> frame(screen.x, screen.y, screen.x + w, screen.y + h);
      page->SetBorder(QVRect<int32>(6, 6, 6, 6));

      qv_window_look look = B_TITLED_WINDOW_LOOK;
      qv_window_feel feel = B_NORMAL_WINDOW_FEEL;
      uint32 flags = 0;
      if (BWindow* own = Window()) {
        look = own->Look();
        feel = own->Feel();
        flags = own->Flags();
      }
      auto* window = new QVTabGroupWindow(frame, page->Label(), look, feel, flags, this, page);
      auto* view = new QVContainer(QVRect<int32>(0, 0, w, h), page->Label());
      view->SetContent(page);
      window->AddChild(view);
      page->SelfAdded();
      {
        // Listed before it shows, so that it is never open and unknown.
        std::lock_guard<std::mutex> links(gTornOffLock);
        fTornOff.AddItem(window);
      }
      // Where the page was dropped, moved in to fit on the screen.
      qv_keep_on_screen(window);
      window->Show();
    }
  }
  // The next set-up clamps the selection.
  ResetLayout(true, false);
}

void QVTabGroup::ReturnChild(QVControl* page, QVTabGroupWindow* window)
{
  {
    LooperLock lock(Looper());
    std::lock_guard<std::mutex> links(gTornOffLock);
    TakeBack(page, window);
  }
  ResetLayout(true, false);
}

void QVTabGroup::TakeBack(QVControl* page, QVTabGroupWindow* window)
{
  int32 index = fTornOff.IndexOf(window);
  if (index >= 0) fTornOff.RemoveItem(index);
  if (window != nullptr && window->fGroup == this) window->fGroup = nullptr;
  if (page != nullptr) {
    page->SetBorder(QVRect<int32>(0, 0, 0, 0));
    AddChild(page, nullptr);
  }
}

// --- QVTabGroupWindow ---------------------------------------------------------

QVTabGroupWindow::QVTabGroupWindow(QVRect<int32> frame, const char* title, qv_window_look look,
                                   qv_window_feel feel, uint32 flags, QVTabGroup* group,
                                   QVControl* page)
    : QVWindow(frame, title, look, feel, flags, B_CURRENT_WORKSPACE), fGroup(group), fPage(page)
{
}

QVTabGroupWindow::~QVTabGroupWindow()
{
  // A window closed without asking first still leaves its group's list.
  std::lock_guard<std::mutex> links(gTornOffLock);
  if (fGroup != nullptr) {
    int32 index = fGroup->fTornOff.IndexOf(this);
    if (index >= 0) fGroup->fTornOff.RemoveItem(index);
    fGroup = nullptr;
  }
}

void QVTabGroupWindow::FrameResized(float width, float height)
{
  QVWindow::FrameResized(width, height);
  if (fMovedByUser) return;
  fMovingIn = true;
  qv_keep_on_screen(this);
  fMovingIn = false;
}

void QVTabGroupWindow::FrameMoved(BPoint where)
{
  QVWindow::FrameMoved(where);
  if (!fMovingIn && !IsHidden()) fMovedByUser = true;
}

QVTabGroup* QVTabGroupWindow::Group()
{
  std::lock_guard<std::mutex> links(gTornOffLock);
  return fGroup;
}

bool QVTabGroupWindow::QuitRequested()
{
  // Runs in this window's thread with this window locked.
  if (!Lock()) return true;
  auto* container = dynamic_cast<QVContainer*>(ChildAt(0));
  QVControl* page = fPage;
  auto detach = [container, page]() {
    if (container == nullptr) return;
    container->QVMakeFocus(nullptr);
    if (container->Content() == page) container->SetContent(nullptr);
  };

  for (;;) {
    QVTabGroup* group = nullptr;
    BLooper* looper = nullptr;
    BMessenger groupWindow;
    {
      std::lock_guard<std::mutex> links(gTornOffLock);
      group = fGroup;
      if (group != nullptr) looper = group->Looper();
      if (looper != nullptr) groupWindow = BMessenger(nullptr, looper);
    }
    if (group == nullptr) {
      // The group is gone: nobody else will free the page.
      detach();
      delete page;
      break;
    }
    if (looper == nullptr || !groupWindow.IsValid()) {
      // The group is in no window, so no window lock orders this return
      // against the group's destructor: the link lock does, held for the
      // whole return (the destructor unlinks its windows under it first, and
      // then this window frees the page itself).
      detach();
      bool returned = false;
      {
        std::lock_guard<std::mutex> links(gTornOffLock);
        if (fGroup == group) {
          group->TakeBack(page, this);
          group->ResetLayout(true, false);
          returned = true;
        }
      }
      if (!returned) delete page;
      break;
    }
    // Waits in short tries, looking between them whether the group was
    // destroyed meanwhile (its destructor runs with its window locked, so
    // it cannot finish while this thread holds that lock).
    status_t status = groupWindow.LockTargetWithTimeout(kReturnLockTry);
    if (status != B_OK) continue;
    bool alive;
    {
      std::lock_guard<std::mutex> links(gTornOffLock);
      alive = fGroup == group;
    }
    detach();
    if (alive)
      group->ReturnChild(page, this);
    else
      delete page;
    looper->Unlock();
    break;
  }
  fPage = nullptr;
  Unlock();
  return true;
}
