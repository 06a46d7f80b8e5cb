#include "ParlecProgress.h"

#include "Message.h"
#include "OS.h"
#include "QVProgressBar.h"
#include "QVSymbol.h"

ParlecProgressLooper* looper_progress = nullptr;

namespace {

// Runs of this size or smaller are not shown unless forced.
const int32 kShownAbove = 50;
// The bar moves once per step of this many items.
const int32 kStep = 5;
const size_t kUpdatesKept = 256;
// How long the looper waits for the gadget's window at a time before it
// looks whether the gadget is still there.
const bigtime_t kGadgetLockStep = 20000;

// The calling side: the values of the current run, read and written by the
// tasks' threads, and the messages posted to the looper.
class ShellProgress : public ParlecProgressDisplay {
public:
  void Init(const char* title, int32 maximum, bool stop, bool force) override {
    BMessage message('inip');
    message.AddString("titre", title != nullptr ? title : "");
    message.AddInt32("max", maximum);
    message.AddBool("stop", stop);
    message.AddBool("force_show", force);
    current_value = 0;
    current_value_10 = 0;
    max_value = maximum;
    force_show = force;
    // A new run never sees the Stop of the previous one, even before the
    // looper has taken the message.
    if (looper_progress != nullptr) looper_progress->stopped = false;
    Post(&message);
  }

  void Update(int32 value) override {
    current_value = value;
    if (max_value <= kShownAbove && !force_show) return;
    if (value / kStep <= current_value_10) return;
    current_value_10 = value / kStep;
    BMessage message('updp');
    message.AddInt32("value", value);
    Post(&message);
  }

  void Close() override {
    BMessage message('clsp');
    Post(&message);
    current_value = 0;
    current_value_10 = 0;
  }

  bool EnableStop(bool enabled) override {
    BMessage message('ensp');
    message.AddBool("enable", enabled);
    Post(&message);
    return true;
  }

  bool CheckStop() override { return looper_progress != nullptr && looper_progress->stopped; }

private:
  static void Post(BMessage* message) {
    if (ParlecProgressLooper* looper = looper_progress) looper->PostMessage(message);
  }

  std::atomic<int32> current_value{0};
  std::atomic<int32> current_value_10{0};
  std::atomic<int32> max_value{0};
  std::atomic<bool> force_show{false};
};

ShellProgress shell_progress;

}  // namespace

// --- The gadget ---------------------------------------------------------------

ParlecProgressStatus::ParlecProgressStatus()
    : QVControl(nullptr, 0), bar(nullptr), stop_symbol(nullptr), max(-1), force_show(false) {
  SetWeight(QVPoint<int32>(20, 100));
  auto* looper = new ParlecProgressLooper();
  looper->Run();
  looper_progress = looper;

  bar = new QVProgressBar(nullptr, 0);
  bar->SetValue(0);
  bar->SetMaxValue(1.0f);
  AddChild(bar, nullptr);

  stop_symbol = new QVSymbol(nullptr, 0);
  stop_symbol->SetSymbol(26);
  stop_symbol->SetTarget(looper, nullptr);
  stop_symbol->SetMessage('stop');
  stop_symbol->SetNavigable(true);
  stop_symbol->SetEnabled(false, false);
  AddChild(stop_symbol, nullptr);
  set_progress_display(&shell_progress);
}

ParlecProgressStatus::~ParlecProgressStatus() {
  set_progress_display(nullptr);
  ParlecProgressLooper* looper = looper_progress;
  looper_progress = nullptr;
  if (looper == nullptr) return;
  // The gadget goes with its window locked, while the looper may be
  // waiting for that lock to show a value: taking the gadget away first
  // lets it give up, so that quitting it does not wait for its time-out.
  ParlecProgressStatus* self = this;
  looper->status_gadget.compare_exchange_strong(self, nullptr);
  looper->safe_quit();
}

// --- The looper ---------------------------------------------------------------

ParlecProgressLooper::ParlecProgressLooper() : BLooper("ParlecProgressLooper", 10, 100) {}

void ParlecProgressLooper::safe_quit() {
  if (!Lock()) return;
  QuitRequested();
  Quit();
}

bool ParlecProgressLooper::LockGadget(ParlecProgressStatus* gadget) {
  while (status_gadget.load() == gadget) {
    const bigtime_t start = system_time();
    if (gadget->LockWithTimeout(kGadgetLockStep)) {
      if (status_gadget.load() == gadget) return true;
      gadget->Unlock();
      return false;
    }
    // Failing sooner than the time-out: there is no window to wait for.
    if (system_time() - start < kGadgetLockStep) return false;
  }
  return false;
}

std::deque<int32> ParlecProgressLooper::UpdatesHandled() {
  std::lock_guard<std::mutex> hold(fLock);
  return fUpdates;
}

void ParlecProgressLooper::MessageReceived(BMessage* message) {
  ParlecProgressStatus* gadget = status_gadget.load();
  switch (message->what) {
    case 'inip': {
      const char* title = nullptr;
      int32 maximum = 0;
      bool stop = false, force = false;
      if (message->FindString("titre", &title) != B_OK || message->FindInt32("max", &maximum) != B_OK ||
          message->FindBool("stop", &stop) != B_OK || message->FindBool("force_show", &force) != B_OK)
        return;
      if (gadget == nullptr) return;
      gadget->force_show = force;
      stopped = false;
      if (maximum <= kShownAbove && !force) return;
      if (!LockGadget(gadget)) return;
      gadget->stop_symbol->SetEnabled(stop, true);
      if (stop) gadget->stop_symbol->MakeFocus(true);
      stopped = false;
      gadget->max = maximum;
      gadget->bar->SetValue(0);
      gadget->bar->SetMaxValue(float(maximum));
      gadget->Unlock();
      return;
    }
    case 'updp': {
      int32 value = 0;
      if (message->FindInt32("value", &value) != B_OK) return;
      {
        std::lock_guard<std::mutex> hold(fLock);
        fUpdates.push_back(value);
        if (fUpdates.size() > kUpdatesKept) fUpdates.pop_front();
      }
      if (gadget == nullptr || (gadget->max <= kShownAbove && !gadget->force_show)) return;
      if (!LockGadget(gadget)) return;
      gadget->bar->SetValue(float(value));
      gadget->Unlock();
      return;
    }
    case 'stop': stopped = true; return;
    case 'clsp':
      if (gadget == nullptr || !LockGadget(gadget)) return;
      gadget->bar->SetValue(0);
      gadget->bar->SetMaxValue(1.0f);
      gadget->stop_symbol->SetEnabled(false, true);
      gadget->Unlock();
      return;
    case 'ensp': {
      bool enable = false;
      if (message->FindBool("enable", &enable) != B_OK || gadget == nullptr || !LockGadget(gadget)) return;
      gadget->stop_symbol->SetEnabled(enable, true);
      if (enable) gadget->stop_symbol->MakeFocus(true);
      gadget->Unlock();
      return;
    }
    default: BLooper::MessageReceived(message); return;
  }
}
