// QVWindow: the platform window made from an integer rectangle. It keeps its
// views as large as itself and passes the toolkit's settings-changed
// message ('fAPL') on to them; every other message is dropped.
#ifndef QVWINDOW_H
#define QVWINDOW_H

#include "QVRect.h"
#include "Window.h"

typedef window_look qv_window_look;
typedef window_feel qv_window_feel;

// The toolkit's settings changed: programs lay out and redraw again.
enum { QV_SETTINGS_CHANGED = 'fAPL' };

class QVWindow : public BWindow {
public:
  QVWindow(QVRect<int32> frame, const char* title, qv_window_look look, qv_window_feel feel,
           uint32 flags, uint32 workspaces);

  void MessageReceived(BMessage* message) override;
  void FrameResized(float width, float height) override;
  bool QuitRequested() override;
  // Hidden or quitting, the window tells the program's colour picker, which
  // stops serving it if it did (QVColorPicker::WindowClosed).
  void Hide() override;
  void Quit() override;
  // Keeps the platform window's own behaviour; programs call it from their
  // overrides after their own work.
  void WindowActivated(bool active) override;
};

#endif
