// The event manager and the undo history: one drag step of three selected
// objects in a layer of 100 to 5,000 painted rectangles (the holds to the
// three and the one batch they compose in a 1024 x 768 view; the first
// step, which splits the layer's cache, reported apart), with the undo
// steps its release records; and the resident memory and heap that 10,000
// "Move" steps of one object cost, each the key release after an arrow
// key (the steps keep the envelopes' keys, not copies of the object).
// links: vellumixdocument
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "PaintedShape.h"
#include "QVEventManager.h"
#include "QVDocumentWindow.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

typedef QVPoint<double> Pt;

const int32 kWidth = 1024;
const int32 kHeight = 768;

struct Drawing {
	QVToolState tools;
	std::unique_ptr<QVLayerDocument> document;
	QVEventManager* events = nullptr;
	QVUserLayer* layer = nullptr;

	explicit Drawing(int32 objects)
	{
		qv_toolstate = &tools;
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		document.reset(new QVLayerDocument("Bench",
			QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), white));
		document->UndoManager()->SetUndoStackMaxSize(-1);
		events = document->ViewerAt(0)->EventManager();
		layer = events->CurrentLayer();
		QVViewerLayer* root = document->ViewerLayer();
		tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		root->LockHirarchy();
		root->BeginInvalidate();
		for (int32 i = 0; i < objects; i++) {
			// A grid of small rectangles over the view.
			const double x = 4 + (i % 100) * 10;
			const double y = 4 + (i / 100 % 75) * 10;
			QVObjectLayer* object = tools.InstantiateLayerForTool(
				int32(document->GetUniqueID()), "Shape");
			layer->AddChild(object, false);
			object->MouseDown(Pt(x, y), 1, 1, 0);
			object->MouseHold(Pt(x + 6, y + 6), 1, 0);
			object->MouseUp(Pt(x + 6, y + 6), 0);
			PaintShape(object, i, i % 2 == 0 ? 255 : 150);
			object->SetObjectMode(1, true);
		}
		root->EndInvalidate();
		root->UnlockHirarchy();
		tools.SetSelectedTool(QV_TOOL_VECTOR_SELECTION, false);
	}

	~Drawing()
	{
		document.reset();
		qv_toolstate = nullptr;
	}
};


void
BM_DragThreeSelectedObjects(benchmark::State& state)
{
	const int32 objects = int32(state.range(0));
	Drawing drawing(objects);
	for (int32 i = 0; i < 3; i++) {
		drawing.events->Select(drawing.layer->ChildAt(objects / 2 + i * 7),
			false);
	}
	QVObjectLayer* first = static_cast<QVObjectLayer*>(
		drawing.layer->ChildAt(objects / 2));
	const QVRect<double> box = first->BoundingBox();
	const Pt press((box.left + box.right) / 2, (box.top + box.bottom) / 2);
	QVUndoManager* undo = drawing.document->UndoManager();
	const int32 before = undo->UndoStackSize();
	drawing.events->MouseDown(press, 1, 1);
	// The first step splits the layer's cache around the dragged objects,
	// which composes everything else once: timed on its own.
	const auto firstStart = std::chrono::steady_clock::now();
	drawing.events->MouseHold(Pt(press.x + 1, press.y), 1);
	state.counters["first_step_ms"] = std::chrono::duration<double,
		std::milli>(std::chrono::steady_clock::now() - firstStart).count();
	int32 step = 0;
	for (auto _ : state) {
		// Back and forth by a few pixels, as a slow drag goes.
		step++;
		const double dx = (step % 8 < 4 ? step % 4 : 4 - step % 4) * 3;
		drawing.events->MouseHold(Pt(press.x + dx, press.y + dx / 2), 1);
	}
	drawing.events->MouseUp(Pt(press.x + 3, press.y));
	const int32 steps = undo->UndoStackSize() - before;
	int32 groups = 0;
	for (int32 i = before; i < undo->UndoStackSize(); i++)
		groups += undo->UndoIsTerminatorAt(i) ? 1 : 0;
	state.counters["move_steps"] = steps;
	state.counters["groups"] = groups;
}
// One run each: the press's hit test walks the layer once per object
// under it, which makes the set-up of large layers slow.
BENCHMARK(BM_DragThreeSelectedObjects)->ArgName("objects")->Arg(100)
	->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)
	->UseRealTime()->Iterations(200);


int64
ResidentBytes()
{
	long pages = 0;
	long resident = 0;
	FILE* statm = fopen("/proc/self/statm", "r");
	if (statm == nullptr)
		return 0;
	if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
		resident = 0;
	fclose(statm);
	return int64(resident) * sysconf(_SC_PAGESIZE);
}


int64
HeapBytes()
{
	struct mallinfo2 info = mallinfo2();
	return int64(info.uordblks) + int64(info.hblkhd);
}


void
BM_UndoMemoryOfMoveSteps(benchmark::State& state)
{
	const int32 count = 10000;
	for (auto _ : state) {
		state.PauseTiming();
		Drawing drawing(1);
		QVObjectLayer* object = static_cast<QVObjectLayer*>(
			drawing.layer->ChildAt(0));
		drawing.events->Select(object, true);
		QVUndoManager* undo = drawing.document->UndoManager();
		const int32 before = undo->UndoStackSize();
		malloc_trim(0);
		const int64 resident = ResidentBytes();
		const int64 heap = HeapBytes();
		state.ResumeTiming();
		for (int32 i = 0; i < count; i++) {
			const char* key = i % 2 == 0 ? "\x1d" : "\x1c";
			drawing.events->KeyDown(key, 0, 0);
			drawing.events->KeyUp(key, 0, 0);
		}
		state.PauseTiming();
		const int32 steps = undo->UndoStackSize() - before;
		state.counters["steps"] = steps;
		state.counters["resident_bytes_per_step"]
			= double(ResidentBytes() - resident) / steps;
		state.counters["heap_bytes_per_step"] = double(HeapBytes() - heap)
			/ steps;
		state.ResumeTiming();
	}
}
BENCHMARK(BM_UndoMemoryOfMoveSteps)->Unit(benchmark::kMillisecond)
	->UseRealTime()->Iterations(1);

} // namespace
