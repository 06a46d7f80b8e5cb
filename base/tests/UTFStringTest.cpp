// Tests of the UTF-8 helpers, UTFChar, UTFString and QVRString, mostly on
// the text "aéb" (é is the two bytes C3 A9).
#include <gtest/gtest.h>

#include <string>

#include "QVRString.h"
#include "UTFChar.h"
#include "UTFString.h"

namespace {

// The tests start with the byte-level helpers and go on to the classes: UTFChar holds one
// character, UTFString takes positions and lengths in characters while ByteLength counts bytes,
// and QVRString keeps its own copy of a text. Expected values are spelled as raw bytes, so results
// do not depend on the source encoding. Literals such as this one are split before "b" because b
// is a hex digit and would otherwise be read as part of the escape.
const char* const kAeb = "a\xC3\xA9" "b";
const char* const kEAcute = "\xC3\xA9";
const char* const kEuro = "\xE2\x82\xAC";

TEST(UTF8HelpersTest, SizesAndSteps)
{
	EXPECT_EQ(1, lr_utf8_size("a"));
	EXPECT_EQ(2, lr_utf8_size(kEAcute));
	EXPECT_EQ(3, lr_utf8_size(kEuro));
	EXPECT_EQ(4, lr_utf8_size("\xF0\x9F\x98\x80"));
	EXPECT_EQ(1, lr_utf8_size(kEAcute + 1));

	// Byte offsets in the text: "a" at 0, "é" at 1 and 2, "b" at 3, the terminator at 4.
	EXPECT_EQ(kAeb + 1, lr_utf8_next(kAeb));
	EXPECT_EQ(kAeb + 3, lr_utf8_next(kAeb + 1));
	EXPECT_EQ(kAeb + 2, lr_utf8_next(kAeb + 2));	// a continuation byte
	EXPECT_EQ(kEuro + 3, lr_utf8_next(kEuro));
}

TEST(UTF8HelpersTest, SteppingBack)
{
	// The second argument is the start of the text, which the backward search must not pass. From
	// offset 3 it steps over A9 to the lead byte C3 at offset 1, giving 2.
	EXPECT_EQ(1, lr_utf8_previous_size(kAeb + 1, kAeb));
	EXPECT_EQ(2, lr_utf8_previous_size(kAeb + 3, kAeb));
	EXPECT_EQ(1, lr_utf8_previous_size(kAeb + 4, kAeb));
	EXPECT_EQ(3, lr_utf8_previous_size(kEuro + 3, kEuro));
	EXPECT_EQ(0, lr_utf8_previous_size(kAeb, kAeb));
	// Start reached before the lead byte.
	EXPECT_EQ(0, lr_utf8_previous_size(kEuro + 3, kEuro + 1));

	EXPECT_EQ(kAeb + 1, lr_utf8_previous(kAeb + 3, kAeb));
	EXPECT_EQ(kEuro, lr_utf8_previous(kEuro + 3, kEuro));
	EXPECT_EQ(nullptr, lr_utf8_previous(kAeb, kAeb));
	EXPECT_EQ(nullptr, lr_utf8_previous(kEuro + 3, kEuro + 1));
	// Four continuation bytes: no lead byte fits, the answer is c itself.
	const char stray[] = "\x80\x80\x80\x80\x80";
	// Null means that the start was reached, and the unchanged pointer that no character was found
	// within reach; the size is 0 in both cases.
	EXPECT_EQ(stray + 5, lr_utf8_previous(stray + 5, stray));
	EXPECT_EQ(0, lr_utf8_previous_size(stray + 5, stray));
}

TEST(UTF8HelpersTest, AsciiConversionAndRanges)
{
	char out[4];
	convert_ascii_to_utf8("a\xC3\xA9", out);
	// Each byte outside ASCII becomes one space, so "é" gives two and the byte length stays 3,
	// which with the terminator fills the buffer.
	EXPECT_STREQ("a  ", out);

	const struct {
		const char* text;
		int32 range;
	} cases[] = {
		{" ", 1}, {"\t", 1}, {",", 2}, {"a", 3}, {"7", 3}, {kEAcute, 3},
		{"\xE3\x81\x82", 6},	// U+3042
		{"\xE3\x82\xA2", 7},	// U+30A2
		{"\xE4\xB8\x80", 8},	// U+4E00
		{"\xEF\xA4\x80", 8},	// U+F900
		{"\xE3\x80\x81", 2},	// U+3001
		{"\xE2\x80\x94", 2},	// U+2014
		{"\xE3\x88\x80", 4},	// U+3200
		{"\xEF\xBC\xA1", 5},	// U+FF21
		{kEuro, 0},				// U+20AC
		{"\xF0\x9F\x98\x80", 0},
		{"\xA9", 0},
		{"\xE3\x81", 0},		// cut short by the end of the text
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.range, unicode_range(c.text)) << c.text;
}

TEST(UTFCharTest, HoldsOneCharacter)
{
	UTFChar empty;
	EXPECT_TRUE(empty.IsNull());
	EXPECT_TRUE(empty.IsAscii());
	// The terminator counts as a character of one byte, so the length of an empty UTFChar is not
	// 0.
	EXPECT_EQ(1, empty.ByteLength());

	UTFChar e(kEAcute + 0);
	EXPECT_STREQ(kEAcute, e.Buffer());
	EXPECT_EQ(2, e.ByteLength());
	EXPECT_FALSE(e.IsAscii());
	EXPECT_TRUE(e.IsAlphaNum());
	EXPECT_TRUE(e == kEAcute);

	UTFChar a("ab");
	EXPECT_STREQ("a", a.Buffer());
	EXPECT_TRUE(a.IsAlphaNum());
	EXPECT_FALSE(UTFChar(",").IsAlphaNum());
	EXPECT_NE(a, e);

	// Copying stops at the end of a character cut short.
	UTFChar cut("\xE2\x82");
	EXPECT_STREQ("\xE2\x82", cut.Buffer());
	e = a;
	EXPECT_EQ(a, e);
	e.ClearBuf();
	EXPECT_TRUE(e.IsNull());
}

TEST(UTFStringTest, CountsCharacters)
{
	UTFString s(kAeb);
	EXPECT_EQ(3u, s.Length());
	EXPECT_EQ(4u, s.ByteLength());

	// A string built from null keeps a null Buffer, while a default-constructed one has an empty
	// text.
	UTFString none(static_cast<const char*>(nullptr));
	EXPECT_EQ(nullptr, none.Buffer());
	EXPECT_EQ(0u, none.Length());
	EXPECT_EQ(0u, none.ByteLength());

	UTFString empty;
	ASSERT_NE(nullptr, empty.Buffer());
	EXPECT_STREQ("", empty.Buffer());

	// Text cut short inside a character is counted without reading past it.
	UTFString cut("a\xE2\x82");
	EXPECT_EQ(2u, cut.Length());
	EXPECT_EQ(UTFChar("\xE2\x82"), cut.GetChar(1));
}

TEST(UTFStringTest, Substrings)
{
	UTFString s(kAeb);
	// Counts are in characters and are clamped to the text: Left(2) gives three bytes, Right(7)
	// the whole string. Mid with 0xFFFFFFFF checks the clamping against overflow, since 1 +
	// 0xFFFFFFFF wraps to 0 in 32 bits.
	const struct {
		UTFString value;
		const char* expected;
	} cases[] = {
		{s.Left(2), "a\xC3\xA9"},
		{s.Left(9), kAeb},
		{s.Left(0), ""},
		{s.Right(2), "\xC3\xA9" "b"},
		{s.Right(3), kAeb},
		{s.Right(7), kAeb},
		{s.Right(0), ""},
		{s.Mid(1, 1), kEAcute},
		{s.Mid(0, 3), kAeb},
		{s.Mid(1, 10), "\xC3\xA9" "b"},
		{s.Mid(1, 0xFFFFFFFF), "\xC3\xA9" "b"},
		{s.Mid(3, 1), ""},
		{s.StringAt(1), "\xC3\xA9" "b"},
		{s.StringAt(5), ""},
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
		EXPECT_STREQ(cases[i].expected, cases[i].value.Buffer()) << "case " << i;
}

TEST(UTFStringTest, CharactersByIndex)
{
	UTFString s(kAeb);
	EXPECT_EQ(UTFChar(kEAcute + 0), s.GetChar(1));
	EXPECT_TRUE(s.GetChar(3).IsNull());
	EXPECT_EQ('b', s.GetChar8(2));
	EXPECT_EQ(0, s.GetChar8(3));
	EXPECT_EQ(0, UTFString(static_cast<const char*>(nullptr)).GetChar8(0));

	// A three-byte character replaces a one-byte one, so the text grows from 4 to 6 bytes while
	// its length stays 3.
	s.SetChar(UTFChar(kEuro), 0);
	EXPECT_STREQ("\xE2\x82\xAC\xC3\xA9" "b", s.Buffer());
	EXPECT_EQ(3u, s.Length());
}

TEST(UTFStringTest, InsertAndRemove)
{
	UTFString s(kAeb);
	// The range runs from 1 up to but not including 2, so "é" goes. The return value is the text
	// that followed the range, not the text removed.
	UTFString rest = s.Remove(1, 2);
	EXPECT_STREQ("ab", s.Buffer());
	EXPECT_STREQ("b", rest.Buffer());
	EXPECT_EQ(2u, s.Length());

	// Insert replaces the range from the first position up to the second; equal positions replace
	// nothing.
	s.Insert(1, 1, UTFString(kEAcute));
	EXPECT_STREQ(kAeb, s.Buffer());
	s.Insert(1, 0, UTFString("xy"));	// to < from: replaces to the end
	EXPECT_STREQ("axy", s.Buffer());
	// Positions past the end, 9 in a text of 3, append.
	s.Insert(9, 9, UTFString("!"));
	EXPECT_STREQ("axy!", s.Buffer());
	EXPECT_EQ(4u, s.Length());

	// Unlike Insert, Remove with a reversed range changes nothing and returns an empty string.
	EXPECT_STREQ("", s.Remove(2, 1).Buffer());
	EXPECT_STREQ("axy!", s.Buffer());

	UTFString none(static_cast<const char*>(nullptr));
	EXPECT_STREQ("", none.Remove(0, 1).Buffer());
	none.Insert(0, 0, UTFString(kAeb));
	EXPECT_STREQ(kAeb, none.Buffer());

	// Inserting a string into itself.
	UTFString self("ab");
	// The argument shares the buffer being rebuilt, so its text has to be read before that buffer
	// is replaced: "a" + "ab" + "b".
	self.Insert(1, 1, self);
	EXPECT_STREQ("aabb", self.Buffer());
}

TEST(UTFStringTest, SplittingAndSearching)
{
	UTFString left, right("untouched");
	EXPECT_TRUE(UTFString("x,y").Split(UTFString(","), left, right));
	EXPECT_STREQ("x", left.Buffer());
	EXPECT_STREQ("y", right.Buffer());

	right = "untouched";
	// Without a separator the whole text goes to the left and the right target is not written.
	EXPECT_FALSE(UTFString("xy").Split(UTFString(","), left, right));
	EXPECT_STREQ("xy", left.Buffer());
	EXPECT_STREQ("untouched", right.Buffer());

	// The argument is a set of characters, and the one found stays at the head of the right part,
	// whereas Split drops its separator.
	EXPECT_TRUE(UTFString("x;y").SplitChar(UTFString(",;"), left, right));
	EXPECT_STREQ("x", left.Buffer());
	EXPECT_STREQ(";y", right.Buffer());
	EXPECT_FALSE(UTFString(kAeb).SplitChar(UTFString(",;"), left, right));
	EXPECT_STREQ(kAeb, left.Buffer());

	UTFString s(kAeb);
	s.Split(2, left, right);
	EXPECT_STREQ("a\xC3\xA9", left.Buffer());
	EXPECT_STREQ("b", right.Buffer());
	// The string itself as a target.
	s.Split(1, s, right);
	EXPECT_STREQ("a", s.Buffer());
	EXPECT_STREQ("\xC3\xA9" "b", right.Buffer());

	UTFString t(kAeb);
	// The result is a character index: "b" is at byte 3 but at position 2.
	EXPECT_EQ(2, t.InStr(UTFString("b")));
	EXPECT_EQ(1, t.InStr(UTFString(kEAcute)));
	EXPECT_EQ(-1, t.InStr(UTFString("z")));
	UTFString twice("a\xC3\xA9" "ba");
	// The search starts at position 1, passing over the "a" at 0. A start of -1, or of 4, the
	// length, finds nothing.
	EXPECT_EQ(3, twice.InStr(1, UTFString("a")));
	EXPECT_EQ(-1, twice.InStr(-1, UTFString("a")));
	EXPECT_EQ(-1, twice.InStr(4, UTFString("a")));
	EXPECT_EQ(-1, UTFString(static_cast<const char*>(nullptr)).InStr(UTFString("a")));
}

TEST(UTFStringTest, ReplaceDoesNotRescanInsertedText)
{
	UTFString s("a");
	// Searching the inserted text again would find a new "a" each time and never end.
	s.Replace(UTFString("a"), UTFString("aa"));
	EXPECT_STREQ("aa", s.Buffer());

	UTFString t("x\xC3\xA9x\xC3\xA9");
	t.Replace(UTFString(kEAcute), UTFString("e"));
	EXPECT_STREQ("xexe", t.Buffer());
	EXPECT_EQ(4u, t.Length());

	t.Replace(UTFString(""), UTFString("z"));
	EXPECT_STREQ("xexe", t.Buffer());
}

TEST(UTFStringTest, CaseComparisonAndConcatenation)
{
	UTFString s("a\xC3\xA9Z");
	s.ToUpper();
	// Case changes apply to ASCII letters; the bytes of "é" stay as they are.
	EXPECT_STREQ("A\xC3\xA9Z", s.Buffer());
	s.ToLower();
	EXPECT_STREQ("a\xC3\xA9z", s.Buffer());

	UTFString none(static_cast<const char*>(nullptr));
	// A null string equals nothing, itself included.
	EXPECT_FALSE(none == none);
	EXPECT_TRUE(none != "");
	EXPECT_TRUE(UTFString(kAeb) == kAeb);
	EXPECT_TRUE(UTFString(kAeb) == UTFString(kAeb));

	none += UTFString(kEAcute);
	EXPECT_STREQ(kEAcute, none.Buffer());
	UTFString joined = UTFString("a") + none + UTFString("b");
	EXPECT_STREQ(kAeb, joined.Buffer());
	EXPECT_EQ(3u, joined.Length());
	joined += joined;
	EXPECT_EQ(6u, joined.Length());

	UTFString cat("a");
	cat.StrCat(kEAcute);
	EXPECT_EQ(1u, cat.Length());	// not recounted until asked
	cat.CalcLength();
	EXPECT_EQ(2u, cat.Length());
}

TEST(QVRStringTest, OwnsACopy)
{
	QVRString s;
	EXPECT_EQ(nullptr, s.data);
	EXPECT_EQ(0, s[0]);

	s.use("abc");
	EXPECT_STREQ("abc", s.data);
	EXPECT_EQ(3u, s.length);
	EXPECT_EQ('c', s[2]);
	EXPECT_EQ(0, s[3]);
	s[3] = 'x';	// the shared empty character does not keep it
	EXPECT_EQ(0, s[7]);

	s.concat("de");
	EXPECT_STREQ("abcde", s.data);
	EXPECT_EQ(5u, s.length);
	s.cut(s.data + 2);
	EXPECT_STREQ("ab", s.data);
	EXPECT_EQ(2u, s.length);
	// The source points into the string's own buffer, so it must be copied before that buffer is
	// released.
	s.use(s.data + 1);
	EXPECT_STREQ("b", s.data);

	s.setData("xyz", 2);
	EXPECT_STREQ("xy", s.data);
	// A null source is ignored whatever the length given, and the old text stays.
	s.setData(nullptr, 3);
	EXPECT_STREQ("xy", s.data);
	s._free();
	EXPECT_EQ(nullptr, s.data);
	EXPECT_EQ(0u, s.length);

	// After _free the string can be used again: concat starts from no data.
	s.concat("q");
	EXPECT_STREQ("q", s.data);
	s._free();
}

}  // namespace
