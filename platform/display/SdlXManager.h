// A round trip through the window manager, for the settle reports
// (SdlSettleReports.h), when one runs. The manager takes a press on a
// window first (to give it the focus) and hands it on to the window only
// once it has handled it, after the script's call that made the press has
// returned. Asked for the frame extents of a window, a manager sets them as
// a property of that window; it handles what reached it in order, so once
// the property is set every press it held before has been handed on.
// Kept free of Xlib's names, which clash with the platform's.
#ifndef PLATFORM_SDL_X_MANAGER_H
#define PLATFORM_SDL_X_MANAGER_H

#include <memory>

namespace display_private {

class WindowManagerRoundTrip {
public:
  // A connection and a window of its own, for one thread.
  WindowManagerRoundTrip();
  ~WindowManagerRoundTrip();
  WindowManagerRoundTrip(const WindowManagerRoundTrip&) = delete;
  WindowManagerRoundTrip& operator=(const WindowManagerRoundTrip&) = delete;

  // False when a manager runs and did not answer within ten seconds; true
  // once it answered, or when there is no manager or no X server.
  bool Run();

private:
  struct Connection;
  std::unique_ptr<Connection> fConnection;
};

}  // namespace display_private

#endif
