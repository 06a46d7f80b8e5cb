// Alerts shown as modal windows on the headless display and answered with
// the keys and the mouse, waited for by Go() or delivered by Go(invoker).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Alert.h"
#include "Application.h"
#include "Button.h"
#include "EventInjector.h"
#include "Invoker.h"
#include "PlatformTest.h"
#include "Window.h"

namespace {

// Runs alerts as real windows on the headless display, because the installed answerer returns
// kShowWindow instead of a button index. Where Go() blocks, it runs on a second thread while the
// test's thread finds the window by its title, sends keys or a click, joins the thread and checks
// the index. The test of Go(invoker) needs no second thread and reads the index from the message
// that arrives. TearDown removes the answerer, which would otherwise outlive the test.
class AlertWindowTest : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    BAlert::SetAnswerer([](const BAlert&) { return BAlert::kShowWindow; });
  }
  void TearDown() override {
    BAlert::SetAnswerer(nullptr);
    PlatformTest::TearDown();
  }

  // The alert window once it is shown.
  BWindow* WaitForAlert(const char* title) {
    // Stays null if no visible window with this title turns up before the wait gives up, so
    // callers assert on the result before using it.
    BWindow* found = nullptr;
    WaitForCondition([&] {
      for (int32 i = 0; i < be_app->CountWindows(); i++) {
        BWindow* window = be_app->WindowAt(i);
        // Title and hidden state are read under the window's lock, since the window runs in its
        // own thread. A window that cannot be locked is passed over and looked at again in the
        // next round.
        if (window != nullptr && window->Lock()) {
          if (std::string(window->Title()) == title && !window->IsHidden()) found = window;
          window->Unlock();
        }
      }
      return found != nullptr;
    });
    return found;
  }

  // The alert's buttons, left to right.
  std::vector<BRect> ButtonFrames(BWindow* window) {
    // The view's children hold the buttons from right to left, so inserting each frame at the
    // front gives left to right, in the order of the button indices. The result is empty if the
    // lock fails, which is why callers check the size before indexing.
    std::vector<BRect> frames;
    if (!window->Lock()) return frames;
    BView* top = window->ChildAt(0);
    for (int32 i = 0; top != nullptr && i < top->CountChildren(); i++)
      if (auto* button = dynamic_cast<BButton*>(top->ChildAt(i)))
        frames.insert(frames.begin(), button->Frame());
    window->Unlock();
    return frames;
  }
};

// One alert and the keys that answer it. Unused labels are nullptr, each key but the last must
// leave the alert open, and expected counts buttons from 0.
struct KeyCase {
  const char* name;
  const char* buttons[3];
  std::vector<std::string> keys;  // pressed in turn
  int32 expected;
};

TEST_F(AlertWindowTest, EnterPicksTheDefaultAndEscapeOnlyASafeButton) {
  const std::string escape(1, B_ESCAPE);
  const KeyCase cases[] = {
      {"enter", {"Cancel", "Keep", "Delete"}, {"\n"}, 2},
      {"escape picks Cancel wherever it is", {"Delete", "Cancel", "Keep"}, {escape}, 1},
      {"escape picks a lone button", {"OK", nullptr, nullptr}, {escape}, 0},
      // No button is safe: Escape leaves the alert open, Enter then answers.
      {"escape never picks the first of buttons that all act", {"Yes", "No", nullptr},
       {escape, "\n"}, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No button has index -1, so this value means that Go() has not returned yet. It is atomic
    // because the asking thread writes it while the test reads it.
    std::atomic<int32> answer{-1};
    // Capturing c by reference is sound because the thread is joined within the same turn of the
    // loop.
    std::thread asker([&answer, &c] {
      answer = (new BAlert("Delete", "Delete the folder and everything in it?", c.buttons[0],
                           c.buttons[1], c.buttons[2], B_WIDTH_AS_USUAL, B_STOP_ALERT))
                   ->Go();
    });
    BWindow* window = WaitForAlert("Delete");
    ASSERT_NE(window, nullptr);
    // The alert waits: nothing is answered before a key.
    EventInjector input(window);
    ASSERT_TRUE(input.Sync());
    EXPECT_EQ(answer.load(), -1);
    for (size_t i = 0; i < c.keys.size(); i++) {
      input.PressKey(c.keys[i]);
      // Only keys before the last are followed by a sync and a check. With Escape and then Enter,
      // key 0 must leave -1 and key 1 answers 1. After the last key the join does the waiting,
      // since the alert is then closing.
      if (i + 1 < c.keys.size()) {
        input.Sync();
        EXPECT_EQ(answer.load(), -1) << "answered by key " << i;
      }
    }
    asker.join();
    EXPECT_EQ(answer.load(), c.expected);
  }
}

TEST_F(AlertWindowTest, ShortcutsAndClicksPickButtons) {
  std::atomic<int32> answer{-1};
  std::thread asker([&answer] {
    auto* alert = new BAlert("Save", "Save changes?", "Don't save", "Cancel", "Save");
    // Index 1 is "Cancel", so the Escape pressed below must give 1.
    alert->SetShortcut(1, B_ESCAPE);
    alert->SetShortcut(0, 'd');
    answer = alert->Go();
  });
  BWindow* window = WaitForAlert("Save");
  ASSERT_NE(window, nullptr);
  EventInjector(window).PressKey(std::string(1, B_ESCAPE));
  asker.join();
  EXPECT_EQ(answer.load(), 1);

  // Reset, so that the result of the first alert cannot pass for that of the second.
  answer = -1;
  std::thread clicker([&answer] {
    answer = (new BAlert("Save", "Save changes?", "Don't save", "Cancel", "Save"))->Go();
  });
  window = WaitForAlert("Save");
  ASSERT_NE(window, nullptr);
  std::vector<BRect> frames = ButtonFrames(window);
  ASSERT_EQ(frames.size(), 3u);
  // The middle of the leftmost button, "Don't save", whose index is 0.
  BPoint middle((frames[0].left + frames[0].right) / 2, (frames[0].top + frames[0].bottom) / 2);
  EventInjector(window).Click(middle);
  clicker.join();
  EXPECT_EQ(answer.load(), 0);
}

TEST_F(AlertWindowTest, GoWithAnInvokerReturnsAtOnceAndSendsTheChoice) {
  BLooper* looper = new BLooper("answers");
  auto* catcher = new MessageCatcher('ansr');
  looper->AddHandler(catcher);
  looper->Run();
  auto* alert = new BAlert("Replace", "Replace the file?", "Cancel", "Replace", nullptr,
                           B_WIDTH_FROM_LABEL, B_WARNING_ALERT);
  EXPECT_EQ(alert->Go(new BInvoker(new BMessage('ansr'), catcher)), B_OK);
  BWindow* window = WaitForAlert("Replace");
  ASSERT_NE(window, nullptr);
  // Buttons as wide as their labels: "Replace" is wider than "Cancel".
  std::vector<BRect> frames = ButtonFrames(window);
  ASSERT_EQ(frames.size(), 2u);
  // The default button's frame is 6 wider because of its outline. Taking that off leaves only the
  // difference that the labels make.
  EXPECT_LT(frames[0].Width(), frames[1].Width() - 6);
  EventInjector(window).PressKey("\n");
  // The choice is delivered in the looper's thread, so the list may still be empty right after the
  // key press.
  ASSERT_TRUE(WaitForCondition([&] { return !catcher->Messages().empty(); }));
  int32 which = -1;
  EXPECT_EQ(catcher->Messages()[0].FindInt32("which", &which), B_OK);
  EXPECT_EQ(which, 1);
  // The looper goes first, so that its thread no longer delivers to the catcher when that is
  // deleted.
  if (looper->Lock()) looper->Quit();
  delete catcher;
}

TEST_F(AlertWindowTest, WidestModeGivesEveryButtonOneWidth) {
  std::atomic<int32> answer{-1};
  std::thread asker([&answer] {
    answer = (new BAlert("Widths", "Pick one.", "A", "Somewhat longer", "B", B_WIDTH_FROM_WIDEST,
                         B_IDEA_ALERT))
                 ->Go();
  });
  BWindow* window = WaitForAlert("Widths");
  ASSERT_NE(window, nullptr);
  std::vector<BRect> frames = ButtonFrames(window);
  ASSERT_EQ(frames.size(), 3u);
  // "A" is much shorter than "Somewhat longer", so equal widths show that the widest label sets
  // both.
  EXPECT_EQ(frames[0].Width(), frames[1].Width());
  // The default button's frame is grown by its heavier outline.
  EXPECT_EQ(frames[2].Width(), frames[0].Width() + 6);
  EventInjector(window).PressKey("\n");
  asker.join();
  EXPECT_EQ(answer.load(), 2);
}

}  // namespace
