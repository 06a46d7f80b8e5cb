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
// program's first window; a journey fixture runs there as
// `class FooOnXTest : public OnXSession<FooTest> {};`.
#ifndef PLATFORM_TESTING_X_SESSION_H
#define PLATFORM_TESTING_X_SESSION_H

#include <string>

#include <gtest/gtest.h>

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

// A journey fixture (one that owns a `fJourney` and asks for its display
// through WantsHeadlessDisplay) run on the process's X session instead of the
// headless display: the session is started before the fixture's own set-up,
// the test is skipped where the session is not wanted or cannot start, and
// the journey is checked to drive the X server.
template <class JourneyFixture>
class OnXSession : public JourneyFixture {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override {
    XSession::StartForTest();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    JourneyFixture::SetUp();
    if (this->HasFatalFailure()) return;
    ASSERT_TRUE(this->fJourney && this->fJourney->OnXServer());
  }
};

#endif
