// Chooses the program's display once and keeps it for the program's life.
#include "Display.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "HeadlessDisplay.h"
#include "SdlDisplay.h"

namespace {

// The signs of the common keyboard layout's keys, and what those keys type
// with Shift, place for place.
const char kPlainSigns[] = "`1234567890-=[]\\;',./";
const char kShiftedSigns[] = "~!@#$%^&*()_+{}|:\"<>?";

std::mutex gDisplayLock;
Display* gDisplay = nullptr;

// Never deleted: windows may still talk to it while static objects go away
// at exit, and the SDL display's thread ends with the process.
Display* Choose() {
  const char* wanted = std::getenv("VANDORAL_DISPLAY");
  bool sdl = false;
  if (wanted != nullptr && wanted[0] != '\0') {
    sdl = std::strcmp(wanted, "sdl") == 0;
  } else {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    sdl = (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
  }
  if (sdl) {
    if (Display* display = SdlDisplay::Create()) return display;
  }
  return new HeadlessDisplay();
}

}  // namespace

Display* Display::Current() {
  std::lock_guard<std::mutex> guard(gDisplayLock);
  if (gDisplay == nullptr) gDisplay = Choose();
  return gDisplay;
}

Display* Display::Existing() {
  std::lock_guard<std::mutex> guard(gDisplayLock);
  return gDisplay;
}

bool Display::UseHeadless() {
  std::lock_guard<std::mutex> guard(gDisplayLock);
  if (gDisplay == nullptr) gDisplay = new HeadlessDisplay();
  return gDisplay->IsHeadless();
}


char ShiftedKeySign(char key) {
  const char* at = key != 0 ? std::strchr(kPlainSigns, key) : nullptr;
  return at != nullptr ? kShiftedSigns[at - kPlainSigns] : 0;
}

bool NeedsShiftKey(char sign) { return sign != 0 && std::strchr(kShiftedSigns, sign) != nullptr; }
