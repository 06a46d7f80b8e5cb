// Tests of the test helpers that look through the program's windows: a
// window that quits in its own thread while the test looks is left out
// instead of being read after it is freed, and a window whose thread waits
// inside a message for the user is still read.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Message.h"
#include "ModalWait.h"
#include "OS.h"
#include "PlatformTest.h"
#include "Window.h"

namespace {

const uint32 kAsk = 'ask ';

class Staying : public BWindow {
public:
  Staying() : BWindow(BRect(100, 100, 299, 199), "Staying", B_TITLED_WINDOW, 0) {}
};

class Passing : public BWindow {
public:
  Passing() : BWindow(BRect(10, 10, 60, 60), "Passing", B_TITLED_WINDOW, 0) {}
};

// Asked kAsk, waits inside that message until the test answers, as a
// window waits in an alert's Go: its thread keeps its lock meanwhile.
class Asking : public BWindow {
public:
  Asking() : BWindow(BRect(300, 100, 499, 199), "Asking", B_TITLED_WINDOW, 0) {}

  void MessageReceived(BMessage* message) override {
    if (message->what != kAsk) {
      BWindow::MessageReceived(message);
      return;
    }
    ModalWait waiting;
    std::unique_lock<std::mutex> lock(fLock);
    fWaiter = &waiting;
    while (!fAnswered) {
      waiting.Begin();
      fAsked = true;
      fChanged.notify_all();
      fChanged.wait(lock);
    }
    fWaiter = nullptr;
  }

  void WaitUntilAsked() {
    std::unique_lock<std::mutex> lock(fLock);
    fChanged.wait(lock, [&] { return fAsked; });
  }

  void Answer() {
    std::lock_guard<std::mutex> lock(fLock);
    fAnswered = true;
    if (fWaiter != nullptr) fWaiter->Wake();
    fChanged.notify_all();
  }

private:
  std::mutex fLock;
  std::condition_variable fChanged;
  ModalWait* fWaiter = nullptr;
  bool fAsked = false;
  bool fAnswered = false;
};

class WindowWalkTest : public PlatformTest {};

}  // namespace

// Windows open and quit in their own threads while the test looks through
// the list of windows again and again: each pointer comes from the list,
// and a window may be freed between that and the look (a plain
// dynamic_cast of be_app->WindowAt(i) reads freed memory here, which the
// sanitizer build reports).
TEST_F(WindowWalkTest, WindowsQuittingWhileLookedThroughAreLeftOut) {
  auto* staying = new Staying;
  staying->Show();
  std::atomic<bool> done{false};
  std::thread closer([&] {
    for (int i = 0; i < 300; i++) {
      auto* window = new Passing;
      window->Show();
      if (window->Lock()) window->Quit();
    }
    done.store(true);
  });
  int32 looks = 0;
  while (!done.load()) {
    EXPECT_EQ(staying, FindWindowOf<Staying>());
    EXPECT_EQ(nullptr, FindWindowOf<Passing>([](Passing* window) {
                return std::string(window->Title()) != "Passing";
              }));
    for (Passing* window : WindowsOf<Passing>())
      ReadWindow(window, [&] { EXPECT_STREQ("Passing", window->Title()); });
    looks++;
  }
  closer.join();
  EXPECT_GT(looks, 0);
  ASSERT_TRUE(WaitForCondition([] { return WindowsOf<Passing>().empty(); }));
  std::vector<std::string> titles;
  ForEachWindow([&](BWindow* window) {
    titles.push_back(window->Title());
    return false;
  });
  EXPECT_EQ(std::vector<std::string>{"Staying"}, titles);
  if (staying->Lock()) staying->Quit();
}

// A window whose thread keeps its lock while it waits inside a message for
// the user is read all the same, however long the test would wait for the
// lock, and under its lock again once it has been answered.
TEST_F(WindowWalkTest, WindowWaitingForTheUserIsStillRead) {
  auto* asking = new Asking;
  asking->Show();
  asking->PostMessage(kAsk);
  asking->WaitUntilAsked();
  const bigtime_t anHour = 3600000000LL;
  std::string title;
  EXPECT_TRUE(ReadWindow(asking, [&] { title = asking->Title(); }, anHour));
  EXPECT_EQ("Asking", title);
  EXPECT_EQ(asking, FindWindowOf<Asking>());
  asking->Answer();
  ASSERT_TRUE(SyncLooper(asking));
  bool locked = false;
  EXPECT_TRUE(ReadWindow(asking, [&] { locked = asking->IsLocked(); }, anHour));
  EXPECT_TRUE(locked);
  if (asking->Lock()) asking->Quit();
  // Once the window has gone, its old address is not read.
  ASSERT_TRUE(WaitForCondition([] { return FindWindowOf<Asking>() == nullptr; }));
  EXPECT_FALSE(ReadWindow(asking, [] { ADD_FAILURE() << "a window read after it quit"; }));
}
