// The brush stroke object: painting with the mouse, the archive and its
// replay, moves, option messages, and strokes whose brush acts on what lies
// below them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "LayerTestSupport.h"
#include "QVFiller.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVPaintLayer.h"
#include "QVUserLayer.h"

using layer_test::TestRoot;

namespace {

// Paints strokes through the same press, hold and release calls that a mouse makes, then compares
// the points a layer recorded with the pixels it stamped. Each test hangs its strokes under the
// fixture's user layer, which itself hangs under the test root. Bitmaps are read back as plain
// pixel vectors, so a replayed, moved or recomposed stroke can be checked for exact equality with
// the first one.
typedef QVPoint<double> Pt;

class PaintLayerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
	}

	// A stroke through the points with a 16-pixel brush of the mode.
	QVPaintLayer* Stroke(std::vector<Pt> points,
		qv_brush_mode mode = QV_BRUSH_COLOR)
	{
		QVPaintLayer* layer = new QVPaintLayer(nextID++, "Stroke", 0);
		// Mode and size are set before the press, so that the whole stroke is painted with them.
		layer->Brush()->SetMode(mode);
		layer->Brush()->CreatePencil(16.0);
		user->AddChild(layer, false);
		// Needs at least one point, since points[0] and back() are undefined on an empty vector.
		// The last point is both held and released, so the release comes where the stroke already
		// ends.
		layer->MouseDown(points[0], 1, 1, 0);
		for (size_t i = 1; i < points.size(); i++)
			layer->MouseHold(points[i], 1, 0);
		layer->MouseUp(points.back(), 0);
		return layer;
	}

	static std::vector<uint32> Pixels(QVBitmap* bitmap, QVRect<int32> rect)
	{
		std::vector<uint32> pixels;
		// Both edges of the rectangle are inclusive: (0, 0, 60, 60) reads 61 rows of 61 pixels.
		std::vector<uint32> row(size_t(rect.right - rect.left + 1));
		for (int32 y = rect.top; y <= rect.bottom; y++) {
			bitmap->GetLineAt(y, rect.left, rect.right, false, row.data());
			pixels.insert(pixels.end(), row.begin(), row.end());
		}
		return pixels;
	}

	TestRoot root;
	QVUserLayer* user;
	// Starts above the ids given by hand, 2 and 3, so strokes take 10, 11 and so on without a
	// clash.
	int32 nextID = 10;
};


TEST_F(PaintLayerTest, HoldsInOnePixelAddNothing)
{
	QVPaintLayer* layer = new QVPaintLayer(3, "Stroke", 0);
	layer->Brush()->CreatePencil(16.0);
	user->AddChild(layer, false);
	EXPECT_STREQ("PaintBrush", layer->Type());
	ASSERT_TRUE(layer->MouseDown(Pt(20.2, 20.7), 1, 1, 0));
	const std::vector<uint32> before = Pixels(layer->Bitmap(),
		QVRect<int32>(0, 0, 60, 60));
	// (20.2, 20.7) and (20.9, 20.1) both fall in pixel (20, 20), so neither the point list nor the
	// bitmap may change.
	EXPECT_TRUE(layer->MouseHold(Pt(20.9, 20.1), 1, 0));
	EXPECT_EQ(1u, layer->Points().size());
	EXPECT_EQ(before, Pixels(layer->Bitmap(), QVRect<int32>(0, 0, 60, 60)));
	EXPECT_TRUE(layer->MouseHold(Pt(30.5, 20.5), 1, 0));
	EXPECT_EQ(2u, layer->Points().size());
	// The recorded point keeps its fraction; only the test for a new pixel ignores it.
	EXPECT_EQ(Pt(30.5, 20.5), layer->Points()[1]);
	EXPECT_TRUE(layer->MouseUp(Pt(30.5, 20.5), 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));

	// Hits: a painted pixel, not a clear one.
	QVList<QVLayer*> hits(nullptr);
	layer->MousePoint(Pt(25, 20), &hits);
	EXPECT_EQ(1, hits.CountItems());
	hits.MakeEmpty();
	layer->MousePoint(Pt(100, 100), &hits);
	EXPECT_EQ(0, hits.CountItems());
}


TEST_F(PaintLayerTest, ArchiveReplaysTheSameStamps)
{
	QVPaintLayer* layer = Stroke({Pt(10, 10), Pt(14, 12), Pt(20, 15),
		Pt(27, 15), Pt(33, 22)});
	QVMessage archive(uint32(0));
	layer->Archive(&archive, false);
	const char* className = nullptr;
	ASSERT_TRUE(archive.FindString("Class", &className));
	EXPECT_STREQ("PaintBrush", className);
	uint32 type = 0;
	int32 count = 0;
	ASSERT_TRUE(archive.GetInfo("QVPL:Point", &type, &count));
	// One entry for the press and one for each of the four holds; the release on the last point
	// adds none.
	EXPECT_EQ(5, count);

	QVPaintLayer restored(&archive);
	EXPECT_EQ(layer->Points(), restored.Points());
	EXPECT_EQ(layer->Bitmap()->Frame(), restored.Bitmap()->Frame());
	EXPECT_EQ(Pixels(layer->Bitmap(), layer->Bitmap()->Frame()),
		Pixels(restored.Bitmap(), layer->Bitmap()->Frame()));
	EXPECT_EQ(16.0, restored.Brush()->PencilSize());
}


TEST_F(PaintLayerTest, MovesShiftBitmapByPixelsAndPointsExactly)
{
	QVPaintLayer* layer = Stroke({Pt(30, 30), Pt(40, 35), Pt(50, 38)});
	layer->ResetBoundingBox(true);
	const QVRect<int32> frame = layer->Bitmap()->Frame();
	// A copy taken before the move, to compare with the layer's points afterwards.
	const std::vector<Pt> points = layer->Points();
	Pt position, leftTop, rightTop, rightBottom, leftBottom, vector;
	double rotation = 0;
	layer->AskBoundingBox(position, leftTop, rightTop, rightBottom,
		leftBottom, vector, rotation);
	EXPECT_EQ(position, layer->Center());
	Pt moved = position + Pt(10.6, -3.2);
	layer->SuggestBoundingBox(moved, leftTop, rightTop, rightBottom,
		leftBottom, vector, rotation, true, false);
	const QVRect<int32> after = layer->Bitmap()->Frame();
	// The bitmap moves by the offset cut toward zero: 10.6 gives 10 and -3.2 gives -3, where
	// rounding would give 11 and flooring -4.
	EXPECT_EQ(frame.left + 10, after.left);
	EXPECT_EQ(frame.top - 3, after.top);
	EXPECT_EQ(frame.right + 10, after.right);
	for (size_t i = 0; i < points.size(); i++) {
		// The points keep the whole offset, so (30, 30) becomes (40.6, 26.8).
		EXPECT_DOUBLE_EQ(points[i].x + 10.6, layer->Points()[i].x);
		EXPECT_DOUBLE_EQ(points[i].y - 3.2, layer->Points()[i].y);
	}
}


TEST_F(PaintLayerTest, OptionMessagesCarryTheBrush)
{
	QVPaintLayer* layer = Stroke({Pt(10, 10), Pt(30, 10)});
	QVMessage options('gOPT');
	// The layer answers 'gOPT' by filling in the same message.
	layer->MessageReceived(&options);
	int32 what = 0;
	void* pointer = nullptr;
	ASSERT_TRUE(options.FindInt32("what", &what));
	EXPECT_EQ(1000, what);
	ASSERT_TRUE(options.FindPointer("Stroke", &pointer));
	// The message holds a bare pointer, which the test deletes itself once 'sOPT' has used it.
	qv_filler* filler = static_cast<qv_filler*>(pointer);
	EXPECT_EQ(0.0f, filler->color_coef);
	EXPECT_EQ(0.0f, filler->gradient_coef);
	EXPECT_EQ(0.0f, filler->pattern_coef);
	EXPECT_EQ(1.0f, filler->brush_coef);
	EXPECT_EQ(16.0, filler->GetBrushPointer()->PencilSize());

	// A new brush replays the stroke; a message without one keeps it.
	filler->GetBrushPointer()->CreatePencil(30.0);
	const int32 width = layer->Bitmap()->Frame().Width();
	// The same message goes back, so its "Stroke" entry now leads to the 30-pixel brush.
	options.what = 'sOPT';
	layer->MessageReceived(&options);
	EXPECT_EQ(30.0, layer->Brush()->PencilSize());
	EXPECT_GT(layer->Bitmap()->Frame().Width(), width);
	QVMessage empty('sOPT');
	layer->MessageReceived(&empty);
	EXPECT_EQ(30.0, layer->Brush()->PencilSize());
	delete filler;
}


// An erasing stroke leaves its own bitmap alone at composition and erases
// what lies below, once, however many areas are composed.
TEST_F(PaintLayerTest, EraseActsOnceOnWhatLiesBelow)
{
	QVPaintLayer* eraser = Stroke({Pt(10, 30), Pt(35, 30), Pt(60, 30)},
		QV_BRUSH_ERASE);
	const QVRect<int32> whole(0, 0, 79, 59);
	EXPECT_TRUE(eraser->Frame().Intersects(whole));
	// Composing changes the bitmap, so each case starts from a fresh, evenly coloured one.
	auto below = [&]() {
		QVBitmap* bitmap = new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
		for (int32 y = whole.top; y <= whole.bottom; y++)
			bitmap->SetPixelAt(y, 0, 80, 0xff3060c0, 0);
		return std::unique_ptr<QVBitmap>(bitmap);
	};
	std::unique_ptr<QVBitmap> once = below();
	eraser->ComposeLayer(once.get(), whole);
	EXPECT_NE(0xff3060c0u, Pixels(once.get(), QVRect<int32>(35, 30, 35, 30))[0]);
	// 25 rows above the stroke, out of reach of a 16-pixel brush.
	EXPECT_EQ(0xff3060c0u, Pixels(once.get(), QVRect<int32>(35, 5, 35, 5))[0]);

	std::unique_ptr<QVBitmap> again = below();
	eraser->ComposeLayer(again.get(), whole);
	// Every composition stamps alike.
	EXPECT_EQ(Pixels(once.get(), whole), Pixels(again.get(), whole));
	std::unique_ptr<QVBitmap> twice = below();
	// The areas meet between columns 39 and 40 without overlap, and the stroke, from 10 to 60,
	// crosses that seam. Stamps not clipped to their area would erase twice there and differ from
	// the single pass.
	eraser->ComposeLayer(twice.get(), QVRect<int32>(0, 0, 39, 59));
	eraser->ComposeLayer(twice.get(), QVRect<int32>(40, 0, 79, 59));
	EXPECT_EQ(Pixels(once.get(), whole), Pixels(twice.get(), whole));
}

}	// namespace
