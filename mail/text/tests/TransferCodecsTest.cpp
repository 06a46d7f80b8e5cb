// Base64, uuencode and quoted-printable codecs of enclosures and buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CString.h"
#include "DataIO.h"
#include "MailTestFiles.h"
#include "binexstring.h"
#include "encode_decode.h"

namespace {

class TransferCodecsTest : public MailTestFolder {};

std::string Text(const BMallocIO& io)
{
  return std::string(static_cast<const char*>(io.Buffer()) ? static_cast<const char*>(io.Buffer()) : "",
                     io.BufferLength());
}

std::string AllBytes()
{
  std::string bytes;
  for (int i = 0; i < 256 * 3 + 7; i++)
    bytes += (char)(i * 7 + i / 256);
  return bytes;
}

TEST_F(TransferCodecsTest, Base64Buffers)
{
  struct { const char* in; const char* out; } cases[] = {
    {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
  };
  for (const auto& c : cases) {
    String text;
    EXPECT_TRUE(parlec_encode_base64_buffer(c.in, (int32)strlen(c.in), &text));
    EXPECT_STREQ(c.out, text.Text());
    String bytes;
    EXPECT_TRUE(parlec_decode_base64_buffer(text.Text(), &bytes));
    EXPECT_STREQ(c.in, bytes.Text());
  }
  // Characters outside the alphabet take no place in a group, and the
  // padding that completes a group ends the data.
  struct { const char* in; const char* out; } stray[] = {
    {"YW Jj", "abc"}, {"YW\tJj", "abc"}, {"YW\r\nJj", "abc"}, {" Y\x80W*J.j ", "abc"},
    {"YQ==YWJj", "a"}, {"YWI=YWJj", "ab"}, {"=YW=Jj", "abc"}, {"YW Jj YQ", "abca"},
  };
  for (const auto& c : stray) {
    String line;
    mm_decode_line_buffer(c.in, (int32)strlen(c.in), &line);
    EXPECT_STREQ(c.out, line.Text()) << c.in;
    String buffer;
    parlec_decode_base64_buffer(c.in, &buffer);
    EXPECT_STREQ(c.out, buffer.Text()) << c.in;
  }
  String garbage;
  parlec_decode_base64_buffer("\xFF\x80!!**==", &garbage);
  EXPECT_EQ(0u, garbage.Length());
}

TEST_F(TransferCodecsTest, Base64FileLines)
{
  std::string fiftySeven(57, 'x');
  BMallocIO out;
  parlec_encode_base64(&out, Write("57", fiftySeven).c_str(), "57", true);
  std::string text = Text(out);
  ASSERT_EQ(78u, text.size());
  EXPECT_EQ("\r\n", text.substr(76));

  BMallocIO out58;
  parlec_encode_base64(&out58, Write("58", fiftySeven + "y").c_str(), "58", false);
  EXPECT_EQ(std::string(text.substr(0, 76)) + "\neQ==\n", Text(out58));

  BMallocIO empty;
  parlec_encode_base64(&empty, Write("empty", "").c_str(), "empty", false);
  EXPECT_EQ("\n", Text(empty));

  BMallocIO missing;
  EXPECT_FALSE(parlec_encode_base64(&missing, Path("missing").c_str(), "missing", true));
  EXPECT_EQ(0u, missing.BufferLength());
}

// An enclosure that cannot be read (here a folder, which opens but whose
// reads fail, or a file that is missing) is told to the caller by every
// encoder, so that no message goes out with a short attachment; base64
// prints nothing on the terminal, uuencode keeps its one line on standard
// error.
TEST_F(TransferCodecsTest, AnUnreadableEnclosureIsToldToTheCaller)
{
  std::string folder = Path("folder");
  ASSERT_TRUE(std::filesystem::create_directory(Real(folder)));
  BMallocIO base64;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(parlec_encode_base64(&base64, folder.c_str(), "folder", true));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  BMallocIO uu;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(parlec_uuencode(&uu, folder.c_str(), "folder", false));
  EXPECT_EQ("uuencode : read error\n", testing::internal::GetCapturedStderr());
  BMallocIO binhex;
  EXPECT_FALSE(parlec_encode_binhex(&binhex, folder.c_str(), "folder"));
  BMallocIO missing;
  EXPECT_FALSE(parlec_uuencode(&missing, Path("missing").c_str(), "missing", true));
  EXPECT_FALSE(parlec_encode_binhex(&missing, Path("missing").c_str(), "missing"));
  EXPECT_EQ(0u, missing.BufferLength());
  // A file read whole is told so.
  BMallocIO fine;
  EXPECT_TRUE(parlec_encode_base64(&fine, Write("fine", "Fine").c_str(), "fine", true));
  EXPECT_TRUE(parlec_uuencode(&fine, Write("fine", "Fine").c_str(), "fine", true));
  EXPECT_TRUE(parlec_encode_binhex(&fine, Write("fine", "Fine").c_str(), "fine"));
}

TEST_F(TransferCodecsTest, Base64FileRoundTrip)
{
  std::string bytes = AllBytes();
  BMallocIO out;
  parlec_encode_base64(&out, Write("in", bytes).c_str(), "in", true);
  std::string encoded = Text(out);
  ASSERT_TRUE(parlec_decode_base64(Write("enc", encoded).c_str(), Path("dec").c_str()));
  EXPECT_EQ(bytes, Read(Path("dec")));
}

TEST_F(TransferCodecsTest, Base64FileOfSeveralBlocksIsOneText)
{
  // Large files are encoded a block at a time: the text must equal the one
  // of the whole buffer cut into lines of 76 characters, whatever the size
  // against the block (57 * 16384 bytes).
  const size_t block = 57 * 16384;
  for (size_t size : {block - 1, block, block + 1, 2 * block + 2}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++)
      bytes[i] = char((i * 7919 + i / 251) & 0xFF);
    String whole;
    parlec_encode_base64_buffer(bytes.data(), (int32)bytes.size(), &whole);
    const std::string flat(whole.Text());
    std::string expected;
    for (size_t at = 0; at < flat.size(); at += 76)
      expected += flat.substr(at, 76) + "\r\n";
    BMallocIO out;
    parlec_encode_base64(&out, Write("big", bytes).c_str(), "big", true);
    EXPECT_EQ(expected, Text(out)) << size;
  }
}

TEST_F(TransferCodecsTest, Base64FileDecodesAsOneStream)
{
  // Lines longer than 99 characters, groups split across lines, and a last
  // line without a line end.
  std::string bytes = AllBytes();
  String text;
  parlec_encode_base64_buffer(bytes.data(), (int32)bytes.size(), &text);
  std::string encoded(text.Text());
  std::string reflowed;
  for (size_t i = 0; i < encoded.size(); i += 150)
    reflowed += encoded.substr(i, 150) + (i + 150 < encoded.size() ? "\r\n" : "");
  ASSERT_TRUE(parlec_decode_base64(Write("long", reflowed).c_str(), Path("out1").c_str()));
  EXPECT_EQ(bytes, Read(Path("out1")));

  std::string odd;
  for (size_t i = 0; i < encoded.size(); i += 7)
    odd += encoded.substr(i, 7) + "\n";
  odd.pop_back();
  ASSERT_TRUE(parlec_decode_base64(Write("odd", odd).c_str(), Path("out2").c_str()));
  EXPECT_EQ(bytes, Read(Path("out2")));

  EXPECT_FALSE(parlec_decode_base64(Path("nothing").c_str(), Path("out3").c_str()));
  EXPECT_FALSE(parlec_decode_base64(Write("ok", "YQ==").c_str(), "/no/dir"));
}

TEST_F(TransferCodecsTest, Uuencode)
{
  BMallocIO cat;
  parlec_uuencode(&cat, Write("cat", "Cat").c_str(), "cat.txt", false);
  EXPECT_EQ("begin 644 cat.txt\n#0V%T\n`\nend\n", Text(cat));

  BMallocIO spaced;
  parlec_uuencode(&spaced, Write("sp", "").c_str(), "my file.txt", true);
  EXPECT_EQ("begin 644 \"my file.txt\"\r\n`\r\nend\r\n", Text(spaced));

  std::string bytes = AllBytes();
  BMallocIO out;
  parlec_uuencode(&out, Write("all", bytes).c_str(), "all", true);
  ASSERT_TRUE(parlec_decode_uu(Write("all.uu", Text(out)).c_str(), Path("all.out").c_str()));
  EXPECT_EQ(bytes, Read(Path("all.out")));
}

TEST_F(TransferCodecsTest, UudecodeEndings)
{
  // No grave-accent line: "end" alone still ends the data.
  ASSERT_TRUE(parlec_decode_uu(Write("a", "junk\nbegin 644 x\r\n#0V%T\r\nend\r\n").c_str(),
                               Path("a.out").c_str()));
  EXPECT_EQ("Cat", Read(Path("a.out")));
  // A last data line without a line end, ended by the zero-count line.
  ASSERT_TRUE(parlec_decode_uu(Write("b", "begin 644 x\n#0V%T\n`").c_str(), Path("b.out").c_str()));
  EXPECT_EQ("Cat", Read(Path("b.out")));
  // Short file and missing begin line.
  EXPECT_FALSE(parlec_decode_uu(Write("c", "begin 644 x\n#0V%T\n").c_str(), Path("c.out").c_str()));
  EXPECT_EQ("Cat", Read(Path("c.out")));
  EXPECT_FALSE(parlec_decode_uu(Write("d", "no begin here\n").c_str(), Path("d.out").c_str()));
  // A count larger than the line holds reads missing characters as zero.
  ASSERT_TRUE(parlec_decode_uu(Write("e", "begin 644 x\nM\n`\nend\n").c_str(), Path("e.out").c_str()));
  EXPECT_EQ(std::string(45, '\0'), Read(Path("e.out")));
}

TEST_F(TransferCodecsTest, QuotedPrintableFile)
{
  ASSERT_TRUE(parlec_decode_qt(Write("qp", "caf=E9=\r\n au lait=").c_str(), Path("qp.out").c_str()));
  EXPECT_EQ("caf\xE9 au lait=", Read(Path("qp.out")));
  EXPECT_FALSE(parlec_decode_qt(Path("absent").c_str(), Path("x").c_str()));
}

}  // namespace
