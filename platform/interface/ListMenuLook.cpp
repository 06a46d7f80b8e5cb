// Drawing steps shared by the list, scroll and menu controls.
#include "ListMenuLook.h"

#include "View.h"

namespace interface_private {

// The left and top edges take the first shade and the right and bottom edges the opposite one. The
// last two strokes start and stop one pixel inside, so that the top right and bottom left corners
// keep the first shade. The view's high colour is put back at the end.
void DrawBevel(BView* view, BRect rect, bool raised) {
  rgb_color old = view->HighColor();
  view->SetHighColor(raised ? kBevelLight : kBevelShadow);
  view->StrokeLine(rect.LeftBottom(), rect.LeftTop());
  view->StrokeLine(rect.LeftTop(), rect.RightTop());
  view->SetHighColor(raised ? kBevelShadow : kBevelLight);
  view->StrokeLine(BPoint(rect.right, rect.top + 1), rect.RightBottom());
  view->StrokeLine(rect.RightBottom(), BPoint(rect.left + 1, rect.bottom));
  view->SetHighColor(old);
}

// The triangle is 2s wide at its base and s deep. A rect from 0 to 13 both ways gives s = 13 / 4 =
// 3.25 around the centre 6.5, so a left arrow has its base at x 8.125 and its tip at 4.875.
void DrawArrow(BView* view, BRect rect, int direction, rgb_color color) {
  BPoint c((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  float s = (rect.Width() < rect.Height() ? rect.Width() : rect.Height()) / 4;
  if (s < 2) s = 2;
  BPoint a, b, t;
  switch (direction) {
    case 0: a = BPoint(c.x + s / 2, c.y - s); b = BPoint(c.x + s / 2, c.y + s); t = BPoint(c.x - s / 2, c.y); break;
    case 1: a = BPoint(c.x - s / 2, c.y - s); b = BPoint(c.x - s / 2, c.y + s); t = BPoint(c.x + s / 2, c.y); break;
    case 2: a = BPoint(c.x - s, c.y + s / 2); b = BPoint(c.x + s, c.y + s / 2); t = BPoint(c.x, c.y - s / 2); break;
    default: a = BPoint(c.x - s, c.y - s / 2); b = BPoint(c.x + s, c.y - s / 2); t = BPoint(c.x, c.y + s / 2); break;
  }
  rgb_color old = view->HighColor();
  view->SetHighColor(color);
  view->FillTriangle(a, b, t);
  view->SetHighColor(old);
}

}  // namespace interface_private
