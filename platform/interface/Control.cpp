// BControl: label, value, enabled state, invoking and keyboard navigation.
#include "Control.h"

#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "ControlLook.h"
#include "Message.h"
#include "OS.h"
#include "Window.h"

using interface_private::EventModifiers;
using interface_private::NavigateFocus;

namespace {

// Keeps the label, value, enabled state and press state that the derived controls share, and turns
// their operation into messages. Setters redraw on a real change and send nothing; sending is left
// to Invoke, which Space and Enter reach through the virtual KeyInvoked. A press runs through
// StartPress, FollowPress and EndPress in that order, and the last two do nothing unless the first
// was called. Attaching to a window fills in the colours and the target.
bool SameColor(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The view colour that AttachedToWindow takes for one nobody has set.
const rgb_color kUnsetViewColor = {255, 255, 255, 255};

}  // namespace

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags),
      BInvoker(message, nullptr, nullptr),
      fLabel(label != nullptr ? label : ""),
      fValue(B_CONTROL_OFF),
      fEnabled(true),
      fTracking(false),
      fPressed(false),
      fOwnViewColor(false) {
  SetFont(be_plain_font);
}

BControl::~BControl() = default;

void BControl::AttachedToWindow() {
  // A colour set before attaching is the program's; the untouched default
  // gives way to the panel the control sits on.
  if (!fOwnViewColor && SameColor(ViewColor(), kUnsetViewColor)) {
    rgb_color panel = Parent() != nullptr ? Parent()->ViewColor() : ui_panel_color();
    // A parent with a fully transparent view colour gives nothing to shade from, so the standard
    // panel grey stands in.
    if (panel.alpha == 0) panel = ui_panel_color();
    SetViewColor(panel);
  } else {
    fOwnViewColor = true;
  }
  SetLowColor(ViewColor());
  // The messenger is asked as well because Target() is null for a target in another application,
  // which must not be replaced by the window.
  if (Target() == nullptr && !Messenger().IsValid()) SetTarget(Window());
}

void BControl::MakeFocus(bool focus) {
  if (focus == IsFocus()) return;
  BView::MakeFocus(focus);
  Invalidate();
}

void BControl::WindowActivated(bool) {
  // The focus mark shows only in an active window, so the control with the focus must be redrawn
  // as that changes.
  if (IsFocus()) Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes) {
  if (numBytes == 1 && bytes[0] == B_TAB) {
    uint32 mods = EventModifiers(this);
    // Tab with Command or Control held is not navigation and goes on to BView.
    if ((mods & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0) {
      NavigateFocus(Window(), this, (mods & B_SHIFT_KEY) != 0);
      return;
    }
  }
  if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
    // A disabled control still swallows the key without acting on it.
    if (IsEnabled()) KeyInvoked();
    return;
  }
  BView::KeyDown(bytes, numBytes);
}

void BControl::KeyInvoked() { Invoke(); }

void BControl::SetLabel(const char* label) {
  std::string text = label != nullptr ? label : "";
  if (text == fLabel) return;
  fLabel = text;
  Invalidate();
}

const char* BControl::Label() const { return fLabel.c_str(); }

void BControl::SetValue(int32 value) {
  if (value == fValue) return;
  fValue = value;
  Invalidate();
}

void BControl::SetValueNoUpdate(int32 value) { fValue = value; }
int32 BControl::Value() const { return fValue; }

void BControl::SetEnabled(bool enabled) {
  if (enabled == fEnabled) return;
  fEnabled = enabled;
  // A disabled control must not go on holding the keys.
  if (!enabled && IsFocus()) MakeFocus(false);
  Invalidate();
}

bool BControl::IsEnabled() const { return fEnabled; }

status_t BControl::Invoke(BMessage* message) {
  BMessage* base = message != nullptr ? message : Message();
  if (base == nullptr) return BInvoker::Invoke(nullptr);
  // Works on a copy, so the caller's message or the control's own stays as it was and can be sent
  // again.
  BMessage copy(*base);
  // Adding to a name that exists appends a second value, and a plain find would still return the
  // old first one, so the names are cleared first.
  copy.RemoveName("when");
  copy.RemoveName("source");
  copy.RemoveName("be:value");
  copy.AddInt64("when", system_time());
  copy.AddPointer("source", this);
  copy.AddInt32("be:value", fValue);
  return BInvoker::Invoke(&copy);
}

void BControl::GetPreferredSize(float* width, float* height) {
  font_height fh;
  GetFontHeight(&fh);
  if (width != nullptr) *width = std::ceil(StringWidth(fLabel.c_str())) + 8;
  if (height != nullptr) *height = std::ceil(fh.ascent + fh.descent) + 6;
}

void BControl::ResizeToPreferred() {
  float width = 0, height = 0;
  // The call is virtual, so a derived control is resized to its own preferred size.
  GetPreferredSize(&width, &height);
  ResizeTo(width, height);
}

bool BControl::IsFocusVisible() const {
  BWindow* window = Window();
  return IsFocus() && fEnabled && window != nullptr && window->IsActive();
}

rgb_color BControl::LabelColor() const {
  return fEnabled ? rgb_color{0, 0, 0, 255} : interface_private::Shade(ViewColor(), -70);
}

void BControl::DrawLabel(float x) {
  float y = interface_private::CenteredBaseline(this, Bounds());
  SetLowColor(ViewColor());
  SetHighColor(LabelColor());
  DrawString(Label(), BPoint(x, y));
  if (IsFocusVisible()) {
    SetHighColor(keyboard_navigation_color());
    StrokeLine(BPoint(x, y + 2), BPoint(x + StringWidth(Label()), y + 2));
  }
}

void BControl::StartPress() {
  fTracking = true;
  fPressed = true;
  Invalidate();
}

void BControl::FollowPress(BPoint where) {
  if (!fTracking) return;
  bool inside = Bounds().Contains(where);
  // Redraws just when the pointer crosses the edge, not on every move.
  if (inside != fPressed) {
    fPressed = inside;
    Invalidate();
  }
}

bool BControl::EndPress(BPoint where) {
  if (!fTracking) return false;
  fTracking = false;
  fPressed = false;
  Invalidate();
  return Bounds().Contains(where);
}
