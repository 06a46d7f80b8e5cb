// What calling a service that nobody installed does.
#include "ParlecService.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "Alert.h"
#include "Application.h"
#include "SysLog.h"

namespace {

std::atomic<void (*)(const char*)> gWindowLog{nullptr};

}  // namespace

void parlec_set_missing_service_log(void (*log)(const char* line))
{
  gWindowLog = log;
}

void parlec_missing_service(const char* name)
{
  const std::string text = std::string("missing service: ") + (name != nullptr ? name : "?");
  // The system log, and standard error in plain words: whoever starts the
  // program from a shell, or a test of the program, sees which part it
  // lacks; the log window keeps the line where the user looks for what
  // went wrong.
  log_syslog(B_LOG_ERR, text.c_str());
  std::fprintf(stderr, "%s\n", text.c_str());
  if (void (*log)(const char*) = gWindowLog.load())
    log(text.c_str());
  // Shown without waiting: the caller may be a window's thread or a
  // looper that must go on.
  if (be_app != nullptr)
    (new BAlert("Parlec", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT))
        ->Go(nullptr);
}
