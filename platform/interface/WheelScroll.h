// The mouse wheel's turn over a view, shared by the views and scroll views
// of the interface kit.
#ifndef PLATFORM_INTERFACE_WHEEL_SCROLL_H
#define PLATFORM_INTERFACE_WHEEL_SCROLL_H

class BMessage;
class BView;

namespace interface_private {

// Scrolls `view` by the wheel message with the scroll bars that target it:
// down and up by the vertical bar, sideways by the horizontal one, which
// also takes the turn when Shift is held or the view has no vertical bar.
// False when the view has no scroll bar.
bool ScrollByWheel(BView* view, BMessage* message);

}  // namespace interface_private

#endif
