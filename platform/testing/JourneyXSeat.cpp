// The journey's seat under an X server: input through the server's test
// extension, as a user's devices give it, so that the window manager sees it
// too; waits on the display having handled what the server sent it, and on
// the server's changes for where the window manager put a window. The
// program's display is the SDL one, on the same server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Display.h"
#include "DisplayWindow.h"
#include "InterfaceDefs.h"
#include "JourneySeat.h"
#include "OS.h"
#include "SdlDisplay.h"
#include "Window.h"
#include "XServerLink.h"

namespace journey_private {

namespace {

unsigned int XButton(uint32 button) {
  switch (button) {
    case B_SECONDARY_MOUSE_BUTTON: return 3;
    case B_TERTIARY_MOUSE_BUTTON: return 2;
    default: return 1;
  }
}

class XSeat : public Seat {
public:
  XSeat(SdlDisplay* display, std::unique_ptr<XServerLink> server)
      : fDisplay(display), fServer(std::move(server)), fBase(display->_InputHandled()) {}

  ~XSeat() override {
    // Nothing stays held when a journey ends early.
    for (unsigned int button : fHeldButtons) fServer->Button(button, false);
    fServer->Sync();
  }

  bool OnXServer() const override { return true; }

  void MovePointer(BPoint screen) override {
    fServer->MovePointer(int(std::lround(screen.x)), int(std::lround(screen.y)));
    fPointer = screen;
  }

  void Button(bool down, uint32 button, bigtime_t time) override {
    const unsigned int pressed = XButton(button);
    if (down) {
      // A journey's separate clicks lie far apart in its own time; on a
      // real server the display counts them on its own clock, so a new
      // click on the place just clicked waits out the click speed, or it
      // would join the click before it into a double click.
      bigtime_t speed = 500000;
      get_click_speed(&speed);
      const bool newClick = time - fLastClickTime > speed;
      const bool samePlace = std::fabs(fPointer.x - fLastClickPlace.x) <= 4 &&
                             std::fabs(fPointer.y - fLastClickPlace.y) <= 4;
      const bigtime_t since = system_time() - fLastClickReal;
      if (newClick && samePlace && since <= speed) snooze(speed - since + 100000);
      fLastClickTime = time;
      fLastClickPlace = fPointer;
      fLastClickReal = system_time();
      // The window pressed takes the release too, wherever it happens.
      if (fHeldButtons.empty()) fPressedOurs = IsOurs(UnderPointer());
      fHeldButtons.insert(pressed);
    } else {
      fHeldButtons.erase(pressed);
    }
    fServer->Button(pressed, down);
    if (fPressedOurs) fExpected++;
  }

  void Wheel(float right, float up) override {
    const bool ours = IsOurs(UnderPointer());
    auto turn = [&](float notches, unsigned int forward, unsigned int backward) {
      for (int i = 0; i < int(std::lround(std::fabs(notches))); i++) {
        const unsigned int button = notches > 0 ? forward : backward;
        fServer->Button(button, true);
        fServer->Button(button, false);
        // The display makes one wheel event a notch.
        if (ours) fExpected++;
      }
    };
    turn(up, 4, 5);
    turn(right, 7, 6);
  }

  void Key(const display_private::KeyPress& press) override {
    fServer->Sync();
    // The focus as the server gives the key: a window of the program's that
    // closed on the press of the same key (a dialog's Escape) may be gone by
    // the release, which then reaches none of the program's windows.
    unsigned long focus = 0;
    if (!fServer->KeyToFocus(KeySymbolFor(press.special, press.plain, press.key), press.down,
                             &focus)) {
      ADD_FAILURE() << "the X server has no key for key number " << press.key;
      return;
    }
    if (IsOurs(focus)) fExpected++;
  }

  // The server types what the keys type; nothing types the rest.
  bool Text(const std::string&, bool byKey) override { return byKey; }

  bool Settle(bigtime_t limit, std::string* why) override {
    fServer->Sync();
    const bigtime_t end = system_time() + limit;
    if (!fDisplay->_WaitForInput(fBase + fExpected, limit)) {
      *why = "the display took " + std::to_string(fDisplay->_InputHandled() - fBase) + " of " +
             std::to_string(fExpected) + " input events given to the X server";
      return false;
    }
    // The loopers' work reaches the server through the display, whose
    // events come back: quiet once a round trip brings nothing more.
    while (system_time() < end) {
      if (!app_private::WaitForNoWork(std::max<bigtime_t>(end - system_time(), 0))) break;
      if (!fDisplay->_DrainServer()) {
        *why = "the display did not answer";
        return false;
      }
      if (app_private::WaitForNoWork(0)) return true;
    }
    *why = "the program did not settle; still busy:";
    for (const std::string& name : app_private::BusyLoopers()) *why += " \"" + name + "\"";
    return false;
  }

  bool Ready(BWindow* window, bigtime_t limit, std::string* why) override {
    const unsigned long client = XWindowOf(window);
    if (client == 0) {
      *why = "the window has no X window";
      return false;
    }
    fServer->Follow(client);
    const bigtime_t end = system_time() + limit;
    for (;;) {
      fServer->Sync();
      // Placed once the window manager's placing has reached the program:
      // the window is where the program believes it is.
      const bool viewable = fServer->Viewable(client);
      BRect frame;
      if (!ReadWindow(window, [&] { frame = window->Frame(); }, kSettledRead)) {
        *why = "the window closed";
        return false;
      }
      if (viewable && ScreenFrame(window).LeftTop() == frame.LeftTop()) return true;
      const bigtime_t left = end - system_time();
      if (left <= 0) {
        *why = viewable ? "the window manager's placing of the window never settled"
                        : "the window was never shown on the X server";
        return false;
      }
      // Looked at again after the server's next change, once the display
      // and the program have taken it.
      fServer->WaitForChange(std::min<bigtime_t>(left, 100000));
      std::string busy;
      if (!Settle(std::max<bigtime_t>(end - system_time(), 0), &busy)) {
        *why = busy;
        return false;
      }
    }
  }

  bool OffScreen(BWindow* window) override {
    const unsigned long client = XWindowOf(window);
    if (client == 0) return true;
    fServer->Sync();
    return !fServer->Viewable(fServer->TopLevelOf(client));
  }

  std::vector<BWindow*> Stacking(const std::vector<BWindow*>& shown) override {
    // The screen's top-level windows, bottom first: the window manager's
    // frames around the windows, and pop-ups of their own.
    std::map<unsigned long, BWindow*> byTop;
    for (BWindow* window : shown)
      if (unsigned long client = XWindowOf(window)) byTop[fServer->TopLevelOf(client)] = window;
    std::vector<BWindow*> order;
    for (unsigned long top : fServer->TopLevels()) {
      auto found = byTop.find(top);
      if (found != byTop.end()) order.push_back(found->second);
    }
    return order;
  }

  BWindow* Focused(const std::vector<BWindow*>& shown) override {
    const unsigned long active = fServer->ActiveWindow();
    if (active == 0) return nullptr;
    for (BWindow* window : shown)
      if (XWindowOf(window) == active) return window;
    return nullptr;
  }

  BRect ScreenFrame(BWindow* window) override {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const unsigned long client = XWindowOf(window);
    if (client == 0 || !fServer->Frame(client, &x, &y, &width, &height)) return BRect();
    return BRect(x, y, x + width - 1, y + height - 1);
  }

  std::unique_ptr<BBitmap> Shown(BWindow* window) override {
    const unsigned long client = XWindowOf(window);
    const BRect frame = ScreenFrame(window);
    std::vector<uint32> pixels;
    const int width = frame.IntegerWidth() + 1;
    const int height = frame.IntegerHeight() + 1;
    if (client == 0 || !frame.IsValid() || !fServer->Pixels(client, width, height, &pixels))
      return nullptr;
    auto shown = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
    for (int y = 0; y < height; y++)
      std::copy(pixels.begin() + size_t(y) * width, pixels.begin() + size_t(y + 1) * width,
                reinterpret_cast<uint32*>(static_cast<uint8*>(shown->Bits()) +
                                          size_t(y) * shown->BytesPerRow()));
    return shown;
  }

private:
  // The window's X window; 0 when it has none, or has gone since its
  // pointer was taken from the list of windows.
  unsigned long XWindowOf(BWindow* window) {
    unsigned long client = 0;
    if (window == nullptr) return client;
    ReadWindow(window, [&] {
      if (DisplayWindow* native = window->_DisplayWindow()) client = fDisplay->_XWindow(native);
    }, kSettledRead);
    return client;
  }

  bool IsOurs(unsigned long window) {
    if (window == 0) return false;
    for (int32 i = 0; be_app != nullptr; i++) {
      BWindow* ours = be_app->WindowAt(i);
      if (ours == nullptr) break;
      if (XWindowOf(ours) == window) return true;
    }
    return false;
  }

  unsigned long UnderPointer() {
    fServer->Sync();
    return fServer->WindowUnderPointer();
  }

  SdlDisplay* fDisplay;
  std::unique_ptr<XServerLink> fServer;
  int64 fBase;
  int64 fExpected = 0;
  BPoint fPointer;
  std::set<unsigned int> fHeldButtons;
  bool fPressedOurs = false;
  bigtime_t fLastClickTime = 0;
  bigtime_t fLastClickReal = 0;
  BPoint fLastClickPlace = BPoint(-100, -100);
};

}  // namespace

std::unique_ptr<Seat> NewXSeat(std::string* why) {
  auto* display = dynamic_cast<SdlDisplay*>(Display::Current());
  if (display == nullptr) {
    *why = "the program's display is not the SDL one";
    return nullptr;
  }
  std::unique_ptr<XServerLink> server = XServerLink::Open(why);
  if (!server) return nullptr;
  return std::make_unique<XSeat>(display, std::move(server));
}

}  // namespace journey_private
