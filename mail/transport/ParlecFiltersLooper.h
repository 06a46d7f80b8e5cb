// The filters looper as the transport sees it: it takes 'mare' for every
// received and sent message. The filter engine comes with the filters
// window; until then this looper only records what it is handed, so that
// the transfers and their tests can see it.
#ifndef PARLEC_FILTERS_LOOPER_H
#define PARLEC_FILTERS_LOOPER_H

#include <mutex>
#include <vector>

#include "Looper.h"
#include "Message.h"

class ParlecFiltersLooper : public BLooper {
public:
  // Creates and starts the looper.
  ParlecFiltersLooper();

  void MessageReceived(BMessage* message) override;
  void safe_quit();

  // Copies of the 'mare' messages handled so far.
  std::vector<BMessage> Received();

private:
  std::mutex fLock;
  std::vector<BMessage> fReceived;
};

#endif
