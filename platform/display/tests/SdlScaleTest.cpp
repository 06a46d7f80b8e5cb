// The SDL display at scale 2 (VANDORAL_SCALE), on SDL's dummy driver: its
// windows are twice as large in SDL's pixels, SDL's pointer positions and
// sizes reach the program halved, and the screen is half as large.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Bitmap.h"
#include "Display.h"
#include "PlatformTest.h"
#include "SdlDisplay.h"
#include "View.h"
#include "Window.h"

namespace {

class ClickView : public BView {
public:
  explicit ClickView(BRect frame) : BView(frame, "click", B_FOLLOW_ALL, B_WILL_DRAW) {}
  void MouseDown(BPoint where) override {
    std::lock_guard<std::mutex> guard(fLock);
    fDowns.push_back(where);
  }
  std::vector<BPoint> Downs() {
    std::lock_guard<std::mutex> guard(fLock);
    return fDowns;
  }

private:
  std::mutex fLock;
  std::vector<BPoint> fDowns;
};

class SdlScaleTest : public PlatformTest {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("VANDORAL_DISPLAY", "sdl", 1);
    setenv("VANDORAL_SCALE", "2", 1);
    PlatformTest::SetUp();
    fDisplay = dynamic_cast<SdlDisplay*>(Display::Current());
    ASSERT_NE(fDisplay, nullptr) << "the SDL display did not start on the dummy driver";
    // The scale is taken once, as the display starts.
    if (fDisplay->Scale() != 2) GTEST_SKIP() << "the display started before the scale was set";
  }

  void TearDown() override {
    if (fWindow != nullptr && fWindow->Lock()) fWindow->Quit();
    // Programs the later tests start choose their own scale.
    unsetenv("VANDORAL_SCALE");
    PlatformTest::TearDown();
  }

  BWindow* fWindow = nullptr;
  SdlDisplay* fDisplay = nullptr;
};

TEST_F(SdlScaleTest, SdlPixelsAreTwiceTheProgramsOwn) {
  SDL_Rect screen{0, 0, 0, 0};
  ASSERT_TRUE(fDisplay->RunAndWait([&screen] { SDL_GetDisplayBounds(0, &screen); }));
  EXPECT_EQ(fDisplay->ScreenFrame(), BRect(0, 0, screen.w / 2 - 1, screen.h / 2 - 1));

  fWindow = new BWindow(BRect(30, 30, 229, 129), "scaled", B_TITLED_WINDOW, 0);
  auto* view = new ClickView(fWindow->Bounds());
  fWindow->AddChild(view);
  fWindow->Show();
  const uint32 id = fDisplay->_WindowId(fWindow->_DisplayWindow());
  ASSERT_NE(id, 0u);
  int width = 0, height = 0;
  ASSERT_TRUE(fDisplay->RunAndWait([&] {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) SDL_GetWindowSize(window, &width, &height);
  }));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 200);

  // A click at SDL's pixel (200, 100) of the window reaches the view at
  // (100, 50).
  for (bool down : {true, false}) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = 200;
    event.button.y = 100;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  ASSERT_TRUE(WaitForCondition([&] { return !view->Downs().empty(); }));
  EXPECT_EQ(view->Downs().front(), BPoint(100, 50));

  // The user's resize to 600 x 300 of SDL's pixels makes the window
  // 300 x 150.
  SDL_Event resized;
  std::memset(&resized, 0, sizeof(resized));
  resized.type = SDL_WINDOWEVENT;
  resized.window.windowID = id;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.data1 = 600;
  resized.window.data2 = 300;
  ASSERT_EQ(SDL_PushEvent(&resized), 1);
  ASSERT_TRUE(WaitForCondition([&] {
    if (!fWindow->Lock()) return false;
    const BRect bounds = fWindow->Bounds();
    fWindow->Unlock();
    return bounds == BRect(0, 0, 299, 149);
  }));
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_EQ(fWindow->_BackingStore()->Bounds(), BRect(0, 0, 599, 299));
  fWindow->Unlock();
}

}  // namespace
