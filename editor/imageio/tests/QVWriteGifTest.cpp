// The GIF encoder: the bytes it lays out, its LZW stream, and that a failed
// or dropped file never replaces the old one.
#include "ImageTestSupport.h"

#include <sys/resource.h>

#include <csignal>
#include <random>

#include "QVReadGif.h"
#include "QVWriteGif.h"

namespace {

// Encodes small frames with QVWriteGif and checks the result byte by byte, against stored files
// and by reading it back with QVReadGif. Most tests go through Encode, which creates the file,
// adds one frame, closes it and returns its bytes; the last two drive the writer themselves to see
// frames and files refused. Offsets in the assertions build on 13 bytes of header and screen
// descriptor, followed by three bytes for each colour table entry and then the blocks. Codes
// unpacks the LZW stream so that the choice of codes can be checked apart from the pixels.
class QVWriteGifTest : public ImageTest {
protected:
	// Writes one frame on a screen of its size and answers the file.
	std::string Encode(const std::vector<uint8>& pixels, int32 width,
		int32 height, int32 colours, SLocalInfo frame = SLocalInfo(),
		int32 loop = -1)
	{
		// Entry i is (i, 255 - i, 7i modulo 256). Since 7 is odd, the blue byte differs for each
		// of the 256 indices, so the tests can tell an index from blue alone: index 200 gives 1400
		// modulo 256 = 120.
		std::vector<uint8> table(size_t(colours) * 3);
		for (int32 i = 0; i < colours; i++) {
			table[size_t(i) * 3] = uint8(i);
			table[size_t(i) * 3 + 1] = uint8(255 - i);
			table[size_t(i) * 3 + 2] = uint8(i * 7);
		}
		SGlobalInfo global;
		global.width = width;
		global.height = height;
		global.numColors = colours;
		global.colors = table.data();
		global.loopCount = loop;
		// The frame always covers the whole screen here; a caller's SLocalInfo counts only for its
		// other fields, such as flags, delay and transparent index.
		frame.width = width;
		frame.height = height;
		QVWriteGif writer;
		EXPECT_TRUE(writer.CreateFile("/boot/home/out.gif", global, nullptr));
		EXPECT_TRUE(writer.AddFrame8(pixels.data(), frame));
		EXPECT_TRUE(writer.CloseFile());
		return ReadFile("/boot/home/out.gif");
	}

	void ExpectGolden(const std::string& bytes, const char* name)
	{
		const std::string golden = ReadReal(std::string("tests/data/golden/")
			+ name);
		// With this variable set the stored file is rewritten and nothing is compared, so changed
		// output needs a second run without it. The paths are relative, so the tests must run from
		// the folder that holds tests/data.
		if (getenv("VELLUMIX_WRITE_GOLDEN") != nullptr) {
			std::ofstream out(std::string("tests/data/golden/") + name,
				std::ios::binary);
			out << bytes;
			return;
		}
		EXPECT_EQ(bytes, golden) << name;
	}

	// The LZW codes of the first image's data, read with the widths a
	// decoder uses.
	static std::vector<int> Codes(const std::string& file, size_t dataStart)
	{
		const int codeSize = uint8(file[dataStart]);
		std::string data;
		size_t at = dataStart + 1;
		// The data is cut into blocks, each led by its length, and a length of 0 ends them.
		// Joining them first lets a code straddle two blocks.
		while (at < file.size() && uint8(file[at]) != 0) {
			const size_t length = uint8(file[at]);
			data += file.substr(at + 1, length);
			at += length + 1;
		}
		std::vector<int> codes;
		// For code size 2 the clear code is 4, the end code 5, the first free table entry 6, and
		// codes start at 3 bits.
		const int clear = 1 << codeSize;
		int bits = codeSize + 1;
		int next = clear + 2;
		bool first = true;
		uint64 accumulator = 0;
		int accumulated = 0;
		size_t position = 0;
		while (true) {
			while (accumulated < bits && position < data.size()) {
				// Codes are packed from the lowest bit up, so each new byte goes above the bits
				// still waiting. Fewer than 12 bits wait when a byte is added, so the accumulator
				// never holds more than 19.
				accumulator |= uint64(uint8(data[position++])) << accumulated;
				accumulated += 8;
			}
			// Data that runs out in the middle of a code ends the list without an end code, which
			// a test of the last code then notices.
			if (accumulated < bits)
				break;
			const int code = int(accumulator & ((1u << bits) - 1));
			accumulator >>= bits;
			accumulated -= bits;
			codes.push_back(code);
			if (code == clear) {
				bits = codeSize + 1;
				next = clear + 2;
				first = true;
				continue;
			}
			if (code == clear + 1)
				break;
			// The first code after a clear has no predecessor to extend, so it adds no entry. Each
			// later one adds one until the table holds 4096.
			if (!first && next < 4096) {
				next++;
				// The width grows as soon as the next entry would need another bit: with code size
				// 2, next goes 6, 7, 8 and the codes after that take 4 bits. Twelve bits is the
				// limit.
				if (next == (1 << bits) && bits < 12)
					bits++;
			}
			first = false;
		}
		return codes;
	}
};

}	// namespace


TEST_F(QVWriteGifTest, TwoColoursUseCodeSizeTwo)
{
	const std::vector<uint8> pixels = { 0, 1, 1, 0, 0, 0, 1, 1 };
	const std::string file = Encode(pixels, 4, 2, 2);
	// Guards the fixed offsets below, the highest of which is 29.
	ASSERT_GT(file.size(), 32u);
	EXPECT_EQ(file.substr(0, 6), "GIF89a");
	EXPECT_EQ(uint8(file[10]), 0xF0);				// global table, 1 bit
	// Two colours take 6 bytes after the 13 of the header, so the image descriptor starts at 19.
	const size_t descriptor = 13 + 6;
	EXPECT_EQ(file[descriptor], ',');
	// One bit would do for two colours, but GIF allows no code size below 2.
	EXPECT_EQ(uint8(file[descriptor + 10]), 2);		// minimum code size
	// The first code is a clear code of three bits.
	const std::vector<int> codes = Codes(file, descriptor + 10);
	ASSERT_FALSE(codes.empty());
	EXPECT_EQ(codes.front(), 4);
	EXPECT_EQ(codes.back(), 5);
	EXPECT_EQ(file.back(), ';');
	ExpectGolden(file, "two-colours.gif");

	QVRasterList frames(nullptr, 32);
	QVReadGif reader;
	ASSERT_TRUE(reader.ReadAllFile("/boot/home/out.gif", frames, nullptr,
		false));
	ASSERT_EQ(frames.CountItems(), 1);
	// Pixel (1, 0) has index 1, which Encode's table makes (1, 254, 7).
	EXPECT_EQ(Pixel(frames.ItemAt(0), 1, 0), 0xFF01FE07u);
	EXPECT_EQ(Pixel(frames.ItemAt(0), 0, 1), 0xFF00FF00u);
}


TEST_F(QVWriteGifTest, TwoHundredColoursArePaddedToTwoHundredFiftySix)
{
	std::vector<uint8> pixels(200);
	for (int i = 0; i < 200; i++)
		pixels[size_t(i)] = uint8(i);
	const std::string file = Encode(pixels, 20, 10, 200);
	// The low three bits hold 7, which stands for 2^8 = 256 entries, the next power of two above
	// 200.
	EXPECT_EQ(uint8(file[10]), 0xF7);
	// Entries 200 to 255 are black.
	EXPECT_EQ(file.substr(13 + 600, 168), std::string(168, '\0'));
	// The padded table takes 256 x 3 = 768 bytes, and the image must follow directly.
	EXPECT_EQ(file[13 + 768], ',');
	EXPECT_EQ(uint8(file[13 + 768 + 10]), 8);
	ExpectGolden(file, "two-hundred.gif");
}


TEST_F(QVWriteGifTest, LoopExtension)
{
	const std::vector<uint8> pixels = { 1 };
	// The length is given because the text compared goes on with zero bytes, at which a plain
	// string would end. With two bytes of count, low byte first, and a terminator the block is 19
	// bytes long.
	const std::string netscape("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
	const std::string forever = Encode(pixels, 1, 1, 2, SLocalInfo(), 0);
	EXPECT_EQ(forever.substr(19, 19), netscape + std::string("\0\0\0", 3));
	ExpectGolden(forever, "loop-0.gif");
	const std::string seven = Encode(pixels, 1, 1, 2, SLocalInfo(), 7);
	EXPECT_EQ(seven.substr(19, 19), netscape + std::string("\x07\0\0", 3));
	// The count has 16 bits, so 65536 does not fit; like -1 it must leave the extension out, not
	// wrap to 0 and loop for ever.
	for (int32 none : { -1, 65536 }) {
		const std::string file = Encode(pixels, 1, 1, 2, SLocalInfo(), none);
		EXPECT_EQ(file[19], ',') << none;
	}
	ExpectGolden(Encode(pixels, 1, 1, 2, SLocalInfo(), -1), "loop-none.gif");
}


TEST_F(QVWriteGifTest, GraphicControlExtension)
{
	struct Case {
		int32 transparent;
		int32 flags;
		int32 delay;
		int packed;		// -1: no extension
	};
	// The packed byte is the disposal method times 4, plus 1 for a transparent index: restoring
	// the background gives 2 x 4 = 8, and 9 with transparency.
	const Case cases[] = {
		{ 5, 0, 0, 1 },
		{ -1, 0, 50, -1 },		// a delay alone writes none
		{ -1, kGifRestoreBackground, 3, 8 },
		{ 1, kGifRestoreBackground, 3, 9 },
		{ -1, kGifLeaveInPlace, 0x12345, 4 },
		{ -1, kGifRestorePrevious, 0, 12 },
	};
	std::vector<uint8> pixels(4, 1);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.packed);
		SLocalInfo frame;
		frame.transparentIndex = c.transparent;
		frame.flags = c.flags;
		frame.delay = c.delay;
		const std::string file = Encode(pixels, 2, 2, 8, frame);
		const size_t at = 13 + 24;
		if (c.packed < 0) {
			EXPECT_EQ(file[at], ',');
			continue;
		}
		ASSERT_EQ(file.substr(at, 3), std::string("\x21\xF9\x04", 3));
		EXPECT_EQ(uint8(file[at + 3]), c.packed);
		// The delay keeps its low 16 bits: 0x12345 is stored as 0x45, 0x23.
		EXPECT_EQ(uint8(file[at + 4]), c.delay & 0xFF);
		EXPECT_EQ(uint8(file[at + 5]), (c.delay >> 8) & 0xFF);
		EXPECT_EQ(uint8(file[at + 6]), c.transparent < 0 ? 0 : c.transparent);
		// The whole extension is 8 bytes, its terminator at offset 7.
		EXPECT_EQ(file[at + 8], ',');
		if (c.packed == 9)
			ExpectGolden(file, "gce-9.gif");
	}
}


TEST_F(QVWriteGifTest, InterlacedRowsAreStoredInPassOrder)
{
	std::vector<uint8> pixels(10);
	// One pixel per row, with the row number as its index, makes the row order readable from the
	// colours.
	for (int y = 0; y < 10; y++)
		pixels[size_t(y)] = uint8(y);
	SLocalInfo frame;
	frame.flags = kGifInterlaced;
	std::string file = Encode(pixels, 1, 10, 16, frame);
	// The interlace flag brings a control extension of its own (packed 0).
	EXPECT_EQ(file.substr(13 + 48, 4), std::string("\x21\xF9\x04\x00", 4));
	const size_t descriptor = 13 + 48 + 8;
	ASSERT_EQ(file[descriptor], ',');
	EXPECT_EQ(uint8(file[descriptor + 9]), 0x40);
	ExpectGolden(file, "interlaced.gif");
	// Read as it is, the image comes back in its rows' places ...
	QVRasterList frames(nullptr, 32);
	QVReadGif reader;
	ASSERT_TRUE(reader.ReadAllFile("/boot/home/out.gif", frames, nullptr,
		false));
	QVRasterList plain(nullptr, 32);
	// ... and with the interlace bit cleared, in the order stored.
	file[descriptor + 9] = 0;
	// The changed bytes go to a second file, so the reader takes the rows in stored order while
	// the interlaced result stays available for comparison.
	WriteFile("/boot/home/plain.gif", file);
	QVReadGif plainReader;
	ASSERT_TRUE(plainReader.ReadAllFile("/boot/home/plain.gif", plain,
		nullptr, false));
	// Every eighth row from 0, every eighth from 4, every fourth from 2, then the odd rows. In ten
	// rows the second pass has row 4 alone, so position 2 holds row 4.
	const int stored[] = { 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 };
	for (int y = 0; y < 10; y++) {
		EXPECT_EQ(Pixel(frames.ItemAt(0), 0, y) & 0xFF, uint32(y * 7 & 0xFF));
		EXPECT_EQ(Pixel(plain.ItemAt(0), 0, y) & 0xFF,
			uint32(stored[y] * 7 & 0xFF));
	}
}


TEST_F(QVWriteGifTest, FullTableBringsAClearCode)
{
	// Noise from a fixed seed repeats exactly on each run and hardly compresses, so the 10,000
	// pixels need enough codes to fill the table.
	std::mt19937 random(4096);
	std::vector<uint8> pixels(100 * 100);
	for (uint8& pixel : pixels)
		pixel = uint8(random());
	const std::string file = Encode(pixels, 100, 100, 256);
	const std::vector<int> codes = Codes(file, 13 + 768 + 10);
	int clears = 0;
	size_t lastClear = 0;
	for (size_t i = 0; i < codes.size(); i++) {
		if (codes[i] == 256) {
			// The stream opens with a clear code, so there is a gap to measure only from the
			// second one on. The first code of a gap adds no entry and the other 3838 fill 258 to
			// 4095, which makes 3839.
			if (clears > 0) {
				// 4096 - 258 codes fill the table after a clear.
				EXPECT_EQ(i - lastClear - 1, 4096u - 258u + 1);
			}
			clears++;
			lastClear = i;
		}
	}
	EXPECT_GE(clears, 2);
	// And the decoder reads it back exactly.
	QVRasterList frames(nullptr, 32);
	QVReadGif reader;
	ASSERT_TRUE(reader.ReadAllFile("/boot/home/out.gif", frames, nullptr,
		false));
	for (int i = 0; i < 10000; i += 97) {
		EXPECT_EQ(Pixel(frames.ItemAt(0), i % 100, i / 100) & 0xFF,
			uint32(pixels[size_t(i)] * 7 & 0xFF));
	}
}


TEST_F(QVWriteGifTest, FramesMustFitTheScreen)
{
	SGlobalInfo global;
	global.width = 4;
	global.height = 4;
	uint8 colours[6] = { 0, 0, 0, 255, 255, 255 };
	global.numColors = 2;
	global.colors = colours;
	QVWriteGif writer;
	ASSERT_TRUE(writer.CreateFile("/boot/home/fit.gif", global, nullptr));
	std::vector<uint8> pixels(25, 1);
	SLocalInfo frame;
	// Too large for the 4 x 4 screen in both directions. The second frame is small enough but
	// reaches column 3 + 2 = 5, and the third ends exactly at 4 and fits.
	frame.width = 5;
	frame.height = 5;
	EXPECT_FALSE(writer.AddFrame8(pixels.data(), frame));
	frame.width = 2;
	frame.height = 2;
	frame.left = 3;
	EXPECT_FALSE(writer.AddFrame8(pixels.data(), frame));
	frame.left = 2;
	frame.top = 2;
	frame.flags = kGifInterlaced;
	// The two refusals must leave the writer usable: the same one takes this frame and closes
	// well. With two rows, the second and third interlace passes are empty.
	EXPECT_TRUE(writer.AddFrame8(pixels.data(), frame));
	EXPECT_TRUE(writer.CloseFile());
}


TEST_F(QVWriteGifTest, FailedOrDroppedFilesLeaveTheOldOne)
{
	WriteFile("/boot/home/old.gif", "old contents");
	SGlobalInfo global;
	global.width = 300;
	global.height = 300;
	uint8 colours[6] = { 0, 0, 0, 255, 255, 255 };
	global.numColors = 2;
	global.colors = colours;
	std::mt19937 random(1);
	// 90,000 random bits cannot be packed into anything near 1,000 bytes, so the small limit below
	// is sure to be hit.
	std::vector<uint8> pixels(300 * 300);
	for (uint8& pixel : pixels)
		pixel = uint8(random() & 1);
	SLocalInfo frame;
	frame.width = 300;
	frame.height = 300;

	// A file that cannot be made.
	QVWriteGif nowhere;
	EXPECT_FALSE(nowhere.CreateFile("/boot/home/missing/new.gif", global,
		nullptr));

	// A dropped file.
	{
		// The inner block ends the writer's life before the old file is compared, so its
		// destructor is covered too.
		QVWriteGif writer;
		ASSERT_TRUE(writer.CreateFile("/boot/home/old.gif", global, nullptr));
		ASSERT_TRUE(writer.AddFrame8(pixels.data(), frame));
		writer.AbandonFile();
	}
	EXPECT_EQ(ReadFile("/boot/home/old.gif"), "old contents");

	// A full disk: files may grow to 1,000 bytes only.
	std::signal(SIGXFSZ, SIG_IGN);
	rlimit saved;
	getrlimit(RLIMIT_FSIZE, &saved);
	// Only the soft limit is lowered, which lets the process raise it again. With the signal
	// ignored, a write beyond it fails with an error and does not end the process.
	rlimit small = saved;
	small.rlim_cur = 1000;
	setrlimit(RLIMIT_FSIZE, &small);
	bool added;
	bool closed;
	{
		QVWriteGif writer;
		ASSERT_TRUE(writer.CreateFile("/boot/home/old.gif", global, nullptr));
		added = writer.AddFrame8(pixels.data(), frame);
		closed = writer.CloseFile();
	}
	// The limit holds for every file this process writes, so it is lifted before the results are
	// checked and reported.
	setrlimit(RLIMIT_FSIZE, &saved);
	EXPECT_FALSE(added && closed);
	// Buffering decides whether AddFrame8 already notices the failure, but CloseFile must report
	// it in either case.
	EXPECT_FALSE(closed);
	EXPECT_EQ(ReadFile("/boot/home/old.gif"), "old contents");
	EXPECT_EQ(List("/boot/home").size(), 2u);	// data and old.gif
}
