// The password prompt as a person meets it: asked for by a thread (a mail
// check whose account keeps no password) while the user works in another
// window, it comes in front of that window with the keys in its field, and
// what the user types there with Enter goes to the waiting thread. On the
// headless display and on a real X server with a window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Journey.h"
#include "ParlecLogWindow.h"
#include "ParlecSmallWindows.h"
#include "ShellTest.h"
#include "String.h"
#include "View.h"
#include "Window.h"
#include "XSession.h"

namespace {

class PasswordWindowJourneyTest : public ShellJourneyTest {
protected:
  void TearDown() override {
    if (fAsker.joinable()) fAsker.join();
    ShellJourneyTest::TearDown();
  }

  void ThePromptComesInFrontWithTheKeys() {
    Journey& user = *fJourney;
    fMain = new BWindow(BRect(100, 100, 699, 499), "Main", B_TITLED_WINDOW, 0);
    fMain->AddChild(new BView(fMain->Bounds(), "inside", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    fMain->Show();
    ASSERT_EQ(fMain, user.Window("Main"));
    ASSERT_TRUE(user.Click(user.View(fMain, "inside"), BPoint(20, 20)));
    ASSERT_TRUE(user.WaitFor([&] { return user.Focused() == fMain; }, "the main window focused"));

    // As the mail check asks after the server refused the password: the
    // refusal logged (which shows the log window behind the one in use),
    // then the prompt centred over the screen and shown by the thread
    // that waits for the answer.
    add_log("Home", "-ERR [AUTH] Authentication failed.", 1);
    String answer;
    bool answered = false;
    auto* prompt = new ParlecPasswordWindow(&answer);
    if (prompt->Lock()) {
      prompt->MoveTo(250, 280);
      prompt->Unlock();
    }
    fAsker = std::thread([&] {
      prompt->Go("Home");
      answered = true;
    });
    BWindow* shown = nullptr;
    ASSERT_TRUE(user.WaitFor([&] { return (shown = user.Window("Password for account -Home-")) != nullptr; },
                             "the password prompt shown"));
    auto inFront = [&] {
      const std::vector<BWindow*> order = user.Stacking();
      return user.Focused() == shown && !order.empty() && order.back() == shown;
    };
    if (!user.WaitFor(inFront, "the prompt in front with the keys")) {
      EXPECT_EQ(shown, user.Focused()) << "the keys stayed with another window";
      const std::vector<BWindow*> order = user.Stacking();
      std::string titles;
      for (BWindow* window : order) titles += std::string(" \"") + window->Title() + "\"";
      EXPECT_TRUE(!order.empty() && order.back() == shown) << "the prompt came up behind; bottom to top:" << titles;
      // The user cancels the prompt that could not be reached by the keys.
      prompt->PostMessage('canc');
      return;
    }
    ASSERT_TRUE(user.Type("s3cret"));
    ASSERT_TRUE(user.Press(B_ENTER));
    fAsker.join();
    EXPECT_TRUE(answered);
    EXPECT_STREQ("s3cret", answer.Text() != nullptr ? answer.Text() : "");
    EXPECT_TRUE(user.WindowGone("Password for account -Home-"));
  }

  std::thread fAsker;
};

// The same through a real X server, whose window manager decides the
// stacking and the focus.
class PasswordWindowOnXTest : public OnXSession<PasswordWindowJourneyTest> {};

}  // namespace

TEST_F(PasswordWindowJourneyTest, ThePromptComesInFrontWithTheKeys) {
  ThePromptComesInFrontWithTheKeys();
}

TEST_F(PasswordWindowOnXTest, ThePromptComesInFrontWithTheKeys) {
  ThePromptComesInFrontWithTheKeys();
}
