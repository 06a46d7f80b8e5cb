// The filters looper as the transport sees it: it takes 'mare' for every
// received and sent message. The status bar makes the filters engine through
// make_filters_looper, which the program sets at its start; unset, the bar
// tells the missing service and makes none. The transport's own tests and
// tools install parlec_filters_recorder_start instead, which makes this
// looper: it only records what it is handed.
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

// Makes the filters looper of the status bar; unset, it is a missing
// service.
extern BLooper* (*make_filters_looper)();

// Makes a recording filters looper, for make_filters_looper in tests and
// tools.
BLooper* parlec_filters_recorder_start();

#endif
