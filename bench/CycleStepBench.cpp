// links: tessaline
// Speed of one cycle step as the user makes it: the Space key steps a cycle
// gadget of five labels to the next one, redraws it and publishes the new
// selection, in a shown headless window holding the gadget among others.
// Aim: well under 1 ms a step.
#include <benchmark/benchmark.h>

#include "Display.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVPreferences.h"
#include "QVWindow.h"

namespace {

void BM_CycleStepWithRedraw(benchmark::State& state) {
  Display::UseHeadless();
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  auto* window = new QVWindow(QVRect<int32>(0, 0, 399, 99), "cycle", B_TITLED_WINDOW_LOOK,
                              B_NORMAL_WINDOW_FEEL, 0, 0);
  auto* root = new QVControl(nullptr, 0);
  auto* cycle = new QVCycle("bench cycle", 0);
  for (const char* label : {"Normal", "Multiply", "Screen", "Overlay", "Difference"})
    cycle->AddLabel(label);
  root->AddChild(cycle, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 399, 99), "container");
  container->SetContent(root);
  window->AddChild(container);
  window->Show();
  window->Lock();
  const char space[] = " ";
  for (auto _ : state) {
    cycle->KeyDown(space, 0, 0);
    benchmark::ClobberMemory();
  }
  window->Quit();
}
BENCHMARK(BM_CycleStepWithRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
