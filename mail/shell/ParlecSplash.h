// The splash window shown while the application starts (its picture, the
// version and a status line that each start-up step changes) and the about
// box (the maker's picture, the version and credit lines that scroll
// slowly upwards, fading in and out at the edges of their area). Both draw
// into an off-screen bitmap first and copy it to the screen.
#ifndef PARLEC_SPLASH_H
#define PARLEC_SPLASH_H

#include <string>
#include <vector>

#include "CString.h"
#include "Point.h"
#include "View.h"
#include "Window.h"

class BBitmap;
class ParlecBitmap;

// The font family of the splash texts; empty (or a family the system lacks)
// uses the platform's plain font.
extern String parlec_splash_font_family;

class ParlecSplashView : public BView {
public:
  ParlecSplashView();
  ~ParlecSplashView() override;

  // Recomposes the off-screen picture with `status` (none when null) and
  // redraws.
  void compose_bitmap(const char* status);
  void Draw(BRect update) override;

  ParlecBitmap* picture;
  BBitmap* offscreen;
  BView* offscreen_view;
};

class ParlecSplashWindow : public BWindow {
public:
  // Builds, centres and shows the window.
  ParlecSplashWindow();
  // Refused until the application has started (may_quit).
  bool QuitRequested() override;

  ParlecSplashView* view;
  bool may_quit;
};

extern ParlecSplashWindow* splash_screen;
// Shows a start-up status in the splash window; a null text changes
// nothing.
void update_status_splashscreen(const char* text);

class ParlecAboutBoxView : public BView {
public:
  ParlecAboutBoxView();
  ~ParlecAboutBoxView() override;

  // The 7 normal credit lines, or the 17 extended ones.
  void Initialize(bool extended);
  void Pulse() override;
  void Draw(BRect update) override;
  // Draws the credits with the first baseline at `where` into the credits
  // bitmap; true once the whole block lies above the area's top.
  bool DrawCredits(BPoint where, bool shadow);
  // The alpha of a credit line whose baseline is at `y` in the credits
  // area: fading out towards the bottom and in from the top.
  static int32 credit_alpha(int32 y);

  ParlecBitmap* picture;
  std::vector<std::string> credits;
  BBitmap* offscreen;
  BView* offscreen_view;
  BBitmap* credits_bitmap;
  BView* credits_view;
  int32 scroll;
  bool extended;

private:
  bool fPulseRateSet = false;
};

class ParlecAboutBoxWindow : public BWindow {
public:
  // Builds, centres and shows the about box; the extended credits when the
  // Control key is held.
  ParlecAboutBoxWindow();
  bool QuitRequested() override;

  ParlecAboutBoxView* view;
};

#endif
