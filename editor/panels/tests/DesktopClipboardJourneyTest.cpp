// Copy and paste with other programs through the desktop's clipboard, on a
// virtual X server with a window manager: a picture another program copied
// is pasted from Edit > Paste as a picture object with its pixels, and
// objects copied or cut here reach another program as this system's own
// data and, pasted back from it, come back as objects rather than a flat
// picture.
#include "EditorXJourney.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "QVRaster.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "XClipboardClient.h"


namespace {

const char kMessageTarget[] = "application/x-vandoral-clipboard-message";


// A picture of coloured squares, 4 pixels to a side, that no two
// neighbours share.
std::unique_ptr<BBitmap>
Squares(int32 width, int32 height)
{
	auto bitmap = std::make_unique<BBitmap>(
		BRect(0, 0, width - 1, height - 1), B_RGB32);
	for (int32 y = 0; y < height; y++) {
		uint8* row = static_cast<uint8*>(bitmap->Bits())
			+ y * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			row[x * 4] = uint8(40 * (x / 4));
			row[x * 4 + 1] = uint8(60 * (y / 4));
			row[x * 4 + 2] = uint8(200 - 20 * ((x + y) / 4));
			row[x * 4 + 3] = 255;
		}
	}
	return bitmap;
}


// The picture as a PNG file, written by the translators.
std::string
Png(const BBitmap& bitmap)
{
	auto* copy = new BBitmap(bitmap.Bounds(), B_RGB32);
	memcpy(copy->Bits(), bitmap.Bits(), size_t(bitmap.BitsLength()));
	BBitmapStream stream(copy);
	BMallocIO file;
	EXPECT_EQ(B_OK, BTranslatorRoster::Default()->Translate(&stream, nullptr,
		nullptr, &file, B_PNG_FORMAT));
	return std::string(static_cast<const char*>(file.Buffer()),
		file.BufferLength());
}

} // namespace


class DesktopClipboardJourneyTest : public EditorXJourney {
protected:
	// The pictures of the document's picture objects, as "width x height"
	// and whether their pixels show `expected` (alpha left out).
	std::string PictureObject(BWindow* window, const BBitmap& expected)
	{
		return fJourney->Read(window, [&] {
			QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
			QVLayer* walk = root;
			while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", root))
					!= nullptr) {
				auto* picture = dynamic_cast<QVBitmapLayer*>(walk);
				QVRaster* raster = picture != nullptr
					? picture->CurrentRaster() : nullptr;
				if (raster == nullptr)
					continue;
				std::string shown = std::to_string(raster->Width()) + " x "
					+ std::to_string(raster->Height());
				const int32 width = int32(expected.Bounds().Width()) + 1;
				const int32 height = int32(expected.Bounds().Height()) + 1;
				if (raster->Width() != width || raster->Height() != height)
					return shown;
				for (int32 y = 0; y < height; y++) {
					const uint8* a = static_cast<const uint8*>(expected.Bits())
						+ y * expected.BytesPerRow();
					const uint8* b = static_cast<const uint8*>(raster->Bits())
						+ y * raster->BytesPerRow();
					for (int32 x = 0; x < width; x++) {
						if (memcmp(a + 4 * x, b + 4 * x, 3) != 0)
							return shown + ", pixel " + std::to_string(x) + ", "
								+ std::to_string(y) + " differs";
					}
				}
				return shown + ", same pixels";
			}
			return std::string("no picture object");
		});
	}
};


TEST_F(DesktopClipboardJourneyTest, PastesAPictureAnotherProgramCopied)
{
	Journey& user = *fJourney;
	BWindow* window = NewDocument();
	ASSERT_NE(nullptr, window);
	std::unique_ptr<BBitmap> picture = Squares(24, 16);
	x_clipboard_client::Owner other({{"image/png", Png(*picture)}});
	ASSERT_TRUE(other.Owning());

	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	EXPECT_EQ(1, Objects());
	EXPECT_EQ("24 x 16, same pixels", PictureObject(window, *picture));
	EXPECT_GE(other.Served(), 1);
}


// The pasted picture, now an object of the document, is copied: another
// program gets it as this system's data (not as a PNG) and, offering it
// back, has it pasted as an object again, with an undo step of its own.
TEST_F(DesktopClipboardJourneyTest, ObjectsGoToAnotherProgramAndComeBack)
{
	Journey& user = *fJourney;
	BWindow* window = NewDocument();
	ASSERT_NE(nullptr, window);
	std::unique_ptr<BBitmap> picture = Squares(12, 20);
	{
		x_clipboard_client::Owner first({{"image/png", Png(*picture)}});
		ASSERT_TRUE(first.Owning());
		ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	}
	ASSERT_EQ(1, Objects());
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Copy"}));

	// Another program takes the copy and, later, offers it back.
	std::string copied;
	ASSERT_TRUE(x_clipboard_client::Read(kMessageTarget, &copied));
	std::string png;
	EXPECT_FALSE(x_clipboard_client::Read("image/png", &png));
	x_clipboard_client::Owner other({{std::string(kMessageTarget), copied}});
	ASSERT_TRUE(other.Owning());

	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	EXPECT_EQ(2, Objects());
	EXPECT_GE(other.Served(), 1);
	// Pasted objects are one undo step; a pasted picture records none.
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(1, Objects());
	EXPECT_EQ("12 x 20, same pixels", PictureObject(window, *picture));
}


// An object cut from the document leaves it; another program finds this
// system's data among the clipboard's targets and reads it, and Edit >
// Paste puts the object back.
TEST_F(DesktopClipboardJourneyTest, CutObjectsLeaveForAnotherProgramAndPasteBack)
{
	Journey& user = *fJourney;
	BWindow* window = NewDocument();
	ASSERT_NE(nullptr, window);
	std::unique_ptr<BBitmap> picture = Squares(16, 8);
	{
		x_clipboard_client::Owner first({{"image/png", Png(*picture)}});
		ASSERT_TRUE(first.Owning());
		ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	}
	ASSERT_EQ(1, Objects());

	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Cut"}));
	EXPECT_EQ(0, Objects());
	std::vector<std::string> targets;
	ASSERT_TRUE(x_clipboard_client::Targets(&targets));
	EXPECT_NE(targets.end(),
		std::find(targets.begin(), targets.end(), kMessageTarget))
		<< "the clipboard offers no objects";
	std::string cut;
	ASSERT_TRUE(x_clipboard_client::Read(kMessageTarget, &cut));
	EXPECT_FALSE(cut.empty());

	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	EXPECT_EQ(1, Objects());
	EXPECT_EQ("16 x 8, same pixels", PictureObject(window, *picture));
}
