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

// Returns once every message posted to the looper before the call has been
// handled; false when the looper is gone or did not answer in time.
bool SyncLooper(BLooper* looper, bigtime_t timeout = 10000000);

// Polls `condition` until it holds; false when the time runs out.
bool WaitForCondition(const std::function<bool()>& condition, bigtime_t timeout = 10000000);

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
