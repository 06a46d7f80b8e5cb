// Menus open for the user, on the headless display: menu bar shortcuts,
// pop-up menus answered by script (synchronous and asynchronous Go), the
// real pop-up windows driven by injected mouse and keys (choosing, Escape,
// a click outside, sub-menus, moving along the bar), and menu fields.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppDefs.h"
#include "Application.h"
#include "EventInjector.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "MenuPrivate.h"
#include "PlatformTest.h"
#include "PopUpMenu.h"
#include "PopUpScript.h"
#include "Window.h"

namespace {

// A window that keeps the codes of the messages it gets itself.
class RecordingWindow : public BWindow {
public:
  RecordingWindow() : BWindow(BRect(100, 100, 399, 299), "Menus", B_TITLED_WINDOW, 0) {}
  void MessageReceived(BMessage* message) override {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fWhats.push_back(message->what);
    }
    BWindow::MessageReceived(message);
  }
  std::vector<uint32> Whats() {
    std::lock_guard<std::mutex> lock(fLock);
    return fWhats;
  }

private:
  std::mutex fLock;
  std::vector<uint32> fWhats;
};

BPopUpMenu* ThreeChoices() {
  auto* menu = new BPopUpMenu("choices");
  menu->AddItem(new BMenuItem("Alpha", new BMessage('alph')));
  menu->AddItem(new BMenuItem("Beta", new BMessage('beta')));
  menu->AddSeparatorItem();
  menu->AddItem(new BMenuItem("Gamma", new BMessage('gamm')));
  return menu;
}

class MenuTrackingTest : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fWindow = new RecordingWindow();
    fBar = new BMenuBar(BRect(0, 0, 299, 10), "bar");
    fFile = new BMenu("File");
    fFile->AddItem(new BMenuItem("Open", new BMessage('open'), 'o'));
    fFile->AddItem(new BMenuItem("Quit", new BMessage('quit'), 'q', B_SHIFT_KEY));
    fRecent = new BMenu("Recent");
    fRecent->AddItem(new BMenuItem("one.txt", new BMessage('rec1')));
    fFile->AddItem(fRecent);
    fBar->AddItem(fFile);
    fEdit = new BMenu("Edit");
    fEdit->AddItem(new BMenuItem("Cut", new BMessage('cut '), 'x'));
    BMenuItem* paste = new BMenuItem("Paste", new BMessage('past'), 'v');
    paste->SetEnabled(false);
    fEdit->AddItem(paste);
    fBar->AddItem(fEdit);
    fWindow->AddChild(fBar);
    fWindow->Show();
    fInput = std::make_unique<EventInjector>(fWindow);
    ASSERT_TRUE(fInput->Sync());
  }
  void TearDown() override {
    if (fWindow != nullptr && fWindow->Lock()) fWindow->Quit();
    PlatformTest::TearDown();
  }

  // Waits until the window has handled what it was sent, and what that
  // made it send itself.
  void Settle() {
    ASSERT_TRUE(fInput->Sync());
    ASSERT_TRUE(SyncLooper(fWindow));
  }
  // A key pressed with modifiers, and the code of the item it should run
  // (0: nothing runs).
  struct ShortcutCase {
    const char* key;
    uint32 modifiers;
    uint32 expected;
  };
  // Presses each key and checks what the window got from it.
  void ExpectShortcuts(std::initializer_list<ShortcutCase> cases) {
    for (const ShortcutCase& c : cases) {
      size_t before = fWindow->Whats().size();
      fInput->PressKey(c.key, c.modifiers);
      Settle();
      std::vector<uint32> whats = fWindow->Whats();
      std::vector<uint32> added(whats.begin() + before, whats.end());
      std::vector<uint32> expected;
      if (c.expected != 0) expected.push_back(c.expected);
      EXPECT_EQ(added, expected) << c.key << " " << c.modifiers;
    }
  }
  bool Got(uint32 what) {
    for (uint32 code : fWindow->Whats())
      if (code == what) return true;
    return false;
  }
  // The middle of an item in the coordinates of the window it is shown in.
  static BPoint ItemPoint(BMenu* menu, int32 index) {
    BRect frame = menu->ItemAt(index)->Frame();
    return menu->ConvertToParent(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
  }
  static bool Open(BMenu* menu) { return menu->Window() != nullptr; }
  // Whether only the test's own window is left: a closing menu's window is
  // deleted by its own thread, so asking the menu for its window then would
  // read what that thread frees; the application's list is kept locked.
  static bool MenusClosed() { return be_app->CountWindows() == 1; }

  RecordingWindow* fWindow = nullptr;
  BMenuBar* fBar = nullptr;
  BMenu* fFile = nullptr;
  BMenu* fRecent = nullptr;
  BMenu* fEdit = nullptr;
  std::unique_ptr<EventInjector> fInput;
};

TEST_F(MenuTrackingTest, ShortcutsRunTheirItems) {
  ExpectShortcuts({
      {"o", B_COMMAND_KEY, 'open'},
      {"O", B_COMMAND_KEY | B_SHIFT_KEY, 0},  // Open has no shift
      {"q", B_COMMAND_KEY, 0},                // Quit needs shift
      {"Q", B_COMMAND_KEY | B_SHIFT_KEY, 'quit'},
      {"x", B_COMMAND_KEY, 'cut '},
      {"v", B_COMMAND_KEY, 0},  // disabled
      {"o", 0, 0},              // no command key
  });
  // A disabled menu disables its items' shortcuts too.
  fWindow->Lock();
  fEdit->SetEnabled(false);
  fWindow->Unlock();
  fInput->PressKey("x", B_COMMAND_KEY);
  Settle();
  std::vector<uint32> whats = fWindow->Whats();
  EXPECT_EQ(std::count(whats.begin(), whats.end(), static_cast<uint32>('cut ')), 1);
}

// Signs that need Shift answer with or without it, and also when the
// display reports the key's own sign with Shift (Ctrl+Shift+= for "+");
// letters defined with Shift stay apart from the plain ones.
TEST_F(MenuTrackingTest, ShiftedSignShortcutsIgnoreTheirShift) {
  fWindow->Lock();
  auto* view = new BMenu("View");
  view->AddItem(new BMenuItem("Zoom In", new BMessage('zoin'), '+'));
  view->AddItem(new BMenuItem("Zoom Out", new BMessage('zout'), '-'));
  view->AddItem(new BMenuItem("Actual Size", new BMessage('zact'), '='));
  view->AddItem(new BMenuItem("Help", new BMessage('help'), '?', B_OPTION_KEY));
  view->AddItem(new BMenuItem("Undo", new BMessage('undo'), 'z'));
  view->AddItem(new BMenuItem("Redo", new BMessage('redo'), 'Z', B_SHIFT_KEY));
  fBar->AddItem(view);
  fWindow->Unlock();
  ExpectShortcuts({
      {"+", B_COMMAND_KEY, 'zoin'},
      {"+", B_COMMAND_KEY | B_SHIFT_KEY, 'zoin'},
      {"=", B_COMMAND_KEY | B_SHIFT_KEY, 'zoin'},  // the key's own sign
      {"=", B_COMMAND_KEY, 'zact'},
      {"+", B_COMMAND_KEY | B_CONTROL_KEY, 0},  // other modifiers still count
      {"-", B_COMMAND_KEY, 'zout'},
      {"-", B_COMMAND_KEY | B_SHIFT_KEY, 0},  // "-" needs no Shift; that is "_"
      {"/", B_COMMAND_KEY | B_OPTION_KEY | B_SHIFT_KEY, 'help'},
      {"?", B_COMMAND_KEY, 0},
      {"z", B_COMMAND_KEY, 'undo'},
      {"Z", B_COMMAND_KEY | B_SHIFT_KEY, 'redo'},
      {"z", B_COMMAND_KEY | B_SHIFT_KEY, 'redo'},
      {"+", 0, 0},
  });
}

TEST_F(MenuTrackingTest, ScriptAnswersSynchronousAndAsynchronousGo) {
  std::unique_ptr<BPopUpMenu> menu(ThreeChoices());
  menu->SetTargetForItems(fWindow);
  PopUpScript script;
  script.Choose("Beta");
  script.Dismiss();
  script.Choose("Gamma");

  // Synchronous without delivery: the item comes back, nothing is sent, and
  // the radio menu marks it.
  BMenuItem* chosen = menu->Go(BPoint(10, 10));
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen->Label(), "Beta");
  EXPECT_TRUE(chosen->IsMarked());
  EXPECT_EQ(menu->Go(BPoint(10, 10), true), nullptr);
  Settle();
  EXPECT_FALSE(Got('beta'));

  // Asynchronous with delivery: nothing comes back, the message goes out.
  EXPECT_EQ(menu->Go(BPoint(10, 10), true, false, true), nullptr);
  Settle();
  EXPECT_TRUE(Got('gamm'));
  EXPECT_EQ(menu->FindMarked(), menu->FindItem("Gamma"));
  EXPECT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0], "Alpha|Beta||Gamma");

  // A menu the script did not expect fails the test and closes unchosen.
  BMenuItem* unexpected = menu->ItemAt(0);
  EXPECT_NONFATAL_FAILURE(unexpected = menu->Go(BPoint(10, 10)), "unexpected menu");
  EXPECT_EQ(unexpected, nullptr);
}

TEST_F(MenuTrackingTest, PopUpWindowChoosesWithMouseAndKeys) {
  std::unique_ptr<BPopUpMenu> menu(ThreeChoices());
  menu->SetTargetForItems(fWindow);

  // Synchronous Go from another thread; the menu opens as its own window.
  std::atomic<BMenuItem*> answer{nullptr};
  std::atomic<bool> returned{false};
  std::thread user([&] {
    answer = menu->Go(BPoint(150, 150), true);
    returned = true;
  });
  ASSERT_TRUE(WaitForCondition([&] { return Open(menu.get()); }));
  BWindow* popup = menu->Window();
  EXPECT_EQ(popup->Frame().LeftTop(), BPoint(150, 150));
  EventInjector input(popup);
  popup->Lock();
  BPoint beta = ItemPoint(menu.get(), 1);
  BPoint separator = ItemPoint(menu.get(), 2);
  popup->Unlock();
  input.MouseMoved(beta);
  ASSERT_TRUE(input.Sync());
  EXPECT_EQ(menu->_Selected(), 1);
  input.Click(separator);  // a separator is no choice: the menu stays
  ASSERT_TRUE(input.Sync());
  EXPECT_FALSE(returned);
  input.Click(beta);
  ASSERT_TRUE(WaitForCondition([&] { return returned.load(); }));
  user.join();
  ASSERT_NE(answer.load(), nullptr);
  EXPECT_STREQ(answer.load()->Label(), "Beta");
  EXPECT_FALSE(Open(menu.get()));
  Settle();
  EXPECT_TRUE(Got('beta'));

  // Asynchronous: the arrow keys, which reach the program's window, move
  // the highlight past the separator; Enter chooses.
  EXPECT_EQ(menu->Go(BPoint(150, 150), true, false, true), nullptr);
  ASSERT_TRUE(WaitForCondition([&] { return Open(menu.get()); }));
  fInput->PressKey(std::string(1, B_DOWN_ARROW));
  fInput->PressKey(std::string(1, B_DOWN_ARROW));
  fInput->PressKey(std::string(1, B_DOWN_ARROW));
  ASSERT_TRUE(fInput->Sync());
  ASSERT_TRUE(WaitForCondition([&] { return menu->_Selected() == 3; }));
  fInput->PressKey(std::string(1, B_ENTER));
  ASSERT_TRUE(WaitForCondition([&] { return MenusClosed(); }));
  Settle();
  EXPECT_TRUE(Got('gamm'));
}

TEST_F(MenuTrackingTest, EscapeAndClickOutsideCloseUnchosen) {
  std::unique_ptr<BPopUpMenu> menu(ThreeChoices());
  menu->SetTargetForItems(fWindow);
  for (bool escape : {true, false}) {
    std::atomic<bool> returned{false};
    BMenuItem* answer = menu->ItemAt(0);
    std::thread user([&] {
      answer = menu->Go(BPoint(150, 150), true, true);
      returned = true;
    });
    ASSERT_TRUE(WaitForCondition([&] { return Open(menu.get()); }));
    if (escape)
      fInput->PressKey(std::string(1, B_ESCAPE));
    else
      fInput->Click(BPoint(280, 180));  // in the program's window, far from the menu
    ASSERT_TRUE(WaitForCondition([&] { return returned.load(); }));
    user.join();
    EXPECT_EQ(answer, nullptr) << escape;
    EXPECT_FALSE(Open(menu.get()));
  }
  Settle();
  EXPECT_FALSE(Got('alph') || Got('beta') || Got('gamm'));
}

TEST_F(MenuTrackingTest, MenuBarOpensMovesAlongAndChoosesFromSubmenus) {
  fWindow->Lock();
  BPoint file = ItemPoint(fBar, 0);
  BPoint edit = ItemPoint(fBar, 1);
  fWindow->Unlock();
  fInput->Click(file);
  ASSERT_TRUE(WaitForCondition([&] { return Open(fFile); }));
  EXPECT_EQ(fBar->_Selected(), 0);
  // The menu hangs below its bar item.
  BRect barItem = fWindow->ConvertToScreen(fBar->ItemAt(0)->Frame());
  EXPECT_EQ(fFile->Window()->Frame().left, barItem.left);
  EXPECT_GT(fFile->Window()->Frame().top, barItem.bottom);

  // The right arrow moves to the next menu of the bar.
  fInput->PressKey(std::string(1, B_RIGHT_ARROW));
  ASSERT_TRUE(WaitForCondition([&] { return Open(fEdit) && be_app->CountWindows() == 2; }));
  EXPECT_TRUE(WaitForCondition([&] { return fBar->_Selected() == 1; }));
  // The pointer moving over another bar item switches back.
  fInput->MouseMoved(file);
  ASSERT_TRUE(WaitForCondition([&] { return Open(fFile) && be_app->CountWindows() == 2; }));

  // Hovering "Recent" opens its sub-menu beside it; its item is chosen.
  BWindow* fileWindow = fFile->Window();
  EventInjector fileInput(fileWindow);
  fileWindow->Lock();
  BPoint recent = ItemPoint(fFile, 2);
  fileWindow->Unlock();
  fileInput.MouseMoved(recent);
  ASSERT_TRUE(WaitForCondition([&] { return Open(fRecent); }));
  EXPECT_GT(fRecent->Window()->Frame().left, fileWindow->Frame().left);
  BWindow* recentWindow = fRecent->Window();
  EventInjector recentInput(recentWindow);
  recentWindow->Lock();
  BPoint one = ItemPoint(fRecent, 0);
  recentWindow->Unlock();
  recentInput.Click(one);
  ASSERT_TRUE(WaitForCondition([&] { return MenusClosed(); }));
  Settle();
  // Items without a target send to the bar's window.
  EXPECT_TRUE(Got('rec1'));
  EXPECT_EQ(fBar->_Selected(), -1);

  // A second click on the open item closes its menu.
  fInput->Click(edit);
  ASSERT_TRUE(WaitForCondition([&] { return Open(fEdit); }));
  fInput->Click(edit);
  ASSERT_TRUE(WaitForCondition([&] { return MenusClosed(); }));
  Settle();
  EXPECT_FALSE(Got('cut '));
}

// A hover that a menu's window handles just as another thread ends the
// session (an item chosen elsewhere) opens no sub-menu that would outlive
// the session.
TEST_F(MenuTrackingTest, AHoverAsTheSessionEndsLeavesNoMenuOpen) {
  fWindow->Lock();
  BPoint file = ItemPoint(fBar, 0);
  fWindow->Unlock();
  for (int32 round = 0; round < 40; round++) {
    fInput->Click(file);
    ASSERT_TRUE(WaitForCondition([&] { return Open(fFile); })) << round;
    // Locked before the session can end: an ended session's window deletes
    // itself.
    BWindow* fileWindow = fFile->Window();
    ASSERT_TRUE(fileWindow != nullptr && fileWindow->Lock()) << round;
    std::thread ender([] { interface_private::EndMenuSession(nullptr); });
    interface_private::MenuSessionHover(fFile, 2);
    fileWindow->Unlock();
    ender.join();
    ASSERT_TRUE(WaitForCondition([&] { return MenusClosed(); })) << round;
  }
}

// The same race under a synchronous Go: a sub-menu's window made just as the
// session ends is never counted as closed without having been counted as
// open, so the waiting Go returns.
TEST_F(MenuTrackingTest, AHoverAsAWaitedSessionEndsLetsGoReturn) {
  std::unique_ptr<BPopUpMenu> menu(ThreeChoices());
  auto* more = new BMenu("More");
  more->AddItem(new BMenuItem("Delta", new BMessage('delt')));
  menu->AddItem(more);
  const int32 moreIndex = menu->IndexOf(more);
  for (int32 round = 0; round < 100; round++) {
    std::atomic<bool> returned{false};
    std::thread user([&] {
      menu->Go(BPoint(150, 150), false, true);
      returned = true;
    });
    ASSERT_TRUE(WaitForCondition([&] { return Open(menu.get()); })) << round;
    BWindow* popup = menu->Window();
    ASSERT_TRUE(popup != nullptr && popup->Lock()) << round;
    std::thread ender([] { interface_private::EndMenuSession(nullptr); });
    interface_private::MenuSessionHover(menu.get(), moreIndex);
    popup->Unlock();
    ender.join();
    if (!WaitForCondition([&] { return returned.load(); })) {
      // Go waits for ever: the test ends without it.
      user.detach();
      menu.release();
      FAIL() << "Go never returned, round " << round;
    }
    user.join();
    ASSERT_TRUE(WaitForCondition([&] { return MenusClosed(); })) << round;
  }
}

// A window closing (from its own thread or from another holding its lock)
// while the windows of its open menus still handle the pointer, sub-menus
// opening and closing under it, and the keys that move along its bar: each
// menu window lets go of its menu before the closing window frees it, and
// no thread waits for ever on another. The program's other window then
// opens and chooses from its menus as before.
TEST_F(MenuTrackingTest, AWindowClosingWhileItsMenusTrackLeavesNothingBehind) {
  for (int32 round = 0; round < 24; round++) {
    SCOPED_TRACE(round);
    auto* owner = new BWindow(BRect(100, 320, 399, 519), "Owner", B_TITLED_WINDOW, 0);
    auto* bar = new BMenuBar(BRect(0, 0, 299, 10), "bar");
    auto* file = new BMenu("File");
    file->AddItem(new BMenuItem("Open", new BMessage('open')));
    auto* recent = new BMenu("Recent");
    recent->AddItem(new BMenuItem("one.txt", new BMessage('rec1')));
    auto* older = new BMenu("Older");
    older->AddItem(new BMenuItem("two.txt", new BMessage('rec2')));
    recent->AddItem(older);
    file->AddItem(recent);
    bar->AddItem(file);
    auto* edit = new BMenu("Edit");
    edit->AddItem(new BMenuItem("Cut", new BMessage('cut ')));
    bar->AddItem(edit);
    owner->AddChild(bar);
    owner->Show();
    EventInjector ownerInput(owner);
    owner->Lock();
    BPoint title = ItemPoint(bar, 0);
    owner->Unlock();
    ownerInput.Click(title);
    ASSERT_TRUE(WaitForCondition([&] { return Open(file); }));
    BWindow* fileWindow = file->Window();
    ASSERT_TRUE(fileWindow->Lock());
    BPoint openPoint = ItemPoint(file, 0);
    BPoint recentPoint = ItemPoint(file, 1);
    fileWindow->Unlock();

    // The window closes after a number of moves and keys that changes from
    // round to round; what is posted after it closed is refused.
    EventInjector fileInput(fileWindow);
    const int32 closeAt = round % 12;
    for (int32 step = 0; step < 12; step++) {
      if (step == closeAt) {
        if (round % 2 == 0) {
          ASSERT_EQ(B_OK, owner->PostMessage(B_QUIT_REQUESTED));
        } else {
          ASSERT_TRUE(owner->Lock());
          owner->Quit();
        }
      }
      fileInput.MouseMoved(step % 3 == 2 ? openPoint : recentPoint);
      if (step % 4 == 3 && step < closeAt) {
        ownerInput.PressKey(std::string(1, step % 8 == 3 ? B_RIGHT_ARROW : B_LEFT_ARROW));
      }
    }
    ASSERT_TRUE(WaitForCondition([] { return MenusClosed(); }));
  }

  fWindow->Lock();
  BPoint file = ItemPoint(fBar, 0);
  fWindow->Unlock();
  fInput->Click(file);
  ASSERT_TRUE(WaitForCondition([&] { return Open(fFile); }));
  fInput->PressKey(std::string(1, B_DOWN_ARROW));
  fInput->PressKey(std::string(1, B_ENTER));
  ASSERT_TRUE(WaitForCondition([] { return MenusClosed(); }));
  Settle();
  EXPECT_TRUE(Got('open'));
}

TEST_F(MenuTrackingTest, MenuFieldShowsTheMarkedItem) {
  auto* menu = new BPopUpMenu("Format");
  menu->AddItem(new BMenuItem("Plain", new BMessage('plan')));
  menu->AddItem(new BMenuItem("Rich", new BMessage('rich')));
  menu->ItemAt(0)->SetMarked(true);
  auto* field = new BMenuField(BRect(10, 40, 250, 60), "field", "Format:", menu);
  fWindow->Lock();
  fWindow->AddChild(field);
  BRect box = field->ConvertToParent(field->_MenuBox());
  fWindow->Unlock();
  Settle();
  EXPECT_STREQ(field->MenuItem()->Label(), "Plain");
  EXPECT_GT(box.left, 10 + 1);  // right of the label

  {
    PopUpScript script;
    script.Choose("Rich");
    fInput->Click(BPoint(box.left + 5, box.top + 5));
    Settle();
  }
  EXPECT_TRUE(Got('rich'));
  EXPECT_STREQ(field->MenuItem()->Label(), "Rich");
  EXPECT_TRUE(menu->ItemAt(1)->IsMarked());
  EXPECT_FALSE(menu->ItemAt(0)->IsMarked());

  // The real menu opens below the box, from the keyboard too.
  fWindow->Lock();
  field->MakeFocus(true);
  fWindow->Unlock();
  fInput->PressKey(" ");
  ASSERT_TRUE(WaitForCondition([&] { return Open(menu); }));
  BRect screenBox = fWindow->ConvertToScreen(box);
  EXPECT_EQ(menu->Window()->Frame().left, screenBox.left);
  EXPECT_GT(menu->Window()->Frame().top, screenBox.bottom);
  fInput->PressKey(std::string(1, B_ESCAPE));
  ASSERT_TRUE(WaitForCondition([&] { return MenusClosed(); }));
}

}  // namespace
