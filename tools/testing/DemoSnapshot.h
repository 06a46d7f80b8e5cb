// Shared by the display demos: writing a window's pixels to a PNG file and
// replaying on the headless display the input their smoke tests give the
// real window through the X server.
#ifndef TOOLS_TESTING_DEMO_SNAPSHOT_H
#define TOOLS_TESTING_DEMO_SNAPSHOT_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "AppDefs.h"
#include "Application.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "Window.h"

namespace demo_snapshot {

inline bool WritePng(const BBitmap* pixels, const std::string& path) {
  BBitmapStream stream(new BBitmap(pixels));
  BMallocIO png;
  if (BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &png, B_PNG_FORMAT) !=
      B_OK)
    return false;
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(png.Buffer()), static_cast<std::streamsize>(png.BufferLength()));
  return static_cast<bool>(out);
}

// A press and release of the primary button at `where` (window coordinates).
inline void PostClick(BWindow* window, BPoint where) {
  for (uint32 what : {B_MOUSE_DOWN, B_MOUSE_UP}) {
    BMessage event(what);
    event.AddPoint("where", where);
    event.AddInt32("buttons", what == B_MOUSE_DOWN ? B_PRIMARY_MOUSE_BUTTON : 0);
    event.AddInt32("clicks", 1);
    event.AddInt32("modifiers", 0);
    window->PostMessage(&event);
  }
}

// Each byte of `text` as a key pressed and released.
inline void PostTyping(BWindow* window, const std::string& text) {
  for (char c : text) {
    for (uint32 what : {B_KEY_DOWN, B_KEY_UP}) {
      BMessage key(what);
      key.AddString("bytes", std::string(1, c).c_str());
      key.AddInt32("modifiers", 0);
      key.AddInt32("key", 0);
      window->PostMessage(&key);
    }
  }
}

// One line of a demo's report on standard output, flushed at once for the
// script that reads it.
inline void Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Closing the demo's window ends the program.
class QuitWithWindow : public BMessageFilter {
public:
  QuitWithWindow() : BMessageFilter(B_QUIT_REQUESTED) {}
  filter_result Filter(BMessage*, BHandler**) override {
    be_app->PostMessage(B_QUIT_REQUESTED);
    return B_DISPATCH_MESSAGE;
  }
};

// Tells the application of a kind of input in a window, by posting it the
// code `tell`, once the window has let the input through; the window
// handles it afterwards.
class InputWatch : public BMessageFilter {
public:
  InputWatch(uint32 what, uint32 tell) : BMessageFilter(what), fTell(tell) {}
  filter_result Filter(BMessage*, BHandler**) override {
    be_app->PostMessage(fTell);
    return B_DISPATCH_MESSAGE;
  }

private:
  uint32 fTell;
};

// The shown window of the application with this title, or NULL. Each
// window is locked before it is read: one taken from the list may be
// closing in its own thread, and locking (which finds the window by its
// address) fails for a window that has gone. A window held locked (one
// waiting in an alert's Go) is passed over rather than waited for; callers
// look again.
inline BWindow* FindShownWindow(const char* title) {
  for (int32 i = 0; i < be_app->CountWindows(); i++) {
    BWindow* window = be_app->WindowAt(i);
    if (window == nullptr || window->LockWithTimeout(50000) != B_OK) continue;
    const bool shown = std::strcmp(window->Title(), title) == 0 && !window->IsHidden();
    window->Unlock();
    if (shown) return window;
  }
  return nullptr;
}

// Waits until `window` has handled (and drawn) all that was posted to it.
inline void SyncWindow(BWindow* window) {
  BMessage reply;
  BMessenger(nullptr, window).SendMessage(B_PULSE, &reply);
}

}  // namespace demo_snapshot

#endif
