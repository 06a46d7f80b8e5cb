// links: drovi_engine
// Speed of the FTP client's reporting windows on the headless display:
// 100,000 lines appended to an open log window and 100,000 rows to an open
// multi-column list, each end to end with the window drawn after the last
// one; the list sorted by each of its columns in both directions; and a
// full redraw of each window. Appending should stay under a second, a
// redraw within one frame (16 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Display.h"
#include "ListView.h"
#include "LogWindow.h"
#include "MultiList.h"
#include "ViewHelpers.h"
#include "Window.h"

namespace {

constexpr int32 kRows = 100000;
constexpr int32 kColumns = 4;

MultiListItem* MakeRow(int32 i)
{
	MultiListItem* row = new MultiListItem(kColumns);
	char text[48];
	unsigned scrambled = static_cast<unsigned>(i * 2654435761u);
	snprintf(text, sizeof text, "file-%08u.tar.gz", scrambled);
	row->SetText(text, 0);
	snprintf(text, sizeof text, "%u KB", scrambled % 100000);
	row->SetText(text, 1);
	snprintf(text, sizeof text, "Mirror%u.example.org", scrambled % 7);
	row->SetText(text, 2);
	row->SetText(scrambled % 2 ? "Done" : "waiting", 3);
	return row;
}

// Lines appended one at a time, as the engine writes them from its thread;
// the window takes them in batches and then draws what is visible.
void BM_LogAppend100k(benchmark::State& state)
{
	Display::UseHeadless();
	for (auto _ : state) {
		LogWindow* log = new LogWindow(BRect(0, 0, 349, 399), "FTP Log: bench", nullptr);
		log->Show();
		char line[64];
		for (int32 i = 0; i < kRows; i++) {
			snprintf(line, sizeof line, "226 Transfer %d complete.", static_cast<int>(i));
			log->AddLine(line);
		}
		log->Lock();
		log->FlushLines();
		log->UpdateIfNeeded();
		benchmark::DoNotOptimize(log->LineList()->CountItems());
		state.PauseTiming();
		log->AllowClose();
		log->Quit();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LogAppend100k)->Unit(benchmark::kMillisecond);

struct ListWindow {
	ListWindow()
	{
		window = new BWindow(BRect(0, 0, 599, 599), "list", B_TITLED_WINDOW, 0);
		driver = new MultiListDriver(window->Bounds(), "list", kColumns, B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW);
		window->AddChild(driver);
		for (int32 k = 0; k < kColumns; k++)
			driver->SetTitle(k == 0 ? "File" : k == 1 ? "Size" : k == 2 ? "Host" : "State", k);
		window->Show();
	}
	~ListWindow()
	{
		window->Lock();
		DeleteAllRows(driver->List());
		window->Quit();
	}
	BWindow* window;
	MultiListDriver* driver;
};

// Rows added through the facade with the window open and locked, then the
// window drawn.
void BM_MultiListAppend100k(benchmark::State& state)
{
	Display::UseHeadless();
	for (auto _ : state) {
		state.PauseTiming();
		auto list = std::make_unique<ListWindow>();
		std::vector<MultiListItem*> rows;
		rows.reserve(kRows);
		for (int32 i = 0; i < kRows; i++)
			rows.push_back(MakeRow(i));
		state.ResumeTiming();
		list->window->Lock();
		for (MultiListItem* row : rows)
			list->driver->AddItem(row);
		list->window->UpdateIfNeeded();
		list->window->Unlock();
		state.PauseTiming();
		list.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MultiListAppend100k)->Unit(benchmark::kMillisecond);

// One sort of 100,000 rows by the column given, ascending (case-sensitive)
// or descending (case-insensitive), from the same scrambled order each time.
void BM_MultiListSort(benchmark::State& state)
{
	Display::UseHeadless();
	int32 column = static_cast<int32>(state.range(0));
	bool up = state.range(1) != 0;
	ListWindow list;
	list.window->Lock();
	std::vector<MultiListItem*> rows;
	for (int32 i = 0; i < kRows; i++)
		rows.push_back(MakeRow(i));
	BList all;
	for (MultiListItem* row : rows)
		all.AddItem(row);
	list.driver->List()->ActivateSort(false);
	list.driver->List()->SortOn(column);
	list.driver->List()->SetSortUp(up);
	for (auto _ : state) {
		state.PauseTiming();
		list.driver->MakeEmpty();
		list.driver->AddList(&all);
		state.ResumeTiming();
		list.driver->SortIt();
		list.window->UpdateIfNeeded();
	}
	list.window->Unlock();
	state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MultiListSort)
	->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
	->ArgNames({"column", "up"})
	->Unit(benchmark::kMillisecond);

void BM_MultiListFullRedraw(benchmark::State& state)
{
	Display::UseHeadless();
	ListWindow list;
	list.window->Lock();
	for (int32 i = 0; i < kRows; i++)
		list.driver->AddItem(MakeRow(i));
	list.driver->Select(kRows / 2);
	list.driver->ScrollToSelection();
	list.window->UpdateIfNeeded();
	for (auto _ : state) {
		list.driver->Invalidate();
		list.window->UpdateIfNeeded();
		benchmark::ClobberMemory();
	}
	list.window->Unlock();
}
BENCHMARK(BM_MultiListFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_LogFullRedraw(benchmark::State& state)
{
	Display::UseHeadless();
	LogWindow* log = new LogWindow(BRect(0, 0, 349, 399), "FTP Log: bench", nullptr);
	log->Show();
	char line[64];
	for (int32 i = 0; i < kRows; i++) {
		snprintf(line, sizeof line, "226 Transfer %d complete.", static_cast<int>(i));
		log->AddLine(line);
	}
	log->Lock();
	log->FlushLines();
	log->UpdateIfNeeded();
	for (auto _ : state) {
		log->LineList()->Invalidate();
		log->UpdateIfNeeded();
		benchmark::ClobberMemory();
	}
	log->AllowClose();
	log->Quit();
}
BENCHMARK(BM_LogFullRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
