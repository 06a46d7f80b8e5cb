// The gadget tree: children, attachment to a container and a looper, and the
// dispatch of drawing, clicks, pointer movement and drops to the children.
#include "QVBase.h"

#include <mutex>

#include "Cursor.h"
#include "Looper.h"
#include "Message.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVPreferences.h"

namespace {

// Gadgets of several windows may be the first to need the settings.
std::mutex sPreferencesLock;

// Locks the looper a gadget belongs to for the length of a tree change; a
// gadget outside any looper needs no lock.
class LooperLock {
public:
  explicit LooperLock(BLooper* looper) : fLooper(looper), fLocked(looper == nullptr || looper->Lock()) {}
  ~LooperLock()
  {
    if (fLooper != nullptr && fLocked) fLooper->Unlock();
  }
  bool Ok() const { return fLocked; }

private:
  BLooper* fLooper;
  bool fLocked;
};

// A click, drop or pointer movement skips gadgets that do not show.
bool Shown(QVControl* child)
{
  return !child->IsHidden() && !child->IsFolded();
}

}  // namespace

QVBase::QVBase(const char* name, uint32 flags)
    : BHandler(nullptr),
      QVDataSubscriber(name, flags),
      fNeedHiddenSize(false),
      fHoldType(0),
      fPointerTransit(2),
      fContainer(nullptr),
      fParent(nullptr),
      fChildren(nullptr),
      fMouseDownTarget(nullptr),
      fBreakMouseDown(false),
      fMouseIsDown(false),
      fAdded(false)
{
  std::lock_guard<std::mutex> lock(sPreferencesLock);
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
}

// A 16 x 16, one-bit cursor: size, depth, hot spot row and column, then the
// image rows and the mask rows as 16-bit words, leftmost pixel in the most
// significant bit.
const uint8 QVBase::kWaitCursor[68] = {
    16, 1, 0, 1,
    0x70, 0x00, 0x48, 0x00, 0x48, 0x00, 0x27, 0xC0, 0x24, 0xB8, 0x12, 0x54, 0x10, 0x02, 0x78, 0x02,
    0x98, 0x3F, 0x84, 0x21, 0x60, 0x1E, 0x18, 0x0C, 0x04, 0x0C, 0x02, 0x12, 0x00, 0x2D, 0x00, 0x3F,
    0x70, 0x00, 0x78, 0x00, 0x78, 0x00, 0x3F, 0xC0, 0x3F, 0xF8, 0x1F, 0xFC, 0x1F, 0xFE, 0x7F, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFE, 0x1F, 0xFE, 0x07, 0xFC, 0x03, 0xFE, 0x00, 0x1F, 0x00, 0x1F};

void QVBase::SetWaitCursor()
{
  platform_set_cursor(kWaitCursor);
}

void QVBase::SetHandCursor()
{
  platform_set_cursor(B_HAND_CURSOR);
}

void QVBase::SetIBeamCursor()
{
  platform_set_cursor(B_I_BEAM_CURSOR);
}

QVBase::~QVBase()
{
  // Children go first to last, each told that it left the tree and
  // detached before it is deleted.
  if (fChildren != nullptr) {
    while (fChildren->CountItems() > 0) {
      QVControl* child = fChildren->RemoveItem(0);
      if (child == nullptr) continue;
      child->SelfRemoved();
      child->fAdded = false;
      child->fParent = nullptr;
      child->SetLooper(nullptr);
      child->SetContainer(nullptr);
      delete child;
    }
    delete fChildren;
    fChildren = nullptr;
  }
}

bool QVBase::InsertChild(QVControl* child, int32 index)
{
  if (child == nullptr) return false;
  BLooper* looper = Looper();
  LooperLock lock(looper);
  if (!lock.Ok()) return false;

  // An index past the end is refused before anything changes: the child is
  // neither notified nor attached, and stays the caller's.
  if (index > CountChilds()) return false;
  if (fChildren == nullptr) fChildren = new QVList<QVControl*>(nullptr, 8);
  if (!fChildren->AddItem(child, index)) return false;

  if (looper != nullptr) child->SetLooper(looper);
  child->SelfAdded();
  child->fAdded = true;
  child->fParent = this;
  if (fContainer != nullptr) child->SetContainer(fContainer);
  return true;
}

void QVBase::AddChild(QVControl* child, QVControl* before)
{
  if (child == nullptr) return;
  int32 index = -1;
  if (before != nullptr && fChildren != nullptr) index = fChildren->IndexOf(before);
  InsertChild(child, index);
}

void QVBase::AddChildAt(QVControl* child, int32 index)
{
  InsertChild(child, index < 0 ? -1 : index);
}

QVControl* QVBase::RemoveChild(QVControl* child)
{
  if (fChildren == nullptr || child == nullptr) return nullptr;
  LooperLock lock(Looper());
  if (!lock.Ok()) return nullptr;
  int32 index = fChildren->IndexOf(child);
  if (index < 0) return nullptr;
  fChildren->RemoveItem(index);
  child->SelfRemoved();
  child->fAdded = false;
  child->fParent = nullptr;
  child->SetLooper(nullptr);
  child->SetContainer(nullptr);
  return child;
}

void QVBase::RemoveSelf()
{
  if (fParent != nullptr) fParent->RemoveChild(AsControl());
}

void QVBase::SelfRemoved()
{
  for (int32 i = 0; i < CountChilds(); i++) ChildAt(i)->SelfRemoved();
}

void QVBase::SelfAdded()
{
  for (int32 i = 0; i < CountChilds(); i++) ChildAt(i)->SelfAdded();
}

int32 QVBase::IndexOf(QVControl* child)
{
  if (child == nullptr || fChildren == nullptr) return -1;
  return fChildren->IndexOf(child);
}

void QVBase::RenderSetup(bool refresh)
{
  if (fParent == nullptr) RenderSetup(refresh);
  RenderSetupWalk(refresh);
}

void QVBase::RenderSetupWalk(bool refresh)
{
  if (fContainer == nullptr || CountChilds() == 0) return;
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (!fNeedHiddenSize && (child->IsHidden() || child->IsFolded())) continue;
    child->RenderSetup(refresh);
    child->RenderSetupWalk(refresh);
    child->RenderSetup(refresh);
  }
}

void QVBase::SetLooper(BLooper* looper)
{
  BLooper* current = Looper();
  if (current != nullptr) {
    if (current->Lock()) {
      current->RemoveHandler(this);
      current->Unlock();
    }
  }
  if (looper != nullptr) looper->AddHandler(this);
  for (int32 i = 0; i < CountChilds(); i++) ChildAt(i)->SetLooper(looper);
}

void QVBase::Draw(QVRect<int32> update)
{
  if (fContainer == nullptr || fContainer->DoingLayout() == 2 || fContainer->Looper() == nullptr
      || CountChilds() == 0)
    return;
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (!Shown(child)) continue;
    QVRect<int32> frame = child->Frame();
    QVRect<int32> clip = child->ClipRect() & frame;
    bool meets = clip.left <= update.right && update.left <= clip.right && clip.top <= update.bottom
                 && update.top <= clip.bottom;
    if (meets) child->Draw(frame & (child->ClipRect() & update));
  }
}

void QVBase::MakeFocus(bool focus)
{
  if (fContainer != nullptr) fContainer->QVMakeFocus(focus ? AsControl() : nullptr);
}

void QVBase::FocusChanged(bool) {}

void QVBase::CloseBubbleWindow()
{
  // A control's bubble, pending or shown, closes when its waiter ends.
  if (QVControl* control = AsControl()) control->BreakBubbleWait();
}

void QVBase::SetHoldType(int32 type)
{
  fHoldType = type;
}

bool QVBase::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (QVControl* self = AsControl()) self->BreakBubbleWait();
  if (CountChilds() == 0) return false;
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    child->BreakBubbleWait();
    if (!Shown(child) || !child->Frame().Contains(point)) continue;
    child->fMouseDownTarget = nullptr;
    if (child->MouseDown(point, buttons, clicks)) {
      if (child->fMouseDownTarget != nullptr)
        fMouseDownTarget = child->fMouseDownTarget;
      else if (fMouseDownTarget == nullptr)
        fMouseDownTarget = child;
      return true;
    }
  }
  return false;
}

void QVBase::MouseHold(QVPoint<int32>, uint32) {}

void QVBase::MouseUp(QVPoint<int32>) {}

bool QVBase::MouseMoved(QVPoint<int32> point, int32, const BMessage* drag)
{
  bool used = false;
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (child->Frame().Contains(point)) {
      if (!Shown(child)) continue;
      if (child->fPointerTransit != 1) {
        child->fPointerTransit = 0;
        if (child->MouseMoved(point, 0, drag)) used = true;
        child->fPointerTransit = 1;
      } else if (child->MouseMoved(point, 1, drag)) {
        used = true;
      }
    } else if (child->fPointerTransit == 1) {
      child->fPointerTransit = 2;
      child->MouseMoved(point, 2, drag);
    }
  }
  return used;
}

bool QVBase::KeyDown(const char*, uint32, uint32)
{
  return false;
}

bool QVBase::KeyUp(const char*, uint32, uint32)
{
  return false;
}

bool QVBase::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (!Shown(child) || !child->Frame().Contains(point)) continue;
    if (child->MessageDropped(message, point)) return true;
  }
  return false;
}

const char* QVBase::GadgetType()
{
  return "ThisWillCrash";
}

void QVBase::SetContainer(QVContainer* container)
{
  // A gadget that leaves its container (removed from the tree, deleted with
  // its parent, or its tree taken out of the container) is forgotten there
  // as focus, default, hold and input-method target; the walk over the
  // children below does the same for each descendant.
  QVContainer* old = fContainer;
  fContainer = container;
  if (old != nullptr && old != container) {
    if (QVControl* self = AsControl()) old->GadgetRemoved(self);
  }
  for (int32 i = 0; i < CountChilds(); i++) ChildAt(i)->SetContainer(container);
  if (Looper() != nullptr) SetLooper(nullptr);
  if (container != nullptr && container->Looper() != nullptr) SetLooper(container->Looper());
}

int32 QVBase::CountChilds() const
{
  return fChildren == nullptr ? 0 : fChildren->CountItems();
}

QVControl* QVBase::ChildAt(int32 index) const
{
  return fChildren == nullptr ? nullptr : fChildren->ItemAt(index);
}

bool QVBase::IsFocus() const
{
  return fContainer != nullptr && fContainer->QVFocus() != nullptr
         && static_cast<const QVBase*>(fContainer->QVFocus()) == this;
}

bool QVBase::MouseDownBreaked()
{
  bool broken = fBreakMouseDown;
  fBreakMouseDown = false;
  return broken;
}

void QVBase::LaunchMouseHold()
{
  if (fContainer != nullptr) fContainer->LaunchMouseHold(AsControl());
}

bool QVBase::NeedHiddenSize() const
{
  for (const QVBase* gadget = this; gadget != nullptr; gadget = gadget->fParent) {
    if (gadget->fNeedHiddenSize) return true;
  }
  return false;
}

QVControl* QVBase::AsControl()
{
  return dynamic_cast<QVControl*>(this);
}

// --- windows and views around a gadget -------------------------------------

QVWindow* QVBase::CreateWindow(QVRect<int32> frame, const char* title, qv_window_look look,
                               qv_window_feel feel, uint32 flags)
{
  auto* window = new QVWindow(frame, title, look, feel, flags, 0);
  QVRect<int32> local(0, 0, frame.right - frame.left, frame.bottom - frame.top);
  auto* container = new QVContainer(local, title);
  // Only a control can be a container's content; every gadget of the
  // toolkit is one.
  container->SetContent(dynamic_cast<QVControl*>(this));
  window->AddChild(container);
  return window;
}

QVContainer* QVBase::CreateView(QVRect<int32> frame, const char* name, uint32)
{
  auto* container = new QVContainer(frame, name);
  container->SetContent(dynamic_cast<QVControl*>(this));
  return container;
}
