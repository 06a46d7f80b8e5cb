// Showing a window on a real X server whose window manager drops the first
// request to map it. Runs under Xvfb (skipped without an X display).
#include <gtest/gtest.h>

#include "NativeXWindow.h"
#include "SdlOnXTest.h"
#include "Window.h"

namespace {

class SdlShowTest : public SdlOnXTest {};

// SDL's show asks for the map once and then waits for the server's map
// notice with no limit: a window manager that lost the request (it may
// drop one for a window it still sees being unmapped) held the display
// thread for ever, and the program with it. The display asks again, and
// the window comes up.
TEST_F(SdlShowTest, AWindowComesUpWhenTheFirstRequestToMapItIsDropped) {
  BWindow* window = new BWindow(BRect(40, 40, 239, 139), "Shown", B_TITLED_WINDOW, 0);
  unsigned long native = 0;
  ASSERT_TRUE(fDisplay->RunAndWait([] {}));
  const uint32 id = fDisplay->_WindowId(window->_DisplayWindow());
  ASSERT_TRUE(fDisplay->RunAndWait([id, &native] { native = native_x::WindowOf(id); }));
  ASSERT_NE(0u, native);
  native_x::MapRequestDropper manager;
  ASSERT_TRUE(manager.Ready()) << "another window manager runs";
  window->Show();
  const bool granted = manager.WaitForGranted(native, 30000);
  // Without a second request the display thread waits on: the window is
  // mapped for it, so that the test can end.
  if (!granted) manager.Map(native);
  EXPECT_TRUE(granted) << "the display asked only once for its window to be mapped";
  ASSERT_TRUE(fDisplay->RunAndWait([] {}));
  ASSERT_TRUE(window->Lock());
  EXPECT_FALSE(window->IsHidden());
  window->Quit();
}

}  // namespace
