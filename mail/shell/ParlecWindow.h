// ParlecWindow: the base of the mail client's tool and dialog windows that
// carry no shared menu bar. It keeps a shown window's top-left corner on the
// screen, brings it to the workspace the user looks at, and leaves the
// application's window list when it goes.
#ifndef PARLEC_WINDOW_H
#define PARLEC_WINDOW_H

#include "Point.h"
#include "QVRect.h"
#include "QVWindow.h"

// The width and height of the main screen (right minus left, bottom minus
// top): the limit the placement rules test against.
BPoint parlec_screen_limit();
// Makes the hand (arrow) cursor the application's cursor, when there is an
// application.
void parlec_hand_cursor();
// The hourglass the application shows while a command waits for a server
// in the calling thread: set by the constructor, the cursor shown before
// put back by the destructor.
class ParlecBusyCursor {
public:
  ParlecBusyCursor();
  ~ParlecBusyCursor();
  ParlecBusyCursor(const ParlecBusyCursor&) = delete;
  ParlecBusyCursor& operator=(const ParlecBusyCursor&) = delete;

private:
  uint8 previous[68];
};
// Moves a locked-or-not window so that it is centred on the main screen.
void parlec_center_window(BWindow* window);

class ParlecWindow : public QVWindow {
public:
  // Each form asks for the current workspace and adds the flag that keeps
  // the window from being anchored to a workspace on activation.
  ParlecWindow(QVRect<int32> frame, const char* title, qv_window_look look, qv_window_feel feel,
               uint32 flags);
  ParlecWindow(QVRect<int32> frame, const char* title, qv_window_look look, uint32 flags);
  ParlecWindow(QVRect<int32> frame, const char* title, uint32 flags);
  ~ParlecWindow() override;

  void ScreenChanged(BRect frame, color_space mode) override;
  void Show() override;
  // Shows a hidden window on the current workspace after placing it; a
  // visible one is brought to the current workspace and, with `activate`,
  // activated.
  virtual void Show(bool activate);
  // Hides the window when it is visible; a hidden window is left alone.
  void Hide() override;

  // Moves a window that lies wholly beyond the right or bottom edge of a
  // screen `limit` wide and high back so that its far edge is 7 pixels
  // inside. A window that only overlaps an edge stays.
  void test_position(BPoint limit);
};

#endif
