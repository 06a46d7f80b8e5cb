// Parsing of the lines of a Unix long listing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ListingLine.h"

// Feeds single lines of a listing to ParseListingLine() and checks whether each is taken as an
// entry, with which type, name and size. The second test covers lines refused for a bound or a bad
// value, where an optional third argument receives the reason as text. Both are driven by tables,
// so a new kind of line needs only a new row.
TEST(ListingLineTest, ReadsEntriesAndDropsWhatIsNoEntry)
{
	// Type, name and size count only in rows marked usable; the others hold fillers. Blanks inside
	// and after a name belong to it, a link keeps only the part before the arrow, and a line
	// without a time or year takes the word after the day as the name. The 20-digit size does not
	// fit in 64 bits.
	struct Case {
		const char* line;
		bool usable;
		int32 type;
		const char* name;
		int64 size;
	} cases[] = {
		{"total 8", false, 0, "", 0},
		{"-rw-r--r--    1 ftp      ftp          1234 Jan  5 12:00 My File.txt", true,
			ListingLine::kFile, "My File.txt", 1234},
		{"-rw-r--r-- 1 ftp ftp 7 Jan 5 12:00   two  blanks ", true, ListingLine::kFile,
			"two  blanks ", 7},
		{"drwxr-xr-x 2 0 0 4096 Dec 13 08:49 pub", true, ListingLine::kDirectory, "pub", 4096},
		{"lrwxrwxrwx 1 root root 7 Jan 5 2001 bin -> usr/bin", true, ListingLine::kLink, "bin", 7},
		{"drwxr-xr-x 2 0 0 4096 Dec 13 08:49 .", false, 0, "", 0},
		{"drwxr-xr-x 2 0 0 4096 Dec 13 08:49 ..", false, 0, "", 0},
		{"lrwxrwxrwx 1 0 0 4 Dec 13 08:49 .. -> x", false, 0, "", 0},
		{"-rw-r--r-- 1 ftp ftp 5 Jan 5 name", true, ListingLine::kFile, "name", 5},
		// Blanks after the time and no name: not listed as "12:00".
		{"-rw-r--r-- 1 ftp ftp 5 Jan 5 12:00 ", false, 0, "", 0},
		{"drwxr-xr-x 2 0 0 4096 Dec 13 08:49   ", false, 0, "", 0},
		{"-rw-r--r-- 1 ftp ftp 5 Jan", false, 0, "", 0},      // too few fields
		{"-rw", false, 0, "", 0},
		{" -rw-r--r-- 1 a b 1 Jan 5 12:00 x", false, 0, "", 0},  // begins with a blank
		{"550 No such file", false, 0, "", 0},
		{"-rw-r--r-- 1 ftp ftp 5000000000 Jan 5 2020 big.iso", true, ListingLine::kFile,
			"big.iso", 5000000000LL},
		{"-rw-r--r-- 1 ftp ftp 12345678901234567890 Jan 5 2020 huge", false, 0, "", 0},
	};
	for (const Case& c : cases) {
		// A fresh entry for each line keeps the fields of an earlier one from passing the checks.
		ListingLine entry;
		bool usable = ParseListingLine(c.line, entry);
		EXPECT_EQ(usable, c.usable) << c.line;
		// A wrong verdict has been reported above; the fields are compared only when both sides
		// call the line an entry.
		if (!usable || !c.usable)
			continue;
		EXPECT_EQ(entry.type, c.type) << c.line;
		EXPECT_EQ(entry.name, c.name) << c.line;
		EXPECT_EQ(entry.size, c.size) << c.line;
	}
}

TEST(ListingLineTest, DropsNamesLongerThanTheBound)
{
	std::string prefix = "-rw-r--r-- 1 ftp ftp 1 Jan 5 12:00 ";
	ListingLine entry;
	// Starts with a text so that the empty string expected below proves that a successful call
	// clears it.
	std::string overLimit = "left over";
	// 255 bytes is the longest name accepted; the table below begins with 256.
	EXPECT_TRUE(ParseListingLine(prefix + std::string(255, 'n'), entry, &overLimit));
	EXPECT_EQ(entry.name.size(), 255u);
	EXPECT_EQ(overLimit, "");
	// What a bound dropped is said, for the log; a line that is no entry
	// says nothing.
	struct Case {
		// The expected text is only the start of the reason, so "an owner" leaves the rest open.
		// The size of nineteen nines passes the limit of 19 digits but is above the largest int64,
		// 9223372036854775807, and so gets the other reason.
		std::string line;
		const char* overLimit;
	} cases[] = {
		{prefix + std::string(256, 'n'), "a name of 256 bytes (at most 255)"},
		{"-rw-r--r-- 1 " + std::string(300, 'o') + " g 1 Jan 5 1:00 x",
			"an owner"},
		{"-rw-r--r-- 1 o g 12345678901234567890 Jan 5 1:00 x", "a size of 20 digits (at most 19)"},
		// Sizes that are no numbers of bytes, and names a command would cut.
		{"-rw-r--r-- 1 o g 9999999999999999999 Jan 5 1:00 x",
			"a size that is no number of bytes (\"9999999999999999999\")"},
		{"-rw-r--r-- 1 o g -1 Jan 5 1:00 x", "a size that is no number of bytes (\"-1\")"},
		{"-rw-r--r-- 1 o g 12k Jan 5 1:00 x", "a size that is no number of bytes (\"12k\")"},
		{"-rw-r--r-- 1 o g 1 Jan 5 1:00 report\rsecret", "a name with a carriage return"},
		{"-rw-r--r-- 1 o g 1 Jan 5 1:00 two\nlines", "a name with a line feed"},
		{"-rw-r--r-- 1 o g 1 Jan 5 1:00 bell\x07", "a name with a control character"},
		{"total 12", ""},
		{"drwxr-xr-x 2 o g 4096 Jan 5 1:00 ..", ""},
	};
	for (const Case& c : cases) {
		EXPECT_FALSE(ParseListingLine(c.line, entry, &overLimit)) << c.line;
		EXPECT_EQ(overLimit.compare(0, strlen(c.overLimit), c.overLimit), 0)
			<< c.line << ": " << overLimit;
		// An empty prefix matches every text, so lines that should give no reason need this exact
		// comparison.
		if (c.overLimit[0] == '\0') {
			EXPECT_EQ(overLimit, "");
		}
	}
}
