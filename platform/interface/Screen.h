// BScreen: the screen the program's windows appear on, as the display
// reports it: its frame, its colour space and the 8-bit system palette.
#ifndef PLATFORM_SCREEN_H
#define PLATFORM_SCREEN_H

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"
#include "SystemPalette.h"

class BWindow;

struct screen_id {
  int32 id;
};

inline constexpr screen_id B_MAIN_SCREEN_ID = {0};

class BScreen {
public:
  explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
  // The screen a window is on (there is one screen).
  explicit BScreen(BWindow* window);
  ~BScreen();

  // Only the main screen exists.
  bool IsValid() const { return fValid; }
  screen_id ID() const { return fValid ? B_MAIN_SCREEN_ID : screen_id{-1}; }

  // An invalid screen answers an empty frame and no colour space.
  BRect Frame() const;
  color_space ColorSpace() const;
  const color_map* ColorMap() const;
  uint8 IndexForColor(rgb_color color) const;
  uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255) const;
  rgb_color ColorForIndex(uint8 index) const;
  // How many device pixels the screen shows for each logical pixel in each
  // direction: 1 on an ordinary screen, 2 or more on a high-density one,
  // where pictures are best given a larger drawing (see
  // BBitmap::SetLargerPicture). An invalid screen answers 1, and so does
  // the screen before the program has shown or made its first window, when
  // it has no display yet.
  int32 Scale() const;

private:
  bool fValid;
};

#endif
