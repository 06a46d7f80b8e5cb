// The memory streams: reads and writes at positions, seeking, growth and the
// limits of a fixed buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataIO.h"

namespace {

TEST(DataIOTest, MemoryIOReadsAndWritesInsideItsBuffer)
{
  char buffer[8] = "abcdefg";
  // Only 7 of the 8 bytes are handed over, which keeps the terminator out of reach and lets the
  // buffer be compared as a string.
  BMemoryIO io(buffer, 7);
  char out[16] = {0};
  EXPECT_EQ(3, io.Read(out, 3));
  EXPECT_STREQ("abc", out);
  EXPECT_EQ(3, io.Position());
  // The read left the position at 3, so these two bytes replace "de".
  EXPECT_EQ(2, io.Write("XY", 2));
  EXPECT_STREQ("abcXYfg", buffer);
  EXPECT_EQ(2, io.WriteAt(5, "1234", 4));  // cut at the buffer's end
  EXPECT_STREQ("abcXY12", buffer);
  EXPECT_EQ(0, io.WriteAt(7, "z", 1));
  // A position past the end reads nothing and is no error, while a negative one is refused.
  EXPECT_EQ(0, io.ReadAt(100, out, 1));
  EXPECT_EQ(B_BAD_VALUE, io.ReadAt(-1, out, 1));
  EXPECT_EQ(7, io.Seek(0, SEEK_END));
  EXPECT_EQ(0, io.Read(out, 1));
  // The position is still 7 here, so the target would be -1.
  EXPECT_EQ(B_BAD_VALUE, io.Seek(-8, SEEK_CUR));
  EXPECT_EQ(B_OK, io.SetSize(3));
  EXPECT_EQ(B_ERROR, io.SetSize(9));
  off_t size = 0;
  EXPECT_EQ(B_OK, io.GetSize(&size));
  EXPECT_EQ(3, size);
}

TEST(DataIOTest, ConstMemoryIOIsReadOnly)
{
  const char text[] = "read only";
  BMemoryIO io(text, strlen(text));
  EXPECT_EQ(B_NOT_ALLOWED, io.Write("x", 1));
  EXPECT_EQ(B_NOT_ALLOWED, io.SetSize(2));
  char out[4] = {0};
  EXPECT_EQ(3, io.ReadAt(5, out, 3));
  EXPECT_STREQ("onl", out);
}

TEST(DataIOTest, MallocIOGrowsAndZeroFills)
{
  BMallocIO io;
  EXPECT_EQ(nullptr, io.Buffer());
  EXPECT_EQ(0u, io.BufferLength());
  io.SetBlockSize(4);
  EXPECT_EQ(5, io.Write("hello", 5));
  // The data ends at 5, so bytes 5 to 7 are filled with zeros and the length becomes 8 + 3 = 11.
  // WriteAt leaves the position at 5.
  EXPECT_EQ(3, io.WriteAt(8, "end", 3));
  ASSERT_EQ(11u, io.BufferLength());
  // Both strings get an explicit length, as the zeros inside would otherwise end them after
  // "hello".
  EXPECT_EQ(std::string("hello\0\0\0end", 11),
            std::string(static_cast<const char*>(io.Buffer()), io.BufferLength()));
  EXPECT_EQ(5, io.Position());
  EXPECT_EQ(2, io.Seek(-3, SEEK_CUR));
  char out[4] = {0};
  EXPECT_EQ(3, io.Read(out, 3));
  EXPECT_STREQ("llo", out);
  EXPECT_EQ(B_OK, io.SetSize(2));
  EXPECT_EQ(2u, io.BufferLength());
  // Size zero brings back the null buffer of a new stream.
  EXPECT_EQ(B_OK, io.SetSize(0));
  EXPECT_EQ(nullptr, io.Buffer());

  BMallocIO big;
  std::string chunk(1000, 'x');
  for (int i = 0; i < 1000; i++)
    ASSERT_EQ(1000, big.Write(chunk.data(), chunk.size()));
  EXPECT_EQ(1000000u, big.BufferLength());
}

}  // namespace
