// The filters looper as the transport sees it: it takes 'mare' for every
// received and sent message. The status bar makes the filter engine through
// make_filters_looper, which the program sets; without it (the transport's
// own tests and tools) it makes this looper, which only records what it is
// handed.
#ifndef PARLEC_FILTERS_RECORDER_H
#define PARLEC_FILTERS_RECORDER_H

#include <mutex>
#include <vector>

#include "Looper.h"
#include "Message.h"

class ParlecFiltersRecorder : public BLooper {
public:
  // Creates and starts the looper.
  ParlecFiltersRecorder();

  void MessageReceived(BMessage* message) override;
  void safe_quit();

  // Copies of the 'mare' messages handled so far.
  std::vector<BMessage> Received();

private:
  std::mutex fLock;
  std::vector<BMessage> fReceived;
};

// Makes the filters looper of the status bar; null makes the recorder.
extern BLooper* (*make_filters_looper)();

#endif
