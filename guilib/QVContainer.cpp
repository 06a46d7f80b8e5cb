// The container view: content, focus and default gadgets, layouts, drawing,
// mouse, keys and the input method.
#include "QVContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "Font.h"
#include "HeldButton.h"
#include "InterfaceDefs.h"
#include "QVArrowSlider.h"
#include "QVButton.h"
#include "QVControl.h"
#include "QVInputMethodClient.h"
#include "QVPreferences.h"
#include "QVSlider.h"
#include "Region.h"
#include "Screen.h"
#include "WheelScroll.h"
#include "Window.h"
#include "private/QVCyclePopUp.h"

namespace {

// The hold thread takes the window lock in tries of this length, so that a
// window thread waiting for it is never blocked for long.
constexpr bigtime_t kHoldLockTry = 20000;
// A hand-over waits at most this long for the hold thread.
constexpr bigtime_t kHoldDoneWait = 5000000;
// Cycles of hold type 1 before the first repeat, and between repeats.
constexpr int32 kFirstRepeatDelay = 25;
constexpr int32 kRepeatDelay = 5;
constexpr uint8 kTabByte = 9;

QVPoint<int32> Truncated(BPoint p)
{
  return QVPoint<int32>(int32(p.x), int32(p.y));
}

bool SameRect(const QVRect<int32>& a, const QVRect<int32>& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsTab(const char* bytes)
{
  return bytes != nullptr && static_cast<uint8>(bytes[0]) == kTabByte;
}

// Reads the key message fields the filters pass on; false without "bytes".
bool KeyFields(BMessage* message, const char** bytes, uint32* modifiers, uint32* key)
{
  if (message->FindString("bytes", bytes) != B_OK || *bytes == nullptr) return false;
  int32 value = 0;
  *key = message->FindInt32("key", &value) == B_OK ? uint32(value) : 0;
  value = 0;
  *modifiers = message->FindInt32("modifiers", &value) == B_OK ? uint32(value) : 0;
  return true;
}

// The filters act only for a container that is in a looper and is its
// window's focus view.
bool FilterApplies(QVContainer* container)
{
  if (container == nullptr || container->Looper() == nullptr) return false;
  BWindow* window = container->Window();
  return window != nullptr && window->CurrentFocus() == container;
}

// Forgets `gadget` wherever the gadgets of `group` link to it.
void ClearLinks(QVBase* group, QVControl* gadget)
{
  for (int32 i = 0; i < group->CountChilds(); i++) {
    QVControl* child = group->ChildAt(i);
    if (child == nullptr) continue;
    if (child->NextControl() == gadget) child->SetNextControl(nullptr);
    if (child->PreviousControl() == gadget) child->SetPreviousControl(nullptr);
    ClearLinks(child, gadget);
  }
}

// The enabled, shown button labelled "Cancel" in `group`, if any.
QVButton* CancelButton(QVBase* group)
{
  for (int32 i = 0; i < group->CountChilds(); i++) {
    QVControl* child = group->ChildAt(i);
    if (child == nullptr || child->IsHidden() || child->IsFolded() || !child->IsEnabled()) continue;
    auto* button = dynamic_cast<QVButton*>(child);
    const char* label = child->Label();
    if (button != nullptr && label != nullptr && std::strcmp(label, "Cancel") == 0) return button;
    if (QVButton* found = CancelButton(child)) return found;
  }
  return nullptr;
}

// The shown scroll bar of `orientation` (1 vertical, 0 sideways) that
// scrolls the gadget under `where`: one of the gadget's own children, else
// one of its nearest ancestor that has one.
QVArrowSlider* WheelBar(QVControl* gadget, QVPoint<int32> where, int32 orientation)
{
  if (gadget == nullptr || gadget->IsHidden() || gadget->IsFolded()) return nullptr;
  const QVRect<int32> frame = gadget->Frame();
  if (where.x < frame.left || where.x > frame.right || where.y < frame.top || where.y > frame.bottom)
    return nullptr;
  for (int32 i = 0; i < gadget->CountChilds(); i++) {
    if (QVArrowSlider* bar = WheelBar(gadget->ChildAt(i), where, orientation)) return bar;
  }
  for (int32 i = 0; i < gadget->CountChilds(); i++) {
    auto* bar = dynamic_cast<QVArrowSlider*>(gadget->ChildAt(i));
    if (bar != nullptr && !bar->IsHidden() && !bar->IsFolded() && bar->IsEnabled() &&
        bar->Orientation() == orientation)
      return bar;
  }
  return nullptr;
}

// The wheel moves the scroll bar of the gadget under the pointer (a list,
// say) by the platform's small steps a notch, as the platform's scroll bars
// do; with Shift, or with no vertical bar, it moves the sideways bar.
bool WheelScroll(QVContainer* container, QVControl* content, BMessage* message)
{
  if (content == nullptr) return false;
  BPoint where;
  uint32 buttons = 0;
  container->GetMouse(&where, &buttons, false);
  const QVPoint<int32> point = Truncated(where);
  QVArrowSlider* vertical = WheelBar(content, point, 1);
  QVArrowSlider* sideways = WheelBar(content, point, 0);
  const platform_wheel_turn turn = platform_scrolling_turn(
      platform_read_wheel(message), sideways != nullptr, vertical != nullptr);
  bool scrolled = false;
  for (QVArrowSlider* bar : {vertical, sideways}) {
    const float delta = bar == vertical ? turn.down : turn.right;
    if (bar == nullptr || delta == 0) continue;
    QVSlider* slider = bar->Slider();
    const int32 steps =
        static_cast<int32>(std::lround(std::fabs(delta) * kPlatformWheelStepsPerNotch));
    for (int32 i = 0; i < steps; i++) {
      if (delta > 0)
        slider->IncValue(false, true);
      else
        slider->DecValue(false, true);
    }
    scrolled = true;
  }
  return scrolled;
}

}  // namespace

// --- filters ------------------------------------------------------------------

QVContainerFilter::QVContainerFilter(uint32 what, QVContainer* container)
    : BMessageFilter(what), fContainer(container)
{
}

bool QVContainerFilter::KeyToOffer(BMessage* message, const char** bytes, uint32* modifiers,
                                   uint32* key) const
{
  return KeyFields(message, bytes, modifiers, key) && FilterApplies(fContainer);
}

QVDVMessageFilter::QVDVMessageFilter(QVContainer* container)
    : QVContainerFilter(B_MOUSE_DOWN, container)
{
}

filter_result QVDVMessageFilter::Filter(BMessage*, BHandler**) { return B_DISPATCH_MESSAGE; }

QVKDMessageFilter::QVKDMessageFilter(QVContainer* container)
    : QVContainerFilter(B_KEY_DOWN, container)
{
}

filter_result QVKDMessageFilter::Filter(BMessage* message, BHandler**)
{
  const char* bytes = nullptr;
  uint32 modifiers = 0;
  uint32 key = 0;
  if (!KeyToOffer(message, &bytes, &modifiers, &key)) return B_DISPATCH_MESSAGE;
  // Escape first closes a pop-up list open over the window.
  if (bytes[0] == B_ESCAPE && bytes[1] == 0
      && tessaline_detail::CloseOpenCyclePopUp(fContainer->Window()))
    return B_SKIP_MESSAGE;
  QVControl* content = fContainer->Content();
  if (content != nullptr && content->CheckShortCut(bytes, modifiers, key)) return B_SKIP_MESSAGE;
  if (fContainer->QVFocus() == nullptr && IsTab(bytes)) {
    if (content == nullptr) return B_DISPATCH_MESSAGE;
    content->NavigateToNext();
    return B_SKIP_MESSAGE;
  }
  return fContainer->OfferKey(bytes, modifiers, key, true) ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
}

QVKUMessageFilter::QVKUMessageFilter(QVContainer* container)
    : QVContainerFilter(B_KEY_UP, container)
{
}

filter_result QVKUMessageFilter::Filter(BMessage* message, BHandler**)
{
  const char* bytes = nullptr;
  uint32 modifiers = 0;
  uint32 key = 0;
  if (!KeyToOffer(message, &bytes, &modifiers, &key)) return B_DISPATCH_MESSAGE;
  return fContainer->OfferKey(bytes, modifiers, key, false) ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
}

bool QVContainer::OfferKey(const char* bytes, uint32 modifiers, uint32 key, bool down)
{
  auto offer = [&](QVBase* gadget) {
    return down ? gadget->KeyDown(bytes, modifiers, key) : gadget->KeyUp(bytes, modifiers, key);
  };
  if (fFocus == nullptr) return fDefault != nullptr && offer(fDefault);
  // The focused gadget, then the default gadget, then the same for each
  // ancestor in turn. The gadgets are read anew at each step, as a key may
  // move the focus or change the tree.
  for (QVBase* gadget = fFocus; gadget != nullptr; gadget = gadget->Parent()) {
    if (offer(gadget)) return true;
    if (fDefault != nullptr && offer(fDefault)) return true;
  }
  return false;
}

// --- construction and content -----------------------------------------------------

QVContainer::QVContainer(QVRect<int32> frame, const char* name)
    : QVView(frame, name, kViewFlags)
{
}

QVContainer::~QVContainer()
{
  JoinOrphanHold();
  QVControl* content = fContent;
  fContent = nullptr;
  fFocus = nullptr;
  fDefault = nullptr;
  delete content;
  fFocus = nullptr;
  fDefault = nullptr;
  fHoldTarget = nullptr;
  fInputMethodGadget = nullptr;
  fInputMethodTarget = nullptr;
  while (fClipStack.CountItems() > 0) delete fClipStack.RemoveItem(fClipStack.CountItems() - 1);
  while (fShortCuts.CountItems() > 0) delete fShortCuts.RemoveItem(fShortCuts.CountItems() - 1);
}

void QVContainer::SetContent(QVControl* gadget)
{
  if (fContent != nullptr) {
    QVControl* old = fContent;
    fContent = nullptr;
    // Leaving the container makes every gadget of the old tree forget it
    // (and the container forget them as focus, default and targets).
    old->SetContainer(nullptr);
  }
  fContent = gadget;
  if (gadget != nullptr) gadget->SetContainer(this);
  Invalidate();
}

// --- layout and drawing ----------------------------------------------------------

QVRect<int32> QVContainer::IntegerFrame() const
{
  BRect f = Frame();
  return QVRect<int32>(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
}

void QVContainer::DrawContent(QVControl* gadget, QVRect<int32> area)
{
  ConstrainClippingRegion(nullptr);
  PushState();
  gadget->ClipPush(true);
  fLayoutState = 1;
  gadget->Draw(area);
  fLayoutState = 0;
  gadget->ClipPop();
  PopState();
  Sync();
}

void QVContainer::ResetLayout(QVControl* gadget, bool refresh)
{
  fNeedToResetLayout = false;
  if (fLayoutState != 0) {
    fPendingReset = true;
    return;
  }
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  QVControl* g = gadget != nullptr ? gadget : fContent;
  if (g == nullptr) {
    window->Unlock();
    return;
  }
  fLayoutState = 2;
  g->QVBase::RenderSetup(refresh);
  g->RenderPass1(refresh);
  g->RenderPass2(refresh);

  QVPoint<int32> minSize = g->CurrentMinSize();
  QVPoint<int32> maxSize = g->CurrentMaxSize();
  QVRect<int32> frame = IntegerFrame();
  int32 w = frame.right - frame.left;
  int32 h = frame.bottom - frame.top;
  if (maxSize.x < w)
    ResizeTo(maxSize.x, h);
  else if (w < minSize.x)
    ResizeTo(minSize.x, h);
  frame = IntegerFrame();
  w = frame.right - frame.left;
  h = frame.bottom - frame.top;
  if (maxSize.y < h)
    ResizeTo(w, maxSize.y);
  else if (h < minSize.y)
    ResizeTo(w, minSize.y);
  frame = IntegerFrame();
  w = frame.right - frame.left;
  h = frame.bottom - frame.top;

  if (!fWindowOffMode) {
    // A window is never made larger than the screen it is on: content that
    // asks for more (fonts of thousands of points) is cut, instead of
    // making the window a picture of gigabytes.
    const BRect screen = BScreen(window).Frame();
    const int32 screenW = std::max(int32(screen.Width()), int32(1));
    const int32 screenH = std::max(int32(screen.Height()), int32(1));
    if (w > screenW || h > screenH) {
      w = std::min(w, screenW);
      h = std::min(h, screenH);
      ResizeTo(w, h);
    }
    window->SetSizeLimits(std::min(minSize.x, screenW), maxSize.x, std::min(minSize.y, screenH),
                          maxSize.y);
    window->ResizeTo(w, h);
  }
  ResizeTo(w, h);
  fLastFrame = IntegerFrame();

  g->SetFrame(QVRect<int32>(0, 0, w, h));
  g->RenderPass3(refresh);
  g->RenderPass4(QVPoint<int32>(0, 0), refresh);
  DrawContent(g, QVRect<int32>(0, 0, w, h));
  window->Unlock();
}

void QVContainer::ResizeLayout(QVControl* gadget)
{
  if (fLayoutState != 0) {
    fPendingResize = true;
    return;
  }
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  QVRect<int32> frame = IntegerFrame();
  fLayoutState = 2;
  QVControl* g = gadget != nullptr ? gadget : fContent;
  if (!SameRect(frame, fLastFrame) && g != nullptr) {
    fLastFrame = frame;
    int32 w = frame.right - frame.left;
    int32 h = frame.bottom - frame.top;
    g->SetFrame(QVRect<int32>(0, 0, w, h));
    g->RenderPass3(false);
    g->RenderPass4(QVPoint<int32>(0, 0), false);
    DrawContent(g, QVRect<int32>(0, 0, w, h));
  }
  fLayoutState = 0;
  window->Unlock();
}

void QVContainer::DisableUpdate()
{
  fLayoutState = 2;
  fPendingReset = false;
  fPendingResize = false;
}

void QVContainer::EnableUpdate()
{
  fLayoutState = 0;
  if (fPendingReset) {
    fPendingReset = false;
    fPendingResize = false;
    ResetLayout(fContent, false);
  } else if (fPendingResize) {
    fPendingResize = false;
    ResizeLayout(fContent);
  } else if (BWindow* window = Window(); window != nullptr && fContent != nullptr && window->Lock()) {
    QVRect<int32> frame = IntegerFrame();
    DrawContent(fContent, frame);
    window->Unlock();
  }
  fPendingReset = false;
  fPendingResize = false;
}

void QVContainer::Draw(BRect update)
{
  if (fLayoutState != 0 || fContent == nullptr) return;
  BRect area = Bounds() & update;
  ConstrainClippingRegion(nullptr);
  PushState();
  fContent->ClipPush(true);
  fContent->Draw(QVRect<int32>(int32(area.left), int32(area.top), int32(area.right),
                               int32(area.bottom)));
  fContent->ClipPop();
  Sync();
  PopState();
}

void QVContainer::FrameResized(float, float)
{
  QVRect<int32> frame = IntegerFrame();
  QVRect<int32> size(0, 0, frame.right - frame.left, frame.bottom - frame.top);
  if (SameRect(size, fLastSize)) return;
  fLastSize = size;
  ResizeLayout(fContent);
}

// --- window attachment -------------------------------------------------------------

void QVContainer::AttachedToWindow()
{
  BWindow* window = Window();
  if (window != nullptr) SetName(window->Title());
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();

  if (fContent != nullptr) {
    fContent->MakeFocus(true);
    ResetLayout(fContent, false);
    BRect bounds = Bounds();
    int32 bw = int32(bounds.right - bounds.left);
    int32 bh = int32(bounds.bottom - bounds.top);
    QVRect<int32> root = fContent->FrameLocal();
    int32 rw = root.right - root.left;
    int32 rh = root.bottom - root.top;
    int32 left = bw / 2 - rw / 2;
    int32 top = bh / 2 - rh / 2;
    fContent->SetFrame(QVRect<int32>(left, top, left + rw, top + rh));
    fContent->SetLooper(Looper());
  }

  SetPenSize(1.0f);
  SetDrawingMode(B_OP_OVER);
  SetViewColor(B_TRANSPARENT_32_BIT);
  SetLowColor(B_TRANSPARENT_32_BIT);
  SetHighColor(B_TRANSPARENT_32_BIT);

  // Off screen (a view of a bitmap) there is no window to filter or to
  // take mouse events from, so neither the filters nor the threads exist.
  if (window == nullptr) {
    QVView::AttachedToWindow();
    return;
  }
  fMouseDownFilter = new QVDVMessageFilter(this);
  fKeyDownFilter = new QVKDMessageFilter(this);
  fKeyUpFilter = new QVKUMessageFilter(this);
  window->AddCommonFilter(fMouseDownFilter);
  window->AddCommonFilter(fKeyDownFilter);
  window->AddCommonFilter(fKeyUpFilter);

  QVView::AttachedToWindow();

  JoinOrphanHold();
  fHoldLive = std::make_shared<std::atomic<bool>>(true);
  fHoldPending = 0;
  fMouseDown = false;
  fHoldStartSem = create_sem(0, "_mouse_looper_sem_0");
  fHoldDoneSem = create_sem(0, "_mouse_looper_sem_1");
  fHoldThread = spawn_thread(
      [](void* data) -> int32 { return MouseLooperCaller(static_cast<QVContainer*>(data)); },
      "hold", B_NORMAL_PRIORITY, this);
  if (fHoldThread >= 0) resume_thread(fHoldThread);
  fClickSem = create_sem(1, "_clicksem");
  fClickThread = spawn_thread(
      [](void* data) -> int32 { return ClickCreatorCaller(static_cast<QVContainer*>(data)); },
      "click", B_NORMAL_PRIORITY, this);
  if (fClickThread >= 0) resume_thread(fClickThread);
}

void QVContainer::DetachedFromWindow()
{
  // The hold thread leaves its loop at its next lock try or wake-up once
  // the mouse-down flag is clear, and ends when its semaphores are gone.
  fMouseDown = false;
  fHoldTarget = nullptr;
  if (fHoldLive) fHoldLive->store(false);
  if (fHoldStartSem >= 0) delete_sem(fHoldStartSem);
  if (fHoldDoneSem >= 0) delete_sem(fHoldDoneSem);
  if (fHoldThread >= 0) {
    if (OnHoldThread()) {
      // A gadget's MouseHold or MouseUp detached the container from inside
      // the hold thread. The thread cannot wait for itself: it sees that it
      // was let go as soon as that call returns, unlocks the window and
      // ends without touching the container again; it is joined later.
      fOrphanHold = fHoldThread;
    } else {
      wait_for_thread(fHoldThread, nullptr);
    }
  }
  fHoldStartSem = -1;
  fHoldDoneSem = -1;
  fHoldThread = -1;
  fHoldPending = 0;

  if (fClickSem >= 0) delete_sem(fClickSem);
  if (fClickThread >= 0) wait_for_thread(fClickThread, nullptr);
  fClickSem = -1;
  fClickThread = -1;

  if (BWindow* window = Window()) {
    StopInputMethod();
    if (fMouseDownFilter != nullptr) window->RemoveCommonFilter(fMouseDownFilter);
    if (fKeyDownFilter != nullptr) window->RemoveCommonFilter(fKeyDownFilter);
    if (fKeyUpFilter != nullptr) window->RemoveCommonFilter(fKeyUpFilter);
  }
  delete fMouseDownFilter;
  delete fKeyDownFilter;
  delete fKeyUpFilter;
  fMouseDownFilter = nullptr;
  fKeyDownFilter = nullptr;
  fKeyUpFilter = nullptr;
  QVView::DetachedFromWindow();
}

void QVContainer::JoinOrphanHold()
{
  if (fOrphanHold < 0 || find_thread(nullptr) == fOrphanHold) return;
  wait_for_thread(fOrphanHold, nullptr);
  fOrphanHold = -1;
}

// --- focus -----------------------------------------------------------------------------

void QVContainer::QVMakeFocus(QVControl* gadget)
{
  BWindow* window = Window();
  if (window != nullptr && window->Lock()) {
    if (gadget != nullptr && window->CurrentFocus() != this) MakeFocus(true);
    window->Unlock();
  }
  if (gadget == fFocus) return;
  QVControl* old = fFocus;
  fFocus = gadget;
  if (old != nullptr) old->FocusChanged(false);
  if (gadget != nullptr) gadget->FocusChanged(true);
}

void QVContainer::MakeFocus(bool focus)
{
  QVView::MakeFocus(focus);
  if (!focus || fFocus == nullptr || std::strcmp(fFocus->GadgetType(), "BTextView") != 0) return;
  BWindow* window = Window();
  if (window != nullptr && window->Lock()) {
    fFocus->NavigateToNext();
    window->Unlock();
  }
}

void QVContainer::GadgetRemoved(QVControl* gadget)
{
  if (gadget == nullptr) return;
  if (fFocus == gadget) fFocus = nullptr;
  if (fDefault == gadget) fDefault = nullptr;
  QVControl* held = gadget;
  if (fHoldTarget.compare_exchange_strong(held, nullptr)) {
    // The hold thread finds no target at its next cycle and leaves its loop.
    fMouseDown = false;
  }
  if (fInputMethodGadget == gadget) {
    fInputMethodGadget = nullptr;
    fInputMethodTarget = nullptr;
  }
  if (fContent != nullptr) {
    if (fContent->MouseDownTarget() == gadget) fContent->SetMouseDownTarget(nullptr);
    if (fContent != gadget) ClearLinks(fContent, gadget);
  }
}

// --- mouse -------------------------------------------------------------------------------

bool QVContainer::OnHoldThread() const
{
  return fHoldThread >= 0 && find_thread(nullptr) == fHoldThread;
}

void QVContainer::StopHold()
{
  fMouseDown = false;
  while (fHoldPending > 0) {
    if (fHoldDoneSem < 0
        || acquire_sem_etc(fHoldDoneSem, 1, B_RELATIVE_TIMEOUT, kHoldDoneWait) != B_OK)
      break;
    fHoldPending--;
  }
}

void QVContainer::MouseDown(BPoint where)
{
  // A press closes an open pop-up list of the program.
  tessaline_detail::CyclePressScope press;
  // The press activates the window. The display (a window manager) gives
  // the window the keys when the press is made, and the window has heard so
  // before it reads the press; a window that still counts itself active
  // asks for nothing. Asking again here, when its thread was busy and
  // reads the press late, would take the keys back from a window that came
  // up meanwhile (a composer opened by this very double click).
  BWindow* window = Window();
  if (window != nullptr && !window->IsActive()) window->Activate(true);
  if (fContent == nullptr) {
    fHoldTarget = nullptr;
    return;
  }
  // The press is taken where it happened: the pointer state GetMouse reads
  // is shared by all the program's windows, and another window's later
  // move (the pointer crossing out of a pop-up, say) may already have
  // changed it. Only the buttons come from there.
  uint32 buttons = 0;
  BPoint latest;
  GetMouse(&latest, &buttons, false);
  // A press without a release before it: the old hold cycle ends first.
  StopHold();
  if (fClickSem >= 0) release_sem(fClickSem);

  // A multiple click is presses of the same buttons close together: a
  // right click just after a left one on the same spot is a click of its
  // own, not the second of a double click. Close in time is measured
  // between the presses' own times: a busy window handles the presses of
  // a double click late and the click thread's reset may already have run
  // between them, so neither this thread's clock nor the thread's count
  // can tell.
  bigtime_t when = system_time();
  if (BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr)
    message->FindInt64("when", &when);
  bigtime_t speed = 500000;
  if (get_click_speed(&speed) != B_OK || speed <= 0) speed = 500000;
  int32 clicks = 1;
  if (fLastClicks > 0 && buttons == fLastClickButtons
      && std::abs(where.x - fLastClickPoint.x) <= 2 && std::abs(where.y - fLastClickPoint.y) <= 2
      && when >= fLastClickWhen && when - fLastClickWhen <= speed)
    clicks = fLastClicks + 1;
  fClickCount = clicks;
  fLastClicks = clicks;
  fLastClickWhen = when;
  fLastClickPoint = where;
  fLastClickButtons = buttons;

  int32 launches = fHoldLaunches;
  fContent->SetMouseDownTarget(nullptr);
  fContent->QVBase::MouseDown(Truncated(where), buttons, clicks);
  // A gadget that handed the button on while the click was dispatched has
  // already started the hold.
  if (launches != fHoldLaunches || fContent == nullptr) return;

  fMouseDown = true;
  QVControl* target = fContent->MouseDownTarget();
  fHoldSampled = false;
  fHoldTarget = target;
  if (target != nullptr && fHoldStartSem >= 0) {
    fHoldPending++;
    release_sem(fHoldStartSem);
  }
}

void QVContainer::MouseUp(BPoint where)
{
  if (fContent == nullptr) {
    fHoldTarget = nullptr;
    return;
  }
  StopHold();
  QVControl* target = fHoldTarget.exchange(nullptr);
  if (target != nullptr) {
    // A release that comes before the hold thread's first sample (a quick
    // click, or a window too busy to let the thread in) still gives the
    // gadget the hold at the pointer that a press held a moment longer
    // gets: a slider, a wheel or a picture takes its value there. The
    // repeating kind (an arrow) waits for a held button and gets none.
    if (!fHoldSampled.load() && target->HoldType() != 1) {
      fHoldSampled = true;
      target->SetMouseIsDown(true);
      // A button handed on from a press in another window is the first.
      target->MouseHold(Truncated(where),
                        fLastClickButtons != 0 ? fLastClickButtons : B_PRIMARY_MOUSE_BUTTON);
    }
    target->SetMouseIsDown(false);
    target->BreakMouseDown();
    target->MouseUp(Truncated(where));
  }
}

void QVContainer::LaunchMouseHold(QVControl* gadget)
{
  if (fContent == nullptr) return;
  fHoldLaunches++;
  // A button pressed in another window (a pop-up opened by the press) goes
  // on driving this one: its moves and its release come here.
  platform_take_held_button(Window());
  bool onHoldThread = OnHoldThread();
  // From inside the hold thread (a gadget's MouseHold) the running loop
  // simply goes on with the new target; it cannot wait for itself.
  if (!onHoldThread) StopHold();
  QVControl* old = fHoldTarget.exchange(nullptr);
  if (old != nullptr) {
    old->SetMouseIsDown(false);
    old->BreakMouseDown();
    old->MouseUp(QVPoint<int32>(0, 0));
  }
  fHoldSampled = false;
  fHoldTarget = gadget;
  fMouseDown = true;
  if (gadget != nullptr && !onHoldThread && fHoldStartSem >= 0) {
    fHoldPending++;
    release_sem(fHoldStartSem);
  }
}

void QVContainer::MouseLooper()
{
  // Everything the loop needs after a gadget's call is held locally: that
  // call may detach (or delete) the container.
  std::shared_ptr<std::atomic<bool>> live = fHoldLive;
  sem_id startSem = fHoldStartSem;
  sem_id doneSem = fHoldDoneSem;
  if (!live) return;
  for (;;) {
    if (acquire_sem(startSem) != B_OK || !live->load()) return;
    int32 countdown = kFirstRepeatDelay;
    while (fMouseDown.load()) {
      BWindow* window = Window();
      if (window == nullptr) break;
      status_t status = window->LockWithTimeout(kHoldLockTry);
      if (status == B_TIMED_OUT) continue;
      if (status != B_OK) break;
      QVControl* target = fHoldTarget.load();
      if (target == nullptr || !fMouseDown.load() || fContent == nullptr) {
        window->Unlock();
        break;
      }
      fHoldCycles++;
      target->SetMouseIsDown(true);
      target->MouseDownBreaked();
      int32 holdType = target->HoldType();
      BPoint where;
      uint32 buttons = 0;
      GetMouse(&where, &buttons, false);
      QVPoint<int32> point = Truncated(where);
      if (buttons == 0) {
        // A release outside the view never reaches its MouseUp hook, so
        // the hold thread delivers it; one inside is left to the hook.
        if (!Bounds().Contains(where) || fLastTransit.load() == int32(B_EXITED_VIEW)) {
          fMouseDown = false;
          fHoldTarget = nullptr;
          target->SetMouseIsDown(false);
          target->BreakMouseDown();
          target->MouseUp(point);
        }
      } else if (holdType == 1) {
        if (countdown > 0) {
          countdown--;
        } else {
          fHoldSampled = true;
          target->MouseHold(point, buttons);
          countdown = kRepeatDelay;
        }
      } else {
        fHoldSampled = true;
        target->MouseHold(point, buttons);
      }
      if (!live->load()) {
        window->Unlock();
        return;
      }
      bool holding = fHoldTarget.load() != nullptr;
      window->Unlock();
      if (holding && holdType != 2) {
        int32 pause = qv_preferences != nullptr ? qv_preferences->MouseHoldTime() : 20000;
        if (snooze(pause < 0 ? 0 : pause) != B_OK) return;
      }
    }
    release_sem(doneSem);
  }
}

void QVContainer::ClickCreator()
{
  sem_id sem = fClickSem;
  bigtime_t speed = 500000;
  if (get_click_speed(&speed) != B_OK || speed <= 0) speed = 500000;
  for (;;) {
    status_t status = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, speed);
    if (status == B_OK) continue;
    if (status == B_TIMED_OUT) {
      fClickCount = 0;
      continue;
    }
    return;
  }
}

int32 QVContainer::MouseLooperCaller(QVContainer* container)
{
  container->MouseLooper();
  return 0;
}

int32 QVContainer::ClickCreatorCaller(QVContainer* container)
{
  container->ClickCreator();
  return 0;
}

void QVContainer::MouseMoved(BPoint where, uint32 transit, const BMessage* drag)
{
  if (fContent == nullptr) {
    fHoldTarget = nullptr;
    return;
  }
  // The move is taken where it went, as a press is (see MouseDown).
  uint32 buttons = 0;
  BPoint latest;
  GetMouse(&latest, &buttons, false);
  fLastTransit = int32(transit);
  if (where == fLastPointerPoint) return;
  fContent->QVBase::MouseMoved(Truncated(where), int32(transit), drag);
  fLastPointerPoint = where;
  // A move with a button held is a hold step at once, besides the hold
  // thread's samples: a drag follows the pointer's own events, however
  // short it is and however late that thread runs. Repeating holds (the
  // arrows) keep their pace and take only the samples.
  QVControl* target = fHoldTarget.load();
  if (buttons != 0 && fMouseDown.load() && target != nullptr && target->HoldType() != 1 &&
      fContent != nullptr) {
    target->SetMouseIsDown(true);
    fHoldSampled = true;
    target->MouseHold(Truncated(where), buttons);
  }
}

// --- keys, messages and the input method -------------------------------------------------

void QVContainer::KeyDown(const char* bytes, int32 length)
{
  // The keys reach the container itself only when no gadget and no open
  // menu took them: a bare Escape then closes the window as its Cancel
  // button does.
  if (length != 1 || bytes == nullptr || bytes[0] != B_ESCAPE || fContent == nullptr) return;
  BWindow* window = Window();
  BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
  int32 modifiers = 0;
  if (message != nullptr) message->FindInt32("modifiers", &modifiers);
  if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_SHIFT_KEY)) != 0) return;
  if (QVButton* cancel = CancelButton(fContent)) cancel->Invoke(nullptr);
}
void QVContainer::KeyUp(const char*, int32) {}
void QVContainer::Pulse() {}

void QVContainer::AddShortCut(BMessage* message)
{
  fShortCuts.AddItem(message, 0);
}

void QVContainer::StopInputMethod()
{
  if (fInputMethodMessenger.IsValid()) {
    BMessage stop(B_INPUT_METHOD_EVENT);
    stop.AddInt32("be:opcode", B_INPUT_METHOD_STOPPED);
    fInputMethodMessenger.SendMessage(&stop, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
  }
  fInputMethodMessenger = BMessenger();
}

void QVContainer::MessageReceived(BMessage* message)
{
  if (message->what == B_INPUT_METHOD_EVENT) {
    InputMethodEvent(message);
    return;
  }
  if (message->what == QV_SETTINGS_CHANGED) {
    ResetLayout(nullptr, true);
    return;
  }
  if (message->what == B_MOUSE_WHEEL_CHANGED && WheelScroll(this, fContent, message)) return;
  if (message->WasDropped()) {
    BPoint where = ConvertFromScreen(message->DropPoint());
    if (fContent != nullptr) fContent->QVBase::MessageDropped(message, Truncated(where));
    return;
  }
  QVView::MessageReceived(message);
}

void QVContainer::InputMethodEvent(BMessage* message)
{
  int32 opcode = 0;
  if ((fFocus == nullptr && fInputMethodTarget == nullptr)
      || message->FindInt32("be:opcode", &opcode) != B_OK) {
    QVView::MessageReceived(message);
    return;
  }
  fCurrentMessage = *message;
  switch (opcode) {
    case B_INPUT_METHOD_STARTED: {
      auto* client = fFocus != nullptr && std::strcmp(fFocus->GadgetType(), "String") == 0
                         ? dynamic_cast<QVInputMethodClient*>(fFocus)
                         : nullptr;
      if (client == nullptr) {
        QVView::MessageReceived(message);
        return;
      }
      fInputMethodGadget = fFocus;
      fInputMethodTarget = client;
      BMessenger replyTo;
      message->FindMessenger("be:reply_to", &replyTo);
      fInputMethodMessenger = replyTo;
      client->InitInputMethod();
      break;
    }
    case B_INPUT_METHOD_STOPPED:
      if (fInputMethodTarget != nullptr) {
        QVControl* gadget = fInputMethodGadget;
        QVInputMethodClient* client = fInputMethodTarget;
        fInputMethodGadget = nullptr;
        fInputMethodTarget = nullptr;
        client->SetSelection(1, client->SelectionStart(), client->SelectionEnd());
        gadget->RedrawSelf();
      }
      break;
    case B_INPUT_METHOD_CHANGED:
      if (fInputMethodTarget != nullptr) {
        fInputMethodTarget->SetSelection(4, fInputMethodTarget->SelectionStart(),
                                         fInputMethodTarget->SelectionEnd());
        fInputMethodGadget->RedrawSelf();
      }
      break;
    case B_INPUT_METHOD_LOCATION_REQUEST:
      if (fInputMethodTarget != nullptr) {
        BMessage reply(B_INPUT_METHOD_EVENT);
        reply.AddInt32("be:opcode", B_INPUT_METHOD_LOCATION_REQUEST);
        // The line height of the toolkit's first font.
        font_height height = {0, 0, 0};
        if (qv_preferences != nullptr) qv_preferences->Font(0).GetHeight(&height);
        float lineHeight = height.ascent + height.descent + height.leading;
        QVRect<int32> frame = fInputMethodGadget->Frame();
        int32 count = fInputMethodTarget->InputLength();
        for (int32 i = 0; i < count; i++) {
          int32 x = frame.left + int32(fInputMethodTarget->InputGetLocation(i));
          reply.AddPoint("be:location_reply", ConvertToScreen(BPoint(x, frame.bottom)));
        }
        reply.AddFloat("be:height_reply", lineHeight);
        fInputMethodMessenger.SendMessage(&reply, static_cast<BHandler*>(nullptr),
                                          B_INFINITE_TIMEOUT);
      }
      break;
    default: break;
  }
}
