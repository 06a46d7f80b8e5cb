// BString: assignment, appending, searching, replacing and buffer access.
#include <gtest/gtest.h>

#include <string>

#include "String.h"

namespace {

TEST(StringTest, BuildingText)
{
  BString s("abc");
  // The casts choose the overloads for signed and unsigned 32-bit numbers.
  s << " " << (int32)-12 << ' ' << (uint32)7;
  EXPECT_STREQ("abc -12 7", s.String());
  s.Prepend("> ");
  // The length limits what is taken from the argument, so only "xy" is added.
  s.Append("xyz", 2);
  EXPECT_STREQ("> abc -12 7xy", s.String());
  s.Insert("[", 2);
  EXPECT_STREQ("> [abc -12 7xy", s.String());
  s.Truncate(5);
  EXPECT_STREQ("> [ab", s.String());
  s.Remove(0, 2);
  EXPECT_STREQ("[ab", s.String());
  EXPECT_EQ(3, s.Length());
  BString limited("abcdef", 3);
  EXPECT_STREQ("abc", limited.String());
  BString nul(nullptr);
  EXPECT_EQ(0, nul.Length());
  // An index past the end gives a zero byte.
  EXPECT_EQ(0, nul.ByteAt(5));
}

TEST(StringTest, SearchingAndComparing)
{
  BString s("Hello hello");
  EXPECT_EQ(0, s.FindFirst("Hello"));
  EXPECT_EQ(B_ERROR, s.FindFirst("HELLO"));
  // Starting at 1 skips the match at 0 and finds the one at 6.
  EXPECT_EQ(6, s.IFindFirst("HELLO", 1));
  EXPECT_EQ(7, s.FindLast("ello"));
  EXPECT_EQ(6, s.IFindLast("HELLO"));
  EXPECT_EQ(10, s.FindLast('o'));
  // The match has to lie before the offset: the 'o' at 10 is passed over for the one at 4.
  EXPECT_EQ(4, s.FindLast('o', 10));
  EXPECT_EQ(0, s.ICompare("HELLO HELLO"));
  EXPECT_LT(BString("a").Compare("b"), 0);
  EXPECT_TRUE(s == "Hello hello");
  EXPECT_TRUE("x" != s);
}

TEST(StringTest, ReplacingAndCase)
{
  BString s("a-b-c");
  // Inserted text is not searched again; otherwise each new "-" would be replaced without end.
  s.ReplaceAll("-", "--");
  EXPECT_STREQ("a--b--c", s.String());
  s.ReplaceAll('-', '+');
  EXPECT_STREQ("a++b++c", s.String());
  s.RemoveAll("+");
  EXPECT_STREQ("abc", s.String());
  s.ToUpper();
  EXPECT_STREQ("ABC", s.String());
  // The first letter stays upper case and the rest become lower case.
  s.Capitalize();
  EXPECT_STREQ("Abc", s.String());
  // The argument is a set of characters, each removed wherever it occurs, not a substring.
  s.RemoveSet("bc");
  EXPECT_STREQ("A", s.String());
}

TEST(StringTest, BufferAccessKeepsNulBytes)
{
  BString s;
  char* buffer = s.LockBuffer(4);
  memcpy(buffer, "a\0bc", 4);
  // The explicit length keeps the bytes after the zero; the call without one, below, takes the
  // length from the terminator, giving 2 for "xy".
  s.UnlockBuffer(4);
  EXPECT_EQ(4, s.Length());
  EXPECT_EQ('c', s[3]);
  char* again = s.LockBuffer(10);
  strcpy(again, "xy");
  s.UnlockBuffer();
  EXPECT_STREQ("xy", s.String());
  EXPECT_EQ(2, s.Length());
}

}  // namespace
