// The hand-over of a held mouse button between the windows of a program: a
// press that opens a pop-up window (a slider that follows the held button)
// lets the pop-up take the button, so that it gets the pointer's moves and
// the release although the press went to the window below it.
#ifndef PLATFORM_HELD_BUTTON_H
#define PLATFORM_HELD_BUTTON_H

class BWindow;

// The button held since a press in another window of this program goes on
// driving `window`: until the release, the window pressed passes its
// pointer moves and the release on to it. Nothing when no button is held
// or the press was in `window` itself. Any thread may call it.
void platform_take_held_button(BWindow* window);

#endif
