// The SDL display on a real X server when a window vanishes under the
// program: another client destroys a window's X window while the program
// still asks the server about it. The X error that follows is logged and
// the program goes on showing windows. Runs under Xvfb (skipped without an
// X display).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Display.h"
#include "NativeXWindow.h"
#include "PlatformTest.h"
#include "SdlDisplay.h"
#include "SdlXErrors.h"
#include "Window.h"

namespace {

class SdlXErrorTest : public PlatformTest {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override {
    const char* x11 = std::getenv("DISPLAY");
    if (x11 == nullptr || x11[0] == '\0') GTEST_SKIP() << "needs an X display";
    unsetenv("SDL_VIDEODRIVER");
    setenv("VANDORAL_DISPLAY", "sdl", 1);
    PlatformTest::SetUp();
    fDisplay = dynamic_cast<SdlDisplay*>(Display::Current());
    ASSERT_NE(fDisplay, nullptr) << "the SDL display did not start on " << x11;
  }

  // A shown window and its SDL id.
  BWindow* Shown(const char* title, uint32* id) {
    BWindow* window = new BWindow(BRect(30, 30, 229, 129), title, B_TITLED_WINDOW, 0);
    window->Show();
    *id = fDisplay->_WindowId(window->_DisplayWindow());
    return window;
  }

  SdlDisplay* fDisplay = nullptr;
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
