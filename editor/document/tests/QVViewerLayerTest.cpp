// The root viewer layer: view numbers, invalidation batches with their
// notices, composition bottom first and the neutral answers for views that
// do not exist.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DocumentFixture.h"
#include "QVLayerDocument.h"
#include "QVRaster.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "QVObjectLayer.h"
#include "QVToolState.h"

using namespace document_test;

namespace {

// Exercises the root viewer layer, either a bare one on the stack or the one inside a 40 by 30
// document. The fixture builds the document and borrows pointers to its root and to view 0's
// window, which are valid until TearDown deletes the document. A typical test adds layers, clears
// the counters and records, invalidates some area, and then compares composed pixels, refreshed
// rectangles and the messages that reached fDispatcher. Tests that need a tool point the global
// qv_toolstate at a local object and set it back to null as their last statement.
class ViewerLayerTest : public DocumentTest {
protected:
	void SetUp() override
	{
		// The base fixture goes up before the document and comes down after it, so the document
		// lives entirely within it.
		DocumentTest::SetUp();
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		// Edges are inclusive: 0..39 by 0..29 is 40 by 30 pixels.
		fDocument = new QVLayerDocument("Doc", QVRect<int32>(0, 0, 39, 29),
			white);
		fRoot = fDocument->ViewerLayer();
		// The cast is unchecked, so view 0's window must really be a RecordingWindow.
		fWindow = static_cast<RecordingWindow*>(fDocument->ViewerAt(0));
	}

	void TearDown() override
	{
		delete fDocument;
		DocumentTest::TearDown();
	}

	uint32 PixelAt(int32 x, int32 y, int32 viewer = 0)
	{
		// Reads a span of one pixel, x being both its first and last column. It goes through
		// Bitmap(), so with an 8-bit display mode set it would read the palette bitmap.
		uint32 pixel = 0;
		fRoot->Bitmap(viewer)->GetLineAt(y, x, x, false, &pixel);
		return pixel;
	}

	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	RecordingWindow* fWindow = nullptr;
};


TEST_F(ViewerLayerTest, ViewerNumbersReuseTheLowestFreeOne)
{
	QVViewerLayer root(nullptr, 0, nullptr);
	for (int32 i = 0; i < 8; i++)
		EXPECT_EQ(root.CreateViewer(), i);
	// All eight numbers 0..7 are taken, so a ninth view is refused with -1 and the count stays at
	// 8.
	EXPECT_EQ(root.CreateViewer(), -1);
	EXPECT_EQ(root.CountViewer(), 8);
	EXPECT_TRUE(root.DeleteViewer(3));
	EXPECT_FALSE(root.DeleteViewer(3));
	// Deleting 3 left the only gap, and the next view fills it instead of getting a new number.
	EXPECT_EQ(root.CreateViewer(), 3);

	// Numbers outside 0..7 get neutral answers.
	for (int32 viewer : {-1, 8, 100}) {
		EXPECT_FALSE(root.DeleteViewer(viewer));
		EXPECT_EQ(root.Bitmap(viewer), nullptr);
		EXPECT_EQ(root.ExportBitmap(viewer), nullptr);
		EXPECT_EQ(root.ExportRaster(viewer), nullptr);
		EXPECT_EQ(root.Window(viewer), nullptr);
	}
	EXPECT_EQ(root.PreviousFrame(), -1);
	EXPECT_TRUE(root.InheritsFrom("QVViewerLayer"));
	EXPECT_FALSE(root.InheritsFrom(nullptr));
	EXPECT_EQ(root.TopParent(), &root);
}


TEST_F(ViewerLayerTest, NestedBatchesComposeOnceWithOneBusyPair)
{
	FillLayer* layer = new FillLayer(50, QVRect<int32>(0, 0, 9, 9), 0xFF0000FF);
	fRoot->AddChild(layer, false);
	// Cleared after AddChild, so that whatever adding the layer set off is not counted below.
	layer->composed = 0;
	fWindow->refreshed.clear();
	fDispatcher.toolBar.starts = fDispatcher.toolBar.stops = 0;

	fRoot->BeginInvalidate();
	fRoot->BeginInvalidate();
	fRoot->InvalidateLayer(QVRect<int32>(0, 0, 9, 9), false, nullptr);
	// The two areas do not touch. The batch joins them into one bounding rectangle, 0..9 with
	// 20..29 giving 0..29, so the gap between them is refreshed too.
	fRoot->InvalidateLayer(QVRect<int32>(20, 20, 29, 29), false, nullptr);
	fRoot->EndInvalidate();
	// The inner end only takes the level from 2 to 1; composing and refreshing wait for the
	// outermost end.
	EXPECT_EQ(layer->composed, 0);
	EXPECT_TRUE(fWindow->refreshed.empty());
	fRoot->EndInvalidate();
	EXPECT_EQ(layer->composed, 1);
	ASSERT_EQ(fWindow->refreshed.size(), 1u);
	EXPECT_EQ(fWindow->refreshed[0], QVRect<int32>(0, 0, 29, 29));
	EXPECT_EQ(fDispatcher.toolBar.starts, 1);
	EXPECT_EQ(fDispatcher.toolBar.stops, 1);
	EXPECT_EQ(PixelAt(5, 5), 0xFF0000FFu);
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);

	// Outside a batch: composed at once, 'dBUO' alone.
	fRoot->InvalidateLayer(QVRect<int32>(0, 0, 3, 3), false, nullptr);
	EXPECT_EQ(layer->composed, 2);
	EXPECT_EQ(fDispatcher.toolBar.starts, 1);
	EXPECT_EQ(fDispatcher.toolBar.stops, 2);

	// An unmatched end behaves as an outermost one and stays at level 0.
	fRoot->EndInvalidate();
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);
}


TEST_F(ViewerLayerTest, SelectionAloneRefreshesWithoutComposing)
{
	FillLayer* layer = new FillLayer(50, QVRect<int32>(0, 0, 9, 9), 0xFF0000FF);
	fRoot->AddChild(layer, false);
	layer->composed = 0;
	fWindow->refreshed.clear();
	fRoot->BeginInvalidate();
	// A selection change only asks the window to redraw, so the layer's compose count must stay at
	// 0 while the rectangle still arrives.
	fRoot->InvalidateSelection(QVRect<int32>(2, 2, 4, 4), false, nullptr);
	fRoot->EndInvalidate();
	EXPECT_EQ(layer->composed, 0);
	ASSERT_EQ(fWindow->refreshed.size(), 1u);
	EXPECT_EQ(fWindow->refreshed[0], QVRect<int32>(2, 2, 4, 4));
}


TEST_F(ViewerLayerTest, LayersComposeBottomFirstInEveryView)
{
	// Adds view 1 beside view 0; the loop below expects the same pixels in both.
	ASSERT_TRUE(fDocument->CreateViewer(true));
	fRoot->AddChild(new FillLayer(60, QVRect<int32>(0, 0, 9, 9), 0xFF0000FF),
		false);
	fRoot->AddChild(new FillLayer(61, QVRect<int32>(5, 5, 14, 14), 0xFF00FF00),
		false);
	fRoot->InvalidateLayer(QVRect<int32>(0, 0, 19, 19), true, nullptr);
	for (int32 viewer : {0, 1}) {
		// (2,2) lies only in the first square. (7,7) lies in both, 0..9 and 5..14, and shows the
		// layer added later. (17,17) was invalidated but no layer covers it, so it stays 0: the
		// document's white is not part of this bitmap.
		EXPECT_EQ(PixelAt(2, 2, viewer), 0xFF0000FFu);
		EXPECT_EQ(PixelAt(7, 7, viewer), 0xFF00FF00u);
		EXPECT_EQ(PixelAt(17, 17, viewer), 0u);
	}

	// The caller owns the exported raster. It has the size of the document, not of the 20 by 20
	// area invalidated above.
	QVRaster* raster = fRoot->ExportRaster(1);
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(raster->Width(), 40);
	EXPECT_EQ(raster->Height(), 30);
	delete raster;
}


TEST_F(ViewerLayerTest, ObjectModeNoticesNameEveryRecordedChange)
{
	// No object of the tree: nothing is reported; a null object neither.
	fDispatcher.inspector.record = Record();
	// The record was emptied just before, so a size of 0 means this call sent nothing.
	fRoot->SendObjectModeNotification(nullptr);
	EXPECT_EQ(fDispatcher.inspector.record.whats.size(), 0u);

	// A batch without mode changes sends no 'oMDI'.
	fRoot->BeginInvalidate();
	fRoot->EndInvalidate();
	EXPECT_EQ(fDispatcher.inspector.record.Count(3), 0);
}

} // namespace

namespace {

TEST_F(ViewerLayerTest, EightBitDisplayShowsThePaletteBitmap)
{
	fRoot->AddChild(new FillLayer(70, QVRect<int32>(0, 0, 9, 9), 0xFF123456),
		false);
	fRoot->InvalidateLayer(QVRect<int32>(0, 0, 9, 9), false, nullptr);
	// -1 stands for no 8-bit mode; a view number out of range gives the same answer.
	EXPECT_EQ(fRoot->Get8BitDisplayMode(0), -1);
	EXPECT_EQ(fRoot->Get8BitDisplayMode(9), -1);
	QVBitmap* draw = fRoot->Bitmap(0);
	fRoot->Set8BitDisplayMode(0, 2, true);
	EXPECT_EQ(fRoot->Get8BitDisplayMode(0), 2);
	QVBitmap* palette = fRoot->Bitmap(0);
	EXPECT_NE(palette, draw);
	uint32 reduced = 0;
	palette->GetLineAt(5, 5, 5, false, &reduced);
	// Only the top byte is checked, since reducing to a palette may change the colour itself.
	EXPECT_EQ(reduced >> 24, 0xFFu);

	// Passing -1 reaches view 0 as well. The palette bitmap is set aside, not discarded: leaving
	// the mode brings back the same pointer.
	fRoot->EnterNoDitheringMode(-1);
	EXPECT_EQ(fRoot->Bitmap(0), draw);
	fRoot->ExitNoDitheringMode(-1);
	EXPECT_EQ(fRoot->Bitmap(0), palette);
	// A mode out of range is ignored and the old one, 2, stays; -1 is accepted and switches back
	// to the drawing bitmap.
	fRoot->Set8BitDisplayMode(0, 1000, false);
	EXPECT_EQ(fRoot->Get8BitDisplayMode(0), 2);
	fRoot->Set8BitDisplayMode(0, -1, false);
	EXPECT_EQ(fRoot->Get8BitDisplayMode(0), -1);
	EXPECT_EQ(fRoot->Bitmap(0), draw);
}

} // namespace

namespace {

TEST_F(ViewerLayerTest, ModeChangesInABatchAreListedInOrder)
{
	QVToolState tools;
	qv_toolstate = &tools;
	tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	QVObjectLayer* object = tools.InstantiateLayerForTool(40, "Shape");
	fRoot->ChildAt(0)->AddChild(object, true);
	// Emptied after AddChild, so that only the notices of the batch are counted.
	fDispatcher.inspector.record = Record();

	fRoot->BeginInvalidate();
	object->SetObjectMode(8, false);
	// SetObjectMode has already recorded the object once. This call records it again, and the
	// batch keeps both entries: one message with the same pointer at index 0 and 1.
	fRoot->SendObjectModeNotification(object);
	fRoot->EndInvalidate();
	ASSERT_EQ(fDispatcher.inspector.record.Count(3), 1);
	// Refers into the record, so it must not be used once the record is replaced further down.
	const QVMessage& modes = fDispatcher.inspector.record.messages.back();
	void* first = nullptr;
	void* second = nullptr;
	EXPECT_TRUE(modes.FindPointer("QVObjectLayer", 0, &first));
	EXPECT_TRUE(modes.FindPointer("QVObjectLayer", 1, &second));
	EXPECT_EQ(first, object);
	EXPECT_EQ(second, object);
	// The selected object reaches the Objects panel.
	EXPECT_GE(fDispatcher.objects.record.Count('oMDI'), 1);

	// Outside a batch an idle object still gives a notice without pointer.
	object->SetObjectMode(1, false);
	fDispatcher.inspector.record = Record();
	fRoot->SendObjectModeNotification(object);
	ASSERT_EQ(fDispatcher.inspector.record.Count(3), 1);
	EXPECT_FALSE(fDispatcher.inspector.record.messages.back().HasPointer(
		"QVObjectLayer"));

	// Frames: none before the first switch, then the one switched to.
	EXPECT_EQ(fRoot->PreviousFrame(), -1);
	fRoot->SwitchToFrame(3);
	EXPECT_EQ(fRoot->PreviousFrame(), 3);
	qv_toolstate = nullptr;
}

} // namespace

namespace {

TEST_F(ViewerLayerTest, SelectionFrameJoinsTheSelectedObjects)
{
	// With left beyond right this rectangle is empty, the answer when nothing is selected.
	EXPECT_EQ(fRoot->SelectionFrame(0), QVRect<int32>(1, 1, -1, -1));
	QVToolState tools;
	qv_toolstate = &tools;
	tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	QVUserLayer* user = static_cast<QVUserLayer*>(fRoot->ChildAt(0));
	fRoot->SetCurrentUserLayer(user);
	std::vector<QVObjectLayer*> objects;
	for (int32 i = 0; i < 3; i++) {
		QVObjectLayer* object = tools.InstantiateLayerForTool(60 + i, "Shape");
		user->AddChild(object, true);
		// Each object is drawn by a drag of 20 by 20, shifted by (40, 10) per step: object 2 runs
		// from (80, 20) to (100, 40), beyond the 40 pixel wide canvas.
		object->MouseDown(QVPoint<double>(i * 40, i * 10), 1, 1, 0);
		object->MouseHold(QVPoint<double>(i * 40 + 10, i * 10 + 10), 1, 0);
		object->MouseUp(QVPoint<double>(i * 40 + 20, i * 10 + 20), 0);
		// Puts the object back to idle after drawing, so that the next check starts with nothing
		// selected.
		object->SetObjectMode(1, true);
		objects.push_back(object);
	}
	EXPECT_EQ(fRoot->SelectionFrame(0), QVRect<int32>(1, 1, -1, -1));
	// Selection is kept per view, so the root is told which view the following mode changes belong
	// to.
	fRoot->SetViewerID(0);
	objects[0]->SetObjectMode(8, false);
	objects[2]->SetObjectMode(8, false);
	QVRect<int32> expected = objects[0]->RealFrame() | objects[2]->RealFrame();
	EXPECT_EQ(fRoot->SelectionFrame(0), expected);
	// Another view has its own selection.
	EXPECT_EQ(fRoot->SelectionFrame(1), QVRect<int32>(1, 1, -1, -1));

	// The exported bitmap is a separate object owned by the caller, unlike the one Bitmap() lends
	// out.
	std::unique_ptr<QVBitmap> copy(fRoot->ExportBitmap(0));
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy.get(), fRoot->Bitmap(0));
	qv_toolstate = nullptr;
}

} // namespace
