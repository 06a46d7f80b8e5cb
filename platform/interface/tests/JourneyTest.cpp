// The journey driver on the headless display, over the platform's own
// windows: menus chosen through their pop-up windows, a field typed into, an
// alert waited for in its caller's thread and answered by its button, a drag
// through a view's press-tracking loop, the wheel, and the focus and
// stacking a window manager shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <chrono>

#include "Alert.h"
#include "AppDefs.h"
#include "Button.h"
#include "ChildProcess.h"
#include "FilePanel.h"
#include "Journey.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "PlatformTest.h"
#include "TextControl.h"
#include "View.h"
#include "Window.h"
#include "XSession.h"

namespace {

const uint32 kUndo = 'undo';
const uint32 kRedo = 'redo';
const uint32 kBold = 'bold';
const uint32 kAsk = 'ask ';

// Follows a press with GetMouse until the buttons go up, as drawing tools
// do, and keeps where the press began and ended and the wheel's turns.
class Pad : public BView {
public:
  Pad(BRect frame) : BView(frame, "pad", B_FOLLOW_NONE, B_WILL_DRAW) {}

  void MouseDown(BPoint where) override {
    BPoint at = where;
    uint32 buttons = 0;
    GetMouse(&at, &buttons);
    while (buttons != 0) {
      snooze(2000);
      GetMouse(&at, &buttons);
    }
    std::lock_guard<std::mutex> guard(fLock);
    fStrokes.push_back({where, at});
  }

  void MessageReceived(BMessage* message) override {
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
      float delta = 0;
      message->FindFloat("be:wheel_delta_y", &delta);
      std::lock_guard<std::mutex> guard(fLock);
      fWheel += delta;
      return;
    }
    BView::MessageReceived(message);
  }

  std::mutex fLock;
  std::vector<std::pair<BPoint, BPoint>> fStrokes;
  float fWheel = 0;
};

class Editor : public BWindow {
public:
  Editor(const char* title, BRect frame) : BWindow(frame, title, B_TITLED_WINDOW, 0) {
    auto* bar = new BMenuBar(BRect(0, 0, frame.Width(), 10), "bar");
    auto* edit = new BMenu("Edit");
    edit->AddItem(new BMenuItem("Undo", new BMessage(kUndo), 'z'));
    auto* redo = new BMenuItem("Redo", new BMessage(kRedo), 'z', B_SHIFT_KEY);
    redo->SetEnabled(false);
    edit->AddItem(redo);
    auto* format = new BMenu("Format");
    format->AddItem(new BMenuItem("Bold", new BMessage(kBold)));
    edit->AddItem(format);
    bar->AddItem(edit);
    AddChild(bar);
    fField = new BTextControl(BRect(10, 30, 200, 50), "name", "Name", "", nullptr);
    AddChild(fField);
    AddChild(new BButton(BRect(10, 60, 100, 85), "ask", "Ask", new BMessage(kAsk)));
    fPad = new Pad(BRect(10, 100, 210, 200));
    AddChild(fPad);
  }

  void MessageReceived(BMessage* message) override {
    switch (message->what) {
      case kUndo:
      case kRedo:
      case kBold: {
        std::lock_guard<std::mutex> guard(fLock);
        fCommands.push_back(message->what);
        return;
      }
      case kAsk: {
        // Waits in this window's thread for the user's answer.
        const int32 answer =
            (new BAlert("Question", "Keep the changes?", "Cancel", "Keep"))->Go();
        std::lock_guard<std::mutex> guard(fLock);
        fAnswers.push_back(answer);
        return;
      }
      default: BWindow::MessageReceived(message);
    }
  }

  std::vector<uint32> Commands() {
    std::lock_guard<std::mutex> guard(fLock);
    return fCommands;
  }
  std::vector<int32> Answers() {
    std::lock_guard<std::mutex> guard(fLock);
    return fAnswers;
  }

  BTextControl* fField;
  Pad* fPad;

private:
  std::mutex fLock;
  std::vector<uint32> fCommands;
  std::vector<int32> fAnswers;
};

// Closes the program's shown modal windows, which answers them: an alert
// left open by a failed step would keep the thread that asked it waiting
// for a user who never comes.
void CloseModalWindows() {
  std::vector<BWindow*> modal;
  ForEachWindow(
      [&](BWindow* window) {
        if (!window->IsHidden() && window->Feel() == B_MODAL_APP_WINDOW_FEEL)
          modal.push_back(window);
        return false;
      },
      0);
  for (BWindow* window : modal) QuitWindow(window);
}

// A thread of the program's own that asks the user through an alert. It is
// joined when this goes; should the journey have failed before answering,
// the alert is closed first, so that the thread ends.
class AlertAsker {
public:
  AlertAsker(const char* title, const char* text)
      : fThread([this, title, text] {
          (new BAlert(title, text, "Cancel", "Go"))->Go();
          fAnswered.store(true);
        }) {}

  ~AlertAsker() {
    const bigtime_t end = system_time() + Journey::kLimit;
    auto answered = [this] { return fAnswered.load(); };
    while (!WaitForCondition(answered, 100000)) {
      if (system_time() >= end) {
        ADD_FAILURE() << "the thread asking through an alert never got its answer";
        std::fflush(nullptr);
        std::_Exit(1);
      }
      CloseModalWindows();
    }
    fThread.join();
  }

private:
  std::atomic<bool> fAnswered{false};
  std::thread fThread;
};

class JourneyTest : public PlatformTest {
protected:
  void SetUp() override {
    fJourney = std::make_unique<Journey>();
    PlatformTest::SetUp();
  }

  void TearDown() override {
    // An alert left open by a failed step holds the window that asked it.
    CloseModalWindows();
    for (BWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    PlatformTest::TearDown();
    fJourney.reset();
  }

  Editor* Open(const char* title, BRect frame) {
    auto* editor = new Editor(title, frame);
    fWindows.push_back(editor);
    editor->Show();
    return editor;
  }

  std::unique_ptr<Journey> fJourney;
  std::vector<BWindow*> fWindows;
};

}  // namespace

// An alert comes up centred on the window it belongs to, asked from that
// window's thread (the editor's Ask) or from a thread of the program's own
// while the window is active, wherever the window is on the screen.
static void ExpectAlertsCentredOn(Journey& user, Editor* editor) {
  auto centre = [](BRect frame) {
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  };
  // The alert is found by its title and waited out: a journey step right
  // after an answer may still see the answered alert on its way out.
  auto expectCentred = [&](const char* title) {
    SCOPED_TRACE(title);
    BWindow* alert = user.Window(title);
    ASSERT_NE(nullptr, alert);
    BPoint want = centre(user.ScreenFrame(editor));
    BPoint got = centre(user.ScreenFrame(alert));
    EXPECT_NEAR(want.x, got.x, 2);
    EXPECT_NEAR(want.y, got.y, 2);
    ASSERT_TRUE(user.AnswerAlert("Cancel"));
    ASSERT_TRUE(user.WindowGone(title));
  };
  ASSERT_TRUE(user.Click(user.View(editor, "ask"), BPoint(10, 10)));
  expectCentred("Question");
  if (::testing::Test::HasFatalFailure()) return;
  // The window manager gives the focus back to the editor in its own time.
  ASSERT_TRUE(user.WaitFor([&] { return user.Read(editor, [&] { return editor->IsActive(); }); },
                           "the editor active again"));
  AlertAsker worker("Worker", "Go on?");
  expectCentred("Worker");
}

TEST_F(JourneyTest, MenusAreChosenThroughTheirWindowsAndShortcuts) {
  Journey& user = *fJourney;
  Editor* editor = Open("Editor", BRect(100, 100, 399, 299));
  ASSERT_EQ(editor, user.Window("Editor"));

  ASSERT_TRUE(user.ChooseMenu(editor, {"Edit", "Undo"}));
  ASSERT_TRUE(user.ChooseMenu(editor, {"Edit", "Format", "Bold"}));
  ASSERT_TRUE(user.Press('z', Journey::kCtrl));
  EXPECT_EQ((std::vector<uint32>{kUndo, kBold, kUndo}), editor->Commands());
  // Every menu window closed behind the choices.
  EXPECT_EQ((std::vector<BWindow*>{editor}), user.Stacking());

  // A disabled item is not chosen; a missing one is named with what there
  // is; both leave the menus closed.
  ::testing::AssertionResult disabled = user.ChooseMenu(editor, {"Edit", "Redo"});
  EXPECT_FALSE(disabled);
  EXPECT_NE(std::string::npos, std::string(disabled.message()).find("disabled"));
  ::testing::AssertionResult missing = user.ChooseMenu(editor, {"Edit", "Italic"});
  EXPECT_FALSE(missing);
  EXPECT_NE(std::string::npos,
            std::string(missing.message()).find("\"Undo\", \"Redo\", \"Format\""));
  EXPECT_EQ((std::vector<BWindow*>{editor}), user.Stacking());
  EXPECT_EQ(3u, editor->Commands().size());

  // A menu left open can be read, then closed with Escape.
  ASSERT_TRUE(user.OpenMenu(editor, {"Edit"}));
  EXPECT_EQ(2u, user.Stacking().size());
  BMenuItem* redo = user.MenuItem(editor, {"Edit", "Redo"});
  ASSERT_NE(nullptr, redo);
  EXPECT_FALSE(user.Read(editor, [&] { return redo->IsEnabled(); }));
  ASSERT_TRUE(user.CloseMenus());
  EXPECT_EQ(1u, user.Stacking().size());
}

TEST_F(JourneyTest, AFieldIsTypedIntoAndAnAlertAnsweredByItsButton) {
  Journey& user = *fJourney;
  Editor* editor = Open("Editor", BRect(100, 100, 399, 299));
  ASSERT_NE(nullptr, user.Window("Editor"));
  BView* field = user.View(editor, "name");
  ASSERT_NE(nullptr, field);
  ASSERT_TRUE(user.Click(field, BPoint(150, 10)));
  ASSERT_TRUE(user.Type("Hello Wörld"));
  ASSERT_TRUE(user.Press(B_BACKSPACE));
  ASSERT_TRUE(user.Type("D!"));
  EXPECT_EQ("Hello WörlD!", user.Read(editor, [&] { return std::string(editor->fField->Text()); }));

  // The button's alert waits in the window's thread; the window is idle
  // meanwhile, and the answer reaches it before the journey goes on.
  ASSERT_TRUE(user.Click(user.View(editor, "ask"), BPoint(10, 10)));
  EXPECT_TRUE(editor->Answers().empty());
  std::string text;
  ASSERT_TRUE(user.AnswerAlert("Keep", &text));
  EXPECT_EQ("Keep the changes?", text);
  EXPECT_EQ((std::vector<int32>{1}), editor->Answers());
  ASSERT_TRUE(user.WindowGone("Question"));
}

TEST_F(JourneyTest, DragsFollowPressTrackingAndTheWheelTurnsUnderThePointer) {
  Journey& user = *fJourney;
  Editor* editor = Open("Editor", BRect(100, 100, 399, 299));
  ASSERT_NE(nullptr, user.Window("Editor"));
  ASSERT_TRUE(user.Drag(editor->fPad, BPoint(20, 20), BPoint(120, 70)));
  ASSERT_TRUE(user.Wheel(editor->fPad, BPoint(50, 50), 3));
  std::lock_guard<std::mutex> guard(editor->fPad->fLock);
  ASSERT_EQ(1u, editor->fPad->fStrokes.size());
  EXPECT_EQ(BPoint(20, 20), editor->fPad->fStrokes[0].first);
  EXPECT_EQ(BPoint(120, 70), editor->fPad->fStrokes[0].second);
  EXPECT_EQ(3, editor->fPad->fWheel);
}

TEST_F(JourneyTest, FocusAndStackingFollowTheUsersClicks) {
  Journey& user = *fJourney;
  Editor* first = Open("First", BRect(100, 100, 399, 299));
  Editor* second = Open("Second", BRect(300, 200, 599, 399));
  ASSERT_NE(nullptr, user.Window("Second"));
  EXPECT_EQ(second, user.Focused());
  EXPECT_EQ((std::vector<BWindow*>{first, second}), user.Stacking());
  ASSERT_TRUE(user.Click(first->fPad, BPoint(5, 5)));
  EXPECT_EQ(first, user.Focused());
  EXPECT_EQ((std::vector<BWindow*>{second, first}), user.Stacking());
  EXPECT_EQ(BRect(300, 200, 599, 399), user.ScreenFrame(second));
  // Keys follow the focus.
  ASSERT_TRUE(user.Click(first->fField, BPoint(150, 10)));
  ASSERT_TRUE(user.Type("abc"));
  EXPECT_EQ("abc", user.Read(first, [&] { return std::string(first->fField->Text()); }));
  EXPECT_EQ("", user.Read(second, [&] { return std::string(second->fField->Text()); }));
  std::unique_ptr<BBitmap> shown = user.Shown(first);
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(first->Bounds(), shown->Bounds());
}

// Windows that close while the journey looks for windows are left out, not
// read after they are gone: each pointer comes from the list of windows, and
// a window may quit between that and the look (the sanitizer build reports
// a read of freed memory otherwise).
TEST_F(JourneyTest, WindowsClosingWhileLookedForAreLeftOut) {
  Journey& user = *fJourney;
  Editor* editor = Open("Editor", BRect(100, 100, 399, 299));
  ASSERT_NE(nullptr, user.Window("Editor"));
  std::atomic<bool> done{false};
  std::thread closer([&] {
    for (int i = 0; i < 200; i++) {
      auto* window = new BWindow(BRect(10, 10, 60, 60), "Passing", B_TITLED_WINDOW, 0);
      window->Show();
      if (window->Lock()) window->Quit();
    }
    done.store(true);
  });
  int32 looks = 0;
  while (!done.load()) {
    std::vector<BWindow*> shown = user.ShownWindows();
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), editor));
    looks++;
  }
  closer.join();
  EXPECT_GT(looks, 0);
  EXPECT_EQ((std::vector<BWindow*>{editor}), user.Stacking());
}

// The same journeys through a real X server with a window manager, which
// decides the stacking, the focus and the placing.
class JourneyOnXTest : public OnXSession<JourneyTest> {
protected:
  void TearDown() override {
    if (fJourney) JourneyTest::TearDown();
  }
};

TEST_F(JourneyOnXTest, TheWindowManagerStacksFocusesAndPlacesAsTheUserClicks) {
  Journey& user = *fJourney;
  Editor* first = Open("First", BRect(100, 100, 399, 299));
  ASSERT_NE(nullptr, user.Window("First"));
  Editor* second = Open("Second", BRect(300, 200, 599, 399));
  ASSERT_NE(nullptr, user.Window("Second"));
  EXPECT_EQ(BRect(100, 100, 399, 299), user.ScreenFrame(first));
  EXPECT_EQ(BRect(300, 200, 599, 399), user.ScreenFrame(second));
  EXPECT_EQ(second, user.Focused());
  EXPECT_EQ((std::vector<BWindow*>{first, second}), user.Stacking());

  ASSERT_TRUE(user.Click(first->fField, BPoint(150, 10)));
  EXPECT_EQ(first, user.Focused());
  EXPECT_EQ((std::vector<BWindow*>{second, first}), user.Stacking());
  EXPECT_TRUE(user.Read(first, [&] { return first->IsActive(); }));
  EXPECT_FALSE(user.Read(second, [&] { return second->IsActive(); }));
  ASSERT_TRUE(user.Type("Hi!"));
  EXPECT_EQ("Hi!", user.Read(first, [&] { return std::string(first->fField->Text()); }));

  // A menu is a pop-up of its own above both, chosen by the same clicks.
  ASSERT_TRUE(user.ChooseMenu(first, {"Edit", "Format", "Bold"}));
  ASSERT_TRUE(user.Press('z', Journey::kCtrl));
  EXPECT_EQ((std::vector<uint32>{kBold, kUndo}), first->Commands());
  ASSERT_TRUE(user.Drag(first->fPad, BPoint(20, 20), BPoint(120, 70)));
  {
    std::lock_guard<std::mutex> guard(first->fPad->fLock);
    ASSERT_EQ(1u, first->fPad->fStrokes.size());
    EXPECT_EQ(BPoint(120, 70), first->fPad->fStrokes[0].second);
  }
  std::unique_ptr<BBitmap> shown = user.Shown(first);
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(first->Bounds(), shown->Bounds());
}

// What each process of the first-show stress below does, on the X session it
// starts for itself: shows its first window as soon as the window manager
// manages the screen, shows it again, and a second window beside it. Runs
// only as such a process.
TEST_F(JourneyOnXTest, AProcessesFirstWindowsComeUp) {
  if (std::getenv("VANDORAL_FIRST_SHOW_ROUND") == nullptr)
    GTEST_SKIP() << "run by EveryProcessesFirstWindowComesUpSoonAfterTheWindowManagerStarts";
  Journey& user = *fJourney;
  Editor* first = Open("First", BRect(100, 100, 399, 299));
  ASSERT_EQ(first, user.Window("First"));
  ASSERT_TRUE(user.Read(first, [&] { first->Hide(); first->Show(); return true; }));
  ASSERT_EQ(first, user.Window("First"));
  Open("Second", BRect(300, 200, 599, 399));
  ASSERT_NE(nullptr, user.Window("Second"));
}

// A program's first window comes up however soon after the window manager
// took the screen it is shown: SDL's show waited for ever for a map the
// window manager never made. Each process starts its own X server and
// window manager and shows its first windows at once, a few processes at a
// time for the load of a test run.
TEST_F(JourneyOnXTest, EveryProcessesFirstWindowComesUpSoonAfterTheWindowManagerStarts) {
  if (std::getenv("VANDORAL_FIRST_SHOW_ROUND") != nullptr) GTEST_SKIP() << "a round's process";
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(length, 0);
  exe[length] = '\0';
  const int kRounds = 6;
  const int kAtOnce = 4;
  for (int round = 0; round < kRounds; round++) {
    std::vector<std::unique_ptr<ChildProcess>> processes;
    for (int i = 0; i < kAtOnce; i++)
      processes.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{exe, "--gtest_filter=JourneyOnXTest.AProcessesFirstWindowsComeUp"},
          std::vector<std::string>{"VANDORAL_FIRST_SHOW_ROUND=" + std::to_string(round)}));
    for (int i = 0; i < kAtOnce; i++) {
      SCOPED_TRACE("round " + std::to_string(round) + ", process " + std::to_string(i));
      ChildProcess& process = *processes[i];
      ASSERT_TRUE(process.Started());
      // The safety net: a show that waits for ever holds the process.
      const bool ended = process.Wait(std::chrono::seconds(120));
      ASSERT_TRUE(ended) << "its first windows never came up:\n" << process.Output();
      ASSERT_EQ(0, process.ExitCode()) << process.Output();
    }
  }
}

TEST_F(JourneyOnXTest, AWindowShownAgainComesBackWhereItWas) {
  Journey& user = *fJourney;
  Editor* editor = Open("Editor", BRect(100, 100, 399, 299));
  ASSERT_NE(nullptr, user.Window("Editor"));
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(user.Read(editor, [&] { editor->Hide(); return true; }));
    ASSERT_TRUE(user.WindowGone("Editor"));
    ASSERT_TRUE(user.Read(editor, [&] { editor->Show(); return true; }));
    ASSERT_EQ(editor, user.Window("Editor"));
    EXPECT_EQ(BRect(100, 100, 399, 299), user.ScreenFrame(editor));
    EXPECT_EQ(BRect(100, 100, 399, 299), user.Read(editor, [&] { return editor->Frame(); }));
  }
}

// A modal window and a file panel stand in front of the program's floating
// windows, a framed palette and a borderless one, when they come and after
// a click on the document brings the palettes forward again.
TEST_F(JourneyOnXTest, ModalWindowsAndFilePanelsStandInFrontOfFloatingWindows) {
  Journey& user = *fJourney;
  Editor* document = Open("Document", BRect(100, 100, 499, 399));
  ASSERT_NE(nullptr, user.Window("Document"));
  auto showPalette = [&](const char* title, window_look look, BRect frame) {
    auto* palette = new BWindow(frame, title, look, B_FLOATING_APP_WINDOW_FEEL, B_NOT_RESIZABLE);
    palette->AddChild(new BView(palette->Bounds(), "inside", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    fWindows.push_back(palette);
    palette->Show();
    return palette;
  };
  BWindow* framed = showPalette("Framed", B_FLOATING_WINDOW_LOOK, BRect(150, 200, 349, 349));
  BWindow* bare = showPalette("Bare", B_NO_BORDER_WINDOW_LOOK, BRect(300, 250, 449, 379));
  ASSERT_NE(nullptr, user.Window("Framed"));
  ASSERT_NE(nullptr, user.Window("Bare"));

  // The window manager restacks in its own time, after the program has
  // asked: the order is waited for, then told when it never came.
  auto expectInFront = [&](BWindow* window) {
    std::vector<BWindow*> order;
    auto at = [&](BWindow* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    auto inFront = [&] {
      order = user.Stacking();
      return at(window) == static_cast<long>(order.size()) - 1;
    };
    if (user.WaitFor(inFront, "the window in front")) return;
    ASSERT_LT(at(window), static_cast<long>(order.size()));
    EXPECT_GT(at(window), at(framed));
    EXPECT_GT(at(window), at(bare));
    EXPECT_GT(at(window), at(document));
  };

  auto* dialog = new BWindow(BRect(120, 150, 479, 389), "Dialog", B_MODAL_WINDOW, 0);
  dialog->AddChild(new BView(dialog->Bounds(), "inside", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
  fWindows.push_back(dialog);
  dialog->Show();
  ASSERT_EQ(dialog, user.Window("Dialog"));
  {
    SCOPED_TRACE("modal window shown");
    expectInFront(dialog);
  }
  EXPECT_EQ(dialog, user.Focused());
  // The document's exposed strip: the window manager raises it and the
  // palettes come up over it, but not over the dialog.
  ASSERT_TRUE(user.ClickAt(BPoint(105, 300)));
  {
    SCOPED_TRACE("after a click on the document");
    expectInFront(dialog);
  }
  ASSERT_TRUE(user.Read(dialog, [&] { dialog->Hide(); return true; }));
  ASSERT_TRUE(user.WindowGone("Dialog"));

  BFilePanel panel(B_OPEN_PANEL);
  panel.Show();
  BWindow* open = user.Window("Open");
  ASSERT_NE(nullptr, open);
  {
    SCOPED_TRACE("file panel shown");
    expectInFront(open);
  }
  ASSERT_TRUE(user.ClickAt(BPoint(105, 300)));
  {
    SCOPED_TRACE("file panel after a click on the document");
    expectInFront(open);
  }
  panel.Hide();
  ASSERT_TRUE(user.WindowGone("Open"));
}

TEST_F(JourneyTest, AnAlertIsCentredOnItsWindow) {
  Editor* editor = Open("Editor", BRect(40, 60, 339, 259));
  ASSERT_EQ(editor, fJourney->Window("Editor"));
  ExpectAlertsCentredOn(*fJourney, editor);
}

TEST_F(JourneyOnXTest, AnAlertIsCentredOnItsWindow) {
  Editor* editor = Open("Editor", BRect(40, 60, 339, 259));
  ASSERT_EQ(editor, fJourney->Window("Editor"));
  ExpectAlertsCentredOn(*fJourney, editor);
}
