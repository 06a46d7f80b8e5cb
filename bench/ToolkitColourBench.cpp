// links: tessaline
// Speed of the colour gadgets in the colour picker window on the headless
// display: the wheel's disc repainted at a new brightness, one round of the
// picker keeping every page in step after the wheel page ('HSV1') and after
// the RGB page ('RGB0'), and one hold step of a drag on the HSV picker's hue
// slider (three ramps rebuilt). No library offers these gadgets; each step
// should stay well under 2 ms so a drag keeps up with a 120 Hz display.
#include <benchmark/benchmark.h>

#include "Display.h"
#include "Message.h"
#include "QVColorPicker.h"
#include "QVColorSlider.h"
#include "QVHSVPicker.h"
#include "QVHSVView.h"
#include "QVHSVWheel.h"
#include "QVRGBPicker.h"
#include "QVTabGroup.h"

namespace {

// A shown headless picker on a page, kept locked while it lives as its
// window thread would hold it while handling a message.
struct PickerWindow {
  explicit PickerWindow(int32 page)
  {
    Display::UseHeadless();
    picker = new QVColorPicker(nullptr, 0);
    picker->Show();
    picker->Lock();
    picker->TabGroup()->Select(page);
  }
  ~PickerWindow() { picker->Quit(); }
  QVColorPicker* picker;
};

void BM_WheelSetValue(benchmark::State& state)
{
  PickerWindow window(2);
  QVHSVWheel* wheel = window.picker->HSVView()->Wheel();
  bool dark = false;
  for (auto _ : state) {
    dark = !dark;
    wheel->SetValue(dark ? 0.4f : 0.9f);
  }
}
BENCHMARK(BM_WheelSetValue)->Unit(benchmark::kMicrosecond);

void BM_PickerRoundFromWheel(benchmark::State& state)
{
  PickerWindow window(2);
  QVHSVView* view = window.picker->HSVView();
  BMessage round('HSV1');
  int32 step = 0;
  for (auto _ : state) {
    view->SetColor(qv_color(uint8(step), 128, uint8(255 - step), 255));
    step = (step + 7) & 255;
    window.picker->MessageReceived(&round);
  }
}
BENCHMARK(BM_PickerRoundFromWheel)->Unit(benchmark::kMicrosecond);

void BM_PickerRoundFromRGB(benchmark::State& state)
{
  PickerWindow window(0);
  QVRGBPicker* rgb = window.picker->RGBPicker();
  BMessage round('RGB0');
  int32 step = 0;
  for (auto _ : state) {
    rgb->SetColor(qv_color(uint8(step), 60, 200, 255));
    step = (step + 7) & 255;
    window.picker->MessageReceived(&round);
  }
}
BENCHMARK(BM_PickerRoundFromRGB)->Unit(benchmark::kMicrosecond);

void BM_HSVPickerHoldStep(benchmark::State& state)
{
  PickerWindow window(1);
  QVHSVPicker* hsv = window.picker->HSVPicker();
  BMessage moved('HSLD');
  int32 step = 0;
  for (auto _ : state) {
    hsv->HueSlider()->SetValue(float(step) / 127);
    step = (step + 1) & 127;
    hsv->MessageReceived(&moved);
  }
}
BENCHMARK(BM_HSVPickerHoldStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
