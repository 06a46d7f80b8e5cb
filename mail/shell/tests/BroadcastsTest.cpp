// The notices to open windows: each reaches every open window of its
// receiver kinds once, with its fields, and no other window.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "ParlecBroadcasts.h"
#include "ShellTest.h"
#include "Window.h"

namespace {

// A window that keeps what it receives; the kinds stand for the composer,
// the viewer and the filter editor.
class Recording : public BWindow {
public:
  // Run starts the message loop without Show, so a window receives notices on its own thread while
  // staying off the screen.
  explicit Recording(const char* title) : BWindow(BRect(0, 0, 40, 40), title, B_TITLED_WINDOW, 0) {
    Run();
  }
  // Runs on the window's thread while the test reads from its own, hence the mutex. Whatever
  // arrives here is kept and nothing goes on to BWindow, so a stray message would also count in
  // the tests' totals.
  void MessageReceived(BMessage* message) override {
    std::lock_guard<std::mutex> hold(lock);
    received.push_back(*message);
  }
  // Returns a copy made under the mutex, so a test can walk it while the window goes on receiving.
  std::vector<BMessage> Received() {
    std::lock_guard<std::mutex> hold(lock);
    return received;
  }
  std::mutex lock;
  std::vector<BMessage> received;
};
class Composer : public Recording {
public:
  Composer() : Recording("Composer") {}
};
class Viewer : public Recording {
public:
  Viewer() : Recording("Viewer") {}
};
class FilterEditor : public Recording {
public:
  FilterEditor() : Recording("Filter") {}
};

class BroadcastsTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The three classes are siblings, so each cast accepts just one of them and a window counts
    // for a single kind.
    set_receiver_test(kReceiverWriter, [](BWindow* w) { return dynamic_cast<Composer*>(w) != nullptr; });
    set_receiver_test(kReceiverViewer, [](BWindow* w) { return dynamic_cast<Viewer*>(w) != nullptr; });
    set_receiver_test(kReceiverSaisieFilter,
                      [](BWindow* w) { return dynamic_cast<FilterEditor*>(w) != nullptr; });
  }

  void TearDown() override {
    // Quit wants the window locked and destroys it, which is why no Unlock follows.
    for (BWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    ShellTest::TearDown();
  }

  template <class W>
  W* Open() {
    W* window = new W;
    fWindows.push_back(window);
    return window;
  }

  // Notices are handled on the windows' threads, so the tests call this before reading Received. A
  // failed ASSERT leaves only this helper: the calling test goes on.
  void SyncAll() {
    for (BWindow* window : fWindows) ASSERT_TRUE(SyncLooper(window));
  }

  std::vector<BWindow*> fWindows;
};

TEST_F(BroadcastsTest, EachReceiverOfTheKindsGetsOneNotice) {
  Composer* first = Open<Composer>();
  Composer* second = Open<Composer>();
  Viewer* viewer = Open<Viewer>();
  update_signatures(0);
  SyncAll();
  for (Composer* composer : {first, second}) {
    std::vector<BMessage> got = composer->Received();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(uint32('upsi'), got[0].what);
    int8 status = -1;
    EXPECT_EQ(B_OK, got[0].FindInt8("status", &status));
    EXPECT_EQ(0, status);
  }
  EXPECT_TRUE(viewer->Received().empty());
}

// The one open window is a viewer, and none of these three notices is meant for that kind.
TEST_F(BroadcastsTest, NoReceiverNoNotice) {
  Viewer* viewer = Open<Viewer>();
  update_labels(0);
  update_stationery(0);
  update_addressbooks(0);
  SyncAll();
  EXPECT_TRUE(viewer->Received().empty());
}

TEST_F(BroadcastsTest, MailAndAccountNoticesCarryTheirFields) {
  Composer* composer = Open<Composer>();
  Viewer* viewer = Open<Viewer>();
  FilterEditor* filter = Open<FilterEditor>();
  entry_ref old_ref(1, 2, "old");
  entry_ref new_ref(1, 3, "new");
  update_mail(old_ref, new_ref, 0);
  // Sent after the mail notice, so the composer, which gets both, holds 'upma' first and 'upac'
  // last.
  update_accounts(0, -1);
  SyncAll();
  for (Recording* window : std::initializer_list<Recording*>{composer, viewer}) {
    std::vector<BMessage> got = window->Received();
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(uint32('upma'), got[0].what);
    entry_ref ref;
    ASSERT_EQ(B_OK, got[0].FindRef("ref_ancienne", &ref));
    EXPECT_EQ(old_ref, ref);
    ASSERT_EQ(B_OK, got[0].FindRef("ref_nouvelle", &ref));
    EXPECT_EQ(new_ref, ref);
  }
  EXPECT_EQ(1u, viewer->Received().size());  // viewers get no account notice
  for (Recording* window : std::initializer_list<Recording*>{composer, filter}) {
    std::vector<BMessage> got = window->Received();
    ASSERT_FALSE(got.empty());
    // The last message, because the composer's first is the mail notice checked above.
    const BMessage& notice = got.back();
    EXPECT_EQ(uint32('upac'), notice.what);
    // Both start at 9, which neither expectation below accepts, as the results of FindInt8 are not
    // looked at.
    int8 mail = 9, news = 9;
    notice.FindInt8("status_mail", &mail);
    notice.FindInt8("status_news", &news);
    EXPECT_EQ(0, mail);
    EXPECT_EQ(-1, news);
  }
}

}  // namespace
