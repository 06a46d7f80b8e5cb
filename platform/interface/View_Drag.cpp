// Drags started by a view: the view hands a copy of the message, the grab
// point within what is dragged and the drag image (or an outline of the
// dragged rectangle) to its window, which shows the image under the pointer
// while the buttons stay down and drops the message where they go up.
#include <algorithm>
#include <cstring>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

namespace {

// Hands the drag to the view's window; the image is deleted when no drag
// can start (no window, no message, no button down in the window).
void StartDrag(BView* view, BMessage* message, BBitmap* image, BPoint offset,
               BHandler* replyTo) {
  BWindow* window = view->Window();
  if (window == nullptr || message == nullptr) {
    delete image;
    return;
  }
  window->_StartDrag(*message, image, offset, replyTo != nullptr ? replyTo : view);
}

// The outline of a dragged rectangle: a dotted frame, black and white
// pixels in turn so that it shows on any background, around a transparent
// inside.
BBitmap* OutlineImage(BRect dragRect) {
  const int32 width = std::max<int32>(1, dragRect.IntegerWidth() + 1);
  const int32 height = std::max<int32>(1, dragRect.IntegerHeight() + 1);
  auto* image = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
  uint8* bits = static_cast<uint8*>(image->Bits());
  std::memset(bits, 0, static_cast<size_t>(image->BitsLength()));
  auto dot = [&](int32 x, int32 y) {
    uint8* pixel = bits + static_cast<size_t>(y) * image->BytesPerRow() + static_cast<size_t>(x) * 4;
    const uint8 level = (x + y) % 2 == 0 ? 0 : 255;
    pixel[0] = pixel[1] = pixel[2] = level;
    pixel[3] = 255;
  };
  for (int32 x = 0; x < width; x++) {
    dot(x, 0);
    dot(x, height - 1);
  }
  for (int32 y = 0; y < height; y++) {
    dot(0, y);
    dot(width - 1, y);
  }
  return image;
}

}  // namespace

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo) {
  // The grab point is where the pointer is within the dragged outline: the
  // point of the press or move being handled (a release already waiting in
  // the queue does not move it), else the pointer's.
  BPoint where;
  BMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
  BPoint windowWhere;
  if (current != nullptr && (current->what == B_MOUSE_DOWN || current->what == B_MOUSE_MOVED) &&
      !current->HasPoint("_held_screen_where") && current->FindPoint("where", &windowWhere) == B_OK)
    where = ConvertFromScreen(Window()->ConvertToScreen(windowWhere));
  else
    GetMouse(&where, nullptr, false);
  BBitmap* outline = message != nullptr && Window() != nullptr ? OutlineImage(dragRect) : nullptr;
  StartDrag(this, message, outline, where - dragRect.LeftTop(), replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo) {
  StartDrag(this, message, image, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, drawing_mode, BPoint offset,
                        BHandler* replyTo) {
  // The display shows the image as it is (pixels with no alpha let what
  // lies below show), whatever mode it would be drawn in.
  StartDrag(this, message, image, offset, replyTo);
}
