// Test fixture around one window that a test builds in its SetUp: ShowWindow
// shows it with an event injector and waits until the window runs; TearDown
// takes the catcher out of the window and quits it.
#ifndef PLATFORM_TESTING_SHOWN_WINDOW_TEST_H
#define PLATFORM_TESTING_SHOWN_WINDOW_TEST_H

#include <gtest/gtest.h>

#include <memory>

#include "EventInjector.h"
#include "PlatformTest.h"
#include "Window.h"

class ShownWindowTest : public PlatformTest {
protected:
  // Shows fWindow and waits until it has handled everything posted to it.
  ::testing::AssertionResult ShowWindow() {
    fWindow->Show();
    fInput = std::make_unique<EventInjector>(fWindow);
    if (fInput->Sync()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window did not answer";
  }

  void TearDown() override {
    if (fWindow != nullptr && fWindow->Lock()) {
      if (fCatcher.Looper() == fWindow) fWindow->RemoveHandler(&fCatcher);
      fWindow->Quit();
    }
    PlatformTest::TearDown();
  }

  BWindow* fWindow = nullptr;
  MessageCatcher fCatcher;  // tests that want the messages add it to fWindow
  std::unique_ptr<EventInjector> fInput;
};

#endif
