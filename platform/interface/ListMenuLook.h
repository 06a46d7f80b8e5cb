// The classic grey look shared by the list, scroll and menu controls: the
// panel colour, the bevel shades, the keyboard-navigation colour of the focus
// and the selection shades, with the few drawing steps they all repeat.
#ifndef PLATFORM_LIST_MENU_LOOK_H
#define PLATFORM_LIST_MENU_LOOK_H

#include "GraphicsDefs.h"
#include "Rect.h"

class BView;

namespace interface_private {

inline constexpr rgb_color kPanelColor = {216, 216, 216, 255};
inline constexpr rgb_color kBevelLight = {255, 255, 255, 255};
inline constexpr rgb_color kBevelShadow = {152, 152, 152, 255};
inline constexpr rgb_color kBevelDark = {96, 96, 96, 255};
inline constexpr rgb_color kNavigationColor = {0, 0, 229, 255};
inline constexpr rgb_color kTextColor = {0, 0, 0, 255};
inline constexpr rgb_color kDisabledTextColor = {152, 152, 152, 255};
inline constexpr rgb_color kListBackground = {255, 255, 255, 255};
inline constexpr rgb_color kListSelection = {184, 184, 184, 255};
inline constexpr rgb_color kMenuSelection = {160, 160, 160, 255};
inline constexpr rgb_color kKnobColor = {232, 232, 232, 255};

// A raised (or, with `raised` false, sunken) one-pixel bevel along the
// edges of `rect`.
void DrawBevel(BView* view, BRect rect, bool raised);
// A small filled arrow pointing in `direction` (0 left, 1 right, 2 up,
// 3 down), centred in `rect`.
void DrawArrow(BView* view, BRect rect, int direction, rgb_color color);

// A view scrolled: the scroll bars targeting it show its new place. Defined
// in ScrollBar.cpp.
void ScrollBarsFollow(BView* target);

}  // namespace interface_private

#endif
