// links: platform
// Speed of the list view and of menus: a list of 100,000 string rows filled
// (row by row and as one list), sorted, wholly selected and deselected, and
// redrawn in full in a headless window; and a pop-up menu of 20 items from
// Go until its window has drawn for the first time. Each step should stay
// within one frame (16 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Display.h"
#include "List.h"
#include "ListItem.h"
#include "ListView.h"
#include "MenuItem.h"
#include "MenuPrivate.h"
#include "OS.h"
#include "PopUpMenu.h"
#include "DisplayWindow.h"
#include "Window.h"

namespace {

constexpr int32 kRows = 100000;

// Row texts in a scrambled order, so that sorting has work to do.
std::vector<std::unique_ptr<BStringItem>> MakeRows() {
  std::vector<std::unique_ptr<BStringItem>> rows;
  rows.reserve(kRows);
  char text[32];
  for (int32 i = 0; i < kRows; i++) {
    snprintf(text, sizeof text, "row %08u", static_cast<unsigned>(i * 2654435761u));
    rows.push_back(std::make_unique<BStringItem>(text));
  }
  return rows;
}

int CompareRows(const void* a, const void* b) {
  return strcmp((*static_cast<BStringItem* const*>(a))->Text(),
                (*static_cast<BStringItem* const*>(b))->Text());
}

void BM_ListAddItems(benchmark::State& state) {
  auto rows = MakeRows();
  for (auto _ : state) {
    BListView list(BRect(0, 0, 399, 599), "list", B_MULTIPLE_SELECTION_LIST);
    for (auto& row : rows) list.AddItem(row.get());
    benchmark::DoNotOptimize(list.CountItems());
    state.PauseTiming();
    list.MakeEmpty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListAddItems)->Unit(benchmark::kMillisecond);

void BM_ListAddList(benchmark::State& state) {
  auto rows = MakeRows();
  BList all;
  for (auto& row : rows) all.AddItem(row.get());
  for (auto _ : state) {
    BListView list(BRect(0, 0, 399, 599), "list", B_MULTIPLE_SELECTION_LIST);
    list.AddList(&all);
    benchmark::DoNotOptimize(list.CountItems());
    state.PauseTiming();
    list.MakeEmpty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListAddList)->Unit(benchmark::kMillisecond);

void BM_ListSort(benchmark::State& state) {
  auto rows = MakeRows();
  BListView list(BRect(0, 0, 399, 599), "list", B_MULTIPLE_SELECTION_LIST);
  for (auto _ : state) {
    state.PauseTiming();
    list.MakeEmpty();
    for (auto& row : rows) list.AddItem(row.get());
    state.ResumeTiming();
    list.SortItems(CompareRows);
    benchmark::DoNotOptimize(list.FirstItem());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  list.MakeEmpty();
}
BENCHMARK(BM_ListSort)->Unit(benchmark::kMillisecond);

// Sorting again a list that is in order already (after a change that kept
// the order).
void BM_ListSortSorted(benchmark::State& state) {
  auto rows = MakeRows();
  BListView list(BRect(0, 0, 399, 599), "list", B_MULTIPLE_SELECTION_LIST);
  for (auto& row : rows) list.AddItem(row.get());
  list.SortItems(CompareRows);
  for (auto _ : state) {
    list.SortItems(CompareRows);
    benchmark::DoNotOptimize(list.FirstItem());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  list.MakeEmpty();
}
BENCHMARK(BM_ListSortSorted)->Unit(benchmark::kMillisecond);

void BM_ListSelectAllAndNone(benchmark::State& state) {
  auto rows = MakeRows();
  BListView list(BRect(0, 0, 399, 599), "list", B_MULTIPLE_SELECTION_LIST);
  for (auto& row : rows) list.AddItem(row.get());
  for (auto _ : state) {
    list.Select(0, kRows - 1);
    list.DeselectAll();
    benchmark::DoNotOptimize(list.CurrentSelection());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  list.MakeEmpty();
}
BENCHMARK(BM_ListSelectAllAndNone)->Unit(benchmark::kMillisecond);

// The whole of a 400 × 600 list of 100,000 rows, scrolled to the middle,
// invalidated and redrawn.
void BM_ListFullRedraw(benchmark::State& state) {
  Display::UseHeadless();
  auto rows = MakeRows();
  auto* window = new BWindow(BRect(0, 0, 399, 599), "list", B_TITLED_WINDOW, 0);
  auto* list = new BListView(window->Bounds(), "list", B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL);
  window->AddChild(list);
  window->Show();
  window->Lock();
  for (auto& row : rows) list->AddItem(row.get());
  list->Select(kRows / 2, kRows / 2 + 10);
  list->ScrollToSelection();
  window->UpdateIfNeeded();
  for (auto _ : state) {
    list->Invalidate();
    window->UpdateIfNeeded();
    benchmark::ClobberMemory();
  }
  list->MakeEmpty();
  window->Quit();
}
BENCHMARK(BM_ListFullRedraw)->Unit(benchmark::kMicrosecond);

// A pop-up menu from Go to its window's first drawing on the display.
void BM_MenuOpenToFirstDraw(benchmark::State& state) {
  Display::UseHeadless();
  BPopUpMenu menu("bench");
  for (int32 i = 0; i < 20; i++)
    menu.AddItem(new BMenuItem(("Item " + std::to_string(i)).c_str(), nullptr, 'a' + i % 26));
  for (auto _ : state) {
    menu.Go(BPoint(100, 100), false, true, true);
    for (;;) {
      BWindow* window = menu.Window();
      if (window != nullptr && window->_DisplayWindow() != nullptr &&
          window->_DisplayWindow()->FlushCount() > 0)
        break;
    }
    state.PauseTiming();
    interface_private::EndMenuSession(nullptr);
    while (menu.Window() != nullptr) snooze(100);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MenuOpenToFirstDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
