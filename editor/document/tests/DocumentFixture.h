// What the document tests share: a running application on the headless
// display with scripted alerts, recording stand-ins for the document
// windows, the dispatcher, the panels and the tool bar, and a paint layer
// that fills one rectangle.
#ifndef VELLUMIX_DOCUMENT_TESTS_DOCUMENT_FIXTURE_H
#define VELLUMIX_DOCUMENT_TESTS_DOCUMENT_FIXTURE_H

#include <string>
#include <vector>

#include "AlertScript.h"
#include "PlatformTest.h"
#include "QVBitmap.h"
#include "QVDocumentWindow.h"
#include "QVLayer.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVPreferences.h"
#include "QVToolState.h"

namespace document_test {

struct Record {
	std::vector<uint32> whats;
	std::vector<QVMessage> messages;

	void Add(QVMessage* message)
	{
		whats.push_back(message->what);
		messages.push_back(QVMessage(*message));
	}
	int32 Count(uint32 what) const
	{
		int32 count = 0;
		for (uint32 code : whats)
			count += code == what ? 1 : 0;
		return count;
	}
};

class RecordingPanel : public QVPanelWindow {
public:
	void MessageReceived(QVMessage* message) override { record.Add(message); }
	Record record;
};

class RecordingToolBar : public QVToolBar {
public:
	void Start() override { starts++; }
	void Stop() override { stops++; }
	int32 starts = 0;
	int32 stops = 0;
};

class RecordingDispatcher : public QVDispatcher {
public:
	void PostMessage(QVMessage* message) override { posted.Add(message); }
	QVPanelWindow* LayerPanel() override { return &layers; }
	QVPanelWindow* ObjectPanel() override { return &objects; }
	QVPanelWindow* FillerPanel() override { return &inspector; }
	QVToolBar* ToolBar() override { return &toolBar; }

	Record posted;
	RecordingPanel layers;
	RecordingPanel objects;
	RecordingPanel inspector;
	RecordingToolBar toolBar;
};

// A window that records its refreshes and how it was closed.
class RecordingWindow : public QVDocumentWindow {
public:
	RecordingWindow(QVDocument* document, QVRect<int32> frame, int32 viewer)
		: QVDocumentWindow(document, frame, viewer)
	{
		sLive++;
	}
	~RecordingWindow() override { sLive--; }

	void InvalidateRect(QVRect<int32> area) override
		{ refreshed.push_back(area); }
	void PrepareToQuit(bool quitting) override
		{ prepared.push_back(quitting); }

	static QVDocumentWindow* Make(QVDocument* document, QVRect<int32> frame,
		int32 viewer)
	{
		return new RecordingWindow(document, frame, viewer);
	}

	std::vector<QVRect<int32>> refreshed;
	std::vector<bool> prepared;
	static int32 sLive;
};

inline int32 RecordingWindow::sLive = 0;

// A layer that fills one rectangle with one colour.
class FillLayer : public QVLayer {
public:
	FillLayer(uint32 id, QVRect<int32> rect, uint32 color)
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

	int32 composed = 0;

private:
	QVRect<int32> fRect;
	uint32 fColor;
};

class DocumentTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		delete qv_preferences;
		qv_preferences = new QVPreferences();
		qv_dispatcher = &fDispatcher;
		QVDocumentWindow::SetMaker(&RecordingWindow::Make);
	}

	void TearDown() override
	{
		QVDocumentWindow::SetMaker(nullptr);
		qv_dispatcher = nullptr;
		delete qv_preferences;
		qv_preferences = nullptr;
		PlatformTest::TearDown();
	}

	// A new document "Doc" of `frame` on white, with `tools` as the
	// current tool set.
	static QVLayerDocument* WhiteDocument(QVRect<int32> frame,
		QVToolState* tools)
	{
		qv_toolstate = tools;
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		return new QVLayerDocument("Doc", frame, white);
	}

	RecordingDispatcher fDispatcher;
	AlertScript fScript;
};

} // namespace document_test

#endif
