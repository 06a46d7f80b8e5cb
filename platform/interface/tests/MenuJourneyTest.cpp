// Menus driven as a person drives them, through the display, around the
// life of the windows they belong to: a window that closes while one of its
// menus is open (a program closing it on a message or a timer) takes the
// menu with it, and the program's other windows go on as before; a menu
// field takes a choice in its own window's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppDefs.h"
#include "Display.h"
#include "Application.h"
#include "Journey.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "PopUpMenu.h"
#include "Screen.h"
#include "SdlDisplay.h"
#include "View.h"
#include "Window.h"
#include "XSession.h"

namespace {

const uint32 kUndo = 'undo';
const uint32 kBold = 'bold';

// Pops up a menu of its own where it is pressed, without waiting for the
// choice, and deletes the menu with itself, as a document view's context
// menu does.
class PopUpPad : public BView {
public:
  explicit PopUpPad(BRect frame)
      : BView(frame, "pad", B_FOLLOW_NONE, B_WILL_DRAW),
        fMenu(new BPopUpMenu("Actions", false, false)) {
    fMenu->AddItem(new BMenuItem("Cut", new BMessage('cut ')));
    fMenu->AddItem(new BMenuItem("Copy", new BMessage('copy')));
    auto* more = new BMenu("More");
    more->AddItem(new BMenuItem("Select All", new BMessage('sall')));
    fMenu->AddItem(more);
  }
  ~PopUpPad() override { delete fMenu; }

  void MouseDown(BPoint where) override { fMenu->Go(ConvertToScreen(where), true, true, true); }

  BPopUpMenu* fMenu;
};

// Keeps the keys it is given, to show where the keys went.
class KeyPad : public BView {
public:
  explicit KeyPad(BRect frame) : BView(frame, "keys", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE) {}
  void MouseDown(BPoint) override { MakeFocus(true); }
  void KeyDown(const char* bytes, int32) override {
    std::lock_guard<std::mutex> guard(fLock);
    fTyped += bytes;
  }
  std::string Typed() {
    std::lock_guard<std::mutex> guard(fLock);
    return fTyped;
  }

private:
  std::mutex fLock;
  std::string fTyped;
};

// A window whose menus open from its bar (with a sub-menu), from a menu
// field and from a view's pop-up, all of them owned by its views.
class OwnerWindow : public BWindow {
public:
  OwnerWindow(const char* title, BRect frame, window_look look = B_TITLED_WINDOW_LOOK,
              window_feel feel = B_NORMAL_WINDOW_FEEL)
      : BWindow(frame, title, look, feel, 0) {
    auto* bar = new BMenuBar(BRect(0, 0, frame.Width(), 10), "bar");
    auto* edit = new BMenu("Edit");
    edit->AddItem(new BMenuItem("Undo", new BMessage(kUndo), 'z'));
    auto* format = new BMenu("Format");
    format->AddItem(new BMenuItem("Bold", new BMessage(kBold)));
    edit->AddItem(format);
    bar->AddItem(edit);
    AddChild(bar);
    auto* sizes = new BPopUpMenu("Size");
    sizes->AddItem(new BMenuItem("Small", new BMessage('smal')));
    sizes->AddItem(new BMenuItem("Large", new BMessage('larg')));
    sizes->ItemAt(0)->SetMarked(true);
    fField = new BMenuField(BRect(10, 30, 200, 50), "size", "Size:", sizes);
    AddChild(fField);
    fPad = new PopUpPad(BRect(10, 60, 140, 150));
    AddChild(fPad);
    fKeys = new KeyPad(BRect(150, 60, 280, 150));
    AddChild(fKeys);
  }

  void MessageReceived(BMessage* message) override {
    if (message->what == kUndo || message->what == kBold) {
      std::lock_guard<std::mutex> guard(fLock);
      fCommands.push_back(message->what);
      return;
    }
    BWindow::MessageReceived(message);
  }

  std::vector<uint32> Commands() {
    std::lock_guard<std::mutex> guard(fLock);
    return fCommands;
  }

  BMenuField* fField;
  PopUpPad* fPad;
  KeyPad* fKeys;

private:
  std::mutex fLock;
  std::vector<uint32> fCommands;
};

// Counts the choices made in a menu whose items it is the target of, for a
// thread that waits for a choice while it holds another window's lock.
class ChoiceWatch : public BLooper {
public:
  ChoiceWatch() : BLooper("choice watch") {}

  void MessageReceived(BMessage*) override {
    {
      std::lock_guard<std::mutex> guard(fLock);
      fChoices++;
    }
    fChanged.notify_all();
  }

  // Until `count` choices were made in all; false when none came in time.
  bool WaitForChoices(int32 count) {
    std::unique_lock<std::mutex> lock(fLock);
    return fChanged.wait_for(lock, std::chrono::microseconds(bigtime_t{Journey::kLimit}),
                             [&] { return fChoices >= count; });
  }

private:
  std::mutex fLock;
  std::condition_variable fChanged;
  int32 fChoices = 0;
};

class MenuJourneyTest : public PlatformTest {
protected:
  void SetUp() override {
    fJourney = std::make_unique<Journey>();
    PlatformTest::SetUp();
  }

  void TearDown() override {
    if (fKept != nullptr && fKept->Lock()) fKept->Quit();
    PlatformTest::TearDown();
    fJourney.reset();
  }

  std::unique_ptr<Journey> fJourney;
  OwnerWindow* fKept = nullptr;
};

}  // namespace

// The program closes a window (from the window's own thread, as on a
// message or a timer, or from another thread holding its lock) while the
// user has one of its menus open: the menus' windows go with it, nothing is
// read after the window freed its menus, and the other window takes the
// user's clicks, keys and menus as before.
TEST_F(MenuJourneyTest, AWindowClosedWithAMenuOpenTakesItsMenusAlong) {
  Journey& user = *fJourney;
  fKept = new OwnerWindow("Kept", BRect(420, 80, 719, 279));
  fKept->Show();
  ASSERT_EQ(fKept, user.Window("Kept"));

  struct Case {
    const char* what;
    std::function<::testing::AssertionResult(OwnerWindow*)> open;
    bool fromItsThread;
  };
  const std::vector<Case> cases = {
      {"a menu of the bar", [&](OwnerWindow* w) { return user.OpenMenu(w, {"Edit"}); }, true},
      {"a sub-menu of the bar",
       [&](OwnerWindow* w) { return user.OpenMenu(w, {"Edit", "Format"}); }, false},
      {"a menu field's menu",
       [&](OwnerWindow* w) {
         BRect box = user.Read(w, [&] { return w->fField->_MenuBox(); });
         return user.Click(w->fField, box.LeftTop() + BPoint(6, 6));
       },
       true},
      {"a view's pop-up menu",
       [&](OwnerWindow* w) { return user.Click(w->fPad, BPoint(20, 20)); }, false},
  };
  std::vector<uint32> chosen;
  std::string typed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* closing = new OwnerWindow("Closing", BRect(60, 80, 359, 279));
    closing->Show();
    ASSERT_EQ(closing, user.Window("Closing"));
    ASSERT_TRUE(c.open(closing));
    ASSERT_TRUE(user.WaitFor([] { return be_app->CountWindows() > 2; }, "a menu open"));

    if (c.fromItsThread) {
      ASSERT_EQ(B_OK, closing->PostMessage(B_QUIT_REQUESTED));
    } else {
      ASSERT_TRUE(closing->Lock());
      closing->Quit();
    }
    ASSERT_TRUE(user.WindowGone("Closing"));
    ASSERT_TRUE(user.WaitFor([] { return be_app->CountWindows() == 1; }, "the menus closed"));

    // The other window hears the user: a press, keys, and its own menus.
    ASSERT_TRUE(user.Click(fKept->fKeys, BPoint(20, 20)));
    ASSERT_TRUE(user.MoveTo(fKept->fKeys, BPoint(60, 40)));
    ASSERT_TRUE(user.Press('k'));
    ASSERT_TRUE(user.ChooseMenu(fKept, {"Edit", "Format", "Bold"}));
    ASSERT_TRUE(user.Press(B_ESCAPE));
    chosen.push_back(kBold);
    typed += "k\x1b";
    EXPECT_EQ(chosen, fKept->Commands());
    EXPECT_EQ(typed, fKept->fKeys->Typed());
    EXPECT_EQ((std::vector<BWindow*>{fKept}), user.Stacking());
  }
}

// The program hides a window while the user has one of its menus open:
// the menus close with it, where they stayed on the screen over nothing,
// and the other window takes the user's menus as before.
TEST_F(MenuJourneyTest, AWindowHiddenWithAMenuOpenClosesItsMenus) {
  Journey& user = *fJourney;
  fKept = new OwnerWindow("Kept", BRect(420, 80, 719, 279));
  fKept->Show();
  ASSERT_EQ(fKept, user.Window("Kept"));
  auto* hiding = new OwnerWindow("Hiding", BRect(60, 80, 359, 279));
  hiding->Show();
  ASSERT_EQ(hiding, user.Window("Hiding"));

  const struct {
    const char* what;
    std::function<::testing::AssertionResult()> open;
  } cases[] = {
      {"a menu of the bar", [&] { return user.OpenMenu(hiding, {"Edit", "Format"}); }},
      {"a menu field's menu",
       [&] {
         BRect box = user.Read(hiding, [&] { return hiding->fField->_MenuBox(); });
         return user.Click(hiding->fField, box.LeftTop() + BPoint(6, 6));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.open());
    ASSERT_TRUE(user.WaitFor([] { return be_app->CountWindows() > 2; }, "a menu open"));
    ASSERT_TRUE(hiding->Lock());
    hiding->Hide();
    hiding->Unlock();
    ASSERT_TRUE(user.WindowGone("Hiding"));
    EXPECT_TRUE(user.WaitFor([] { return be_app->CountWindows() == 2; }, "the menus closed"))
        << "the hidden window's menus stayed open";
    ASSERT_TRUE(user.ChooseMenu(fKept, {"Edit", "Format", "Bold"}));
    ASSERT_TRUE(hiding->Lock());
    hiding->Show();
    hiding->Unlock();
    ASSERT_EQ(hiding, user.Window("Hiding"));
  }
  EXPECT_EQ((std::vector<uint32>{kBold, kBold}), fKept->Commands());
  if (hiding->Lock()) hiding->Quit();
}

// A press on a menu's item dragged into its sub-menu lights the sub-menu's
// item under the pointer as it goes, and the release there chooses it, as a
// press on the bar dragged through the menus does: the menu pressed keeps
// the pointer until the release, and hands what happens over another menu
// of the session to that menu.
static void ExpectADragIntoASubMenuToLightAndChoose(Journey& user, OwnerWindow*& kept) {
  // The fixture quits the window.
  OwnerWindow* window = kept = new OwnerWindow("Kept", BRect(420, 80, 719, 279));
  window->Show();
  ASSERT_EQ(window, user.Window("Kept"));
  ASSERT_TRUE(user.OpenMenu(window, {"Edit"}));
  BMenuItem* format = user.MenuItem(window, {"Edit", "Format"});
  BMenuItem* bold = user.MenuItem(window, {"Edit", "Format", "Bold"});
  ASSERT_NE(nullptr, format);
  ASSERT_NE(nullptr, bold);
  auto centre = [&](BMenuItem* item) {
    BMenu* menu = item->Menu();
    return user.Read(menu->Window(), [&] {
      const BRect frame = item->Frame();
      return menu->ConvertToScreen(
          BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
    });
  };
  // Lit as the menu says and as the screen shows it: the colour shown at
  // the item's left end, inside the item and clear of its label.
  auto lit = [&](BMenuItem* item) {
    return user.Read(item->Menu()->Window(), [&] { return item->IsSelected(); });
  };
  auto shown = [&](BMenuItem* item) {
    BMenu* menu = item->Menu();
    BWindow* shownIn = menu->Window();
    const BPoint at = user.Read(shownIn, [&] {
      const BRect frame = item->Frame();
      return menu->ConvertToScreen(BPoint(frame.left + 2, (frame.top + frame.bottom) / 2)) -
             shownIn->Frame().LeftTop();
    });
    std::unique_ptr<BBitmap> pixels = user.Shown(shownIn);
    return pixels ? PixelProbe::BitmapPixel(pixels.get(), int32(at.x), int32(at.y)) : rgb_color{};
  };
  const BPoint from = centre(format);
  ASSERT_TRUE(user.ButtonDownAt(from));
  ASSERT_TRUE(user.WaitFor([&] { return bold->Menu()->Window() != nullptr; }, "Format open"));
  const BPoint to = centre(bold);
  EXPECT_FALSE(lit(bold));
  const rgb_color unlit = shown(bold);
  for (float part : {0.25f, 0.5f, 0.75f, 1.0f})
    ASSERT_TRUE(user.MoveToAt(from + BPoint((to.x - from.x) * part, (to.y - from.y) * part)));
  EXPECT_TRUE(lit(bold));
  EXPECT_TRUE(lit(format));
  EXPECT_FALSE(PixelProbe::SameColor(unlit, shown(bold)));
  EXPECT_TRUE(PixelProbe::SameColor(shown(format), shown(bold)));
  EXPECT_TRUE(window->Commands().empty());
  ASSERT_TRUE(user.ButtonUpAt(to));
  ASSERT_TRUE(user.WaitFor([&] { return window->Commands() == std::vector<uint32>{kBold}; },
                           "Bold chosen"));
  EXPECT_EQ((std::vector<BWindow*>{window}), user.Stacking());
}

TEST_F(MenuJourneyTest, APressInAMenuDraggedIntoItsSubMenuLightsAndChoosesTheItemThere) {
  ExpectADragIntoASubMenuToLightAndChoose(*fJourney, fKept);
}

// The same through a real X server with a window manager, on the SDL
// display.
class MenuJourneyOnXTest : public OnXSession<MenuJourneyTest> {
protected:
  void TearDown() override {
    if (fJourney) MenuJourneyTest::TearDown();
  }
};

TEST_F(MenuJourneyOnXTest, APressInAMenuDraggedIntoItsSubMenuLightsAndChoosesTheItemThere) {
  ExpectADragIntoASubMenuToLightAndChoose(*fJourney, fKept);
}

// The user chooses items of a menu field while its window is busy with the
// field (a thread holding the window's lock reads the box's label, as the
// window's drawing does): the label changes only once the window is free
// again, in its own thread, and then shows the item chosen. A short and a
// long label take turns, and an item already marked is chosen again.
TEST_F(MenuJourneyTest, AMenuFieldTakesAChoiceInItsOwnWindow) {
  Journey& user = *fJourney;
  auto* watch = new ChoiceWatch();
  watch->Run();
  struct Quit {
    BLooper* looper;
    ~Quit() {
      if (looper->Lock()) looper->Quit();
    }
  } quitWatch{watch};
  fKept = new OwnerWindow("Field", BRect(60, 80, 359, 279));
  BMenuField* field = fKept->fField;
  BMenu* menu = field->Menu();
  const char* const kLong = "Larger than any page it could be printed on";
  fKept->Lock();
  menu->AddItem(new BMenuItem(kLong, new BMessage('lrgr')));
  menu->SetTargetForItems(BMessenger(watch));
  fKept->Unlock();
  fKept->Show();
  ASSERT_EQ(fKept, user.Window("Field"));

  int32 choices = 0;
  for (const std::string chosen : {"Large", kLong, "Small", "Small", kLong}) {
    SCOPED_TRACE(chosen);
    const std::string shown = user.Read(fKept, [&] { return std::string(field->MenuItem()->Label()); });
    BRect box = user.Read(fKept, [&] { return field->_MenuBox(); });
    ASSERT_TRUE(user.Click(field, box.LeftTop() + BPoint(6, 6)));
    ASSERT_TRUE(user.WaitFor([] { return be_app->CountWindows() == 2; }, "the field's menu open"));
    BWindow* menuWindow = menu->Window();
    ASSERT_NE(nullptr, menuWindow);
    BPoint middle = user.Read(menuWindow, [&] {
      BRect frame = menu->FindItem(chosen.c_str())->Frame();
      return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    });

    // The field's window stays locked from before the click until the
    // chosen item's message was sent, which ends the choice.
    std::promise<void> locked;
    std::string during;
    bool chose = false;
    std::thread reader([&] {
      if (fKept->LockWithTimeout(Journey::kLimit) != B_OK) {
        locked.set_value();
        return;
      }
      locked.set_value();
      chose = watch->WaitForChoices(choices + 1);
      during = field->MenuItem()->Label();
      fKept->Unlock();
    });
    locked.get_future().wait();
    ::testing::AssertionResult clicked = user.Click(menu, middle);
    reader.join();
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(chose) << "no choice was made";
    choices++;
    EXPECT_EQ(shown, during) << "the label changed while the field's window was locked";
    EXPECT_EQ(chosen, user.Read(fKept, [&] { return std::string(field->MenuItem()->Label()); }));
    EXPECT_EQ(1, user.Read(fKept, [&] {
      int32 marked = 0;
      for (int32 i = 0; i < menu->CountItems(); i++) marked += menu->ItemAt(i)->IsMarked() ? 1 : 0;
      return marked;
    }));
    ASSERT_TRUE(user.WaitFor([] { return be_app->CountWindows() == 1; }, "the menu closed"));
  }
}

// A window that grows past the screen's edge is moved back onto the screen
// by the window manager: the window then knows where it stands, so a menu
// field's menu opens under the field on the screen, and the click on its
// item chooses that item. A titled window grown to the right and a
// borderless floating one (a panel) grown down, ten times each, as the
// window manager's move that keeps it on the screen can come at any moment
// after the window took its new size.
// A panel moved and shown while the display's thread is busy, as a panel
// the program places at start-up is on a loaded machine: the X server's
// notice of the move, sent while the window stood on the screen's own
// window, is read once the window manager has framed it. The panel knows
// where the screen shows it, so its menus open under their field, and a
// change of its size limits or of its size leaves it there.
TEST_F(MenuJourneyOnXTest, APanelMovedAsItIsShownKnowsWhereTheScreenShowsIt) {
  Journey& user = *fJourney;
  auto* sdl = dynamic_cast<SdlDisplay*>(Display::Current());
  ASSERT_NE(nullptr, sdl);
  for (int round = 0; round < 5; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    const BPoint asked(300 + 20 * round, 200 + 10 * round);
    fKept = new OwnerWindow("Placed", BRect(100, 100, 299, 249), B_NO_BORDER_WINDOW_LOOK,
                            B_FLOATING_APP_WINDOW_FEEL);
    // The display's thread waits while the move and the show are asked
    // for, then makes both in one turn.
    std::promise<void> asking;
    std::shared_future<void> asked_for = asking.get_future().share();
    sdl->Post([asked_for] { asked_for.wait(); });
    fKept->MoveTo(asked);
    fKept->Show();
    asking.set_value();
    ASSERT_EQ(fKept, user.Window("Placed"));
    ASSERT_TRUE(user.Settle());
    const BPoint known = user.Read(fKept, [&] { return fKept->Frame().LeftTop(); });
    EXPECT_EQ(user.ScreenFrame(fKept).LeftTop(), known)
        << "the panel believes itself at (" << known.x << ", " << known.y << ")";
    ASSERT_TRUE(user.Read(fKept, [&] {
      fKept->SetSizeLimits(50, 500 + round, 50, 500);
      return true;
    }));
    ASSERT_TRUE(user.Settle());
    const BPoint limited = user.ScreenFrame(fKept).LeftTop();
    EXPECT_EQ(asked, limited) << "the panel stands at (" << limited.x << ", " << limited.y
                              << ") once its size limits changed";
    ASSERT_TRUE(user.Read(fKept, [&] {
      fKept->ResizeBy(0, 20);
      return true;
    }));
    ASSERT_TRUE(user.Settle());
    const BRect shown = user.ScreenFrame(fKept);
    EXPECT_EQ(asked, shown.LeftTop()) << "the panel stands at (" << shown.left << ", "
                                      << shown.top << ") once grown";
    ASSERT_TRUE(fKept->Lock());
    fKept->Quit();
    fKept = nullptr;
  }
}

// A panel that is resized and moved, then moved again while the window
// manager's report of the first move is on its way, as one that keeps its
// right edge at the screen's is: the late report is of a place the panel
// has left, and the panel goes on knowing where it stands (it believed
// itself at the first place, and opened its menus there).
TEST_F(MenuJourneyOnXTest, APanelMovedAgainBeforeTheReportOfItsMoveKnowsWhereItStands) {
  Journey& user = *fJourney;
  auto* sdl = dynamic_cast<SdlDisplay*>(Display::Current());
  ASSERT_NE(nullptr, sdl);
  fKept = new OwnerWindow("Moving", BRect(100, 100, 299, 249), B_NO_BORDER_WINDOW_LOOK,
                          B_FLOATING_APP_WINDOW_FEEL);
  // Moved and shown while the display's thread is busy, as the panel above.
  std::promise<void> asking;
  std::shared_future<void> asked_for = asking.get_future().share();
  sdl->Post([asked_for] { asked_for.wait(); });
  fKept->MoveTo(300, 200);
  fKept->Show();
  asking.set_value();
  ASSERT_EQ(fKept, user.Window("Moving"));
  ASSERT_TRUE(user.Settle());
  for (int round = 0; round < 5; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    const BPoint first(400 + 10 * round, 250);
    const BPoint then(370 + 10 * round, 250);
    // The panel's thread is held while the display reads the report of
    // the first move, so the report reaches the panel after its second.
    ASSERT_TRUE(fKept->Lock());
    fKept->ResizeBy(round % 2 == 0 ? 20 : -20, 0);
    fKept->MoveTo(first);
    const bigtime_t end = system_time() + Journey::kLimit;
    while (user.ScreenFrame(fKept).LeftTop() != first && system_time() < end) snooze(2000);
    const bool moved = user.ScreenFrame(fKept).LeftTop() == first;
    // Once the display has run a command posted after the server moved
    // the panel, the server's notice of it waits in the display's queue
    // before anything asked later.
    std::promise<void> ran;
    sdl->Post([&ran] { ran.set_value(); });
    ran.get_future().wait();
    fKept->MoveTo(then);
    fKept->Unlock();
    ASSERT_TRUE(moved) << "the window manager did not move the panel";
    ASSERT_TRUE(user.Settle());
    const BRect shown = user.ScreenFrame(fKept);
    const BPoint known = user.Read(fKept, [&] { return fKept->Frame().LeftTop(); });
    EXPECT_EQ(then, shown.LeftTop())
        << "the panel stands at (" << shown.left << ", " << shown.top << ")";
    EXPECT_EQ(then, known) << "the panel believes itself at (" << known.x << ", " << known.y << ")";
  }
}

TEST_F(MenuJourneyOnXTest, AWindowMovedBackOntoTheScreenOpensItsMenusUnderTheirField) {
  Journey& user = *fJourney;
  const struct {
    const char* what;
    window_look look;
    window_feel feel;
    BRect frame;
    BPoint grown;
  } cases[] = {
      {"a titled window grown to the right", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
       BRect(700, 100, 899, 299), BPoint(499, 199)},
      {"a floating panel grown down", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL,
       BRect(800, 500, 1023, 699), BPoint(223, 499)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fKept = new OwnerWindow("Grown", c.frame, c.look, c.feel);
    fKept->Show();
    ASSERT_EQ(fKept, user.Window("Grown"));
    const BRect screen = user.Read(fKept, [] { return BScreen().Frame(); });
    BMenuField* field = fKept->fField;
    BMenu* menu = field->Menu();
    for (int round = 0; round < 10; round++) {
      SCOPED_TRACE("round " + std::to_string(round));
      ASSERT_TRUE(user.Read(fKept, [&] {
        fKept->MoveTo(c.frame.LeftTop());
        fKept->ResizeTo(c.frame.Width(), c.frame.Height());
        return true;
      }));
      ASSERT_TRUE(user.Settle());
      ASSERT_TRUE(user.Read(fKept, [&] {
        fKept->ResizeTo(c.grown.x, c.grown.y);
        return true;
      }));
      ASSERT_TRUE(user.WaitFor(
          [&] {
            // The size too: a window the server has not grown yet stands
            // where the program believes it, until the window manager
            // moves it back.
            return user.Read(fKept, [&] { return fKept->Frame(); }) == user.ScreenFrame(fKept);
          },
          "the window knowing where the screen shows it"));
      const BRect shown = user.ScreenFrame(fKept);
      ASSERT_LE(shown.right, screen.right) << "the window manager left the window past the edge";
      ASSERT_LE(shown.bottom, screen.bottom) << "the window manager left the window past the edge";

      const BRect box = user.Read(fKept, [&] { return field->_MenuBox(); });
      ASSERT_TRUE(user.Click(field, box.LeftTop() + BPoint(6, 6)));
      ASSERT_TRUE(
          user.WaitFor([] { return be_app->CountWindows() == 2; }, "the field's menu open"));
      BWindow* menuWindow = menu->Window();
      ASSERT_NE(nullptr, menuWindow);
      const BPoint fieldOnScreen = shown.LeftTop() + user.Read(fKept, [&] {
        return field->ConvertToScreen(box.LeftTop()) - fKept->Frame().LeftTop();
      });
      const BRect menuShown = user.ScreenFrame(menuWindow);
      EXPECT_NEAR(fieldOnScreen.x, menuShown.left, 8) << "the menu opened away from its field";
      EXPECT_NEAR(fieldOnScreen.y, menuShown.top, box.Height() + 8)
          << "the menu opened away from its field";

      const char* const choice = round % 2 == 0 ? "Large" : "Small";
      const BPoint item = user.Read(menuWindow, [&] {
        const BRect frame = menu->FindItem(choice)->Frame();
        return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
      });
      ASSERT_TRUE(user.Click(menu, item));
      EXPECT_TRUE(user.WaitFor(
          [&] {
            return user.Read(fKept, [&] { return std::string(field->MenuItem()->Label()); }) ==
                   choice;
          },
          std::string(choice) + " chosen"));
      ASSERT_TRUE(user.WaitFor([] { return be_app->CountWindows() == 1; }, "the menu closed"));
    }
    ASSERT_TRUE(fKept->Lock());
    fKept->Quit();
    fKept = nullptr;
  }
}
