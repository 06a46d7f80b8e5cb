// The recording filters looper.
#include "ParlecFiltersLooper.h"

#include "ParlecMailLooper.h"

// Copies kParlecMailReceived messages into a list and hands the rest to BLooper; fLock guards the
// list because Received() may be called from a thread other than the looper's.
ParlecFiltersLooper::ParlecFiltersLooper() : BLooper("ParlecFiltersLooper", 10, 100)
{
  Run();
}

void ParlecFiltersLooper::MessageReceived(BMessage* message)
{
  if (message->what != kParlecMailReceived) {
    BLooper::MessageReceived(message);
    return;
  }
  std::lock_guard<std::mutex> hold(fLock);
  fReceived.push_back(*message);
}

void ParlecFiltersLooper::safe_quit()
{
  // Quit() must be called with the looper locked.
  if (!Lock())
    return;
  QuitRequested();
  Quit();
}

std::vector<BMessage> ParlecFiltersLooper::Received()
{
  std::lock_guard<std::mutex> hold(fLock);
  return fReceived;
}
