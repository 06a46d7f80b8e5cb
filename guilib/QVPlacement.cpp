// Placing the toolkit's windows on the screen.
#include "private/QVPlacement.h"

#include <algorithm>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "QVScreen.h"
#include "Window.h"

namespace {

// Room the window manager takes around a window's content: a title bar
// above and a thin border on the other sides, for windows that have them.
struct Decoration {
  int32 top;
  int32 side;
};

Decoration DecorationOf(const BWindow* window)
{
  switch (window->Look()) {
    case B_NO_BORDER_WINDOW_LOOK: return Decoration{0, 0};
    case B_BORDERED_WINDOW_LOOK: return Decoration{1, 1};
    default: return Decoration{24, 4};
  }
}

// The top-left corner that keeps a width x height content area, with its
// decoration, inside the screen, moving `left`, `top` as little as it can.
void Clamp(const Decoration& d, int32 width, int32 height, int32* left, int32* top)
{
  const QVRect<int32> screen = QVScreen().Frame();
  const int32 minLeft = screen.left + d.side;
  const int32 maxLeft = std::max(minLeft, screen.right - d.side - width);
  const int32 minTop = screen.top + d.top;
  const int32 maxTop = std::max(minTop, screen.bottom - d.side - height);
  *left = std::min(std::max(*left, minLeft), maxLeft);
  *top = std::min(std::max(*top, minTop), maxTop);
}

}  // namespace

void qv_place_beside(BWindow* window, const QVRect<int32>& anchor)
{
  if (window == nullptr) return;
  const BRect frame = window->Frame();
  const int32 width = frame.IntegerWidth();
  const int32 height = frame.IntegerHeight();
  const Decoration d = DecorationOf(window);
  const QVRect<int32> screen = QVScreen().Frame();
  const int32 gap = 2;
  int32 left = anchor.left;
  // Below the gadget when the window fits there, else above it; when it
  // fits neither way, on the side with more room (the clamp pulls it in).
  // (width and height count the pixels after the first one)
  int32 below = anchor.bottom + 1 + gap + d.top;
  int32 above = anchor.top - 1 - gap - d.side - height;
  int32 top = below;
  if (below + height + d.side > screen.bottom) {
    const int32 roomBelow = screen.bottom - anchor.bottom;
    const int32 roomAbove = anchor.top - screen.top;
    if (above - d.top >= screen.top || roomAbove > roomBelow) top = above;
  }
  Clamp(d, width, height, &left, &top);
  window->MoveTo(float(left), float(top));
}

void qv_keep_on_screen(BWindow* window)
{
  if (window == nullptr) return;
  const BRect frame = window->Frame();
  int32 left = int32(frame.left);
  int32 top = int32(frame.top);
  Clamp(DecorationOf(window), frame.IntegerWidth(), frame.IntegerHeight(), &left, &top);
  if (left != int32(frame.left) || top != int32(frame.top))
    window->MoveTo(float(left), float(top));
}

bool qv_closes_picker(const BMessage* message)
{
  if (message == nullptr || message->what != B_KEY_DOWN) return false;
  const char* bytes = nullptr;
  if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] != B_ESCAPE
      || bytes[1] != '\0')
    return false;
  int32 held = 0;
  message->FindInt32("modifiers", &held);
  return (held & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0;
}
