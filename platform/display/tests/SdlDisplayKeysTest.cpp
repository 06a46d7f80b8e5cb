// SDL's keyboard, text and drop events fed through the SDL2 display (on
// SDL's screenless driver) become the platform's key, input-method and drop
// messages: every key carries the platform's key number and bytes, dropped
// files arrive as "refs" of virtual paths and dropped text as "text/plain".
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Display.h"
#include "Entry.h"
#include "File.h"
#include "Path.h"
#include "PathMapping.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "NativeXWindow.h"
#include "OS.h"
#include "PlatformTest.h"
#include "SdlDisplay.h"
#include "SdlXPointer.h"
#include "View.h"
#include "Window.h"

namespace {

// Keeps a copy of every key, input-method, drop and button message the
// window handles.
class KeyWindow : public BWindow {
public:
  explicit KeyWindow(uint32 flags = 0)
      : BWindow(BRect(10, 10, 109, 109), "keys", B_TITLED_WINDOW, flags) {}

  void DispatchMessage(BMessage* message, BHandler* handler) override {
    switch (message->what) {
      case B_KEY_DOWN:
      case B_KEY_UP:
      case B_INPUT_METHOD_EVENT:
      case B_SIMPLE_DATA:
      case B_MOUSE_DOWN:
      case B_MOUSE_UP: {
        std::lock_guard<std::mutex> guard(fLock);
        fSeen.push_back(*message);
        break;
      }
      default: break;
    }
    BWindow::DispatchMessage(message, handler);
  }

  std::vector<BMessage> Seen() {
    std::lock_guard<std::mutex> guard(fLock);
    return fSeen;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fSeen;
};

class SdlDisplayKeysTest : public PlatformTest {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("VANDORAL_DISPLAY", "sdl", 1);
    PlatformTest::SetUp();
    fDisplay = dynamic_cast<SdlDisplay*>(Display::Current());
    ASSERT_NE(fDisplay, nullptr) << "the SDL display did not start on the dummy driver";
    fWindow = new KeyWindow();
    fWindow->Show();
    fId = fDisplay->_WindowId(fWindow->_DisplayWindow());
    ASSERT_NE(fId, 0u);
  }

  void TearDown() override {
    if (fWindow != nullptr && fWindow->Lock()) fWindow->Quit();
    PlatformTest::TearDown();
  }

  void Key(bool down, SDL_Scancode scancode, SDL_Keycode sym, uint16 mod = 0) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = fId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void Text(const char* text) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_TEXTINPUT;
    event.text.windowID = fId;
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void Editing(const char* text, int32 start, int32 length) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = fId;
    std::strncpy(event.edit.text, text, sizeof(event.edit.text) - 1);
    event.edit.start = start;
    event.edit.length = length;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void Button(bool down, uint8 button, int32 x, int32 y) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = fId;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // A drop event; SDL hands over `text` (a path or text) to be freed.
  void Drop(uint32 type, const char* text) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    event.drop.windowID = fId;
    event.drop.file = text != nullptr ? SDL_strdup(text) : nullptr;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // Waits for `count` messages in all and answers them.
  std::vector<BMessage> WaitFor(size_t count) {
    EXPECT_TRUE(WaitForCondition([&] { return fWindow->Seen().size() >= count; }));
    return fWindow->Seen();
  }

  SdlDisplay* fDisplay = nullptr;
  KeyWindow* fWindow = nullptr;
  uint32 fId = 0;
};

std::string Bytes(const BMessage& message) {
  const char* bytes = nullptr;
  return message.FindString("bytes", &bytes) == B_OK && bytes != nullptr ? bytes : "<none>";
}

int32 Int(const BMessage& message, const char* name) {
  int32 value = -1;
  message.FindInt32(name, &value);
  return value;
}

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  uint16 mod;
  std::string bytes;
  int32 key;
  uint32 modifiers;
};

TEST_F(SdlDisplayKeysTest, KeysTypingNoTextCarryThePlatformsKeyNumberAndByte)
{
  const std::string fn(1, char(B_FUNCTION_KEY));
  const KeyCase cases[] = {
      {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, fn, 0x02, 0},
      {"F2", SDL_SCANCODE_F2, SDLK_F2, 0, fn, 0x03, 0},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, fn, 0x0d, 0},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, "\x1b", 0x01, 0},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, "\x08", 0x1e, 0},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, "\t", 0x26, 0},
      {"Shift-Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "\t", 0x26,
       B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, "\n", 0x47, 0},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, "\x05", 0x1f, 0},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, "\x7f", 0x34, 0},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, "\x01", 0x20, 0},
      {"End", SDL_SCANCODE_END, SDLK_END, 0, "\x04", 0x35, 0},
      {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, "\x0b", 0x21, 0},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, "\x0c", 0x36, 0},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, "\x1c", 0x61, 0},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, "\x1d", 0x63, 0},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, "\x1e", 0x57, 0},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, "\x1f", 0x62, 0},
      {"Keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, "\n", 0x5b, 0},
      // Without Num Lock the keypad moves the caret.
      {"Keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, "\x1e", 0x38, 0},
      {"Keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, "\x05", 0x64, 0},
      {"Keypad point", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, "\x7f", 0x65, 0},
      // Shortcuts come from the key, not from text input. Ctrl is the
      // command key, as Alt is; Ctrl and Alt together are command and
      // control, which Ctrl alone never is for a text key.
      {"Ctrl-C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, "c", 0x4e,
       B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
      {"Right Ctrl-V", SDL_SCANCODE_V, SDLK_v, KMOD_RCTRL, "v", 0x4f,
       B_COMMAND_KEY | B_RIGHT_COMMAND_KEY},
      {"Alt-S", SDL_SCANCODE_S, SDLK_s, KMOD_LALT, "s", 0x3d,
       B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
      {"Ctrl-Alt-R", SDL_SCANCODE_R, SDLK_r, KMOD_LCTRL | KMOD_LALT, "r", 0x2a,
       B_COMMAND_KEY | B_LEFT_COMMAND_KEY | B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
      {"Ctrl-Shift-A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, "a", 0x3c,
       B_COMMAND_KEY | B_LEFT_COMMAND_KEY | B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
      // Keys that type no text keep Ctrl as the control key.
      {"Ctrl-Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, "\x1c", 0x61,
       B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
  };
  size_t count = 0;
  for (const KeyCase& c : cases) {
    Key(true, c.scancode, c.sym, c.mod);
    Key(false, c.scancode, c.sym, c.mod);
    count += 2;
  }
  std::vector<BMessage> seen = WaitFor(count);
  ASSERT_EQ(seen.size(), count);
  for (size_t i = 0; i < std::size(cases); i++) {
    const KeyCase& c = cases[i];
    for (int half = 0; half < 2; half++) {
      const BMessage& message = seen[2 * i + half];
      SCOPED_TRACE(std::string(c.name) + (half == 0 ? " down" : " up"));
      EXPECT_EQ(message.what, half == 0 ? uint32(B_KEY_DOWN) : uint32(B_KEY_UP));
      EXPECT_EQ(Bytes(message), c.bytes);
      EXPECT_EQ(Int(message, "key"), c.key);
      EXPECT_EQ(uint32(Int(message, "modifiers")), c.modifiers);
    }
  }
}

TEST_F(SdlDisplayKeysTest, TextInputKeepsTheKeyNumberOfTheKeyThatTypedIt)
{
  // A text key's press brings nothing by itself: its text follows.
  Key(true, SDL_SCANCODE_A, SDLK_a);
  Text("a");
  Key(false, SDL_SCANCODE_A, SDLK_a);
  // Num Lock on: the keypad types digits.
  Key(true, SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM);
  Text("7");
  // Text with no key before it (pasted by an input method) has no number;
  // several characters arrive one message each, whole.
  Text("\xc3\xa9x");
  // A modifier alone types nothing.
  Key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  Key(true, SDL_SCANCODE_F3, SDLK_F3);

  std::vector<BMessage> seen = WaitFor(6);
  ASSERT_EQ(seen.size(), 6u);
  struct Expected {
    uint32 what;
    std::string bytes;
    int32 key;
  } expected[] = {
      {B_KEY_DOWN, "a", 0x3c},     {B_KEY_UP, "a", 0x3c},  {B_KEY_DOWN, "7", 0x37},
      {B_KEY_DOWN, "\xc3\xa9", 0}, {B_KEY_DOWN, "x", 0},   {B_KEY_DOWN, std::string(1, char(B_FUNCTION_KEY)), 0x04},
  };
  for (size_t i = 0; i < seen.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].what, expected[i].what);
    EXPECT_EQ(Bytes(seen[i]), expected[i].bytes);
    EXPECT_EQ(Int(seen[i], "key"), expected[i].key);
  }
}

TEST_F(SdlDisplayKeysTest, AShortcutKeyIsOneKeyPressThoughXAlsoTypesItsLetter)
{
  // Alt is the command key; X types the letter too, which must not come
  // as a second press (a paste would happen twice).
  Key(true, SDL_SCANCODE_V, SDLK_v, KMOD_LALT);
  Text("v");
  Key(false, SDL_SCANCODE_V, SDLK_v, KMOD_LALT);
  // With Shift held X types the key's shifted sign: Ctrl+Shift+= is one
  // press of "=" (the menus take it for "+"), not a "+" as well.
  Key(true, SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LCTRL | KMOD_LSHIFT);
  Text("+");
  // A character the key types with Alt held that is not its own letter
  // (a third-level character) still arrives.
  Key(true, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
  Text("@");
  // The next plain key types as usual.
  Key(true, SDL_SCANCODE_V, SDLK_v);
  Text("v");

  std::vector<BMessage> seen = WaitFor(6);
  ASSERT_EQ(seen.size(), 6u);
  const struct {
    uint32 what;
    std::string bytes;
    bool command;
  } expected[] = {
      {B_KEY_DOWN, "v", true}, {B_KEY_UP, "v", true},  {B_KEY_DOWN, "=", true},
      {B_KEY_DOWN, "q", true}, {B_KEY_DOWN, "@", true}, {B_KEY_DOWN, "v", false},
  };
  for (size_t i = 0; i < seen.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].what, expected[i].what);
    EXPECT_EQ(Bytes(seen[i]), expected[i].bytes);
    EXPECT_EQ((Int(seen[i], "modifiers") & B_COMMAND_KEY) != 0, expected[i].command);
  }
}

TEST_F(SdlDisplayKeysTest, CompositionBecomesInputMethodMessages)
{
  Editing("", 0, 0);  // nothing being composed: no message
  Editing("ka", 2, 0);
  Editing("\xe3\x81\x8b", 1, 0);
  Text("\xe3\x81\x8b");
  // After the composition, text is typed again.
  Text("b");

  // Each change is followed by a location request, answered to the
  // "be:reply_to" messenger of the start, which places SDL's candidates.
  std::vector<BMessage> all = WaitFor(8);
  ASSERT_EQ(all.size(), 8u);
  std::vector<BMessage> seen;
  int32 locations = 0;
  for (const BMessage& message : all) {
    if (message.what == uint32(B_INPUT_METHOD_EVENT)
        && Int(message, "be:opcode") == B_INPUT_METHOD_LOCATION_REQUEST)
      locations++;
    else
      seen.push_back(message);
  }
  EXPECT_EQ(locations, 2);
  ASSERT_EQ(seen.size(), 6u);
  for (size_t i = 0; i < 5; i++) EXPECT_EQ(seen[i].what, uint32(B_INPUT_METHOD_EVENT)) << i;
  EXPECT_EQ(Int(seen[0], "be:opcode"), B_INPUT_METHOD_STARTED);
  BMessenger replyTo;
  EXPECT_EQ(seen[0].FindMessenger("be:reply_to", &replyTo), B_OK);
  EXPECT_TRUE(replyTo.IsValid());
  EXPECT_EQ(Int(seen[1], "be:opcode"), B_INPUT_METHOD_CHANGED);
  const char* text = nullptr;
  ASSERT_EQ(seen[1].FindString("be:string", &text), B_OK);
  EXPECT_STREQ(text, "ka");
  int32 start = -1, end = -1;
  seen[1].FindInt32("be:selection", 0, &start);
  seen[1].FindInt32("be:selection", 1, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 2);
  bool confirmed = true;
  seen[1].FindBool("be:confirmed", &confirmed);
  EXPECT_FALSE(confirmed);
  // SDL's cursor counts characters; the message counts bytes.
  EXPECT_EQ(Int(seen[2], "be:opcode"), B_INPUT_METHOD_CHANGED);
  seen[2].FindInt32("be:selection", 0, &start);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(Int(seen[3], "be:opcode"), B_INPUT_METHOD_CHANGED);
  ASSERT_EQ(seen[3].FindString("be:string", &text), B_OK);
  EXPECT_STREQ(text, "\xe3\x81\x8b");
  seen[3].FindBool("be:confirmed", &confirmed);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(Int(seen[4], "be:opcode"), B_INPUT_METHOD_STOPPED);
  EXPECT_EQ(seen[5].what, uint32(B_KEY_DOWN));
  EXPECT_EQ(Bytes(seen[5]), "b");
}


TEST_F(SdlDisplayKeysTest, DroppedFilesAndTextArriveAsSimpleDataDrops)
{
  // A scratch virtual root holding one file, and a file outside it.
  char rootTemplate[] = "/tmp/sdl-drop-root-XXXXXX";
  char outsideTemplate[] = "/tmp/sdl-drop-outside-XXXXXX";
  ASSERT_NE(mkdtemp(rootTemplate), nullptr);
  ASSERT_NE(mkdtemp(outsideTemplate), nullptr);
  const std::string root = rootTemplate, outside = outsideTemplate;
  PathMapping::SetRootForTesting(root.c_str());
  std::filesystem::create_directories(root + "/boot/home");
  std::ofstream(root + "/boot/home/inside.txt") << "in";
  std::ofstream(outside + "/outside.txt") << "out";

  Drop(SDL_DROPBEGIN, nullptr);
  Drop(SDL_DROPFILE, (root + "/boot/home/inside.txt").c_str());
  Drop(SDL_DROPFILE, (outside + "/outside.txt").c_str());
  Drop(SDL_DROPTEXT, "dropped words");
  Drop(SDL_DROPCOMPLETE, nullptr);

  std::vector<BMessage> seen = WaitFor(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].what, uint32(B_SIMPLE_DATA));
  EXPECT_TRUE(seen[0].WasDropped());
  entry_ref ref;
  ASSERT_EQ(seen[0].FindRef("refs", 0, &ref), B_OK);
  EXPECT_STREQ(BPath(&ref).Path(), "/boot/home/inside.txt");
  ASSERT_EQ(seen[0].FindRef("refs", 1, &ref), B_OK);
  BPath mounted(&ref);
  EXPECT_STREQ(mounted.Leaf(), "outside.txt");
  // The file from outside is read through its virtual path.
  BFile file(mounted.Path(), B_READ_ONLY);
  char bytes[4] = {0};
  EXPECT_EQ(file.Read(bytes, 3), 3);
  EXPECT_STREQ(bytes, "out");

  EXPECT_EQ(seen[1].what, uint32(B_SIMPLE_DATA));
  EXPECT_TRUE(seen[1].WasDropped());
  const void* data = nullptr;
  ssize_t size = 0;
  ASSERT_EQ(seen[1].FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "dropped words");

  PathMapping::SetRootForTesting(nullptr);
  std::filesystem::remove_all(root);
  std::filesystem::remove_all(outside);
}

}  // namespace

TEST_F(SdlDisplayKeysTest, ButtonsAndClicksComeFromTheEventsThemselves)
{
  // A double-click whose four events are all queued before the display
  // handles the first: SDL's own button state then already says "up", so
  // each press must carry the button it pressed.
  Button(true, SDL_BUTTON_LEFT, 20, 20);
  Button(false, SDL_BUTTON_LEFT, 20, 20);
  Button(true, SDL_BUTTON_LEFT, 21, 20);
  Button(false, SDL_BUTTON_LEFT, 21, 20);
  // A right press far away starts a new count, and holds only its button.
  Button(true, SDL_BUTTON_RIGHT, 60, 60);
  Button(false, SDL_BUTTON_RIGHT, 60, 60);

  std::vector<BMessage> seen = WaitFor(6);
  ASSERT_EQ(seen.size(), 6u);
  const struct {
    uint32 what;
    int32 buttons;
    int32 clicks;
  } expected[] = {
      {B_MOUSE_DOWN, B_PRIMARY_MOUSE_BUTTON, 1},   {B_MOUSE_UP, 0, -1},
      {B_MOUSE_DOWN, B_PRIMARY_MOUSE_BUTTON, 2},   {B_MOUSE_UP, 0, -1},
      {B_MOUSE_DOWN, B_SECONDARY_MOUSE_BUTTON, 1}, {B_MOUSE_UP, 0, -1},
  };
  for (size_t i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].what, expected[i].what);
    EXPECT_EQ(Int(seen[i], "buttons"), expected[i].buttons);
    EXPECT_EQ(Int(seen[i], "clicks"), expected[i].clicks);
  }
}

// On X clicks are counted on the server's times of the presses, which are
// the times the user pressed, whenever the display reads them: the second
// press of a double click read long after the first is still its second
// click, and two presses read at once but pressed further apart than the
// click speed are two first clicks. A press's "when" is the server's time
// of it on the program's clock.
TEST_F(SdlDisplayKeysTest, ClicksAreCountedOnTheXServersTimesOfThePresses)
{
  bigtime_t speed = 0;
  ASSERT_EQ(get_click_speed(&speed), B_OK);
  const unsigned long speedMs = static_cast<unsigned long>(speed / 1000);
  // The server's times of the presses, in milliseconds; each release 10 ms
  // after its press. The display reads the second press only after twice
  // the click speed.
  const unsigned long pressed[] = {5000, 5100, 5200 + 2 * speedMs};
  auto click = [&](unsigned long at) {
    for (bool down : {true, false}) {
      ASSERT_TRUE(native_x::PushButtonEvent(0, 1, down, at + (down ? 0 : 10), 20, 20));
      Button(down, SDL_BUTTON_LEFT, 20, 20);
    }
  };
  click(pressed[0]);
  WaitFor(2);
  snooze(2 * speed);
  click(pressed[1]);
  click(pressed[2]);

  std::vector<BMessage> seen = WaitFor(6);
  ASSERT_EQ(seen.size(), 6u);
  const int32 clicks[] = {1, 2, 1};
  bigtime_t when[3] = {};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[2 * i].what, uint32(B_MOUSE_DOWN));
    EXPECT_EQ(Int(seen[2 * i], "clicks"), clicks[i]);
    seen[2 * i].FindInt64("when", &when[i]);
  }
  EXPECT_LT(when[1] - when[0], speed) << "the second press is dated when it was read";
  EXPECT_GT(when[2] - when[1], speed);
  EXPECT_LE(when[2], system_time());
}

// The server's 32-bit milliseconds are counted on over their wrap, and an
// event is never dated after it was read.
TEST(XServerClockTest, CountsOverTheWrapAndDatesNoEventAfterItWasRead)
{
  display_private::XServerClock clock;
  const bigtime_t first = clock.Unwrapped(0xffffff00ul);
  EXPECT_EQ(clock.Unwrapped(0x100ul) - first, 512000);
  // An event stamped a moment before the last one comes out before it.
  EXPECT_EQ(clock.Unwrapped(0xfful) - first, 511000);

  // The first event is dated when it was read; one stamped 100 ms later
  // but read 47 ms later than that still comes 100 ms after it; one read
  // sooner after its stamp than any before is dated when it was read.
  const bigtime_t read = 10000000;
  EXPECT_EQ(clock.Local(1000000, read), read);
  EXPECT_EQ(clock.Local(1100000, read + 147000), read + 100000);
  EXPECT_EQ(clock.Local(1150000, read + 148000), read + 148000);
  EXPECT_LE(clock.Local(5000000, read + 100), read + 100);
}

// The window manager's close box asks a window to quit, but one made not
// closable ignores it: only the program closes such a window.
TEST_F(SdlDisplayKeysTest, TheCloseBoxClosesOnlyAClosableWindow)
{
  auto* fixed = new KeyWindow(B_NOT_CLOSABLE);
  fixed->Show();
  const uint32 fixedId = fDisplay->_WindowId(fixed->_DisplayWindow());
  ASSERT_NE(fixedId, 0u);
  BMessenger fixedAlive(fixed);
  BMessenger alive(fWindow);
  auto close = [](uint32 id) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = id;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  // The close box, then a press after it: once the press arrived, the
  // close box's turn has passed.
  close(fixedId);
  SDL_Event press;
  std::memset(&press, 0, sizeof(press));
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = fixedId;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = press.button.y = 20;
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  EXPECT_TRUE(WaitForCondition([&] { return !fixedAlive.IsValid() || !fixed->Seen().empty(); }));
  ASSERT_TRUE(fixedAlive.IsValid());
  // The button goes up again: the display keeps a held button for the
  // process, and the tests after this one start with none held.
  SDL_Event release = press;
  release.type = SDL_MOUSEBUTTONUP;
  release.button.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&release), 1);
  EXPECT_TRUE(WaitForCondition([&] { return fixed->Seen().size() >= 2; }));

  close(fId);
  EXPECT_TRUE(WaitForCondition([&] { return !alive.IsValid(); }));
  if (!alive.IsValid()) fWindow = nullptr;
  if (fixed->Lock()) fixed->Quit();
}

// A view that keeps the transit of every pointer move it hears.
class TransitView : public BView {
public:
  TransitView() : BView(BRect(0, 0, 99, 99), "transits", B_FOLLOW_ALL, B_WILL_DRAW) {}

  void MouseMoved(BPoint, uint32 transit, const BMessage*) override {
    std::lock_guard<std::mutex> guard(fLock);
    fTransits.push_back(transit);
  }

  std::vector<uint32> Transits() {
    std::lock_guard<std::mutex> guard(fLock);
    return fTransits;
  }

private:
  std::mutex fLock;
  std::vector<uint32> fTransits;
};

// The pointer leaving the window tells the view it was over that it left
// (a hover highlight must not stay), but not while a button is held: the
// view the button went down in keeps following the pointer then.
TEST_F(SdlDisplayKeysTest, LeavingTheWindowIsAnExitFromTheViewUnderThePointer)
{
  auto* view = new TransitView();
  ASSERT_TRUE(fWindow->Lock());
  fWindow->AddChild(view);
  fWindow->Unlock();
  auto push = [&](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); };
  auto motion = [&](int32 x, int32 y, uint32 state) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = fId;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = state;
    push(event);
  };
  auto leave = [&] {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = fId;
    event.window.event = SDL_WINDOWEVENT_LEAVE;
    push(event);
  };
  auto transits = [&](size_t count) {
    EXPECT_TRUE(WaitForCondition([&] { return view->Transits().size() >= count; }));
    return view->Transits();
  };

  motion(40, 40, 0);
  motion(41, 40, 0);
  leave();
  EXPECT_EQ(transits(3), (std::vector<uint32>{B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW}));

  // With the button held the leave says nothing; the release and the next
  // leave do.
  motion(40, 40, 0);
  Button(true, SDL_BUTTON_LEFT, 40, 40);
  leave();
  motion(41, 40, SDL_BUTTON_LMASK);
  Button(false, SDL_BUTTON_LEFT, 41, 40);
  leave();
  EXPECT_EQ(transits(6), (std::vector<uint32>{B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW,
                                              B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW}));
}

// The display starts SDL only on drivers that show windows on the session's
// screen (SDL alone falls through to its offscreen driver when the server is
// slow to answer); a driver the user named is left to SDL.
TEST(SdlDisplayDriversTest, OnlyScreenDriversUnlessTheUserChose) {
  struct Case {
    const char* chosen;
    const char* x11;
    const char* wayland;
    std::vector<std::string> drivers;
  } cases[] = {
      {nullptr, ":7", nullptr, {"x11"}},
      {nullptr, nullptr, "wayland-0", {"wayland"}},
      {"", ":7", "wayland-0", {"x11", "wayland"}},
      {nullptr, "", "", {}},
      {"dummy", ":7", nullptr, {}},
      {"wayland", ":7", "wayland-0", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_private::ScreenVideoDrivers(c.chosen, c.x11, c.wayland), c.drivers)
        << (c.chosen ? c.chosen : "(none)") << " " << (c.x11 ? c.x11 : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
}
