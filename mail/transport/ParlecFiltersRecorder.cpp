// The recording filters looper.
#include "ParlecFiltersRecorder.h"

#include "ParlecMailLooper.h"

// Records kParlecMailReceived messages under fLock, so that Received() can copy the list from
// another thread; make_filters_looper starts null and needs a check before a call.
BLooper* (*make_filters_looper)() = nullptr;

ParlecFiltersRecorder::ParlecFiltersRecorder() : BLooper("ParlecFiltersLooper", 10, 100)
{
  Run();
}

void ParlecFiltersRecorder::MessageReceived(BMessage* message)
{
  if (message->what != kParlecMailReceived) {
    BLooper::MessageReceived(message);
    return;
  }
  std::lock_guard<std::mutex> hold(fLock);
  fReceived.push_back(*message);
}

void ParlecFiltersRecorder::safe_quit()
{
  if (!Lock())
    return;
  QuitRequested();
  // Quit() destroys the looper, so the caller's pointer is dead afterwards.
  Quit();
}

std::vector<BMessage> ParlecFiltersRecorder::Received()
{
  std::lock_guard<std::mutex> hold(fLock);
  return fReceived;
}

BLooper* parlec_filters_recorder_start()
{
  // Already running, since the constructor calls Run(); end it through safe_quit(), not delete.
  return new ParlecFiltersRecorder;
}
