// Drags started by a view: the view hands a copy of the message, the grab
// point within what is dragged and the drag image to its window, which keeps
// them while the buttons stay down and drops the message where they go up.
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

}  // namespace

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo) {
  // The grab point is where the pointer is within the dragged outline.
  BPoint where;
  GetMouse(&where, nullptr, false);
  StartDrag(this, message, nullptr, where - dragRect.LeftTop(), replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo) {
  StartDrag(this, message, image, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, drawing_mode, BPoint offset,
                        BHandler* replyTo) {
  // The image is not drawn under the pointer on either display, so the
  // mode it would be drawn in makes no difference.
  StartDrag(this, message, image, offset, replyTo);
}
