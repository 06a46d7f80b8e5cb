// Menu items of the mail client: an item with a 16 x 16 icon before its
// label, and an item whose label is drawn in its own colour and font and
// whose message carries that colour.
#ifndef PARLEC_ICON_MENU_ITEM_H
#define PARLEC_ICON_MENU_ITEM_H

#include "Font.h"
#include "GraphicsDefs.h"
#include "MenuItem.h"

class ParlecBitmap;

class ParlecIconMenuItem : public BMenuItem {
public:
  ParlecIconMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
  ParlecIconMenuItem(BMenu* submenu, BMessage* message);
  ~ParlecIconMenuItem() override;

  // Keeps a 16 x 16 8-bit copy of `icon` (owned).
  void SetBitmap(ParlecBitmap* icon);
  // Draws `icon` (borrowed) when there is no copy.
  void SetStaticBitmap(ParlecBitmap* icon);

  void GetContentSize(float* width, float* height) override;
  void DrawContent() override;

  ParlecBitmap* bitmap = nullptr;
  ParlecBitmap* static_bitmap = nullptr;
};

class ParlecColoredMenuItem : public BMenuItem {
public:
  // The message, when given, gets the int8 fields "color:red",
  // "color:green" and "color:blue".
  ParlecColoredMenuItem(const char* label, rgb_color color, const BFont* font, BMessage* message);
  ParlecColoredMenuItem(const char* label, rgb_color color, BMessage* message);

  void DrawContent() override;

  rgb_color color;
  BFont font;
};

#endif
