// The container view: content, focus and default gadgets, layouts, drawing,
// mouse, keys and the input method.
#include "QVContainer.h"

#include "AppDefs.h"
#include "QVControl.h"
#include "Region.h"

QVDVMessageFilter::QVDVMessageFilter(QVContainer* container)
    : BMessageFilter(B_MOUSE_DOWN), fContainer(container)
{
}

filter_result QVDVMessageFilter::Filter(BMessage*, BHandler**) { return B_DISPATCH_MESSAGE; }

QVKDMessageFilter::QVKDMessageFilter(QVContainer* container)
    : BMessageFilter(B_KEY_DOWN), fContainer(container)
{
}

filter_result QVKDMessageFilter::Filter(BMessage*, BHandler**) { return B_DISPATCH_MESSAGE; }

QVKUMessageFilter::QVKUMessageFilter(QVContainer* container)
    : BMessageFilter(B_KEY_UP), fContainer(container)
{
}

filter_result QVKUMessageFilter::Filter(BMessage*, BHandler**) { return B_DISPATCH_MESSAGE; }

QVContainer::QVContainer(QVRect<int32> frame, const char* name)
    : QVView(frame, name, kViewFlags)
{
}

QVContainer::~QVContainer()
{
  QVControl* content = fContent;
  fContent = nullptr;
  fFocus = nullptr;
  fDefault = nullptr;
  delete content;
  while (fClipStack.CountItems() > 0) delete fClipStack.RemoveItem(fClipStack.CountItems() - 1);
  while (fShortCuts.CountItems() > 0) delete fShortCuts.RemoveItem(fShortCuts.CountItems() - 1);
}

void QVContainer::SetContent(QVControl* gadget)
{
  if (fContent != nullptr) fContent->SetContainer(nullptr);
  fContent = gadget;
  if (gadget != nullptr) gadget->SetContainer(this);
}

void QVContainer::ResetLayout(QVControl*, bool) { fNeedToResetLayout = false; }
void QVContainer::ResizeLayout(QVControl*) {}
void QVContainer::DisableUpdate() {}
void QVContainer::EnableUpdate() {}

void QVContainer::QVMakeFocus(QVControl* gadget)
{
  if (gadget == fFocus) return;
  QVControl* old = fFocus;
  fFocus = gadget;
  if (old != nullptr) old->FocusChanged(false);
  if (gadget != nullptr) gadget->FocusChanged(true);
}

void QVContainer::GadgetRemoved(QVControl* gadget)
{
  if (gadget == nullptr) return;
  if (fFocus == gadget) fFocus = nullptr;
  if (fDefault == gadget) fDefault = nullptr;
}

void QVContainer::LaunchMouseHold(QVControl* gadget)
{
  if (fContent == nullptr) return;
  fMouseDown = false;
  if (QVControl* target = fHoldTarget.load()) {
    target->SetMouseIsDown(false);
    target->BreakMouseDown();
    target->MouseUp(QVPoint<int32>(0, 0));
  }
  fHoldTarget = gadget;
  fMouseDown = true;
}

void QVContainer::MouseLooper() {}
void QVContainer::ClickCreator() {}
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

void QVContainer::StopInputMethod() {}
void QVContainer::AddShortCut(BMessage* message) { fShortCuts.AddItem(message, 0); }

void QVContainer::MessageReceived(BMessage* message) { QVView::MessageReceived(message); }
void QVContainer::AttachedToWindow() { QVView::AttachedToWindow(); }
void QVContainer::DetachedFromWindow() { QVView::DetachedFromWindow(); }
void QVContainer::Draw(BRect) {}
void QVContainer::MouseDown(BPoint) {}
void QVContainer::MouseUp(BPoint) {}
void QVContainer::MouseMoved(BPoint, uint32, const BMessage*) {}
void QVContainer::FrameResized(float, float) {}
void QVContainer::MakeFocus(bool focus) { QVView::MakeFocus(focus); }
void QVContainer::KeyDown(const char*, int32) {}
void QVContainer::KeyUp(const char*, int32) {}
void QVContainer::Pulse() {}

void QVContainer::DrawContent(QVControl*, QVRect<int32>) {}
QVRect<int32> QVContainer::IntegerFrame() const
{
  BRect f = Frame();
  return QVRect<int32>(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
}
