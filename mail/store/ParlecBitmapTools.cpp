// The picture helpers that complete ParlecBitmap: drag pictures, 8-bit and
// 32-bit conversions drawn through a view, darkening, and the small icon of
// a file type from the type database.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "Bitmap.h"
#include "Entry.h"
#include "Font.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecBitmap.h"
#include "SystemPalette.h"
#include "View.h"

namespace {

// A bitmap of `bounds` accepting views, with its one view added.
BBitmap* DrawingBitmap(BRect bounds, color_space space, BView** view)
{
  BBitmap* bitmap = new BBitmap(bounds, space, true);
  *view = new BView(bounds, "", 0, B_WILL_DRAW);
  bitmap->AddChild(*view);
  return bitmap;
}

// Starts a picture: transparent grey everywhere, white pen, copy mode.
void ClearForDrawing(BView* view, BRect bounds)
{
  view->SetLowColor(128, 128, 128, 0);
  view->SetHighColor(255, 255, 255, 255);
  view->SetDrawingMode(B_OP_COPY);
  view->FillRect(bounds, B_SOLID_LOW);
}

}  // namespace

ParlecBitmap::ParlecBitmap(BRect frame, const ParlecBitmap& source) : BBitmap(frame, B_CMAP8)
{
  if (source.ColorSpace() == B_CMAP8 && IsValid() && source.Bits() != nullptr) {
    // The bytes of the source, as many as both hold.
    const int32 length = std::min(BitsLength(), source.BitsLength());
    memcpy(Bits(), source.Bits(), size_t(length));
  }
}

BBitmap* generate_bitmap(const ParlecBitmap* icon, const char* text, BFont* font)
{
  const char* label = text != nullptr ? text : "";
  BFont measure = font != nullptr ? *font : BFont();
  font_height height;
  measure.GetHeight(&height);
  const float t = measure.StringWidth(label);
  float w = t + 16 + 16;
  float h = height.ascent + height.descent + 8;
  if (w > 268)
    w = 268;
  if (h < 16)
    h = 16;
  const BRect bounds(0, 0, w, h);
  BView* view = nullptr;
  BBitmap* bitmap = DrawingBitmap(bounds, B_RGBA32, &view);
  if (!bitmap->Lock())
    return bitmap;
  ClearForDrawing(view, bounds);
  if (icon != nullptr) {
    view->SetDrawingMode(B_OP_OVER);
    view->DrawBitmap(icon, BPoint(1, 1));
  }
  if (font != nullptr)
    view->SetFont(font, B_FONT_ALL);
  view->SetDrawingMode(B_OP_OVER);
  view->SetHighColor(0, 0, 0, 255);
  const int32 limit = int32(w) - 20;
  view->DrawString(label, std::max<int32>(0, std::min<int32>(int32(strlen(label)), limit)),
                   BPoint(icon != nullptr ? 20 : 4, height.ascent + 2));
  view->Sync();
  bitmap->Unlock();
  return bitmap;
}

void darken_bitmap32(BBitmap* bitmap)
{
  if (bitmap == nullptr || bitmap->Bits() == nullptr)
    return;
  uint8* pixel = static_cast<uint8*>(bitmap->Bits());
  const int32 count = bitmap->BitsLength() / 4;
  for (int32 i = 0; i < count; i++, pixel += 4) {
    if (pixel[0] == 119 || pixel[1] == 116 || pixel[2] == 119 || pixel[3] == 0)
      continue;
    pixel[0] >>= 1;
    pixel[1] >>= 1;
    pixel[2] >>= 1;
  }
}

BBitmap* convert_bitmap8to32(const BBitmap* source, bool darken)
{
  if (source == nullptr)
    return nullptr;
  const BRect bounds(0, 0, 15, 15);
  BView* view = nullptr;
  BBitmap* result = DrawingBitmap(bounds, B_RGBA32, &view);
  if (result->Lock()) {
    ClearForDrawing(view, bounds);
    view->DrawBitmap(source, BPoint(0, 0));
    view->Sync();
    result->Unlock();
  }
  if (darken)
    darken_bitmap32(result);
  return result;
}

BBitmap* convert_bitmap32to8(const BBitmap* source)
{
  if (source == nullptr)
    return nullptr;
  const BRect bounds(0, 0, 15, 15);
  // Drawn into 32 bits first, then each pixel takes its palette index
  // (transparent where the drawing left it so).
  BBitmap* drawn = convert_bitmap8to32(source, false);
  BView* view = nullptr;
  BBitmap* result = DrawingBitmap(bounds, B_CMAP8, &view);
  const uint8* from = static_cast<const uint8*>(drawn->Bits());
  uint8* to = static_cast<uint8*>(result->Bits());
  if (from != nullptr && to != nullptr) {
    for (int32 y = 0; y < 16; y++)
      for (int32 x = 0; x < 16; x++) {
        const uint8* p = from + y * drawn->BytesPerRow() + x * 4;
        to[y * result->BytesPerRow() + x] = SystemPalette::IndexForColor(p[2], p[1], p[0], p[3]);
      }
  }
  delete drawn;
  return result;
}

namespace {

// The three choices of a file type's icon.
ParlecBitmap* MimeTypeIcon(const char* type)
{
  const BRect bounds(0, 0, 15, 15);
  char signature[B_MIME_TYPE_LENGTH] = {};
  BMimeType document(type);
  // First choice: the icon that the type's preferred application gives it.
  ParlecBitmap* icon = new ParlecBitmap(bounds, -1, B_CMAP8, false);
  if (document.GetPreferredApp(signature, B_OPEN) == B_OK) {
    BMimeType application(signature);
    entry_ref ref;
    if (application.InitCheck() == B_OK && application.GetAppHint(&ref) == B_OK &&
        BNode(&ref).InitCheck() == B_NO_ERROR &&
        application.GetIconForType(type, icon, B_MINI_ICON) == B_NO_ERROR)
      return icon;
  }
  delete icon;
  icon = nullptr;
  // Second choice: the icon of the application file itself.
  BMimeType hinted(signature[0] != '\0' ? signature : type);
  entry_ref ref;
  if (hinted.GetAppHint(&ref) == B_OK) {
    icon = new ParlecBitmap(bounds, -1, B_CMAP8, false);
    BNode node(&ref);
    BNodeInfo info(&node);
    if (info.GetTrackerIcon(icon, B_MINI_ICON) == B_OK)
      return icon;
  }
  // Last choice: the small icon of programs.
  delete icon;
  icon = new ParlecBitmap(bounds, -1, B_CMAP8, false);
  BMimeType("application/x-be-executable").GetIcon(icon, B_MINI_ICON);
  return icon;
}

}  // namespace

ParlecBitmap* generate_mimetype_bitmap(const char* type)
{
  return MimeTypeIcon(type != nullptr ? type : "");
}

BBitmap* generate_mimetype_bitmap32(const char* type)
{
  ParlecBitmap* icon = MimeTypeIcon(type != nullptr ? type : "");
  BBitmap* result = convert_bitmap8to32(icon, false);
  delete icon;
  return result;
}
