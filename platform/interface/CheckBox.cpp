// BCheckBox: drawing and turning over.
#include "CheckBox.h"

#include <cmath>

#include "ControlLook.h"

using interface_private::CenteredBaseline;
using interface_private::DrawFieldFrame;
using interface_private::Shade;

// Draws a box with its label and turns it over by mouse or key. The mouse handlers leave the press
// to BControl, whose StartPress, FollowPress and EndPress change just the shading. A release over
// the control and a key both end in KeyInvoked, the one place here where the value changes.
BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

BCheckBox::~BCheckBox() = default;

// A 12-pixel box centred on the label's line.
BRect BCheckBox::BoxFrame() const {
  BRect bounds = Bounds();
  // In bounds 18 high the box starts at (18 - 12) / 2 = 3; floor keeps it on whole pixels.
  float top = std::floor(bounds.top + (bounds.Height() - 12) / 2);
  return BRect(1, top, 13, top + 12);
}

void BCheckBox::Draw(BRect) {
  rgb_color panel = ViewColor();
  BRect box = BoxFrame();
  SetHighColor(IsEnabled() ? (IsPressed() ? Shade(panel, -30) : rgb_color{255, 255, 255, 255}) : panel);
  FillRect(box.InsetByCopy(2, 2));
  DrawFieldFrame(this, box, panel, false);
  if (Value() == B_CONTROL_ON) {
    // The tick: a cross two pixels thick.
    BRect in = box.InsetByCopy(4, 4);
    SetHighColor(IsEnabled() ? rgb_color{0, 0, 0, 255} : Shade(panel, -70));
    StrokeLine(in.LeftTop(), in.RightBottom());
    StrokeLine(BPoint(in.left + 1, in.top), BPoint(in.right, in.bottom - 1));
    StrokeLine(in.LeftBottom(), in.RightTop());
    StrokeLine(BPoint(in.left + 1, in.bottom), BPoint(in.right, in.top + 1));
  }
  DrawLabel(box.right + 5);
}

void BCheckBox::MouseDown(BPoint) {
  if (IsEnabled()) StartPress();
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*) { FollowPress(where); }

void BCheckBox::MouseUp(BPoint where) {
  if (EndPress(where)) KeyInvoked();
}

void BCheckBox::KeyInvoked() {
  // The value turns before Invoke, which copies it, so the target receives the new state.
  SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
  Invoke();
}

void BCheckBox::GetPreferredSize(float* width, float* height) {
  font_height fh;
  GetFontHeight(&fh);
  // The label starts at 18, five past the box's right edge at 13, which leaves 4 to its right.
  if (width != nullptr) *width = std::ceil(StringWidth(Label())) + 22;
  if (height != nullptr) *height = std::max(14.0f, std::ceil(fh.ascent + fh.descent) + 4);
}
