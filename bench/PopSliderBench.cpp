// links: tessaline
// Speed of one hold step of the pop-up slider as the user makes it: the
// pointer moves while the button is held, the slider in the pop-up window
// takes the new value, redraws and tells the number entry in the window
// below, which shows the number and invokes its message. A step includes
// the slider's own 8 ms pause after each change, which keeps a fast drag
// from flooding the window below. Aim: under 16 ms a step.
#include <benchmark/benchmark.h>

#include "Display.h"
#include "QVContainer.h"
#include "QVPopSlider.h"
#include "QVPopSliderString.h"
#include "QVPreferences.h"
#include "QVWindow.h"

namespace {

void BM_PopSliderHoldStep(benchmark::State& state) {
  Display::UseHeadless();
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  auto* owner = new QVWindow(QVRect<int32>(100, 100, 299, 139), "owner", B_TITLED_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, 0, 0);
  auto* entry = new QVPopSliderString("bench pop slider", 0);
  entry->SetMaxValue(256);
  auto* ownerContainer = new QVContainer(QVRect<int32>(0, 0, 199, 39), "container");
  ownerContainer->SetContent(entry);
  owner->AddChild(ownerContainer);
  owner->Show();

  // The pop-up as the button opens it: the slider's group in a borderless
  // floating window of its own.
  QVPopSliderSlider* slider = entry->PopSlider()->PopUpSlider();
  auto* group = dynamic_cast<QVControl*>(slider->Parent());
  auto* popup = new QVWindow(QVRect<int32>(0, 0, 200, 200), "", window_look(19), window_feel(4), 0, 0);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 200), "");
  container->SetContent(group);
  popup->AddChild(container);
  popup->MoveTo(150, 141);
  popup->Show();

  int32 x = 10;
  for (auto _ : state) {
    popup->Lock();
    slider->MouseHold(QVPoint<int32>(x, 5), 1);
    popup->Unlock();
    x = x == 10 ? 110 : 10;
  }
  popup->Lock();
  container->SetContent(nullptr);
  popup->Quit();
  owner->Lock();
  owner->Quit();
}
BENCHMARK(BM_PopSliderHoldStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
