// Where each string a view draws lands, for tests that check that a window
// shows its texts whole at the fonts in use: the text's box (from the pen's
// start to its advance, ascent to descent) and the part of the window the
// view may draw into, both in the window's coordinates.
#ifndef PLATFORM_INTERFACE_DRAWN_TEXT_H
#define PLATFORM_INTERFACE_DRAWN_TEXT_H

#include <functional>
#include <string>

#include "Rect.h"

class BView;

namespace interface_private {

struct DrawnText {
  BView* view;
  std::string text;
  BRect box;      // the text's extent
  BRect visible;  // the view's bounds within all its ancestors and the target
};

// Called on the drawing view's thread, with the view's window locked, for
// every string drawn on screen or into a bitmap (not while printing); an
// empty function stops the calls. Nothing is computed while none is set.
void WatchDrawnText(std::function<void(const DrawnText&)> watcher);

}  // namespace interface_private

#endif
