// links: vellumixpanels
// Speed of the panel kit's previews as the user drives them, in shown
// headless windows: the pencil panel re-rendering its preview (checkerboard,
// one stamp over 101 x 101, redraw) after a change of setting, aim under
// 5 ms a change; the canvas size preview rescaling both canvases and
// redrawing after a size change, aim under 16 ms a change.
#include <benchmark/benchmark.h>

#include "Display.h"
#include "Message.h"
#include "QVCanvasPanel.h"
#include "QVPencilPanel.h"
#include "QVPreferences.h"
#include "QVWindow.h"

namespace {

void BM_PencilPreviewChange(benchmark::State& state) {
  Display::UseHeadless();
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  QVPencilPanel* panel = new QVPencilPanel();
  BWindow* window = panel->CreateWindow(QVRect<int32>(0, 0, 500, 200), "pencil",
                                        B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  window->Show();
  window->Lock();
  BMessage change('ROTA');
  for (auto _ : state) {
    panel->MessageReceived(&change);
    benchmark::ClobberMemory();
  }
  window->Quit();
}
BENCHMARK(BM_PencilPreviewChange)->Unit(benchmark::kMicrosecond);

void BM_CanvasPreviewChange(benchmark::State& state) {
  Display::UseHeadless();
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  QVCanvasPanelWindow* window = new QVCanvasPanelWindow();
  window->SetFrame(QVRect<int32>(0, 0, 99, 99));
  window->Lock();
  window->Show();
  QVCanvasPreview* preview = window->Panel()->Preview();
  int32 width = 100;
  for (auto _ : state) {
    width = width == 100 ? 200 : 100;
    preview->SetSize(QVPoint<int32>(width, 100));
    benchmark::ClobberMemory();
  }
  window->Quit();
}
BENCHMARK(BM_CanvasPreviewChange)->Unit(benchmark::kMicrosecond);

}  // namespace
