// The cycle gadget's pop-up list: a bordered window without title tab over
// the gadget, listing its labels. While the press that opened it is held, a
// "MouseCatcher" thread polls the pointer to move the highlight (that press
// belongs to the gadget's window, which gets its moves and its release); the
// gadget's release then chooses the label under the pointer, or, when the
// pointer stayed where it was pressed (a click), leaves the list open. An
// open list takes its own clicks: a click on a label chooses it; a press
// anywhere else in the program, its window losing the keys or Escape close
// it without a choice.
#ifndef TESSALINE_PRIVATE_QVCYCLEPOPUP_H
#define TESSALINE_PRIVATE_QVCYCLEPOPUP_H

#include <atomic>
#include <mutex>

#include "Messenger.h"
#include "QVRect.h"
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
  // The gadget's window, to close the list when it loses the keys.
  const BLooper* owner = nullptr;
  // Where the press that opened the list was, on the screen.
  QVPoint<int32> pressScreen;
  // The list's frame on the screen and the height of one label in it.
  QVRect<int32> screen;
  int32 itemHeight = 0;
  bool open = true;
  // Set when the release of the press that opened the list has decided
  // (a click that leaves the list open, or a choice): the gadget's window
  // and the list's pointer poll may both see that release, and the poll,
  // late under load, would read the pointer after it had moved on.
  bool released = false;
  // Set by the first end (a choice or a close), so that a list ends once.
  bool ended = false;
};

// Ends the list once: the label `index` (none when negative) goes to the
// gadget as its choice and the list's window quits.
void EndCyclePopUp(const std::shared_ptr<CyclePopUpLink>& link, int32 index);

// Closes the program's open pop-up list without a choice: any list, or only
// one of a gadget in the window `owner`. False when none was open.
bool CloseOpenCyclePopUp(const BLooper* owner = nullptr);

// For the duration of a press in a gadget container: the press closes an
// open pop-up list, and the press on that list's own gadget opens no new
// one, so that a second click on the label closes the list.
class CyclePressScope {
public:
  CyclePressScope();
  ~CyclePressScope();
  CyclePressScope(const CyclePressScope&) = delete;
  CyclePressScope& operator=(const CyclePressScope&) = delete;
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
  // A click on an enabled label of the open list chooses it.
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;

  void DrawItem(int32 index, bool selected, bool clear);
  int32 IndexForPoint(QVPoint<int32> point);
  static int32 CallMouseCatcher(QVCycle_CycleView* view);

  int32 Highlighted() const { return fHighlighted; }

private:
  QVRect<int32> ItemRect(int32 index);
  // Moves the highlight to the item under `point`; the window is locked.
  void Track(QVPoint<int32> point);
  void MouseCatcher();
  // The press that opened the list came up at `where`; the window is locked.
  void ReleasedAt(BPoint where);

  std::shared_ptr<tessaline_detail::CyclePopUpLink> fLink;
  QVControl* fDrawer;
  int32 fItemHeight;
  std::atomic<int32> fHighlighted;
  BPoint fPressPoint;
  int32 fThread = 0;
  std::atomic<bool> fRunning{true};
  bool fPressed = false;
};

#endif
