// The keys that close windows, pressed in the program as a person does:
// Ctrl+W closes a window opened from the Window menu as its close box does,
// and Escape closes the account editor as its Cancel button does; Ctrl+W
// closes the About box too.
#include <gtest/gtest.h>

#include <string>

#include "MailJourney.h"
#include "ParlecSplash.h"
#include "ParlecWrappers.h"

namespace {

class WindowKeysJourneyTest : public MailJourney {
protected:
  // Whether a shown window of the program has this title.
  bool Shows(const std::string& title)
  {
    for (BWindow* window : fJourney->Stacking()) {
      if (fJourney->Read(window, [&] { return title == window->Title(); })) return true;
    }
    return false;
  }
};

TEST_F(WindowKeysJourneyTest, CtrlWClosesTheWindowsAndEscapeTheAccountEditor)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);

  const struct {
    const char* item;
    const char* title;
  } windows[] = {
      {"Filters\xE2\x80\xA6", "Filters"},
      {"Log\xE2\x80\xA6", "Log"},
      {"Accounts\xE2\x80\xA6", "Accounts"},
  };
  for (const auto& w : windows) {
    ASSERT_TRUE(user.ChooseMenu(mails, {"Window", w.item}));
    BWindow* window = user.Window(w.title);
    ASSERT_NE(nullptr, window) << w.title;
    if (std::string(w.title) == "Accounts") {
      auto* accounts = dynamic_cast<ParlecAccountWindow*>(window);
      ASSERT_NE(nullptr, accounts);
      ASSERT_TRUE(ClickGadget(accounts->add));
      ASSERT_NE(nullptr, user.Window("New Account"));
      ASSERT_TRUE(user.Press(B_ESCAPE));
      EXPECT_FALSE(Shows("New Account")) << "Escape left the account editor open";
      ASSERT_TRUE(Shows("Accounts"));
    }
    ASSERT_EQ(window, user.Focused()) << w.title;
    ASSERT_TRUE(user.Press('w', Journey::kCtrl));
    EXPECT_FALSE(Shows(w.title)) << "Ctrl+W left " << w.title << " open";
  }
  // Only the window with the keys closed.
  EXPECT_TRUE(Shows("Vandoral Parlec 3.0"));
}

// The About box has the main window's title: it is told apart by its class.
TEST_F(WindowKeysJourneyTest, CtrlWClosesTheAboutBox)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  auto aboutBox = [&]() -> BWindow* {
    for (BWindow* window : user.Stacking()) {
      if (user.Read(window, [&] { return dynamic_cast<ParlecAboutBoxWindow*>(window) != nullptr; }))
        return window;
    }
    return nullptr;
  };
  ASSERT_TRUE(user.ChooseMenu(mails, {"Help", "About Parlec\xE2\x80\xA6"}));
  ASSERT_TRUE(user.WaitFor([&] { return aboutBox() != nullptr; }, "the About box"));
  BWindow* about = aboutBox();
  ASSERT_EQ(about, user.Focused());
  ASSERT_TRUE(user.Press('w', Journey::kCtrl));
  EXPECT_TRUE(user.WaitFor([&] { return aboutBox() == nullptr; }, "the About box closed"))
      << "Ctrl+W left the About box open";
  EXPECT_TRUE(Shows("Vandoral Parlec 3.0"));
}

}  // namespace
