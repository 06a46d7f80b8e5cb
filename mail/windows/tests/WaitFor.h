// Polls `done` every 5 ms for up to 5 s; answers its last value.
#ifndef MAIL_WINDOWS_TESTS_WAIT_FOR_H
#define MAIL_WINDOWS_TESTS_WAIT_FOR_H

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitFor(const std::function<bool()>& done)
{
  for (int i = 0; i < 1000; i++) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

#endif
