// The GIF handlers: still and animated writes, palettes and their
// compaction, and the files as other programs read them.
#include "ImageTestSupport.h"

#include <set>

#include "QVDocument.h"
#include "QVEnvelopManager.h"
#include "QVGifIO.h"
#include "QVMessage.h"
#include "QVReadGif.h"

namespace {

// Writes GIFs through the still and the animated handler and checks them at two levels: the raw
// blocks of the file, and the pixels QVReadGif decodes from it. Descriptors and ControlBytes pick
// out frame boxes and disposal bytes, which show how a picture was trimmed; Read returns the
// composed frames. Further tests call the palette compactor and the crop helpers directly, or hand
// the file to other programs. The background in "ra_back_col" steers much of this: kClear, with
// alpha 0, asks for transparency, an opaque colour for a filled picture.
const uint32 kClear = 0x00FFFFFFu;

class QVGifIOTest : public ImageTest {
protected:
	std::vector<QVRaster*> Read(const char* path, QVMessage* info = nullptr)
	{
		QVRasterList list(nullptr, 32);
		QVReadGif reader;
		// The result is not checked here; a file that fails to read shows up as a wrong number of
		// frames.
		reader.ReadAllFile(path, list, info, false);
		std::vector<QVRaster*> frames;
		// Taking from the front keeps the frame order. The rasters then belong to the caller, who
		// frees them with Delete.
		while (list.CountItems() > 0)
			frames.push_back(list.RemoveItem(0));
		return frames;
	}

	static void Delete(std::vector<QVRaster*>& frames)
	{
		for (QVRaster* frame : frames)
			delete frame;
		frames.clear();
	}

	// The image descriptors of a file: left, top, width, height.
	static std::vector<std::vector<int>> Descriptors(const std::string& file)
	{
		std::vector<std::vector<int>> result;
		// The first block follows 6 signature bytes and 7 screen bytes, plus the global table if
		// byte 10 announces one. For 0xF0 the table has 2 entries, so the blocks begin at 13 + 6 =
		// 19.
		size_t at = 13;
		if (uint8(file[10]) & 0x80)
			at += 3 * (size_t(2) << (file[10] & 7));
		// GIF words have their low byte first.
		auto word = [&file](size_t i) {
			return int(uint8(file[i])) | (int(uint8(file[i + 1])) << 8);
		};
		// Steps over a chain of data blocks by their length bytes and returns the position after
		// the closing zero.
		auto skip = [&file](size_t i) {
			while (i < file.size() && file[i] != 0)
				i += size_t(uint8(file[i])) + 1;
			return i + 1;
		};
		while (at < file.size()) {
			if (file[at] == '!') {
				// An extension has two bytes, the mark and its label, before its data blocks.
				at = skip(at + 2);
			} else if (file[at] == ',') {
				result.push_back({ word(at + 1), word(at + 3), word(at + 5),
					word(at + 7) });
				// The descriptor is 10 bytes long and ends with the packed byte, whose top bit
				// announces a local table.
				at += 10;
				if (uint8(file[at - 1]) & 0x80)
					at += 3 * (size_t(2) << (file[at - 1] & 7));
				// One byte, the LZW code size, precedes the pixel data.
				at = skip(at + 1);
			} else
				break;
		}
		return result;
	}

	// The packed bytes of the graphic control extensions, in order.
	static std::vector<int> ControlBytes(const std::string& file)
	{
		std::vector<int> packed;
		for (size_t i = 0; i + 3 < file.size(); i++) {
			// These are the three bytes that open a control extension; the next one holds
			// transparency in bit 0 and the disposal from bit 2 up, so 5 is leave in place and 9
			// restore to background, both with transparency.
			if (uint8(file[i]) == 0x21 && uint8(file[i + 1]) == 0xF9
				&& file[i + 2] == 4) {
				packed.push_back(uint8(file[i + 3]));
			}
		}
		return packed;
	}
};

}	// namespace


TEST_F(QVGifIOTest, StillWithTransparentBackgroundIsTrimmed)
{
	QVRaster* raster = MakeRaster(10, 8, 0);
	// Columns 2 to 6 and rows 3 to 4 are painted, so the trimmed frame must be 5 by 2 at (2, 3).
	for (int y = 3; y <= 4; y++)
		for (int x = 2; x <= 6; x++)
			SetPixel(raster, x, y, 0xFF0000FFu);
	QVMessage params;
	params.AddInt32("ra_back_col", int32(kClear));
	QVSimpleGifIO gif;
	ASSERT_TRUE(gif.Write("/boot/home/trim.gif", raster, nullptr, 0, &params,
		nullptr));
	const std::string file = ReadFile("/boot/home/trim.gif");
	// The screen keeps the full 10 by 8 although the frame is trimmed. The explicit length is
	// needed because the literal contains zero bytes.
	EXPECT_EQ(file.substr(6, 4), std::string("\x0A\x00\x08\x00", 4));
	EXPECT_EQ(Descriptors(file), (std::vector<std::vector<int>>{
		{ 2, 3, 5, 2 } }));
	// Only the transparency bit is set: a still picture asks for no disposal.
	EXPECT_EQ(ControlBytes(file), std::vector<int>{ 1 });
	auto frames = Read("/boot/home/trim.gif");
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(Pixel(frames[0], 2, 3), 0xFF0000FFu);
	// This pixel lies outside the stored frame, and the reader still returns it as transparent.
	EXPECT_EQ(Pixel(frames[0], 0, 0) >> 24, 0u);
	Delete(frames);
	delete raster;
}


TEST_F(QVGifIOTest, TransparentBackgroundWithoutTransparentPixels)
{
	QVRaster* raster = MakeRaster(3, 3, 0xFF00FF00u);
	QVMessage params;
	params.AddInt32("ra_back_col", int32(kClear));
	QVSimpleGifIO gif;
	ASSERT_TRUE(gif.Write("/boot/home/solid.gif", raster, nullptr, 0,
		&params, nullptr));
	const std::string file = ReadFile("/boot/home/solid.gif");
	// A transparent entry (index 0) and one colour; the extension names it.
	EXPECT_EQ(uint8(file[10]), 0xF0);
	EXPECT_EQ(ControlBytes(file), std::vector<int>{ 1 });
	// With no transparent pixel at the edges nothing is trimmed.
	EXPECT_EQ(Descriptors(file), (std::vector<std::vector<int>>{
		{ 0, 0, 3, 3 } }));
	delete raster;
}


TEST_F(QVGifIOTest, OpaqueBackgroundFillsTransparentPixels)
{
	QVRaster* raster = MakeRaster(4, 4, 0);
	SetPixel(raster, 1, 1, 0xFF000000u);
	QVMessage params;
	// An opaque background takes the place of transparent pixels, so the frame stays whole and
	// needs no control extension.
	params.AddInt32("ra_back_col", int32(0xFFFF0000u));
	QVSimpleGifIO gif;
	RecordingProgress progress;
	ASSERT_TRUE(gif.Write("/boot/home/opaque.gif", raster, nullptr, 0,
		&params, &progress));
	const std::string file = ReadFile("/boot/home/opaque.gif");
	EXPECT_EQ(Descriptors(file), (std::vector<std::vector<int>>{
		{ 0, 0, 4, 4 } }));
	EXPECT_TRUE(ControlBytes(file).empty());
	auto frames = Read("/boot/home/opaque.gif");
	ASSERT_EQ(frames.size(), 1u);
	// This pixel was transparent in the source and comes back in the background red.
	EXPECT_EQ(Pixel(frames[0], 0, 0), 0xFFFF0000u);
	EXPECT_EQ(Pixel(frames[0], 1, 1), 0xFF000000u);
	Delete(frames);
	EXPECT_EQ(progress.fTotal, 5);
	EXPECT_EQ(progress.fTexts.back(), "Done !");
	EXPECT_TRUE(progress.fTerminated);
	delete raster;
}


TEST_F(QVGifIOTest, ColourCountIsHeldToTheQuantizersRange)
{
	QVRaster* raster = MakeRaster(16, 16, 0);
	// Red follows x and blue follows y in steps of 16, which makes 256 different colours, enough
	// that the quantizer has real work at each count.
	for (int y = 0; y < 16; y++)
		for (int x = 0; x < 16; x++)
			SetPixel(raster, x, y, 0xFF000000u | uint32(x * 16) << 16
				| uint32(y * 16));
	QVSimpleGifIO gif;
	// Counts below, at the edge of and far above a usable palette must still give a GIF rather
	// than an error.
	for (int32 colours : { -5, 0, 1, 1000 }) {
		SCOPED_TRACE(colours);
		QVMessage params;
		params.AddInt32("ra_nb_colors", colours);
		EXPECT_TRUE(gif.Write("/boot/home/count.gif", raster, nullptr, 0,
			&params, nullptr));
		const std::string file = ReadFile("/boot/home/count.gif");
		EXPECT_EQ(file.substr(0, 6), "GIF89a");
	}
	delete raster;
}


TEST_F(QVGifIOTest, BuiltInPalettes)
{
	// Every colour of the Web-safe map once, on a transparent background.
	const Quantizer::Cmap& web = Quantizer::Cmap::GetCmap(0);
	ASSERT_EQ(web.count, 216);
	// 18 by 13 is 234 pixels. The 216 colours fill the first 12 rows, and the last row stays
	// transparent so that the transparent entry is really used.
	QVRaster* raster = MakeRaster(18, 13, 0);
	std::set<uint32> webColours;
	for (int i = 0; i < 216; i++) {
		const uint32 colour = 0xFF000000u | uint32(web.entries[i].r) << 16
			| uint32(web.entries[i].g) << 8 | web.entries[i].b;
		webColours.insert(colour);
		SetPixel(raster, i % 18, i / 18, colour);
	}
	// Collects the visible colours of a file; transparent pixels are left out, since their colour
	// has no meaning.
	auto colours = [this](const char* path) {
		std::set<uint32> seen;
		auto frames = Read(path);
		for (QVRaster* frame : frames)
			for (uint32 pixel : Pixels(frame))
				if ((pixel >> 24) != 0)
					seen.insert(pixel);
		Delete(frames);
		return seen;
	};
	QVSimpleGifIO gif;
	QVMessage params;
	params.AddInt32("ra_back_col", int32(kClear));
	params.AddBool("24to8_isfixedpal", true);
	// This value is one above the GetCmap index: 1 selects the map read with GetCmap(0), and 2
	// below the one from GetCmap(1).
	params.AddInt32("24to8_fix_palette", 1);
	params.AddInt32("24to8_quant_id", 1);
	// The whole map plus a transparent entry: every colour kept exactly.
	ASSERT_TRUE(gif.Write("/boot/home/web.gif", raster, nullptr, 0, &params,
		nullptr));
	// Comparing sets shows that no colour was lost and none was shifted.
	EXPECT_EQ(colours("/boot/home/web.gif"), webColours);
	EXPECT_EQ(ControlBytes(ReadFile("/boot/home/web.gif")).size(), 1u);

	// 64 colours taken from the map (the octree first, so the fixed-palette
	// quantizer would refuse nothing).
	params.ReplaceInt32("24to8_quant_id", 0);
	params.AddInt32("ra_nb_colors", 64);
	ASSERT_TRUE(gif.Write("/boot/home/web64.gif", raster, nullptr, 0,
		&params, nullptr));
	std::set<uint32> reduced = colours("/boot/home/web64.gif");
	EXPECT_LE(reduced.size(), 64u);
	// The lower bound catches a reduction that collapses the picture to a handful of colours while
	// still staying within 64.
	EXPECT_GT(reduced.size(), 16u);
	for (uint32 colour : reduced)
		EXPECT_TRUE(webColours.count(colour) == 1) << std::hex << colour;

	// The "Windows" map has 256 colours and no transparent entry: with 256
	// colours it goes through the octree, and every colour is the map's.
	const Quantizer::Cmap& windows = Quantizer::Cmap::GetCmap(1);
	std::set<uint32> windowsColours;
	for (int i = 0; i < windows.count; i++) {
		windowsColours.insert(0xFF000000u | uint32(windows.entries[i].r) << 16
			| uint32(windows.entries[i].g) << 8 | windows.entries[i].b);
	}
	params.ReplaceInt32("24to8_fix_palette", 2);
	params.ReplaceInt32("ra_nb_colors", 256);
	ASSERT_TRUE(gif.Write("/boot/home/windows.gif", raster, nullptr, 0,
		&params, nullptr));
	for (uint32 colour : colours("/boot/home/windows.gif"))
		EXPECT_TRUE(windowsColours.count(colour) == 1) << std::hex << colour;

	// A quantizer that cannot make the chosen kind of palette fails before
	// any file is made.
	params.ReplaceInt32("24to8_quant_id", 2);
	EXPECT_FALSE(gif.Write("/boot/home/neural.gif", raster, nullptr, 0,
		&params, nullptr));
	// The refusal must come before the file is created, not leave a partial one behind.
	EXPECT_FALSE(Exists("/boot/home/neural.gif"));
	// An id that belongs to no usable quantizer fails in the same way.
	params.ReplaceInt32("24to8_quant_id", 9);
	EXPECT_FALSE(gif.Write("/boot/home/none.gif", raster, nullptr, 0,
		&params, nullptr));
	delete raster;
}


TEST_F(QVGifIOTest, CompactorMergesEqualColoursAndKeepsTheTransparentEntry)
{
	Quantizer::Cmap cmap;
	cmap.count = 6;
	cmap.transparent = 2;
	const Quantizer::Cmap::Color entries[6] = { { 1, 2, 3 }, { 9, 9, 9 },
		{ 0, 0, 0 }, { 1, 2, 3 }, { 4, 5, 6 }, { 7, 7, 7 } };
	for (int i = 0; i < 6; i++)
		cmap.entries[i] = entries[i];
	uint8 pixels[] = { 0, 3, 4, 4, 0, 3, 5 };
	CmapCompactor compactor(cmap);
	// The calls build on each other: Stat notes which entries the pixels use, CompactCmap shrinks
	// the map in place, and CompactPixmap renumbers the pixels to match.
	compactor.Stat(pixels, 7);
	compactor.CompactCmap();
	compactor.CompactPixmap(pixels, 7);
	// Entry 1 is unused, 3 equals 0; the unused transparent entry stays.
	ASSERT_EQ(cmap.count, 4);
	EXPECT_EQ(cmap.transparent, 1);
	EXPECT_EQ(cmap.entries[0].r, 1);
	EXPECT_EQ(cmap.entries[2].r, 4);
	EXPECT_EQ(cmap.entries[3].r, 7);
	// Old index 3 becomes 0 through its equal, 4 becomes 2 and 5 becomes 3.
	EXPECT_EQ(std::vector<uint8>(pixels, pixels + 7),
		(std::vector<uint8>{ 0, 0, 2, 2, 0, 0, 3 }));
}


TEST_F(QVGifIOTest, CropHelpers)
{
	QVRaster* raster = MakeRaster(5, 4, 7);
	// A raster of nothing but background gives the one pixel at the corner, since the edges are
	// inclusive; an empty frame could not be written.
	EXPECT_EQ(QVSimpleGifIO::cropFrame(7, raster), QVRect<int32>(0, 0, 0, 0));
	SetPixel(raster, 3, 1, 8);
	SetPixel(raster, 1, 2, 9);
	const QVRect<int32> rect = QVSimpleGifIO::cropFrame(7, raster);
	// The changed pixels (3, 1) and (1, 2) span columns 1 to 3 and rows 1 to 2.
	EXPECT_EQ(rect, QVRect<int32>(1, 1, 3, 2));
	QVRaster* cropped = QVSimpleGifIO::cropRaster(raster, rect);
	ASSERT_NE(cropped, nullptr);
	// The first three values are row 1, ending in the 8; the others are row 2, starting with the
	// 9.
	EXPECT_EQ(Pixels(cropped), (std::vector<uint32>{ 7, 7, 8, 9, 7, 7 }));
	delete cropped;
	delete raster;
}


namespace {

// A document with frames 1 to n, each 10 hundredths long.
class AnimDocument : public QVDocument {
public:
	explicit AnimDocument(int32 frames)
	{
		// Inclusive edges make this 6 by 4, the size of the rasters the tests pass in.
		SetCanvasFrame(QVRect<int32>(0, 0, 5, 3));
		EnvelopManager()->SetMaxFrame(frames, false);
		for (int32 f = 1; f <= frames; f++)
			EnvelopManager()->SetFrameDuration(f, 10);
	}
};

}	// namespace


TEST_F(QVGifIOTest, IdenticalFramesBecomeOneWholeAndTwoPixels)
{
	AnimDocument doc(3);
	QVRasterList frames(nullptr, 32);
	for (int i = 0; i < 3; i++)
		frames.AddItem(MakeRaster(6, 4, 0xFF336699u));
	QVMessage params;
	params.AddInt32("gif_loop", 0);
	QVAnimGifIO gif;
	ASSERT_TRUE(gif.Write("/boot/home/same.gif", &frames, &doc, 0, 1, 3,
		&params, nullptr));
	const std::string file = ReadFile("/boot/home/same.gif");
	// A frame equal to the one before has nothing to draw, yet it must exist to carry its delay,
	// so it shrinks to a single pixel.
	EXPECT_EQ(Descriptors(file), (std::vector<std::vector<int>>{
		{ 0, 0, 6, 4 }, { 0, 0, 1, 1 }, { 0, 0, 1, 1 } }));
	// Leave in place everywhere; the two pixels are transparent.
	EXPECT_EQ(ControlBytes(file), (std::vector<int>{ 5, 5, 5 }));
	auto decoded = Read("/boot/home/same.gif");
	ASSERT_EQ(decoded.size(), 3u);
	// The single pixels are transparent and the earlier picture was left in place, so the colour
	// shows through in each frame.
	for (QVRaster* frame : decoded)
		EXPECT_EQ(Pixel(frame, 0, 0), 0xFF336699u);
	Delete(decoded);
	// Writing leaves the caller's list and its rasters as they were.
	EXPECT_EQ(frames.CountItems(), 3);
}


TEST_F(QVGifIOTest, VanishingPixelRestoresToBackground)
{
	AnimDocument doc(2);
	QVRasterList frames(nullptr, 32);
	QVRaster* first = MakeRaster(6, 4, 0);
	// The red pixel is gone in the second frame. Drawing over a picture left in place cannot make
	// a pixel transparent again, so the first frame has to be cleared before the second is shown.
	SetPixel(first, 1, 1, 0xFFFF0000u);
	SetPixel(first, 4, 2, 0xFF00FF00u);
	QVRaster* second = MakeRaster(6, 4, 0);
	SetPixel(second, 4, 2, 0xFF00FF00u);
	frames.AddItem(first);
	frames.AddItem(second);
	QVMessage params;
	params.AddInt32("ra_back_col", int32(kClear));
	QVAnimGifIO gif;
	ASSERT_TRUE(gif.Write("/boot/home/vanish.gif", &frames, &doc, 0, 1, 2,
		&params, nullptr));
	const std::string file = ReadFile("/boot/home/vanish.gif");
	// The first frame is trimmed; the second is the box of what is not
	// background; the first frame's disposal restores to background.
	EXPECT_EQ(Descriptors(file), (std::vector<std::vector<int>>{
		{ 1, 1, 4, 2 }, { 4, 2, 1, 1 } }));
	EXPECT_EQ(ControlBytes(file), (std::vector<int>{ 9, 9 }));
	auto decoded = Read("/boot/home/vanish.gif");
	ASSERT_EQ(decoded.size(), 2u);
	// The red pixel must be gone after composition, not merely absent from the second frame's
	// data.
	EXPECT_EQ(Pixel(decoded[1], 1, 1) >> 24, 0u);
	EXPECT_EQ(Pixel(decoded[1], 4, 2), 0xFF00FF00u);
	Delete(decoded);

	// With the NetPositive choice and a transparent background every frame
	// restores to background.
	params.AddBool("24to8_netposcomp", true);
	ASSERT_TRUE(gif.Write("/boot/home/netpositive.gif", &frames, &doc, 0, 1,
		2, &params, nullptr));
	EXPECT_EQ(ControlBytes(ReadFile("/boot/home/netpositive.gif")),
		(std::vector<int>{ 9, 9 }));
}


TEST_F(QVGifIOTest, DelaysAndUnusableFrames)
{
	AnimDocument doc(4);
	QVEnvelopManager* manager = doc.EnvelopManager();
	manager->SetFrameDuration(1, 12.7f);
	manager->SetFrameDuration(3, 100000.0f);
	manager->SetFrameDuration(4, 33.0f);
	// Frames 2 and 3 are left out of the file, so four rasters give two frames.
	manager->SetFrameUsable(2, false);
	manager->SetFrameUsable(3, false);
	QVRasterList frames(nullptr, 32);
	const uint32 colours[] = { 0xFF110000u, 0xFF220000u, 0xFF330000u,
		0xFF440000u };
	for (uint32 colour : colours)
		frames.AddItem(MakeRaster(6, 4, colour));
	QVAnimGifIO gif;
	ASSERT_TRUE(gif.Write("/boot/home/delays.gif", &frames, &doc, 0, 1, 4,
		nullptr, nullptr));
	QVMessage info;
	auto decoded = Read("/boot/home/delays.gif", &info);
	ASSERT_EQ(decoded.size(), 2u);
	EXPECT_EQ(Pixel(decoded[0], 0, 0), colours[0]);
	EXPECT_EQ(Pixel(decoded[1], 0, 0), colours[3]);
	Delete(decoded);
	int32 delay = 0;
	// Frame 1 takes the time of frame 3, the last unusable one after it.
	EXPECT_TRUE(info.FindInt32("gce_delay", 0, &delay));
	// 100000 hundredths stop at 65535, the most 16 bits hold. The mask in AddFrame8 alone would
	// give 34464, so the limit has to apply before that point.
	EXPECT_EQ(delay, 65535);
	EXPECT_TRUE(info.FindInt32("gce_delay", 1, &delay));
	EXPECT_EQ(delay, 33);

	// A fixed speed replaces the document's durations.
	QVMessage speed;
	speed.AddBool("gif_use_speed", true);
	speed.AddInt32("gif_speed", 7);
	ASSERT_TRUE(gif.Write("/boot/home/speed.gif", &frames, &doc, 0, 1, 4,
		&speed, nullptr));
	QVMessage fixed;
	decoded = Read("/boot/home/speed.gif", &fixed);
	Delete(decoded);
	EXPECT_TRUE(fixed.FindInt32("gce_delay", 0, &delay));
	// Frame 1 no longer takes the time of frame 3: the fixed speed comes before that rule.
	EXPECT_EQ(delay, 7);

	// A list of another length is emptied and would receive the rendered
	// frames; with no view image to render nothing is written.
	QVRasterList other(nullptr, 32);
	// One raster for a range of four frames is the wrong length.
	other.AddItem(MakeRaster(6, 4, 0xFF000000u));
	EXPECT_FALSE(gif.Write("/boot/home/other.gif", &other, &doc, 0, 1, 4,
		nullptr, nullptr));
	EXPECT_EQ(other.CountItems(), 0);
	EXPECT_FALSE(Exists("/boot/home/other.gif"));

	// 12.7 hundredths are cut to 12.
	manager->SetFrameUsable(2, true);
	QVRasterList pair(nullptr, 32);
	pair.AddItem(MakeRaster(6, 4, 0xFF000000u));
	pair.AddItem(MakeRaster(6, 4, 0xFFFFFFFFu));
	ASSERT_TRUE(gif.Write("/boot/home/cut.gif", &pair, &doc, 0, 1, 2,
		nullptr, nullptr));
	QVMessage cut;
	decoded = Read("/boot/home/cut.gif", &cut);
	Delete(decoded);
	EXPECT_TRUE(cut.FindInt32("gce_delay", 0, &delay));
	EXPECT_EQ(delay, 12);
	// Without a document the animated writer fails, even though the list of frames is complete.
	EXPECT_FALSE(gif.Write("/boot/home/nodoc.gif", &frames, nullptr, 0, 1, 4,
		nullptr, nullptr));
}


TEST_F(QVGifIOTest, OtherProgramsReadOurFiles)
{
	// Pillow is tried by importing it, as it is a Python module and not a command that HaveTool
	// could find.
	if (!HaveTool("identify") || system("/usr/bin/python3 -c 'import PIL' "
			"2>/dev/null") != 0) {
		GTEST_SKIP() << "ImageMagick or Pillow missing";
	}
	AnimDocument doc(3);
	// The middle frame gets its own delay, so a mix-up in the order of delays would show.
	doc.EnvelopManager()->SetFrameDuration(2, 25);
	QVRasterList frames(nullptr, 32);
	frames.AddItem(MakeRaster(6, 4, 0xFFFF0000u));
	QVRaster* second = MakeRaster(6, 4, 0xFFFF0000u);
	// One differing pixel makes the second frame a small partial one, which the other programs
	// have to place correctly over the first.
	SetPixel(second, 2, 2, 0xFF0000FFu);
	frames.AddItem(second);
	frames.AddItem(MakeRaster(6, 4, 0xFF00FF00u));
	QVMessage params;
	params.AddInt32("gif_loop", 3);
	// Interlaced rows test the pass order as well: a wrong order would put the blue pixel
	// elsewhere.
	params.AddBool("ra_interlace", true);
	QVAnimGifIO gif;
	ASSERT_TRUE(gif.Write("/boot/home/cross.gif", &frames, &doc, 0, 1, 3,
		&params, nullptr));
	const std::string path = Real("/boot/home/cross.gif");
	EXPECT_EQ(RunCommand("identify -format '%T\\n' " + path + " 2>&1"),
		"10\n25\n10\n");
	// Three repeats after the first showing: ImageMagick counts four plays.
	EXPECT_EQ(RunCommand("identify -verbose " + path
		+ " | grep -c 'Iterations: 4'"), "3\n");
	// Pillow composes the frames as we do.
	const std::string pillow = RunCommand("/usr/bin/python3 -c \""
		"from PIL import Image, ImageSequence\n"
		"im = Image.open('" + path + "')\n"
		"for f in ImageSequence.Iterator(im):\n"
		"    r = f.convert('RGBA')\n"
		"    print(r.getpixel((0, 0)), r.getpixel((2, 2)))\n"
		"\"");
	EXPECT_EQ(pillow, "(255, 0, 0, 255) (255, 0, 0, 255)\n"
		"(255, 0, 0, 255) (0, 0, 255, 255)\n"
		"(0, 255, 0, 255) (0, 255, 0, 255)\n");
	// Coalescing builds each full picture from the partial frames, so the pixel read at (2, 2) is
	// the one a viewer would see.
	const std::string magick = RunCommand("convert " + path
		+ " -coalesce -alpha off -format '%[pixel:p{2,2}]\\n' info: 2>&1");
	EXPECT_EQ(magick, "srgb(255,0,0)\nsrgb(0,0,255)\nsrgb(0,255,0)\n");
}


TEST_F(QVGifIOTest, CancelAtEveryStepLeavesTheOldFile)
{
	QVRaster* raster = MakeRaster(8, 8, 0xFF123456u);
	QVSimpleGifIO gif;
	// The range reaches past the checks a run may make, so the cancel point may lie beyond its
	// end.
	for (int cancelAt = 1; cancelAt <= 6; cancelAt++) {
		SCOPED_TRACE(cancelAt);
		// Restored in each round, because a run that is not cancelled replaces it.
		WriteFile("/boot/home/old.gif", "old");
		RecordingProgress progress(cancelAt);
		// A cancel is not an error: Write answers true in either case.
		EXPECT_TRUE(gif.Write("/boot/home/old.gif", raster, nullptr, 0,
			nullptr, &progress));
		// Only a run that reached its cancel point must have kept the old content; any other has
		// written a new file.
		if (progress.fChecks >= cancelAt)
			EXPECT_EQ(ReadFile("/boot/home/old.gif"), "old");
		// Just "data" and "old.gif" may be there: a third name would be a temporary file left
		// behind.
		EXPECT_EQ(List("/boot/home").size(), 2u);
	}
	AnimDocument doc(3);
	QVRasterList frames(nullptr, 32);
	// The colours differ in blue, so each frame has something to draw and the writer goes through
	// its full work.
	for (int i = 0; i < 3; i++)
		frames.AddItem(MakeRaster(6, 4, 0xFF000000u | uint32(i)));
	QVAnimGifIO anim;
	for (int cancelAt = 1; cancelAt <= 12; cancelAt++) {
		SCOPED_TRACE(cancelAt);
		WriteFile("/boot/home/old.gif", "old");
		RecordingProgress progress(cancelAt);
		EXPECT_TRUE(anim.Write("/boot/home/old.gif", &frames, &doc, 0, 1, 3,
			nullptr, &progress));
		if (progress.fChecks >= cancelAt)
			EXPECT_EQ(ReadFile("/boot/home/old.gif"), "old");
		EXPECT_EQ(List("/boot/home").size(), 2u);
	}
	delete raster;
}
