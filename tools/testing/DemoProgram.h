// Shared by the display demos: reading their options, the thread that has a
// demo look at its windows again and again, and the coordinates they report.
#ifndef TOOLS_TESTING_DEMO_PROGRAM_H
#define TOOLS_TESTING_DEMO_PROGRAM_H

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

#include "Handler.h"
#include "Messenger.h"
#include "OS.h"

namespace demo_program {

// An option a demo knows: with `value` it takes the argument that follows
// it, with `flag` it stands alone.
struct Option {
  const char* name;
  std::string* value;
  bool* flag;
};

inline Option ValueOption(const char* name, std::string* value) { return {name, value, nullptr}; }
inline Option FlagOption(const char* name, bool* flag) { return {name, nullptr, flag}; }

// Reads the command line into the options' variables. False when it held
// anything else, or a value option without its value; everything it knows
// is read all the same.
inline bool ReadOptions(int argc, char** argv, std::initializer_list<Option> options) {
  bool allKnown = true;
  for (int i = 1; i < argc; i++) {
    bool known = false;
    for (const Option& option : options) {
      if (std::strcmp(argv[i], option.name) != 0) continue;
      if (option.value != nullptr) {
        if (i + 1 >= argc) break;
        *option.value = argv[++i];
      } else {
        *option.flag = true;
      }
      known = true;
      break;
    }
    if (!known) allKnown = false;
  }
  return allKnown;
}

// "X Y", as the demos report points.
inline std::string Point(int32 x, int32 y) { return std::to_string(x) + " " + std::to_string(y); }

// Sends a message to a handler every 50 ms from a thread of its own, until
// stopped; a demo looks for the windows it reports on whenever one comes.
class Ticker {
public:
  ~Ticker() { Stop(); }

  void Start(BHandler* target, uint32 what) {
    fThread = std::thread([this, target, what] {
      BMessenger messenger(target);
      while (!fStop.load()) {
        messenger.SendMessage(what);
        snooze(50000);
      }
    });
  }

  void Stop() {
    fStop = true;
    if (fThread.joinable()) fThread.join();
  }

private:
  std::thread fThread;
  std::atomic<bool> fStop{false};
};

}  // namespace demo_program

#endif
