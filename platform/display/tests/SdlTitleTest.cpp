// Window titles on a real X server: a title outside Latin-1, set when the
// window is made and changed later, reaches the window manager whole in
// both title properties. Runs under Xvfb (skipped without an X display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Display.h"
#include "NativeXWindow.h"
#include "SdlDisplay.h"
#include "SdlOnXTest.h"
#include "Window.h"

namespace {

class SdlTitleTest : public SdlOnXTest {
protected:
  // Waits until the window's title properties both read `title`.
  bool Shows(unsigned long native, const std::string& title, std::string* net, std::string* name) {
    return WaitForCondition([&] {
      fDisplay->RunAndWait([] {});
      return native_x::TitleProperties(native, net, name) && *net == title && *name == title;
    });
  }
};

TEST_F(SdlTitleTest, TitlesOutsideLatin1ReachTheWindowManagerWhole) {
  const std::string first = "Pr\xC3\xBC" "fbericht \xE2\x80\x93 Q4 \xE2\x9C\x93";
  const std::string second = "Re: Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  BWindow* window = new BWindow(BRect(30, 30, 229, 129), first.c_str(), B_TITLED_WINDOW, 0);
  unsigned long native = ShowOnX(window);
  ASSERT_NE(native, 0ul) << "not an X11 window";
  std::string net, name;
  EXPECT_TRUE(Shows(native, first, &net, &name)) << net << " / " << name;
  ASSERT_TRUE(window->Lock());
  window->SetTitle(second.c_str());
  window->Unlock();
  EXPECT_TRUE(Shows(native, second, &net, &name)) << net << " / " << name;
  ASSERT_TRUE(window->Lock());
  window->Quit();
}

// A window the program cannot close tells the window manager so, which
// then shows no close box that would do nothing; an ordinary window leaves
// the window manager its close box.
TEST_F(SdlTitleTest, OnlyWindowsThatCanCloseOfferTheWindowManagerAClose) {
  struct Case {
    uint32 flags;
    bool closes;
  };
  for (const Case& c : {Case{B_NOT_CLOSABLE | B_NOT_ZOOMABLE, false}, Case{0, true}}) {
    SCOPED_TRACE(c.flags);
    BWindow* window = new BWindow(BRect(30, 30, 229, 129), "Closing", B_TITLED_WINDOW, c.flags);
    unsigned long native = ShowOnX(window);
    ASSERT_NE(native, 0ul) << "not an X11 window";
    long functions = 0;
    const bool hinted = native_x::MotifFunctions(native, &functions);
    // "All" (1) with "close" (32) set means every function but close.
    const bool closes = !hinted || ((functions & 1) != 0) == ((functions & 32) == 0);
    EXPECT_EQ(c.closes, closes) << "functions " << functions;
    ASSERT_TRUE(window->Lock());
    window->Quit();
  }
}

}  // namespace
