// links: tessaline_gallery_content
// Speed of the gallery's "Buttons" page: the gallery's window on the
// headless display at 1280 × 800 with the Buttons tab chosen, laid out in
// full and drawn (every pass of the layout, then every gadget). The step of
// a cycle gadget with its redraw is measured by a second benchmark here
// once the page shows a cycle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Display.h"
#include "GalleryContent.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVTabGroup.h"
#include "QVWindow.h"

namespace {

constexpr int32 kWidth = 1280;
constexpr int32 kHeight = 800;

// A shown headless gallery window with the Buttons tab chosen; the window
// stays locked while it lives, as the window thread holds it while it lays
// out and draws.
struct ButtonsWindow {
  ButtonsWindow() {
    Display::UseHeadless();
    window = new QVWindow(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "Buttons",
                          B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, 0);
    container = new QVContainer(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "gallery");
    container->SetContent(MakeGalleryContent(&parts));
    window->AddChild(container);
    window->Show();
    window->Lock();
    for (int32 i = 0; i < parts.tabs->CountChilds(); i++)
      if (strcmp(parts.tabs->ChildAt(i)->Label(), "Buttons") == 0) parts.tabs->Select(i);
  }
  ~ButtonsWindow() { window->Quit(); }

  GalleryParts parts;
  QVWindow* window;
  QVContainer* container;
};

void BM_ButtonsLayoutAndDraw(benchmark::State& state) {
  ButtonsWindow buttons;
  if (strcmp(buttons.parts.tabs->ChildAt(buttons.parts.tabs->CurrentSelection())->Label(),
             "Buttons") != 0) {
    state.SkipWithError("the gallery has no Buttons page");
    return;
  }
  for (auto _ : state) {
    buttons.container->ResetLayout(nullptr, false);
    benchmark::ClobberMemory();
  }
  BRect frame = buttons.window->Frame();
  state.counters["width"] = frame.Width() + 1;
  state.counters["height"] = frame.Height() + 1;
}
BENCHMARK(BM_ButtonsLayoutAndDraw)->Unit(benchmark::kMillisecond);

// The cycle step (one step of the page's cycle gadget with its redraw)
// joins here as BM_ButtonsCycleStep once the cycle gadget is on the page.

}  // namespace
