// The animation window and the monitor gamma window: how closely playback
// keeps to each frame's due time (30 frames of 4 hundredths, looped ten
// times: the median, 95th percentile and largest lateness of a frame and
// the drift of the last loop's start), rebuilding the time line for 125 to
// 1,000 objects of 10 properties each (the time per build and its growth
// with the rows), and recomputing the gamma test picture. No peer fits; the aims are 5 ms per
// frame without drift, 100 ms for 500 objects growing linearly, and 1 ms
// for the picture.
// links: vellumixpanels
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "Message.h"
#include "OS.h"
#include "QVCheckBox.h"
#include "QVDocument.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVGammaPanel.h"
#include "QVPrefSetting.h"
#include "QVTimingWindow.h"

namespace {

const char* const kSignature = "application/x-vnd.vandoral-vellumix-bench";


// A document that notes when each frame was put on screen.
class TimedDocument : public QVDocument {
public:
	void SwitchViewerToFrame(int32) override
	{
		std::lock_guard<std::mutex> hold(lock);
		shown.push_back(system_time());
	}
	void MessageReceived(QVLayer*, QVMessage*) override {}

	std::mutex lock;
	std::vector<bigtime_t> shown;
};


// A window on a document of `objects` objects under one user layer, each
// with 10 properties of two keys, 5 of them sharing a sub-name.
struct Scene {
	explicit Scene(int32 objects, int32 frames = 2)
	{
		HeadlessApplication(kSignature);
		if (qv_pref_settings == nullptr)
			qv_pref_settings = new QVPrefSetting();
		document = new TimedDocument();
		QVEnvelopManager* manager = document->EnvelopManager();
		manager->SetMaxFrame(frames, false);
		owners[1] = Owner(1, "Layer");
		Add(1, "Opacity", nullptr);
		for (int32 object = 2; object < objects + 2; object++) {
			owners[uint32(object)] = Owner(1, "Layer/Shape");
			for (int32 p = 0; p < 10; p++) {
				char name[16];
				snprintf(name, sizeof(name), "P%d", int(p));
				Add(uint32(object), name, p < 5 ? "Geometry" : nullptr);
			}
		}
		window = new QVTimingWindow(480, QV_PANEL_LEFT);
		if (window->Lock()) {
			window->SetOwnerResolver([this](uint32 owner,
					QVTimeLineOwner* info) {
				auto at = owners.find(owner);
				if (at == owners.end())
					return false;
				*info = at->second;
				info->isUserLayer = owner == 1;
				info->isObject = owner != 1;
				return true;
			});
			window->Unlock();
		}
	}

	~Scene()
	{
		if (window->Lock())
			window->Quit();
		for (QVEnvelop* envelope : envelopes) {
			document->EnvelopManager()->RemoveEnvelop(envelope);
			delete envelope;
		}
		delete document;
	}

	static QVTimeLineOwner Owner(uint32 userLayer, const char* name)
	{
		QVTimeLineOwner info;
		info.found = true;
		info.userLayer = userLayer;
		info.name = name;
		return info;
	}

	void Add(uint32 owner, const char* name, const char* subName)
	{
		QVEnvelopDouble* envelope = new QVEnvelopDouble(owner, name);
		if (subName != nullptr)
			envelope->SetSubName(subName);
		envelope->SetValue(1.0, 1);
		envelope->SetValue(2.0, 2);
		document->EnvelopManager()->AddEnvelop(envelope);
		envelopes.push_back(envelope);
	}

	// Shows the document, as its window's activation does.
	void Activate()
	{
		if (window->Lock()) {
			window->SetActiveDocument(document);
			window->Unlock();
		}
	}

	TimedDocument* document = nullptr;
	QVTimingWindow* window = nullptr;
	std::map<uint32, QVTimeLineOwner> owners;
	std::vector<QVEnvelop*> envelopes;
};


void
BM_TimeLineRebuild(benchmark::State& state)
{
	const int32 objects = int32(state.range(0));
	Scene scene(objects);
	scene.Activate();
	int64 rows = 0;
	for (auto _ : state) {
		if (!scene.window->Lock())
			break;
		scene.window->UpdateUIForNewManager();
		rows = QVTimingWindow::LiveRows();
		scene.window->Unlock();
	}
	state.SetComplexityN(rows);
	state.counters["rows"] = double(rows);
}
// A build takes tens of milliseconds: a few passes each, by the clock.
BENCHMARK(BM_TimeLineRebuild)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)
	->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond)
	->Complexity(benchmark::oN);


void
BM_GammaPicture(benchmark::State& state)
{
	HeadlessApplication(kSignature);
	QVGammaPanel::QVGammaBitmap picture;
	double gamma = 1.0;
	for (auto _ : state) {
		picture.RecomputeBitmap(gamma, 2.2, 2.5);
		gamma = gamma > 2.4 ? 0.5 : gamma + 0.1;
		benchmark::DoNotOptimize(picture.PixelAt(20, 10));
	}
}
BENCHMARK(BM_GammaPicture)->Unit(benchmark::kMicrosecond);


// Ten loops of 30 frames of 4 hundredths: each frame is due 40 ms after
// the one before, and a loop's first frame 40 ms after the last one of the
// loop before.
// One object of 10 properties on the time line.
void
BM_PlayTiming(benchmark::State& state)
{
	const int32 frames = 30;
	const int32 loops = 10;
	Scene scene(1, frames);
	for (int32 f = 1; f <= frames; f++)
		scene.document->EnvelopManager()->SetFrameDuration(f, 4);
	scene.Activate();
	double worst = 0;
	double worstLoopStart = 0;
	double drift = 0;
	std::vector<double> lateness;
	for (auto _ : state) {
		{
			std::lock_guard<std::mutex> hold(scene.document->lock);
			scene.document->shown.clear();
		}
		if (scene.window->Lock()) {
			scene.window->LoopBox()->SetValue(true);
			scene.window->Unlock();
		}
		scene.window->PostMessage(5, scene.window);
		while (true) {
			snooze(5000);
			std::lock_guard<std::mutex> hold(scene.document->lock);
			if (scene.document->shown.size() >= size_t(frames * loops))
				break;
		}
		scene.window->PostMessage(6, scene.window);
		while (scene.window->IsPlaying())
			snooze(1000);
		std::vector<bigtime_t> shown;
		{
			std::lock_guard<std::mutex> hold(scene.document->lock);
			shown = scene.document->shown;
		}
		// Every frame is due 40 ms after the one before, across the loops
		// too, counted from the first one shown.
		const bigtime_t start = shown[0];
		lateness.clear();
		for (int32 i = 0; i < frames * loops; i++) {
			const bigtime_t due = start + bigtime_t(i) * 40000;
			const double late = double(shown[size_t(i)] - due) / 1000.0;
			worst = std::max(worst, std::abs(late));
			lateness.push_back(std::abs(late));
			// A loop's first frame comes from a play thread started anew.
			if (i > 0 && i % frames == 0)
				worstLoopStart = std::max(worstLoopStart, std::abs(late));
		}
		// A loop lasts 30 frames of 40 ms; what the last one started later
		// than that is the drift of ten loops.
		drift = double(shown[size_t((loops - 1) * frames)] - start
			- bigtime_t(loops - 1) * frames * 40000) / 1000.0;
	}
	state.counters["worst_late_ms"] = worst;
	state.counters["worst_loop_start_late_ms"] = worstLoopStart;
	// The typical frame beside the worst one: what an overloaded machine
	// adds now and then shows in the worst frame only.
	std::sort(lateness.begin(), lateness.end());
	if (!lateness.empty()) {
		state.counters["median_late_ms"] = lateness[lateness.size() / 2];
		state.counters["p95_late_ms"] = lateness[lateness.size() * 95 / 100];
	}
	state.counters["drift_ms"] = drift;
}
BENCHMARK(BM_PlayTiming)->Iterations(1)->Unit(benchmark::kMillisecond)
	->UseRealTime();

} // namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	StopHeadlessApplication();
	return 0;
}
