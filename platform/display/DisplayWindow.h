// What a display does for one window: the native side of a BWindow. The
// window calls these from its own thread with itself locked (or from its
// constructor and destructor); events travel the other way, as messages the
// display posts into the window's queue.
#ifndef PLATFORM_DISPLAY_WINDOW_H
#define PLATFORM_DISPLAY_WINDOW_H

#include "Rect.h"
#include "SupportDefs.h"

class BBitmap;

class DisplayWindow {
public:
  virtual ~DisplayWindow() = default;

  virtual void SetTitle(const char* title) = 0;
  // The content area in screen coordinates (inclusive edges).
  virtual void SetFrame(BRect frame) = 0;
  virtual void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Activate() = 0;
  // Brings the window in front of the others without giving it the focus
  // (a floating window over the window just activated).
  virtual void Raise() {}
  // The window's feel changed (a window_feel): a real display keeps a window
  // floating over all windows on top of the others; the headless display
  // records the feel for tests, which read it back through Feel (a real
  // display answers -1).
  virtual void SetFeel(int32 feel) { (void)feel; }
  virtual int32 Feel() const { return -1; }
  // The window is a file panel: like a modal window, a real display keeps it
  // in front of the program's floating windows.
  virtual void MarkAsFilePanel() {}
  // The window's look changed (a window_look): a real display adds or takes
  // away the window manager's frame; the headless display records the look
  // for tests, which read it back through Look (a real display answers -1).
  virtual void SetLook(int32 look) { (void)look; }
  virtual int32 Look() const { return -1; }
  // Minimises the window (to the task bar or the window manager's icons)
  // or brings it back; a real display reports the user's own minimising
  // as B_MINIMIZE messages. The headless display records the state for
  // tests, which read it back through Minimized (a real display answers
  // false).
  virtual void Minimize(bool minimize) { (void)minimize; }
  virtual bool Minimized() const { return false; }
  // The window's place in the display's stacking: higher lies in front.
  // The displays count shows, activations and raises (the SDL display also
  // the focus the window manager gives); 0 when the display keeps no order.
  virtual int64 StackOrder() const { return 0; }
  // Shows the backing store's pixels; `dirty` is the part that changed, in
  // window coordinates (logical pixels: the backing store holds the
  // display's scale of device pixels for each).
  virtual void Flush(const BBitmap& backing, BRect dirty) = 0;
  // How often the window's pixels were shown so far (the headless display
  // counts them for tests; a real display answers 0).
  virtual int64 FlushCount() const { return 0; }
  // What the screen shows of the window: the headless display keeps the
  // pixels flushed so far, so that tests see what reached the screen; a
  // real display answers NULL. Read with the window locked.
  virtual const BBitmap* ShownPixels() const { return nullptr; }
};

#endif
