// Crop of an image object to the selection mask: exact pixels of a fully
// selected part, faded alpha, kept colour under an empty mask, no overlap,
// every frame of an animation, and Undo and Redo of a crop giving back the
// layer tree as it was before and after, still image or animation.
#include <gtest/gtest.h>

#include <memory>

#include "DocumentFixture.h"
#include "QVBitmapLayer.h"
#include "QVCropToSelection.h"
#include "QVLayerDocument.h"
#include "QVRaster.h"
#include "QVRasterIO.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "TreeArchive.h"

using namespace document_test;

namespace {

// Each pixel carries its own origin: the seed in red, x in green, y in blue, all opaque. A pixel
// that moved is then told from one that stayed. With seed 1, (5, 2) is 0xFF010502; x and y must
// stay below 256 to keep to their bytes.
QVRaster*
Picture(int32 width, int32 height, uint32 seed)
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, width - 1,
		height - 1));
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(
			raster->Bits()) + y * raster->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			row[x] = 0xFF000000u | (seed << 16) | uint32(x << 8) | uint32(y);
	}
	return raster;
}


// Takes canvas coordinates and subtracts the raster's left and top, so the same point can be asked
// for before and after a crop. It checks no bounds: the point must lie in the frame.
uint32
At(QVRaster* raster, int32 x, int32 y)
{
	QVRect<int32> frame = raster->Frame();
	return reinterpret_cast<const uint32*>(static_cast<const uint8*>(
		raster->Bits()) + (y - frame.top) * raster->BytesPerRow())[x - frame.left];
}


class CropTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		fDocument = WhiteDocument(QVRect<int32>(0, 0, 99, 99), &fTools);
		fRoot = fDocument->ViewerLayer();
		fUser = fRoot->ChildAt(0);
	}

	void TearDown() override
	{
		delete fDocument;
		qv_toolstate = nullptr;
		DocumentTest::TearDown();
	}

	// Makes a selection of the rectangle, then overwrites each row so that its pixels hold exactly
	// the given value and coverage. The caller owns the bitmap.
	QVBitmap* Mask(QVRect<int32> rect, uint32 pixel)
	{
		QVBitmap* mask = fRoot->CreateRectangleSelection(rect);
		std::vector<uint32> row(size_t(rect.right - rect.left + 1), pixel);
		for (int32 y = rect.top; y <= rect.bottom; y++)
			mask->SetLineAt(row.data(), y, rect.left, rect.right);
		return mask;
	}

	QVToolState fTools;
	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	QVLayer* fUser = nullptr;
};


TEST_F(CropTest, FullySelectedPartKeepsItsExactPixels)
{
	QVBitmapLayer* image = new QVBitmapLayer(int32(fDocument->GetUniqueID()),
		Picture(20, 10, 1), "Photo", QVPoint<int32>(10, 10));
	fUser->AddChild(image, true);
	// A second raster from the same seed, since the one given to the layer gets cropped. Its frame
	// starts at 0, 0, hence the - 10 further down.
	std::unique_ptr<QVRaster> original(Picture(20, 10, 1));
	std::unique_ptr<QVBitmap> mask(Mask(QVRect<int32>(15, 12, 40, 40),
		0xFFFFFFFFu));
	ASSERT_EQ(qv_crop_to_selection(image, mask.get()), 0);
	QVRaster* cropped = image->CurrentRaster();
	ASSERT_NE(cropped, nullptr);
	// The image spans 10 to 29 by 10 to 19, the mask 15 to 40 by 12 to 40; what they share is 15
	// to 29 by 12 to 19.
	EXPECT_EQ(cropped->Frame(), QVRect<int32>(15, 12, 29, 19));
	for (int32 y = 12; y <= 19; y++) {
		for (int32 x = 15; x <= 29; x++)
			ASSERT_EQ(At(cropped, x, y), At(original.get(), x - 10, y - 10));
	}
	EXPECT_EQ(image->Bitmap()->Frame(), QVRect<int32>(15, 12, 29, 19));

	// The undo step swaps the rasters back and forth.
	QVUndoManager* manager = fDocument->UndoManager();
	ASSERT_GE(manager->UndoStackSize(), 1);
	manager->UndoLast();
	EXPECT_EQ(image->CurrentRaster()->Frame(), QVRect<int32>(10, 10, 29, 19));
	manager->RedoLast();
	// Compares pointers: Redo puts back the very raster the crop made, not a fresh one of equal
	// pixels.
	EXPECT_EQ(image->CurrentRaster(), cropped);
}


TEST_F(CropTest, MaskAlphaFadesAndEmptyMaskKeepsColour)
{
	QVBitmapLayer* image = new QVBitmapLayer(int32(fDocument->GetUniqueID()),
		Picture(10, 10, 2), "Photo", QVPoint<int32>(0, 0));
	fUser->AddChild(image, true);
	std::unique_ptr<QVBitmap> mask(Mask(QVRect<int32>(0, 0, 9, 9),
		0x80FFFFFFu));
	std::vector<uint32> clear(5, 0);
	// Clears x 0 to 4 of the top row; the rest of the mask keeps alpha 128.
	mask->SetLineAt(clear.data(), 0, 0, 4);
	ASSERT_EQ(qv_crop_to_selection(image, mask.get()), 0);
	QVRaster* cropped = image->CurrentRaster();
	EXPECT_EQ(At(cropped, 5, 5) >> 24, 128u);
	// Only alpha follows the mask. Seed 2 at (5, 5) keeps 0x020505, and (2, 0), under the cleared
	// part, keeps 0x020200 with alpha 0.
	EXPECT_EQ(At(cropped, 5, 5) & 0x00FFFFFFu, 0x00020505u);
	EXPECT_EQ(At(cropped, 2, 0), 0x00020200u);
}


TEST_F(CropTest, NoOverlapAndNoImageAreRefused)
{
	QVBitmapLayer* image = new QVBitmapLayer(int32(fDocument->GetUniqueID()),
		Picture(10, 10, 3), "Photo", QVPoint<int32>(0, 0));
	fUser->AddChild(image, true);
	std::unique_ptr<QVBitmap> far(Mask(QVRect<int32>(50, 50, 60, 60),
		0xFFFFFFFFu));
	QVRaster* before = image->CurrentRaster();
	// The image ends at 9 and the mask starts at 50, which gives 1; no mask at all gives 4.
	// Neither call may replace the raster or leave an undo step.
	EXPECT_EQ(qv_crop_to_selection(image, far.get()), 1);
	EXPECT_EQ(qv_crop_to_selection(image, nullptr), 4);
	EXPECT_EQ(image->CurrentRaster(), before);
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), 0);

	// Through the root: nothing selected, then a vector object selected.
	EXPECT_EQ(fRoot->CropSelectedObject(0), 4);
	fTools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	QVObjectLayer* shape = fTools.InstantiateLayerForTool(
		int32(fDocument->GetUniqueID()), "Shape");
	fUser->AddChild(shape, true);
	shape->SetObjectMode(8, true);
	EXPECT_EQ(fRoot->CropSelectedObject(0), 2);
}


TEST_F(CropTest, EveryFrameOfAnAnimationIsCropped)
{
	QVRasterList* frames = new QVRasterList();
	for (uint32 i = 0; i < 3; i++)
		frames->AddItem(Picture(10, 10, i + 4));
	QVBitmapLayer* image = new QVBitmapLayer(int32(fDocument->GetUniqueID()),
		frames, "Movie", QVPoint<int32>(0, 0));
	fUser->AddChild(image, true);
	image->SetObjectMode(8, true);
	std::unique_ptr<QVBitmap> shape(Mask(QVRect<int32>(2, 3, 6, 7),
		0xFFFFFFFFu));
	// The crop through the root takes no mask argument, so the shape has to be handed to the
	// root's selection first.
	fRoot->AddSelection(shape.get());
	EXPECT_EQ(fRoot->CropSelectedObject(0), 0);
	QVList<QVRaster*> rasters = image->RasterList();
	ASSERT_EQ(rasters.CountItems(), 3);
	for (int32 i = 0; i < 3; i++) {
		EXPECT_EQ(rasters.ItemAt(i)->Frame(), QVRect<int32>(2, 3, 6, 7));
		EXPECT_EQ((At(rasters.ItemAt(i), 4, 4) >> 16) & 255, uint32(i + 4));
	}
}


// Undo gives back the object as it was: its frame, its picture and every
// frame of an animation; Redo the cropped one.
TEST_F(CropTest, UndoAndRedoGiveBackTheTreeBeforeAndAfter)
{
	// A count of 0 stands for the still image, built from one raster; 3 builds one from a list of
	// frames.
	for (int32 count : { 0, 3 }) {
		SCOPED_TRACE(count == 0 ? "still image" : "animation");
		QVBitmapLayer* image;
		if (count == 0) {
			image = new QVBitmapLayer(int32(fDocument->GetUniqueID()),
				Picture(20, 10, 1), "Photo", QVPoint<int32>(10, 10));
		} else {
			QVRasterList* frames = new QVRasterList();
			for (int32 i = 0; i < count; i++)
				frames->AddItem(Picture(20, 10, uint32(i + 4)));
			image = new QVBitmapLayer(int32(fDocument->GetUniqueID()), frames,
				"Movie", QVPoint<int32>(10, 10));
		}
		fUser->AddChild(image, true);
		const std::vector<uint8_t> before = tree_archive(fRoot, false);
		std::unique_ptr<QVBitmap> mask(Mask(QVRect<int32>(15, 12, 40, 40),
			0xFFFFFFFFu));
		ASSERT_EQ(qv_crop_to_selection(image, mask.get()), 0);
		const std::vector<uint8_t> after = tree_archive(fRoot, false);
		// Without a difference here, the comparisons below would prove nothing.
		ASSERT_NE(before, after);

		QVUndoManager* manager = fDocument->UndoManager();
		manager->UndoLast();
		EXPECT_EQ(image->Bitmap()->Frame(), QVRect<int32>(10, 10, 29, 19));
		EXPECT_EQ(image->CurrentRaster()->Frame(),
			QVRect<int32>(10, 10, 29, 19));
		EXPECT_TRUE(tree_archive(fRoot, false) == before)
			<< "Undo gives another tree than before the crop";
		manager->RedoLast();
		EXPECT_EQ(image->Bitmap()->Frame(), QVRect<int32>(15, 12, 29, 19));
		EXPECT_TRUE(tree_archive(fRoot, false) == after)
			<< "Redo gives another tree than after the crop";
		// A second Undo shows that Redo left a step that can be undone again.
		manager->UndoLast();
		EXPECT_TRUE(tree_archive(fRoot, false) == before);
		// The image leaves the tree and both stacks are emptied before it is deleted, so neither
		// the tree nor a step still refers to it in the next round.
		fUser->RemoveChild(image, true);
		manager->emptyUndoStack();
		manager->emptyRedoStack();
		delete image;
	}
}

} // namespace
