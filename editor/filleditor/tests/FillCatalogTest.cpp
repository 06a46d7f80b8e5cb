// The picture button, the brush catalog and the gradient catalog views with
// the shared catalog and dropped gradient files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Bitmap.h"
#include "FillEditorFixture.h"
#include "QVFillerCatalog.h"
#include "QVGradientFiles.h"
#include "QVListView.h"
#include "QVPictButton.h"

namespace {

class FillCatalogTest : public FillEditorTest {
protected:
	std::string CatalogFile()
	{
		return PathMapping::ToReal(std::string(QVCoreCatalog::kFilePath));
	}

	static off_t SizeOf(const std::string& path)
	{
		struct stat st;
		return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
	}
};


TEST_F(FillCatalogTest, PictureButtonDimsItsCopyAndSendsOncePerPress)
{
	uint8 pixels[256];
	for (int32 i = 0; i < 256; i++)
		pixels[i] = uint8(i % 200);
	QVPictButton button(QVPictButton::MakePicture(pixels));
	const uint8* dimmed = static_cast<const uint8*>(
		button.BitmapDisabled()->Bits());
	const int32 perRow = button.BitmapDisabled()->BytesPerRow();
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++) {
			const uint8 expected = (x + y) % 2 == 1 ? 255 : pixels[y * 16 + x];
			ASSERT_EQ(expected, dimmed[y * perRow + x]) << x << "," << y;
		}
	}
	EXPECT_EQ(18, button.MinSize().x);
	EXPECT_EQ(18, button.MaxSize().y);

	Catch(&button, 'pict');
	// One press sends one message, on the press; the release sends nothing.
	button.MouseDown(QVPoint<int32>(3, 3), 1, 1);
	EXPECT_EQ(QV_STATE_DOWN, button.FrameState() & 0x0F);
	button.MouseUp(QVPoint<int32>(300, 300));
	EXPECT_EQ(0u, button.FrameState() & 0x0F);
	EXPECT_EQ(std::vector<uint32>({'pict'}), Caught());

	// Disabled: pressed look, nothing sent; the control's own state stays.
	button.SetEnabled(false);
	button.MouseDown(QVPoint<int32>(3, 3), 1, 1);
	EXPECT_EQ(QV_STATE_DOWN, button.FrameState() & 0x0F);
	button.MouseUp(QVPoint<int32>(3, 3));
	EXPECT_EQ(1u, Caught().size());
	EXPECT_TRUE(button.IsEnabled());
}


TEST_F(FillCatalogTest, BrushTilesTurnTheTemplateAndOneTileIsChosen)
{
	QVFillerCatalogBrush catalog;
	Catch(&catalog, 'brsh');
	ASSERT_EQ(8, catalog.CountTiles());
	for (int32 i = 0; i < 8; i++) {
		QVPencilBrushRenderer* brush = catalog.Tile(i)->GetBrush();
		EXPECT_NEAR(0.3925 * i, brush->Rotation(), 1e-9);
		EXPECT_DOUBLE_EQ(12, brush->PencilSize());
		ASSERT_NE(nullptr, catalog.Tile(i)->Preview());
	}
	// The stamp is centred on the tile's middle.
	const uint32* pixels = static_cast<const uint32*>(
		catalog.Tile(0)->Preview()->Bits());
	EXPECT_NE(0u, pixels[8 * 16 + 8] >> 24);
	EXPECT_EQ(0u, pixels[0] >> 24);

	catalog.Tile(1)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	Send(&catalog, 1);
	catalog.Tile(3)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	Send(&catalog, 3);
	// A click on the selected tile sends nothing.
	catalog.Tile(3)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	for (int32 i = 0; i < 8; i++)
		EXPECT_EQ(i == 3, catalog.Tile(i)->Selected()) << i;
	EXPECT_EQ(2u, Caught().size());

	QVPencilBrushRenderer* chosen = catalog.GetBrush();
	EXPECT_NEAR(1.1775, chosen->Rotation(), 1e-9);
	EXPECT_DOUBLE_EQ(12, chosen->PencilSize());
	EXPECT_DOUBLE_EQ(0.5, chosen->EllipseRatio());
	EXPECT_NEAR(0.1, chosen->Hardness(), 1e-9);
	EXPECT_NEAR(0.1, chosen->Pressure(), 0.005);
	EXPECT_EQ(0, int32(chosen->Shape()));
	EXPECT_TRUE(chosen->Color() == qv_color(210, 210, 210, 255));
}


TEST_F(FillCatalogTest, ViewsShareTheCatalogAndTheLastOneSavesIt)
{
	const std::string first = fRoot + "/first";
	const std::string second = fRoot + "/second";
	QVGradientContainer* one = MakeGradient(1, 0.2);
	QVGradientContainer* two = MakeGradient(3, 0.9, GRADIENT_SQUARE);
	WriteGradientFile(one, first);
	WriteGradientFile(two, second);

	QVFillerCatalogGradient* left = new QVFillerCatalogGradient();
	QVFillerCatalogGradient* right = new QVFillerCatalogGradient();
	ASSERT_NE(nullptr, core_catalog);
	EXPECT_EQ(0, left->List()->CountItems());
	const off_t emptySize = SizeOf(CatalogFile());

	// Dropped files join last to first, each as "Gradient N".
	BMessage drop = FileDrop({first, second});
	EXPECT_TRUE(left->MessageDropped(&drop, QVPoint<int32>(5, 5)));
	ASSERT_EQ(2, core_catalog->CountItems());
	EXPECT_EQ(2, left->List()->CountItems());
	EXPECT_EQ(2, right->List()->CountItems());
	EXPECT_EQ(1, core_catalog->ItemAt(0)->Id());
	EXPECT_EQ(GRADIENT_SQUARE,
		core_catalog->ItemAt(0)->Gradient()->GetGradientType());
	EXPECT_EQ(GRADIENT_RADIAL,
		core_catalog->ItemAt(1)->Gradient()->GetGradientType());
	EXPECT_GT(SizeOf(CatalogFile()), emptySize);

	// Invoking a row makes its gradient current and tells the owner.
	Catch(left, 'grad');
	left->List()->Select(1, false);
	Send(left, QVFillerCatalogGradient::kSelected);
	EXPECT_TRUE(left->DeleteButton()->Enabled());
	Send(left, QVFillerCatalogGradient::kInvoked);
	ASSERT_NE(nullptr, left->GetGradient());
	EXPECT_EQ(GRADIENT_RADIAL, left->GetGradient()->GetGradientType());
	EXPECT_EQ(std::vector<uint32>({'grad'}), Caught());

	// Deleting in one view takes the row out of both.
	Send(left, QVFillerCatalogGradient::kDelete);
	EXPECT_FALSE(left->DeleteButton()->Enabled());
	EXPECT_EQ(nullptr, left->GetGradient());
	EXPECT_EQ(1, core_catalog->CountItems());
	EXPECT_EQ(1, left->List()->CountItems());
	EXPECT_EQ(1, right->List()->CountItems());

	// The first view to go leaves the catalog to the other.
	delete left;
	ASSERT_NE(nullptr, core_catalog);
	EXPECT_EQ(1, right->List()->CountItems());
	delete right;
	EXPECT_EQ(nullptr, core_catalog);

	// A new view finds the saved entry.
	QVFillerCatalogGradient again;
	EXPECT_EQ(1, again.List()->CountItems());
	Free(one);
	Free(two);
}


TEST_F(FillCatalogTest, DropsThatHoldNoGradientChangeNothing)
{
	QVGradientContainer* gradient = MakeGradient(2, 0.5);
	QVMessage archive(uint32(0));
	gradient->Archive(&archive);
	std::string flat(size_t(archive.FlattenedSize()), '\0');
	ASSERT_TRUE(archive.Flatten(&flat[0], nullptr));
	Free(gradient);

	QVMessage foreign('xxxx');
	foreign.AddInt32("GradType", 2);
	std::string other(size_t(foreign.FlattenedSize()), '\0');
	ASSERT_TRUE(foreign.Flatten(&other[0], nullptr));

	const struct {
		const char* name;
		std::string bytes;
	} files[] = {
		{"truncated", flat.substr(0, flat.size() / 2)},
		{"empty", std::string()},
		{"foreign", other},
		{"noise", std::string(300, '\x7f')},
		// A valid message pushed past the reading limit by padding in front.
		{"oversized", std::string(qv_gradient_files::kMaxDropSize + 1 - flat.size(),
			'\0') + flat},
	};
	std::vector<std::string> paths;
	for (const auto& file : files) {
		paths.push_back(fRoot + "/" + file.name);
		WriteBytes(paths.back(), file.bytes);
	}
	EXPECT_EQ(off_t(qv_gradient_files::kMaxDropSize + 1),
		SizeOf(fRoot + "/oversized"));

	QVFillerCatalogGradient view;
	BMessage drop = FileDrop(paths);
	EXPECT_TRUE(view.MessageDropped(&drop, QVPoint<int32>(0, 0)));
	EXPECT_EQ(0, core_catalog->CountItems());
	EXPECT_EQ(0, view.List()->CountItems());

	// Only file drops are read; a directory is skipped.
	BMessage folder = FileDrop({fRoot});
	EXPECT_TRUE(view.MessageDropped(&folder, QVPoint<int32>(0, 0)));
	EXPECT_EQ(0, core_catalog->CountItems());
}

} // namespace
