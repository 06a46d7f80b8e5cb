// Tests of the message's flat form: the exact bytes, round trips of every item
// type and of nested messages, and the reader's refusal of truncated and
// corrupt blocks (which reach it from files and the clipboard).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MessageTestSupport.h"
#include "QVMessage.h"

namespace {

using message_test::Code;
using message_test::Flat;

// Builds messages, flattens them and reads the bytes back, then damages such bytes to see that the
// reader refuses them or accepts something consistent. RichMessage supplies a block with many item
// types and nesting, PutWord overwrites single fields, and UnflattenExactly passes the result to
// the reader in a block without spare room. Two rules run through the tests: a refused block
// leaves the target message as it was, and an accepted one replaces its content. Accepted random
// blocks then go through ExerciseMessage, which reads the items with the various finders.
void
PutWord(std::vector<uint8>& bytes, size_t offset, uint32 value)
{
	// Low byte first, as in the flat form: 3 at offset 8 becomes 03 00 00 00. The range is not
	// checked, so the caller must make sure that offset + 4 does not pass the end.
	for (int i = 0; i < 4; i++)
		bytes[offset + i] = uint8(value >> (8 * i));
}

// Hands the reader a heap block of exactly `size` bytes, so that reading
// past it is caught by AddressSanitizer.
bool
UnflattenExactly(QVMessage* message, const uint8* bytes, size_t size)
{
	std::unique_ptr<uint8[]> block(new uint8[size > 0 ? size : 1]);
	// An empty vector may hand out a null pointer, so nothing is copied for size 0 and the reader
	// gets null.
	if (size > 0)
		memcpy(block.get(), bytes, size);
	return message->Unflatten(size > 0 ? block.get() : nullptr, int32(size));
}

std::string
GoldenPath(const char* name)
{
	// This is the source path as the compiler saw it. The data folder must lie beside the source
	// when the test runs, and a relative path depends on the working directory.
	std::string path = __FILE__;
	size_t slash = path.find_last_of('/');
	std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
	return folder + "/data/" + name;
}

// A message holding one item of every type, with a message nested two deep.
QVMessage
RichMessage()
{
	// Static, so its address is the same on each call and two rich messages made in one process
	// flatten to equal bytes.
	static int marker;
	QVMessage deepest(Code("DEEP"));
	deepest.SetFlags(0xdeadbeef);
	deepest.AddString("leaf", "bottom");
	deepest.AddInt64("big", 1LL << 40);

	QVMessage middle(Code("MIDL"));
	middle.AddMessage("deepest", &deepest);
	middle.AddDouble("pi", 3.141592653589793);

	qv_color color(1, 2, 3, 4);
	QVMessage message(Code("RICH"));
	message.SetFlags(0x01020304);
	message.AddBool("bool", true);
	message.AddInt8("int8", -1);
	message.AddInt16("int16", 0x1234);
	message.AddInt32("int32", -123456);
	message.AddInt64("int64", 0x0102030405060708LL);
	message.AddFloat("float", 1.25f);
	message.AddDouble("double", -2.5e-10);
	message.AddString("string", "hello, world");
	message.AddString("", "");
	message.AddMessage("middle", &middle);
	message.AddPointer("pointer", &marker);
	message.AddColor("color", &color);
	message.AddRect("rect", QVRect<double>(0.5, 1.5, 2.5, 3.5));
	message.AddPoint("point", QVPoint<int32>(-4, 5));
	// A null name is stored as "@@@Unnamed", which the round-trip test looks up, whereas the empty
	// name above stays empty. The size is passed along because the data starts with a zero byte
	// and cannot be measured as a string.
	message.AddData(nullptr, Code("RAWT"), "\x00\x01\x02", 3);
	message.AddData("empty", Code("RAWT"), "", 0);
	return message;
}

// Walks everything an accepted block holds, through every finder and into
// nested messages, so that a reader that accepted bad bytes shows up here.
void
ExerciseMessage(const QVMessage& message, int depth)
{
	char* name = nullptr;
	uint32 type = 0;
	int32 items = 0;
	// ANYT matches items of whatever type, so the index runs over the whole message. The loop ends
	// at the first index GetInfo refuses, which leaves the number of items in the counter.
	for (; message.GetInfo(Code("ANYT"), items, &name, &type, nullptr);
			items++) {
		const void* data = nullptr;
		int32 size = -1;
		ASSERT_TRUE(message.FindData(name, type, &data, &size));
		ASSERT_GE(size, 0);
		bool b;
		int8 i8;
		int16 i16;
		int32 i32;
		int64 i64;
		float f;
		double d;
		void* p;
		const char* s;
		qv_color c;
		QVRect<int32> r;
		QVRect<double> rd;
		QVPoint<int16> pt;
		// The item may be of another type than the finder wants, so false is a fine answer here.
		// What counts is that no finder reads outside the block.
		message.FindBool(name, &b);
		message.FindInt8(name, &i8);
		message.FindInt16(name, &i16);
		message.FindInt32(name, &i32);
		message.FindInt64(name, &i64);
		message.FindFloat(name, &f);
		message.FindDouble(name, &d);
		message.FindPointer(name, &p);
		const void* stringData = nullptr;
		int32 stringSize = 0;
		if (message.FindString(name, &s)) {
			ASSERT_TRUE(message.FindData(name, Code("CPTR"), &stringData,
				&stringSize));
			// The terminating zero has to lie inside the item's data, so the length must be
			// smaller than the stored size.
			EXPECT_LT(strlen(s), size_t(stringSize));
		}
		message.FindColor(name, &c);
		message.FindRect(name, &r);
		message.FindRect(name, &rd);
		message.FindPoint(name, &pt);
		QVMessage nested;
		// Corrupt bytes can still form nested messages; the limit ends the walk at the fifth
		// level, depth 4.
		if (depth < 4 && message.FindMessage(name, &nested))
			ExerciseMessage(nested, depth + 1);
	}
	// Several items can share a name, so there may be fewer names than items.
	EXPECT_LE(message.CountNames(Code("ANYT")), items);
}

}	// namespace


TEST(QVMessageFlattenTest, GoldenMessageWithOneInt32)
{
	QVMessage message(Code("QUIT"));
	message.AddInt32("n", 5);
	// 12 bytes of header, then 4 for the type, 2 for the name with its zero, 4 for the size and 4
	// for the value.
	EXPECT_EQ(message.FlattenedSize(), 26);

	std::ifstream file(GoldenPath("QuitMessage.flat"), std::ios::binary);
	ASSERT_TRUE(file.good());
	std::vector<uint8> golden((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
	const std::vector<uint8> expected = {
		0x54, 0x49, 0x55, 0x51, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
		0x32, 0x33, 0x49, 0x53, 0x6e, 0x00, 0x04, 0x00, 0x00, 0x00,
		0x05, 0x00, 0x00, 0x00 };
	// The file is compared with the literal bytes before the writer is, so a changed file can be
	// told from a changed writer.
	EXPECT_EQ(golden, expected);
	EXPECT_EQ(Flat(message), golden);

	QVMessage read(golden.data(), int32(golden.size()));
	EXPECT_EQ(read.what, Code("QUIT"));
	int32 value = 0;
	EXPECT_TRUE(read.FindInt32("n", &value));
	EXPECT_EQ(value, 5);
}


TEST(QVMessageFlattenTest, HeaderOnlyAndNullArguments)
{
	QVMessage empty(Code("NONE"));
	empty.SetFlags(0x80000001);
	std::vector<uint8> bytes = Flat(empty);
	// The header is three words, low byte first: the code, the flags and an item count of 0. That
	// is why NONE appears reversed and 0x80000001 starts with its 01.
	EXPECT_EQ(bytes, (std::vector<uint8>{'E', 'N', 'O', 'N', 0x01, 0, 0, 0x80,
		0, 0, 0, 0}));

	QVMessage message;
	message.AddInt32("n", 1);
	std::vector<uint8> buffer(message.FlattenedSize());
	EXPECT_TRUE(message.Flatten(buffer.data(), nullptr));
	EXPECT_EQ(buffer, Flat(message));
	int32 size = 77;
	EXPECT_FALSE(message.Flatten(nullptr, &size));
	EXPECT_EQ(size, 77);

	EXPECT_FALSE(message.Unflatten(nullptr, 100));
	EXPECT_TRUE(message.HasInt32("n"));

	// An empty string's record: type, name with its zero, size, one zero.
	QVMessage text;
	text.AddString("abc", "");
	std::vector<uint8> record = Flat(text);
	ASSERT_EQ(record.size(), size_t(12 + 4 + 4 + 4 + 1));
	EXPECT_EQ(record.back(), 0);
}


TEST(QVMessageFlattenTest, EveryItemTypeRoundTrips)
{
	QVMessage message = RichMessage();
	message.SetFlags(0x01020304);
	std::vector<uint8> bytes = Flat(message);

	// Starts with other content, to show that a successful read replaces the message instead of
	// adding to it.
	QVMessage read(Code("OLD "));
	read.AddInt32("discarded", 1);
	ASSERT_TRUE(read.Unflatten(bytes.data(), int32(bytes.size())));
	EXPECT_FALSE(read.HasInt32("discarded"));
	EXPECT_EQ(read.what, Code("RICH"));
	EXPECT_EQ(Flat(read), bytes);

	bool b = false;
	int8 i8 = 0;
	int16 i16 = 0;
	int32 i32 = 0;
	int64 i64 = 0;
	float f = 0;
	double d = 0;
	void* p = nullptr;
	const char* s = nullptr;
	qv_color c;
	QVRect<double> r;
	QVPoint<int32> pt;
	EXPECT_TRUE(read.FindBool("bool", &b) && b);
	EXPECT_TRUE(read.FindInt8("int8", &i8) && i8 == -1);
	EXPECT_TRUE(read.FindInt16("int16", &i16) && i16 == 0x1234);
	EXPECT_TRUE(read.FindInt32("int32", &i32) && i32 == -123456);
	EXPECT_TRUE(read.FindInt64("int64", &i64) && i64 == 0x0102030405060708LL);
	EXPECT_TRUE(read.FindFloat("float", &f) && f == 1.25f);
	EXPECT_TRUE(read.FindDouble("double", &d) && d == -2.5e-10);
	EXPECT_TRUE(read.FindString("string", &s) && strcmp(s, "hello, world") == 0);
	EXPECT_TRUE(read.FindString("", &s) && *s == '\0');
	EXPECT_TRUE(read.FindColor("color", &c) && c == qv_color(1, 2, 3, 4));
	EXPECT_TRUE(read.FindRect("rect", &r)
		&& r == QVRect<double>(0.5, 1.5, 2.5, 3.5));
	EXPECT_TRUE(read.FindPoint("point", &pt) && pt == QVPoint<int32>(-4, 5));
	// Inside the process the pointer comes back as it went in.
	void* original = nullptr;
	message.FindPointer("pointer", &original);
	EXPECT_TRUE(read.FindPointer("pointer", &p) && p == original);
	const void* raw = nullptr;
	int32 size = 0;
	EXPECT_TRUE(read.FindData("@@@Unnamed", Code("RAWT"), &raw, &size));
	EXPECT_EQ(size, 3);
	EXPECT_EQ(memcmp(raw, "\x00\x01\x02", 3), 0);
	EXPECT_TRUE(read.FindData("empty", Code("RAWT"), &raw, &size));
	EXPECT_EQ(size, 0);

	// Nested two deep: what comes back equals what went in.
	QVMessage middle;
	ASSERT_TRUE(read.FindMessage("middle", &middle));
	EXPECT_EQ(middle.what, Code("MIDL"));
	QVMessage deepest;
	ASSERT_TRUE(middle.FindMessage("deepest", &deepest));
	EXPECT_EQ(deepest.what, Code("DEEP"));
	std::vector<uint8> deepBytes = Flat(deepest);
	QVMessage expectedDeepest(Code("DEEP"));
	expectedDeepest.SetFlags(0xdeadbeef);
	expectedDeepest.AddString("leaf", "bottom");
	expectedDeepest.AddInt64("big", 1LL << 40);
	// Comparing the flat forms also covers the flags, which the finders above do not show.
	EXPECT_EQ(deepBytes, Flat(expectedDeepest));
	EXPECT_TRUE(middle.FindDouble("pi", &d) && d == 3.141592653589793);

	// The constructor reads a block the same way.
	QVMessage constructed(bytes.data(), int32(bytes.size()));
	EXPECT_EQ(Flat(constructed), bytes);
}


TEST(QVMessageFlattenTest, ReaderRefusesMalformedBlocks)
{
	QVMessage two(Code("TWO "));
	two.AddInt32("a", 1);
	two.AddString("bb", "xyz");
	const std::vector<uint8> valid = Flat(two);
	// Layout: header 0-11; "a" record 12-25 (size field at 18);
	// "bb" record 26-42 (name 30-32, size field at 33, data 37-40).
	ASSERT_EQ(valid.size(), 41u);

	struct Case {
		const char* what;
		size_t offset;
		uint32 word;
	};
	// Offset 8 holds the item count, 18 and 33 the two item sizes. The last item has 4 bytes of
	// data up to the end of the block, so a size of 5 is the smallest that goes past it.
	// 0xfffffffc is -4 as an int32. 0x7ffffff0 is positive, but added to the data offset 37 it
	// exceeds the int32 range, so a reader comparing such a sum could be misled by overflow.
	const Case cases[] = {
		{ "count beyond the records", 8, 3 },
		{ "negative count", 8, 0xffffffff },
		{ "huge count", 8, 0x7fffffff },
		{ "negative item size", 18, 0xfffffffc },
		{ "item size past the end", 33, 5 },
		{ "item size far past the end", 33, 0x7ffffff0 },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<uint8> bytes = valid;
		PutWord(bytes, c.offset, c.word);
		QVMessage message(Code("KEEP"));
		message.AddInt32("kept", 1);
		// Taken before the read, so that the refusal can be shown to leave code, flags and items
		// untouched.
		std::vector<uint8> before = Flat(message);
		EXPECT_FALSE(UnflattenExactly(&message, bytes.data(), bytes.size()));
		EXPECT_EQ(Flat(message), before);
	}

	// A name that runs to the end of the block without its zero byte.
	std::vector<uint8> unterminated(valid.begin(), valid.begin() + 26);
	PutWord(unterminated, 8, 2);
	for (uint8 byte : {'R', 'T', 'P', 'C'})
		unterminated.push_back(byte);
	unterminated.insert(unterminated.end(), 20, 'x');
	QVMessage message;
	EXPECT_FALSE(UnflattenExactly(&message, unterminated.data(),
		unterminated.size()));

	// Shorter than a header.
	EXPECT_FALSE(UnflattenExactly(&message, valid.data(), 11));
	EXPECT_FALSE(message.Unflatten(valid.data(), -5));

	// Bytes after the last record are not part of the message.
	std::vector<uint8> padded = valid;
	padded.resize(valid.size() + 10, 0xee);
	ASSERT_TRUE(UnflattenExactly(&message, padded.data(), padded.size()));
	// The reader stops after the two records that the count announces, so the ten extra bytes do
	// not come back.
	EXPECT_EQ(Flat(message), valid);

	// A stored name longer than 63 characters keeps its first 63.
	std::vector<uint8> longName(valid.begin(), valid.begin() + 12);
	PutWord(longName, 8, 1);
	for (uint8 byte : {'2', '3', 'I', 'S'})
		longName.push_back(byte);
	// After the 80 characters come the name's zero, the size 4 and the value 9. The reader has to
	// step over the whole stored name, not just the 63 characters it keeps, or it would look for
	// the size among the remaining letters.
	longName.insert(longName.end(), 80, 'q');
	for (uint8 byte : {0, 4, 0, 0, 0, 9, 0, 0, 0})
		longName.push_back(byte);
	ASSERT_TRUE(UnflattenExactly(&message, longName.data(), longName.size()));
	int32 value = 0;
	EXPECT_TRUE(message.FindInt32(std::string(63, 'q').c_str(), &value));
	EXPECT_EQ(value, 9);

	// A corrupt nested block is refused when it is looked at.
	QVMessage outer;
	// The first 30 bytes of the valid block end right after the type of its second record. To the
	// outer message they are plain data of a correct size, so it is accepted, and the damage is
	// found when FindMessage reads the child.
	outer.AddData("child", Code("BMSG"), valid.data(), 30);
	std::vector<uint8> outerBytes = Flat(outer);
	QVMessage outerRead;
	ASSERT_TRUE(UnflattenExactly(&outerRead, outerBytes.data(),
		outerBytes.size()));
	QVMessage child(Code("SAME"));
	EXPECT_FALSE(outerRead.FindMessage("child", &child));
	EXPECT_EQ(child.what, Code("SAME"));
}


TEST(QVMessageFlattenTest, EveryTruncationIsRefused)
{
	const std::vector<uint8> valid = Flat(RichMessage());
	QVMessage message(Code("KEEP"));
	message.AddString("kept", "yes");
	const std::vector<uint8> before = Flat(message);
	// The header's count asks for all records, so even a cut exactly between two records is
	// refused. One message serves for all lengths, so a change made by a single refused read would
	// show in the comparison afterwards. The full length is accepted last, which shows that the
	// cutting caused the refusals.
	for (size_t length = 0; length < valid.size(); length++) {
		ASSERT_FALSE(UnflattenExactly(&message, valid.data(), length))
			<< "length " << length;
	}
	EXPECT_EQ(Flat(message), before);
	EXPECT_TRUE(UnflattenExactly(&message, valid.data(), valid.size()));
}


TEST(QVMessageFlattenTest, RandomCorruptionNeverReadsPastTheBlock)
{
	std::vector<std::vector<uint8>> seeds;
	seeds.push_back(Flat(RichMessage()));
	QVMessage small(Code("QUIT"));
	small.AddInt32("n", 5);
	seeds.push_back(Flat(small));
	QVMessage nested(Code("NEST"));
	QVMessage rich = RichMessage();
	nested.AddMessage("rich", &rich);
	nested.AddMessage("small", &small);
	seeds.push_back(Flat(nested));

	// Values at the edges of counts and sizes: small lengths, the largest int32, and words that
	// are negative when read as an int32.
	const uint32 specialWords[] = { 0, 1, 4, 8, 12, 0x7f, 0xff, 0x7fffffff,
		0x80000000, 0xffffffff, 0xfffffff0, 0x10000 };
	// The fixed seed, used without a distribution, gives the same numbers on each run, so a
	// reported round can be repeated.
	std::mt19937 random(20240613);
	int accepted = 0;
	int refused = 0;
	for (int round = 0; round < 4000; round++) {
		std::vector<uint8> bytes = seeds[round % seeds.size()];
		int mutations = 1 + int(random() % 4);
		// Case 3 can cut the block down to nothing, and random() % 0 is undefined, so an empty
		// block gets no further changes.
		for (int m = 0; m < mutations && !bytes.empty(); m++) {
			size_t offset = random() % bytes.size();
			switch (random() % 6) {
				case 0:
					bytes[offset] = uint8(random());
					break;
				case 1:
					bytes[offset] ^= uint8(1u << (random() % 8));
					break;
				case 2:
					// PutWord does not check its range, so the word is written just where four
					// bytes are left.
					if (offset + 4 <= bytes.size()) {
						PutWord(bytes, offset,
							specialWords[random() % std::size(specialWords)]);
					}
					break;
				case 3:
					bytes.resize(offset);
					break;
				case 4:
					// An inserted byte, like the erased one below, shifts the fields behind it, so
					// sizes and names are read from the wrong places.
					bytes.insert(bytes.begin() + offset, uint8(random()));
					break;
				case 5:
					bytes.erase(bytes.begin() + offset);
					break;
			}
		}

		QVMessage message(Code("KEEP"));
		message.AddInt32("kept", 1);
		if (UnflattenExactly(&message, bytes.data(), bytes.size())) {
			// The flat form can be shorter than the block, because bytes after the last record are
			// dropped and long names are cut.
			accepted++;
			// What was accepted fits in the block it came from.
			EXPECT_LE(message.FlattenedSize(), int32(bytes.size()));
			ExerciseMessage(message, 0);
		} else {
			refused++;
			EXPECT_TRUE(message.HasInt32("kept"));
			EXPECT_EQ(message.what, Code("KEEP"));
		}
		// An ASSERT that fails in ExerciseMessage leaves that function alone, not the test. The
		// check here stops at the first bad round and names it.
		if (testing::Test::HasFailure())
			FAIL() << "round " << round;
	}
	// Both outcomes occur, so the test covers the reader's paths.
	EXPECT_GT(accepted, 0);
	EXPECT_GT(refused, 0);

	// Blocks of random bytes, half of them with a plausible item count.
	for (int round = 0; round < 1000; round++) {
		std::vector<uint8> bytes(random() % 160);
		for (uint8& byte : bytes)
			byte = uint8(random());
		// Four random bytes nearly always give a count that under 160 bytes cannot satisfy, and
		// the reader would stop early. Even rounds therefore get a count of 0 to 3 where the block
		// has a whole header; with 0 the remaining bytes are ignored.
		if (bytes.size() >= 12 && round % 2 == 0)
			PutWord(bytes, 8, random() % 4);
		QVMessage message;
		if (UnflattenExactly(&message, bytes.data(), bytes.size())) {
			EXPECT_LE(message.FlattenedSize(), int32(bytes.size()));
			ExerciseMessage(message, 0);
		}
		if (testing::Test::HasFailure())
			FAIL() << "random block " << round;
	}
}
