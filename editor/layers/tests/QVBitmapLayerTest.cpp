// The image object: moves without resampling, turns in whole degrees,
// animations and their envelope, option messages, the archive and the older
// archive forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "LayerTestSupport.h"
#include "QVBitmapLayer.h"
#include "QVEnvelopDouble.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterIO.h"
#include "QVUserLayer.h"

using layer_test::TestRoot;

namespace {

typedef QVPoint<double> Pt;

// QVRect includes its right and bottom edges, so 40 by 30 pixels need the rectangle 0, 0, 39, 29.
// The caller gets a new raster, which the fixture hands on to a layer.
QVRaster*
filled_raster(int32 width, int32 height, uint32 color)
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, width - 1,
		height - 1), nullptr, QV_RGBA_COLOR_SPACE);
	for (int32 y = 0; y < height; y++) {
		// The row start is found in bytes through BytesPerRow(), because a row may take more room
		// than width times four bytes.
		uint32* row = reinterpret_cast<uint32*>(
			static_cast<uint8*>(raster->Bits()) + y * raster->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			row[x] = color;
	}
	return raster;
}

// Reads a run of one pixel. The result starts at 0, so a read that writes nothing looks the same
// as a transparent pixel; the check of an empty composition relies on that.
uint32
pixel_of(QVBitmap* bitmap, int32 x, int32 y)
{
	uint32 pixel = 0;
	bitmap->GetLineAt(y, x, x, false, &pixel);
	return pixel;
}

// Five different opaque colours, so that a single pixel tells which raster of an animation is on
// show.
const uint32 kColors[] = {0xff102030, 0xff405060, 0xff708090, 0xffa0b0c0,
	0xffd0e0f0};

// The user layer is added to the root, whose destructor removes and deletes its children, so the
// tests delete no layer they add to the tree.
class BitmapLayerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
	}

	// At the default place the 40 by 30 image covers 10..49 across and 10..39 down.
	QVBitmapLayer* Still(QVPoint<int32> where = QVPoint<int32>(10, 10))
	{
		QVBitmapLayer* layer = new QVBitmapLayer(nextID++,
			filled_raster(40, 30, kColors[0]), "Image", where);
		user->AddChild(layer, false);
		return layer;
	}

	// Frame i gets colour i % 5, so colours tell frames apart only up to five frames. At (5, 5)
	// each frame covers 5..24 across and 5..14 down.
	QVBitmapLayer* Animation(int32 count)
	{
		QVRasterList* frames = new QVRasterList(nullptr, 32);
		for (int32 i = 0; i < count; i++)
			frames->AddItem(filled_raster(20, 10, kColors[i % 5]));
		QVBitmapLayer* layer = new QVBitmapLayer(nextID++, frames, "Movie",
			QVPoint<int32>(5, 5));
		user->AddChild(layer, false);
		return layer;
	}

	// The corners are offsets from the position, which is the centre: an image over 10..49 has its
	// centre at 29.5 and its left edge at -19.5.
	struct Box {
		Pt position, leftTop, rightTop, rightBottom, leftBottom, vector;
		double rotation = 0;
	};

	static Box Ask(QVBitmapLayer* layer)
	{
		Box box;
		layer->AskBoundingBox(box.position, box.leftTop, box.rightTop,
			box.rightBottom, box.leftBottom, box.vector, box.rotation);
		return box;
	}

	// The box is passed by reference and not const because the layer writes back what it accepted;
	// the turn test reads the corrected rotation from it.
	static void Suggest(QVBitmapLayer* layer, Box& box, bool redraw = false,
		bool frameSwitch = false)
	{
		layer->SuggestBoundingBox(box.position, box.leftTop, box.rightTop,
			box.rightBottom, box.leftBottom, box.vector, box.rotation, redraw,
			frameSwitch);
	}

	TestRoot root;
	QVUserLayer* user;
	int32 nextID = 10;
};


TEST_F(BitmapLayerTest, PureMoveResamplesNothing)
{
	QVBitmapLayer* layer = Still();
	EXPECT_STREQ("Bitmap", layer->Type());
	EXPECT_TRUE(layer->IsValid());
	EXPECT_EQ(QVRect<int32>(10, 10, 49, 39), layer->Bitmap()->Frame());
	Box box = Ask(layer);
	EXPECT_EQ(Pt(29.5, 24.5), box.position);
	EXPECT_EQ(Pt(-19.5, -14.5), box.leftTop);
	// Rotation and vector are set to the values the layer already holds, so that the position is
	// the only difference and nothing calls for resampling.
	box.rotation = layer->OldRotation();
	box.vector = layer->OldRotationVector();
	// The left top corner goes from (10, 10) to (17.25, 5.5), and the frame is expected at the
	// whole pixel (17, 5) with its size kept.
	box.position = box.position + Pt(7.25, -4.5);
	Suggest(layer, box);
	EXPECT_EQ(0, layer->ResampleCount());
	EXPECT_EQ(QVRect<int32>(17, 5, 56, 34), layer->Bitmap()->Frame());
	EXPECT_EQ(kColors[0], pixel_of(layer->Bitmap(), 17, 5));
	EXPECT_EQ(kColors[0], pixel_of(layer->Bitmap(), 56, 34));
}


TEST_F(BitmapLayerTest, TurnsAreWholeDegrees)
{
	// The cases tell rounding from cutting off: 0.7 and -0.6 would both become 0 if the fraction
	// were dropped. 44.5 shows a half going up.
	const struct {
		double degrees, stored;
	} cases[] = {{0.7, 1.0}, {0.4, 0.0}, {-0.6, -1.0}, {44.5, 45.0}};
	for (const auto& test : cases) {
		// Each case takes a fresh layer, so no earlier turn adds to the next.
		QVBitmapLayer* layer = Still();
		Box box = Ask(layer);
		box.rotation = test.degrees * M_PI / 180.0;
		Suggest(layer, box, true);
		EXPECT_NEAR(test.stored * M_PI / 180.0, box.rotation, 1e-12)
			<< test.degrees;
	}
	// Another size resamples, once.
	QVBitmapLayer* layer = Still();
	Box box = Ask(layer);
	// Only the right bottom corner moves, so 40 by 30 becomes 60 by 40 and the left top stays at
	// (10, 10).
	box.rightBottom = box.rightBottom + Pt(20, 10);
	Suggest(layer, box, true);
	EXPECT_EQ(1, layer->ResampleCount());
	EXPECT_EQ(QVRect<int32>(10, 10, 69, 49), layer->Bitmap()->Frame());
}


TEST_F(BitmapLayerTest, AnimationsPlayOneRasterPerFrame)
{
	// The envelope of a new animation starts at the manager's current frame, so the expected
	// values are counted from here.
	const int32 frame = root.Manager()->CurrentFrame();
	QVBitmapLayer* layer = Animation(5);
	ASSERT_TRUE(layer->IsAnimation());
	QVEnvelopInt32* envelope = layer->AnimationEnvelop();
	// Two key frames are enough for five rasters: the values between them climb by one per frame,
	// from 0 to 4.
	EXPECT_EQ(2, envelope->CountKeyFrames());
	for (int32 i = 0; i < 5; i++)
		EXPECT_EQ(i, envelope->Value(frame + i)) << i;
	EXPECT_EQ(4, envelope->Value(frame + 4));

	// A frame switch shows the raster of the envelope's index.
	QVList<QVRaster*> rasters = layer->RasterList();
	EXPECT_EQ(5, rasters.CountItems());
	// Moving the envelope alone is not what the test relies on; the following Suggest() with
	// frameSwitch set makes the layer pick its raster, with the box unchanged.
	envelope->SetCurrentFrame(frame + 3);
	Box box = Ask(layer);
	Suggest(layer, box, false, true);
	EXPECT_EQ(rasters.ItemAt(3), layer->CurrentRaster());
	EXPECT_EQ(kColors[3], pixel_of(layer->Bitmap(), 5, 5));
	EXPECT_EQ(0, layer->ResampleCount());

	// An index outside the list shows nothing and composes nothing.
	envelope->SetValue(9, frame + 3);
	Suggest(layer, box, false, true);
	EXPECT_EQ(nullptr, layer->CurrentRaster());
	EXPECT_FALSE(layer->Bitmap()->Frame().IsValid());
	QVBitmap target(nullptr, QV_RGBA_COLOR_SPACE);
	layer->ComposeLayer(&target, QVRect<int32>(0, 0, 40, 40));
	// (6, 6) lies inside the area the movie covers when it shows a raster, so 0 here means that
	// nothing was painted.
	EXPECT_EQ(0u, pixel_of(&target, 6, 6));
}


TEST_F(BitmapLayerTest, OptionMessages)
{
	QVBitmapLayer* still = Still();
	// The layer answers a 'gOPT' message by adding its fields to that same message.
	QVMessage options('gOPT');
	still->MessageReceived(&options);
	int32 what = 0;
	int32 count = 0;
	bool interpolation = false;
	ASSERT_TRUE(options.FindInt32("what", &what));
	ASSERT_TRUE(options.FindInt32("_count_images", &count));
	ASSERT_TRUE(options.FindBool("_interpolation", &interpolation));
	EXPECT_EQ(3000, what);
	EXPECT_EQ(1, count);
	EXPECT_TRUE(interpolation);

	// "what" selects the addressee: a 'sOPT' carrying 2000 is ignored, and one carrying 3000, the
	// number the layer reported, is applied.
	QVMessage other('sOPT');
	other.AddInt32("what", 2000);
	other.AddBool("_interpolation", false);
	still->MessageReceived(&other);
	EXPECT_TRUE(still->Interpolation());
	QVMessage mine('sOPT');
	mine.AddInt32("what", 3000);
	mine.AddBool("_interpolation", false);
	still->MessageReceived(&mine);
	EXPECT_FALSE(still->Interpolation());

	QVMessage frames('gOPT');
	Animation(4)->MessageReceived(&frames);
	// The count still holds 1 from the still image, so a missing field would fail the next check.
	frames.FindInt32("_count_images", &count);
	EXPECT_EQ(4, count);
}


TEST_F(BitmapLayerTest, ArchivesRoundTrip)
{
	QVBitmapLayer* still = Still(QVPoint<int32>(3, 4));
	QVMessage archive(uint32(0));
	still->Archive(&archive, false);
	const char* className = nullptr;
	ASSERT_TRUE(archive.FindString("Class", &className));
	EXPECT_STREQ("QVBitmapLayer", className);
	QVBitmapLayer restored(&archive);
	ASSERT_TRUE(restored.IsValid());
	EXPECT_FALSE(restored.IsAnimation());
	EXPECT_EQ(QVRect<int32>(3, 4, 42, 33), restored.Bitmap()->Frame());
	EXPECT_EQ(kColors[0], pixel_of(restored.Bitmap(), 20, 20));

	// A frame beyond any picture size shows the raster as it is.
	archive.ReplaceRect("QVBL:Frame", QVRect<int32>(-2000000000, 0,
		2000000000, 100000));
	// That frame is 4000000001 pixels wide, more than an int32 can hold. The layer must fall back
	// to the raster's own size and place without resampling.
	QVBitmapLayer huge(&archive);
	EXPECT_EQ(0, huge.ResampleCount());
	EXPECT_EQ(QVRect<int32>(3, 4, 42, 33), huge.Bitmap()->Frame());

	QVBitmapLayer* movie = Animation(5);
	QVMessage animArchive(uint32(0));
	movie->Archive(&animArchive, false);
	QVBitmapLayer restoredMovie(&animArchive);
	ASSERT_TRUE(restoredMovie.IsAnimation());
	QVList<QVRaster*> rasters = restoredMovie.RasterList();
	ASSERT_EQ(5, rasters.CountItems());
	for (int32 i = 0; i < 5; i++) {
		ASSERT_NE(nullptr, rasters.ItemAt(i));
		// Each raster has one colour throughout, so its first pixel identifies it and shows that
		// the order was kept.
		EXPECT_EQ(kColors[i], *static_cast<uint32*>(rasters.ItemAt(i)->Bits()));
	}
	EXPECT_EQ(2, restoredMovie.AnimationEnvelop()->CountKeyFrames());
}


// Older archives: raw rasters and an envelope running from 0 to 1.
class OlderArchiveTest : public BitmapLayerTest {
protected:
	// An archive of the object part alone, with the raw items given.
	QVMessage Older(int32 width, int32 height,
		std::vector<std::vector<uint32> > items)
	{
		QVMessage archive(uint32(0));
		QVBitmapLayer base;
		// The qualified call bypasses the override in QVBitmapLayer, so the archive holds none of
		// the newer raster items.
		base.QVObjectLayer::Archive(&archive, false);
		archive.AddInt32("QVBL:Width", width);
		archive.AddInt32("QVBL:Height", height);
		for (const auto& item : items) {
			// All rasters go under one name, so their order in the message is their index in the
			// animation. The size is in bytes, four to a pixel.
			archive.AddData("QVBL:Raster", 'RAWT', item.data(),
				int32(item.size() * 4));
		}
		return archive;
	}
};


TEST_F(OlderArchiveTest, RawRastersOfTheRightSizeOnly)
{
	QVMessage good = Older(4, 3, {std::vector<uint32>(12, kColors[2])});
	QVBitmapLayer still(&good);
	ASSERT_TRUE(still.IsValid());
	EXPECT_EQ(QVRect<int32>(0, 0, 3, 2), still.CurrentRaster()->Frame());
	EXPECT_EQ(kColors[2], pixel_of(still.Bitmap(), 3, 2));

	// A 4 by 3 raster needs exactly 12 words, so 11 and 13 are refused. -4 times -3 also gives 12,
	// so the sign has to be checked by itself. 65536 times 65536 is 2^32, which wraps to 0 in 32
	// bits, and 2147483647 times 2 does not fit an int32 either.
	const struct {
		int32 width, height;
		size_t words;
	} bad[] = {{4, 3, 11}, {4, 3, 13}, {0, 3, 0}, {4, 0, 0}, {-4, -3, 12},
		{65536, 65536, 4}, {2147483647, 2, 4}};
	for (const auto& test : bad) {
		QVMessage archive = Older(test.width, test.height,
			{std::vector<uint32>(test.words, kColors[1])});
		QVBitmapLayer layer(&archive);
		EXPECT_FALSE(layer.IsValid()) << test.width << " x " << test.height;
		EXPECT_EQ(nullptr, layer.CurrentRaster());
	}
	// Valid dimensions without any raster item must not make a valid layer.
	QVMessage missing = Older(4, 3, {});
	EXPECT_FALSE(QVBitmapLayer(&missing).IsValid());
}


TEST_F(OlderArchiveTest, RealValuedAnimationPicksTheNearestIndex)
{
	QVMessage archive = Older(2, 2, {std::vector<uint32>(4, kColors[0]),
		std::vector<uint32>(4, kColors[1]), std::vector<uint32>(4, kColors[2]),
		std::vector<uint32>(4, kColors[3])});
	QVEnvelopDouble older(uint32(10), "Animation");
	// Older envelopes hold a fraction of the animation. Half way through the indices 0 to 3 is
	// 1.5, and the expected index is 2.
	older.SetValue(0.5, 1);
	QVMessage envelope(uint32(0));
	older.Archive(&envelope);
	archive.AddMessage("QVBL:Animation", &envelope);

	QVBitmapLayer layer(&archive);
	ASSERT_TRUE(layer.IsAnimation());
	EXPECT_EQ(4, layer.RasterList().CountItems());
	EXPECT_EQ(2, layer.AnimationEnvelop()->Value(1));
	// No frame switch has been suggested here: the constructor itself must have chosen the raster.
	EXPECT_EQ(layer.RasterList().ItemAt(2), layer.CurrentRaster());
	EXPECT_EQ(kColors[2], pixel_of(layer.Bitmap(), 1, 1));
}

}	// namespace
