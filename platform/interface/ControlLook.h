// Private helpers of the controls: the shading of the classic grey look
// (bevelled edges, sunken fields, the focus mark), keyboard navigation
// between B_NAVIGABLE views, and the modifiers of the event being handled.
#ifndef PLATFORM_CONTROL_LOOK_H
#define PLATFORM_CONTROL_LOOK_H

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

class BView;
class BWindow;

namespace interface_private {

// A colour made lighter (amount > 0) or darker (amount < 0), amount in
// 1/255ths of the way to white or black.
rgb_color Shade(rgb_color color, int32 amount);

// A raised edge (light top-left, dark bottom-right) or, pressed, a sunken
// one, one pixel inside `rect`'s outline.
void DrawBevel(BView* view, BRect rect, rgb_color base, bool pressed);
// The sunken frame of an entry field, two pixels wide, in the focus colour
// when `focused`.
void DrawFieldFrame(BView* view, BRect rect, rgb_color base, bool focused);

// Moves the keys to the next (or previous) B_NAVIGABLE view of the window
// after `from` in tree order, wrapping around; `from` may be null. False
// when no other view can take the focus.
bool NavigateFocus(BWindow* window, BView* from, bool backward);

// The modifier keys of the message the window is handling, or the keyboard's
// state when it carries none.
uint32 EventModifiers(const BView* view);
// The click count of the mouse message being handled (1 without one).
int32 EventClicks(const BView* view);

// The baseline that centres one line of the view's font in `rect`.
float CenteredBaseline(const BView* view, BRect rect);

}  // namespace interface_private

#endif
