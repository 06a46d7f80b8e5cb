// QVBase: the root class of every gadget. A gadget is a node of the tree that
// one container view hosts: it owns its children, dispatches drawing, clicks,
// pointer movement and drops to them, asks the container for the key focus,
// and is at the same time a message handler and a data subscriber, so that
// gadgets built with the same name share one value of the data registry.
#ifndef QVBASE_H
#define QVBASE_H

#include "Handler.h"
#include "QVDataSubscriber.h"
#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "QVWindow.h"
#include "SupportDefs.h"

class BLooper;
class BMessage;
class QVContainer;
class QVControl;

class QVBase : public BHandler, public QVDataSubscriber {
public:
  QVBase(const char* name, uint32 flags);
  ~QVBase() override;

  // Tree. AddChild and AddChildAt lock the gadget's looper themselves.
  virtual void AddChild(QVControl* child, QVControl* before);
  virtual void AddChildAt(QVControl* child, int32 index);
  virtual QVControl* RemoveChild(QVControl* child);
  virtual void RemoveSelf();
  virtual void SelfRemoved();
  virtual void SelfAdded();
  virtual int32 IndexOf(QVControl* child);
  virtual void RenderSetup(bool refresh);
  virtual void SetLooper(BLooper* looper);
  virtual void Draw(QVRect<int32> update);
  virtual void MakeFocus(bool focus);
  virtual void FocusChanged(bool focused);
  virtual void CloseBubbleWindow();
  virtual void SetHoldType(int32 type);
  virtual bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks);
  virtual void MouseHold(QVPoint<int32> point, uint32 buttons);
  virtual void MouseUp(QVPoint<int32> point);
  virtual bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag);
  virtual bool KeyDown(const char* bytes, uint32 modifiers, uint32 key);
  virtual bool KeyUp(const char* bytes, uint32 modifiers, uint32 key);
  virtual bool MessageDropped(BMessage* message, QVPoint<int32> point);
  virtual const char* GadgetType();
  virtual void SetContainer(QVContainer* container);
  // A window (not shown) holding a container whose content is this gadget.
  virtual QVWindow* CreateWindow(QVRect<int32> frame, const char* title, qv_window_look look,
                                 qv_window_feel feel, uint32 flags);
  // A container view named `name` whose content is this gadget; `flags` is
  // not used.
  virtual QVContainer* CreateView(QVRect<int32> frame, const char* name, uint32 flags);

  int32 CountChilds() const;
  QVControl* ChildAt(int32 index) const;
  QVBase* Parent() const { return fParent; }
  QVContainer* Container() const { return fContainer; }
  bool IsFocus() const;
  int32 HoldType() const { return fHoldType; }
  void BreakMouseDown() { fBreakMouseDown = true; }
  bool MouseDownBreaked();
  void LaunchMouseHold();
  bool IsMouseDown() const { return fMouseIsDown; }
  bool IsAdded() const { return fAdded; }
  void SetNeedHiddenSize(bool need) { fNeedHiddenSize = need; }
  bool NeedHiddenSize() const;
  // The application's cursor: the toolkit's wait cursor, the pointing hand
  // and the text beam.
  void SetWaitCursor();
  void SetHandCursor();
  void SetIBeamCursor();
  // The toolkit's wait cursor as a cursor block.
  static const uint8 kWaitCursor[68];

  // The transit code (0 entered, 1 inside, 2 exited) that the parent's
  // MouseMoved last passed to this gadget.
  int32 PointerTransit() const { return fPointerTransit; }
  // The deepest descendant that accepted the last click dispatched here.
  QVControl* MouseDownTarget() const { return fMouseDownTarget; }
  void SetMouseDownTarget(QVControl* target) { fMouseDownTarget = target; }
  // Kept by the container's mouse-hold thread.
  void SetMouseIsDown(bool down) { fMouseIsDown = down; }

private:
  // Inserts at `index` (negative: append); false when the list refuses.
  bool InsertChild(QVControl* child, int32 index);
  // Walks the children for RenderSetup.
  void RenderSetupWalk(bool refresh);
  // The gadget as a control, for the bubble-help calls that every gadget
  // makes; NULL for a bare base.
  QVControl* AsControl();

  bool fNeedHiddenSize;
  int32 fHoldType;
  int32 fPointerTransit;
  QVContainer* fContainer;
  QVBase* fParent;
  QVList<QVControl*>* fChildren;
  QVControl* fMouseDownTarget;
  bool fBreakMouseDown;
  bool fMouseIsDown;
  bool fAdded;
};

#endif
