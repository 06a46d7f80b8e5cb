// Test fixture for the platform layer: every test starts from fresh layer
// state on the headless display, with a running application whose loop
// lives in a helper thread, and waits for loopers and conditions instead of
// sleeping.
#ifndef PLATFORM_TESTING_PLATFORM_TEST_H
#define PLATFORM_TESTING_PLATFORM_TEST_H

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Application.h"
#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "OS.h"

class BWindow;

// Returns once every message posted to the looper before the call has been
// handled; false when the looper is gone or did not answer in time.
bool SyncLooper(BLooper* looper, bigtime_t timeout = 10000000);

// True once the looper's loop has ended and its thread is deleting it, or
// once it has gone: a quit given to it has been taken. Its own thread
// holding its lock for a message is not that.
bool LooperEnding(BLooper* looper);

// Polls `condition` until it holds; false when the time runs out.
bool WaitForCondition(const std::function<bool()>& condition, bigtime_t timeout = 10000000);

// Reads a window whose pointer came from the list of windows without
// touching it when it has gone: the window may have quit in its own thread
// since, and even a dynamic_cast reads the object. `read` runs under the
// window's lock. When another thread keeps the lock (the window's own,
// waiting inside a message for the user as an alert or a pop-up menu does,
// or any thread for longer than `wait`), `read` runs instead while the
// window is held alive, on the window as it stands. False, and `read` not
// called, when the window is gone or on its way out. `read` should only
// look: it runs on the calling thread with the window held.
bool ReadWindow(BWindow* window, const std::function<void()>& read,
                bigtime_t wait = 10000000);

// Calls `look` through ReadWindow for each of the program's windows that
// still exists, in the order of the list of windows; a window that quits
// meanwhile is left out. `look` returns true to end the walk.
void ForEachWindow(const std::function<bool(BWindow*)>& look, bigtime_t wait = 10000000);

// Locks a window taken from the list of windows, as its Lock does, but
// through its address alone, so that a window that has gone meanwhile is
// not touched (a call on it reads the freed object): false then. Once
// locked, the window stays until it is unlocked.
bool LockWindow(BWindow* window);

// Locks a window as LockWindow does and quits it; false when it had gone.
bool QuitWindow(BWindow* window);

// The first window of the kind W that still exists and meets `match`
// (every window of the kind when `match` is empty); NULL for none. The
// window is the test's to keep open while it uses the pointer.
template <typename W>
W* FindWindowOf(const std::function<bool(W*)>& match = nullptr) {
  W* found = nullptr;
  ForEachWindow([&](BWindow* window) {
    W* kind = dynamic_cast<W*>(window);
    if (kind != nullptr && (!match || match(kind))) found = kind;
    return found != nullptr;
  });
  return found;
}

// Every window of the kind W that still exists, in the order of the list.
template <typename W>
std::vector<W*> WindowsOf() {
  std::vector<W*> found;
  ForEachWindow([&](BWindow* window) {
    if (W* kind = dynamic_cast<W*>(window)) found.push_back(kind);
    return false;
  });
  return found;
}

// Keeps a copy of every message handed to it (only those with the code
// `only` when that is not 0); a looper runs it, the test reads the copies
// from any thread.
class MessageCatcher : public BHandler {
public:
  explicit MessageCatcher(uint32 only = 0) : BHandler("catcher"), fOnly(only) {}
  void MessageReceived(BMessage* message) override;
  std::vector<BMessage> Messages();
  std::vector<uint32> Whats();

private:
  const uint32 fOnly;
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

class PlatformTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Whether the test runs on the headless display (the default); a test
  // answering false runs on the display the environment chooses.
  virtual bool WantsHeadlessDisplay() const { return true; }

  // The application a test runs with; override to use a subclass.
  virtual BApplication* CreateApplication();

  // Quits the application and waits for its loop to end (TearDown does it
  // when the test did not).
  void StopApplication();

  // Asks the application to quit as a user's Quit does and waits for its
  // answer. A program held by a window the test left open (an alert waiting
  // in the application's thread after a failed step) never answers: after a
  // minute the test ends there, naming the windows shown, instead of hanging
  // until the test runner kills it without a word.
  void RequestQuit();

  BApplication* App() const { return fApp; }
  // The message bus folder of this test: every program started by the test
  // with the environment meets the test's application there and nobody else.
  const std::string& BusFolder() const { return fBusFolder; }

private:
  static int32 RunApplication(void* data);

  BApplication* fApp = nullptr;
  thread_id fAppThread = -1;
  std::string fBusFolder;
  bool fHadBusVariable = false;
  std::string fOldBusVariable;
};

#endif
