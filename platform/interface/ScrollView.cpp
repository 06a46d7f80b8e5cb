// Scroll views: the frame, the bars and the focus mark around a target.
#include "ScrollView.h"

#include "AppDefs.h"
#include "ListMenuLook.h"
#include "Message.h"
#include "ScrollBar.h"
#include "WheelScroll.h"

using namespace interface_private;

// Width of the border in pixels. FrameFor grows the view by this amount and the constructor insets
// the target by it, so both have to read it from here. A style without a case of its own counts as
// no border.
float BScrollView::BorderSize(border_style border) {
  switch (border) {
    case B_FANCY_BORDER: return 2;
    case B_PLAIN_BORDER: return 1;
    default: return 0;
  }
}

// Static, because it runs before the base view exists. It reads the target's frame in the
// coordinates of the target's current place, so the scroll view lands around that place. A target
// of 0, 0, 99, 49 with a fancy border gives -2, -2, 101, 51, and each bar then widens one side.
// Without a target it starts from a zero rectangle.
BRect BScrollView::FrameFor(BView* target, bool horizontal, bool vertical, border_style border) {
  BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
  float inset = BorderSize(border);
  frame.InsetBy(-inset, -inset);
  if (vertical) frame.right += B_V_SCROLL_BAR_WIDTH;
  if (horizontal) frame.bottom += B_H_SCROLL_BAR_HEIGHT;
  return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameFor(target, horizontal, vertical, border), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target),
      fHorizontal(nullptr),
      fVertical(nullptr),
      fBorder(border) {
  SetViewColor(kPanelColor);
  float inset = BorderSize(border);
  BRect bounds = Bounds();
  if (target != nullptr) {
    // The frame above has already been taken from the target's old place; from here on its
    // position is relative to this view.
    target->MoveTo(inset, inset);
    AddChild(target);
  }
  // The bars overlap the border on their outer sides, as the frame is drawn
  // around the whole.
  float right = bounds.right - inset;
  float bottom = bounds.bottom - inset;
  if (vertical) {
    // With a target 100 pixels wide and a fancy border, the target ends at x 101 and the bar
    // starts at 102, directly beside it. If there is a horizontal bar, this one stops at the
    // target's bottom edge and leaves the corner free.
    BRect r(right - B_V_SCROLL_BAR_WIDTH + 1, inset - (inset > 0 ? 1 : 0), right + (inset > 0 ? 1 : 0),
            bottom - (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0) + (inset > 0 && !horizontal ? 1 : 0));
    // The range starts empty, 0 to 0. A target such as BTextView sets the range, proportion and
    // steps itself when it is laid out in a window.
    fVertical = new BScrollBar(r, "_VSB_", target, 0, 0, B_VERTICAL);
    AddChild(fVertical);
  }
  if (horizontal) {
    BRect r(inset - (inset > 0 ? 1 : 0), bottom - B_H_SCROLL_BAR_HEIGHT + 1,
            right - (vertical ? B_V_SCROLL_BAR_WIDTH : 0) + (inset > 0 && !vertical ? 1 : 0),
            bottom + (inset > 0 ? 1 : 0));
    fHorizontal = new BScrollBar(r, "_HSB_", target, 0, 0, B_HORIZONTAL);
    AddChild(fHorizontal);
  }
}

BScrollView::~BScrollView() = default;

// Null when the constructor was not asked for that bar.
BScrollBar* BScrollView::ScrollBar(orientation direction) const {
  return direction == B_VERTICAL ? fVertical : fHorizontal;
}

BView* BScrollView::Target() const { return fTarget; }
border_style BScrollView::Border() const { return fBorder; }

void BScrollView::SetBorder(border_style border) {
  fBorder = border;
  Invalidate();
}

void BScrollView::Draw(BRect) {
  BRect b = Bounds();
  bool focused = fTarget != nullptr && fTarget->IsFocus();
  switch (fBorder) {
    case B_FANCY_BORDER:
      DrawBevel(this, b, false);
      // The bevel takes the outer pixel and this ring the inner one, which together fill the two
      // pixels BorderSize reserves.
      SetHighColor(focused ? kNavigationColor : kBevelDark);
      StrokeRect(b.InsetByCopy(1, 1));
      break;
    case B_PLAIN_BORDER:
      SetHighColor(focused ? kNavigationColor : kBevelDark);
      StrokeRect(b);
      break;
    default: break;
  }
  // With a single bar there is no gap, since that bar runs the full side. The edges come from the
  // bars' current frames, so the corner is right after a resize too.
  if (fVertical != nullptr && fHorizontal != nullptr) {
    // The corner between the two bars.
    BRect corner(fVertical->Frame().left, fHorizontal->Frame().top, fVertical->Frame().right,
                 fHorizontal->Frame().bottom);
    SetHighColor(kPanelColor);
    FillRect(corner);
  }
}

// The border lies along the right and bottom edges, so a new size leaves old lines inside the view
// unless all of it is drawn again.
void BScrollView::FrameResized(float newWidth, float newHeight) {
  BView::FrameResized(newWidth, newHeight);
  Invalidate();
}

// When ScrollByWheel returns false, the message goes on to BView like any other.
void BScrollView::MessageReceived(BMessage* message) {
  // The wheel over the frame or a bar scrolls the view inside.
  if (message->what == B_MOUSE_WHEEL_CHANGED && fTarget != nullptr &&
      interface_private::ScrollByWheel(fTarget, message))
    return;
  BView::MessageReceived(message);
}
