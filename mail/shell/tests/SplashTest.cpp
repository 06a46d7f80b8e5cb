// The splash and about windows: the credits' fading and scrolling, the
// status line and the splash window's refusal to quit too early.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "ParlecSplash.h"
#include "ShellTest.h"

namespace {

// Checks the credits' arithmetic on views that are in no window, then the splash window through
// its global pointer. Initialize has to come before the credits, the scroll or the credits bitmap
// are used. The last test compares the offscreen picture byte by byte to see whether a status line
// was drawn.
class SplashTest : public ShellTest {};

TEST_F(SplashTest, CreditLinesFadeAtTheEdgesOfTheirArea) {
  // The values fit a ramp 20 high at each edge: 0 at 5 and 95, 255 at 25 and 75, and halfway, at
  // 15 and 85, 255 / 2 cut to 127.
  const struct {
    int32 y, alpha;
  } rows[] = {{85, 127}, {15, 127}, {50, 255}, {3, 0}, {95, 0}, {5, 0}, {25, 255}, {75, 255}};
  for (const auto& row : rows) EXPECT_EQ(row.alpha, ParlecAboutBoxView::credit_alpha(row.y)) << row.y;
}

TEST_F(SplashTest, CreditsRestartOnceTheBlockHasLeft) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "normal");
    ParlecAboutBoxView view;
    view.Initialize(extended);
    EXPECT_EQ(extended ? 17u : 7u, view.credits.size());
    EXPECT_EQ(130, view.scroll);
    int32 last = extended ? -150 : -60;
    // Each pulse moves the credits by one: 130 down to -60 takes 190 pulses, down to -150 takes
    // 280. The pulse after that restarts at 140, not at the first 130.
    int32 pulses = 130 - last;
    for (int32 i = 0; i < pulses; i++) view.Pulse();
    EXPECT_EQ(last, view.scroll);
    view.Pulse();
    EXPECT_EQ(140, view.scroll);
  }
  for (const char* line : {"Vandoral Parlec 3.0", " "}) {
    ParlecAboutBoxView view;
    view.Initialize(false);
    EXPECT_NE(view.credits.end(), std::find(view.credits.begin(), view.credits.end(), line));
  }
}

TEST_F(SplashTest, DrawCreditsAnswersWhetherTheBlockIsAboveTheArea) {
  ParlecAboutBoxView view;
  view.Initialize(false);
  ASSERT_TRUE(view.credits_bitmap->Lock());
  EXPECT_FALSE(view.DrawCredits(BPoint(0, 130), false));
  EXPECT_FALSE(view.DrawCredits(BPoint(0, -60), false));
  EXPECT_TRUE(view.DrawCredits(BPoint(0, -71), false));
  view.credits_bitmap->Unlock();
}

TEST_F(SplashTest, SplashRefusesToQuitUntilStartUpEndsAndShowsTheStatus) {
  // update_status_splashscreen is given no window, so the global has to point at this one before
  // it is called.
  splash_screen = new ParlecSplashWindow();
  ParlecSplashWindow* window = splash_screen;
  ASSERT_TRUE(window->Lock());
  std::vector<uint8> before(static_cast<uint8*>(window->view->offscreen->Bits()),
                            static_cast<uint8*>(window->view->offscreen->Bits()) +
                                window->view->offscreen->BitsLength());
  window->Unlock();
  auto same = [&] {
    EXPECT_TRUE(window->Lock());
    bool equal = std::memcmp(before.data(), window->view->offscreen->Bits(), before.size()) == 0;
    window->Unlock();
    return equal;
  };
  update_status_splashscreen(nullptr);
  EXPECT_TRUE(same());
  update_status_splashscreen("Loading Bitmaps\xE2\x80\xA6");
  EXPECT_FALSE(same());

  EXPECT_FALSE(window->QuitRequested());
  window->may_quit = true;
  EXPECT_TRUE(window->QuitRequested());
  // Cleared before the window goes, so that the global does not point at a deleted window.
  splash_screen = nullptr;
  ASSERT_TRUE(window->Lock());
  window->Quit();
}

}  // namespace
