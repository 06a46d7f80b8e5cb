// The classic grey look shared by the controls, and keyboard navigation.
#include "ControlLook.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "AppDefs.h"
#include "Control.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

// Supplies the colours, edges and text placement the controls draw with, and moves the keyboard
// focus between views. The drawing helpers leave their last high colour set in the view, so a
// caller sets its own afterwards. NavigateFocus flattens the window's view tree into a list and
// walks it as a ring. EventModifiers and EventClicks read the message the window is handling, so
// they describe an event only while it is being handled.
rgb_color ui_panel_color() { return rgb_color{216, 216, 216, 255}; }
rgb_color keyboard_navigation_color() { return rgb_color{0, 0, 229, 255}; }

namespace interface_private {

rgb_color Shade(rgb_color color, int32 amount) {
  auto channel = [amount](uint8 c) -> uint8 {
    // Integer steps towards white or black: 216 by 60 gives 216 + 39 * 60 / 255 = 225, and by -50
    // gives 216 - 42 = 174.
    int32 v = amount >= 0 ? c + (255 - c) * amount / 255 : c + c * amount / 255;
    return static_cast<uint8>(std::clamp<int32>(v, 0, 255));
  };
  return rgb_color{channel(color.red), channel(color.green), channel(color.blue), 255};
}

void DrawBevel(BView* view, BRect r, rgb_color base, bool pressed) {
  // Pressed swaps the two, so light then holds the darker colour and the edge looks sunken.
  rgb_color light = pressed ? Shade(base, -90) : rgb_color{255, 255, 255, 255};
  rgb_color dark = pressed ? rgb_color{255, 255, 255, 255} : Shade(base, -90);
  view->SetHighColor(light);
  // The four lines skip the left-bottom and right-top corners, where light and dark meet; those
  // pixels keep what was drawn before.
  view->StrokeLine(BPoint(r.left, r.bottom - 1), BPoint(r.left, r.top));
  view->StrokeLine(BPoint(r.left + 1, r.top), BPoint(r.right - 1, r.top));
  view->SetHighColor(dark);
  view->StrokeLine(BPoint(r.left + 1, r.bottom), BPoint(r.right, r.bottom));
  view->StrokeLine(BPoint(r.right, r.bottom - 1), BPoint(r.right, r.top + 1));
}

void DrawFieldFrame(BView* view, BRect r, rgb_color base, bool focused) {
  if (focused) {
    view->SetHighColor(keyboard_navigation_color());
    view->StrokeRect(r);
    // Two outlines make the focus frame as thick as the sunken one, so the content keeps its
    // place.
    view->StrokeRect(r.InsetByCopy(1, 1));
    return;
  }
  view->SetHighColor(Shade(base, -50));
  view->StrokeLine(BPoint(r.left, r.bottom), BPoint(r.left, r.top));
  view->StrokeLine(BPoint(r.left, r.top), BPoint(r.right, r.top));
  view->SetHighColor(rgb_color{255, 255, 255, 255});
  view->StrokeLine(BPoint(r.left + 1, r.bottom), BPoint(r.right, r.bottom));
  view->StrokeLine(BPoint(r.right, r.bottom), BPoint(r.right, r.top + 1));
  r.InsetBy(1, 1);
  view->SetHighColor(Shade(base, -110));
  view->StrokeLine(BPoint(r.left, r.bottom), BPoint(r.left, r.top));
  view->StrokeLine(BPoint(r.left, r.top), BPoint(r.right, r.top));
  view->SetHighColor(base);
  view->StrokeLine(BPoint(r.left + 1, r.bottom), BPoint(r.right, r.bottom));
  view->StrokeLine(BPoint(r.right, r.bottom), BPoint(r.right, r.top + 1));
}

namespace {

// Lists a view before its children, which makes the order of the tree the Tab order.
void CollectViews(BView* view, std::vector<BView*>* out) {
  out->push_back(view);
  for (int32 i = 0; i < view->CountChildren(); i++) CollectViews(view->ChildAt(i), out);
}

bool CanNavigateTo(BView* view) {
  if ((view->Flags() & B_NAVIGABLE) == 0 || view->IsHidden()) return false;
  if (auto* control = dynamic_cast<BControl*>(view)) return control->IsEnabled();
  return true;
}

}  // namespace

bool NavigateFocus(BWindow* window, BView* from, bool backward) {
  if (window == nullptr) return false;
  std::vector<BView*> views;
  for (int32 i = 0; i < window->CountChildren(); i++) CollectViews(window->ChildAt(i), &views);
  if (views.empty()) return false;
  int32 count = static_cast<int32>(views.size());
  auto at = std::find(views.begin(), views.end(), from);
  // Without a known start, forward begins at -1 so that the first step reaches index 0, and
  // backward begins at 0 so that it reaches the last.
  int32 start = at != views.end() ? static_cast<int32>(at - views.begin()) : (backward ? 0 : -1);
  for (int32 step = 1; step <= count; step++) {
    // The remainder of a negative number is negative in C++, hence the added count: from 0 back in
    // a list of 5, -1 becomes 4.
    int32 index = ((start + (backward ? -step : step)) % count + count) % count;
    BView* candidate = views[index];
    if (candidate == from) break;
    if (CanNavigateTo(candidate)) {
      candidate->MakeFocus(true);
      return true;
    }
  }
  return false;
}

uint32 EventModifiers(const BView* view) {
  BWindow* window = view != nullptr ? view->Window() : nullptr;
  BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
  int32 bits = 0;
  if (message != nullptr && message->FindInt32("modifiers", &bits) == B_OK)
    return static_cast<uint32>(bits);
  return modifiers();
}

int32 EventClicks(const BView* view) {
  BWindow* window = view != nullptr ? view->Window() : nullptr;
  BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
  int32 clicks = 1;
  if (message != nullptr && message->FindInt32("clicks", &clicks) == B_OK && clicks > 0)
    return clicks;
  return 1;
}

float CenteredBaseline(const BView* view, BRect rect) {
  font_height height;
  view->GetFontHeight(&height);
  float text = height.ascent + height.descent;
  // A rect covers Height() + 1 pixel rows. With top 0, height 24, ascent 9 and descent 3 the
  // baseline is 6.5 + 9 = 15.5, floored to 15.
  return std::floor(rect.top + (rect.Height() + 1 - text) / 2 + height.ascent);
}

}  // namespace interface_private
