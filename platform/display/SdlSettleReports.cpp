// Reports of a settled program to the scripts that drive it (see
// SdlSettleReports.h).
#include "SdlSettleReports.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "AppKitPrivate.h"
#include "OS.h"
#include "SdlDisplay.h"
#include "SdlXManager.h"

namespace display_private {

const char* const kSettleReportsVariable = "VANDORAL_SETTLE_REPORTS";

namespace {

// How long a program may stay busy before it reports that it did not settle.
const bigtime_t kSettleLimit = 60000000;

// The number in the folder's request file, empty when there is none.
std::string ReadRequest(const std::string& folder) {
  std::ifstream file(folder + "/request");
  std::string number;
  if (!(file >> number)) return std::string();
  return number;
}

// Settled: no looper busy, the window manager done with what it held, and
// a round trip to the X server that brought no work and handed it no
// pixels, so that everything drawn before it has been taken by the server.
bool Settle(SdlDisplay* display, WindowManagerRoundTrip* manager) {
  const bigtime_t end = system_time() + kSettleLimit;
  for (;;) {
    const bigtime_t left = end - system_time();
    if (left <= 0 || !app_private::WaitForNoWork(left)) break;
    if (!manager->Run()) {
      fprintf(stderr, "settle reports: the window manager did not answer\n");
      return false;
    }
    const int64 presented = display->_Presented();
    if (!display->_DrainServer()) {
      fprintf(stderr, "settle reports: the display did not answer\n");
      return false;
    }
    if (app_private::WorkInFlight() == 0 && display->_Presented() == presented) return true;
  }
  std::string busy;
  for (const std::string& name : app_private::BusyLoopers()) busy += " \"" + name + "\"";
  fprintf(stderr, "settle reports: the program did not settle within a minute; still busy:%s\n",
          busy.c_str());
  return false;
}

void Answer(const std::string& folder, const std::string& number) {
  const std::string name = folder + "/settled." + std::to_string(getpid());
  const std::string written = name + ".new";
  {
    std::ofstream file(written, std::ios::trunc);
    file << number << '\n';
    if (!file.flush()) {
      fprintf(stderr, "settle reports: cannot write %s\n", written.c_str());
      return;
    }
  }
  if (rename(written.c_str(), name.c_str()) != 0)
    fprintf(stderr, "settle reports: cannot rename %s: %s\n", written.c_str(), strerror(errno));
}

// The thread that answers the requests. It blocks in inotify's read between
// them and is never joined: it ends with the process.
void Serve(SdlDisplay* display, std::string folder, int watch) {
  // A request written before the watch began is answered too.
  std::string pending = ReadRequest(folder);
  WindowManagerRoundTrip manager;
  alignas(struct inotify_event) char events[4096];
  for (;;) {
    if (!pending.empty()) {
      if (Settle(display, &manager)) Answer(folder, pending);
      pending.clear();
    }
    const ssize_t length = read(watch, events, sizeof(events));
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) {
      fprintf(stderr, "settle reports: the watch of %s ended: %s\n", folder.c_str(),
              length < 0 ? strerror(errno) : "nothing read");
      return;
    }
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
      if (event->len > 0 && std::strcmp(event->name, "request") == 0) pending = ReadRequest(folder);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}

}  // namespace

void StartSettleReports(SdlDisplay* display) {
  const char* folder = std::getenv(kSettleReportsVariable);
  if (folder == nullptr || folder[0] == '\0') return;
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder, IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    fprintf(stderr, "settle reports: cannot watch %s: %s\n", folder, strerror(errno));
    if (watch >= 0) close(watch);
    return;
  }
  std::thread(Serve, display, std::string(folder), watch).detach();
}

}  // namespace display_private
