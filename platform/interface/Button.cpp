// BButton: drawing, mouse tracking and the default button.
#include "Button.h"

#include <cmath>

#include "ControlLook.h"
#include "Window.h"

using interface_private::CenteredBaseline;
using interface_private::DrawBevel;
using interface_private::Shade;

namespace {
// How far the heavier frame of a default button reaches beyond the face.
const float kDefaultInset = 3.0f;
}  // namespace

// The given frame is that of a plain button; fDefault says how the button looks now, fWantsDefault
// that a window has yet to make it the default.
BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags),
      fDefault(false),
      fWantsDefault(false) {}

// Clears the window's default button first, which would otherwise go on pointing at a deleted
// object.
BButton::~BButton() {
  BWindow* window = Window();
  if (fDefault && window != nullptr && window->DefaultButton() == this)
    window->SetDefaultButton(nullptr);
}

void BButton::DetachedFromWindow() {
  // Attached again, it becomes the default button of its new window.
  BWindow* window = Window();
  if (fDefault && window != nullptr && window->DefaultButton() == this) {
    window->SetDefaultButton(nullptr);
    fWantsDefault = true;
  }
}

void BButton::AttachedToWindow() {
  BControl::AttachedToWindow();
  // A button made default before it had a window wears the wide look already, so _SetDefaultLook
  // finds nothing to change and the frame does not grow twice.
  if (fWantsDefault) MakeDefault(true);
}

void BButton::Draw(BRect) {
  BRect bounds = Bounds();
  rgb_color panel = ViewColor();
  BRect face = bounds;
  if (fDefault) {
    // A dark outline one pixel inside the bounds, the face within it.
    SetHighColor(Shade(panel, -150));
    StrokeRoundRect(bounds.InsetByCopy(1, 1), 3, 3);
    face.InsetBy(kDefaultInset, kDefaultInset);
  }
  bool pressed = Value() == B_CONTROL_ON;
  rgb_color fill = pressed ? Shade(panel, -40) : Shade(panel, 60);
  if (!IsEnabled()) fill = Shade(panel, 30);
  SetHighColor(fill);
  FillRect(face.InsetByCopy(1, 1));
  // Outer frame, then the bevel.
  SetHighColor(IsFocusVisible() ? keyboard_navigation_color()
                                : Shade(panel, IsEnabled() ? -130 : -60));
  StrokeRoundRect(face, 2, 2);
  if (IsEnabled()) DrawBevel(this, face.InsetByCopy(1, 1), fill, pressed);

  const char* label = Label();
  float width = StringWidth(label);
  // Rounded to a whole pixel: a label 40 wide in a face 75 wide from 3 starts at 3 + 17.5 + 0.5 =
  // 21.
  float x = std::floor(face.left + (face.Width() - width) / 2 + 0.5f);
  float y = CenteredBaseline(this, face);
  SetLowColor(fill);
  SetHighColor(LabelColor());
  DrawString(label, BPoint(x + (pressed ? 1 : 0), y + (pressed ? 1 : 0)));
  if (IsFocusVisible()) {
    font_height fh;
    GetFontHeight(&fh);
    SetHighColor(keyboard_navigation_color());
    StrokeLine(BPoint(x, y + 2), BPoint(x + width, y + 2));
  }
}

void BButton::MouseDown(BPoint) {
  if (!IsEnabled()) return;
  SetTracking(true);
  // During a click the value serves as the pressed look, which MouseMoved switches as the pointer
  // leaves and returns.
  SetValue(B_CONTROL_ON);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*) {
  if (!IsTracking()) return;
  SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where) {
  if (!IsTracking()) return;
  SetTracking(false);
  // Off again before Invoke, which copies the value, so a click sends be:value 0.
  SetValue(B_CONTROL_OFF);
  if (Bounds().Contains(where)) Invoke();
}

void BButton::MakeDefault(bool flag) {
  BWindow* window = Window();
  // Without a window the look changes at once and the wish waits for AttachedToWindow.
  if (window == nullptr) {
    fWantsDefault = flag;
    _SetDefaultLook(flag);
    return;
  }
  fWantsDefault = false;
  if (flag) {
    window->SetDefaultButton(this);
  } else if (window->DefaultButton() == this) {
    window->SetDefaultButton(nullptr);
  }
}

// Called by the window as the default button changes hands. The frame
// grows around the face so that the face keeps its place.
void BButton::_SetDefaultLook(bool flag) {
  // Keeps the frame from growing twice. A frame of (10, 10, 85, 34) becomes (7, 7, 88, 37), and
  // Draw insets that by 3, back to the old face.
  if (flag == fDefault) return;
  fDefault = flag;
  float grow = flag ? kDefaultInset : -kDefaultInset;
  MoveBy(-grow, -grow);
  ResizeBy(2 * grow, 2 * grow);
  if (Parent() != nullptr)
    Parent()->Invalidate(Frame());
  else
    Invalidate();
}

bool BButton::IsDefault() const { return fDefault; }

void BButton::GetPreferredSize(float* width, float* height) {
  font_height fh;
  GetFontHeight(&fh);
  // A label 48.2 wide needs 49 + 20 = 69 and gets the minimum of 75; a default button asks for 81,
  // of which Draw leaves 75 to the face.
  float w = std::max(75.0f, std::ceil(StringWidth(Label())) + 20);
  float h = std::ceil(fh.ascent + fh.descent) + 12;
  if (fDefault) {
    w += 2 * kDefaultInset;
    h += 2 * kDefaultInset;
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}
