// Tests of the application's window list and cursor: a window that leaves
// the list while the application walks it and locks windows, and the
// application's cursor.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Application.h"
#include "Cursor.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "PlatformTest.h"
#include "Window.h"

using platform_detail::FourCharCode;

namespace {

const uint32 kWalkWindows = FourCharCode("walk");
const bigtime_t kLockTimeout = 5000000;

// Walks its windows on its own thread, as a settings reload does: it holds
// its looper lock (the message is being dispatched) and locks each window.
class WalkingApp : public BApplication {
public:
  WalkingApp() : BApplication("application/x-vnd.Test-Walker") {}

  void MessageReceived(BMessage* message) override {
    if (message->what != kWalkWindows) {
      BApplication::MessageReceived(message);
      return;
    }
    for (int32 i = 0; BWindow* window = WindowAt(i); i++) {
      fLocking.store(true);
      status_t status = window->LockWithTimeout(kLockTimeout);
      if (status == B_OK) window->Unlock();
      fLockStatus.store(status);
    }
    fWalked.store(true);
  }

  std::atomic<bool> fLocking{false};
  std::atomic<bool> fWalked{false};
  std::atomic<status_t> fLockStatus{B_OK};
};

class ApplicationWindowsTest : public PlatformTest {
protected:
  BApplication* CreateApplication() override { return new WalkingApp; }
  WalkingApp* Walker() { return static_cast<WalkingApp*>(App()); }
};

}  // namespace

TEST_F(ApplicationWindowsTest, WindowLeavesTheListWhileTheApplicationWaitsToLockIt) {
  auto* window = new BWindow(BRect(0, 0, 49, 49), "doomed", B_TITLED_WINDOW, 0);
  ASSERT_EQ(App()->CountWindows(), 1);
  ASSERT_TRUE(window->Lock());

  // The application thread takes its own lock and waits for the window's.
  ASSERT_EQ(App()->PostMessage(kWalkWindows), B_OK);
  ASSERT_TRUE(WaitForCondition([&] { return Walker()->fLocking.load(); }));

  // Deleting the window (its lock held) takes it out of the list. Had that
  // needed the application's lock, it would wait here until the walk gave
  // up on the window's lock.
  window->Quit();
  EXPECT_EQ(App()->CountWindows(), 0);

  ASSERT_TRUE(WaitForCondition([&] { return Walker()->fWalked.load(); }));
  // The walk learns that the window went instead of timing out on it.
  EXPECT_NE(Walker()->fLockStatus.load(), B_TIMED_OUT);
  EXPECT_NE(Walker()->fLockStatus.load(), B_OK);
  EXPECT_EQ(App()->WindowAt(0), nullptr);
}

TEST_F(ApplicationWindowsTest, ListIsReadableWhileTheApplicationIsLockedElsewhere) {
  // Another thread holds the application's lock: windows still come and go
  // and the list can be read without it.
  struct Holder {
    BApplication* app;
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
  } holder{App()};
  thread_id thread = spawn_thread(
      [](void* data) -> int32 {
        auto* h = static_cast<Holder*>(data);
        if (!h->app->Lock()) return 1;
        h->locked.store(true);
        // Bounded, so that a failing test cannot leave the lock held.
        WaitForCondition([h] { return h->release.load(); });
        h->app->Unlock();
        return 0;
      },
      "app holder", B_NORMAL_PRIORITY, &holder);
  ASSERT_GE(thread, 0);
  ASSERT_EQ(resume_thread(thread), B_OK);
  ASSERT_TRUE(WaitForCondition([&] { return holder.locked.load(); }));

  auto* first = new BWindow(BRect(0, 0, 49, 49), "first", B_TITLED_WINDOW, 0);
  auto* second = new BWindow(BRect(0, 0, 49, 49), "second", B_TITLED_WINDOW, 0);
  EXPECT_EQ(App()->CountWindows(), 2);
  EXPECT_EQ(App()->WindowAt(0), first);
  EXPECT_EQ(App()->WindowAt(1), second);
  EXPECT_EQ(App()->WindowAt(2), nullptr);
  EXPECT_EQ(App()->WindowAt(-1), nullptr);
  ASSERT_TRUE(first->Lock());
  first->Quit();
  EXPECT_EQ(App()->CountWindows(), 1);
  EXPECT_EQ(App()->WindowAt(0), second);
  ASSERT_TRUE(second->Lock());
  second->Quit();
  EXPECT_EQ(App()->CountWindows(), 0);

  holder.release.store(true);
  status_t exitValue = B_ERROR;
  EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 0);
}

TEST_F(ApplicationWindowsTest, MessengerMadeFromAWindowThatWentReadsNothingOfIt) {
  // A pointer read from the list can outlive its window, which its own
  // thread deletes when it quits; the toolkit's application makes
  // messengers of such pointers when it closes what is left at exit. A
  // messenger made from the window as a looper must not read the freed
  // window (the memory checker of the test build reports that) and must
  // come out unusable; one made while the window lives reaches it.
  std::vector<BWindow*> windows;
  for (int i = 0; i < 8; i++) {
    windows.push_back(new BWindow(BRect(0, 0, 19, 19), "short-lived", B_TITLED_WINDOW, 0));
    windows.back()->Run();
  }
  ASSERT_EQ(App()->CountWindows(), 8);
  std::vector<BMessenger> before;
  for (int32 i = 0; BWindow* window = App()->WindowAt(i); i++) before.emplace_back(nullptr, window);
  for (int i = 0; i < 8; i++) {
    EXPECT_TRUE(before[i].IsValid());
    BLooper* looper = nullptr;
    before[i].Target(&looper);
    EXPECT_EQ(looper, windows[i]);
  }

  // A window leaves the application's list before its thread deletes it:
  // each is gone once its thread has ended.
  std::vector<thread_id> threads;
  for (BWindow* window : windows) threads.push_back(window->Thread());
  for (BWindow* window : windows) window->PostMessage(B_QUIT_REQUESTED);
  for (thread_id thread : threads) {
    status_t result = B_OK;
    ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
  }
  ASSERT_EQ(App()->CountWindows(), 0);
  for (BWindow* gone : windows) {
    status_t status = B_OK;
    BMessenger after(nullptr, gone, &status);
    EXPECT_NE(status, B_OK);
    EXPECT_FALSE(after.IsValid());
    EXPECT_FALSE(after.LockTarget());
  }
  for (const BMessenger& messenger : before) EXPECT_FALSE(messenger.LockTarget());
}

TEST_F(ApplicationWindowsTest, SetCursorChangesTheApplicationsCursor) {
  App()->SetCursor(B_HAND_CURSOR);
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE), 0);
  App()->SetCursor(B_I_BEAM_CURSOR);
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_I_BEAM_CURSOR, B_CURSOR_DATA_SIZE), 0);

  // A block that is not a 16 x 16, 1-bit cursor, and a null one, change
  // nothing.
  uint8 wrong[B_CURSOR_DATA_SIZE];
  std::memcpy(wrong, B_HAND_CURSOR, sizeof(wrong));
  wrong[0] = 32;
  App()->SetCursor(wrong);
  App()->SetCursor(static_cast<const void*>(nullptr));
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_I_BEAM_CURSOR, B_CURSOR_DATA_SIZE), 0);

  BCursor hand(B_HAND_CURSOR);
  App()->SetCursor(&hand);
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE), 0);
  BCursor invalid(wrong);
  App()->SetCursor(&invalid, false);
  App()->SetCursor(static_cast<const BCursor*>(nullptr));
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE), 0);
}
