// BRadioButton: drawing and the group rule.
#include "RadioButton.h"

#include <cmath>

#include "ControlLook.h"
#include "Window.h"

using interface_private::CenteredBaseline;
using interface_private::Shade;

// Draws a round button with its label and turns its siblings off when it is turned on. Mouse and
// keyboard both end in Choose(), which sets the value and then invokes the control. The group rule
// sits in SetValue(), so setting the value from code clears the siblings too.
BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

BRadioButton::~BRadioButton() = default;

void BRadioButton::Draw(BRect) {
  rgb_color panel = ViewColor();
  BRect bounds = Bounds();
  // Centres the dot, 12 units high, on a whole coordinate: a height of 19 gives floor(3.5) = 3, so
  // it spans 3 to 15.
  float top = std::floor((bounds.Height() - 12) / 2);
  BRect dot(1, top, 13, top + 12);
  SetHighColor(IsEnabled() ? (IsPressed() ? Shade(panel, -30) : rgb_color{255, 255, 255, 255}) : panel);
  FillEllipse(dot);
  SetHighColor(Shade(panel, -110));
  StrokeArc(dot, 45, 180);
  SetHighColor(rgb_color{255, 255, 255, 255});
  StrokeArc(dot, 225, 180);
  SetHighColor(Shade(panel, -50));
  StrokeEllipse(dot.InsetByCopy(1, 1));
  if (Value() == B_CONTROL_ON) {
    SetHighColor(IsEnabled() ? rgb_color{0, 0, 0, 255} : Shade(panel, -70));
    FillEllipse(dot.InsetByCopy(4, 4));
  }
  DrawLabel(dot.right + 5);
}

void BRadioButton::SetValue(int32 value) {
  BControl::SetValue(value);
  // Switching off leaves the siblings alone, so a group can have no button on.
  if (value != B_CONTROL_ON) return;
  BView* parent = Parent();
  if (parent != nullptr) {
    // The group is the parent's direct children; radio buttons nested deeper are not reached.
    for (int32 i = 0; i < parent->CountChildren(); i++) {
      auto* other = dynamic_cast<BRadioButton*>(parent->ChildAt(i));
      if (other != nullptr && other != this && other->Value() != B_CONTROL_OFF)
        other->BControl::SetValue(B_CONTROL_OFF);
    }
  } else if (BWindow* window = Window()) {
    for (int32 i = 0; i < window->CountChildren(); i++) {
      auto* other = dynamic_cast<BRadioButton*>(window->ChildAt(i));
      if (other != nullptr && other != this && other->Value() != B_CONTROL_OFF)
        other->BControl::SetValue(B_CONTROL_OFF);
    }
  }
}

void BRadioButton::Choose() {
  // Choosing a button that is already on invokes nothing.
  if (Value() == B_CONTROL_ON) return;
  SetValue(B_CONTROL_ON);
  // Comes after SetValue() so the siblings are already off when the control is invoked.
  Invoke();
}

void BRadioButton::MouseDown(BPoint) {
  if (IsEnabled()) StartPress();
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*) { FollowPress(where); }

void BRadioButton::MouseUp(BPoint where) {
  if (EndPress(where)) Choose();
}

void BRadioButton::KeyInvoked() { Choose(); }

void BRadioButton::GetPreferredSize(float* width, float* height) {
  font_height fh;
  GetFontHeight(&fh);
  // The label starts at 18 (dot.right 13 plus 5), which leaves 4 units after it.
  if (width != nullptr) *width = std::ceil(StringWidth(Label())) + 22;
  if (height != nullptr) *height = std::max(14.0f, std::ceil(fh.ascent + fh.descent) + 4);
}
