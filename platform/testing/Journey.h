// A user's journey through a program, for tests that use it as a person
// does: click a menu item, type into a field, drag, press Ctrl+Z, answer an
// alert, then look at the document, the window or the server.
//
// Input goes through the display, the path real input takes, at screen
// level: on the headless display (the default) the display routes it as a
// window system would (the front-most window under the pointer, the window
// pressed while a button is held, the focused window for keys, a press
// giving the focus); under a virtual X server with a window manager (see
// XSession.h) it goes through the X server itself. After every step the
// journey waits until every looper of the program is idle (and, on X, the
// display has taken what the server sent), so that a journey gives the same
// result at any load. Every wait ends on an event; `kLimit` is only a
// safety net, after which the step fails and says what it waited for, with
// pictures of the shown windows for the failure report.
//
// How to write one, in the program's test folder (its fixture runs the
// program in the test's process, see PlatformTest); the three journeys in
// editor/panels/tests/DrawJourneyTest.cpp, mail/app/tests/ReadJourneyTest.cpp
// and ftp/tests/ConnectJourneyTest.cpp are worked examples:
//
//   class DrawJourney : public ShellTest {   // any PlatformTest
//    protected:
//     void SetUp() override {
//       fJourney = std::make_unique<Journey>();  // before the program starts
//       ShellTest::SetUp();
//     }
//     void TearDown() override {
//       fJourney.reset();          // alerts of the program's quit answer themselves again
//       ShellTest::TearDown();
//     }
//     std::unique_ptr<Journey> fJourney;
//   };
//
//   TEST_F(DrawJourney, UndoRemovesTheRectangle) {
//     Journey& user = *fJourney;
//     BWindow* window = user.Window("Untitled 1 : 1");     // waits until shown
//     ASSERT_NE(nullptr, window);
//     BView* canvas = user.View(window, "DocumentView");
//     ASSERT_TRUE(user.Drag(canvas, BPoint(40, 40), BPoint(120, 90)));
//     ASSERT_TRUE(user.Press('z', Journey::kCtrl));
//     ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Redo", "Redo Rectangle_1"}));
//     ASSERT_TRUE(user.Type("Hello\n"));
//     ASSERT_TRUE(user.AnswerAlert("Don't save"));
//     EXPECT_EQ(1, user.Read(window, [&] { return ...; }));  // state under the lock
//     ASSERT_TRUE(user.WaitFor([&] { return ...; }, "the server's answer"));
//   }
//
// Points are in the coordinates of the view named (or of the screen, for the
// *At forms); a gadget of the toolkit is clicked in its container view, at a
// point of its Frame(). Steps return an AssertionResult: wrap them in
// ASSERT_TRUE, as a journey makes no sense past a failed step. What the
// program does in threads of its own, after delays of its own (a timer)
// or with a server (a folder loaded, a login) is waited for with WaitFor
// and a condition: no looper holds it meanwhile. Keys are named by what
// they type ('a', 'Z', '+') or by the platform's key bytes (B_ENTER,
// B_ESCAPE, B_TAB, B_BACKSPACE, B_DELETE, arrows, B_HOME ...), with the
// modifier keys the user holds (kCtrl, kShift, kAlt): Ctrl is what the
// programs call the command key. Menus are chosen as a user does, by
// clicking the title in the window's menu bar and then the items in the
// menus that open. Alerts are shown as windows while a journey lives and
// answered by clicking their buttons (AnswerAlert) or by their keys once
// ModalWindow has seen them. A program whose window waits inside a message
// for the user's answer (as an alert's Go does) must say so with a
// ModalWait (platform/app/ModalWait.h), or no step after the window opened
// can see the program idle.
#ifndef PLATFORM_TESTING_JOURNEY_H
#define PLATFORM_TESTING_JOURNEY_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"
#include "Window.h"

class BMenu;
class BMenuItem;
class BView;

namespace journey_private {
class Seat;
}

class Journey {
public:
  // The longest any one step waits for its event before it fails.
  static const bigtime_t kLimit = 30000000;

  // The modifier keys a user holds with a key or a click.
  enum : uint32 {
    kShift = 1 << 0,
    kCtrl = 1 << 1,
    kAlt = 1 << 2,
  };

  // Takes the display's seat. Construct it before the program shows its
  // first window (in SetUp, before the fixture starts the program): it
  // chooses the headless display unless the test runs under a virtual X
  // server with the SDL display (see XSession.h), whose X server it then
  // drives. One journey at a time.
  Journey();
  ~Journey();

  Journey(const Journey&) = delete;
  Journey& operator=(const Journey&) = delete;

  // Whether the input goes through a real X server.
  bool OnXServer() const;
  // The journey that lives, NULL for none.
  static Journey* Current();

  // --- waiting -------------------------------------------------------------
  // Until every looper of the program is idle (the steps below do it
  // themselves).
  ::testing::AssertionResult Settle();
  // Until `condition` holds, looked at each time the program has settled
  // (for what a thread of the program's own or a server does besides its
  // loopers: a file written, a server's answer).
  ::testing::AssertionResult WaitFor(const std::function<bool()>& condition,
                                     const std::string& what);

  // --- finding -------------------------------------------------------------
  // The shown window with this title, waited for (NULL, and a failure,
  // when none came).
  BWindow* Window(const std::string& title);
  // Until no shown window has this title.
  ::testing::AssertionResult WindowGone(const std::string& title);
  // The view of that name in the window (NULL, and a failure, when none).
  BView* View(BWindow* window, const std::string& name);
  // The window's menu item at a label path ({"Edit", "Undo"}), without
  // opening anything, for reading its state (NULL and a failure when none).
  BMenuItem* MenuItem(BWindow* window, const std::vector<std::string>& path);

  // --- the pointer ---------------------------------------------------------
  ::testing::AssertionResult MoveTo(BView* view, BPoint where);
  ::testing::AssertionResult Click(BView* view, BPoint where, uint32 held = 0,
                                   uint32 button = B_PRIMARY_MOUSE_BUTTON);
  ::testing::AssertionResult DoubleClick(BView* view, BPoint where);
  // A press at `from`, the pointer moved in steps to `to`, the release.
  ::testing::AssertionResult Drag(BView* view, BPoint from, BPoint to, uint32 held = 0);
  // The wheel turned with the pointer at `where` and the modifier keys
  // `held` down; `down` counts notches towards the user.
  ::testing::AssertionResult Wheel(BView* view, BPoint where, float down, uint32 held = 0);
  // The same at screen points.
  ::testing::AssertionResult MoveToAt(BPoint screen);
  ::testing::AssertionResult ClickAt(BPoint screen, uint32 held = 0,
                                     uint32 button = B_PRIMARY_MOUSE_BUTTON, int32 times = 1);
  ::testing::AssertionResult DragAt(BPoint from, BPoint to, uint32 held = 0);
  // A press held at a screen point, for looking at what a drag shows before
  // it ends: MoveToAt moves the pointer meanwhile, ButtonUpAt releases.
  ::testing::AssertionResult ButtonDownAt(BPoint screen);
  ::testing::AssertionResult ButtonUpAt(BPoint screen);

  // --- keys ----------------------------------------------------------------
  // One key, typed with the modifier keys `held` down (Press('z', kCtrl),
  // Press(B_TAB, kShift), Press(B_ESCAPE)). An upper-case letter or a sign
  // typed with Shift holds Shift itself.
  ::testing::AssertionResult Press(char key, uint32 held = 0);
  // Text typed key by key ('\n' is Enter, '\t' Tab); characters no key
  // types come as an input method would send them (headless only).
  ::testing::AssertionResult Type(const std::string& text);

  // --- menus and alerts ----------------------------------------------------
  // Clicks the title `path[0]` in the window's menu bar, then each item of
  // the path in the menus that open; the last one is chosen. Fails (and
  // closes the menus) when an item is missing or disabled.
  ::testing::AssertionResult ChooseMenu(BWindow* window, const std::vector<std::string>& path);
  // Opens the menus of the path and leaves them open (the items are then
  // brought up to date, for reading them); CloseMenus closes them.
  ::testing::AssertionResult OpenMenu(BWindow* window, const std::vector<std::string>& path);
  ::testing::AssertionResult CloseMenus();
  // Closes what a step that failed may have left open, as a user does:
  // Escape while a menu or a modal window (a dialog, a question that takes
  // Escape as its Cancel) is shown, a few times at most. Fails, naming the
  // windows that stay, when Escape does not close them; a fixture's
  // tear-down then knows the program cannot be asked to quit.
  ::testing::AssertionResult CloseWhatIsOpen();
  // Waits for an alert and clicks its button with this label; its text
  // goes to `text` when given. The toolkit's alerts, whose buttons are no
  // views, are answered by their keys (Enter for the default button) once
  // ModalWindow has seen them.
  ::testing::AssertionResult AnswerAlert(const std::string& button, std::string* text = nullptr);
  // The shown modal window (an alert, a dialog), waited for (NULL, and a
  // failure, when none came).
  BWindow* ModalWindow();
  // Whether the window is modal (of any modal feel); read it with the
  // window locked.
  static bool IsModal(BWindow* window);

  // --- reading back --------------------------------------------------------
  // Runs `read` with the looper locked and returns what it returns.
  template <typename F>
  auto Read(BLooper* looper, F&& read) -> decltype(read()) {
    using Result = decltype(read());
    if (looper == nullptr || looper->LockWithTimeout(kLimit) != B_OK) {
      ADD_FAILURE() << "could not lock " << (looper != nullptr ? "the looper" : "no looper");
      return Result();
    }
    Result result = read();
    looper->Unlock();
    return result;
  }
  // What the screen shows of the window (NULL when nothing was shown).
  std::unique_ptr<BBitmap> Shown(BWindow* window);
  // Writes what the screen shows of the window as a PNG file.
  bool SavePng(BWindow* window, const std::string& path);

  // --- what a window manager shows -------------------------------------------
  // The program's shown windows, back to front.
  std::vector<BWindow*> Stacking();
  // The program's shown windows as they are now, unsettled and in no order.
  std::vector<BWindow*> ShownWindows();
  // The window with the focus, NULL for none.
  BWindow* Focused();
  // Where the window's inside is on the screen.
  BRect ScreenFrame(BWindow* window);

private:
  ::testing::AssertionResult Failure(const std::string& what);
  ::testing::AssertionResult ScreenPoint(BView* view, BPoint where, BPoint* screen);
  ::testing::AssertionResult Gesture(const std::function<void()>& input, const std::string& what);
  ::testing::AssertionResult KeyStroke(char key, uint32 held);
  void HoldKeys(uint32 held, bool down);
  BWindow* FindShown(const std::string& title);
  BMenu* OpenLevels(BWindow* window, const std::vector<std::string>& path, size_t levels,
                    std::string* error);
  ::testing::AssertionResult ClickItem(BMenu* menu, const std::string& label,
                                       bool hoverOnly);
  bigtime_t NextClickTime(bigtime_t gap);

  std::unique_ptr<journey_private::Seat> fSeat;
  bigtime_t fClock;
  uint32 fHeld = 0;  // the display's modifier keys held (display_private::kHeld...)
  int32 fPictures = 0;
};

#endif
