// Icon and coloured menu items.
#include "ParlecIconMenuItem.h"

#include "Menu.h"
#include "Message.h"
#include "ParlecBitmap.h"

ParlecIconMenuItem::ParlecIconMenuItem(const char* label, BMessage* message, char shortcut,
                                       uint32 modifiers)
    : BMenuItem(label, message, shortcut, modifiers)
{
}

ParlecIconMenuItem::ParlecIconMenuItem(BMenu* submenu, BMessage* message)
    : BMenuItem(submenu, message)
{
}

ParlecIconMenuItem::~ParlecIconMenuItem() { delete bitmap; }

// The caller keeps `icon`, as only a copy is held here. Null drops the copy, and DrawContent goes
// back to the static bitmap.
void ParlecIconMenuItem::SetBitmap(ParlecBitmap* icon)
{
  delete bitmap;
  bitmap = icon != nullptr ? new ParlecBitmap(BRect(0, 0, 15, 15), *icon) : nullptr;
}

void ParlecIconMenuItem::SetStaticBitmap(ParlecBitmap* icon) { static_bitmap = icon; }

// Widens the label's size by the icon's 16 pixels and fixes the height at 16, whatever the font.
void ParlecIconMenuItem::GetContentSize(float* width, float* height)
{
  BMenuItem::GetContentSize(width, height);
  *width += 16;
  *height = 16;
}

void ParlecIconMenuItem::DrawContent()
{
  BMenu* menu = Menu();
  if (menu == nullptr)
    return;
  // With B_OP_OVER the transparent pixels of the icon leave the menu's background visible.
  menu->SetDrawingMode(B_OP_OVER);
  BPoint at = ContentLocation();
  const ParlecBitmap* icon = bitmap != nullptr ? bitmap : static_bitmap;
  if (icon != nullptr)
    menu->DrawBitmap(icon, at);
  float width = 0, height = 0;
  GetContentSize(&width, &height);
  // The label starts at 20, the 16 of the icon and a gap of 4, even without an icon, so that
  // labels line up. The baseline is at 16 - 4 = 12 below the top.
  menu->DrawString(Label(), BPoint(at.x + 20, at.y + height - 4));
}

namespace {

void AddColor(BMessage* message, rgb_color color)
{
  if (message == nullptr)
    return;
  // The fields are signed, so 255 is stored as -1; a reader must cast back to uint8.
  message->AddInt8("color:red", int8(color.red));
  message->AddInt8("color:green", int8(color.green));
  message->AddInt8("color:blue", int8(color.blue));
}

}  // namespace

ParlecColoredMenuItem::ParlecColoredMenuItem(const char* label, rgb_color value, const BFont* given,
                                             BMessage* message)
    : BMenuItem(label, message), color(value), font(given != nullptr ? *given : BFont())
{
  AddColor(message, value);
}

ParlecColoredMenuItem::ParlecColoredMenuItem(const char* label, rgb_color value, BMessage* message)
    : BMenuItem(label, message), color(value)
{
  AddColor(message, value);
}

void ParlecColoredMenuItem::DrawContent()
{
  BMenu* menu = Menu();
  if (menu == nullptr)
    return;
  menu->SetFont(&font, B_FONT_ALL);
  if (IsEnabled())
    menu->SetHighColor(color);
  BMenuItem::DrawContent();
  // The high colour belongs to the whole menu; without this reset the next item could be drawn in
  // this one's colour.
  menu->SetHighColor(0, 0, 0, 255);
}
