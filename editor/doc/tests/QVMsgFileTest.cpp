// The message file: its header and record layouts, the count kept up to date
// while writing, reading in order and by index, and refusal of malformed
// files (truncations, flipped bytes, absurd lengths) without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "FileSizeLimit.h"
#include "FreshRoot.h"
#include "QVMessage.h"
#include "QVMsgFile.h"

namespace {

// Checks QVMsgFile through its own reading and against the raw bytes on disk. Each test creates a
// FreshRoot before it touches kMsgFilePath. The layout relied on is a 16-byte header with the
// record count at offset 12, then records that each open with a length word whose top bit marks
// compression. The refusal tests mostly take the bytes from WriteThreeRecords, cut or alter them,
// and pass them to ReadsCompletely, which reads in order and then by index. Offsets are worked out
// from the stored lengths with WordAt, so a change of layout has to be followed here.
const char* const kMsgFilePath = "/boot/home/file.vlmx";
const std::string kGolden = "tests/data/two-records.vlmx";

typedef std::vector<uint8_t> Bytes;


// The high byte comes first, so 0, 0, 0, 101 gives 101. The casts come before the shifts because a
// byte promoted to int could be shifted into the sign bit. Bounds are not checked: offset + 3 must
// lie inside the vector.
uint32
WordAt(const Bytes& bytes, size_t offset)
{
	return uint32(bytes[offset]) << 24 | uint32(bytes[offset + 1]) << 16
		| uint32(bytes[offset + 2]) << 8 | bytes[offset + 3];
}


// Each assignment keeps only the low eight bits of the shifted word, so 0x80000004 is stored as
// 0x80, 0, 0, 4, the order WordAt reads back.
void
SetWordAt(Bytes& bytes, size_t offset, uint32 word)
{
	bytes[offset] = word >> 24;
	bytes[offset + 1] = word >> 16;
	bytes[offset + 2] = word >> 8;
	bytes[offset + 3] = word;
}


// The tests compare messages by comparing these bytes, so a difference in code, item order or
// content counts as a difference.
Bytes
Flat(const QVMessage& message)
{
	Bytes bytes(message.FlattenedSize());
	message.Flatten(bytes.data(), nullptr);
	return bytes;
}


// A message whose flattened form is exactly `size` bytes: one data item
// whose bytes come from `fill`.
QVMessage
MessageOfSize(int32 size, const std::function<uint8_t(int32)>& fill)
{
	// A probe with a single data byte measures what the message costs apart from its data.
	QVMessage probe('test');
	uint8_t one = 0;
	probe.AddData("d", 'RAWT', &one, 1);
	// With a probe of 60 bytes, for example, the overhead is 59 and a size of 1000 leaves 941 data
	// bytes. A size below the overhead would give a negative count, so callers must ask for
	// enough.
	const int32 dataSize = size - probe.FlattenedSize() + 1;
	std::vector<uint8_t> data(dataSize);
	for (int32 i = 0; i < dataSize; i++)
		data[i] = fill(i);
	QVMessage message('test');
	message.AddData("d", 'RAWT', data.data(), dataSize);
	return message;
}


QVMessage
SmallMessage(int32 value)
{
	QVMessage message('smal');
	message.AddInt32("value", value);
	message.AddString("name", "record");
	return message;
}


// A file of three records: a compressed one between two plain ones.
Bytes
WriteThreeRecords(const FreshRoot& root)
{
	QVMsgFile file;
	// EXPECT is used rather than ASSERT because a gtest ASSERT returns without a value and cannot
	// stand in a function that returns one.
	EXPECT_TRUE(file.Open(kMsgFilePath, QV_BIN_WRITE));
	QVMessage first = SmallMessage(1);
	QVMessage packed = MessageOfSize(1000, [](int32 i) { return i % 7; });
	QVMessage last = SmallMessage(3);
	EXPECT_TRUE(file.PutMessage(&first));
	EXPECT_TRUE(file.PutMessage(&packed));
	EXPECT_TRUE(file.PutMessage(&last));
	file.Close();
	return root.ReadBytes(kMsgFilePath);
}


// Opens the bytes and reads every record; true only when all came.
bool
ReadsCompletely(const FreshRoot& root, const Bytes& bytes)
{
	root.WriteBytes(kMsgFilePath, bytes);
	QVMsgFile file;
	if (!file.Open(kMsgFilePath, QV_BIN_READ))
		return false;
	// The count is taken as unsigned, as the file stores it.
	const uint32 count = static_cast<uint32>(file.CountMessages());
	// A stored count of 0xFFFFFFFF would be -1 as int32 and skip both loops, so a spoiled file
	// would pass as complete. Taken as unsigned, it keeps the loop going until the first read that
	// fails.
	for (uint32 i = 0; i < count; i++) {
		QVMessage message;
		if (!file.GetMessage(&message))
			return false;
	}
	// Reading by index walks the lengths too.
	for (int32 i = 0; static_cast<uint32>(i) < count; i++) {
		QVMessage message;
		if (!file.GetMessage(&message, i))
			return false;
	}
	return true;
}

}	// namespace


TEST(QVMsgFileTest, EmptyFileIsItsHeader)
{
	FreshRoot root;
	QVMsgFile file;
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_WRITE));
	file.Close();
	EXPECT_TRUE(file.CloseSucceeded());
	// Magic, version 101, flags 0x31 and a count of zero, four bytes each with the high byte
	// first.
	const Bytes expected = { 'V', 'l', 'm', 'x', 0, 0, 0, 101, 0, 0, 0, 0x31,
		0, 0, 0, 0 };
	EXPECT_EQ(expected, root.ReadBytes(kMsgFilePath));
}


TEST(QVMsgFileTest, CountIsOnDiskAfterEveryRecord)
{
	FreshRoot root;
	QVMsgFile file;
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_WRITE));
	QVMessage message = SmallMessage(5);
	ASSERT_TRUE(file.PutMessage(&message));
	ASSERT_TRUE(file.PutMessage(&message));
	EXPECT_EQ(2, file.CountMessages());
	EXPECT_EQ(2, file.CurrentMsgIndex());

	// Read behind the writer's back, before any close.
	const Bytes bytes = root.ReadBytes(kMsgFilePath);
	// The header and both records, each with its four-byte length, must already have reached the
	// file.
	ASSERT_GE(bytes.size(), 16u + 2 * (4 + Flat(message).size()));
	EXPECT_EQ(2u, WordAt(bytes, 12));

	file.Close();
	EXPECT_EQ(0, file.CountMessages());
}


// A replacing writer leaves the old file alone until it closes, and a file
// identical to a plain writer's then stands in its place; one abandoned, or
// one whose disk fills up, replaces nothing.
TEST(QVMsgFileTest, ReplacingWriterChangesTheFileOnlyOnClose)
{
	FreshRoot root;
	QVMessage message = SmallMessage(5);
	QVMsgFile plain;
	ASSERT_TRUE(plain.Open(kMsgFilePath, QV_BIN_WRITE));
	ASSERT_TRUE(plain.PutMessage(&message));
	ASSERT_TRUE(plain.PutMessage(&message));
	plain.Close();
	const Bytes twoRecords = root.ReadBytes(kMsgFilePath);

	QVMsgFile file;
	ASSERT_TRUE(file.OpenReplacing(kMsgFilePath));
	ASSERT_TRUE(file.PutMessage(&message));
	// The record put so far is not visible under the real name: the two old records are still
	// there.
	EXPECT_EQ(twoRecords, root.ReadBytes(kMsgFilePath));
	file.Close();
	EXPECT_TRUE(file.CloseSucceeded());
	const Bytes oneRecord = root.ReadBytes(kMsgFilePath);
	ASSERT_EQ(16u + 4 + Flat(message).size(), oneRecord.size());
	EXPECT_EQ(1u, WordAt(oneRecord, 12));

	ASSERT_TRUE(file.OpenReplacing(kMsgFilePath));
	ASSERT_TRUE(file.PutMessage(&message));
	ASSERT_TRUE(file.PutMessage(&message));
	// After Abandon the two records put here are dropped, and the file from the previous Close
	// remains.
	file.Abandon();
	EXPECT_EQ(oneRecord, root.ReadBytes(kMsgFilePath));

	ASSERT_TRUE(file.OpenReplacing(kMsgFilePath));
	ASSERT_TRUE(file.PutMessage(&message));
	{
		// The limit is set only after PutMessage has succeeded, so the failure has to show up in
		// Close and be reported by CloseSucceeded.
		FileSizeLimit full(8);
		file.Close();
	}
	EXPECT_FALSE(file.CloseSucceeded());
	EXPECT_EQ(oneRecord, root.ReadBytes(kMsgFilePath));

	{
		// Going out of scope without Close counts as abandoning, not as finishing the file.
		QVMsgFile dropped;
		ASSERT_TRUE(dropped.OpenReplacing(kMsgFilePath));
		ASSERT_TRUE(dropped.PutMessage(&message));
	}
	EXPECT_EQ(oneRecord, root.ReadBytes(kMsgFilePath));
}


TEST(QVMsgFileTest, RecordIsCompressedOnlyWhenItShrinksToAFifth)
{
	FreshRoot root;
	// Compresses far below the capacity of 212 bytes.
	QVMessage small = MessageOfSize(1000, [](int32 i) { return i % 7; });
	// 300 random bytes among zeros: compresses, but not into 212 bytes.
	std::mt19937 random(20);
	// MessageOfSize calls the filler once for each index in rising order, so the fixed seed gives
	// the same 300 bytes on each run.
	QVMessage large = MessageOfSize(1000,
		[&](int32 i) { return i < 300 ? uint8_t(random()) : 0; });
	const Bytes largeFlat = Flat(large);
	Bytes probe(compressBound(1000));
	uLongf probeSize = probe.size();
	ASSERT_EQ(Z_OK, compress(probe.data(), &probeSize, largeFlat.data(), 1000));
	// These two guards keep the case meaningful: zlib does make the data smaller, even with the
	// extra size word, yet not small enough. The plain record found below is then due to the limit
	// and not to data that grew.
	ASSERT_GT(probeSize, 212u);
	ASSERT_LT(probeSize + 4, 1000u);

	QVMsgFile file;
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_WRITE));
	ASSERT_EQ(1000, small.FlattenedSize());
	ASSERT_TRUE(file.PutMessage(&small));
	ASSERT_TRUE(file.PutMessage(&large));
	file.Close();

	const Bytes bytes = root.ReadBytes(kMsgFilePath);
	const uint32 first = WordAt(bytes, 16);
	ASSERT_NE(0u, first & 0x80000000u);
	// The length of a compressed record includes the four-byte inflated size ahead of the zlib
	// data. A word of 0x80000040 would mean 64 bytes, of which 60 are zlib data starting at offset
	// 24.
	const uint32 packedSize = (first & 0x7FFFFFFF) - 4;
	EXPECT_LE(packedSize, 212u);
	EXPECT_EQ(1000u, WordAt(bytes, 20));
	Bytes inflated(1000);
	uLongf inflatedSize = 1000;
	ASSERT_EQ(Z_OK, uncompress(inflated.data(), &inflatedSize,
		bytes.data() + 24, packedSize));
	EXPECT_EQ(Flat(small), inflated);

	// The next record follows directly, without padding; with 60 packed bytes its length word
	// would be at 84.
	const size_t second = 24 + packedSize;
	EXPECT_EQ(1000u, WordAt(bytes, second));
	// Comparing up to the end of the file also shows that nothing follows the last record.
	EXPECT_EQ(largeFlat, Bytes(bytes.begin() + second + 4, bytes.end()));

	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_READ));
	EXPECT_TRUE(file.IsPacked());
	QVMessage read;
	ASSERT_TRUE(file.GetMessage(&read));
	EXPECT_EQ(Flat(small), Flat(read));
	ASSERT_TRUE(file.GetMessage(&read));
	EXPECT_EQ(largeFlat, Flat(read));
	EXPECT_FALSE(file.GetMessage(&read));
}


TEST(QVMsgFileTest, HeaderChecks)
{
	FreshRoot root;
	// The low five flag bits must be exactly 0x11, and 0x20 is the packed bit. 0x1F1 keeps 0x11 in
	// its low five bits and has 0x20 set, so it opens as packed, while 0x13 and 0x01 fail.
	// Versions 1 and 101 open; 0 and 102, just outside them, do not.
	struct {
		uint32 version;
		uint32 flags;
		bool opens;
		bool packed;
	} cases[] = {
		{ 101, 0x31, true, true },
		{ 101, 0x11, true, false },
		{ 1, 0x11, true, false },
		// Bits above the low five are ignored but the packed bit.
		{ 101, 0x1F1, true, true },
		{ 0, 0x31, false, false },
		{ 102, 0x31, false, false },
		{ 101, 0x13, false, false },
		{ 101, 0x01, false, false },
	};
	for (const auto& c : cases) {
		Bytes bytes = { 'V', 'l', 'm', 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
			0 };
		SetWordAt(bytes, 4, c.version);
		SetWordAt(bytes, 8, c.flags);
		root.WriteBytes(kMsgFilePath, bytes);
		QVMsgFile file;
		EXPECT_EQ(c.opens, file.Open(kMsgFilePath, QV_BIN_READ))
			<< c.version << " " << c.flags;
		if (c.opens) {
			EXPECT_EQ(c.packed, file.IsPacked()) << c.flags;
		}
	}

	root.WriteBytes(kMsgFilePath, { 'V', 'l', 'm', 'y', 0, 0, 0, 101, 0, 0, 0, 0x31,
		0, 0, 0, 0 });
	QVMsgFile file;
	EXPECT_FALSE(file.Open(kMsgFilePath, QV_BIN_READ));
	// Ten bytes end in the middle of the flags word, so the header is incomplete.
	root.WriteBytes(kMsgFilePath, { 'V', 'l', 'm', 'x', 0, 0, 0, 101, 0, 0 });
	EXPECT_FALSE(file.Open(kMsgFilePath, QV_BIN_READ));
	QVMessage message;
	// After a failed Open the object refuses to read instead of using leftovers of an earlier
	// file.
	EXPECT_FALSE(file.GetMessage(&message));
}


TEST(QVMsgFileTest, ModesAreKeptApart)
{
	FreshRoot root;
	const Bytes written = WriteThreeRecords(root);
	QVMsgFile file;
	// Read-write is refused without touching the file.
	EXPECT_FALSE(file.Open(kMsgFilePath, QV_BIN_READ_WRITE));
	EXPECT_EQ(written, root.ReadBytes(kMsgFilePath));
	EXPECT_FALSE(file.Open(nullptr, QV_BIN_READ));

	QVMessage message = SmallMessage(1);
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_READ));
	EXPECT_FALSE(file.PutMessage(&message));
	EXPECT_FALSE(file.GetMessage(nullptr));
	// The same object is opened again for writing, on another path so that the three records are
	// not overwritten.
	ASSERT_TRUE(file.Open("/boot/home/other", QV_BIN_WRITE));
	EXPECT_FALSE(file.GetMessage(&message));
	EXPECT_FALSE(file.GetMessage(&message, 0));
	EXPECT_FALSE(file.PutMessage(nullptr));
}


TEST(QVMsgFileTest, ReadsNoFurtherThanTheCount)
{
	FreshRoot root;
	Bytes bytes = WriteThreeRecords(root);
	// The third record stays in the file; only the count now says two.
	SetWordAt(bytes, 12, 2);
	root.WriteBytes(kMsgFilePath, bytes);
	QVMsgFile file;
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_READ));
	QVMessage message;
	EXPECT_TRUE(file.GetMessage(&message));
	EXPECT_TRUE(file.GetMessage(&message));
	EXPECT_FALSE(file.GetMessage(&message));
	// The refused third read does not move the position on.
	EXPECT_EQ(2, file.CurrentMsgIndex());
	EXPECT_FALSE(file.GetMessage(&message, 2));
	EXPECT_FALSE(file.GetMessage(&message, -1));
}


TEST(QVMsgFileTest, ReadingByIndexSkipsRecordsUndecoded)
{
	FreshRoot root;
	Bytes bytes = WriteThreeRecords(root);
	// Spoil the zlib data of the compressed second record.
	const size_t second = 16 + 4 + WordAt(bytes, 16);
	ASSERT_NE(0u, WordAt(bytes, second) & 0x80000000u);
	// The zlib data starts eight bytes into the record, after the length and the inflated size.
	// Both words stay intact, so the record can still be stepped over but not inflated.
	for (size_t i = second + 8; i < second + 14; i++)
		bytes[i] ^= 0xFF;
	root.WriteBytes(kMsgFilePath, bytes);

	QVMsgFile file;
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_READ));
	QVMessage message;
	ASSERT_TRUE(file.GetMessage(&message, 2));
	int32 value = 0;
	EXPECT_TRUE(message.FindInt32("value", &value));
	EXPECT_EQ(3, value);
	// The position counter is not set by the index.
	EXPECT_EQ(1, file.CurrentMsgIndex());
	EXPECT_TRUE(file.GetMessage(&message, 0));
	// The same record fails once it is the one asked for, which shows that the damage was real.
	EXPECT_FALSE(file.GetMessage(&message, 1));
}


TEST(QVMsgFileTest, RoundTripKeepsEveryMessage)
{
	FreshRoot root;
	QVMessage nested('nest');
	nested.AddDouble("x", 1.5);
	std::vector<QVMessage> messages;
	for (int32 i = 0; i < 5; i++) {
		QVMessage message('rt  ');
		message.AddInt32("i", i);
		message.AddMessage("nested", &nested);
		// The texts are 0, 400, 800, 1200 and 1600 characters long, each a run of one letter, so
		// the records range from very short to long and easily compressed.
		message.AddString("text", std::string(i * 400, 'a' + i).c_str());
		messages.push_back(message);
	}
	QVMsgFile file;
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_WRITE));
	for (QVMessage& message : messages)
		ASSERT_TRUE(file.PutMessage(&message));
	file.Close();

	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_READ));
	ASSERT_EQ(5, file.CountMessages());
	for (const QVMessage& message : messages) {
		QVMessage read;
		ASSERT_TRUE(file.GetMessage(&read));
		EXPECT_EQ(Flat(message), Flat(read));
	}
	// Going backwards makes each read find a record that lies before the one just read.
	for (int32 i = 4; i >= 0; i--) {
		QVMessage read;
		ASSERT_TRUE(file.GetMessage(&read, i));
		EXPECT_EQ(Flat(messages[i]), Flat(read));
	}
}


TEST(QVMsgFileTest, GoldenFileReadsAndIsWrittenAgainByteForByte)
{
	FreshRoot root;
	const Bytes golden = FreshRoot::ReadRealBytes(kGolden);
	ASSERT_FALSE(golden.empty());
	root.WriteBytes(kMsgFilePath, golden);
	QVMsgFile file;
	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_READ));
	ASSERT_EQ(2, file.CountMessages());
	QVMessage first, second;
	ASSERT_TRUE(file.GetMessage(&first));
	ASSERT_TRUE(file.GetMessage(&second));
	// The golden file holds exactly these two messages, so a change to SmallMessage breaks this
	// test.
	EXPECT_EQ(Flat(SmallMessage(1)), Flat(first));
	EXPECT_EQ(Flat(SmallMessage(2)), Flat(second));

	ASSERT_TRUE(file.Open(kMsgFilePath, QV_BIN_WRITE));
	ASSERT_TRUE(file.PutMessage(&first));
	ASSERT_TRUE(file.PutMessage(&second));
	file.Close();
	// Equal bytes mean that the header, the flattening and the choice between plain and compressed
	// all still match the stored file.
	EXPECT_EQ(golden, root.ReadBytes(kMsgFilePath));
}


TEST(QVMsgFileTest, EveryTruncationIsRefused)
{
	FreshRoot root;
	const Bytes bytes = WriteThreeRecords(root);
	// The whole file must pass first, or the refusals below would prove nothing.
	ASSERT_TRUE(ReadsCompletely(root, bytes));
	// A cut that falls between two records is refused as well, because the count in the header
	// still says three.
	for (size_t size = 0; size < bytes.size(); size++) {
		EXPECT_FALSE(ReadsCompletely(root, Bytes(bytes.begin(),
			bytes.begin() + size))) << size;
	}
}


TEST(QVMsgFileTest, FlippedBytesNeverCrash)
{
	FreshRoot root;
	const Bytes bytes = WriteThreeRecords(root);
	std::mt19937 random(1234);
	for (int32 round = 0; round < 300; round++) {
		Bytes spoiled = bytes;
		// One to four bytes are changed. The XOR value runs from 1 to 255 and is never zero, so
		// each flip really alters its byte.
		const int32 flips = 1 + random() % 4;
		for (int32 i = 0; i < flips; i++)
			spoiled[random() % spoiled.size()] ^= uint8_t(1 + random() % 255);
		// Either answer is fine; the sanitizers watch the reading.
		ReadsCompletely(root, spoiled);
	}
}


TEST(QVMsgFileTest, AbsurdLengthsAreRefused)
{
	FreshRoot root;
	const Bytes bytes = WriteThreeRecords(root);
	const size_t second = 16 + 4 + WordAt(bytes, 16);
	const uint32 packedLength = WordAt(bytes, second);
	// Offset 16 is the first record's length, second and second + 4 are the compressed record's
	// length and inflated size, and 12 is the count. The packed message flattens to 1000 bytes,
	// which makes 999 and 1001 the nearest wrong sizes. 0x80000004 covers the size word alone and
	// leaves no zlib data.
	struct {
		size_t offset;
		uint32 word;
	} cases[] = {
		{ 16, 0x7FFFFFFF },			// plain length far beyond the file
		{ 16, 0 },					// empty record
		{ 16, 0x80000000u },		// compressed without any byte
		{ 16, 0x80000004u },		// compressed without data
		{ second, 0xFFFFFFFFu },	// compressed length beyond the file
		{ second + 4, 0x7FFFFFFF },	// inflates to an absurd size
		{ second + 4, 0 },
		{ second + 4, 999 },		// inflates to more than it names
		{ second + 4, 1001 },		// to less than it names
		{ second, packedLength - 1 },	// a truncated zlib stream
		{ 12, 0xFFFFFFFFu },		// count beyond the records
	};
	for (const auto& c : cases) {
		// Starting from a fresh copy each time means that a refusal comes from this one word.
		Bytes spoiled = bytes;
		SetWordAt(spoiled, c.offset, c.word);
		EXPECT_FALSE(ReadsCompletely(root, spoiled))
			<< c.offset << " " << c.word;
	}
}
