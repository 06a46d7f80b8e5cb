// The byte stream over a file: typed reads and writes, positions and sizes,
// and the answers of a closed stream.
#include <gtest/gtest.h>

#include <vector>

#include "FreshRoot.h"
#include "QVBinFile.h"

namespace {

const char* const kPath = "/boot/home/stream";

}	// namespace


TEST(QVBinFileTest, TypedWritesUseTheirByteOrder)
{
	FreshRoot root;
	QVBinFile file;
	ASSERT_TRUE(file.Open(kPath, QV_BIN_WRITE));
	EXPECT_TRUE(file.Write32BE(0x11));
	EXPECT_TRUE(file.Write32LE(0x11));
	EXPECT_TRUE(file.Write16BE(0x1234));
	EXPECT_TRUE(file.Write16LE(0x1234));
	EXPECT_TRUE(file.Write8(0xAB));
	EXPECT_TRUE(file.WriteFloatBE(1.0f));
	EXPECT_TRUE(file.WriteFloatLE(1.0f));
	file.Close();
	EXPECT_TRUE(file.CloseSucceeded());

	const std::vector<uint8_t> expected = { 0, 0, 0, 0x11, 0x11, 0, 0, 0,
		0x12, 0x34, 0x34, 0x12, 0xAB, 0x3F, 0x80, 0, 0, 0, 0, 0x80, 0x3F };
	EXPECT_EQ(expected, root.ReadBytes(kPath));

	ASSERT_TRUE(file.Open(kPath, QV_BIN_READ));
	EXPECT_EQ(0x11u, file.Read32BE());
	EXPECT_EQ(0x11u, file.Read32LE());
	EXPECT_EQ(0x1234, file.Read16BE());
	EXPECT_EQ(0x1234, file.Read16LE());
	EXPECT_EQ(0xAB, file.Read8());
	EXPECT_EQ(1.0f, file.ReadFloatBE());
	EXPECT_EQ(1.0f, file.ReadFloatLE());
	// Past the end the unchecked read answers 0 and the checked one false.
	EXPECT_EQ(0u, file.Read32BE());
	EXPECT_TRUE(file.Eof());
}


TEST(QVBinFileTest, CheckedReadAtTheEndLeavesThePartialValueUnreversed)
{
	FreshRoot root;
	root.WriteBytes(kPath, { 0x01, 0x02, 0x03 });
	QVBinFile file;
	ASSERT_TRUE(file.Open(kPath, QV_BIN_READ));
	uint16 value = 0;
	EXPECT_TRUE(file.ReadCheck16BE(value));
	EXPECT_EQ(0x0102, value);
	value = 0;
	EXPECT_FALSE(file.ReadCheck16BE(value));
	// One byte came: stored as read, not byte-reversed.
	EXPECT_EQ(0x03, value);
	uint32 word = 7;
	EXPECT_FALSE(file.ReadCheck32LE(word));
}


TEST(QVBinFileTest, SizeKeepsThePosition)
{
	FreshRoot root;
	root.WriteBytes(kPath, std::vector<uint8_t>(25, 0x5A));
	QVBinFile file;
	ASSERT_TRUE(file.Open(kPath, QV_BIN_READ));
	ASSERT_TRUE(file.Seek(10, QV_BIN_SEEK_SET));
	EXPECT_EQ(25, file.Size());
	EXPECT_EQ(10, file.Tell());
	EXPECT_TRUE(file.Seek(-5, QV_BIN_SEEK_END));
	EXPECT_EQ(20, file.Tell());
	file.Rewind();
	EXPECT_EQ(0, file.Tell());
}


TEST(QVBinFileTest, ReadAndWriteArguments)
{
	FreshRoot root;
	root.WriteBytes(kPath, { 1, 2, 3 });
	QVBinFile file;
	char buffer[4] = {};
	ASSERT_TRUE(file.Open(kPath, QV_BIN_READ));
	EXPECT_TRUE(file.Read(buffer, 0));
	EXPECT_FALSE(file.Read(buffer, -1));
	EXPECT_FALSE(file.Read(nullptr, 1));
	EXPECT_FALSE(file.Write(buffer, -1));
	EXPECT_TRUE(file.Read(buffer, 1));
	EXPECT_EQ(1, buffer[0]);
	EXPECT_FALSE(file.Read(buffer, 3));
}


TEST(QVBinFileTest, ClosedStreamAndOpenModes)
{
	FreshRoot root;
	QVBinFile file;
	EXPECT_EQ(-1, file.Tell());
	EXPECT_EQ(-1, file.Size());
	EXPECT_TRUE(file.Eof());
	EXPECT_FALSE(file.Seek(0, QV_BIN_SEEK_SET));
	char byte = 0;
	EXPECT_FALSE(file.Read(&byte, 1));
	EXPECT_FALSE(file.Write(&byte, 1));

	EXPECT_FALSE(file.Open(nullptr, QV_BIN_READ));
	EXPECT_FALSE(file.Open("/boot/home/missing", QV_BIN_READ));

	ASSERT_TRUE(file.Open(kPath, QV_BIN_READ_WRITE));
	EXPECT_TRUE(file.Write8(9));
	// A bad mode leaves the open file open.
	EXPECT_FALSE(file.Open(kPath, QV_BIN_NOT_OPEN));
	EXPECT_EQ(QV_BIN_READ_WRITE, file.Mode());
	EXPECT_EQ(1, file.Tell());
	// Opening again closes the first file, which then holds its byte.
	ASSERT_TRUE(file.Open(kPath, QV_BIN_READ));
	EXPECT_EQ(9, file.Read8());
	file.Close();
	EXPECT_EQ(QV_BIN_NOT_OPEN, file.Mode());
}


TEST(QVBinFileTest, FailedFinalFlushIsKept)
{
	// /dev/full takes the buffered bytes and fails them at the flush.
	FILE* full = fopen("/dev/full", "wb");
	if (full == nullptr)
		GTEST_SKIP() << "no /dev/full";
	fclose(full);
	PathMapping::Mount("/boot/var/devices", "/dev");
	QVBinFile file;
	ASSERT_TRUE(file.Open("/boot/var/devices/full", QV_BIN_WRITE));
	EXPECT_TRUE(file.Write32BE(1));
	file.Close();
	EXPECT_FALSE(file.CloseSucceeded());
	PathMapping::Mount("/boot/var/devices", "");
}
