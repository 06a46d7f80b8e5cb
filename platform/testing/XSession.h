// A virtual X server with a window manager, for tests of what only a window
// manager shows (stacking, focus, placement): Xvfb on a display number it
// picks itself, Openbox managing its windows, DISPLAY pointing at it for the
// test's process (and the programs it starts) and the SDL display chosen for
// the program's windows. The session lasts as long as the test's process,
// whose display keeps its connection to the server until the end; the
// server and the window manager end with it, a crash included.
//
// Such tests run under the `display` ctest label, through an entry of their
// own that sets VANDORAL_X_SESSION_TESTS=1 (see platform/CMakeLists.txt);
// the folder's ordinary run skips them. The session starts before the
// program's first window:
//
//   bool WantsHeadlessDisplay() const override { return false; }
//   void SetUp() override {
//     XSession::StartForTest();
//     if (IsSkipped() || HasFatalFailure()) return;
//     fJourney = std::make_unique<Journey>();  // drives the X server
//     PlatformTest::SetUp();
//   }
#ifndef PLATFORM_TESTING_X_SESSION_H
#define PLATFORM_TESTING_X_SESSION_H

#include <string>

class XSession {
public:
  // The process's session, started at the first call: Xvfb and Openbox,
  // once Openbox manages the screen. NULL, and why, when either could not
  // start; `noServer` tells that it was Xvfb.
  static XSession* Start(std::string* why, bool* noServer = nullptr);

  // For a test: outside the display label's entry the test is skipped;
  // when Xvfb cannot start the test program ends with status 77, which the
  // entry counts as skipped, as the display scripts do; when Openbox
  // cannot, the test fails.
  static void StartForTest();

  // The process's session once started, else NULL.
  static XSession* Running();

  // ":N".
  const std::string& Name() const { return fName; }

  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

private:
  XSession() = default;

  std::string fName;
};

#endif
