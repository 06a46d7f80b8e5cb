// The SDL display on a real X server when a window vanishes under the
// program: another client destroys a window's X window while the program
// still asks the server about it. The X error that follows is logged and
// the program goes on showing windows. Runs under Xvfb (skipped without an
// X display).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Display.h"
#include "NativeXWindow.h"
#include "SdlDisplay.h"
#include "SdlOnXTest.h"
#include "SdlXErrors.h"
#include "Window.h"

namespace {

class SdlXErrorTest : public SdlOnXTest {
protected:
  // A shown window and its SDL id.
  BWindow* Shown(const char* title, uint32* id) {
    BWindow* window = new BWindow(BRect(30, 30, 229, 129), title, B_TITLED_WINDOW, 0);
    window->Show();
    *id = fDisplay->_WindowId(window->_DisplayWindow());
    return window;
  }
};

TEST_F(SdlXErrorTest, AWindowDestroyedUnderTheProgramEndsNothing) {
  uint32 id = 0;
  BWindow* doomed = Shown("doomed", &id);
  ASSERT_NE(id, 0u);
  unsigned long native = 0;
  ASSERT_TRUE(fDisplay->RunAndWait([id, &native] { native = native_x::WindowOf(id); }));
  ASSERT_NE(native, 0ul) << "not an X11 window";

  ASSERT_TRUE(native_x::DestroyFromOutside(native));
  int before = display_private::XErrorsIgnored();
  // Xlib's own handler would end the process here.
  ASSERT_TRUE(fDisplay->RunAndWait([id, native] { native_x::AskCoordinates(id, native); }));
  EXPECT_GT(display_private::XErrorsIgnored(), before);

  // Closing the window whose X window is gone, and showing another, work.
  ASSERT_TRUE(doomed->Lock());
  doomed->Quit();
  uint32 otherId = 0;
  BWindow* other = Shown("still here", &otherId);
  EXPECT_NE(otherId, 0u);
  ASSERT_TRUE(other->Lock());
  EXPECT_FALSE(other->IsHidden());
  other->Quit();
  ASSERT_TRUE(fDisplay->RunAndWait([] {}));
}

}  // namespace
