// A filters looper for tests: it takes 'mare' for every received and sent
// message, as the filters engine does, and only records what it is handed.
// Tests that start the status bar without the filters engine install
// parlec_filters_recorder_start as its make_filters_looper.
#ifndef PARLEC_FILTERS_RECORDER_H
#define PARLEC_FILTERS_RECORDER_H

#include <mutex>
#include <vector>

#include "Looper.h"
#include "Message.h"
#include "ParlecGroupeStatus.h"
#include "ParlecMailLooper.h"

class ParlecFiltersRecorder : public BLooper {
public:
  // Creates and starts the looper.
  ParlecFiltersRecorder() : BLooper("ParlecFiltersLooper", 10, 100) { Run(); }

  void MessageReceived(BMessage* message) override
  {
    if (message->what != kParlecMailReceived) {
      BLooper::MessageReceived(message);
      return;
    }
    std::lock_guard<std::mutex> hold(fLock);
    fReceived.push_back(*message);
  }

  void safe_quit()
  {
    if (!Lock())
      return;
    QuitRequested();
    Quit();
  }

  // Copies of the 'mare' messages handled so far.
  std::vector<BMessage> Received()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fReceived;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fReceived;
};

// Makes a recording filters looper, for make_filters_looper.
inline BLooper* parlec_filters_recorder_start()
{
  return new ParlecFiltersRecorder;
}

#endif
