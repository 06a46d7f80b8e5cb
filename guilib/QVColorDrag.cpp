// The colour drag message and its picture.
#include "private/QVColorDrag.h"

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Message.h"
#include "QVToolKit.h"
#include "QVView.h"

namespace tessaline_detail {

// Writes a colour into a message in several forms and reads it back. Gadgets that know the full
// form get the inks too, while other receivers can take the plain RGB entries or the text. Reading
// succeeds only if an entry's name, type and size all match.
void AddColorItems(BMessage* message, const qv_color& color)
{
  const rgb_color rgb = color.RGBColor();
  message->AddData("color", B_RGB_COLOR_TYPE, &rgb, sizeof(rgb), true, 1);
  message->AddData("RGBColor", B_RGB_COLOR_TYPE, &rgb, sizeof(rgb), true, 1);
  message->AddData("RGBACMYK Color", kQVColorType, &color, sizeof(color), true, 1);
  // Room for '#', six hex digits and the closing zero; the text entry gets the first 7 bytes,
  // without the zero. Red 255, green 128, blue 0 gives "#ff8000".
  char text[8];
  std::snprintf(text, sizeof(text), "#%02x%02x%02x", color.R(), color.G(), color.B());
  message->AddData("text/plain", B_MIME_TYPE, text, 7, true, 1);
}

BBitmap* MakeColorDragImage(const qv_color& color)
{
  // The last argument lets the bitmap hold a child view, through which it is painted.
  auto* image = new BBitmap(BRect(0, 0, 11, 11), B_RGB32, true);
  auto* view = new BView(image->Bounds(), "view", 0, 0);
  image->AddChild(view);
  // A bitmap that cannot be locked is shown unpainted.
  if (image->Lock()) {
    view->SetHighColor(color.R(), color.G(), color.B(), 255);
    view->FillRect(image->Bounds());
    view->SetHighColor(0, 0, 0, 255);
    view->StrokeRect(image->Bounds());
    // Waits until the drawing has reached the bitmap before it is used.
    view->Sync();
    image->Unlock();
  }
  return image;
}

bool StartColorDrag(QVToolKit* gadget, const qv_color& color)
{
  BMessage message(kColorDragCode);
  AddColorItems(&message, color);
  BBitmap* image = MakeColorDragImage(color);
  if (!gadget->Lock()) {
    // Without the lock no drag begins, so the image made above is freed here.
    delete image;
    return false;
  }
  gadget->DragMessage(&message, image, QVPoint<int32>(6, 6), nullptr);
  gadget->Unlock();
  return true;
}

namespace {
bool FindSized(const BMessage* message, const char* name, type_code type, void* out, ssize_t size)
{
  const void* data = nullptr;
  ssize_t length = 0;
  // The size is checked before the copy because out has room for exactly that many bytes; on
  // failure out stays untouched and the caller can try another name.
  if (message->FindData(name, type, &data, &length) != B_OK || length != size) return false;
  std::memcpy(out, data, size_t(size));
  return true;
}
}  // namespace

bool FindDroppedColor(const BMessage* message, qv_color* color)
{
  // The full form is tried first because the RGB entries carry no inks.
  if (FindSized(message, "RGBACMYK Color", kQVColorType, color, sizeof(qv_color))) return true;
  rgb_color rgb;
  if (FindSized(message, "color", B_RGB_COLOR_TYPE, &rgb, sizeof(rgb)) ||
      FindSized(message, "RGBColor", B_RGB_COLOR_TYPE, &rgb, sizeof(rgb))) {
    color->SetRGBA(rgb);
    return true;
  }
  return false;
}

bool FindValueColor(const BMessage* message, qv_color* color)
{
  return FindSized(message, "Value", kQVColorType, color, sizeof(qv_color)) ||
         FindSized(message, "Color", kQVColorType, color, sizeof(qv_color));
}

}  // namespace tessaline_detail
