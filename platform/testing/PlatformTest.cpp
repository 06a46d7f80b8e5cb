// The platform test fixture: fresh layer state, an application running in a
// helper thread, and waiting helpers.
#include "PlatformTest.h"

#include <dirent.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <shared_mutex>
#include <string>
#include <stdlib.h>
#include <unistd.h>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Display.h"
#include "Journey.h"
#include "Message.h"
#include "MessageBus.h"
#include "Messenger.h"
#include "Roster.h"
#include "Window.h"

bool SyncLooper(BLooper* looper, bigtime_t timeout) {
  if (looper == nullptr) return false;
  BMessenger messenger(nullptr, looper);
  BMessage sync(app_private::kSyncCode);
  BMessage reply;
  if (messenger.SendMessage(&sync, &reply, timeout, timeout) != B_OK) return false;
  return reply.what == app_private::kSyncCode;
}

bool LooperEnding(BLooper* looper) {
  // Found by address: the looper may be freed meanwhile.
  std::shared_ptr<app_private::LooperPort> port = app_private::PortForLooper(looper);
  if (!port) return true;
  std::shared_lock<std::shared_mutex> alive(port->alive);
  return port->dying;
}

bool WaitForCondition(const std::function<bool()>& condition, bigtime_t timeout) {
  bigtime_t end = system_time() + timeout;
  while (!condition()) {
    if (system_time() >= end) return false;
    snooze(1000);
  }
  return true;
}

bool ReadWindow(BWindow* window, const std::function<void()>& read, bigtime_t wait) {
  // Found by address, without a call on the window, which may be freed.
  std::shared_ptr<app_private::LooperPort> port = app_private::PortForLooper(window);
  if (!port) return false;
  const bigtime_t end = system_time() + wait;
  for (;;) {
    // Short tries, so that a window that starts waiting for the user while
    // its lock is waited for is seen to wait.
    const bigtime_t left = end - system_time();
    const status_t status = app_private::LockPort(*port, left > 0 ? std::min<bigtime_t>(left, 20000) : 0);
    if (status == B_OK) {
      // The address may have been taken by another looper meanwhile.
      const bool same = app_private::PortForLooper(window) == port;
      if (same) read();
      app_private::UnlockPort(*port);
      return same;
    }
    if (status != B_TIMED_OUT) return false;
    // The window's own thread keeps its lock while it waits for the user.
    const thread_id own = port->thread.load();
    const bool waitsForUser = own >= 0 && port->owner.load() == own && port->work.Parked();
    if (waitsForUser || system_time() >= end) break;
  }
  // The loop thread waits for this hold before it deletes its window.
  std::shared_lock<std::shared_mutex> alive(port->alive);
  if (port->dying) return false;
  read();
  return true;
}

void ForEachWindow(const std::function<bool(BWindow*)>& look, bigtime_t wait) {
  if (be_app == nullptr) return;
  // The pointers are taken first: a window that closes during a look would
  // otherwise shift the rest of the list under the walk.
  std::vector<BWindow*> windows;
  for (int32 i = 0; BWindow* window = be_app->WindowAt(i); i++) windows.push_back(window);
  for (BWindow* window : windows) {
    bool done = false;
    ReadWindow(window, [&] { done = look(window); }, wait);
    if (done) return;
  }
}

bool LockWindow(BWindow* window) {
  // The messenger takes the window's token from its port, not from the
  // window; the token is never reused, so the lock taken is the window's
  // or none.
  return BMessenger(nullptr, window).LockTarget();
}

bool QuitWindow(BWindow* window) {
  if (!LockWindow(window)) return false;
  window->Quit();
  return true;
}

BApplication* PlatformTest::CreateApplication() {
  return new BApplication("application/x-vnd.Test-Platform");
}

int32 PlatformTest::RunApplication(void* data) {
  static_cast<BApplication*>(data)->Run();
  return 0;
}

void PlatformTest::SetUp() {
  // Windows stay off the screen even where one is available.
  if (WantsHeadlessDisplay()) {
    ASSERT_TRUE(Display::UseHeadless());
  }
  // The test program's own arguments are no business of the application.
  app_private::SetCommandLine({"platform-test"});
  platform_set_modifiers(0);
  set_click_speed(500000);
  roster_start_recording();
  app_private::ResetClipboards();

  // A message bus of the test's own, so that programs of other tests never
  // see this one.
  const char* oldBus = getenv(app_private::kBusFolderVariable);
  fHadBusVariable = oldBus != nullptr;
  fOldBusVariable = oldBus != nullptr ? oldBus : "";
  char busTemplate[] = "/tmp/platform-bus-XXXXXX";
  ASSERT_NE(mkdtemp(busTemplate), nullptr);
  fBusFolder = busTemplate;
  setenv(app_private::kBusFolderVariable, fBusFolder.c_str(), 1);

  fApp = CreateApplication();
  ASSERT_NE(fApp, nullptr);
  fAppThread = spawn_thread(RunApplication, "application", B_NORMAL_PRIORITY, fApp);
  ASSERT_GE(fAppThread, 0);
  ASSERT_EQ(resume_thread(fAppThread), B_OK);
  // A journey waits for what it needs itself, as a user does: the
  // program's start may ask the user something (an alert) before it
  // would answer here.
  if (Journey::Current() != nullptr) return;
  // The answer comes after the application's start (ReadyToRun), which
  // for a whole program makes its windows and pictures: on a loaded
  // machine that takes far longer than a message's round trip.
  ASSERT_TRUE(SyncLooper(fApp, 120000000));
}

void PlatformTest::StopApplication() {
  if (fAppThread < 0) return;
  fApp->Quit();
  status_t exitValue;
  wait_for_thread(fAppThread, &exitValue);
  fAppThread = -1;
}

void PlatformTest::RequestQuit() {
  if (fApp == nullptr || fAppThread < 0) return;
  BMessage quit(B_QUIT_REQUESTED);
  BMessage reply;
  const bigtime_t limit = 60000000;
  if (BMessenger(fApp).SendMessage(&quit, &reply, B_INFINITE_TIMEOUT, limit) == B_OK)
    return;
  std::string shown;
  ForEachWindow([&](BWindow* window) {
    if (!window->IsHidden()) shown += std::string(shown.empty() ? "" : ", ") + "\"" + window->Title() + "\"";
    return false;
  }, 100000);
  ADD_FAILURE() << "the program did not answer its quit request within a minute; windows shown: "
                << (shown.empty() ? "none" : shown);
  std::fflush(nullptr);
  std::_Exit(1);
}

void PlatformTest::TearDown() {
  StopApplication();
  delete fApp;
  fApp = nullptr;
  if (!fBusFolder.empty()) {
    // Sockets left by programs the test started.
    if (DIR* dir = opendir(fBusFolder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") unlink((fBusFolder + "/" + name).c_str());
      }
      closedir(dir);
    }
    rmdir(fBusFolder.c_str());
    fBusFolder.clear();
    if (fHadBusVariable)
      setenv(app_private::kBusFolderVariable, fOldBusVariable.c_str(), 1);
    else
      unsetenv(app_private::kBusFolderVariable);
  }
  roster_stop_recording();
  platform_set_modifiers(0);
  app_private::ResetCommandLine();
}

void MessageCatcher::MessageReceived(BMessage* message)
{
  if (fOnly != 0 && message->what != fOnly) return;
  std::lock_guard<std::mutex> lock(fLock);
  fMessages.push_back(*message);
}

std::vector<BMessage> MessageCatcher::Messages()
{
  std::lock_guard<std::mutex> lock(fLock);
  return fMessages;
}

std::vector<uint32> MessageCatcher::Whats()
{
  std::lock_guard<std::mutex> lock(fLock);
  std::vector<uint32> whats;
  for (const BMessage& message : fMessages) whats.push_back(message.what);
  return whats;
}
