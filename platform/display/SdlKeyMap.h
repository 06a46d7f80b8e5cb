// How the SDL2 display names keys the platform's way: the platform's key
// number for each physical key (SDL scan code), and the byte a key that types
// no text sends (arrows, function keys, Home/End, the keypad without Num
// Lock ...). Private to the display.
#ifndef PLATFORM_SDL_KEY_MAP_H
#define PLATFORM_SDL_KEY_MAP_H

#include <SDL.h>

#include "SupportDefs.h"

namespace display_private {

// The platform's key number of a physical key; 0 for keys it has none for.
int32 PlatformKeyCode(SDL_Scancode scancode);

// The byte of a key that types no text (B_LEFT_ARROW, B_FUNCTION_KEY ...);
// 0 for keys whose text comes as text input. The keypad's digit and point
// keys move the caret while Num Lock is off.
char SpecialKeyByte(SDL_Keycode key, bool numLock);

// The ASCII character a text key types without modifiers (keypad keys
// included), or 0.
char PlainKeyChar(SDL_Keycode key);

}  // namespace display_private

#endif
