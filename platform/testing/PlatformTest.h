// Test fixture for the platform layer: every test starts from fresh layer
// state on the headless display, with a running application whose loop
// lives in a helper thread, and waits for loopers and conditions instead of
// sleeping.
#ifndef PLATFORM_TESTING_PLATFORM_TEST_H
#define PLATFORM_TESTING_PLATFORM_TEST_H

#include <gtest/gtest.h>

#include <functional>

#include "Application.h"
#include "Looper.h"
#include "OS.h"

// Returns once every message posted to the looper before the call has been
// handled; false when the looper is gone or did not answer in time.
bool SyncLooper(BLooper* looper, bigtime_t timeout = 10000000);

// Polls `condition` until it holds; false when the time runs out.
bool WaitForCondition(const std::function<bool()>& condition, bigtime_t timeout = 10000000);

class PlatformTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The application a test runs with; override to use a subclass.
  virtual BApplication* CreateApplication();

  // Quits the application and waits for its loop to end (TearDown does it
  // when the test did not).
  void StopApplication();

  BApplication* App() const { return fApp; }

private:
  static int32 RunApplication(void* data);

  BApplication* fApp = nullptr;
  thread_id fAppThread = -1;
};

#endif
