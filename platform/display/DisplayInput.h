// How a display's input becomes the platform's messages, in one place for
// every display: the SDL2 display feeds it what SDL reports, the headless
// display what a test hands it at screen level. Buttons held and clicks
// counted, the modifiers of the platform from the keys held, keys that type
// text against keys that make shortcuts, text one character a message.
// Private to the displays; each display keeps one and uses it from the one
// thread that takes its input.
#ifndef PLATFORM_DISPLAY_INPUT_H
#define PLATFORM_DISPLAY_INPUT_H

#include <memory>
#include <vector>

#include "Message.h"
#include "Point.h"
#include "SupportDefs.h"

namespace display_private {

// The modifier and lock keys held, as a display sees them.
enum : uint32 {
  kHeldLeftShift = 1 << 0,
  kHeldRightShift = 1 << 1,
  kHeldLeftCtrl = 1 << 2,
  kHeldRightCtrl = 1 << 3,
  kHeldLeftAlt = 1 << 4,
  kHeldRightAlt = 1 << 5,
  kHeldLeftSuper = 1 << 6,
  kHeldRightSuper = 1 << 7,
  kHeldCapsLock = 1 << 8,
  kHeldNumLock = 1 << 9,
};

// The modifiers of the platform from the keys held. The platform's command
// key is what Linux programs use Ctrl for (copy, paste, select all, the
// menus' shortcuts), so Ctrl is the command key here; Alt stays one as
// well. The platform's control key, which some programs bind together with
// the command key, is Ctrl and Alt held together: Ctrl+S is Command-S,
// Ctrl+Alt+S is Command-Control-S, and the two never meet. Keys that type
// no text (arrows, Home, Tab ...) keep Ctrl as the control key
// (`controlIsCommand` false), as the text fields move by words and lines
// with it.
uint32 ModifiersFrom(uint32 held, bool controlIsCommand = true);

// One physical key going down or up.
struct KeyPress {
  bool down = true;
  bool repeat = false;  // a repeat of a key held down
  int32 key = 0;        // the platform's number of the physical key, 0 for none
  char special = 0;     // the byte of a key that types no text (B_ENTER ...), else 0
  char plain = 0;       // what a text key types without modifiers, else 0
  int32 raw = 0;        // the key's character code as the display names the key
  uint32 held = 0;      // the keys held with it (kHeld...)
};

// The field of a pointer message that holds where the window system put
// the pointer on the screen, when the display knows it: the point in the
// window may be off the pointer's (kept at the window's edge as the pointer
// leaves it), so a point meant for another window is taken from here.
inline constexpr const char* kScreenWhereField = "_screen_where";

class InputMessages {
public:
  // A press or release of `button` (B_PRIMARY_MOUSE_BUTTON ...) at `where`
  // in the window. `time` counts clicks with the platform's click speed, on
  // the clock of the display's events; `when` is the time of the event on
  // the program's clock (system_time()), for the message.
  BMessage Button(bool down, uint32 button, BPoint where, bigtime_t time, uint32 held,
                  bigtime_t when);
  // The pointer moved to `where` in the window with `buttons` held.
  BMessage Motion(BPoint where, uint32 buttons, uint32 held);
  // The pointer left the window: the view it was last over hears it, as
  // when it moves onto another view.
  BMessage Left(uint32 held);
  // The wheel turned; `up` counts away from the user, as displays report
  // it (the platform counts downwards as positive).
  BMessage Wheel(float right, float up);
  // The window became the active one, or stopped being it.
  BMessage Activated(bool active);

  // A key went down or up in window `window` (any number the display
  // names its windows by): the message to send there, if any. A key that
  // types text sends nothing going down (its text follows, as Text), unless
  // a command or control key makes it a shortcut.
  std::unique_ptr<BMessage> Key(const KeyPress& press, uint32 window);
  // Text typed in window `window`: one key message per character (UTF-8
  // sequences stay whole), the first with the number of the key that
  // typed it. The text a shortcut key types besides is dropped.
  std::vector<BMessage> Text(const char* text, uint32 window);

  // The buttons held after the last press or release.
  uint32 HeldButtons() const { return fHeldButtons; }

private:
  uint32 fHeldButtons = 0;
  // The last press, to count clicks.
  bigtime_t fLastDownTime = 0;
  int32 fLastDownButtons = 0;
  BPoint fLastDownPoint;
  int32 fClicks = 0;
  // The key number of the last key that types text, for the text input
  // that follows it, and the window it went to.
  int32 fTextKey = 0;
  uint32 fTextKeyWindow = 0;
  // The letter of the shortcut key just pressed, whose text input (typed
  // while Alt is held) is dropped, and its window.
  char fShortcutChar = 0;
  uint32 fShortcutWindow = 0;
};

}  // namespace display_private

#endif
