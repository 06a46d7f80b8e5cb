// links: vellumixpanels
// The Tool Inspector's live updates: the width slider of a selected
// rectangle (1700 x 900 on a 1920 x 1080 document) carrying the Invert
// filter is dragged, one change every 16 ms, with "Live updates" on. Each
// iteration is one drag of ten changes; the time measured runs from the
// last change to the end of the last update run, which rebuilds the object
// and its filtered cache, composes the document's layers again and draws
// the changed part of the document window's view (the whole canvas shown
// at 100 %), as the running editor does. The counters give the runs per
// drag, which never exceed the changes. The Invert add-on is the one built
// beside the programs (vellumix-filter-invert); without it the label says
// "no filter".
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "HeadlessApplication.h"
#include "PathMapping.h"
#include "QVAppDocumentWindow.h"
#include "QVDocumentView.h"
#include "QVDocumentWindow.h"
#include "QVFillerPanel.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVOptionControlMaker.h"
#include "QVOptionControlVector.h"
#include "QVPrefSetting.h"
#include "QVStringSlider.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

typedef std::chrono::steady_clock Clock;

std::atomic<int32> gRuns{0};
std::atomic<int64_t> gEnd{0};

int64_t
now_us()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		Clock::now().time_since_epoch()).count();
}

// The panel, noting when each update run ends.
class TimedPanel : public FillerPanelWindow {
public:
	TimedPanel() : FillerPanelWindow(30, QV_PANEL_RIGHT) {}

protected:
	void WriteChanges(RunInput& input) override
	{
		FillerPanelWindow::WriteChanges(input);
		gEnd = now_us();
		gRuns++;
	}
};

QVGenericFilter*
find_filter(const char* name)
{
	for (int32 i = 0; i < qv_filter_manager->CountFilterLists(); i++) {
		qv_filter_list* list = qv_filter_manager->FilterListAt(i);
		for (int32 j = 0; j < list->filters->CountItems(); j++) {
			if (strcmp(list->filters->ItemAt(j)->Name(), name) == 0)
				return list->filters->ItemAt(j);
		}
	}
	return nullptr;
}

// Waits until no run has ended for 150 ms after at least one more than
// `before` ended.
void
settle(int32 before)
{
	int32 runs = -1;
	int64_t end = -1;
	for (int tries = 0; tries < 200; tries++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(150));
		if (gRuns.load() == runs && gEnd.load() == end && runs > before)
			return;
		runs = gRuns.load();
		end = gEnd.load();
	}
}


void
BM_InspectorWidthDrag(benchmark::State& state)
{
	HeadlessApplication("application/x-vnd.Vellumix-inspector-bench");
	char root[] = "/tmp/inspector-bench-XXXXXX";
	if (mkdtemp(root) == nullptr) {
		state.SkipWithError("no scratch folder");
		return;
	}
	PathMapping::SetRootForTesting(root);
	qv_pref_settings = new QVPrefSetting();
	QVOptionControlFactory::SetMaker(&qv_make_option_control);
	QVToolState* tools = new QVToolState();
	qv_toolstate = tools;
	qv_filter_manager = new QVFilterManager();
	qv_filter_manager->Load();
	QVGenericFilter* invert = find_filter("Invert");

	QVDispatcher* dispatcher = new QVDispatcher();
	qv_dispatcher = dispatcher;
	// The document's view is the editor's, which the update run draws into.
	QVAppDocumentWindow::Install();
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	QVLayerDocument* document = new QVLayerDocument("Bench",
		QVRect<int32>(0, 0, 1919, 1079), white);
	QVAppDocumentWindow* window
		= dynamic_cast<QVAppDocumentWindow*>(document->ViewerAt(0));
	if (window != nullptr && window->Lock()) {
		window->DocumentView()->ResizeTo(1919, 1079);
		window->Unlock();
	}
	if (dispatcher->Documents()->IndexOf(document) < 0)
		dispatcher->Documents()->AddItem(document);
	QVViewerLayer* viewer = document->ViewerLayer();
	QVUserLayer* layer = static_cast<QVUserLayer*>(viewer->ChildAt(0));
	viewer->SetCurrentUserLayer(layer);
	tools->SetSelectedTool(QV_TOOL_RECTANGLE, false);
	QVObjectLayer* object = tools->InstantiateLayerForTool(
		int32(document->GetUniqueID()), "Shape");
	layer->AddChild(object, true);
	object->MouseDown(QVPoint<double>(100, 100), 1, 1, 0);
	object->MouseHold(QVPoint<double>(900, 500), 1, 0);
	object->MouseUp(QVPoint<double>(1800, 1000), 0);

	TimedPanel* panel = new TimedPanel();
	panel->Lock();
	const bool edited = panel->AddObjectToEditor(object);
	QVOptionControlVector* control = dynamic_cast<QVOptionControlVector*>(
		panel->Manager()->GetInspector());
	panel->Unlock();
	if (!edited || control == nullptr) {
		state.SkipWithError("the rectangle could not be edited");
	} else {
		if (invert != nullptr) {
			const int32 before = gRuns.load();
			BMessage add('addf');
			add.AddPointer("Filter", invert);
			panel->PostMessage(&add);
			settle(before);
		}
		const int kChanges = 10;
		int64_t runs = 0;
		int drags = 0;
		for (auto _ : state) {
			const int32 before = gRuns.load();
			int64_t last = 0;
			for (int k = 0; k < kChanges; k++) {
				panel->Lock();
				control->WidthSlider()->SetCurrentValue(
					float(2 + (k + drags) % 30), true);
				panel->PostMessage(uint32('insp'));
				panel->Unlock();
				last = now_us();
				std::this_thread::sleep_for(std::chrono::milliseconds(16));
			}
			settle(before);
			state.SetIterationTime(double(gEnd.load() - last) / 1e6);
			runs += gRuns.load() - before;
			drags++;
		}
		state.counters["runs_per_drag"] = drags > 0 ? double(runs) / drags : 0;
		state.counters["changes_per_drag"] = kChanges;
		state.SetLabel(invert != nullptr ? "1920x1080, Invert" : "1920x1080, no filter");
	}

	if (panel->Lock())
		panel->Quit();
	dispatcher->Documents()->RemoveItem(dispatcher->Documents()->IndexOf(document));
	delete document;
	qv_dispatcher = nullptr;
	delete dispatcher;
	qv_toolstate = nullptr;
	delete tools;
	QVOptionControlFactory::SetMaker(nullptr);
	StopHeadlessApplication();
	std::string command = std::string("rm -rf ") + root;
	if (system(command.c_str()) != 0)
		state.SkipWithError("scratch folder left");
	PathMapping::SetRootForTesting(nullptr);
}

}	// namespace

BENCHMARK(BM_InspectorWidthDrag)->UseManualTime()->Iterations(8)
	->Unit(benchmark::kMillisecond);
