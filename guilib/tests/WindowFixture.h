// Tests of gadgets in a real window on the headless display: showing and
// quitting windows, and a fixture with fresh default settings in a scratch
// root, a running application, a looper of its own whose catcher keeps the
// messages controls send, and a shown window whose container fills it and
// holds the test's tree.
#ifndef TESSALINE_TESTS_WINDOW_FIXTURE_H
#define TESSALINE_TESTS_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Looper.h"
#include "Messenger.h"
#include "Window.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVPreferences.h"
#include "QVWindow.h"
#include "ToolkitTestRoot.h"
#include "WindowRunner.h"

// Shows a window, makes it the active one unless `activate` is false, and
// waits until it has handled all that came with that.
inline void ShowWindow(BWindow* window, bool activate = true)
{
  window->Show();
  ASSERT_TRUE(window->Lock());
  if (activate) window->Activate(true);
  window->Unlock();
  ASSERT_TRUE(SyncLooper(window));
}

// Quits a window and waits until it is gone.
inline void QuitWindowAndWait(BWindow* window)
{
  BMessenger messenger(nullptr, window);
  if (window->Lock()) window->Quit();
  EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
}

class WindowFixture : public PlatformTest {
protected:
  // The catcher keeps only messages with the code `only` when that is not 0.
  WindowFixture(const char* scratchPrefix, const char* looperName, uint32 only = 0)
      : fScratch(scratchPrefix), fLooperName(looperName), fCatcher(only)
  {
  }

  void SetUp() override
  {
    ASSERT_TRUE(fScratch.IsValid());
    PlatformTest::SetUp();
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    fLooper = new BLooper(fLooperName);
    fLooper->AddHandler(&fCatcher);
    fLooper->Run();
  }

  void TearDown() override
  {
    if (fWindow != nullptr && fWindow->Lock()) {
      fWindow->RemoveHandler(&fRunner);
      fWindow->Quit();
    }
    // Other windows still open close with the application.
    StopApplication();
    if (fLooper != nullptr && fLooper->Lock()) {
      fLooper->RemoveHandler(&fCatcher);
      fLooper->Quit();
    }
    PlatformTest::TearDown();
    delete qv_preferences;
    qv_preferences = nullptr;
  }

  // Shows a window of `frame` whose container holds `root`, and waits until
  // it has handled all that came with showing it.
  void OpenWindow(QVRect<int32> frame, const char* title, QVControl* root)
  {
    fWindow = new QVWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, 0);
    fWindow->AddHandler(&fRunner);
    fContainer = new QVContainer(
        QVRect<int32>(0, 0, frame.right - frame.left, frame.bottom - frame.top), "container");
    fContainer->SetContent(root);
    fWindow->AddChild(fContainer);
    fWindow->Show();
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  // Runs `function` in the window's thread and waits for it.
  void InWindow(std::function<void()> function) { fRunner.Run(fWindow, std::move(function)); }

  ScratchRoot fScratch;
  const char* fLooperName;
  BLooper* fLooper = nullptr;
  MessageCatcher fCatcher;
  WindowRunner fRunner;
  QVWindow* fWindow = nullptr;
  QVContainer* fContainer = nullptr;  // owned by the window
};

#endif
