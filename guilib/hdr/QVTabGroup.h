// QVTabGroup: a group that shows one of its children at a time under a strip
// of tabs, one per child, labelled with the child's label. Clicks on a tab,
// the arrow keys and F1 to F12 switch pages; the selection is published with
// the control's invocation message and through the data registry. With tab
// dragging enabled, the shown page can be torn off into a QVTabGroupWindow of
// its own; closing that window puts the page back as the last tab.
#ifndef QVTABGROUP_H
#define QVTABGROUP_H

#include "QVControl.h"
#include "QVList.h"
#include "QVMessage.h"
#include "QVWindow.h"

class BMessage;
class QVTabGroupWindow;

class QVTabGroup : public QVControl {
public:
  QVTabGroup(const char* name, uint32 flags);
  ~QVTabGroup() override;

  // Added operations; programs override RollOverTab, so the order of these
  // declarations is part of the toolkit's interface.
  virtual void ForceSameMinSize(bool force);
  virtual void EnableTabDragging(bool enable);
  virtual void DrawLabel(QVRect<int32> rect, const char* label, float width, bool selected);
  virtual void DrawPart(QVRect<int32> rect, const char* label, float width, bool selected);
  virtual void DrawTabs();
  // Asked while a message is dragged over tab `index`, once each time the
  // pointer enters another tab; true shows that tab's page. The group's own
  // answer is false.
  virtual bool RollOverTab(int32 index, const BMessage* drag);
  virtual void Select(int32 index);
  virtual int32 CountTabs();
  virtual int32 CurrentSelection();
  virtual int32 OldSelection();

  void AddChild(QVControl* child, QVControl* before) override;
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  void RenderPass1(bool refresh) override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 what) override;

  // Per tab, in child order: "LabelsSize" (label width + 6, label height),
  // "LabelsAscent" and "RealWidth" (the tab's width).
  QVMessage* Labels() { return &fLabels; }

  // Puts a torn-off page back as the last tab; called by its window.
  void ReturnChild(QVControl* page, QVTabGroupWindow* window);
  // Tears `page` off into a new window whose top-left corner is at `where`
  // (container coordinates).
  void DragChild(QVControl* page, QVPoint<int32> where);

  // The what code of the tear-off drag message (the message itself is never
  // handled: the page is torn off where the button is released).
  static constexpr uint32 kTearOffDrag = 'FUCK';

private:
  friend class QVTabGroupWindow;

  // Forgets the torn-off window and makes `page` a tab again; the caller
  // holds the torn-off link lock.
  void TakeBack(QVControl* page, QVTabGroupWindow* window);

  // The rectangle of tab `index` (a visible child), in container
  // coordinates; false for a hidden or missing child.
  bool TabRect(int32 index, QVRect<int32>* rect);
  // The width of tab `index`.
  float TabWidth(int32 index);
  // The visible tab under `point` (container coordinates), or -1.
  int32 TabAt(QVPoint<int32> point);
  // Makes `index` the selection as a user action does: the old selection
  // takes the previous one, the group is invoked and laid out again.
  void UserSelect(int32 index, bool relayoutFirst);
  // The high pen of the parent's background (the group's own without one).
  void UseParentBackground();
  int32 fMaxAscent = 0;
  int32 fTabHeight = 0;
  QVPoint<int32> fMouseDownPoint = QVPoint<int32>(0, 0);
  QVMessage fLabels;
  int32 fCurrentSelection = 0;
  int32 fOldSelection = 0;
  bool fForceSameMinSize = false;
  qv_text_style fLabelStyle;
  bool fMouseDownOnTab = false;
  bool fDragRunning = false;
  // The windows holding torn-off pages; guarded by the torn-off lock of
  // QVTabGroup.cpp, which the windows take too.
  QVList<QVWindow*> fTornOff{nullptr, 4};
  bool fTabDragging = false;
  // The tab last offered to RollOverTab in the drag now over the strip.
  int32 fRollOverTab = -1;
};

// A window holding a page torn off a tab group. Closing it returns the page
// to the group; when the group is gone by then, the window deletes the page.
class QVTabGroupWindow : public QVWindow {
public:
  QVTabGroupWindow(QVRect<int32> frame, const char* title, qv_window_look look,
                   qv_window_feel feel, uint32 flags, QVTabGroup* group, QVControl* page);
  ~QVTabGroupWindow() override;

  bool QuitRequested() override;
  // Until the user moves the window, the page's layout growing it keeps it
  // within the screen.
  void FrameResized(float width, float height) override;
  void FrameMoved(BPoint where) override;

  // The group the page came from, NULL once that group was destroyed.
  QVTabGroup* Group();
  QVControl* Page() const { return fPage; }

private:
  friend class QVTabGroup;

  QVTabGroup* fGroup;
  QVControl* fPage;
  bool fMovedByUser = false;
  bool fMovingIn = false;
};

#endif
