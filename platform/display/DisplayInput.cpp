// The platform's input messages from a display's events.
#include "DisplayInput.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Display.h"
#include "InterfaceDefs.h"
#include "OS.h"

namespace display_private {

namespace {

BMessage* KeyMessage(uint32 what, const char* bytes, int32 rawChar, int32 key, uint32 mods) {
  BMessage* message = new BMessage(what);
  message->AddInt64("when", system_time());
  message->AddInt32("modifiers", static_cast<int32>(mods));
  message->AddInt32("key", key);
  message->AddInt32("raw_char", rawChar);
  for (const char* b = bytes; *b != '\0'; b++) message->AddInt8("byte", static_cast<int8>(*b));
  message->AddString("bytes", bytes);
  return message;
}

}  // namespace

uint32 ModifiersFrom(uint32 held, bool controlIsCommand) {
  uint32 bits = 0;
  if (held & kHeldLeftShift) bits |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
  if (held & kHeldRightShift) bits |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
  const bool alt = (held & (kHeldLeftAlt | kHeldRightAlt)) != 0;
  const bool ctrlIsControl = alt || !controlIsCommand;
  if (held & kHeldLeftCtrl)
    bits |= ctrlIsControl ? B_CONTROL_KEY | B_LEFT_CONTROL_KEY : B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
  if (held & kHeldRightCtrl)
    bits |= ctrlIsControl ? B_CONTROL_KEY | B_RIGHT_CONTROL_KEY
                          : B_COMMAND_KEY | B_RIGHT_COMMAND_KEY;
  if (held & kHeldLeftAlt) bits |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
  if (held & kHeldRightAlt) bits |= B_COMMAND_KEY | B_RIGHT_COMMAND_KEY;
  if (held & kHeldLeftSuper) bits |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
  if (held & kHeldRightSuper) bits |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
  if (held & kHeldCapsLock) bits |= B_CAPS_LOCK;
  if (held & kHeldNumLock) bits |= B_NUM_LOCK;
  return bits;
}

BMessage InputMessages::Button(bool down, uint32 button, BPoint where, bigtime_t time,
                               uint32 held, bigtime_t when) {
  // The buttons held after this event, followed event by event: a display's
  // own state may already hold the last of all the events it has queued.
  fHeldButtons = down ? fHeldButtons | button : fHeldButtons & ~button;
  const uint32 buttons = fHeldButtons;
  BMessage message(down ? B_MOUSE_DOWN : B_MOUSE_UP);
  message.AddInt64("when", when);
  message.AddPoint("where", where);
  message.AddInt32("modifiers", static_cast<int32>(ModifiersFrom(held)));
  message.AddInt32("buttons", static_cast<int32>(buttons));
  if (down) {
    // Clicks are counted on the times of the presses themselves, not on
    // when the display's thread gets to them.
    bigtime_t speed = 500000;
    get_click_speed(&speed);
    const bool again = time - fLastDownTime <= speed &&
                       static_cast<int32>(buttons) == fLastDownButtons &&
                       std::fabs(where.x - fLastDownPoint.x) <= 4 &&
                       std::fabs(where.y - fLastDownPoint.y) <= 4;
    fClicks = again ? fClicks + 1 : 1;
    fLastDownTime = time;
    fLastDownButtons = static_cast<int32>(buttons);
    fLastDownPoint = where;
    message.AddInt32("clicks", fClicks);
  }
  return message;
}

BMessage InputMessages::Motion(BPoint where, uint32 buttons, uint32 held) {
  BMessage message(B_MOUSE_MOVED);
  message.AddInt64("when", system_time());
  message.AddPoint("where", where);
  message.AddInt32("buttons", static_cast<int32>(buttons));
  message.AddInt32("modifiers", static_cast<int32>(ModifiersFrom(held)));
  return message;
}

BMessage InputMessages::Left(uint32 held) {
  BMessage message(B_MOUSE_MOVED);
  message.AddInt64("when", system_time());
  message.AddPoint("where", BPoint(-1, -1));
  message.AddInt32("buttons", 0);
  message.AddInt32("modifiers", static_cast<int32>(ModifiersFrom(held)));
  return message;
}

BMessage InputMessages::Wheel(float right, float up) {
  BMessage message(B_MOUSE_WHEEL_CHANGED);
  message.AddInt64("when", system_time());
  message.AddFloat("be:wheel_delta_x", right);
  message.AddFloat("be:wheel_delta_y", -up);
  // The keys held as the wheel turned (Shift turns it sideways), taken
  // before a later key changes them.
  message.AddInt32("modifiers", static_cast<int32>(modifiers()));
  return message;
}

BMessage InputMessages::Activated(bool active) {
  BMessage message(B_WINDOW_ACTIVATED);
  message.AddBool("active", active);
  message.AddInt64("when", system_time());
  return message;
}

std::unique_ptr<BMessage> InputMessages::Key(const KeyPress& press, uint32 window) {
  char bytes[2] = {press.special, '\0'};
  // Ctrl is the command key for the keys that type text, the control key
  // for the others (see ModifiersFrom).
  const uint32 mods = ModifiersFrom(press.held, bytes[0] == 0);
  platform_set_modifiers(mods);
  if (press.down) fShortcutChar = 0;
  if (bytes[0] == 0) {
    // A key that types text: text input brings its characters (with the
    // key number kept here), unless a command or control key turns it
    // into a shortcut; key-up always comes from here.
    if (press.plain == 0) return nullptr;
    const bool shortcut = (mods & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0;
    if (press.down && !shortcut) {
      fTextKey = press.key;
      fTextKeyWindow = window;
      return nullptr;
    }
    // A shortcut carries the key's own character, with Ctrl as with Alt,
    // so that the menus and windows find it by its letter.
    bytes[0] = press.plain;
    // X still types the key's own letter with Alt held: that text is the
    // shortcut just sent, not a second key press.
    if (press.down && shortcut) {
      fShortcutChar = press.plain;
      fShortcutWindow = window;
    }
  }
  std::unique_ptr<BMessage> message(
      KeyMessage(press.down ? B_KEY_DOWN : B_KEY_UP, bytes, press.raw, press.key, mods));
  if (press.down && press.repeat) message->AddInt32("be:key_repeat", 1);
  return message;
}

std::vector<BMessage> InputMessages::Text(const char* text, uint32 window) {
  std::vector<BMessage> messages;
  const char shortcut = fShortcutChar;
  fShortcutChar = 0;
  // The text is the shortcut's own key: its sign, or with Shift held the
  // sign Shift types there ("+" after Ctrl+Shift+=), which the menus
  // already took as the shortcut.
  if (shortcut != 0 && fShortcutWindow == window && text[0] != '\0' && text[1] == '\0' &&
      (std::tolower(static_cast<uint8>(text[0])) == shortcut ||
       ((modifiers() & B_SHIFT_KEY) != 0 && text[0] == ShiftedKeySign(shortcut))))
    return messages;
  const uint32 mods = modifiers();
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    size_t n = 1;
    const uint8 lead = static_cast<uint8>(text[i]);
    if (lead >= 0xf0)
      n = 4;
    else if (lead >= 0xe0)
      n = 3;
    else if (lead >= 0xc0)
      n = 2;
    if (i + n > length) n = length - i;
    const std::string character(text + i, n);
    const int32 raw = n == 1 ? lead : 0;
    // The key pressed just before typed the first character.
    const int32 key = i == 0 && fTextKeyWindow == window ? fTextKey : 0;
    std::unique_ptr<BMessage> message(KeyMessage(B_KEY_DOWN, character.c_str(), raw, key, mods));
    messages.push_back(*message);
    i += n;
  }
  fTextKey = 0;
  fTextKeyWindow = 0;
  return messages;
}

}  // namespace display_private
