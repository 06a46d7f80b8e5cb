// The container's gadget side: its content, the focus and default gadgets,
// the layout flags and the hand-over of a held mouse button.
#include "QVContainer.h"

#include "QVControl.h"
#include "Region.h"

QVContainer::QVContainer(QVRect<int32>, const char* name)
    : BHandler(name),
      fFocus(nullptr),
      fLayoutState(0),
      fContent(nullptr),
      fNeedToResetLayout(true),
      fDefault(nullptr),
      fHoldTarget(nullptr),
      fMouseDown(false),
      fView(nullptr),
      fClipStack(nullptr)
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
}

void QVContainer::SetContent(QVControl* gadget)
{
  if (fContent != nullptr) fContent->SetContainer(nullptr);
  fContent = gadget;
  if (gadget != nullptr) gadget->SetContainer(this);
}

void QVContainer::ResetLayout(QVControl*, bool)
{
  // Laying out needs the view in a window; until then the request only
  // clears the flag.
  fNeedToResetLayout = false;
}

void QVContainer::QVMakeFocus(QVControl* gadget)
{
  if (gadget == fFocus) return;
  QVControl* old = fFocus;
  fFocus = gadget;
  if (old != nullptr) old->FocusChanged(false);
  if (gadget != nullptr) gadget->FocusChanged(true);
}

void QVContainer::LaunchMouseHold(QVControl* gadget)
{
  if (fContent == nullptr) return;
  fMouseDown = false;
  if (fHoldTarget != nullptr) {
    fHoldTarget->SetMouseIsDown(false);
    fHoldTarget->BreakMouseDown();
    fHoldTarget->MouseUp(QVPoint<int32>(0, 0));
  }
  fHoldTarget = gadget;
  fMouseDown = true;
}
