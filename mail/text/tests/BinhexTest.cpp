// BinHex 4.0: run-length coding, round trips, corrupt input and the file
// functions that write the decoded enclosure.
#include <gtest/gtest.h>

#include <string>

#include "DataIO.h"
#include "MailTestFiles.h"
#include "binexstring.h"

namespace {

class BinhexTest : public MailTestFolder {};

// Built from the buffer's length and not from a terminator, so a NUL byte inside the output is
// kept and nothing has to end the buffer.
std::string Text(const BMallocIO& io)
{
  return std::string(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

// Runs one encoding from start to finish: the header fields and the data fork have to be set
// before Encode(), and the finished text is read from BinhexChars() after it. Type and creator are
// four blanks unless a test gives them.
std::string Encode(const std::string& data, const char* name = "file.bin",
                   uint32 type = '    ', uint32 creator = '    ')
{
  DwBinhex binhex;
  binhex.SetFileName(name);
  binhex.SetFileType(type);
  binhex.SetFileCreator(creator);
  // The size is passed along because the data may hold NUL bytes, as the mixed data of RoundTrips
  // does.
  binhex.SetDataFork(DwString(data.data(), data.size()));
  binhex.Encode();
  return std::string(binhex.BinhexChars().data(), binhex.BinhexChars().length());
}

// Answers the status of DwBinhex::Decode(): the tests expect 0 for a good text and -1 for a bad
// one. The caller's object receives the fields and may be used again for another text.
int Decode(const std::string& text, DwBinhex* binhex)
{
  binhex->SetBinhexChars(DwString(text.data(), text.size()));
  return binhex->Decode();
}

// The run-length stage alone: feed bytes, decode the characters back with
// the alphabet.
std::string RunLengthBytes(const std::string& data)
{
  DwBinhexEncodeCtx ctx;
  // The bytes are taken as unsigned so that 0x90, the run marker, arrives as 144 and not as a
  // negative number where char is signed.
  for (unsigned char c : data)
    ctx.EncodeChar(c);
  // A run is only known to be over when another byte or the end arrives, so the last one has to be
  // flushed before the characters are read.
  ctx.Finalize();
  // The place of a character in this string is its six-bit value, so the order must not change.
  static const char kChars[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::string bits;
  std::string bytes;
  uint32 acc = 0;
  int count = 0;
  for (size_t i = 0; i < ctx.length(); i++) {
    const char* at = strchr(kChars, ctx[i]);
    if (at == nullptr || ctx[i] == '\n')
      continue;
    acc = (acc << 6) | (uint32)(at - kChars);
    count += 6;
    // One byte at most is ready per character: count goes 6, 12 to 4, 10 to 2, 8 to 0, so four
    // characters give three bytes. Bits left over at the end are padding and are dropped; the two
    // bytes 90 00 take three characters, 18 bits, of which two are left.
    if (count >= 8) {
      count -= 8;
      bytes += (char)((acc >> count) & 0xFF);
    }
  }
  return bytes;
}

TEST_F(BinhexTest, RunLengthCoding)
{
  // The count after the marker includes the byte before it and stops at 255, so 300 is written as
  // FF (255) and 2D (45). The literal is split because the b would otherwise be read as another
  // hex digit of the escape.
  EXPECT_EQ(std::string("b\x90\xFF" "b\x90\x2D"), RunLengthBytes(std::string(300, 'b')));
  // A marker byte in the data is written as 90 00; the length is given since the string would end
  // at the NUL.
  EXPECT_EQ(std::string("\x90\x00", 2), RunLengthBytes("\x90"));
  // The escaped marker 90 00 stands for the first byte, and 90 03 then makes it three in all.
  EXPECT_EQ(std::string("\x90\x00\x90\x03", 4), RunLengthBytes("\x90\x90\x90"));
  // Two equal bytes stay as they are, since the marker form would take three.
  EXPECT_EQ("aab", RunLengthBytes("aab"));
}

TEST_F(BinhexTest, RoundTrips)
{
  // The mix has lone marker bytes at every seventh place, short runs, NUL bytes, and 13 markers in
  // a row from 1872 to 1884, where i / 13 is itself 0x90.
  std::string all;
  for (int i = 0; i < 2000; i++)
    all += (char)((i % 7 == 0) ? 0x90 : (i / 13) & 0xFF);
  for (const std::string& data : {std::string(), std::string(300, 'b'), std::string("\x90\x90\x90"), all}) {
    DwBinhex decoded;
    ASSERT_EQ(0, Decode(Encode(data, "name", 'TEXT', 'ttxt'), &decoded));
    EXPECT_EQ(data, std::string(decoded.DataFork().data(), decoded.DataFork().length()));
    EXPECT_STREQ("name", decoded.FileName());
    EXPECT_EQ((uint32)'TEXT', decoded.FileType());
    EXPECT_EQ((uint32)'ttxt', decoded.FileCreator());
  }
}

TEST_F(BinhexTest, TextLayout)
{
  std::string text = Encode(std::string(1000, '\x01') + std::string(1000, 'z'));
  EXPECT_EQ(0u, text.find("(This file must be converted with BinHex 4.0)\n:"));
  // Skips the preamble line, so that the measured line starts at the opening colon.
  size_t start = text.find('\n') + 1;
  size_t line = text.find('\n', start);
  EXPECT_EQ(64u, line - start);  // ':' and 63 characters
  EXPECT_EQ(":\n", text.substr(text.size() - 2));
}

TEST_F(BinhexTest, LongNamesAreCut)
{
  DwBinhex binhex;
  binhex.SetFileName(std::string(80, 'n').c_str());
  EXPECT_EQ(63u, strlen(binhex.FileName()));
}

TEST_F(BinhexTest, CorruptInputFails)
{
  std::string good = Encode(std::string(500, 'q') + "tail", "good");
  DwBinhex binhex;
  ASSERT_EQ(0, Decode(good, &binhex));

  // A changed character inside the data fork: CRC mismatch, empty fork.
  std::string changed = good;
  size_t at = good.size() / 2;
  changed[at] = changed[at] == 'A' ? 'B' : 'A';
  EXPECT_EQ(-1, Decode(changed, &binhex));
  // The same object held 504 decoded bytes after the good text, so an empty fork shows that a
  // failure leaves no earlier result behind.
  EXPECT_EQ(0u, binhex.DataFork().length());

  EXPECT_EQ(-1, Decode("no preamble at all", &binhex));
  EXPECT_EQ(-1, Decode("(This file must be converted with BinHex 4.0)\nno colon", &binhex));
  EXPECT_EQ(-1, Decode(good.substr(0, good.size() / 2), &binhex));
  std::string invalid = good;
  // The preamble has no colon, so find() lands on the opening one and the bad character falls
  // among the encoded ones; '~' is not in the alphabet.
  invalid[good.find(':') + 3] = '~';
  EXPECT_EQ(-1, Decode(invalid, &binhex));
  // A run marker followed by 1 (bytes 90 01 packed: "B!").
  EXPECT_EQ(-1, Decode("(This file must be converted with BinHex 4.0)\n:)%!!:", &binhex));
  // A zero-length name.
  EXPECT_EQ(-1, Decode("(This file must be converted with BinHex 4.0)\n:!!!!:", &binhex));
  // Every truncation of a valid text fails cleanly.
  for (size_t n = 0; n < good.size(); n += 17)
    EXPECT_EQ(-1, Decode(good.substr(0, n), &binhex)) << n;
}

TEST_F(BinhexTest, Signatures)
{
  char mime[256];
  EXPECT_TRUE(convert_type('TEXT', mime));
  EXPECT_STREQ("text/plain", mime);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(convert_type('    ', mime));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  // The buffer still held "text/plain" from the first call, so a failed look-up has to clear it.
  EXPECT_STREQ("", mime);
  record r;
  EXPECT_TRUE(convert_mimetype("image/jpeg", &r));
  EXPECT_EQ((uint32)'JPEG', r.type);
  EXPECT_FALSE(convert_mimetype("text/html", &r));
  // The record held JPEG from the call before; a failure puts four blanks in both fields.
  EXPECT_EQ((uint32)'    ', r.type);
  EXPECT_EQ((uint32)'    ', r.creator);
}

TEST_F(BinhexTest, EncodeAndDecodeFiles)
{
  std::string path = Write("report.txt", "hello\n");
  BMallocIO out;
  parlec_encode_binhex(&out, path.c_str(), "report.hqx.txt", "text/plain");
  std::string encoded = Write("in.hqx", Text(out));

  char name[256];
  // The name given to the encoder was "report.hqx.txt"; everything from ".hqx" on is gone when it
  // is read back.
  parlec_binhexname(encoded.c_str(), name);
  EXPECT_STREQ("report", name);

  std::string folder = MakeFolder("out");
  char mime[256];
  ASSERT_TRUE(parlec_binhexdecode(encoded.c_str(), folder.c_str(), name, mime));
  EXPECT_STREQ("report", name);
  EXPECT_STREQ("text/plain", mime);
  EXPECT_EQ("hello\n", Read(folder + "/report"));

  // A second decoding never overwrites the first file.
  ASSERT_TRUE(parlec_binhexdecode(encoded.c_str(), (folder + "/").c_str(), name, nullptr));
  // The name buffer reports the file really written, which may differ from the stored name, so a
  // caller has to open that one. The slash after the folder makes no difference, and the type may
  // be NULL.
  EXPECT_STREQ("report 1", name);
  EXPECT_EQ("hello\n", Read(folder + "/report 1"));
}

TEST_F(BinhexTest, HostileNamesStayInTheFolder)
{
  std::string folder = MakeFolder("out");
  // Each "/", each ".." and each control character becomes one underscore, so "../../escape"
  // starts with four. A name with nothing left before ".hqx" gets a fixed one.
  struct { const char* stored; const char* written; } cases[] = {
    {"../../escape", "____escape"},
    {"..", "_"},
    {"a\nb\x01" "c", "a_b_c"},
    {"dir/file.txt", "dir_file.txt"},
    {".hqx", "binhex_file"},
  };
  int index = 0;
  for (const auto& c : cases) {
    DwBinhex binhex;
    binhex.SetFileName(c.stored);
    binhex.SetDataFork(DwString("x", 1));
    binhex.Encode();
    // Each case has its own input file, while the decoded files share one folder.
    std::string in = Write("in" + std::to_string(index++),
                           std::string(binhex.BinhexChars().data(), binhex.BinhexChars().length()));
    char name[256];
    ASSERT_TRUE(parlec_binhexdecode(in.c_str(), folder.c_str(), name, nullptr)) << c.stored;
    EXPECT_STREQ(c.written, name) << c.stored;
    EXPECT_TRUE(Exists(folder + "/" + name));
  }
  EXPECT_FALSE(std::filesystem::exists(fFolder + "/boot/escape"));
  EXPECT_FALSE(Exists("/boot/escape"));
  EXPECT_FALSE(Exists("/escape"));
}

TEST_F(BinhexTest, FailedDecodingWritesNothing)
{
  std::string folder = MakeFolder("out");
  std::string bad = Write("bad.hqx", "(This file must be converted with BinHex 4.0)\n:garbage~:");
  // Filled beforehand, so that the empty name below can only come from the failed call.
  char name[256] = "unchanged";
  EXPECT_FALSE(parlec_binhexdecode(bad.c_str(), folder.c_str(), name, nullptr));
  EXPECT_STREQ("", name);
  EXPECT_TRUE(std::filesystem::is_empty(Real(folder)));
  parlec_binhexname(bad.c_str(), name);
  EXPECT_STREQ("", name);
  EXPECT_FALSE(parlec_binhexdecode(Path("missing").c_str(), folder.c_str(), name, nullptr));
}

}  // namespace

namespace {

// data/hello.hqx holds "hello binhex\n" under the name "in.txt", type TEXT,
// creator ttxt, as Debian's hexbin reads it.
TEST_F(BinhexTest, GoldenFile)
{
  std::string golden = ReadReal("data/hello.hqx");
  // Stops here when the sample could not be read, which would otherwise look like a decoding
  // error.
  ASSERT_FALSE(golden.empty());
  DwBinhex decoded;
  ASSERT_EQ(0, Decode(golden, &decoded));
  EXPECT_STREQ("in.txt", decoded.FileName());
  EXPECT_EQ("hello binhex\n", std::string(decoded.DataFork().data(), decoded.DataFork().length()));
  // Encoding must give the sample byte for byte, line breaks and checksums included, which a round
  // trip alone would not show.
  EXPECT_EQ(golden, Encode("hello binhex\n", "in.txt", 'TEXT', 'ttxt'));
}

}  // namespace
