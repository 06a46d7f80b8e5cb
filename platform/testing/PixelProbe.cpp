// Pixel read-back for tests.
#include "PixelProbe.h"

#include "Bitmap.h"
#include "DisplayWindow.h"
#include "Window.h"

rgb_color PixelProbe::BitmapPixel(const BBitmap* bitmap, int32 x, int32 y) {
  rgb_color none = {0, 0, 0, 0};
  if (bitmap == nullptr || !bitmap->IsValid()) return none;
  color_space space = bitmap->ColorSpace();
  if (space != B_RGB32 && space != B_RGBA32) return none;
  BRect bounds = bitmap->Bounds();
  if (x < 0 || y < 0 || x > bounds.IntegerWidth() || y > bounds.IntegerHeight()) return none;
  const uint8* p = static_cast<const uint8*>(bitmap->Bits()) +
                   static_cast<size_t>(y) * bitmap->BytesPerRow() + static_cast<size_t>(x) * 4;
  rgb_color color = {p[2], p[1], p[0], p[3]};
  return color;
}

rgb_color PixelProbe::WindowPixel(BWindow* window, int32 x, int32 y) {
  rgb_color none = {0, 0, 0, 0};
  if (window == nullptr || !window->Lock()) return none;
  rgb_color color = BitmapPixel(window->_BackingStore(), x, y);
  window->Unlock();
  return color;
}

std::unique_ptr<BBitmap> PixelProbe::CopyWindow(BWindow* window) {
  if (window == nullptr || !window->Lock()) return nullptr;
  std::unique_ptr<BBitmap> copy;
  if (window->_BackingStore() != nullptr)
    copy = std::make_unique<BBitmap>(window->_BackingStore());
  window->Unlock();
  return copy;
}

std::unique_ptr<BBitmap> PixelProbe::CopyShown(BWindow* window) {
  if (window == nullptr || !window->Lock()) return nullptr;
  std::unique_ptr<BBitmap> copy;
  DisplayWindow* native = window->_DisplayWindow();
  if (native != nullptr && native->ShownPixels() != nullptr)
    copy = std::make_unique<BBitmap>(native->ShownPixels());
  window->Unlock();
  return copy;
}

int32 PixelProbe::CountDifferences(const BBitmap* a, const BBitmap* b, BPoint* first) {
  if (a == nullptr || b == nullptr) return -1;
  const int32 width = a->Bounds().IntegerWidth() + 1;
  const int32 height = a->Bounds().IntegerHeight() + 1;
  if (a->Bounds() != b->Bounds()) return width * height;
  int32 count = 0;
  for (int32 y = 0; y < height; y++)
    for (int32 x = 0; x < width; x++) {
      if (SameColor(BitmapPixel(a, x, y), BitmapPixel(b, x, y))) continue;
      if (count++ == 0 && first != nullptr) *first = BPoint(x, y);
    }
  return count;
}

bool PixelProbe::SameColor(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
