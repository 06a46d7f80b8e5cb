// Work a thread of the program's own does for a looper outside any message
// (a panel's update run, started from a message and going on after it):
// while a BackgroundWork lives the program counts as busy, as while a looper
// handles a message, so that whatever waits for every looper of the program
// to be idle (a test's next step, a settle report of the display) waits for
// this work too. Make it on the looper's thread, in the message that starts
// the work, so that the program never looks idle in between, and end it on
// the worker once what the work posts is posted.
//
//   auto work = std::make_shared<BackgroundWork>();      // in the message
//   fThread = std::thread([this, work] { Run(); });       // ends with Run
#ifndef PLATFORM_BACKGROUND_WORK_H
#define PLATFORM_BACKGROUND_WORK_H

class BackgroundWork {
public:
  BackgroundWork();
  ~BackgroundWork();

  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
};

#endif
