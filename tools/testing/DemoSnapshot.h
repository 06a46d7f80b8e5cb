// Shared by the display demos: writing a window's pixels to a PNG file and
// replaying on the headless display the input their smoke tests give the
// real window through the X server.
#ifndef TOOLS_TESTING_DEMO_SNAPSHOT_H
#define TOOLS_TESTING_DEMO_SNAPSHOT_H

#include <fstream>
#include <string>

#include "AppDefs.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "InterfaceDefs.h"
#include "Message.h"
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

}  // namespace demo_snapshot

#endif
