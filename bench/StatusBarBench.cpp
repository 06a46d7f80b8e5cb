// The connection status bar while mail arrives: a transfer of 10 MB reports
// a progress step a kilobyte (10,240 steps, as five 2 MB messages do), and
// the bar sits in a window on the headless display. Measured: the time from
// the first step to the bar showing the last one with its looper and window
// idle, beside the time the steps took to post. The aim is a bar that costs
// nothing next to the transfer: its idle time stays near the posting time
// instead of growing with a draw per step.
// links: parlec_transport tessaline platform
#include <benchmark/benchmark.h>

#include <chrono>

#include "HeadlessApplication.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecGroupeStatus.h"
#include "ParlecStatusLooper.h"
#include "QVContainer.h"
#include "QVPreferences.h"
#include "QVProgressBarSmall.h"
#include "Window.h"

namespace {

using Clock = std::chrono::steady_clock;

// A looper that drops what it is sent: the filters engine, which this
// benchmark gives no mail.
BLooper* QuietFilters()
{
  auto* looper = new BLooper("bench filters");
  looper->Run();
  return looper;
}

// Waits until `target` has handled everything posted to it before.
void Drain(BLooper* target)
{
  BMessage reply;
  BMessenger(target).SendMessage('bsyn', &reply);
}

void BM_StatusBarTenMegabytes(benchmark::State& state)
{
  HeadlessApplication("application/x-vnd.bench-status-bar");
  if (qv_preferences == nullptr)
    qv_preferences = new QVPreferences();
  make_filters_looper = QuietFilters;
  auto* window = new BWindow(BRect(50, 50, 349, 249), "Status", B_TITLED_WINDOW, 0);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 299, 199), "container");
  auto* bar = new ParlecGroupeStatus;
  window->Lock();
  window->AddChild(container);
  bar->SetFrame(QVRect<int32>(0, 0, 299, 199));
  container->SetContent(bar);
  bar->RenderSetup(false);
  window->Unlock();
  window->Show();
  looper_status->SetGroupeStatus(bar);

  const int32 kSteps = 10240;
  double posting = 0;
  for (auto _ : state) {
    reset_status_pop3(kSteps * 1024);
    Drain(looper_status);
    Drain(window);
    const Clock::time_point start = Clock::now();
    for (int32 i = 0; i < kSteps; i++)
      update_status_pop3(1024);
    posting += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Drain(looper_status);
    Drain(window);
  }
  window->Lock();
  const float shown = bar->progress_pop3->Value();
  window->Unlock();
  state.counters["posting_ms"] = posting / double(state.iterations());
  state.counters["shown_kb"] = shown / 1024;
  looper_status->SetGroupeStatus(nullptr);
  window->Lock();
  window->Quit();
  StopHeadlessApplication();
}
BENCHMARK(BM_StatusBarTenMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
