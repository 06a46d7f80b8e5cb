// What the event manager's tests share: a document of one 200 x 100 view
// whose window records the selection notices posted to it, the rubber
// bands it was asked to track and its cleared click counters; the real
// tool set; and a box object with a given natural box that can take local
// editing and records the keys and releases it gets.
#ifndef VELLUMIX_DOCUMENT_TESTS_EVENT_FIXTURE_H
#define VELLUMIX_DOCUMENT_TESTS_EVENT_FIXTURE_H

#include <string>
#include <vector>

#include "AppDefs.h"
#include "DocumentFixture.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace document_test {

class EventWindow : public RecordingWindow {
public:
	EventWindow(QVDocument* document, QVRect<int32> frame, int32 viewer)
		: RecordingWindow(document, frame, viewer) {}

	void PostMessage(QVMessage* message) override
	{
		posted.push_back(message->what);
		QVDocumentWindow::PostMessage(message);
	}
	void BeginTrackingRect(QVPoint<int32> point) override
		{ tracking.push_back(point); }
	void ClearClicks() override { clears++; }

	int32 Posted(uint32 what) const
	{
		int32 count = 0;
		for (uint32 code : posted)
			count += code == what ? 1 : 0;
		return count;
	}

	static QVDocumentWindow* Make(QVDocument* document, QVRect<int32> frame,
		int32 viewer)
	{
		return new EventWindow(document, frame, viewer);
	}

	std::vector<uint32> posted;
	std::vector<QVPoint<int32>> tracking;
	int32 clears = 0;
};

typedef QVPoint<double> Pt;

// An object whose natural box is given; it turns and resizes, may take
// local editing, and records the keys and releases it gets.
class BoxObject : public QVObjectLayer {
public:
	BoxObject(int32 id, QVRect<double> box, bool local = false)
		: QVObjectLayer(id, "Box", 0), fBox(box), fLocal(local) {}

	bool SupportsResize() override { return true; }
	bool SupportsRotation() override { return true; }
	bool SupportsLocal() override { return fLocal; }
	const char* Type() override { return "Box"; }

	void AskBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
		Pt& rightBottom, Pt& leftBottom, Pt&, double&) override
	{
		position = Pt((fBox.left + fBox.right) / 2,
			(fBox.top + fBox.bottom) / 2);
		const double w = (fBox.right - fBox.left) / 2;
		const double h = (fBox.bottom - fBox.top) / 2;
		leftTop = Pt(-w, -h);
		rightTop = Pt(w, -h);
		rightBottom = Pt(w, h);
		leftBottom = Pt(-w, h);
	}

	bool KeyDown(const char* bytes, uint32, uint32, int32) override
	{
		keys += bytes;
		return true;
	}
	bool MouseUp(Pt point, int32 tool) override
	{
		releases++;
		return QVObjectLayer::MouseUp(point, tool);
	}

	std::string keys;
	int32 releases = 0;

private:
	QVRect<double> fBox;
	bool fLocal;
};

class EventTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		platform_set_modifiers(0);
		qv_toolstate = &fTools;
		QVDocumentWindow::SetMaker(&EventWindow::Make);
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		fDocument = new QVLayerDocument("Doc", QVRect<int32>(0, 0, 199, 99),
			white);
		fRoot = fDocument->ViewerLayer();
		fLayer = static_cast<QVUserLayer*>(fRoot->ChildAt(0));
		fWindow = static_cast<EventWindow*>(fDocument->ViewerAt(0));
		fEvents = fWindow->EventManager();
	}

	void TearDown() override
	{
		delete fDocument;
		qv_toolstate = nullptr;
		platform_set_modifiers(0);
		DocumentTest::TearDown();
	}

	BoxObject* AddBox(QVRect<double> box, bool local = false)
	{
		BoxObject* object = new BoxObject(int32(fDocument->GetUniqueID()), box,
			local);
		fLayer->AddChild(object, true);
		object->SetObjectMode(1, true);
		return object;
	}

	// A press, the holds in order and the release, with the given tool.
	void Gesture(int32 tool, Pt from, std::initializer_list<Pt> holds, Pt to,
		uint32 clicks = 1)
	{
		fTools.SetSelectedTool(tool, false);
		fEvents->MouseDown(from, 1, clicks);
		for (const Pt& hold : holds)
			fEvents->MouseHold(hold, 1);
		fEvents->MouseUp(to);
	}

	QVUndoManager* Undo() { return fDocument->UndoManager(); }

	QVToolState fTools;
	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	QVUserLayer* fLayer = nullptr;
	EventWindow* fWindow = nullptr;
	QVEventManager* fEvents = nullptr;
};

} // namespace document_test

#endif
