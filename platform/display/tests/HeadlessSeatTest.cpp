// Input given to the headless display at screen level reaches the windows as
// a window system routes it: the front-most window under the pointer, the
// pressed window while buttons are held, the focused window for keys, with
// the focus following presses, shows and hides; and the messages are the
// ones real input makes (clicks counted, Ctrl as the command key, text one
// character a message).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Display.h"
#include "DisplayInput.h"
#include "HeadlessDisplay.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "PlatformTest.h"
#include "Window.h"

using display_private::KeyPress;

namespace {

// Keeps a copy of every input and activation message the window handles.
class SeenWindow : public BWindow {
public:
  SeenWindow(BRect frame, const char* title, window_feel feel = B_NORMAL_WINDOW_FEEL,
             uint32 flags = 0)
      : BWindow(frame, title, B_TITLED_WINDOW_LOOK, feel, flags) {}

  void DispatchMessage(BMessage* message, BHandler* handler) override {
    switch (message->what) {
      case B_MOUSE_DOWN:
      case B_MOUSE_UP:
      case B_MOUSE_MOVED:
      case B_MOUSE_WHEEL_CHANGED:
      case B_KEY_DOWN:
      case B_KEY_UP:
      case B_WINDOW_ACTIVATED: {
        std::lock_guard<std::mutex> guard(fLock);
        fSeen.push_back(*message);
        break;
      }
      default: break;
    }
    BWindow::DispatchMessage(message, handler);
  }

  std::vector<BMessage> Take() {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<BMessage> seen;
    seen.swap(fSeen);
    return seen;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fSeen;
};

std::string Describe(const BMessage& message) {
  std::string text;
  switch (message.what) {
    case B_MOUSE_DOWN: text = "down"; break;
    case B_MOUSE_UP: text = "up"; break;
    case B_MOUSE_MOVED: text = "moved"; break;
    case B_MOUSE_WHEEL_CHANGED: text = "wheel"; break;
    case B_KEY_DOWN: text = "key"; break;
    case B_KEY_UP: text = "key-up"; break;
    case B_WINDOW_ACTIVATED: {
      bool active = false;
      message.FindBool("active", &active);
      return active ? "active" : "inactive";
    }
    default: return "?";
  }
  BPoint where;
  if (message.FindPoint("where", &where) == B_OK)
    text += " " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y));
  int32 clicks = 0;
  if (message.FindInt32("clicks", &clicks) == B_OK) text += " x" + std::to_string(clicks);
  const char* bytes = nullptr;
  if (message.FindString("bytes", &bytes) == B_OK) text += std::string(" ") + bytes;
  return text;
}

std::vector<std::string> Describe(const std::vector<BMessage>& messages) {
  std::vector<std::string> texts;
  for (const BMessage& message : messages) texts.push_back(Describe(message));
  return texts;
}

class HeadlessSeatTest : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fDisplay = dynamic_cast<HeadlessDisplay*>(Display::Current());
    ASSERT_NE(nullptr, fDisplay);
    fDisplay->TakeSeat();
  }

  void TearDown() override {
    for (BWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    fDisplay->LeaveSeat();
    PlatformTest::TearDown();
  }

  SeenWindow* Show(SeenWindow* window) {
    fWindows.push_back(window);
    window->Show();
    Settle();
    return window;
  }

  static void Settle() { ASSERT_TRUE(app_private::WaitForNoWork(10000000)); }

  void Click(BPoint screen, bigtime_t time, uint32 button = B_PRIMARY_MOUSE_BUTTON) {
    fDisplay->MovePointer(screen);
    fDisplay->Button(true, button, time);
    fDisplay->Button(false, button, time + 50000);
    Settle();
  }

  void Press(char plain, uint32 held = 0, char special = 0, int32 key = 0) {
    KeyPress press;
    press.plain = plain;
    press.special = special;
    press.key = key;
    press.raw = plain != 0 ? plain : special;
    press.held = held;
    fDisplay->Key(press);
    if (plain != 0 && held == 0) {
      const char text[2] = {plain, 0};
      fDisplay->Text(text);
    }
    press.down = false;
    fDisplay->Key(press);
    Settle();
  }

  HeadlessDisplay* fDisplay = nullptr;
  std::vector<BWindow*> fWindows;
};

}  // namespace

TEST_F(HeadlessSeatTest, PointerGoesToTheFrontWindowUnderIt) {
  SeenWindow* back = Show(new SeenWindow(BRect(100, 100, 299, 299), "back"));
  SeenWindow* front = Show(new SeenWindow(BRect(200, 200, 399, 399), "front"));
  back->Take();
  front->Take();

  // Where both lie, the one shown last is in front; where only one lies,
  // that one; nowhere, nobody.
  Click(BPoint(250, 250), 1000000);
  EXPECT_EQ((std::vector<std::string>{"moved 50,50", "down 50,50 x1", "up 50,50"}),
            Describe(front->Take()));
  EXPECT_TRUE(back->Take().empty());
  Click(BPoint(150, 150), 2000000);
  std::vector<std::string> backSeen = Describe(back->Take());
  EXPECT_EQ((std::vector<std::string>{"moved -1,-1", "inactive"}), Describe(front->Take()))
      << "the window the pointer left hears it, then loses the focus";
  EXPECT_EQ((std::vector<std::string>{"moved 50,50", "active", "down 50,50 x1", "up 50,50"}),
            backSeen);
  // The press raised the window it activated.
  Click(BPoint(250, 250), 3000000);
  EXPECT_EQ((std::vector<std::string>{"moved 150,150", "down 150,150 x1", "up 150,150"}),
            Describe(back->Take()));
  Click(BPoint(600, 600), 4000000);
  EXPECT_EQ((std::vector<std::string>{"moved -1,-1"}), Describe(back->Take()));
  EXPECT_TRUE(front->Take().empty());

  // A pop-up that avoids the focus is in front of both and takes the
  // pointer, but never the focus.
  SeenWindow* popUp = Show(new SeenWindow(BRect(240, 240, 299, 299), "pop-up",
                                          B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FOCUS));
  Click(BPoint(250, 250), 5000000);
  EXPECT_EQ((std::vector<std::string>{"moved 10,10", "down 10,10 x1", "up 10,10"}),
            Describe(popUp->Take()));
  EXPECT_TRUE(back->Take().empty());
  ASSERT_TRUE(back->Lock());
  EXPECT_TRUE(back->IsActive());
  back->Unlock();
}

TEST_F(HeadlessSeatTest, AHeldButtonKeepsThePointerWithTheWindowPressed) {
  SeenWindow* left = Show(new SeenWindow(BRect(0, 0, 99, 99), "left"));
  SeenWindow* right = Show(new SeenWindow(BRect(200, 0, 299, 99), "right"));
  left->Take();
  right->Take();
  fDisplay->MovePointer(BPoint(50, 50));
  fDisplay->Button(true, B_PRIMARY_MOUSE_BUTTON, 1000000);
  fDisplay->MovePointer(BPoint(250, 50));
  fDisplay->TurnWheel(0, 1);
  fDisplay->Button(false, B_PRIMARY_MOUSE_BUTTON, 1100000);
  fDisplay->MovePointer(BPoint(260, 50));
  Settle();
  std::vector<std::string> leftSeen = Describe(left->Take());
  EXPECT_EQ((std::vector<std::string>{"moved 50,50", "active", "down 50,50 x1", "moved 250,50",
                                      "wheel", "up 250,50", "moved -1,-1"}),
            leftSeen);
  EXPECT_EQ((std::vector<std::string>{"inactive", "moved 60,50"}), Describe(right->Take()));
  uint32 buttons = 1;
  BPoint where;
  EXPECT_TRUE(fDisplay->ScreenPointer(&where, &buttons));
  EXPECT_EQ(BPoint(260, 50), where);
  EXPECT_EQ(0u, buttons);
}

TEST_F(HeadlessSeatTest, ClicksAreCountedOnTheTimesGiven) {
  SeenWindow* window = Show(new SeenWindow(BRect(0, 0, 199, 199), "clicks"));
  window->Take();
  const struct {
    BPoint where;
    bigtime_t time;
    const char* seen;
    uint32 button = B_PRIMARY_MOUSE_BUTTON;
  } steps[] = {
      {BPoint(50, 50), 10000000, "down 50,50 x1"},
      {BPoint(52, 51), 10300000, "down 52,51 x2"},  // within the click speed and 4 pixels
      {BPoint(52, 51), 10600000, "down 52,51 x3"},
      {BPoint(52, 51), 11200000, "down 52,51 x1"},  // too late
      {BPoint(60, 51), 11300000, "down 60,51 x1"},  // too far
      // Another button in time and on the spot: a click of its own.
      {BPoint(60, 51), 11400000, "down 60,51 x1", B_SECONDARY_MOUSE_BUTTON},
      {BPoint(60, 51), 11500000, "down 60,51 x2", B_SECONDARY_MOUSE_BUTTON},
      {BPoint(60, 51), 11600000, "down 60,51 x1"},
  };
  for (const auto& step : steps) {
    Click(step.where, step.time, step.button);
    std::vector<std::string> seen = Describe(window->Take());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(step.seen, seen[seen.size() - 2]);
  }
}

TEST_F(HeadlessSeatTest, FocusFollowsShowsPressesAndHides) {
  SeenWindow* first = Show(new SeenWindow(BRect(0, 0, 99, 99), "first"));
  EXPECT_EQ((std::vector<std::string>{"active"}), Describe(first->Take()));
  SeenWindow* second = Show(new SeenWindow(BRect(200, 0, 299, 99), "second"));
  EXPECT_EQ((std::vector<std::string>{"inactive"}), Describe(first->Take()));
  EXPECT_EQ((std::vector<std::string>{"active"}), Describe(second->Take()));
  // A floating panel comes without the focus.
  SeenWindow* panel = Show(new SeenWindow(BRect(400, 0, 499, 99), "panel",
                                          B_FLOATING_APP_WINDOW_FEEL));
  EXPECT_TRUE(panel->Take().empty());
  EXPECT_TRUE(second->Take().empty());

  // Keys go to the window with the focus.
  Press('a');
  EXPECT_EQ((std::vector<std::string>{"key a", "key-up a"}), Describe(second->Take()));
  // The program's own activation moves it.
  ASSERT_TRUE(first->Lock());
  first->Activate(true);
  first->Unlock();
  Settle();
  EXPECT_EQ((std::vector<std::string>{"inactive"}), Describe(second->Take()));
  Press('b');
  EXPECT_EQ((std::vector<std::string>{"active", "key b", "key-up b"}), Describe(first->Take()));
  // A hidden window gives the focus back to the window that had it before.
  ASSERT_TRUE(first->Lock());
  first->Hide();
  first->Unlock();
  Settle();
  first->Take();
  EXPECT_EQ((std::vector<std::string>{"active"}), Describe(second->Take()));
  ASSERT_TRUE(second->Lock());
  EXPECT_TRUE(second->IsActive());
  second->Unlock();
}

TEST_F(HeadlessSeatTest, KeysAreMadeAsRealKeysMakeThem) {
  SeenWindow* window = Show(new SeenWindow(BRect(0, 0, 99, 99), "keys"));
  window->Take();
  using namespace display_private;
  // A text key types its text with its key number; with Ctrl it is the
  // command key's shortcut carrying the key's own letter, and the text
  // typed besides is dropped; Escape types no text and keeps Ctrl as the
  // control key.
  Press('a', 0, 0, 0x3c);
  KeyPress z;
  z.plain = 'z';
  z.raw = 'z';
  z.key = 0x4c;
  z.held = kHeldLeftCtrl;
  fDisplay->Key(z);
  fDisplay->Text("z");
  z.down = false;
  fDisplay->Key(z);
  Press(0, kHeldLeftCtrl, B_ESCAPE, 0x01);
  fDisplay->Text("é");
  Settle();
  std::vector<BMessage> seen = window->Take();
  EXPECT_EQ((std::vector<std::string>{"key a", "key-up a", "key z", "key-up z", "key \x1b",
                                      "key-up \x1b", "key é"}),
            Describe(seen));
  ASSERT_EQ(7u, seen.size());
  const struct {
    size_t index;
    int32 key;
    uint32 modifiers;
  } expected[] = {
      {0, 0x3c, 0},
      {2, 0x4c, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
      {4, 0x01, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
      {6, 0, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},  // the modifiers the last key left
  };
  for (const auto& entry : expected) {
    SCOPED_TRACE(entry.index);
    int32 key = -1;
    int32 modifierBits = -1;
    seen[entry.index].FindInt32("key", &key);
    seen[entry.index].FindInt32("modifiers", &modifierBits);
    EXPECT_EQ(entry.key, key);
    EXPECT_EQ(entry.modifiers, static_cast<uint32>(modifierBits));
  }
}
