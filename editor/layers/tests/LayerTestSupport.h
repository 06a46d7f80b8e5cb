// What the layer tests share: a root layer standing in for the document's
// viewer layer, a plain layer that paints one rectangle and counts its
// compositions, and a filter that records its runs and carries an envelope.
#ifndef LAYER_TEST_SUPPORT_H
#define LAYER_TEST_SUPPORT_H

#include <cstring>
#include <string>
#include <vector>

#include "Locker.h"
#include "QVBitmap.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVGenericFilter.h"
#include "QVLayer.h"
#include "QVMessage.h"
#include "QVRootServices.h"
#include "QVUndoManager.h"
#include "InvertBand.h"

namespace layer_test {

// The root of a test tree: the tree lock, the envelope manager, the view
// being composed, nested invalidation batches that call PreSplit() at the
// start of the outermost one and PostSplit() before composing, a drawing
// buffer per view, and records of the notices and mode reports it gets.
class TestRoot : public QVLayer, public QVRootServices {
public:
	struct Notice {
		QVLayer* origin;
		uint32 what;
		QVMessage message;
	};

	TestRoot()
		:
		QVLayer(1u),
		fManager(static_cast<QVDocument*>(nullptr)),
		fUndo(nullptr)
	{
		for (QVBitmap*& buffer : fBuffers)
			buffer = new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
	}

	~TestRoot() override
	{
		// The children go first, while the manager they registered with
		// still exists.
		while (CountChildren() > 0)
			delete RemoveChild(CountChildren() - 1, false);
		for (QVBitmap* buffer : fBuffers)
			delete buffer;
	}

	bool LockHirarchy() override { return fLock.Lock(); }
	void UnlockHirarchy() override { fLock.Unlock(); }
	QVEnvelopManager* EnvelopManager() override { return &fManager; }
	int32 ViewerID() override { return fView; }
	int32 PreviousFrame() override { return fPreviousFrame; }
	double KnobSize() override { return 4.0; }
	QVLayer* TopParent() override { return this; }

	void ForwardMessage(QVLayer* origin, QVMessage* message) override
	{
		notices.push_back(Notice{origin, message->what, QVMessage(*message)});
	}

	void InvalidateLayer(QVRect<int32> area, bool allViews, QVLayer*) override
	{
		invalidations++;
		if (fDepth > 0) {
			fArea = qv_frame_union(fArea, area);
			fAllViews = fAllViews || allViews;
			return;
		}
		Compose(area, allViews);
	}

	void BeginInvalidate() override
	{
		if (fDepth++ == 0) {
			BroadcastMessage('dBUS');
			PreSplit();
		}
	}

	void EndInvalidate() override
	{
		if (fDepth == 0 || --fDepth > 0)
			return;
		PostSplit();
		QVRect<int32> area = fArea;
		bool all = fAllViews;
		fArea = qv_empty_rect();
		fAllViews = false;
		if (area.IsValid())
			Compose(area, all);
		for (QVObjectLayer* object : fQueuedModes)
			modeReports.push_back(object);
		fQueuedModes.clear();
	}

	void SendObjectModeNotification(QVObjectLayer* object) override
	{
		if (fDepth > 0)
			fQueuedModes.push_back(object);
		else
			modeReports.push_back(object);
	}

	uint32 GetUniqueID() override { return fNextID++; }
	void AddUndoItem(QVUndoItem* item, bool terminator) override
		{ fUndo.AddUndoItem(item, terminator); }

	// Erases the area of the view's buffer and composes every child into it.
	void ComposeLayers(QVRect<int32> area, int32 view)
	{
		int32 saved = fView;
		fView = view;
		QVBitmap* buffer = fBuffers[view];
		buffer->AddFrame(area);
		buffer->Erase(area);
		for (int32 i = 0; i < CountChildren(); i++)
			ChildAt(i)->ComposeLayer(buffer, area);
		fView = saved;
		compositions++;
	}

	void Compose(QVRect<int32> area, bool allViews)
	{
		if (allViews) {
			for (int32 view = 0; view < 2; view++)
				ComposeLayers(area, view);
		} else
			ComposeLayers(area, fView);
	}

	uint32 PixelAt(int32 x, int32 y, int32 view = 0)
	{
		uint32 pixel = 0;
		fBuffers[view]->GetLineAt(y, x, x, false, &pixel);
		return pixel;
	}

	QVBitmap* Buffer(int32 view = 0) { return fBuffers[view]; }
	void SetView(int32 view) { fView = view; }
	void SetPreviousFrame(int32 frame) { fPreviousFrame = frame; }
	QVUndoManager* UndoManager() { return &fUndo; }
	QVEnvelopManager* Manager() { return &fManager; }

	int32 CountNotices(uint32 what) const
	{
		int32 count = 0;
		for (const Notice& notice : notices)
			count += notice.what == what ? 1 : 0;
		return count;
	}

	std::vector<Notice> notices;
	std::vector<QVObjectLayer*> modeReports;
	int32 invalidations = 0;
	int32 compositions = 0;

private:
	BLocker fLock;
	QVEnvelopManager fManager;
	QVUndoManager fUndo;
	QVBitmap* fBuffers[8];
	int32 fView = 0;
	int32 fPreviousFrame = 1;
	int32 fDepth = 0;
	QVRect<int32> fArea;
	bool fAllViews = false;
	uint32 fNextID = 1000;
	std::vector<QVObjectLayer*> fQueuedModes;
};

// A layer that paints one rectangle in one colour and counts how often it
// is composed.
class PaintLayer : public QVLayer {
public:
	PaintLayer(uint32 id, QVRect<int32> rect, uint32 color)
		: QVLayer(id), fRect(rect), fColor(color) {}

	QVRect<int32> Frame() override { return fRect; }
	QVRect<int32> RealFrame() override { return fRect; }

	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override
	{
		composed++;
		QVRect<int32> area = fRect & rect;
		if (!area.IsValid())
			return;
		for (int32 y = area.top; y <= area.bottom; y++)
			target->SetPixelAt(y, area.left, area.PixelWidth(), fColor, 0);
	}

	// Moves the rectangle, invalidating its old and new places.
	void MoveTo(QVRect<int32> rect)
	{
		InvalidateLayer(fRect, true, this);
		fRect = rect;
		InvalidateLayer(fRect, true, this);
	}

	void SetColor(uint32 color) { fColor = color; }

	int32 composed = 0;

private:
	QVRect<int32> fRect;
	uint32 fColor;
};

// A filter that inverts red, green and blue in place, records its runs and
// keeps one animated parameter.
class RecordingFilter : public QVGenericFilter {
public:
	RecordingFilter() : fAmount(0u, "Amount") { fAmount.SetValue(1.0, 1); }

	const char* Name() override { return "Recording"; }
	bool UseSrcBitmapAsDest() override { return true; }
	int32 CPUCount() override { return 1; }

	bool PerformFilterThread(QVBitmap* src, QVBitmap* dst, QVBitmap*,
		QVRect<int32> band, QVRect<int32>, bool) override
	{
		return InvertBand(src, dst, band);
	}

	bool PerformFilter(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
		QVRect<int32> rect, bool merge) override
	{
		runs.push_back(rect);
		return QVGenericFilter::PerformFilter(src, dst, mask, rect, merge);
	}

	void SetEnvelopOwner(int32 owner, int32) override
		{ fAmount.SetOwner(uint32(owner)); }
	void AddEnvelopToManager(QVEnvelopManager* manager) override
		{ manager->AddEnvelop(&fAmount); }
	void RemoveEnvelopFromManager(QVEnvelopManager* manager) override
		{ manager->RemoveEnvelop(&fAmount); }

	QVEnvelopDouble* Envelop() { return &fAmount; }

	std::vector<QVRect<int32>> runs;

private:
	QVEnvelopDouble fAmount;
};

}	// namespace layer_test

#endif
