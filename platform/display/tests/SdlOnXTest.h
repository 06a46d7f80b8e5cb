// The fixture of the SDL display's tests on a real X server (they run under
// Xvfb): skipped without an X display, failed when the SDL display does not
// start on it.
#ifndef PLATFORM_DISPLAY_TESTS_SDL_ON_X_TEST_H
#define PLATFORM_DISPLAY_TESTS_SDL_ON_X_TEST_H

#include <gtest/gtest.h>

#include <cstdlib>

#include "Display.h"
#include "NativeXWindow.h"
#include "PlatformTest.h"
#include "SdlDisplay.h"
#include "Window.h"

class SdlOnXTest : public PlatformTest {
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

  // Shows the window and gives its X window; 0 when it is not one.
  unsigned long ShowOnX(BWindow* window) {
    window->Show();
    uint32 id = fDisplay->_WindowId(window->_DisplayWindow());
    unsigned long native = 0;
    if (id != 0) fDisplay->RunAndWait([id, &native] { native = native_x::WindowOf(id); });
    return native;
  }

  // Whether the window is the active one, as the program believes.
  static bool Active(BWindow* window) {
    if (!window->Lock()) return false;
    const bool active = window->IsActive();
    window->Unlock();
    return active;
  }

  SdlDisplay* fDisplay = nullptr;
};

#endif
