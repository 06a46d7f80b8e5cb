// The mouse wheel's turn: how a wheel message is read, shared by the
// interface kit's views and scroll views, the toolkit's containers and the
// editor's canvas, so that every program turns the same way per notch.
#ifndef PLATFORM_INTERFACE_WHEEL_SCROLL_H
#define PLATFORM_INTERFACE_WHEEL_SCROLL_H

#include "SupportDefs.h"

class BMessage;
class BView;

// One wheel message, in notches (positive: right and down), with the keys
// held as it turned.
struct platform_wheel_turn {
  float right = 0;
  float down = 0;
  uint32 modifiers = 0;
};

// A notch scrolls a list or a text by this many of its small steps (rows,
// lines); views that scroll by their own measure keep their own step.
constexpr float kPlatformWheelStepsPerNotch = 3;

// The deltas of a B_MOUSE_WHEEL_CHANGED message and the keys it was sent
// with (its "modifiers" field, else the keys held now). Nothing is turned
// sideways yet: a caller that gives Ctrl its own meaning reads it first.
platform_wheel_turn platform_read_wheel(const BMessage* message);

// The turn a scrolling view takes: a turn up or down goes sideways when
// Shift is held or nothing scrolls up and down, provided something scrolls
// sideways and the wheel did not already turn sideways itself.
platform_wheel_turn platform_scrolling_turn(platform_wheel_turn turn, bool scrolls_sideways,
                                            bool scrolls_down);

namespace interface_private {

// Scrolls `view` by the wheel message with the scroll bars that target it:
// down and up by the vertical bar, sideways by the horizontal one, which
// also takes the turn when Shift is held or the view has no vertical bar.
// False when the view has no scroll bar.
bool ScrollByWheel(BView* view, BMessage* message);

}  // namespace interface_private

#endif
