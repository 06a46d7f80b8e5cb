// Name order and colour-channel helpers of the file lists.
#include <gtest/gtest.h>

#include "StringCompare.h"

TEST(StringCompareTest, OrdersNamesIgnoringAsciiCase)
{
	struct Case {
		const char* a;
		const char* b;
		int32 expected;
	} cases[] = {
		{"", "", 0},
		{"", "a", -1},
		{"a", "", 1},
		{"File", "file", 0},
		{"Readme", "readme", 0},
		{"file1", "FILE10", -1},
		{"abc", "ABCD", -1},
		{"_x", "a", -1},     // the underscore (95) is below the small letters
		{"Zeta", "alpha", 1},
		{"\xc3\xa9", "\xc3\x89", 1},  // accented letters are not folded
	};
	for (const Case& c : cases) {
		EXPECT_EQ(cistrcmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
		EXPECT_EQ(cistrcmp(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
	}
}

TEST(StringCompareTest, CountedCompareTakesNulAsAByte)
{
	EXPECT_EQ(cistrncmp("abc", "xyz", 0), 0);
	EXPECT_EQ(cistrncmp("ABx", "abY", 2), 0);
	EXPECT_EQ(cistrncmp("ab\0c", "ab\0d", 4), -1);
	EXPECT_EQ(cistrncmp("a\xff", "a\x01", 2), 1);  // unsigned bytes
}

TEST(StringCompareTest, ColourChannelsStayInRange)
{
	EXPECT_EQ(UpColor(250, 20), 255);
	EXPECT_EQ(UpColor(255, 0), 255);
	EXPECT_EQ(UpColor(100, 20), 120);
	EXPECT_EQ(DownColor(10, 15), 0);
	EXPECT_EQ(DownColor(0, 0), 0);
	EXPECT_EQ(DownColor(100, 20), 80);
}
