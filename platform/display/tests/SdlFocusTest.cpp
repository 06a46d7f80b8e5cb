// The keyboard focus on a real X server without a window manager, where
// the display itself hands the focus on when a window goes. Runs under Xvfb
// (skipped without an X display).
#include <gtest/gtest.h>

#include <future>

#include "Display.h"
#include "NativeXWindow.h"
#include "SdlDisplay.h"
#include "SdlOnXTest.h"
#include "Window.h"
#include "XServerLink.h"

namespace {

class SdlFocusTest : public SdlOnXTest {
protected:
  // Waits until the X server gives the keys to `native` and the display
  // has handled what the server told it meanwhile.
  bool KeysGoTo(unsigned long native) {
    return WaitForCondition([&] {
      return fDisplay->_DrainServer() && native_x::FocusedWindow() == native;
    });
  }
};

// The test's own X server repeats no key: a key held while a loaded
// machine takes its time before the release would otherwise bring presses
// nobody typed.
TEST_F(SdlFocusTest, TheServerRepeatsNoKeyHeldDown) { EXPECT_FALSE(native_x::KeysRepeat()); }

// A window shown and hidden again in one round of the display's work (a
// status window that a short transfer shows and hides) comes and goes
// before the display hears that the server gave it the keys. It had them
// all the same, and once it is unmapped the server gives them to no window:
// the window that had them before gets them back, also when that window
// came up in the same round and the display has not heard of its focus
// either, and then rather than an older window whose focus it heard of.
TEST_F(SdlFocusTest, AWindowShownAndHiddenAtOnceGivesTheKeysBack) {
  struct Case {
    const char* name;
    bool older;        // a window whose focus the display heard of before
    bool keptInRound;  // the kept window comes up in the same round
  };
  const Case cases[] = {
      {"the kept window's focus reported", false, false},
      {"all in one round", false, true},
      {"after an older window's focus reported", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BWindow* older =
        c.older ? new BWindow(BRect(10, 10, 209, 109), "older", B_TITLED_WINDOW, 0) : nullptr;
    BWindow* kept = new BWindow(BRect(30, 30, 229, 129), "kept", B_TITLED_WINDOW, 0);
    BWindow* brief = new BWindow(BRect(60, 60, 259, 159), "brief", B_TITLED_WINDOW, 0);
    ASSERT_TRUE(fDisplay->RunAndWait([] {}));
    BWindow* before = c.older ? older : c.keptInRound ? nullptr : kept;
    if (before != nullptr) {
      ShowOnX(before);
      ASSERT_TRUE(WaitForCondition([&] { return Active(before); }));
    }
    // The display thread waits while the requests queue behind it.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    fDisplay->Post([opened] { opened.wait(); });
    if (c.keptInRound) kept->Show();
    brief->Show();
    ASSERT_TRUE(brief->Lock());
    brief->Hide();
    brief->Unlock();
    gate.set_value();

    uint32 id = fDisplay->_WindowId(kept->_DisplayWindow());
    unsigned long keptOnX = 0;
    ASSERT_TRUE(fDisplay->RunAndWait([id, &keptOnX] { keptOnX = native_x::WindowOf(id); }));
    ASSERT_NE(keptOnX, 0ul) << "not an X11 window";
    EXPECT_TRUE(KeysGoTo(keptOnX)) << "the keys went to window 0x" << std::hex
                                   << native_x::FocusedWindow();
    EXPECT_TRUE(WaitForCondition([&] { return Active(kept); }));
    for (BWindow* window : {brief, kept, older}) {
      if (window == nullptr) continue;
      ASSERT_TRUE(window->Lock());
      window->Quit();
    }
    ASSERT_TRUE(fDisplay->RunAndWait([] {}));
  }
}

// The display counts the input it took from the server, for journeys that
// wait until it has taken all they gave: SDL's own key events, made as the
// keys move between windows with one held (the key let go in the window
// losing them, pressed again in the one gaining them), are none of it. A
// count grown by them let a wait end before the input it waited for.
TEST_F(SdlFocusTest, OnlyTheServersKeysAreCountedAsTheKeysMoveBetweenWindows) {
  std::string why;
  std::unique_ptr<journey_private::XServerLink> server = journey_private::XServerLink::Open(&why);
  ASSERT_TRUE(server) << why;
  BWindow* first = new BWindow(BRect(10, 10, 209, 109), "first", B_TITLED_WINDOW, 0);
  BWindow* second = new BWindow(BRect(260, 10, 459, 109), "second", B_TITLED_WINDOW, 0);
  const unsigned long firstOnX = ShowOnX(first);
  ASSERT_TRUE(KeysGoTo(firstOnX));
  ASSERT_TRUE(WaitForCondition([&] { return Active(first); }));
  const int64 base = fDisplay->_InputHandled();
  const unsigned long shift = 0xffe1;  // the left Shift key's symbol
  ASSERT_TRUE(server->Key(shift, true));
  server->Sync();
  ASSERT_TRUE(fDisplay->_WaitForInput(base + 1, 10000000));
  const unsigned long secondOnX = ShowOnX(second);
  ASSERT_TRUE(KeysGoTo(secondOnX));
  ASSERT_TRUE(WaitForCondition([&] { return Active(second); }));
  ASSERT_TRUE(fDisplay->_DrainServer());
  EXPECT_EQ(1, fDisplay->_InputHandled() - base) << "with the key held as the keys moved";
  ASSERT_TRUE(server->Key(shift, false));
  server->Sync();
  ASSERT_TRUE(fDisplay->_WaitForInput(base + 2, 10000000));
  ASSERT_TRUE(fDisplay->_DrainServer());
  EXPECT_EQ(2, fDisplay->_InputHandled() - base) << "once the key was let go";
  for (BWindow* window : {first, second}) {
    ASSERT_TRUE(window->Lock());
    window->Quit();
  }
  ASSERT_TRUE(fDisplay->RunAndWait([] {}));
}

}  // namespace
