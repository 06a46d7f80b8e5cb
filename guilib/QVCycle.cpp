// The cycle gadget: labels, stepping, selection, publishing, drawing, and
// its pop-up list of labels, which a click opens and leaves open until a
// choice or a press elsewhere, and which a press held and dragged to a label
// and released there chooses from.
#include "QVCycle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "AppDefs.h"
#include "Message.h"
#include "OS.h"
#include "QVIconManager.h"
#include "QVThread.h"
#include "Screen.h"
#include "private/QVCyclePopUp.h"

using tessaline_detail::CyclePopUpLink;

namespace {
constexpr int32 kMaxLabel = 255;
constexpr char kSpace = ' ';
constexpr uint32 kModifierMask = 0x7;
// Room around the icon and between the icon and the label, in pixels.
constexpr int32 kLabelGap = 7;
constexpr int32 kTextIndent = 13;
constexpr bigtime_t kPollPeriod = 10000;
constexpr bigtime_t kPollLockTimeout = 10000;

// How far the pointer may move between the press on the label and its
// release for the two to count as a click, which leaves the list open.
constexpr int32 kClickSlop = 3;

const qv_cycle_entry kEmptyEntry = {{0}, 0, 0, 0, false};

// The program's open pop-up list, if any (one at a time: a press anywhere
// closes it before another can open).
std::mutex sOpenLock;
std::weak_ptr<CyclePopUpLink> sOpen;

// The gadget whose list the press being dispatched in this thread closed.
thread_local QVCycle* tClosedByPress = nullptr;

void ReleaseAtScreen(const std::shared_ptr<CyclePopUpLink>& link, QVPoint<int32> screen);
}  // namespace

void tessaline_detail::EndCyclePopUp(const std::shared_ptr<CyclePopUpLink>& link, int32 index)
{
  if (!link) return;
  BMessenger gadget;
  BMessenger window;
  {
    std::lock_guard<std::mutex> guard(link->lock);
    if (link->ended) return;
    link->ended = true;
    link->open = false;
    if (link->cycle != nullptr) gadget = link->gadget;
    window = link->window;
  }
  if (index >= 0 && gadget.IsValid()) {
    BMessage choice(QVCycle::kPopUpChoice);
    choice.AddInt32("index", index);
    gadget.SendMessage(&choice);
  }
  window.SendMessage(B_QUIT_REQUESTED);
}

bool tessaline_detail::CloseOpenCyclePopUp(const BLooper* owner)
{
  std::shared_ptr<CyclePopUpLink> link;
  {
    std::lock_guard<std::mutex> guard(sOpenLock);
    link = sOpen.lock();
  }
  if (!link) return false;
  {
    std::lock_guard<std::mutex> guard(link->lock);
    if (!link->open || link->ended || (owner != nullptr && link->owner != owner)) return false;
  }
  tessaline_detail::EndCyclePopUp(link, -1);
  return true;
}

tessaline_detail::CyclePressScope::CyclePressScope()
{
  tClosedByPress = nullptr;
  std::shared_ptr<CyclePopUpLink> link;
  {
    std::lock_guard<std::mutex> guard(sOpenLock);
    link = sOpen.lock();
  }
  if (!link) return;
  QVCycle* cycle = nullptr;
  {
    std::lock_guard<std::mutex> guard(link->lock);
    if (!link->open || link->ended) return;
    cycle = link->cycle;
  }
  tessaline_detail::EndCyclePopUp(link, -1);
  tClosedByPress = cycle;
}

tessaline_detail::CyclePressScope::~CyclePressScope()
{
  tClosedByPress = nullptr;
}

QVCycle::QVCycle(const char* name, uint32 flags)
    : QVControl(name, flags), fLabels(nullptr, 16, 0, false)
{
  fIcon = QVIconManager::GetIcon("Cycle", fIconSize, QV_ICON_NORMAL);
  fDisabledIcon = QVIconManager::GetIcon("Cycle", fDisabledIconSize, QV_ICON_NORMAL_DISABLED);
  SetNavigable(true);
  SetFrameType(QV_FRAME_BUTTON);
  SetBackgroundPen(QV_PEN_BG_BUTTON);
}

QVCycle::~QVCycle()
{
  ClosePopUp();
  for (int32 i = 0; i < fLabels.CountItems(); i++) delete fLabels.ItemAt(i);
}

// Labels.

const qv_cycle_entry& QVCycle::Entry(int32 index) const
{
  qv_cycle_entry* entry = fLabels.ItemAt(index);
  return entry != nullptr ? *entry : kEmptyEntry;
}

void QVCycle::Measure(qv_cycle_entry* entry)
{
  QVPoint<int32> size =
      StringSize(entry->text, &entry->ascent, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, true);
  entry->width = size.x;
  entry->height = size.y;
}

void QVCycle::AddLabel(const char* text)
{
  auto* entry = new qv_cycle_entry(kEmptyEntry);
  if (text != nullptr) {
    std::strncpy(entry->text, text, kMaxLabel);
    entry->text[kMaxLabel] = '\0';
  }
  if (!fLabels.AddItem(entry)) {
    delete entry;
    return;
  }
  if (Container() != nullptr) Measure(entry);
  RedrawSelf();
}

void QVCycle::ClearLabels()
{
  for (int32 i = 0; i < fLabels.CountItems(); i++) delete fLabels.ItemAt(i);
  fLabels.MakeEmpty();
  fCurrent = 0;
}

int32 QVCycle::FindLabel(const char* text)
{
  if (text == nullptr) return -1;
  for (int32 i = 0; i < fLabels.CountItems(); i++)
    if (std::strcmp(fLabels.ItemAt(i)->text, text) == 0) return i;
  return -1;
}

bool QVCycle::GetLabel(int32 index, char* buffer)
{
  if (buffer == nullptr) return false;
  qv_cycle_entry* entry = fLabels.ItemAt(index);
  if (entry == nullptr) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, entry->text, sizeof entry->text);
  return true;
}

void QVCycle::DisableLabel(int32 index, bool disabled)
{
  qv_cycle_entry* entry = fLabels.ItemAt(index);
  if (entry == nullptr) return;
  entry->disabled = disabled;
  RedrawSelf();
}

bool QVCycle::LabelDisabled(int32 index)
{
  return Entry(index).disabled;
}

// Selection.

void QVCycle::SetCurrentSelection(int32 index)
{
  // Without labels there is nothing to select (and no modulus).
  const int32 count = fLabels.CountItems();
  if (count == 0) return;
  fCurrent = index % count;
  DS_SetIntegerData(fCurrent, true);
  DS_SetStringData(Entry(fCurrent).text, true);
  RedrawSelf();
}

bool QVCycle::SetCurrentSelection(const char* text)
{
  const int32 index = FindLabel(text);
  if (index < 0) return false;
  SetCurrentSelection(index);
  return true;
}

void QVCycle::Step()
{
  const int32 count = fLabels.CountItems();
  // A full round without an enabled label leaves the selection where it is.
  int32 next = fCurrent;
  for (int32 tries = 0; tries < count; tries++) {
    next = (next + 1) % count;
    if (next < 0) next += count;
    if (!Entry(next).disabled) {
      fCurrent = next;
      return;
    }
  }
}

void QVCycle::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  DS_SetIntegerData(fCurrent, true);
  DS_SetStringData(Entry(fCurrent).text, true);
}

void QVCycle::DS_EventReceived(uint32 touched)
{
  if (touched & DS_STRING_DATA) {
    char text[1025];
    if (DS_StringData(text, 1024) == 0) {
      const int32 index = FindLabel(text);
      if (index >= 0) {
        fCurrent = index;
        RedrawSelf();
      }
    }
  }
  if ((touched & DS_INTEGER_DATA) && fLabels.CountItems() > 0) {
    fCurrent = int32(DS_IntegerData()) % fLabels.CountItems();
    RedrawSelf();
  }
}

void QVCycle::MessageReceived(BMessage* message)
{
  if (message->what == kPopUpChoice) {
    int32 index;
    if (message->FindInt32("index", &index) == B_OK) {
      SetCurrentSelection(index);
      Invoke(nullptr);
    }
    return;
  }
  QVControl::MessageReceived(message);
}

// Layout and drawing.

void QVCycle::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  for (int32 i = 0; i < fLabels.CountItems(); i++) Measure(fLabels.ItemAt(i));
}

QVPoint<int32> QVCycle::DummySize()
{
  return StringSize("Dummy", nullptr, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, true);
}

QVPoint<int32> QVCycle::MinSize()
{
  const QVRect<int32> insets = FrameRect();
  const int32 fw = insets.left + insets.right;
  const int32 fh = insets.top + insets.bottom;
  if (fLabels.CountItems() == 0) {
    const QVPoint<int32> dummy = DummySize();
    return QVPoint<int32>(std::max(fIconSize.x + 26, dummy.x + fw + 26),
                          std::max(fh + 6 + fIconSize.y, fh + 6 + dummy.y));
  }
  int32 width = 0;
  int32 height = 0;
  for (int32 i = 0; i < fLabels.CountItems(); i++) {
    const qv_cycle_entry& entry = Entry(i);
    width = std::max(width, fIconSize.x + entry.width + fw + 26);
    height = std::max(height, entry.height);
  }
  return QVPoint<int32>(width, std::max(fh + fIconSize.y + 6, height + fh + 6));
}

QVPoint<int32> QVCycle::MaxSize()
{
  const QVRect<int32> insets = FrameRect();
  const int32 fh = insets.top + insets.bottom;
  if (fLabels.CountItems() == 0) return QVPoint<int32>(kMaxExtent, fh + DummySize().y + 4);
  int32 height = fIconSize.y + 6;
  for (int32 i = 0; i < fLabels.CountItems(); i++)
    height = std::max(height, Entry(i).height + fh + 4);
  return QVPoint<int32>(kMaxExtent, height);
}

void QVCycle::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVPoint<int32> o = (FrameState() & QV_STATE_LEVEL_MASK) == QV_STATE_DOWN
                               ? QVPoint<int32>(1, 1)
                               : QVPoint<int32>(0, 0);
  const QVRect<int32> inner = CutFrame(Frame());
  if (IsFocus()) {
    SetHighPen(QV_PEN_MARK);
    const int32 m = (inner.bottom - inner.top + 1) / 2;
    FillTriangle(QVPoint<int32>(inner.left + 1, inner.top + m - 2),
                 QVPoint<int32>(inner.left + 1, inner.top + m + 2),
                 QVPoint<int32>(inner.left + 3, inner.top + m));
    FillTriangle(QVPoint<int32>(inner.right - 1, inner.top + m - 2),
                 QVPoint<int32>(inner.right - 1, inner.top + m + 2),
                 QVPoint<int32>(inner.right - 3, inner.top + m));
  }
  QVRaster* icon = IsEnabled() ? fIcon : fDisabledIcon;
  if (icon != nullptr)
    DrawRaster(icon, QVPoint<int32>(inner.left + 5 + o.x,
                                    inner.top + (inner.bottom - inner.top - fIconSize.y + 1) / 2 + o.y));
  const int32 x = inner.left + fIconSize.x + kLabelGap + o.x;
  SetHighPen(QV_PEN_DARK);
  StrokeLine(QVPoint<int32>(x, inner.top + 2 + o.y), QVPoint<int32>(x, inner.bottom - 2 + o.y));
  SetHighPen(QV_PEN_SHINE);
  StrokeLine(QVPoint<int32>(x + 1, inner.top + 2 + o.y), QVPoint<int32>(x + 1, inner.bottom - 2 + o.y));
  if (fLabels.CountItems() == 0) return;
  const qv_cycle_entry& entry = Entry(fCurrent);
  SetHighPen(IsEnabled() && !entry.disabled ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
  DrawString(entry.text,
             QVPoint<int32>(inner.left + fIconSize.x + kTextIndent + o.x,
                            inner.top + (inner.bottom - inner.top - entry.height + 1) / 2 +
                                entry.ascent + o.y),
             nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, true);
}

void QVCycle::DrawItem(QVControl* target, QVRect<int32> rect, int32, const char* text,
                       int32 ascent, int32 height, bool disabled, bool selected, bool clear)
{
  if (selected) {
    target->DrawFrame(rect, QV_FRAME_THIN_RAISED, QV_STATE_DOWN);
    target->SetHighPen(QV_PEN_BG_SELECTED);
    target->FillRect(target->CutFrame(rect, QV_FRAME_THIN_RAISED));
  } else {
    target->SetHighPen(QV_PEN_BG_BUTTON);
    target->FillRect(clear ? rect : target->CutFrame(rect, QV_FRAME_THIN_RAISED));
  }
  target->SetHighPen(disabled ? QV_PEN_DISABLEDTEXT : QV_PEN_TEXT);
  target->DrawString(text,
                     QVPoint<int32>(rect.left + 4,
                                    rect.top + (rect.bottom - rect.top - height + 1) / 2 + ascent),
                     nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, true);
}

const char* QVCycle::GadgetType()
{
  return "Cycle";
}

// Input.

void QVCycle::SetPressed(bool pressed)
{
  const qv_frame_state kept = FrameState() & 0xFF0;
  SetFrameState(pressed ? kept | QV_STATE_DOWN : kept);
}

void QVCycle::FocusChanged(bool focused)
{
  SetFrameState(focused ? FrameState() | QV_STATE_FOCUSED : FrameState() & ~QV_STATE_FOCUSED);
  RedrawSelf();
}

bool QVCycle::MouseDown(QVPoint<int32> point, uint32, int32)
{
  if (!IsEnabled()) return false;
  const QVRect<int32> frame = Frame();
  const QVRect<int32> labelPart(frame.left + kLabelGap + fIconSize.x, frame.top, frame.right + 1,
                                frame.bottom);
  if (labelPart.Contains(point)) {
    if (fLabels.CountItems() == 0) return true;
    // A press on the label of the list it just closed: that list is gone.
    if (tClosedByPress == this) {
      tClosedByPress = nullptr;
      fPopUpPress = false;
      return true;
    }
    fPopUpPress = true;
    OpenPopUp();
    if (fPopUp) {
      std::lock_guard<std::mutex> guard(fPopUp->lock);
      fPopUp->pressScreen = ConvertToScreen(point);
    }
    return true;
  }
  fArmed = true;
  fPopUpPress = false;
  SetPressed(true);
  RedrawSelf();
  return true;
}

bool QVCycle::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  if (!IsEnabled()) return false;
  if (IsMouseDown() && !fPopUpPress) {
    if (transit == B_ENTERED_VIEW && !fArmed) {
      SetPressed(true);
      RedrawSelf();
      fArmed = true;
    } else if (transit == B_EXITED_VIEW && fArmed) {
      SetPressed(false);
      RedrawSelf();
      fArmed = false;
    }
  }
  return true;
}

void QVCycle::MouseUp(QVPoint<int32> point)
{
  if (fPopUpPress) {
    fPopUpPress = false;
    ReleaseAtScreen(fPopUp, ConvertToScreen(point));
    return;
  }
  if (fArmed && fLabels.CountItems() > 0) {
    Step();
    fArmed = false;
    if ((FrameState() & QV_STATE_LEVEL_MASK) == QV_STATE_DOWN) Invoke(nullptr);
  }
  fArmed = false;
  SetPressed(false);
  RedrawSelf();
}

bool QVCycle::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if ((modifiers & kModifierMask) == 0 && bytes != nullptr && bytes[0] == kSpace && IsEnabled()) {
    if (fLabels.CountItems() > 0) {
      Step();
      fArmed = false;
      RedrawSelf();
      Invoke(nullptr);
    }
    return true;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

// The pop-up list.

namespace {

// The release of the press on the cycle's label that opened its list, at
// `screen`: a click leaves the list open for a choice by a click of its own;
// after a drag the label under the pointer is chosen, or nothing when it is
// disabled or the pointer left the list. Only the first report of that
// release decides.
void ReleaseAtScreen(const std::shared_ptr<CyclePopUpLink>& link, QVPoint<int32> screen)
{
  if (!link) return;
  int32 index = -1;
  {
    std::lock_guard<std::mutex> guard(link->lock);
    if (link->released) return;
    link->released = true;
    if (std::abs(screen.x - link->pressScreen.x) <= kClickSlop
        && std::abs(screen.y - link->pressScreen.y) <= kClickSlop)
      return;
    const QVRect<int32>& frame = link->screen;
    if (link->itemHeight > 0 && screen.x > frame.left && screen.x < frame.right
        && screen.y > frame.top && screen.y < frame.bottom)
      index = (screen.y - frame.top - 1) / link->itemHeight;
    if (index >= 0 && (link->cycle == nullptr || index >= link->cycle->CountLabels()
                       || link->cycle->LabelDisabled(index)))
      index = -1;
  }
  tessaline_detail::EndCyclePopUp(link, index);
}

}  // namespace

bool QVCycle::PopUpOpen() const
{
  if (!fPopUp) return false;
  std::lock_guard<std::mutex> guard(fPopUp->lock);
  return fPopUp->open;
}

void QVCycle::OpenPopUp()
{
  ClosePopUp();
  const QVRect<int32> frame = Frame();
  const QVRect<int32> inner = CutFrame(frame);
  QVPoint<int32> screen(0, 0);
  if (Lock()) {
    screen = ConvertToScreen(QVPoint<int32>(inner.left, inner.top));
    Unlock();
  }
  const int32 h = inner.bottom - inner.top + 2;
  const int32 count = fLabels.CountItems();
  const int32 width = (frame.right + 1) - (frame.left + kLabelGap + fIconSize.x);
  const int32 height = 2 + h * count;
  const int32 left = screen.x + fIconSize.x + kLabelGap;
  int32 top = screen.y - h * fCurrent - 2;
  if (screen.y - h * fCurrent - 1 < 0) top = 0;
  QVRect<int32> rect(left, top, left + width, top + height);
  const BRect screenFrame = BScreen().Frame();
  const int32 screenHeight = int32(screenFrame.bottom - screenFrame.top);
  if (screenHeight < rect.bottom) {
    const int32 up = rect.bottom - screenHeight;
    rect.top -= up;
    rect.bottom -= up;
  }

  fPopUp = std::make_shared<CyclePopUpLink>();
  fPopUp->cycle = this;
  fPopUp->gadget = BMessenger(this, Looper());
  fPopUp->owner = Looper();
  fPopUp->screen = rect;
  fPopUp->itemHeight = h;
  {
    std::lock_guard<std::mutex> guard(sOpenLock);
    sOpen = fPopUp;
  }
  auto* window = new QVCycle_CycleWindow(rect, this);
  const BRect bounds = window->Bounds();
  auto* view = new QVCycle_CycleWindow::QVCycle_CycleView(
      QVRect<int32>(0, 0, int32(bounds.right - bounds.left), int32(bounds.bottom - bounds.top)),
      this, h, fPopUp);
  window->fView = view;
  window->AddChild(view);
  fPopUp->window = BMessenger(window);
  window->Show();
}

void QVCycle::ClosePopUp()
{
  if (!fPopUp) return;
  {
    std::lock_guard<std::mutex> guard(fPopUp->lock);
    fPopUp->cycle = nullptr;
  }
  tessaline_detail::EndCyclePopUp(fPopUp, -1);
  fPopUp.reset();
}

// The pop-up window.

QVCycle_CycleWindow::QVCycle_CycleWindow(QVRect<int32> frame, QVCycle* cycle)
    : QVWindow(frame, "QVCycle_CycleWindow", B_BORDERED_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL,
               B_AVOID_FOCUS, 0),
      fCycle(cycle)
{
}

QVCycle_CycleWindow::~QVCycle_CycleWindow() = default;

bool QVCycle_CycleWindow::QuitRequested()
{
  return true;
}

QVCycle_CycleWindow::QVCycle_CycleView::QVCycle_CycleView(
    QVRect<int32> frame, QVCycle* cycle, int32 itemHeight,
    std::shared_ptr<tessaline_detail::CyclePopUpLink> link)
    : QVView(frame, "QVCycle_CycleView", B_WILL_DRAW),
      fLink(std::move(link)),
      fDrawer(new QVControl(cycle, this, nullptr, 0)),
      fItemHeight(itemHeight),
      fHighlighted(cycle->CurrentSelection())
{
}

QVCycle_CycleWindow::QVCycle_CycleView::~QVCycle_CycleView()
{
  fRunning = false;
  if (fThread > 0) {
    QVThread::Wait(uint32(fThread), nullptr);
    QVThread::Delete(uint32(fThread));
  }
  {
    std::lock_guard<std::mutex> guard(fLink->lock);
    fLink->open = false;
  }
  delete fDrawer;
}

void QVCycle_CycleWindow::QVCycle_CycleView::AttachedToWindow()
{
  SetDrawingMode(B_OP_OVER);
  GetMouse(&fPressPoint, nullptr, false);
  fThread = QVThread::Create(reinterpret_cast<void*>(&CallMouseCatcher), this,
                             QV_THREAD_PRIORITY_NORMAL, "MouseCatcher");
  if (fThread > 0) QVThread::Resume(uint32(fThread));
}

QVRect<int32> QVCycle_CycleWindow::QVCycle_CycleView::ItemRect(int32 index)
{
  const BRect bounds = Bounds();
  const int32 width = int32(bounds.right - bounds.left - 1);
  std::lock_guard<std::mutex> guard(fLink->lock);
  if (fLink->cycle == nullptr || index < 0 || index >= fLink->cycle->CountLabels())
    return QVRect<int32>(0, 0, 0, 0);
  return QVRect<int32>(1, 1 + index * fItemHeight, width, 1 + (index + 1) * fItemHeight);
}

int32 QVCycle_CycleWindow::QVCycle_CycleView::IndexForPoint(QVPoint<int32> point)
{
  int32 count = 0;
  {
    std::lock_guard<std::mutex> guard(fLink->lock);
    if (fLink->cycle != nullptr) count = fLink->cycle->CountLabels();
  }
  for (int32 i = 0; i < count; i++)
    if (ItemRect(i).Contains(point)) return i;
  return -1;
}

void QVCycle_CycleWindow::QVCycle_CycleView::DrawItem(int32 index, bool selected, bool clear)
{
  const QVRect<int32> rect = ItemRect(index);
  std::lock_guard<std::mutex> guard(fLink->lock);
  QVCycle* cycle = fLink->cycle;
  if (cycle == nullptr) return;
  qv_cycle_entry* entry = cycle->Labels().ItemAt(index);
  if (entry == nullptr) return;
  cycle->DrawItem(fDrawer, rect, index, entry->text, entry->ascent, entry->height, entry->disabled,
                  selected, clear);
}

void QVCycle_CycleWindow::QVCycle_CycleView::Draw(BRect update)
{
  const BRect bounds = Bounds();
  const QVRect<int32> b(int32(bounds.left), int32(bounds.top), int32(bounds.right),
                        int32(bounds.bottom));
  int32 count = 0;
  {
    std::lock_guard<std::mutex> guard(fLink->lock);
    if (fLink->cycle == nullptr) return;
    count = fLink->cycle->CountLabels();
  }
  fDrawer->DrawFrame(b, QV_FRAME_THIN_RAISED, 0);
  const QVRect<int32> area = fDrawer->CutFrame(b, QV_FRAME_THIN_RAISED) &
                             QVRect<int32>(int32(update.left), int32(update.top),
                                           int32(update.right), int32(update.bottom));
  fDrawer->SetHighPen(QV_PEN_BG_BUTTON);
  if (area.IsValid()) fDrawer->FillRect(area);
  for (int32 i = 0; i < count; i++) DrawItem(i, i == fHighlighted, false);
  fDrawer->Sync();
}

void QVCycle_CycleWindow::QVCycle_CycleView::Track(QVPoint<int32> point)
{
  const int32 index = IndexForPoint(point);
  const int32 old = fHighlighted;
  if (index == old) return;
  bool disabled = false;
  {
    std::lock_guard<std::mutex> guard(fLink->lock);
    if (fLink->cycle == nullptr) return;
    disabled = fLink->cycle->LabelDisabled(index);
  }
  if (old >= 0) DrawItem(old, false, true);
  fHighlighted = disabled ? -1 : index;
  if (!disabled && index >= 0) DrawItem(index, true, false);
  fDrawer->Sync();
}

void QVCycle_CycleWindow::QVCycle_CycleView::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
  if (transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW) {
    Track(QVPoint<int32>(int32(where.x), int32(where.y)));
  } else if (transit == B_EXITED_VIEW) {
    if (fHighlighted >= 0) DrawItem(fHighlighted, false, true);
    fHighlighted = -1;
    fDrawer->Sync();
  }
}

int32 QVCycle_CycleWindow::QVCycle_CycleView::CallMouseCatcher(QVCycle_CycleView* view)
{
  view->MouseCatcher();
  return 0;
}

void QVCycle_CycleWindow::QVCycle_CycleView::MouseCatcher()
{
  // The pointer is polled while the press that opened the list is held: that
  // press belongs to the gadget's window, which keeps the pointer's events
  // to itself until the release, so the highlight follows the polled
  // pointer. The gadget's release decides what the press chose.
  // Until the pointer leaves the point of the press, the highlight stays on
  // the current label.
  BPoint last = fPressPoint;
  while (fRunning) {
    snooze(kPollPeriod);
    if (!fRunning) return;
    BWindow* window = Window();
    if (window == nullptr) return;
    if (window->LockWithTimeout(kPollLockTimeout) != B_OK) continue;
    BPoint where;
    uint32 buttons = 0;
    GetMouse(&where, &buttons, false);
    if (where != last && buttons != 0) {
      last = where;
      Track(QVPoint<int32>(int32(where.x), int32(where.y)));
    }
    if (buttons == 0) ReleasedAt(where);
    window->Unlock();
    if (buttons == 0) return;
  }
}

void QVCycle_CycleWindow::QVCycle_CycleView::ReleasedAt(BPoint where)
{
  // The gadget's release normally decides, but the release does not always
  // reach the gadget's window: without a window manager the keys, and with
  // them SDL's hold of the pointer, can pass to the list for a moment. The
  // release seen here decides the same way; a list ends once, so whichever
  // release comes first decides.
  const BPoint screen = ConvertToScreen(where);
  ReleaseAtScreen(fLink, QVPoint<int32>(int32(screen.x), int32(screen.y)));
}

void QVCycle_CycleWindow::QVCycle_CycleView::MouseDown(BPoint where)
{
  fPressed = true;
  Track(QVPoint<int32>(int32(where.x), int32(where.y)));
}

void QVCycle_CycleWindow::QVCycle_CycleView::MouseUp(BPoint where)
{
  // A release whose press was not on the list (the press that opened it)
  // is the gadget's.
  if (!fPressed) return;
  fPressed = false;
  const int32 index = IndexForPoint(QVPoint<int32>(int32(where.x), int32(where.y)));
  if (index < 0) return;
  {
    std::lock_guard<std::mutex> guard(fLink->lock);
    if (fLink->cycle == nullptr || fLink->cycle->LabelDisabled(index)) return;
  }
  tessaline_detail::EndCyclePopUp(fLink, index);
}
