// What calling a service that nobody installed does.
#include "ParlecService.h"

#include <cstdio>
#include <string>

#include "Alert.h"
#include "Application.h"
#include "ParlecLogWindow.h"

void parlec_missing_service(const char* name)
{
  const std::string text = std::string("missing service: ") + (name != nullptr ? name : "?");
  // Standard error too, in plain words: whoever starts the program from a
  // shell, or a test of the program, sees which part it lacks.
  add_syslog(text.c_str());
  std::fprintf(stderr, "%s\n", text.c_str());
  add_log("Parlec", text.c_str(), 2);
  // Shown without waiting: the caller may be a window's thread or a
  // looper that must go on.
  if (be_app != nullptr)
    (new BAlert("Parlec", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT))
        ->Go(nullptr);
}
