// Composition of a view under a layer that covers the recomposed area with
// opaque pixels: the layers below are not composed, and the view shows
// exactly what composing every layer in turn shows.
#include <gtest/gtest.h>

#include <vector>

#include "DocumentFixture.h"
#include "QVBitmap.h"
#include "QVBitmapLayer.h"
#include "QVLayerDocument.h"
#include "QVRaster.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

using namespace document_test;

namespace {

// An image object that counts its compositions.
class CountingPicture : public QVBitmapLayer {
public:
	CountingPicture(int32 id, QVRaster* raster, QVPoint<int32> at)
		: QVBitmapLayer(id, raster, "Picture", at) {}

	// Counts calls, not pixels, and passes the call on to the base class so the picture still
	// shows in whatever is being composed.
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override
	{
		composed++;
		QVBitmapLayer::ComposeLayer(target, rect);
	}

	// The reference composition raises it too, so a test reads it just before Recompose and
	// compares before building the next reference.
	int32 composed = 0;
};

// A picture of a gradient with the given alpha.
QVRaster*
Gradient(int32 width, int32 height, uint32 alpha, int32 seed)
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, width - 1,
		height - 1));
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(
			raster->Bits()) + size_t(y) * raster->BytesPerRow());
		for (int32 x = 0; x < width; x++) {
			// Blue mixes x and y, so neighbouring pixels differ and a shifted row shows up. With
			// alpha 128 and seed 1, the pixel at (2, 1) is red 7, green 6, blue 3: 0x80070603.
			row[x] = alpha << 24 | uint32((x * 3 + seed) & 255) << 16
				| uint32((y * 5 + seed) & 255) << 8 | uint32((x ^ y) & 255);
		}
	}
	return raster;
}

class ComposeCoverTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		fDocument = new QVLayerDocument("Doc", QVRect<int32>(0, 0, 159, 99),
			white);
		fRoot = fDocument->ViewerLayer();
		// Bottom: a translucent picture; middle: an opaque one over the
		// canvas; top: a translucent one over part of it.
		fRoot->BeginInvalidate();
		// Placed at (-20, -10), 200 by 120 pixels reach from -20 to 179 and from -10 to 109, past
		// the canvas on each side. So whatever area a test recomposes, this picture has pixels
		// there.
		fBottom = new CountingPicture(int32(fDocument->GetUniqueID()),
			Gradient(200, 120, 128, 1), QVPoint<int32>(-20, -10));
		fRoot->ChildAt(0)->AddChild(fBottom, true);
		fMiddle = new QVUserLayer(int32(fDocument->GetUniqueID()), "Middle");
		fRoot->AddChild(fMiddle, true);
		// Alpha 255 on exactly 0 to 159 by 0 to 99: the one picture that can hide the bottom one.
		// Its user layer is kept in fMiddle so a test can hide or fade it.
		fMiddle->AddChild(new CountingPicture(int32(fDocument->GetUniqueID()),
			Gradient(160, 100, 255, 2), QVPoint<int32>(0, 0)), true);
		QVUserLayer* top = new QVUserLayer(int32(fDocument->GetUniqueID()),
			"Top");
		fRoot->AddChild(top, true);
		top->AddChild(new CountingPicture(int32(fDocument->GetUniqueID()),
			Gradient(50, 40, 90, 3), QVPoint<int32>(30, 20)), true);
		fRoot->EndInvalidate();
	}

	void TearDown() override
	{
		delete fDocument;
		DocumentTest::TearDown();
	}

	void Recompose(QVRect<int32> area)
	{
		fRoot->BeginInvalidate();
		fRoot->InvalidateLayer(area, false, nullptr);
		fRoot->EndInvalidate();
	}

	// The view's pixels over `area` against every layer composed in turn.
	void ExpectAsEveryLayerComposed(QVRect<int32> area)
	{
		// The reference goes straight to each child of the root from index 0 up, so the root has
		// no chance to leave one out.
		QVBitmap reference;
		reference.AddFrame(area);
		reference.Erase(area);
		fRoot->SetViewerID(0);
		for (int32 i = 0; i < fRoot->CountChildren(); i++)
			fRoot->ChildAt(i)->ComposeLayer(&reference, area);
		QVBitmap* view = fRoot->Bitmap(0);
		// Ends this helper only; the calling test goes on.
		ASSERT_NE(view, nullptr);
		std::vector<uint32> expected(size_t(area.PixelWidth()));
		std::vector<uint32> shown(size_t(area.PixelWidth()));
		int32 differences = 0;
		for (int32 y = area.top; y <= area.bottom; y++) {
			reference.GetLineAt(y, area.left, area.right, false,
				expected.data());
			view->GetLineAt(y, area.left, area.right, false, shown.data());
			differences += expected == shown ? 0 : 1;
		}
		EXPECT_EQ(differences, 0);
		EXPECT_EQ(view->Frame().Contains(area), true);
	}

	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	CountingPicture* fBottom = nullptr;
	QVUserLayer* fMiddle = nullptr;
};


TEST_F(ComposeCoverTest, LayersUnderAnOpaqueOneAreNotComposed)
{
	struct Case {
		const char* name;
		QVRect<int32> area;
		bool covered;
	};
	const Case cases[] = {
		{"whole canvas", QVRect<int32>(0, 0, 159, 99), true},
		{"inside", QVRect<int32>(70, 10, 129, 89), true},
		{"past the opaque picture", QVRect<int32>(-10, 0, 60, 50), false},
	};
	// The third area starts at x = -10, ten columns left of the opaque picture, so the bottom
	// picture must be composed there. The second lies wholly within the picture.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const int32 before = fBottom->composed;
		Recompose(c.area);
		EXPECT_EQ(fBottom->composed > before, !c.covered);
		ExpectAsEveryLayerComposed(c.area);
	}
}


TEST_F(ComposeCoverTest, HiddenOrTranslucentCoverLetsTheLayersBelowShow)
{
	const QVRect<int32> canvas(0, 0, 159, 99);
	fMiddle->HideUserLayer(0);
	int32 before = fBottom->composed;
	Recompose(canvas);
	EXPECT_GT(fBottom->composed, before);
	ExpectAsEveryLayerComposed(canvas);

	fMiddle->ShowUserLayer(0);
	// One step below full opacity: every pixel of the picture has alpha 255, but the layer as a
	// whole no longer covers.
	fMiddle->SetGlobalAlpha(254);
	before = fBottom->composed;
	Recompose(canvas);
	EXPECT_GT(fBottom->composed, before);
	ExpectAsEveryLayerComposed(canvas);

	// Full alpha again must bring the skipping back, so neither the hiding nor the fade leaves a
	// lasting mark.
	fMiddle->SetGlobalAlpha(255);
	before = fBottom->composed;
	Recompose(canvas);
	EXPECT_EQ(fBottom->composed, before);
	ExpectAsEveryLayerComposed(canvas);
}

} // namespace
