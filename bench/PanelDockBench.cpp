// links: vellumixpanels
// Speed of the floating panels as the user drags them and of the tool
// bar's buttons, in shown headless windows: one drag step (MoveBy) of a
// panel among six listed panels, with snapping against them, aim under
// 0.1 ms an event; a tool button drawn from its composed 23 x 23 bitmap.
#include <benchmark/benchmark.h>

#include <vector>

#include "Display.h"
#include "QVControl.h"
#include "QVGenericPanel.h"
#include "QVPreferences.h"
#include "QVToolBarPanel.h"

namespace {

class BenchPanel : public QVGenericPanel {
public:
  explicit BenchPanel(int32 offset)
      : QVGenericPanel(offset, QV_PANEL_LEFT, "Bench", B_NORMAL_WINDOW_FEEL, false, false, false,
                       255, true) {
    QVControl* content = new QVControl(nullptr, 0);
    content->SetUserMinSize(QVPoint<int32>(120, 60));
    SetContentControl(content);
  }
};

void BM_PanelMoveBySixPanels(benchmark::State& state) {
  Display::UseHeadless();
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  QVList<BWindow*> list(nullptr, 16, 0, true);
  std::vector<BenchPanel*> panels;
  for (int32 i = 0; i < 6; i++) {
    BenchPanel* panel = new BenchPanel(40 + 110 * i);
    panel->Show();
    panel->SetWindowList(&list);
    list.AddItem(panel);
    panels.push_back(panel);
  }
  BenchPanel* moving = panels[5];
  moving->Lock();
  moving->StartMove();
  int32 step = 1;
  for (auto _ : state) {
    // Back and forth along the others' right edges, in and out of snaps.
    moving->MoveBy(QVPoint<int32>(step * 3, 0));
    step = moving->IntegerFrame().left > 300 ? -1 : moving->IntegerFrame().left < 100 ? 1 : step;
    benchmark::ClobberMemory();
  }
  moving->EndMove();
  moving->Unlock();
  for (BenchPanel* panel : panels) {
    panel->SetWindowList(nullptr);
    panel->Lock();
    panel->Quit();
  }
}
BENCHMARK(BM_PanelMoveBySixPanels)->Unit(benchmark::kMicrosecond);

void BM_ToolButtonDraw(benchmark::State& state) {
  Display::UseHeadless();
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  QVControl* row = new QVControl(nullptr, 0);
  QVToolBarItem* item = new QVToolBarItem();
  row->AddChild(item, nullptr);
  BWindow* window = row->CreateWindow(QVRect<int32>(0, 0, 40, 40), "button", B_TITLED_WINDOW_LOOK,
                                      B_NORMAL_WINDOW_FEEL, 0);
  window->Show();
  window->Lock();
  row->ResetLayout(true, false);
  const QVRect<int32> frame = item->Frame();
  for (auto _ : state) {
    item->Draw(frame);
    benchmark::ClobberMemory();
  }
  window->Quit();
}
BENCHMARK(BM_ToolButtonDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
