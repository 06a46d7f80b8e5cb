// links: tessaline
// Speed of opening a combo string's pop-up that holds 1,000 strings, as the
// user does with a click on its button: the pop-up window is sized and
// placed below the combo, shown, laid out and drawn (the time runs until
// the pop-up window has handled and drawn everything that showing it
// caused). Closing it again is not timed. A shown headless window holds the
// combo. Aim: under 16 ms (one frame at 60 Hz).
#include <benchmark/benchmark.h>

#include <string>

#include "AppDefs.h"
#include "Display.h"
#include "Message.h"
#include "Messenger.h"
#include "QVComboString.h"
#include "QVContainer.h"
#include "QVPreferences.h"
#include "QVStringItem.h"
#include "QVWindow.h"

namespace {

// Waits until `window` has handled (and drawn) all that was posted to it.
void SyncWindow(BWindow* window)
{
  BMessage reply;
  BMessenger(nullptr, window).SendMessage(B_PULSE, &reply);
}

void BM_OpenComboPopUp1000(benchmark::State& state)
{
  Display::UseHeadless();
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  auto* window = new QVWindow(QVRect<int32>(100, 100, 399, 159), "combo", B_TITLED_WINDOW_LOOK,
                              B_NORMAL_WINDOW_FEEL, 0, 0);
  auto* root = new QVControl(nullptr, 0);
  auto* combo = new QVComboString(nullptr, 0);
  for (int32 i = 0; i < 1000; i++) {
    std::string text = "Choice number " + std::to_string(i);
    combo->ListView()->AddItem(new QVStringItem(text.c_str()), -1, false);
  }
  root->AddChild(combo, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 299, 59), "container");
  container->SetContent(root);
  window->AddChild(container);
  window->Show();
  SyncWindow(window);
  BWindow* popUp = combo->PopUpWindow();
  for (auto _ : state) {
    window->Lock();
    combo->OpenPopUp();
    window->Unlock();
    SyncWindow(popUp);
    state.PauseTiming();
    window->Lock();
    combo->OpenPopUp();
    window->Unlock();
    SyncWindow(popUp);
    state.ResumeTiming();
  }
  window->Lock();
  window->Quit();
}
BENCHMARK(BM_OpenComboPopUp1000)->Unit(benchmark::kMillisecond);

}  // namespace
