// A press in a window that does not hold the keys, on a real X server: the
// window pressed takes every pointer event until the release, wherever the
// pointer goes. Runs under Xvfb without a window manager, and in an X
// session with Openbox (skipped without either).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "DisplayInput.h"
#include "InterfaceDefs.h"
#include "SdlOnXTest.h"
#include "Window.h"
#include "XServerLink.h"
#include "XSession.h"

namespace {

// Keeps the pointer messages the display sends the window, as they arrive.
class PointerLog : public BWindow {
public:
  PointerLog(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags)
      : BWindow(frame, title, look, feel, flags) {}

  struct Entry {
    uint32 what;
    BPoint where;
    bool screenKnown;
    BPoint screen;
    int32 buttons;
  };

  void DispatchMessage(BMessage* message, BHandler* handler) override {
    if (message->what == B_MOUSE_DOWN || message->what == B_MOUSE_MOVED ||
        message->what == B_MOUSE_UP) {
      Entry entry{message->what, BPoint(), false, BPoint(), 0};
      message->FindPoint("where", &entry.where);
      entry.screenKnown =
          message->FindPoint(display_private::kScreenWhereField, &entry.screen) == B_OK;
      message->FindInt32("buttons", &entry.buttons);
      std::lock_guard<std::mutex> guard(fLock);
      fEntries.push_back(entry);
    }
    BWindow::DispatchMessage(message, handler);
  }

  std::vector<Entry> Entries() {
    std::lock_guard<std::mutex> guard(fLock);
    return fEntries;
  }

private:
  std::mutex fLock;
  std::vector<Entry> fEntries;
};

std::string Describe(const std::vector<PointerLog::Entry>& entries) {
  std::string text;
  for (const PointerLog::Entry& e : entries) {
    text += e.what == B_MOUSE_DOWN ? " down" : e.what == B_MOUSE_UP ? " up" : " moved";
    text += "(" + std::to_string(int(e.where.x)) + "," + std::to_string(int(e.where.y)) + ")";
  }
  return text.empty() ? " nothing" : text;
}

class SdlPointerHoldTest : public SdlOnXTest {
protected:
  // Two windows: `keys` holds the keyboard's focus; `pressed`, a pop-up
  // that takes no focus (as a menu's window), is pressed through the
  // server's test extension, the pointer taken out of it and over `keys`,
  // and released there.
  void PressInTheWindowWithoutTheKeys() {
    std::string why;
    std::unique_ptr<journey_private::XServerLink> server = journey_private::XServerLink::Open(&why);
    ASSERT_TRUE(server) << why;
    auto* keys = new PointerLog(BRect(40, 200, 339, 399), "Keys", B_TITLED_WINDOW_LOOK,
                                B_NORMAL_WINDOW_FEEL, 0);
    auto* pressed = new PointerLog(BRect(420, 60, 619, 179), "Pressed", B_NO_BORDER_WINDOW_LOOK,
                                   B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FOCUS);
    const unsigned long keysOnX = ShowOnX(keys);
    const unsigned long pressedOnX = ShowOnX(pressed);
    ASSERT_NE(0ul, keysOnX);
    ASSERT_NE(0ul, pressedOnX);
    ASSERT_TRUE(WaitForCondition([&] {
      return fDisplay->_DrainServer() && server->KeyboardFocus() == keysOnX && Active(keys) &&
             server->Viewable(pressedOnX);
    })) << "the keys are not in the window meant to hold them";

    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(server->Frame(pressedOnX, &x, &y, &width, &height));
    const BPoint origin(x, y);
    const BPoint inside = origin + BPoint(100, 50);
    const BPoint between = origin + BPoint(-60, height + 40);
    int keysX = 0, keysY = 0, keysWidth = 0, keysHeight = 0;
    ASSERT_TRUE(server->Frame(keysOnX, &keysX, &keysY, &keysWidth, &keysHeight));
    const BPoint overKeys(keysX + keysWidth / 2, keysY + keysHeight / 2);

    const int64 base = fDisplay->_InputHandled();
    server->MovePointer(int(inside.x), int(inside.y));
    server->Button(1, true);
    server->Sync();
    // The press has reached the program before the pointer goes on.
    ASSERT_TRUE(fDisplay->_WaitForInput(base + 1, 10000000));
    server->MovePointer(int(between.x), int(between.y));
    server->MovePointer(int(overKeys.x), int(overKeys.y));
    server->Button(1, false);
    server->Sync();
    EXPECT_TRUE(fDisplay->_WaitForInput(base + 2, 10000000))
        << "the display took " << fDisplay->_InputHandled() - base << " of 2 buttons";
    ASSERT_TRUE(fDisplay->_DrainServer());
    ASSERT_TRUE(SyncLooper(pressed));
    ASSERT_TRUE(SyncLooper(keys));

    // The window pressed had every event, in its own coordinates.
    const std::vector<PointerLog::Entry> got = pressed->Entries();
    auto at = [&](BPoint screen) { return screen - origin; };
    std::vector<PointerLog::Entry> held;
    bool down = false;
    for (const PointerLog::Entry& e : got) {
      if (e.what == B_MOUSE_DOWN) down = true;
      if (down) held.push_back(e);
      if (e.what == B_MOUSE_UP) break;
    }
    ASSERT_FALSE(held.empty()) << "the pressed window got" << Describe(got);
    EXPECT_EQ(at(inside), held.front().where) << Describe(got);
    EXPECT_EQ(B_MOUSE_UP, held.back().what) << Describe(got);
    EXPECT_EQ(at(overKeys), held.back().where) << Describe(got);
    bool sawBetween = false;
    for (const PointerLog::Entry& e : held) {
      if (e.what != B_MOUSE_MOVED) continue;
      EXPECT_EQ(B_PRIMARY_MOUSE_BUTTON, e.buttons);
      // A move carries its point on the screen, which the menus read.
      EXPECT_TRUE(e.screenKnown);
      if (e.screenKnown) EXPECT_EQ(e.where + origin, e.screen);
      if (e.where == at(between)) sawBetween = true;
    }
    EXPECT_TRUE(sawBetween) << "no move at " << at(between).x << "," << at(between).y << ":"
                            << Describe(got);
    // Each of the server's pointer events reaches the window once: no move
    // repeats the point of the move before it (the input extension's raw
    // moves, which come before each core move, are no moves of their own).
    for (size_t i = 1; i < held.size(); i++) {
      if (held[i].what == B_MOUSE_MOVED && held[i - 1].what == B_MOUSE_MOVED)
        EXPECT_NE(held[i - 1].where, held[i].where) << "a move came twice:" << Describe(got);
    }
    const PointerLog::Entry* lastMove = nullptr;
    for (const PointerLog::Entry& e : held)
      if (e.what == B_MOUSE_MOVED) lastMove = &e;
    ASSERT_NE(nullptr, lastMove) << Describe(got);
    EXPECT_EQ(at(overKeys), lastMove->where) << Describe(got);
    // The window with the keys heard nothing of it: once the button is up
    // the pointer over it is its own.
    for (const PointerLog::Entry& e : keys->Entries())
      EXPECT_TRUE(e.what == B_MOUSE_MOVED && e.buttons == 0)
          << "the window with the keys got" << Describe(keys->Entries());

    for (BWindow* window : {static_cast<BWindow*>(pressed), static_cast<BWindow*>(keys)}) {
      ASSERT_TRUE(window->Lock());
      window->Quit();
    }
    ASSERT_TRUE(fDisplay->RunAndWait([] {}));
  }
};

// Without a window manager: the keys stay where the program put them.
TEST_F(SdlPointerHoldTest, APressInAWindowWithoutTheKeysKeepsThePointerUntilTheRelease) {
  PressInTheWindowWithoutTheKeys();
}

// With Openbox, in the X session the test starts itself.
class SdlPointerHoldInSessionTest : public SdlPointerHoldTest {
protected:
  void SetUp() override {
    XSession::StartForTest();
    if (IsSkipped() || HasFatalFailure()) return;
    SdlPointerHoldTest::SetUp();
  }
};

TEST_F(SdlPointerHoldInSessionTest, APressInAWindowWithoutTheKeysKeepsThePointerUntilTheRelease) {
  PressInTheWindowWithoutTheKeys();
}

}  // namespace
