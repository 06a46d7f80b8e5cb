// The system logger: syslog(3) under the platform's option and level
// numbers. A line is always handed over as data ("%s"), never as a format,
// so a '%' in it reaches the log unchanged. A test may install a capture,
// which then takes every line in place of the system logger.
#ifndef PLATFORM_SYSLOG_H
#define PLATFORM_SYSLOG_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// Options of open_syslog: log the process id with each line, copy each line
// to standard error.
enum : int32 {
  B_LOG_PID = 0x01000,
  B_LOG_PERROR = 0x20000
};
// Facilities and levels keep the C library's numbers.
enum : int32 {
  B_LOG_USER = 8,
  B_LOG_ERR = 3
};

void open_syslog(const char* ident, int32 options, int32 facility);
// Writes `text` at `priority`; a null text writes nothing.
void log_syslog(int32 priority, const char* text);
void close_syslog();

namespace syslog_private {
struct Line {
  int32 priority;
  std::string text;
};

// While it lives, the lines go to it instead of the system logger, and it
// keeps what open_syslog was last given. One capture at a time.
class Capture {
public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Line> Lines() const;
  std::string Ident() const;
  int32 Options() const;
  int32 Facility() const;
  bool IsOpen() const;
};
}  // namespace syslog_private

#endif
