// Row thumbnails made from a layer's bitmap in a real document.
#include <gtest/gtest.h>

#include "Bitmap.h"
#include "LayerPanelFixture.h"
#include "QVBitmap.h"
#include "QVLayerListItem.h"

namespace {

class LayerThumbnailTest : public LayerPanelTest {
protected:
	// The thumbnail's pixel at (x, y) as 0xAARRGGBB.
	static uint32 At(const BBitmap* picture, int32 x, int32 y)
	{
		const uint8* row = static_cast<const uint8*>(picture->Bits())
			+ size_t(y) * picture->BytesPerRow();
		return reinterpret_cast<const uint32*>(row)[x];
	}
};

}	// namespace


TEST_F(LayerThumbnailTest, ThumbnailScalesTheCanvasRowByRow)
{
	// A 300 × 400 canvas: a 24 × 32 thumbnail, whose rows are shorter than
	// a padded row of either picture. The left half red, the right blue.
	QVLayerDocument* document = WhiteDocument(QVRect<int32>(0, 0, 299, 399),
		&fTools);
	QVUserLayer* layer
		= static_cast<QVUserLayer*>(document->ViewerLayer()->ChildAt(0));
	QVBitmap* bitmap = layer->Bitmap();
	ASSERT_NE(nullptr, bitmap);
	for (int32 y = 0; y < 400; y++) {
		bitmap->SetPixelAt(y, 0, 150, 0xffff0000, QV_BITMAP_COPY);
		bitmap->SetPixelAt(y, 150, 150, 0xff0000ff, QV_BITMAP_COPY);
	}
	LayerListItem row("Layer 1", false, false, false, layer, 0);
	row.UpdateImage(bitmap);
	EXPECT_EQ(QVRect<int32>(0, 0, 23, 31), row.ThumbRect());
	EXPECT_EQ(8, row.ThumbOffset().x);
	const BBitmap* picture = row.Thumbnail();
	ASSERT_NE(nullptr, picture);
	EXPECT_EQ(23, int32(picture->Bounds().right));
	EXPECT_EQ(31, int32(picture->Bounds().bottom));
	for (int32 y : {3, 15, 28}) {
		EXPECT_EQ(0xffff0000u, At(picture, 2, y)) << y;
		EXPECT_EQ(0xff0000ffu, At(picture, 21, y)) << y;
	}

	// Without a bitmap the row keeps no thumbnail but its place.
	row.UpdateImage(nullptr);
	EXPECT_EQ(nullptr, row.Thumbnail());
	EXPECT_EQ(QVRect<int32>(0, 0, 23, 31), row.ThumbRect());
	delete document;
}


TEST_F(LayerThumbnailTest, NameComesBackWithoutTheCopySuffix)
{
	fLayer->SetName("Sky");
	LayerListItem row("Sky copy 2", false, false, false, fLayer, 0);
	row.UpdateName();
	EXPECT_STREQ("Sky", row.Name());
	fLayer->SetName("");
	row.UpdateName();
	EXPECT_STREQ("Unnamed", row.Name());
}
