// The cycle gadget's pop-up list: a bordered window without title tab over
// the gadget, listing its labels; a "MouseCatcher" thread polls the pointer
// (the press that opened the list belongs to another window, which gets its
// release) and ends the list when the buttons come up.
#ifndef TESSALINE_PRIVATE_QVCYCLEPOPUP_H
#define TESSALINE_PRIVATE_QVCYCLEPOPUP_H

#include <atomic>
#include <mutex>

#include "Messenger.h"
#include "QVView.h"
#include "QVWindow.h"

class QVControl;
class QVCycle;

namespace tessaline_detail {

// What the gadget and its open pop-up share. The pop-up uses the gadget only
// while holding `lock` and finding `cycle` set; the gadget clears it when it
// is destroyed, so the pop-up never reaches a deleted gadget. The choice
// travels as a message to `gadget`, which is handled in the gadget's window
// thread or dropped when the gadget is gone.
struct CyclePopUpLink {
  std::mutex lock;
  QVCycle* cycle = nullptr;
  BMessenger gadget;
  BMessenger window;
  bool open = true;
};

}  // namespace tessaline_detail

class QVCycle_CycleWindow : public QVWindow {
public:
  class QVCycle_CycleView;

  QVCycle_CycleWindow(QVRect<int32> frame, QVCycle* cycle);
  ~QVCycle_CycleWindow() override;
  bool QuitRequested() override;

  QVCycle* fCycle;
  QVCycle_CycleView* fView = nullptr;
};

class QVCycle_CycleWindow::QVCycle_CycleView : public QVView {
public:
  QVCycle_CycleView(QVRect<int32> frame, QVCycle* cycle, int32 itemHeight,
                    std::shared_ptr<tessaline_detail::CyclePopUpLink> link);
  // Stops the "MouseCatcher" thread by its flag and joins it.
  ~QVCycle_CycleView() override;

  void AttachedToWindow() override;
  void Draw(BRect update) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;

  void DrawItem(int32 index, bool selected, bool clear);
  int32 IndexForPoint(QVPoint<int32> point);
  static int32 CallMouseCatcher(QVCycle_CycleView* view);

  int32 Highlighted() const { return fHighlighted; }

private:
  QVRect<int32> ItemRect(int32 index);
  // Moves the highlight to the item under `point`; the window is locked.
  void Track(QVPoint<int32> point);
  void MouseCatcher();

  std::shared_ptr<tessaline_detail::CyclePopUpLink> fLink;
  QVControl* fDrawer;
  int32 fItemHeight;
  std::atomic<int32> fHighlighted;
  BPoint fPressPoint;
  int32 fThread = 0;
  std::atomic<bool> fRunning{true};
};

#endif
