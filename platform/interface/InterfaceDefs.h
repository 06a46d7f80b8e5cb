// Constants of the interface kit shared by views and their users: how a view
// follows its parent's resizing, the view flags, key codes, mouse buttons and
// transits, alpha-mode arguments and string truncation modes.
#ifndef PLATFORM_INTERFACE_DEFS_H
#define PLATFORM_INTERFACE_DEFS_H

#include "GraphicsDefs.h"
#include "SupportDefs.h"

// Resizing modes: each nibble pair says which parent edge a view edge keeps
// its distance to (top/bottom in the high byte, left/right in the low byte).
enum : uint32 {
  B_FOLLOW_NONE = 0x0000,
  B_FOLLOW_LEFT = 0x0202,
  B_FOLLOW_RIGHT = 0x0404,
  B_FOLLOW_LEFT_RIGHT = 0x0204,
  B_FOLLOW_H_CENTER = 0x0505,
  B_FOLLOW_TOP = 0x1010,
  B_FOLLOW_BOTTOM = 0x3030,
  B_FOLLOW_TOP_BOTTOM = 0x1030,
  B_FOLLOW_V_CENTER = 0x5050,
  B_FOLLOW_ALL_SIDES = 0x1234,
  B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES
};

// View flags.
enum : uint32 {
  B_FULL_UPDATE_ON_RESIZE = 0x80000000,
  B_WILL_DRAW = 0x20000000,
  B_PULSE_NEEDED = 0x10000000,
  B_NAVIGABLE_JUMP = 0x08000000,
  B_FRAME_EVENTS = 0x04000000,
  B_NAVIGABLE = 0x02000000,
  B_SUBPIXEL_PRECISE = 0x01000000,
  B_DRAW_ON_CHILDREN = 0x00800000,
  B_INPUT_METHOD_AWARE = 0x00400000
};

// Key codes as they arrive in the first byte of a key's "bytes".
enum {
  B_BACKSPACE = 0x08,
  B_RETURN = 0x0a,
  B_ENTER = 0x0a,
  B_SPACE = 0x20,
  B_TAB = 0x09,
  B_ESCAPE = 0x1b,
  B_SUBSTITUTE = 0x1a,
  B_LEFT_ARROW = 0x1c,
  B_RIGHT_ARROW = 0x1d,
  B_UP_ARROW = 0x1e,
  B_DOWN_ARROW = 0x1f,
  B_INSERT = 0x05,
  B_DELETE = 0x7f,
  B_HOME = 0x01,
  B_END = 0x04,
  B_PAGE_UP = 0x0b,
  B_PAGE_DOWN = 0x0c,
  B_FUNCTION_KEY = 0x10
};

// Mouse buttons (bits of "buttons") and the transit codes of MouseMoved.
enum {
  B_PRIMARY_MOUSE_BUTTON = 0x01,
  B_SECONDARY_MOUSE_BUTTON = 0x02,
  B_TERTIARY_MOUSE_BUTTON = 0x04
};

enum {
  B_ENTERED_VIEW = 0,
  B_INSIDE_VIEW = 1,
  B_EXITED_VIEW = 2,
  B_OUTSIDE_VIEW = 3
};

// How text and labels line up within their space.
enum alignment {
  B_ALIGN_LEFT,
  B_ALIGN_RIGHT,
  B_ALIGN_CENTER
};

// The colours of the platform's classic grey look: the panel a window's
// controls sit on and the mark of the view that takes the keys.
rgb_color ui_panel_color();
rgb_color keyboard_navigation_color();

// Where B_OP_ALPHA takes the alpha from, and how it treats the target's alpha.
enum source_alpha {
  B_PIXEL_ALPHA = 0,
  B_CONSTANT_ALPHA = 1
};

enum alpha_function {
  B_ALPHA_OVERLAY = 0,
  B_ALPHA_COMPOSITE = 1
};

// Where a string too wide for its space loses characters.
enum {
  B_TRUNCATE_END = 0,
  B_TRUNCATE_BEGINNING = 1,
  B_TRUNCATE_MIDDLE = 2,
  B_TRUNCATE_SMART = 3
};

// Which way a scroll bar or other one-dimensional control runs.
enum orientation {
  B_HORIZONTAL,
  B_VERTICAL
};

// The frame drawn around boxes and scroll views.
enum border_style {
  B_PLAIN_BORDER,
  B_FANCY_BORDER,
  B_NO_BORDER
};

// The thickness of scroll bars.
inline constexpr float B_V_SCROLL_BAR_WIDTH = 14.0f;
inline constexpr float B_H_SCROLL_BAR_HEIGHT = 14.0f;

// The user's scroll bar preferences: proportional knob, arrows at both ends,
// knob style, smallest knob length in pixels.
struct scroll_bar_info {
  bool proportional;
  bool double_arrows;
  int32 knob;
  int32 min_knob_size;
};

status_t get_scroll_bar_info(scroll_bar_info* info);
status_t set_scroll_bar_info(scroll_bar_info* info);

#endif
