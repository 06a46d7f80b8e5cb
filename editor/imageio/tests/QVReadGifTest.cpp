// The GIF decoder: colour tables, transparency, disposal, interlacing,
// extensions and the limits on damaged or absurd files.
#include "ImageTestSupport.h"

#include <random>

#include "QVMessage.h"
#include "QVReadGif.h"

namespace {

const uint32 kRed = 0xFFFF0000u;
const uint32 kGreen = 0xFF00FF00u;
const uint32 kBlue = 0xFF0000FFu;
const uint32 kBlack = 0xFF000000u;

class QVReadGifTest : public ImageTest {
protected:
	// Every frame of a file, row by row.
	std::vector<std::vector<uint32>> Frames(const char* path,
		QVMessage* info = nullptr, bool* ok = nullptr)
	{
		QVRasterList list(nullptr, 32);
		QVReadGif reader;
		bool read = reader.ReadAllFile(path, list, info, false);
		if (ok != nullptr)
			*ok = read;
		std::vector<std::vector<uint32>> frames;
		for (int32 i = 0; i < list.CountItems(); i++)
			frames.push_back(Pixels(list.ItemAt(i)));
		return frames;
	}
};

}	// namespace


TEST_F(QVReadGifTest, WithoutGlobalTableTheBuiltInColoursRepeat)
{
	auto frames = Frames("/boot/home/data/noglobal.gif");
	ASSERT_EQ(frames.size(), 1u);
	ASSERT_EQ(frames[0].size(), 32u);
	EXPECT_EQ(frames[0][0], kBlack);
	EXPECT_EQ(frames[0][7], 0xFFC8C8C8u);
	EXPECT_EQ(frames[0][13], 0xFFFF64FFu);
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(frames[0][i], frames[0][i + 16]) << i;
}


TEST_F(QVReadGifTest, TransparencyNeedsTheFlagAndAnIndexInTheTable)
{
	QVMessage info;
	auto frames = Frames("/boot/home/data/transpflag.gif", &info);
	ASSERT_EQ(frames.size(), 2u);
	// Flag cleared: index 0 is an ordinary colour.
	EXPECT_EQ(frames[0], (std::vector<uint32>{ kRed, kGreen }));
	// Index 9 lies outside the four-entry table: every pixel drawn.
	EXPECT_EQ(frames[1], (std::vector<uint32>{ kBlue, kBlue }));
	int32 transparent = 0;
	EXPECT_TRUE(info.FindInt32("gce_transp", 1, &transparent));
	EXPECT_EQ(transparent, 9);
}


TEST_F(QVReadGifTest, Disposal)
{
	// Leave in place: the second image adds to the first.
	auto kept = Frames("/boot/home/data/dispose1.gif");
	ASSERT_EQ(kept.size(), 2u);
	EXPECT_EQ(kept[0], (std::vector<uint32>{ kRed, kBlack }));
	EXPECT_EQ(kept[1], (std::vector<uint32>{ kRed, kGreen }));
	// None specified: the second image is drawn on the background colour
	// (entry 3, black).
	auto filled = Frames("/boot/home/data/dispose0.gif");
	ASSERT_EQ(filled.size(), 2u);
	EXPECT_EQ(filled[1], (std::vector<uint32>{ kBlack, kGreen }));
	// Restore to background with a transparent index: cleared to
	// transparency; the second image's transparent pixel shows it.
	QVMessage info;
	auto cleared = Frames("/boot/home/data/dispose2.gif", &info);
	ASSERT_EQ(cleared.size(), 2u);
	EXPECT_EQ(cleared[0], (std::vector<uint32>{ kGreen, kBlue }));
	EXPECT_EQ(cleared[1], (std::vector<uint32>{ 0x00FF0000u, kBlack }));
	int32 flags = 0;
	int32 delay = 0;
	EXPECT_TRUE(info.FindInt32("gce_flags", 0, &flags));
	EXPECT_EQ(flags, 9);
	EXPECT_TRUE(info.FindInt32("gce_delay", 1, &delay));
	EXPECT_EQ(delay, 7);
}


TEST_F(QVReadGifTest, Interlacing)
{
	auto one = Frames("/boot/home/data/interlace1.gif");
	ASSERT_EQ(one.size(), 1u);
	EXPECT_EQ(one[0], (std::vector<uint32>{ kBlue, kGreen, kRed }));
	auto eight = Frames("/boot/home/data/interlace8.gif");
	ASSERT_EQ(eight.size(), 1u);
	const uint32 colours[] = { kRed, kGreen, kBlue, kBlack };
	for (int y = 0; y < 8; y++)
		EXPECT_EQ(eight[0][y], colours[y % 4]) << y;
}


TEST_F(QVReadGifTest, ExtensionsAndTables)
{
	auto plain = Frames("/boot/home/data/plaintext.gif");
	ASSERT_EQ(plain.size(), 2u);
	EXPECT_EQ(plain[1][0], kGreen);

	auto tables = Frames("/boot/home/data/localtable.gif");
	ASSERT_EQ(tables.size(), 3u);
	EXPECT_EQ(tables[0][0], kGreen);
	EXPECT_EQ(tables[1][0], 0xFF3C78B4u);
	EXPECT_EQ(tables[2][0], kBlue);

	QVMessage info;
	auto comment = Frames("/boot/home/data/comment.gif", &info);
	ASSERT_EQ(comment.size(), 1u);
	const char* text = nullptr;
	ASSERT_TRUE(info.FindString("ra_descript", 0, &text));
	EXPECT_STREQ(text, "ab");
	ASSERT_TRUE(info.FindString("ra_descript", 1, &text));
	EXPECT_STREQ(text, "cd");
	EXPECT_FALSE(info.HasString("ra_descript", 2));

	bool ok = false;
	EXPECT_TRUE(Frames("/boot/home/data/screenonly.gif", nullptr, &ok)
		.empty());
	EXPECT_TRUE(ok);
}


TEST_F(QVReadGifTest, FilesOfOtherMakers)
{
	// Pillow: three frames with their delays.
	QVMessage info;
	auto pillow = Frames("/boot/home/data/anim3.gif", &info);
	ASSERT_EQ(pillow.size(), 3u);
	EXPECT_EQ(pillow[1][5], kGreen);
	EXPECT_EQ(pillow[2][11], kBlue);
	int32 delay = 0;
	EXPECT_TRUE(info.FindInt32("gce_delay", 2, &delay));
	EXPECT_EQ(delay, 30);
	// ImageMagick: one blue dot on red, then a two-frame animation.
	auto still = Frames("/boot/home/data/magick.gif");
	ASSERT_EQ(still.size(), 1u);
	EXPECT_EQ(still[0][0], kRed);
	EXPECT_EQ(still[0][6 + 2], kBlue);
	auto anim = Frames("/boot/home/data/magickanim.gif");
	ASSERT_EQ(anim.size(), 2u);
	EXPECT_EQ(anim[0][0], 0xFFFFFFFFu);
	EXPECT_EQ(anim[1][5], kBlack);
}


TEST_F(QVReadGifTest, LoopingRepeatsTheFramesAfterTheLoopFrame)
{
	QVReadGif reader;
	reader.SetLoopFrame(1);
	ASSERT_TRUE(reader.BeginRead("/boot/home/data/anim3.gif", nullptr,
		false));
	QVRaster* frame = nullptr;
	std::vector<uint32> seen;
	for (int i = 0; i < 6; i++) {
		ASSERT_TRUE(reader.ReadNextImage(frame, true));
		seen.push_back(Pixel(frame, 0, 0));
	}
	EXPECT_EQ(seen, (std::vector<uint32>{ kRed, kGreen, kBlue, kGreen,
		kBlue, kGreen }));
	// A frame of another size is refused rather than overrun.
	QVRaster* wrong = MakeRaster(2, 2, 0);
	EXPECT_FALSE(reader.ReadNextImage(wrong, true));
	delete wrong;
	delete frame;
}


namespace {

std::string
Screen(uint16 width, uint16 height)
{
	std::string bytes = "GIF89a";
	bytes += char(width & 0xFF);
	bytes += char(width >> 8);
	bytes += char(height & 0xFF);
	bytes += char(height >> 8);
	bytes += std::string("\x80\x00\x00", 3);
	bytes += std::string("\xFF\x00\x00\x00\xFF\x00", 6);
	return bytes;
}

std::string
Descriptor(uint16 width, uint16 height, uint8 codeSize)
{
	std::string bytes = ",";
	bytes += std::string(4, '\0');
	bytes += char(width & 0xFF);
	bytes += char(width >> 8);
	bytes += char(height & 0xFF);
	bytes += char(height >> 8);
	bytes += '\0';
	bytes += char(codeSize);
	return bytes;
}

}	// namespace


TEST_F(QVReadGifTest, AbsurdSizesAreRefusedBeforeAllocating)
{
	struct Case {
		const char* name;
		std::string bytes;
		bool header;
		size_t frames;
	};
	const Case cases[] = {
		{ "wide screen", Screen(40000, 1), false, 0 },
		{ "large screen", Screen(20000, 20000), false, 0 },
		{ "zero screen", Screen(0, 5), false, 0 },
		{ "wide image", Screen(2, 2) + Descriptor(40000, 1, 2)
			+ std::string("\x01\x04\x00;", 4), true, 0 },
		{ "large image", Screen(2, 2) + Descriptor(30000, 30000, 2)
			+ std::string("\x01\x04\x00;", 4), true, 0 },
		// A code size of 12 would give codes wider than the tables.
		{ "code size 12", Screen(2, 1) + Descriptor(2, 1, 12)
			+ std::string("\x02\x00\x10\x00;", 5), true, 0 },
		// Code 7 names an entry not made yet: decoding ends, and what was
		// not decoded keeps what lay below, transparency here.
		{ "code beyond the table", Screen(2, 1) + Descriptor(2, 1, 2)
			+ std::string("\x01\x3C\x00;", 4), true, 1 },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		WriteFile("/boot/home/case.gif", c.bytes);
		bool ok = false;
		auto frames = Frames("/boot/home/case.gif", nullptr, &ok);
		EXPECT_EQ(ok, c.header);
		ASSERT_EQ(frames.size(), c.frames);
		if (c.frames == 1)
			EXPECT_EQ(frames[0], (std::vector<uint32>{ 0u, 0u }));
	}
}


TEST_F(QVReadGifTest, DamagedFilesNeverReadPastTheirData)
{
	// Every truncation and seeded byte flips of every GIF fixture: the
	// decoder answers, and a file cut inside its image data still gives a
	// frame of the screen's size. Whole, none of them is damaged.
	const char* names[] = { "noglobal.gif", "transpflag.gif", "dispose2.gif",
		"interlace8.gif", "localtable.gif", "comment.gif", "anim3.gif",
		"magickanim.gif" };
	std::mt19937 random(38);
	for (const char* name : names) {
		SCOPED_TRACE(name);
		const std::string whole = ReadFile(std::string("/boot/home/data/")
			+ name);
		for (size_t length = 0; length < whole.size(); length++) {
			WriteFile("/boot/home/cut.gif", whole.substr(0, length));
			QVRasterList list(nullptr, 32);
			QVReadGif reader;
			const bool ok = reader.ReadAllFile("/boot/home/cut.gif", list,
				nullptr, false);
			EXPECT_EQ(ok, length >= 13);
			for (int32 i = 0; i < list.CountItems(); i++) {
				EXPECT_EQ(list.ItemAt(i)->Width(), reader.ScreenWidth());
				EXPECT_EQ(list.ItemAt(i)->Height(), reader.ScreenHeight());
			}
		}
		WriteFile("/boot/home/cut.gif", whole);
		QVRasterList list(nullptr, 32);
		QVReadGif reader;
		ASSERT_TRUE(reader.ReadAllFile("/boot/home/cut.gif", list, nullptr,
			false));
		EXPECT_FALSE(reader.Damaged());
		for (int round = 0; round < 200; round++) {
			std::string flipped = whole;
			for (int n = 0; n < 3; n++) {
				const size_t at = 6 + random() % (flipped.size() - 6);
				flipped[at] = char(random() & 0xFF);
			}
			WriteFile("/boot/home/flip.gif", flipped);
			QVRasterList list(nullptr, 32);
			QVReadGif reader;
			reader.ReadAllFile("/boot/home/flip.gif", list, nullptr, false);
		}
	}
}


TEST_F(QVReadGifTest, AFileCutShortGivesWhatWasReadAndSaysItIsDamaged)
{
	// rows.gif: four rows of colours 1 to 3 over background colour 0 (red),
	// plain and interlaced. Cut anywhere in its image, every pixel is the
	// whole file's or transparent, never colour 0 or the background; plain
	// rows come top first, so the transparent pixels end the picture.
	const std::string whole = ReadFile("/boot/home/data/rows.gif");
	WriteFile("/boot/home/whole.gif", whole);
	const std::vector<uint32> picture = Frames("/boot/home/whole.gif")[0];
	const size_t imageStart = 13 + 12;
	size_t longestCut = 0;
	for (size_t length = imageStart + 1; length + 1 < whole.size();
			length++) {
		SCOPED_TRACE(length);
		WriteFile("/boot/home/cut.gif", whole.substr(0, length));
		QVMessage info;
		QVRasterList list(nullptr, 32);
		QVReadGif reader;
		ASSERT_TRUE(reader.ReadAllFile("/boot/home/cut.gif", list, &info,
			false));
		EXPECT_TRUE(reader.Damaged());
		bool damaged = false;
		EXPECT_TRUE(info.FindBool(kRasterInfoDamaged, &damaged) && damaged);
		if (list.CountItems() == 0)
			continue;
		const std::vector<uint32> pixels = Pixels(list.ItemAt(0));
		ASSERT_EQ(pixels.size(), picture.size());
		size_t read = 0;
		while (read < pixels.size() && pixels[read] == picture[read])
			read++;
		for (size_t i = read; i < pixels.size(); i++)
			EXPECT_EQ(pixels[i], 0u) << i;
		longestCut = std::max(longestCut, read);
	}
	// The last cuts keep all but the last pixels.
	EXPECT_GE(longestCut, picture.size() - 4);

	// A cut inside the colour table or the image's descriptor says so too.
	for (size_t length : { size_t(20), imageStart + 5 }) {
		WriteFile("/boot/home/cut.gif", whole.substr(0, length));
		QVRasterList list(nullptr, 32);
		QVReadGif reader;
		reader.ReadAllFile("/boot/home/cut.gif", list, nullptr, false);
		EXPECT_TRUE(reader.Damaged()) << length;
	}
}
