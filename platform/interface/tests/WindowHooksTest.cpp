// Window shortcuts, the hooks a window gets around its menus and screen
// changes, and the workspaces it asks for.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "Display.h"
#include "DisplayWindow.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "PlatformTest.h"
#include "Window.h"

namespace {

class HookWindow : public BWindow {
public:
  explicit HookWindow(uint32 flags = 0)
      : BWindow(BRect(100, 100, 399, 299), "Hooks", B_TITLED_WINDOW, flags) {}
  void MessageReceived(BMessage* message) override {
    Note(message->what);
    BWindow::MessageReceived(message);
  }
  void MenusBeginning() override {
    Note('MB__');
    // The refresh may change the menu it precedes.
    if (menu != nullptr) menu->ItemAt(0)->SetMarked(true);
  }
  void MenusEnded() override { Note('ME__'); }
  // Asked, noted and refused, so that the window stays for the next case.
  bool QuitRequested() override {
    Note(B_QUIT_REQUESTED);
    return false;
  }
  void ScreenChanged(BRect frame, color_space mode) override {
    std::lock_guard<std::mutex> hold(lock);
    screen = frame;
    space = mode;
  }
  void Note(uint32 what) {
    std::lock_guard<std::mutex> hold(lock);
    whats.push_back(what);
  }
  std::vector<uint32> Whats() {
    std::lock_guard<std::mutex> hold(lock);
    return whats;
  }

  std::mutex lock;
  std::vector<uint32> whats;
  BMenu* menu = nullptr;
  BRect screen;
  color_space space = B_NO_COLOR_SPACE;
};

class WindowHooksTest : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fWindow = new HookWindow();
    fBar = new BMenuBar(BRect(0, 0, 299, 10), "bar");
    fWindow->menu = new BMenu("File");
    fWindow->menu->AddItem(new BMenuItem("Open", new BMessage('open'), 'O'));
    fBar->AddItem(fWindow->menu);
    fWindow->AddChild(fBar);
    fWindow->Show();
    fInput = std::make_unique<EventInjector>(fWindow);
    ASSERT_TRUE(fInput->Sync());
  }

  void TearDown() override {
    if (fWindow->Lock()) fWindow->Quit();
    PlatformTest::TearDown();
  }

  // What a key press made the window receive.
  std::vector<uint32> Press(const std::string& key, uint32 modifiers) {
    size_t before = fWindow->Whats().size();
    fInput->PressKey(key, modifiers);
    EXPECT_TRUE(fInput->Sync());
    EXPECT_TRUE(SyncLooper(fWindow));
    std::vector<uint32> whats = fWindow->Whats();
    return std::vector<uint32>(whats.begin() + before, whats.end());
  }

  HookWindow* fWindow;
  BMenuBar* fBar;
  std::unique_ptr<EventInjector> fInput;
};

TEST_F(WindowHooksTest, ShortcutsPostTheirMessageForTheirExactModifiers) {
  ASSERT_TRUE(fWindow->Lock());
  fWindow->AddShortcut('K', 0, new BMessage('plnk'));
  fWindow->AddShortcut('K', B_SHIFT_KEY, new BMessage('shfk'));
  fWindow->AddShortcut('K', B_OPTION_KEY, new BMessage('optk'));
  fWindow->AddShortcut(B_UP_ARROW, B_SHIFT_KEY, new BMessage('shup'));
  fWindow->AddShortcut(B_HOME, 0, new BMessage('home'));
  fWindow->AddShortcut(B_END, 0, new BMessage('end '));
  fWindow->AddShortcut('O', 0, new BMessage('shdw'));  // the menu item comes first
  fWindow->Unlock();
  const struct {
    std::string key;
    uint32 modifiers;
    uint32 expected;  // 0: nothing
  } cases[] = {
      {"k", B_COMMAND_KEY, 'plnk'},
      {"K", B_COMMAND_KEY | B_SHIFT_KEY, 'shfk'},
      {"k", B_COMMAND_KEY | B_OPTION_KEY, 'optk'},
      {"k", B_COMMAND_KEY | B_CONTROL_KEY, 0},
      {"k", 0, 0},
      {std::string(1, B_UP_ARROW), B_COMMAND_KEY | B_SHIFT_KEY, 'shup'},
      {std::string(1, B_UP_ARROW), B_COMMAND_KEY, 0},
      {std::string(1, B_HOME), B_COMMAND_KEY, 'home'},
      {std::string(1, B_END), B_COMMAND_KEY, 'end '},
      {"o", B_COMMAND_KEY, 'open'},
  };
  for (const auto& c : cases) {
    std::vector<uint32> expected;
    if (c.expected != 0) expected.push_back(c.expected);
    EXPECT_EQ(expected, Press(c.key, c.modifiers)) << c.key << " " << c.modifiers;
  }

  // A second shortcut of the same key replaces the first; a removed one is
  // gone.
  ASSERT_TRUE(fWindow->Lock());
  fWindow->AddShortcut('k', 0, new BMessage('new '));
  fWindow->RemoveShortcut(B_HOME, 0);
  EXPECT_FALSE(fWindow->HasShortcut(B_HOME, 0));
  EXPECT_TRUE(fWindow->HasShortcut('k', B_COMMAND_KEY));
  fWindow->Unlock();
  EXPECT_EQ(std::vector<uint32>{'new '}, Press("k", B_COMMAND_KEY));
  EXPECT_TRUE(Press(std::string(1, B_HOME), B_COMMAND_KEY).empty());
}

// Ctrl+W that nothing else took asks an ordinary closable window to quit,
// as its close box does; a menu item of W comes first, and a window not
// closable or not ordinary is left alone.
TEST_F(WindowHooksTest, CtrlWAsksAClosableWindowToQuit) {
  const std::vector<uint32> asked{B_QUIT_REQUESTED};
  const std::vector<uint32> nothing;
  EXPECT_EQ(asked, Press("w", B_COMMAND_KEY));
  EXPECT_EQ(nothing, Press("w", 0));
  EXPECT_EQ(nothing, Press("W", B_COMMAND_KEY | B_SHIFT_KEY));
  EXPECT_EQ(nothing, Press("w", B_COMMAND_KEY | B_OPTION_KEY));

  ASSERT_TRUE(fWindow->Lock());
  fWindow->SetFeel(B_FLOATING_APP_WINDOW_FEEL);
  fWindow->Unlock();
  EXPECT_EQ(nothing, Press("w", B_COMMAND_KEY)) << "a floating window";
  ASSERT_TRUE(fWindow->Lock());
  fWindow->SetFeel(B_NORMAL_WINDOW_FEEL);
  fWindow->menu->AddItem(new BMenuItem("Close", new BMessage('clos'), 'W'));
  fWindow->Unlock();
  EXPECT_EQ(std::vector<uint32>{'clos'}, Press("w", B_COMMAND_KEY)) << "a menu item of W";

  auto* fixed = new HookWindow(B_NOT_CLOSABLE);
  fixed->Show();
  EventInjector input(fixed);
  ASSERT_TRUE(input.Sync());
  input.PressKey("w", B_COMMAND_KEY);
  EXPECT_TRUE(input.Sync());
  EXPECT_TRUE(SyncLooper(fixed));
  EXPECT_EQ(nothing, fixed->Whats()) << "a window not closable";
  if (fixed->Lock()) fixed->Quit();
}

// A sign typed with Shift ("+", "?") answers with or without the Shift it
// needs, and as the key's own sign with Shift ("=" for "+"), as menu
// shortcuts do; other modifiers still count, and "=" stays apart.
TEST_F(WindowHooksTest, ShortcutsOfShiftedSignsIgnoreTheirShift) {
  ASSERT_TRUE(fWindow->Lock());
  fWindow->AddShortcut('+', 0, new BMessage('plus'));
  fWindow->AddShortcut('=', 0, new BMessage('eqls'));
  fWindow->AddShortcut('?', B_OPTION_KEY, new BMessage('help'));
  fWindow->Unlock();
  const struct {
    const char* key;
    uint32 modifiers;
    uint32 expected;  // 0: nothing
  } cases[] = {
      {"+", B_COMMAND_KEY, 'plus'},
      {"+", B_COMMAND_KEY | B_SHIFT_KEY, 'plus'},
      {"=", B_COMMAND_KEY | B_SHIFT_KEY, 'plus'},
      {"=", B_COMMAND_KEY, 'eqls'},
      {"+", B_COMMAND_KEY | B_CONTROL_KEY, 0},
      {"/", B_COMMAND_KEY | B_SHIFT_KEY | B_OPTION_KEY, 'help'},
      {"?", B_COMMAND_KEY | B_OPTION_KEY, 'help'},
      {"?", B_COMMAND_KEY, 0},
      {"/", B_COMMAND_KEY | B_OPTION_KEY, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint32> expected;
    if (c.expected != 0) expected.push_back(c.expected);
    EXPECT_EQ(expected, Press(c.key, c.modifiers)) << c.key << " " << c.modifiers;
  }
}

TEST_F(WindowHooksTest, MenusBeginningRunsBeforeTheBarOpensAndMenusEndedAfter) {
  ASSERT_TRUE(fWindow->Lock());
  BRect item = fBar->ItemAt(0)->Frame();
  fWindow->Unlock();
  fInput->Click(BPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2));
  ASSERT_TRUE(WaitForCondition([&] { return fWindow->menu->Window() != nullptr; }));
  EXPECT_TRUE(fWindow->menu->ItemAt(0)->IsMarked());
  std::vector<uint32> whats = fWindow->Whats();
  ASSERT_FALSE(whats.empty());
  EXPECT_EQ(uint32('MB__'), whats.front());
  fInput->PressKey(std::string(1, B_ESCAPE));
  ASSERT_TRUE(WaitForCondition([&] { return fWindow->menu->Window() == nullptr; }));
  ASSERT_TRUE(WaitForCondition([&] {
    std::vector<uint32> now = fWindow->Whats();
    return !now.empty() && now.back() == uint32('ME__');
  }));
  // An item chosen from the bar: the menus have ended (its title is no
  // longer drawn pressed) before the item's message arrives.
  fInput->Click(BPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2));
  ASSERT_TRUE(WaitForCondition([&] { return fWindow->menu->Window() != nullptr; }));
  BWindow* menuWindow = fWindow->menu->Window();
  // The click on the bar goes to another window than the click in the
  // menu: the bar's window takes its release, and the menu's window lays
  // its items out, before the menu is clicked.
  ASSERT_TRUE(fInput->Sync());
  ASSERT_TRUE(SyncLooper(menuWindow));
  EventInjector menuInput(menuWindow);
  ASSERT_TRUE(menuWindow->Lock());
  BRect open = fWindow->menu->ItemAt(0)->Frame();
  menuWindow->Unlock();
  menuInput.Click(BPoint((open.left + open.right) / 2, (open.top + open.bottom) / 2));
  ASSERT_TRUE(WaitForCondition([&] {
    std::vector<uint32> now = fWindow->Whats();
    return !now.empty() && now.back() == uint32('open');
  }));
  std::vector<uint32> chosen = fWindow->Whats();
  ASSERT_GE(chosen.size(), 2u);
  EXPECT_EQ(uint32('ME__'), chosen[chosen.size() - 2]);
  // A shortcut runs its item without a refresh.
  size_t refreshes = 0;
  for (uint32 what : Press("o", B_COMMAND_KEY)) refreshes += what == uint32('MB__');
  EXPECT_EQ(0u, refreshes);
}

TEST_F(WindowHooksTest, ScreenChangeReachesTheHook) {
  BMessage change(B_SCREEN_CHANGED);
  change.AddRect("frame", BRect(0, 0, 1279, 1023));
  change.AddInt32("mode", B_CMAP8);
  fWindow->PostMessage(&change);
  ASSERT_TRUE(SyncLooper(fWindow));
  std::lock_guard<std::mutex> hold(fWindow->lock);
  EXPECT_EQ(BRect(0, 0, 1279, 1023), fWindow->screen);
  EXPECT_EQ(B_CMAP8, fWindow->space);
}

TEST_F(WindowHooksTest, MinimizeReachesTheDisplayAndTheUsersOwnComesBack) {
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_FALSE(fWindow->IsMinimized());
  fWindow->Minimize(true);
  EXPECT_TRUE(fWindow->IsMinimized());
  EXPECT_TRUE(fWindow->_DisplayWindow()->Minimized());
  fWindow->Minimize(false);
  EXPECT_FALSE(fWindow->IsMinimized());
  EXPECT_FALSE(fWindow->_DisplayWindow()->Minimized());
  fWindow->Unlock();

  // The user minimised the window: the hook learns it, the display is not
  // told again what it reported.
  BMessage minimized(B_MINIMIZE);
  minimized.AddBool("minimize", true);
  fWindow->PostMessage(&minimized);
  ASSERT_TRUE(SyncLooper(fWindow));
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_TRUE(fWindow->IsMinimized());
  EXPECT_FALSE(fWindow->_DisplayWindow()->Minimized());
  // Undoing a minimisation (a window coming forward) reaches the display.
  fWindow->Minimize(false);
  EXPECT_FALSE(fWindow->IsMinimized());
  fWindow->Unlock();
}

TEST_F(WindowHooksTest, WorkspacesKeepTheMaskGiven) {
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_EQ(uint32(B_CURRENT_WORKSPACE), fWindow->Workspaces());
  fWindow->SetWorkspaces(5);
  EXPECT_EQ(5u, fWindow->Workspaces());
  fWindow->SetWorkspaces(B_ALL_WORKSPACES);
  EXPECT_EQ(uint32(B_ALL_WORKSPACES), fWindow->Workspaces());
  EXPECT_FALSE(fWindow->IsHidden());
  fWindow->Unlock();
}

TEST_F(WindowHooksTest, LookChangesReachTheDisplayAndUnknownOnesAreRefused) {
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_EQ(B_TITLED_WINDOW_LOOK, fWindow->Look());
  EXPECT_EQ(B_OK, fWindow->SetLook(B_BORDERED_WINDOW_LOOK));
  EXPECT_EQ(B_BORDERED_WINDOW_LOOK, fWindow->Look());
  EXPECT_EQ(int32(B_BORDERED_WINDOW_LOOK), fWindow->_DisplayWindow()->Look());
  EXPECT_EQ(B_OK, fWindow->SetLook(B_NO_BORDER_WINDOW_LOOK));
  EXPECT_EQ(int32(B_NO_BORDER_WINDOW_LOOK), fWindow->_DisplayWindow()->Look());
  EXPECT_EQ(B_BAD_VALUE, fWindow->SetLook(static_cast<window_look>(99)));
  EXPECT_EQ(B_NO_BORDER_WINDOW_LOOK, fWindow->Look());
  fWindow->Unlock();
}

// A window whose zoom hook keeps its frame (a floating panel) and records
// what it was asked.
class KeptFrameWindow : public BWindow {
public:
  KeptFrameWindow()
      : BWindow(BRect(10, 10, 109, 59), "Kept", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0) {}
  using BWindow::Zoom;
  void Zoom(BPoint origin, float width, float height) override {
    asked = BRect(origin.x, origin.y, origin.x + width, origin.y + height);
  }
  BRect asked;
};

TEST_F(WindowHooksTest, ZoomGrowsToTheLimitsOnScreenAndGoesBack) {
  ASSERT_TRUE(fWindow->Lock());
  const BRect before = fWindow->Frame();
  fWindow->SetSizeLimits(50, 600, 50, 10000);
  // The user's zoom request: as wide as the limits allow, as high as the
  // screen less the window manager's frame.
  fWindow->Unlock();
  BMessage zoom(B_ZOOM);
  fWindow->PostMessage(&zoom);
  ASSERT_TRUE(SyncLooper(fWindow));
  ASSERT_TRUE(fWindow->Lock());
  const BRect screen = Display::Current()->ScreenFrame();
  EXPECT_EQ(BRect(screen.left + 5, screen.top + 24, screen.left + 5 + 600, screen.bottom - 5),
            fWindow->Frame());
  // Zooming a zoomed window brings its old frame back; a third zoom grows
  // it again.
  fWindow->Zoom();
  EXPECT_EQ(before, fWindow->Frame());
  fWindow->Zoom();
  EXPECT_EQ(600.0f, fWindow->Frame().Width());
  fWindow->Unlock();

  // A window that is not zoomable keeps its frame.
  BWindow* fixed = new BWindow(BRect(20, 20, 119, 69), "Fixed", B_TITLED_WINDOW, B_NOT_ZOOMABLE);
  ASSERT_TRUE(fixed->Lock());
  fixed->Zoom();
  EXPECT_EQ(BRect(20, 20, 119, 69), fixed->Frame());
  fixed->Quit();

  // An overriding hook is asked with the frame worked out and keeps its
  // own; a borderless window's zoomed frame is the whole screen.
  KeptFrameWindow* kept = new KeptFrameWindow();
  ASSERT_TRUE(kept->Lock());
  kept->Zoom();
  EXPECT_EQ(BRect(10, 10, 109, 59), kept->Frame());
  EXPECT_EQ(screen, kept->asked);
  kept->Quit();
}

}  // namespace
