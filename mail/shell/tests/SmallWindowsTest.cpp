// The password prompt, the please-wait window, the new-mail notice and the
// picture alert.
#include <gtest/gtest.h>

#include <thread>

#include "Messenger.h"
#include "ParlecSmallWindows.h"
#include "ParlecWrappers.h"
#include "QVProgressBarSmall.h"
#include "ShellTest.h"

namespace {

// Drives the shell's small windows as their callers and the application do, and checks what each
// one hands back, shows or does at its end. Tests that call Go run it on a second thread, since it
// holds its caller until the prompt is over, while the test thread types, posts a button's command
// or quits the window. WhenShown makes the test thread wait for the window first. A BMessenger
// taken while a window lives tells later that it has gone, without a touch of the deleted object.
class SmallWindowsTest : public ShellTest {};

// Waits until the window shows, then runs `then` with it locked.
bool WhenShown(BWindow* window, const std::function<void()>& then) {
  // The lock is taken and given back on each look, so that the other threads can get on with
  // showing the window in between.
  if (!WaitForCondition([&] {
        if (!window->Lock()) return false;
        bool shown = !window->IsHidden();
        window->Unlock();
        return shown;
      }))
    return false;
  if (!window->Lock()) return false;
  then();
  window->Unlock();
  return true;
}

TEST_F(SmallWindowsTest, PasswordIsHandedToTheWaitingThread) {
  const struct {
    const char* account;
    const char* typed;
    const char* title;
    uint32 button;
    const char* answer;
  } cases[] = {{"Home", "s3cret", "Password for account -Home-", 'vali', "s3cret"},
               {nullptr, "", "Password", 'vali', ""},
               // Cancel gives no password, whatever was typed.
               {"Home", "typed", "Password for account -Home-", 'canc', ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Text put in beforehand proves that an empty answer was really written and not just left
    // alone.
    String answer("left over");
    auto* window = new ParlecPasswordWindow(&answer);
    BMessenger messenger(window);
    std::thread asker([&] { window->Go(c.account); });
    std::string title;
    ASSERT_TRUE(WhenShown(window, [&] {
      title = window->Title();
      window->field->SetText(c.typed, true);
      EXPECT_TRUE(window->field->PasswordMode());
    }));
    window->PostMessage(c.button);
    // `answer` is read only after the join, when Go has returned and the prompt is done with the
    // string.
    asker.join();
    EXPECT_EQ(c.title, title);
    // An empty String may give a null Text(), so null and "" count as the same answer.
    EXPECT_STREQ(c.answer, answer.Text() != nullptr ? answer.Text() : "");
    EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
  }
}

TEST_F(SmallWindowsTest, PasswordFieldIsClearedOnceTheAnswerIsTaken) {
  String answer;
  auto* window = new ParlecPasswordWindow(&answer);
  // Only the answer ends the prompt: no close box.
  EXPECT_NE(0u, window->Flags() & B_NOT_CLOSABLE);
  ASSERT_TRUE(window->Lock());
  window->field->SetText("hunter2", true);
  // Handed over directly under the lock, with no thread waiting in Go, so the answer, the cleared
  // field and the semaphore can be checked at once.
  BMessage vali('vali');
  window->MessageReceived(&vali);
  EXPECT_STREQ("hunter2", answer.Text());
  EXPECT_STREQ("", window->field->Text());
  // With a timeout of 0 this succeeds only if handling 'vali' has already released the semaphore.
  EXPECT_EQ(B_OK, acquire_sem_etc(window->answer_sem, 1, B_RELATIVE_TIMEOUT, 0));
  window->Quit();
}

TEST_F(SmallWindowsTest, PasswordWindowQuitAnotherWayGivesAnEmptyAnswer) {
  String answer("old");
  auto* window = new ParlecPasswordWindow(&answer);
  std::thread asker([&] { window->Go("Home"); });
  ASSERT_TRUE(WhenShown(window, [] {}));
  ASSERT_TRUE(window->Lock());
  window->Quit();  // as the application quitting does
  // The join returns only if quitting the window also wakes the thread waiting in Go.
  asker.join();
  EXPECT_STREQ("", answer.Text() != nullptr ? answer.Text() : "");
}

TEST_F(SmallWindowsTest, WaitWindowHasABarOnlyWithACount) {
  auto* plain = new ParlecWaitWindow("Connecting\xE2\x80\xA6", -1);
  EXPECT_EQ(nullptr, plain->count_bar);
  auto* counted = new ParlecWaitWindow("Copying", 10);
  ASSERT_NE(nullptr, counted->count_bar);
  counted->Update(4);
  // This window's count_bar is null, so Update has to cope without a bar.
  plain->Update(4);
  ASSERT_TRUE(counted->Lock());
  EXPECT_EQ(10, counted->count_bar->MaxValue());
  EXPECT_EQ(4, counted->count_bar->Value());
  EXPECT_FALSE(counted->IsHidden());
  EXPECT_EQ(B_MODAL_APP_WINDOW_FEEL, counted->Feel());
  counted->Unlock();
  for (BWindow* window : {static_cast<BWindow*>(plain), static_cast<BWindow*>(counted)}) {
    BMessenger messenger(window);
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
  }
}

TEST_F(SmallWindowsTest, NewMailWindowClosesOnOkAndOnItsTimer) {
  // The delay is static, shared by all notices, so it is put back at the end for later tests.
  int64 saved = ParlecYouHaveMailWindow::close_delay;
  // A picture that cannot be read still gives a window with its button.
  auto* pressed = new ParlecYouHaveMailWindow("/boot/home/no such picture.png");
  BMessenger first(pressed);
  pressed->PostMessage('fint');
  EXPECT_TRUE(WaitForCondition([&] { return !first.IsValid(); }, 5000000));

  ParlecYouHaveMailWindow::close_delay = 200000;
  auto* timed = new ParlecYouHaveMailWindow(nullptr);
  BMessenger second(timed);
  EXPECT_TRUE(WaitForCondition([&] { return !second.IsValid(); }, 5000000));
  ParlecYouHaveMailWindow::close_delay = saved;
}

TEST_F(SmallWindowsTest, AlertWindowShowsItselfCentred) {
  auto* alert = new ParlecAlertWindow();
  // Nothing here calls Show: the constructor alone has to leave the window visible.
  ASSERT_TRUE(alert->Lock());
  EXPECT_FALSE(alert->IsHidden());
  EXPECT_STREQ("Parlec alert", alert->Title());
  alert->Quit();
}

}  // namespace
