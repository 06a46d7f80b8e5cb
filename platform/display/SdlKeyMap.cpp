// The SDL2 display's key table: physical keys to the platform's key numbers
// (numbered row by row across the keyboard, Escape first, then F1 to F12 as
// 0x02 to 0x0d), and the control bytes of the keys that type no text.
#include "SdlKeyMap.h"

#include "InterfaceDefs.h"

namespace display_private {

namespace {

// Turns SDL's two names for a key into what the platform's key messages need. The scan code, which
// marks a position on the keyboard whatever the layout, is looked up in a constant table to give a
// key number. The keycode, which follows the layout, gives either a control byte or a plain ASCII
// character. The three functions keep no state and don't call each other, and each answers 0 for a
// key it doesn't cover.
struct KeyNumber {
  SDL_Scancode scancode;
  int32 key;
};

// The numbers run from 0x01 to 0x69 without a gap, and each scan code appears once. No entry may
// use 0, since PlatformKeyCode returns that for a key that isn't listed. The lookup compares scan
// codes only, so the order of the rows serves the reader.
const KeyNumber kKeyNumbers[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_F1, 0x02}, {SDL_SCANCODE_F2, 0x03}, {SDL_SCANCODE_F3, 0x04},
    {SDL_SCANCODE_F4, 0x05}, {SDL_SCANCODE_F5, 0x06}, {SDL_SCANCODE_F6, 0x07},
    {SDL_SCANCODE_F7, 0x08}, {SDL_SCANCODE_F8, 0x09}, {SDL_SCANCODE_F9, 0x0a},
    {SDL_SCANCODE_F10, 0x0b}, {SDL_SCANCODE_F11, 0x0c}, {SDL_SCANCODE_F12, 0x0d},
    {SDL_SCANCODE_PRINTSCREEN, 0x0e}, {SDL_SCANCODE_SCROLLLOCK, 0x0f},
    {SDL_SCANCODE_PAUSE, 0x10},
    // Number row.
    {SDL_SCANCODE_GRAVE, 0x11}, {SDL_SCANCODE_1, 0x12}, {SDL_SCANCODE_2, 0x13},
    {SDL_SCANCODE_3, 0x14}, {SDL_SCANCODE_4, 0x15}, {SDL_SCANCODE_5, 0x16},
    {SDL_SCANCODE_6, 0x17}, {SDL_SCANCODE_7, 0x18}, {SDL_SCANCODE_8, 0x19},
    {SDL_SCANCODE_9, 0x1a}, {SDL_SCANCODE_0, 0x1b}, {SDL_SCANCODE_MINUS, 0x1c},
    {SDL_SCANCODE_EQUALS, 0x1d}, {SDL_SCANCODE_BACKSPACE, 0x1e},
    {SDL_SCANCODE_INSERT, 0x1f}, {SDL_SCANCODE_HOME, 0x20}, {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x22}, {SDL_SCANCODE_KP_DIVIDE, 0x23},
    {SDL_SCANCODE_KP_MULTIPLY, 0x24}, {SDL_SCANCODE_KP_MINUS, 0x25},
    // Top letter row.
    {SDL_SCANCODE_TAB, 0x26}, {SDL_SCANCODE_Q, 0x27}, {SDL_SCANCODE_W, 0x28},
    {SDL_SCANCODE_E, 0x29}, {SDL_SCANCODE_R, 0x2a}, {SDL_SCANCODE_T, 0x2b},
    {SDL_SCANCODE_Y, 0x2c}, {SDL_SCANCODE_U, 0x2d}, {SDL_SCANCODE_I, 0x2e},
    {SDL_SCANCODE_O, 0x2f}, {SDL_SCANCODE_P, 0x30}, {SDL_SCANCODE_LEFTBRACKET, 0x31},
    {SDL_SCANCODE_RIGHTBRACKET, 0x32}, {SDL_SCANCODE_BACKSLASH, 0x33},
    {SDL_SCANCODE_DELETE, 0x34}, {SDL_SCANCODE_END, 0x35}, {SDL_SCANCODE_PAGEDOWN, 0x36},
    {SDL_SCANCODE_KP_7, 0x37}, {SDL_SCANCODE_KP_8, 0x38}, {SDL_SCANCODE_KP_9, 0x39},
    {SDL_SCANCODE_KP_PLUS, 0x3a},
    // Middle letter row.
    {SDL_SCANCODE_CAPSLOCK, 0x3b}, {SDL_SCANCODE_A, 0x3c}, {SDL_SCANCODE_S, 0x3d},
    {SDL_SCANCODE_D, 0x3e}, {SDL_SCANCODE_F, 0x3f}, {SDL_SCANCODE_G, 0x40},
    {SDL_SCANCODE_H, 0x41}, {SDL_SCANCODE_J, 0x42}, {SDL_SCANCODE_K, 0x43},
    {SDL_SCANCODE_L, 0x44}, {SDL_SCANCODE_SEMICOLON, 0x45},
    {SDL_SCANCODE_APOSTROPHE, 0x46}, {SDL_SCANCODE_RETURN, 0x47},
    {SDL_SCANCODE_KP_4, 0x48}, {SDL_SCANCODE_KP_5, 0x49}, {SDL_SCANCODE_KP_6, 0x4a},
    // Bottom letter row.
    {SDL_SCANCODE_LSHIFT, 0x4b}, {SDL_SCANCODE_Z, 0x4c}, {SDL_SCANCODE_X, 0x4d},
    {SDL_SCANCODE_C, 0x4e}, {SDL_SCANCODE_V, 0x4f}, {SDL_SCANCODE_B, 0x50},
    {SDL_SCANCODE_N, 0x51}, {SDL_SCANCODE_M, 0x52}, {SDL_SCANCODE_COMMA, 0x53},
    {SDL_SCANCODE_PERIOD, 0x54}, {SDL_SCANCODE_SLASH, 0x55}, {SDL_SCANCODE_RSHIFT, 0x56},
    {SDL_SCANCODE_UP, 0x57}, {SDL_SCANCODE_KP_1, 0x58}, {SDL_SCANCODE_KP_2, 0x59},
    {SDL_SCANCODE_KP_3, 0x5a}, {SDL_SCANCODE_KP_ENTER, 0x5b},
    // Space row.
    {SDL_SCANCODE_LCTRL, 0x5c}, {SDL_SCANCODE_LALT, 0x5d}, {SDL_SCANCODE_SPACE, 0x5e},
    {SDL_SCANCODE_RALT, 0x5f}, {SDL_SCANCODE_RCTRL, 0x60}, {SDL_SCANCODE_LEFT, 0x61},
    {SDL_SCANCODE_DOWN, 0x62}, {SDL_SCANCODE_RIGHT, 0x63}, {SDL_SCANCODE_KP_0, 0x64},
    {SDL_SCANCODE_KP_PERIOD, 0x65}, {SDL_SCANCODE_LGUI, 0x66}, {SDL_SCANCODE_RGUI, 0x67},
    {SDL_SCANCODE_APPLICATION, 0x68}, {SDL_SCANCODE_NONUSBACKSLASH, 0x69},
};

}  // namespace

// Scans the table from the start: SDL_SCANCODE_A gives 0x3c under any layout, while a key such as
// F13 matches nothing and gives 0.
int32 PlatformKeyCode(SDL_Scancode scancode) {
  for (const KeyNumber& entry : kKeyNumbers)
    if (entry.scancode == scancode) return entry.key;
  return 0;
}

char SpecialKeyByte(SDL_Keycode key, bool numLock) {
  switch (key) {
    case SDLK_BACKSPACE: return B_BACKSPACE;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return B_ENTER;
    case SDLK_TAB: return B_TAB;
    case SDLK_ESCAPE: return B_ESCAPE;
    case SDLK_LEFT: return B_LEFT_ARROW;
    case SDLK_RIGHT: return B_RIGHT_ARROW;
    case SDLK_UP: return B_UP_ARROW;
    case SDLK_DOWN: return B_DOWN_ARROW;
    case SDLK_INSERT: return B_INSERT;
    case SDLK_DELETE: return B_DELETE;
    case SDLK_HOME: return B_HOME;
    case SDLK_END: return B_END;
    case SDLK_PAGEUP: return B_PAGE_UP;
    case SDLK_PAGEDOWN: return B_PAGE_DOWN;
    // These three share their byte with F1 to F12, so the byte alone can't tell them apart; the
    // key number can, such as 0x0e for Print Screen and 0x02 for F1.
    case SDLK_PRINTSCREEN:
    case SDLK_SCROLLLOCK:
    case SDLK_PAUSE: return B_FUNCTION_KEY;
    default: break;
  }
  // SDL numbers F1 to F12 consecutively, which makes the range test valid. F13 and above lie
  // outside it and end at 0.
  if (key >= SDLK_F1 && key <= SDLK_F12) return B_FUNCTION_KEY;
  // With Num Lock on, the keypad's digits and point skip this switch and return 0. Keypad 5 has no
  // case here, so it returns 0 in both states. Keypad Enter was already answered above, whatever
  // Num Lock says.
  if (!numLock) {
    // The keypad's second labels.
    switch (key) {
      case SDLK_KP_0: return B_INSERT;
      case SDLK_KP_PERIOD: return B_DELETE;
      case SDLK_KP_1: return B_END;
      case SDLK_KP_2: return B_DOWN_ARROW;
      case SDLK_KP_3: return B_PAGE_DOWN;
      case SDLK_KP_4: return B_LEFT_ARROW;
      case SDLK_KP_6: return B_RIGHT_ARROW;
      case SDLK_KP_7: return B_HOME;
      case SDLK_KP_8: return B_UP_ARROW;
      case SDLK_KP_9: return B_PAGE_UP;
      default: break;
    }
  }
  return 0;
}

char PlainKeyChar(SDL_Keycode key) {
  // SDL's keycode for a character key is the unshifted character itself, so the A key gives 'a',
  // not 'A'. Control values pass too, such as Tab (9) and Delete (127), so a nonzero result
  // doesn't prove that the key types text. Keys without a character have keycodes far above 127,
  // and a letter such as é (233) also falls through to 0.
  if (key > 0 && key < 128) return static_cast<char>(key);
  // The keypad codes for 1 to 9 are consecutive: SDLK_KP_3 is 2 past SDLK_KP_1, and '1' + 2 is
  // '3'. SDL places keypad 0 after 9, so it needs its own case below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<char>('1' + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_KP_0: return '0';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    default: return 0;
  }
}

}  // namespace display_private
