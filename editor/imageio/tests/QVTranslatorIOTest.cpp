// The translator handlers: which translators get one and with what format
// and extension, what they write through the platform's translators, and
// how a failed write still ends its progress.
#include "ImageTestSupport.h"

#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "MimeType.h"
#include "TranslationUtils.h"
#include "View.h"
#include "QVTranslatorIO.h"

namespace {

// Checks handler selection against a made-up roster and writing against the platform's own
// translators. In both cases InstantiateMultiple fills fList with one handler for each translator
// it accepts, and the tests pick handlers out by position through Handler, so they also depend on
// the order of the list. Writes go to the virtual file system and are read back as bitmaps to
// compare colours, while a recording progress object captures the steps. The handlers belong to
// the fixture, which deletes them after each test before the base class tears down.
class QVTranslatorIOTest : public ImageTest {
protected:
	void TearDown() override
	{
		for (int32 i = fList.CountItems() - 1; i >= 0; i--)
			delete fList.ItemAt(i);
		ImageTest::TearDown();
	}

	QVList<QVRasterIO*> fList{nullptr, 8};
};

// Builds one output format from its type, group and MIME string. The MIME string doubles as the
// name, and the fields not set here stay zero.
translation_format
Format(uint32 type, uint32 group, const char* mime)
{
	translation_format format;
	// The copies below stop one byte short of each array, so this zeroing supplies the terminator
	// even for a string that fills the whole field.
	memset(&format, 0, sizeof(format));
	format.type = type;
	format.group = group;
	strncpy(format.MIME, mime, sizeof(format.MIME) - 1);
	strncpy(format.name, mime, sizeof(format.name) - 1);
	return format;
}

// A roster of made-up translators, each with its own list of formats.
class FakeRoster : public BTranslatorRoster {
public:
	struct Entry {
		translator_id id;
		const char* name;
		std::vector<translation_format> formats;
	};

	// The id array is made with new[] and not kept here, so freeing it falls to the caller.
	status_t GetAllTranslators(translator_id** list, int32* count) override
	{
		*count = int32(fEntries.size());
		*list = new translator_id[fEntries.size()];
		for (size_t i = 0; i < fEntries.size(); i++)
			(*list)[i] = fEntries[i].id;
		return B_OK;
	}

	status_t GetTranslatorInfo(translator_id id, const char** name,
		const char** info, int32* version) override
	{
		for (const Entry& entry : fEntries) {
			if (entry.id != id)
				continue;
			*name = entry.name;
			*info = "";
			*version = 100;
			return B_OK;
		}
		return B_NO_TRANSLATOR;
	}

	// The formats are handed out as a pointer into the entry's own vector, so fEntries must not
	// change while a caller still reads them. An unknown id leaves both outputs untouched.
	status_t GetOutputFormats(translator_id id,
		const translation_format** formats, int32* count) override
	{
		for (const Entry& entry : fEntries) {
			if (entry.id != id)
				continue;
			*formats = entry.formats.data();
			*count = int32(entry.formats.size());
			return B_OK;
		}
		return B_NO_TRANSLATOR;
	}

	std::vector<Entry> fEntries;
};

// Gives null when the item at that place is some other kind of handler, which the tests catch with
// an assertion before they rely on it.
QVTranslatorIO*
Handler(QVList<QVRasterIO*>& list, int32 index)
{
	return dynamic_cast<QVTranslatorIO*>(list.ItemAt(index));
}

}	// namespace


TEST_F(QVTranslatorIOTest, OneHandlerPerTranslatorWritingAnImageFormat)
{
	// A type installed with a dotted extension keeps its one dot.
	BMimeType dotted("image/x-dotted");
	BMessage extensions;
	// Two extensions are installed, one with a dot and one without. The handler is expected to
	// report the first, as ".dot" and not "..dot".
	extensions.AddString("extensions", ".dot");
	extensions.AddString("extensions", "dt");
	ASSERT_EQ(dotted.SetFileExtensions(&extensions), B_OK);

	const uint32 bits = B_TRANSLATOR_BITMAP;
	FakeRoster roster;
	// Six translators, three handlers. 21 offers nothing but the plain bitmap, 26 offers the same
	// with its MIME type in capitals, and 24 writes sound, so none of them gets one. 22 skips its
	// bitmap entry and ends up with 'DOTS' although 'PNG ' is listed earlier. 25 has an image type
	// with no installed extension and still gets a handler.
	roster.fEntries = {
		{ 21, "Bitmap Only", { Format(bits, bits, "image/x-be-bitmap") } },
		{ 22, "Two Kinds", { Format(bits, bits, "image/x-be-bitmap"),
			Format('PNG ', bits, "image/png"),
			Format('DOTS', bits, "image/x-dotted") } },
		{ 23, "Pictures", { Format('PNG ', bits, "image/png") } },
		{ 24, "Sounds", { Format('WAVE', 'soun', "audio/x-wav") } },
		{ 25, "Unknown Type", { Format('UNKN', bits, "image/x-nobody") } },
		{ 26, "Shouting", { Format(bits, bits, "IMAGE/X-BE-BITMAP") } },
	};
	QVTranslatorIO::InstantiateMultiple(fList, &roster);
	ASSERT_EQ(fList.CountItems(), 3);
	struct Want {
		const char* name;
		uint32 id;
		uint32 type;
		const char* mime;
		const char* extension;
	};
	// The rows follow the order of the roster, because handlers are compared by position.
	const Want wants[] = {
		{ "Two Kinds", 22, 'DOTS', "image/x-dotted", ".dot" },
		{ "Pictures", 23, 'PNG ', "image/png", ".png" },
		{ "Unknown Type", 25, 'UNKN', "image/x-nobody", "" },
	};
	for (int32 i = 0; i < 3; i++) {
		QVTranslatorIO* handler = Handler(fList, i);
		ASSERT_NE(handler, nullptr);
		SCOPED_TRACE(wants[i].name);
		EXPECT_STREQ(handler->MenuName(), wants[i].name);
		EXPECT_EQ(handler->TranslatorId(), wants[i].id);
		EXPECT_EQ(handler->OutputFormat().type, wants[i].type);
		EXPECT_STREQ(handler->MimeType(), wants[i].mime);
		EXPECT_STREQ(handler->Extension(), wants[i].extension);
		EXPECT_FALSE(handler->IsInternal());
		EXPECT_EQ(handler->Capabilities(), 2u);
	}
	// Extensions arrive with or without their dot, so adding one must change nothing when it is
	// already there, and a null extension must give an empty string.
	EXPECT_EQ(QVTranslatorIO::DottedExtension("png"), ".png");
	EXPECT_EQ(QVTranslatorIO::DottedExtension(".png"), ".png");
	EXPECT_EQ(QVTranslatorIO::DottedExtension(nullptr), "");

	// A handler made without a name must not pass null on: its menu name is empty and its export
	// title falls back to the general wording.
	QVTranslatorIO unnamed(nullptr, nullptr, nullptr, 1);
	EXPECT_STREQ(unnamed.MenuName(), "");
	EXPECT_STREQ(unnamed.ExportTitle(), "Export with a BeOS Translator");
	EXPECT_STREQ(Handler(fList, 1)->ExportTitle(),
		"Export using BeOS Translator 'Pictures'");
}


TEST_F(QVTranslatorIOTest, WritesThroughThePlatformTranslators)
{
	QVTranslatorIO::InstantiateMultiple(fList);
	// The count and the two checks below pin the order of the platform's handlers, since this test
	// later uses positions 0, 1 and 3.
	ASSERT_EQ(fList.CountItems(), 4);
	QVTranslatorIO* png = Handler(fList, 0);
	QVTranslatorIO* bmp = Handler(fList, 3);
	ASSERT_STREQ(png->MimeType(), "image/png");
	ASSERT_STREQ(bmp->Extension(), ".bmp");

	QVRaster* raster = MakeRaster(5, 3, 0xFF204060u);
	SetPixel(raster, 0, 0, 0xFFFF0000u);
	// Half-transparent blue in the last pixel is the probe for alpha: written as it is it returns
	// as opaque blue, composed on a background it returns mixed.
	SetPixel(raster, 4, 2, 0x800000FFu);
	RecordingProgress progress;
	ASSERT_TRUE(png->Write("/boot/home/out.png", raster, nullptr, 0, nullptr,
		&progress));
	EXPECT_EQ(progress.fTotal, 2);
	// Without composing there are two steps of work, yet three reports, because the start at 0 is
	// reported too.
	EXPECT_EQ(progress.fSteps, std::vector<int32>({ 0, 1, 2 }));
	EXPECT_EQ(progress.fTexts, std::vector<std::string>({
		"Gathering Raster Info…", "Exporting with the Translator…",
		"Done !" }));
	EXPECT_TRUE(progress.fTerminated);

	// The picture's colours come back; the translator writes no alpha.
	std::unique_ptr<BBitmap> back(BTranslationUtils::GetBitmap(
		"/boot/home/out.png"));
	ASSERT_NE(back, nullptr);
	ASSERT_TRUE(back->Bounds() == BRect(0, 0, 4, 2));
	// The lambda holds `back` by reference, so after each reset below it reads the newly loaded
	// bitmap. Rows are found through BytesPerRow because they may be padded.
	auto at = [&](int32 x, int32 y) {
		return reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(back->Bits())
				+ y * back->BytesPerRow())[x];
	};
	EXPECT_EQ(at(0, 0), 0xFFFF0000u);
	EXPECT_EQ(at(2, 1), 0xFF204060u);
	EXPECT_EQ(at(4, 2), 0xFF0000FFu);
	// A second opinion from an independent decoder, made only where Python with PIL is installed;
	// elsewhere the block is skipped without failing.
	if (system("python3 -c 'import PIL' 2>/dev/null") == 0) {
		EXPECT_EQ(RunCommand("python3 -c \"from PIL import Image\n"
			"im = Image.open('" + Real("/boot/home/out.png") + "')\n"
			"print(im.format, im.size, im.getpixel((0, 0)),"
			" im.getpixel((2, 1)), im.getpixel((4, 2)))\""),
			"PNG (5, 3) (255, 0, 0) (32, 64, 96) (0, 0, 255)\n");
	}

	// Composing needs both keys: without the colour the bytes go as
	// they are.
	QVMessage params;
	params.AddBool("ra_hasbackcol", true);
	ASSERT_TRUE(bmp->Write("/boot/home/plain.bmp", raster, nullptr, 0,
		&params, nullptr));
	back.reset(BTranslationUtils::GetBitmap("/boot/home/plain.bmp"));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(at(4, 2), 0xFF0000FFu);
	// The same message gains its second key here, so the two BMP writes differ in nothing but the
	// background colour, opaque white.
	params.AddInt32("ra_back_col", int32(0xFFFFFFFFu));
	RecordingProgress composing;
	ASSERT_TRUE(bmp->Write("/boot/home/composed.bmp", raster, nullptr, 0,
		&params, &composing));
	// Composing adds one step between gathering and exporting, which raises the total from 2 to 3.
	EXPECT_EQ(composing.fTotal, 3);
	EXPECT_EQ(composing.fTexts[1], "Composing Alpha Layer…");
	EXPECT_EQ(composing.fSteps.back(), 3);
	back.reset(BTranslationUtils::GetBitmap("/boot/home/composed.bmp"));
	ASSERT_NE(back, nullptr);
	// Alpha 0x80 is 128 of 255, so red becomes 0 x 128/255 + 255 x 127/255 = 127, with one step
	// allowed for rounding. Blue is 255 in both pixel and background and stays 255.
	const uint32 mixed = at(4, 2);
	EXPECT_NEAR(int((mixed >> 16) & 0xFF), 127, 1);
	EXPECT_EQ(mixed & 0xFF, 0xFFu);
	EXPECT_EQ(at(0, 0), 0xFFFF0000u);
	// The given raster is left as it was.
	EXPECT_EQ(Pixel(raster, 4, 2), 0x800000FFu);

	// A folder that does not exist: false, and the progress still ends.
	RecordingProgress failing;
	EXPECT_FALSE(png->Write("/boot/home/missing/out.png", raster, nullptr, 0,
		nullptr, &failing));
	EXPECT_EQ(failing.fTexts.back(), "Done !");
	EXPECT_TRUE(failing.fTerminated);
	EXPECT_FALSE(Exists("/boot/home/missing"));
	// No raster and no document: nothing.
	EXPECT_FALSE(png->Write("/boot/home/none.png", nullptr, nullptr, 0,
		nullptr, nullptr));
	EXPECT_FALSE(Exists("/boot/home/none.png"));
	delete raster;

	// Only the JPEG translator has settings of its own.
	BView* view = nullptr;
	BRect rect;
	// The view starts as null so that a refusal can be seen to leave it alone. The view that the
	// second call makes belongs to the test.
	EXPECT_FALSE(png->MakeConfigurationView(view, rect));
	EXPECT_EQ(view, nullptr);
	ASSERT_TRUE(Handler(fList, 1)->MakeConfigurationView(view, rect));
	EXPECT_NE(view, nullptr);
	delete view;
}


// The translators' output goes straight into the file: each of the four
// formats writes a whole picture that reads back at its size and colours.
TEST_F(QVTranslatorIOTest, EachTranslatorWritesAWholeFile)
{
	QVTranslatorIO::InstantiateMultiple(fList);
	ASSERT_EQ(fList.CountItems(), 4);
	// The pixels alone take 300 x 200 x 4 = 240,000 bytes, far more than the 5 x 3 picture of the
	// test above.
	QVRaster* raster = MakeRaster(300, 200, 0xFF204060u);
	for (int32 i = 0; i < fList.CountItems(); i++) {
		QVTranslatorIO* handler = Handler(fList, i);
		SCOPED_TRACE(handler->MimeType());
		// Each handler's extension gives its file a name of its own, such as whole.png, so one
		// format never reads back another's output.
		const std::string path = std::string("/boot/home/whole")
			+ handler->Extension();
		ASSERT_TRUE(handler->Write(path.c_str(), raster, nullptr, 0, nullptr,
			nullptr));
		std::unique_ptr<BBitmap> back(BTranslationUtils::GetBitmap(
			path.c_str()));
		ASSERT_NE(back, nullptr);
		EXPECT_TRUE(back->Bounds() == BRect(0, 0, 299, 199));
		// The bottom right pixel is the one to check, since a file cut short would lose its end
		// first.
		const uint32 last = reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(back->Bits())
				+ 199 * back->BytesPerRow())[299];
		// JPEG may shift a colour by a step or two.
		EXPECT_NEAR(int((last >> 8) & 0xFF), 0x40, 3);
		EXPECT_NEAR(int(last & 0xFF), 0x60, 3);
	}
	delete raster;
}
