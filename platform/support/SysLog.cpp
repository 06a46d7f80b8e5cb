/*
 * Sends each log call to one of two places, chosen under gLock at the moment of the call: the
 * shared gCapture record while a Capture lives, otherwise the C library's logger. Opening, writing
 * and closing test gCapture.active first and return early, so a captured call reaches none of
 * openlog, syslog or closelog. The Capture accessors read the same record under the same lock and
 * return copies.
 */
#include "SysLog.h"

#include <syslog.h>

#include <mutex>

namespace {

struct CaptureState {
  bool active = false;
  bool open = false;
  std::string ident;
  int32 options = 0;
  int32 facility = 0;
  std::vector<syslog_private::Line> lines;
};

std::mutex gLock;
CaptureState gCapture;
// openlog keeps the pointer it is given: the ident must outlive the log.
std::string gIdent;

}  // namespace

void open_syslog(const char* ident, int32 options, int32 facility) {
  std::lock_guard<std::mutex> hold(gLock);
  if (gCapture.active) {
    gCapture.open = true;
    gCapture.ident = ident != nullptr ? ident : "";
    gCapture.options = options;
    gCapture.facility = facility;
    return;
  }
  gIdent = ident != nullptr ? ident : "";
  int flags = 0;
  // The option bits are translated one by one because the platform's numbers need not match the C
  // library's; other bits are dropped, while the facility passes unchanged.
  if ((options & B_LOG_PID) != 0) flags |= LOG_PID;
  if ((options & B_LOG_PERROR) != 0) flags |= LOG_PERROR;
  openlog(gIdent.c_str(), flags, facility);
}

void log_syslog(int32 priority, const char* text) {
  if (text == nullptr) return;
  std::lock_guard<std::mutex> hold(gLock);
  if (gCapture.active) {
    // Lines are kept whether or not the log is open, in the order the calls took the lock.
    gCapture.lines.push_back({priority, text});
    return;
  }
  syslog(priority, "%s", text);
}

void close_syslog() {
  std::lock_guard<std::mutex> hold(gLock);
  if (gCapture.active) {
    gCapture.open = false;
    return;
  }
  closelog();
}

namespace syslog_private {

Capture::Capture() {
  std::lock_guard<std::mutex> hold(gLock);
  gCapture = CaptureState();
  gCapture.active = true;
}

Capture::~Capture() {
  std::lock_guard<std::mutex> hold(gLock);
  // Clearing the record also clears active, so later calls go to the system logger again and the
  // captured lines are gone.
  gCapture = CaptureState();
}

std::vector<Line> Capture::Lines() const {
  std::lock_guard<std::mutex> hold(gLock);
  return gCapture.lines;
}

std::string Capture::Ident() const {
  std::lock_guard<std::mutex> hold(gLock);
  return gCapture.ident;
}

int32 Capture::Options() const {
  std::lock_guard<std::mutex> hold(gLock);
  return gCapture.options;
}

int32 Capture::Facility() const {
  std::lock_guard<std::mutex> hold(gLock);
  return gCapture.facility;
}

bool Capture::IsOpen() const {
  std::lock_guard<std::mutex> hold(gLock);
  return gCapture.open;
}

}  // namespace syslog_private
