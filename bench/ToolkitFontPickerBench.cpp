// links: tessaline
// Speed of the font picker on the headless display: building and showing
// the picker with every installed family in its list (the window drawn
// once), and one click on a family (the style list refilled, the first
// style set through 'FONS' and the sample redrawn). No library offers this
// window; the aim is under 100 ms to open and under 16 ms per change, one
// frame of a 60 Hz display.
#include <benchmark/benchmark.h>

#include "Display.h"
#include "AppDefs.h"
#include "Message.h"
#include "Messenger.h"
#include "Window.h"
#include "QVFontPicker.h"
#include "QVListView.h"

namespace {

// Waits until the window has handled (and drawn) all that was posted to it.
void SyncWindow(BWindow* window)
{
  BMessage reply;
  BMessenger(nullptr, window).SendMessage(B_PULSE, &reply);
}

void BM_OpenFontPicker(benchmark::State& state)
{
  Display::UseHeadless();
  for (auto _ : state) {
    auto* picker = new QVFontPicker(nullptr, 0);
    picker->Show();
    SyncWindow(picker);
    state.PauseTiming();
    picker->Lock();
    picker->Quit();
    state.ResumeTiming();
  }
  state.counters["families"] = count_font_families();
}
BENCHMARK(BM_OpenFontPicker)->Unit(benchmark::kMillisecond);

void BM_ClickOnAFamily(benchmark::State& state)
{
  Display::UseHeadless();
  auto* picker = new QVFontPicker(nullptr, 0);
  picker->Show();
  SyncWindow(picker);
  QVListView* families = picker->FamilyList();
  picker->Lock();
  const int32 count = families->CountItems();
  picker->Unlock();
  int32 index = 0;
  for (auto _ : state) {
    index = (index + 1) % count;
    // The list's 'FONN' refills the styles, whose 'FONS' sets the font and
    // redraws the sample; the window then draws its update.
    picker->Lock();
    families->Select(index, true);
    picker->Unlock();
    SyncWindow(picker);
    SyncWindow(picker);
  }
  picker->Lock();
  picker->Quit();
}
BENCHMARK(BM_ClickOnAFamily)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
