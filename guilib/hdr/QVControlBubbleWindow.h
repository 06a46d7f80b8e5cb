// QVControlBubbleWindow: the small borderless window that shows a control's
// bubble help text next to the pointer, and the label gadget inside it. The
// control's bubble waiter thread builds, places and shows it, then watches
// the pointer in Closer() and asks the window to quit when the pointer moves,
// a button changes or the control ends the bubble.
#ifndef QVCONTROLBUBBLEWINDOW_H
#define QVCONTROLBUBBLEWINDOW_H

#include "QVControl.h"
#include "QVLabel.h"
#include "QVToolKit.h"
#include "QVWindow.h"

class QVContainer;

class QVControlBubbleWindow : public QVWindow {
public:
  // The label that draws the bubble text: a plain label measured and drawn
  // in the small font, with inline tags and newlines and one pixel of
  // margin around it. A click on it invokes it; its message, without a
  // target, goes to the bubble window, which ignores it.
  class QVControlBubbleLabel : public QVLabel {
  public:
    QVControlBubbleLabel(const char* name, uint32 flags);
  };

  // A bubble showing `text`; `semaphore` is the owning control's bubble
  // semaphore, which the closer releases and takes at each of its steps.
  // The window is not running and not shown yet.
  QVControlBubbleWindow(const char* text, int32 semaphore);

  // While the waiter still uses the window, a quit request only marks the
  // bubble as closing and is refused; the closer then posts the final quit
  // request itself once it no longer touches the window.
  bool QuitRequested() override;

  // Runs in the waiter thread while the bubble is shown; returns after it has
  // asked the window to quit. The window must not be touched afterwards.
  void Closer();

private:
  // The control's waiter builds, places and shows the bubble.
  friend class QVControl;

  // Moves the window below and to the right of the pointer, clear of
  // `avoid` (the explained control's screen area: below it, or above it
  // when there is no room below), inside the main screen. Runs in the
  // waiter thread; takes the window lock.
  void PlaceNearPointer(QVRect<int32> avoid);
  // Shows the window under its lock, reading the pointer that the closer
  // compares against just before, so that a move right after the bubble
  // appears is not taken for the resting position.
  void ShowBubble();

  QVContainer* fContainer = nullptr;
  bool fClosing = false;
  int32 fSemaphore = 0;
  QVControl* fRoot = nullptr;
  // True until the closer has let go of the window; guarded by the window
  // lock. The window refuses to quit while it is set.
  bool fHeldByWaiter = true;
  // The pointer position and buttons when the bubble was shown.
  QVPoint<int32> fStartWhere = QVPoint<int32>(0, 0);
  uint32 fStartButtons = 0;
  bool fStartRead = false;
};

#endif
