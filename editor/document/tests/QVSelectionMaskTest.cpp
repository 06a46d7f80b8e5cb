// The selection masks of the root: the feathering kernels, a feathered
// rectangle's ramp, shape masks, adding and removing shapes, the changed
// flags and the conversion of the selected layer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DocumentFixture.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "SelectionFeatherer.h"
#include "TestOptionControl.h"

using namespace document_test;

namespace {

// Works upwards from the featherer's kernel, through its blur on a strip of three pixels, to the
// masks of a whole document's root. The Create calls hand back a shape that the caller owns, in
// canvas coordinates; AddSelection and RemoveSelection then apply it to the mask that the root
// keeps and GetSelection lends out. Asking HasSelectionChanged also clears the flag, so the order
// of those checks matters.
uint32
Pixel(QVBitmap* bitmap, int32 x, int32 y)
{
	// Starts at zero, so a point outside the bitmap reads as transparent even if nothing is
	// written for it. Alpha is the top byte.
	uint32 pixel = 0;
	bitmap->GetLineAt(y, x, x, false, &pixel);
	return pixel;
}


TEST(SelectionFeathererTest, KernelsAreRaisedCosines)
{
	struct Case {
		float radius;
		std::vector<uint8> kernel;
	};
	// A kernel has 2 * radius + 1 values, each 255 * cos(90° * distance / radius) cut to an
	// integer. For radius 3, distance 1 gives 255 * 0.866 = 220, distance 2 gives 127 and the ends
	// give 0.
	const Case cases[] = {
		{1, {0, 255, 0}},
		{2, {0, 180, 255, 180, 0}},
		{3, {0, 127, 220, 255, 220, 127, 0}},
	};
	for (const Case& test : cases) {
		SelectionFeatherer featherer;
		featherer.SetRadius(test.radius);
		ASSERT_EQ(featherer.Length(), int32(test.kernel.size()));
		std::vector<uint8> kernel(featherer.Kernel(),
			featherer.Kernel() + featherer.Length());
		EXPECT_EQ(kernel, test.kernel) << test.radius;
	}
	SelectionFeatherer big;
	// The radius is capped at 255: the diameter becomes 510, the length 511, and the peak sits at
	// index 255.
	big.SetRadius(300);
	EXPECT_EQ(big.Diameter(), 510.0f);
	EXPECT_EQ(big.Length(), 511);
	EXPECT_EQ(big.Kernel()[255], 255);
}


TEST(SelectionFeathererTest, FaintEdgesNeverSpillIntoNeighbours)
{
	// A single faint sample: its weight sum is small, and unclamped colour
	// parts would exceed 255 and bleed into the next part.
	const uint8 kernel[] = {0, 255, 0};
	// White at alpha 1. The kernel weighs only its centre, so any pixel that comes out non-zero
	// must still be pure white.
	uint32 in[3] = {0, 0x01FFFFFFu, 0};
	uint32 out[3] = {};
	SelectionFeatherer::Blur32Inner(out, in, kernel, 0, 3, 1, 3);
	for (uint32 pixel : out) {
		if (pixel == 0)
			continue;
		EXPECT_LE((pixel >> 16) & 255, 255u);
		EXPECT_EQ(pixel & 0x00FFFFFFu, 0x00FFFFFFu) << std::hex << pixel;
	}
}


class SelectionMaskTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		fDocument = new QVLayerDocument("Doc", QVRect<int32>(0, 0, 199, 199),
			white);
		fRoot = fDocument->ViewerLayer();
	}

	void TearDown() override
	{
		// The document goes first, while the fixture it was built on is still set up.
		delete fDocument;
		DocumentTest::TearDown();
	}

	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
};


TEST_F(SelectionMaskTest, RectangleShapesAndChangedFlags)
{
	// A right edge left of the left edge means an empty rectangle, which gives no bitmap. All
	// zeros is a valid rectangle of one pixel, since edges are included.
	EXPECT_EQ(fRoot->CreateRectangleSelection(QVRect<int32>(1, 1, -1, -1)),
		nullptr);
	std::unique_ptr<QVBitmap> dot(fRoot->CreateRectangleSelection(
		QVRect<int32>(0, 0, 0, 0)));
	ASSERT_NE(dot, nullptr);
	EXPECT_EQ(dot->Frame(), QVRect<int32>(0, 0, 0, 0));
	EXPECT_EQ(Pixel(dot.get(), 0, 0), 0xFFFFFFFFu);

	EXPECT_FALSE(fRoot->HasSelectionChanged(0));
	std::unique_ptr<QVBitmap> shape(fRoot->CreateRectangleSelection(
		QVRect<int32>(10, 10, 29, 19)));
	fRoot->AddSelection(shape.get());
	EXPECT_TRUE(fRoot->HasSelectionChanged(0));
	// The call above has already cleared the flag.
	EXPECT_FALSE(fRoot->HasSelectionChanged(0));
	QVBitmap* mask = fRoot->GetSelection();
	EXPECT_EQ(Pixel(mask, 15, 15) >> 24, 255u);
	EXPECT_EQ(Pixel(mask, 5, 5), 0u);

	fRoot->RemoveSelection(shape.get());
	// The mask is changed in place, so the pointer fetched earlier still serves. Only alpha is
	// compared, as removal need not clear the colour.
	EXPECT_EQ(Pixel(mask, 15, 15) >> 24, 0u);
	EXPECT_TRUE(fRoot->HasSelectionChanged(0));

	// An empty shape only marks the change.
	QVBitmap empty(nullptr, QV_RGBA_COLOR_SPACE);
	fRoot->AddSelection(&empty);
	EXPECT_TRUE(fRoot->HasSelectionChanged(0));
	EXPECT_FALSE(fRoot->HasSelectionChanged(9));
}


TEST_F(SelectionMaskTest, FeatheredRectangleRampsOverTwiceTheRadius)
{
	const int32 radius = 8;
	std::unique_ptr<QVBitmap> shape(fRoot->CreateRectangleSelection(
		QVRect<int32>(50, 50, 149, 149)));
	fRoot->AddSelection(shape.get());
	// A radius of 0 must leave the mask usable, with its middle still opaque.
	fRoot->FeatherSelection(0, -1);
	EXPECT_EQ(Pixel(fRoot->GetSelection(), 100, 100) >> 24, 255u);
	fRoot->FeatherSelection(radius, -1);
	// Fetched again after feathering, because the mask now has a larger frame: 42 to 157 instead
	// of 50 to 149.
	QVBitmap* mask = fRoot->GetSelection();
	EXPECT_EQ(mask->Frame(), QVRect<int32>(50 - radius, 50 - radius,
		149 + radius, 149 + radius));
	// Along the middle row, from well outside to well inside.
	uint32 previous = 0;
	// Runs from x = 40 to 60, over the ramp between 42 and 58. Alpha may stay level but must not
	// fall on the way in.
	for (int32 x = 50 - radius - 2; x <= 50 + radius + 2; x++) {
		uint32 alpha = Pixel(mask, x, 100) >> 24;
		EXPECT_GE(alpha, previous) << x;
		previous = alpha;
	}
	EXPECT_EQ(Pixel(mask, 50 - radius - 1, 100), 0u);
	EXPECT_EQ(Pixel(mask, 50 + radius + 1, 100) >> 24, 255u);
	// On the old edge about half the kernel's weight lies inside the shape, so alpha should be
	// near the middle. The wide bounds leave room for rounding.
	uint32 edge = Pixel(mask, 50, 100) >> 24;
	EXPECT_GT(edge, 60u);
	EXPECT_LT(edge, 200u);
	// White, within the rounding of the integer sums.
	for (int32 shift : {0, 8, 16})
		EXPECT_GE((Pixel(mask, 50, 100) >> shift) & 255, 0xF8u);
}


TEST_F(SelectionMaskTest, EllipseAndFreeHandShapes)
{
	std::unique_ptr<QVBitmap> ellipse(fRoot->CreateEllipsisSelection(
		QVRect<int32>(0, 0, 39, 19), true));
	ASSERT_NE(ellipse, nullptr);
	EXPECT_EQ(Pixel(ellipse.get(), 20, 10) >> 24, 255u);
	EXPECT_EQ(Pixel(ellipse.get(), 0, 0) >> 24, 0u);

	// Three points make a triangle whose long side runs along x + y = 60, closed without repeating
	// the first point. So (15, 15) is inside and (45, 45) outside, though both lie in the given
	// rectangle.
	fRoot->AddFreeHandSelectionPoint(QVPoint<double>(10, 10));
	fRoot->AddFreeHandSelectionPoint(QVPoint<double>(50, 10));
	fRoot->AddFreeHandSelectionPoint(QVPoint<double>(10, 50));
	std::unique_ptr<QVBitmap> lasso(fRoot->CreateFreehandSelection(
		QVRect<int32>(10, 10, 50, 50), false));
	ASSERT_NE(lasso, nullptr);
	EXPECT_EQ(Pixel(lasso.get(), 15, 15) >> 24, 255u);
	EXPECT_EQ(Pixel(lasso.get(), 45, 45) >> 24, 0u);
	// Making the mask does not use up the points. They stay until deleted, and would otherwise
	// join the next path.
	EXPECT_EQ(fRoot->FreeHandSelectionPointCount(), 3);
	fRoot->DeleteFreeHandSelectionPoints();
	EXPECT_EQ(fRoot->FreeHandSelectionPointCount(), 0);
}

} // namespace

namespace {

TEST_F(SelectionMaskTest, SelectedObjectsAndLayersBecomeMaskPixels)
{
	tool_test::TestOptionControl::Scope controls;
	QVToolState tools;
	// The global points at a local object, so it is set back to null before the test ends.
	qv_toolstate = &tools;
	tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	QVUserLayer* user = static_cast<QVUserLayer*>(fRoot->ChildAt(0));
	fRoot->SetCurrentUserLayer(user);
	QVObjectLayer* object = tools.InstantiateLayerForTool(50, "Shape");
	user->AddChild(object, true);
	object->MouseDown(QVPoint<double>(20, 20), 1, 1, 0);
	object->MouseHold(QVPoint<double>(40, 40), 1, 0);
	object->MouseUp(QVPoint<double>(60, 60), 0);
	object->SetObjectMode(1, true);

	// Nothing selected: nothing painted.
	fRoot->ConvertObjectToSelection();
	EXPECT_FALSE(fRoot->HasSelectionChanged(0));

	// Mode 8 counts as selected; in mode 1, set above, the object was passed over.
	object->SetObjectMode(8, false);
	fRoot->ConvertObjectToSelection();
	EXPECT_TRUE(fRoot->HasSelectionChanged(0));
	EXPECT_TRUE(fRoot->GetSelection()->Frame().IsValid());

	fRoot->EraseSelection();
	EXPECT_FALSE(fRoot->GetSelection()->Frame().IsValid());
	user->SelectUserLayer(true, 0);
	// Called only to clear the flag, so that the check below answers for the layer conversion
	// alone.
	fRoot->HasSelectionChanged(0);
	fRoot->ConvertLayerToSelection();
	EXPECT_TRUE(fRoot->HasSelectionChanged(0));
	EXPECT_TRUE(fRoot->GetSelection()->Frame().IsValid());
	qv_toolstate = nullptr;
}

} // namespace
