// Xvfb and Openbox for the tests of one process.
#include "XSession.h"

// The platform's and GoogleTest's names first: Xlib's macros come after
// them.
#include <gtest/gtest.h>

#include "OS.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// How long the server and the window manager have to come up.
const int kStartLimitMs = 60000;

pid_t gServer = -1;
pid_t gManager = -1;

// Starts `argv` with its output in `log` and `keep` (if any) as its
// descriptor 3; it dies with the thread that started it, which is the
// test's main thread.
pid_t Spawn(const std::vector<const char*>& argv, const std::string& log, int keep) {
  pid_t child = fork();
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  if (keep >= 0) dup2(keep, 3);
  execvp(argv[0], const_cast<char* const*>(argv.data()));
  _exit(127);
}

void Stop() {
  for (pid_t* child : {&gManager, &gServer}) {
    if (*child <= 0) continue;
    kill(*child, SIGTERM);
    waitpid(*child, nullptr, 0);
    *child = -1;
  }
}

// The display number Xvfb writes once it accepts connections; -1 when it
// ended or did not write in time.
int ReadDisplayNumber(int fd) {
  std::string text;
  const bigtime_t end = system_time() + bigtime_t(kStartLimitMs) * 1000;
  while (text.find('\n') == std::string::npos) {
    const bigtime_t left = end - system_time();
    if (left <= 0) return -1;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, int(left / 1000) + 1) <= 0) continue;
    char buffer[32];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got <= 0) return -1;
    text.append(buffer, size_t(got));
  }
  return std::atoi(text.c_str());
}

// Waits until a window manager announces itself on the root window, on the
// property change itself.
bool WaitForWindowManager(const std::string& name, std::string* why) {
  ::Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) {
    *why = "could not connect to " + name;
    return false;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, PropertyChangeMask);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // Keys typed by a journey are never repeated by the server, however long
  // a loaded machine takes between a press and its release.
  XAutoRepeatOff(display);
  const bigtime_t end = system_time() + bigtime_t(kStartLimitMs) * 1000;
  bool managed = false;
  while (!managed) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        count == 1)
      managed = true;
    if (data != nullptr) XFree(data);
    if (managed) break;
    const bigtime_t left = end - system_time();
    if (left <= 0 || gManager <= 0 || waitpid(gManager, nullptr, WNOHANG) != 0) break;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, int(std::min<bigtime_t>(left / 1000 + 1, 1000)));
  }
  XCloseDisplay(display);
  if (!managed) *why = "Openbox did not start managing " + name;
  return managed;
}

}  // namespace

namespace {
std::mutex gSessionLock;
XSession* gSession = nullptr;
}  // namespace

XSession* XSession::Running() {
  std::lock_guard<std::mutex> guard(gSessionLock);
  return gSession;
}

XSession* XSession::Start(std::string* why, bool* noServer) {
  XSession*& session = gSession;
  static std::string failure;
  static bool serverMissing = false;
  std::lock_guard<std::mutex> guard(gSessionLock);
  if (session == nullptr && failure.empty()) {
    char pattern[] = "/tmp/x-session-XXXXXX";
    const std::string folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
      failure = "no pipe for Xvfb";
      serverMissing = true;
    } else {
      gServer = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten",
                       "tcp", nullptr},
                      folder + "/xvfb.log", pipeFds[1]);
      close(pipeFds[1]);
      const int number = gServer > 0 ? ReadDisplayNumber(pipeFds[0]) : -1;
      close(pipeFds[0]);
      if (number < 0) {
        failure = "Xvfb could not start (see " + folder + "/xvfb.log)";
        serverMissing = true;
        Stop();
      } else {
        auto* started = new XSession();  // lives as long as the process
        started->fName = ":" + std::to_string(number);
        setenv("DISPLAY", started->fName.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("VANDORAL_DISPLAY", "sdl", 1);
        gManager = Spawn({"openbox", nullptr}, folder + "/openbox.log", -1);
        if (WaitForWindowManager(started->fName, &failure)) {
          session = started;
          // The server and the window manager go after the program's
          // display has closed its connection (its own end, at exit,
          // was registered later and runs first).
          std::atexit(Stop);
        } else {
          Stop();
          delete started;
        }
      }
    }
  }
  if (why != nullptr) *why = failure;
  if (noServer != nullptr) *noServer = serverMissing;
  return session;
}

void XSession::StartForTest() {
  const char* wanted = getenv("VANDORAL_X_SESSION_TESTS");
  if (wanted == nullptr || std::string(wanted) != "1") {
    GTEST_SKIP() << "runs on a virtual X server, under the display label";
  }
  std::string why;
  bool noServer = false;
  if (Start(&why, &noServer) != nullptr) return;
  if (noServer) {
    std::fprintf(stderr, "skipped: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(77);
  }
  FAIL() << why;
}
