// Window manager hints SDL has no call for, set through the libX11 that
// SDL's X11 driver loaded. Private to the SDL display; display thread only.
#ifndef PLATFORM_SDL_X_HINTS_H
#define PLATFORM_SDL_X_HINTS_H

namespace display_private {

// Marks the window (an SDL_Window*) as a dialog for the window manager
// (_NET_WM_WINDOW_TYPE_DIALOG), before it is first shown: window managers
// keep dialogs above the window they are transient for, give them no task
// bar entry of their own and centre them over it. Does nothing off X11.
void MarkAsDialog(void* sdlWindow);

}  // namespace display_private

#endif
