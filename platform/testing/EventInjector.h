// Input for windows in tests: mouse, keys, wheel, drops and input-method
// messages posted into a window's queue exactly as the display posts them,
// so the window routes them to its views by its own rules. Use the headless
// display (UseHeadlessDisplay, before any window exists) so that nothing
// else feeds the window.
#ifndef PLATFORM_TESTING_EVENT_INJECTOR_H
#define PLATFORM_TESTING_EVENT_INJECTOR_H

#include <string>

#include "InterfaceDefs.h"
#include "Message.h"
#include "Point.h"
#include "Messenger.h"
#include "SupportDefs.h"

class BWindow;

class EventInjector {
public:
  // Makes the headless display the program's display; false when a real
  // display is already in use.
  static bool UseHeadlessDisplay();

  // Input is posted through a messenger, so an event that arrives after the
  // window closed itself (a key release after the press that closed it) is
  // refused instead of reaching a deleted window.
  explicit EventInjector(BWindow* window);

  // Points are in window coordinates. Each call posts and returns at once;
  // Sync waits until the window has handled (and drawn) everything posted.
  status_t MouseDown(BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1,
                     uint32 modifiers = 0);
  status_t MouseUp(BPoint where, uint32 modifiers = 0);
  status_t MouseMoved(BPoint where, uint32 buttons = 0, uint32 modifiers = 0);
  // A press and release at the same place.
  status_t Click(BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1,
                 uint32 modifiers = 0);
  status_t Wheel(float deltaX, float deltaY);

  // One key with the given bytes (a UTF-8 character or a key code such as
  // B_ENTER), down then up; `key` is the physical key number.
  status_t KeyDown(const std::string& bytes, uint32 modifiers = 0, int32 key = 0);
  status_t KeyUp(const std::string& bytes, uint32 modifiers = 0, int32 key = 0);
  status_t PressKey(const std::string& bytes, uint32 modifiers = 0, int32 key = 0);
  // Every UTF-8 character of `text` pressed in turn.
  status_t Type(const std::string& text);

  // Input-method composition: started, the text being composed, the text
  // confirmed, stopped.
  status_t InputMethodStarted();
  status_t InputMethodChanged(const std::string& text, bool confirmed);
  status_t InputMethodStopped();

  // `message` dropped at `where`; `offset` is where the grab happened within
  // the dragged image.
  status_t Drop(const BMessage& message, BPoint where, BPoint offset = BPoint(0, 0));

  // Waits until the window has handled everything posted before the call.
  bool Sync(bigtime_t timeout = 10000000);

private:
  status_t Post(BMessage* message);

  BWindow* fWindow;
  BMessenger fTarget;
};

#endif
