// Builds the messages the display would post for each input and posts them
// to the window.
#include "EventInjector.h"

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Display.h"
#include "OS.h"
#include "PlatformTest.h"
#include "Window.h"

// Turns each simulated input into a BMessage with the fields for its kind and hands it to Post,
// which adds the time and sends it through the messenger. Click, PressKey and Type are built from
// the simpler calls, with each press posted before its release. Drop posts to the window itself,
// and Sync waits on the window's looper.
bool EventInjector::UseHeadlessDisplay() { return Display::UseHeadless(); }

EventInjector::EventInjector(BWindow* window) : fWindow(window), fTarget(window) {}

status_t EventInjector::Post(BMessage* message) {
  // The pointer is only compared with null here, never followed, so posting still works as a call
  // after the window has deleted itself; the messenger then returns the error.
  if (fWindow == nullptr) return B_BAD_VALUE;
  if (!message->HasInt64("when")) message->AddInt64("when", system_time());
  return fTarget.SendMessage(message);
}

status_t EventInjector::MouseDown(BPoint where, uint32 buttons, int32 clicks, uint32 modifiers) {
  BMessage message(B_MOUSE_DOWN);
  message.AddPoint("where", where);
  message.AddInt32("buttons", static_cast<int32>(buttons));
  message.AddInt32("clicks", clicks);
  message.AddInt32("modifiers", static_cast<int32>(modifiers));
  return Post(&message);
}

status_t EventInjector::MouseUp(BPoint where, uint32 modifiers) {
  BMessage message(B_MOUSE_UP);
  message.AddPoint("where", where);
  // Zero whatever button the press named: after the release none is held.
  message.AddInt32("buttons", 0);
  message.AddInt32("modifiers", static_cast<int32>(modifiers));
  return Post(&message);
}

status_t EventInjector::MouseMoved(BPoint where, uint32 buttons, uint32 modifiers) {
  BMessage message(B_MOUSE_MOVED);
  message.AddPoint("where", where);
  message.AddInt32("buttons", static_cast<int32>(buttons));
  message.AddInt32("modifiers", static_cast<int32>(modifiers));
  return Post(&message);
}

// Posts one press and one release whatever clicks says: clicks = 2 gives a single press marked as
// the second of a double click, not two pairs. A failed press returns its error and posts no
// release.
status_t EventInjector::Click(BPoint where, uint32 buttons, int32 clicks, uint32 modifiers) {
  status_t status = MouseDown(where, buttons, clicks, modifiers);
  if (status != B_OK) return status;
  return MouseUp(where, modifiers);
}

status_t EventInjector::Wheel(float deltaX, float deltaY) {
  BMessage message(B_MOUSE_WHEEL_CHANGED);
  message.AddFloat("be:wheel_delta_x", deltaX);
  message.AddFloat("be:wheel_delta_y", deltaY);
  return Post(&message);
}

namespace {

BMessage KeyMessage(uint32 what, const std::string& bytes, uint32 modifiers, int32 key) {
  BMessage message(what);
  message.AddInt32("modifiers", static_cast<int32>(modifiers));
  message.AddInt32("key", key);
  // Only a single byte has a raw character: "a" gives 97, while the two bytes of "é" give 0. The
  // cast to uint8 keeps a byte such as 0x80 at 128 instead of -128.
  int32 raw = bytes.size() == 1 ? static_cast<uint8>(bytes[0]) : 0;
  message.AddInt32("raw_char", raw);
  // Adds one "byte" value for each byte, in order, so "é" (0xC3 0xA9) adds -61 and then -87.
  for (char c : bytes) message.AddInt8("byte", static_cast<int8>(c));
  message.AddString("bytes", bytes.c_str());
  return message;
}

}  // namespace

status_t EventInjector::KeyDown(const std::string& bytes, uint32 modifiers, int32 key) {
  BMessage message = KeyMessage(B_KEY_DOWN, bytes, modifiers, key);
  return Post(&message);
}

status_t EventInjector::KeyUp(const std::string& bytes, uint32 modifiers, int32 key) {
  BMessage message = KeyMessage(B_KEY_UP, bytes, modifiers, key);
  return Post(&message);
}

status_t EventInjector::PressKey(const std::string& bytes, uint32 modifiers, int32 key) {
  status_t status = KeyDown(bytes, modifiers, key);
  if (status != B_OK) return status;
  // A key that closes its window (an alert's shortcut, say) leaves the
  // release with nobody to take it, as on a real keyboard: not a failure.
  status = KeyUp(bytes, modifiers, key);
  return status == B_BAD_PORT_ID ? B_OK : status;
}

status_t EventInjector::Type(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    uint8 lead = static_cast<uint8>(text[i]);
    // The lead byte gives the length of the character: for "aé", 0x61 takes one byte and 0xC3
    // takes two, so i goes 0, 1, 3. A stray continuation byte (0x80 to 0xBF) goes out alone as one
    // key.
    if (lead >= 0xf0) n = 4;
    else if (lead >= 0xe0) n = 3;
    else if (lead >= 0xc0) n = 2;
    // A character cut off by the end of the text is sent as the bytes that remain: a three-byte
    // lead with one byte after it gives n = 2.
    if (i + n > text.size()) n = text.size() - i;
    status_t status = PressKey(text.substr(i, n));
    if (status != B_OK) return status;
    i += n;
  }
  return B_OK;
}

status_t EventInjector::InputMethodStarted() {
  BMessage message(B_INPUT_METHOD_EVENT);
  message.AddInt32("be:opcode", B_INPUT_METHOD_STARTED);
  return Post(&message);
}

status_t EventInjector::InputMethodChanged(const std::string& text, bool confirmed) {
  BMessage message(B_INPUT_METHOD_EVENT);
  message.AddInt32("be:opcode", B_INPUT_METHOD_CHANGED);
  message.AddString("be:string", text.c_str());
  message.AddInt32("be:selection", 0);
  // Second value under the same name: the pair runs from 0 to the length in bytes, not characters,
  // so "é" gives 0 and 2.
  message.AddInt32("be:selection", static_cast<int32>(text.size()));
  message.AddBool("be:confirmed", confirmed);
  return Post(&message);
}

status_t EventInjector::InputMethodStopped() {
  BMessage message(B_INPUT_METHOD_EVENT);
  message.AddInt32("be:opcode", B_INPUT_METHOD_STOPPED);
  return Post(&message);
}

status_t EventInjector::Drop(const BMessage& message, BPoint where, BPoint offset) {
  // Post's null check doesn't cover this path, and the conversion below follows the pointer, so
  // the window must still exist. The caller's message is copied because the drop details are
  // written into it.
  if (fWindow == nullptr) return B_BAD_VALUE;
  BMessage dropped(message);
  // Drop points are screen coordinates, as a drag across windows reports
  // them.
  app_private::MessageAccess::SetDropped(dropped, fWindow->ConvertToScreen(where), offset);
  return fWindow->PostMessage(&dropped);
}

bool EventInjector::Sync(bigtime_t timeout) { return SyncLooper(fWindow, timeout); }
