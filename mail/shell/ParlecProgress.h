// The one progress display of the mail client: a bar and a small Stop
// symbol in the main window's status area (ParlecProgressStatus), driven by
// a looper of its own (ParlecProgressLooper) that takes the messages the
// five progress calls post from any thread. Making the gadget installs the
// display behind init_progress, update_progress, close_progress,
// check_stop_progress and enable_stop.
#ifndef PARLEC_PROGRESS_H
#define PARLEC_PROGRESS_H

#include <atomic>
#include <deque>
#include <mutex>

#include "Looper.h"
#include "ParlecFolderViews.h"
#include "QVControl.h"

class QVProgressBar;
class QVSymbol;

class ParlecProgressStatus : public QVControl {
public:
  // Also makes and starts the progress looper (looper_progress); the
  // creator stores the gadget in the looper's status_gadget.
  ParlecProgressStatus();
  // Quits the looper, which lets go of the gadget first.
  ~ParlecProgressStatus() override;

  QVProgressBar* bar;
  QVSymbol* stop_symbol;
  int32 max;        // the shown run's maximum, -1 before the first
  bool force_show;  // the run is shown whatever its maximum
};

class ParlecProgressLooper : public BLooper {
public:
  ParlecProgressLooper();
  void MessageReceived(BMessage* message) override;
  // Locks the looper and quits it.
  void safe_quit();

  // The values of the last 'updp' messages received, oldest first (tests).
  std::deque<int32> UpdatesHandled();

  // Cleared by the gadget as it goes, before it quits the looper.
  std::atomic<ParlecProgressStatus*> status_gadget{nullptr};
  std::atomic<bool> stopped{false};

private:
  // Locks the gadget's window unless the gadget is taken away meanwhile.
  bool LockGadget(ParlecProgressStatus* gadget);

  std::mutex fLock;
  std::deque<int32> fUpdates;
};

extern ParlecProgressLooper* looper_progress;

#endif
