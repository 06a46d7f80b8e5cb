// Typed attributes: defaults left in place, empty attributes filled, texts
// with or without their NUL, and fonts in whole points.
#include <gtest/gtest.h>

#include <string>

#include "File.h"
#include "ParlecNode.h"
#include "StoreTestFolder.h"
#include "TypeConstants.h"

namespace {

// Each test gets a newly written empty file with fNode opened on it, so an attribute exists only
// if the test wrote it. Tests go through lire_attr and ecrire_attr for typed access and through
// RawAttr or the plain node calls to see or plant the exact bytes.
class ParlecNodeTest : public MailTestFolder {
protected:
  void SetUp() override {
    MailTestFolder::SetUp();
    Write("node", "");
    ASSERT_EQ(B_OK, fNode.SetTo("/boot/node"));
  }

  // Takes size and type from the attribute itself, so it shows what is stored without any
  // conversion. A missing attribute gives "<missing>", which stays distinct from an empty one,
  // which gives "".
  std::string RawAttr(const char* name) {
    attr_info info;
    if (fNode.GetAttrInfo(name, &info) != B_OK) return "<missing>";
    std::string bytes(size_t(info.size), '\0');
    fNode.ReadAttr(name, info.type, 0, &bytes[0], bytes.size());
    return bytes;
  }

  ParlecNode fNode;
};

}  // namespace

TEST_F(ParlecNodeTest, MissingAttributesLeaveTheDefaultAndEmptyOnesAreFilled) {
  int32 value = 17;
  EXPECT_FALSE(fNode.lire_attr("count", &value));
  EXPECT_EQ(17, value);
  EXPECT_EQ("<missing>", RawAttr("count"));

  // A zero-length attribute exists but holds no data; reading it returns true, keeps the caller's
  // 17 and stores that 17 in the attribute.
  fNode.WriteAttr("count", B_INT32_TYPE, 0, "", 0);
  EXPECT_TRUE(fNode.lire_attr("count", &value));
  EXPECT_EQ(17, value);
  // 17 is 0x11, stored low byte first in four bytes. The explicit length is needed because a
  // std::string built from the literal alone would stop at the first NUL.
  EXPECT_EQ(std::string("\x11\0\0\0", 4), RawAttr("count"));

  String text("default");
  fNode.WriteAttr("text", B_STRING_TYPE, 0, "", 0);
  EXPECT_TRUE(fNode.lire_attr("text", &text));
  EXPECT_STREQ("default", text.Text());
  EXPECT_EQ("default", RawAttr("text"));  // written back without its NUL
}

TEST_F(ParlecNodeTest, ValuesRoundTripWithTheirTypes) {
  fNode.ecrire_attr("rect", BRect(1, 2, 3.5f, 4));
  fNode.ecrire_attr("point", BPoint(-1, 7));
  fNode.ecrire_attr("colour", rgb_color{10, 20, 30, 40});
  fNode.ecrire_attr("code", uint32('iso1'));
  fNode.ecrire_attr("short", int16(-300));
  fNode.ecrire_attr("byte", int8(-5));
  fNode.ecrire_attr("flag", true);
  fNode.ecrire_attr("text", "hello");
  // A text written by ecrire_attr keeps its NUL, so "hello" takes 6 bytes, unlike the default
  // filled in by lire_attr above.
  EXPECT_EQ(std::string("hello\0", 6), RawAttr("text"));
  attr_info info;
  ASSERT_EQ(B_OK, fNode.GetAttrInfo("code", &info));
  // The unsigned value is stored under the signed 32-bit type; the bits survive the round trip.
  EXPECT_EQ(uint32(B_INT32_TYPE), info.type);

  // The starting values differ from the stored ones, so a read that left them alone would fail the
  // checks below.
  BRect rect;
  BPoint point;
  rgb_color colour = {};
  uint32 code = 0;
  int16 shortValue = 0;
  int8 byte = 0;
  bool flag = false;
  String text;
  EXPECT_TRUE(fNode.lire_attr("rect", &rect));
  EXPECT_EQ(BRect(1, 2, 3.5f, 4), rect);
  EXPECT_TRUE(fNode.lire_attr("point", &point));
  EXPECT_EQ(BPoint(-1, 7), point);
  EXPECT_TRUE(fNode.lire_attr("colour", &colour));
  EXPECT_EQ(30, colour.blue);
  EXPECT_TRUE(fNode.lire_attr("code", &code));
  EXPECT_EQ(uint32('iso1'), code);
  EXPECT_TRUE(fNode.lire_attr("short", &shortValue));
  EXPECT_EQ(-300, shortValue);
  EXPECT_TRUE(fNode.lire_attr("byte", &byte));
  EXPECT_EQ(-5, byte);
  EXPECT_TRUE(fNode.lire_attr("flag", &flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(fNode.lire_attr("text", &text));
  EXPECT_STREQ("hello", text.Text());

  // Texts without a NUL, or with bytes after one, end where they should.
  fNode.WriteAttr("bare", B_STRING_TYPE, 0, "abc", 3);
  fNode.WriteAttr("inner", B_STRING_TYPE, 0, "ab\0cd", 5);
  // The buffer has no room for the three bytes plus a NUL, so the last byte gives way: "abc" is
  // read as "ab".
  char buffer[3];
  EXPECT_TRUE(fNode.lire_attr("bare", buffer, sizeof buffer));
  EXPECT_STREQ("ab", buffer);
  EXPECT_TRUE(fNode.lire_attr("inner", &text));
  EXPECT_STREQ("ab", text.Text());
  EXPECT_TRUE(fNode.exists("inner"));
  EXPECT_FALSE(fNode.exists("nothing"));
}

TEST_F(ParlecNodeTest, FontsAreStoredInWholePoints) {
  BFont font;
  font.SetFamilyAndStyle("DejaVu Sans", "Bold");
  font.SetSize(12.7f);
  fNode.ecrire_attr("f:family", "f:style", "f:size", &font);
  // The fraction is dropped, not rounded: 12.7 is stored as 12, which is 0x0c.
  EXPECT_EQ(std::string("\x0c\0\0\0", 4), RawAttr("f:size"));

  BFont read;
  // Starts at 30 so that the 12 checked below can only have come from the attribute.
  read.SetSize(30);
  EXPECT_TRUE(fNode.lire_attr("f:family", "f:style", "f:size", &read));
  EXPECT_EQ(12.0f, read.Size());
  font_family family;
  font_style style;
  read.GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ("DejaVu Sans", family);
  EXPECT_STREQ("Bold", style);

  // Without a size attribute the size is 11, whatever the font had.
  fNode.RemoveAttr("f:size");
  read.SetSize(30);
  fNode.lire_attr("f:family", "f:style", "f:size", &read);
  EXPECT_EQ(11.0f, read.Size());
}
