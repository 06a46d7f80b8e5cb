// The screen as the program's display describes it.
#include "Screen.h"

#include <algorithm>

#include "Display.h"

BScreen::BScreen(screen_id id) : fValid(id.id == B_MAIN_SCREEN_ID.id) {}

BScreen::BScreen(BWindow*) : fValid(true) {}

BScreen::~BScreen() {}

BRect BScreen::Frame() const { return fValid ? Display::Current()->ScreenFrame() : BRect(); }
int32 BScreen::Scale() const {
  // Asked without choosing a display: a program without windows yet, or a
  // test that picks its display later, is not tied to one by asking.
  Display* display = fValid ? Display::Existing() : nullptr;
  return display != nullptr ? std::max<int32>(1, display->Scale()) : 1;
}

color_space BScreen::ColorSpace() const {
  return fValid ? Display::Current()->ScreenColorSpace() : B_NO_COLOR_SPACE;
}

const color_map* BScreen::ColorMap() const { return SystemPalette::Map(); }

uint8 BScreen::IndexForColor(rgb_color color) const { return SystemPalette::IndexForColor(color); }

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha) const {
  return SystemPalette::IndexForColor(red, green, blue, alpha);
}

rgb_color BScreen::ColorForIndex(uint8 index) const { return SystemPalette::ColorForIndex(index); }
