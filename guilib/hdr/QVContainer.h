// QVContainer: the one view of a window that hosts a tree of gadgets. It
// owns the root gadget (its content), keeps the gadget with the key focus
// and the default gadget, drives the layout passes and hands the held mouse
// button to a gadget.
//
// This declaration holds what the gadget tree and the controls use of the
// container so far. Until the container is a view of a window it is a plain
// handler: the looper it is added to stands for its window. The view side
// (drawing, mouse and key filters, the hold and click threads, the input
// method, sizing the window) comes with the full container.
#ifndef QVCONTAINER_H
#define QVCONTAINER_H

#include "Handler.h"
#include "QVList.h"
#include "QVRect.h"
#include "SupportDefs.h"

class BRegion;
class QVControl;
class QVView;

class QVContainer : public BHandler {
public:
  QVContainer(QVRect<int32> frame, const char* name);
  ~QVContainer() override;

  // The previous content is detached, not deleted.
  void SetContent(QVControl* gadget);
  QVControl* Content() const { return fContent; }

  // Full layout and redraw of `gadget`, or of the content when NULL.
  void ResetLayout(QVControl* gadget, bool refresh);
  // 0 idle, 1 drawing, 2 laying out or updates disabled.
  int32 DoingLayout() const { return fLayoutState; }
  bool NeedToResetLayout() const { return fNeedToResetLayout; }
  void SetNeedToResetLayout() { fNeedToResetLayout = true; }

  // Focus: the gadget that gets the keys, and the window's default button.
  void QVMakeFocus(QVControl* gadget);
  QVControl* QVFocus() const { return fFocus; }
  void MakeDefault(QVControl* gadget) { fDefault = gadget; }
  QVControl* DefaultGadget() const { return fDefault; }

  // Makes `gadget` the one the mouse-hold thread repeats on.
  virtual void LaunchMouseHold(QVControl* gadget);

  // The view the gadgets draw into (not owned). Until the container is a
  // view itself, the view that stands for it is set here.
  QVView* View() const { return fView; }
  void SetView(QVView* view) { fView = view; }
  // The clipping regions that the gadgets of this container push and pop;
  // the list owns its regions.
  QVList<BRegion*>* ClipStack() { return &fClipStack; }

private:
  QVControl* fFocus;
  int32 fLayoutState;
  QVControl* fContent;
  bool fNeedToResetLayout;
  QVControl* fDefault;
  QVControl* fHoldTarget;
  bool fMouseDown;
  QVView* fView;
  QVList<BRegion*> fClipStack;
};

#endif
