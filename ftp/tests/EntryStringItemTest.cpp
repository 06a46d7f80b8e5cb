// Rows of the file lists: entry type, path, icon reference and icon width.
#include <gtest/gtest.h>

#include <string>

#include "EntryStringItem.h"
#include "FileIcons.h"

TEST(EntryStringItemTest, StartsWithoutTypeOrPath)
{
	EntryStringItem item("name", 0, true);
	EXPECT_STREQ(item.Text(), "name");
	EXPECT_EQ(item.Type(), EntryStringItem::kNone);
	EXPECT_STREQ(item.Path(), "");
	EXPECT_EQ(item.ReferencePath(), nullptr);  // a row without an icon
}

TEST(EntryStringItemTest, HostRowsShowAFixedEntryOfTheirKind)
{
	EntryStringItem item("x");
	item.SetType(EntryStringItem::kFolder);
	EXPECT_STREQ(item.ReferencePath(), "/boot/apps");
	item.SetType(EntryStringItem::kLink);
	EXPECT_STREQ(item.ReferencePath(), "/boot/beos/bin/awk");
	item.SetType(EntryStringItem::kFile);
	EXPECT_STREQ(item.ReferencePath(), "/boot/beos/etc/profile");
	item.SetType(7);
	EXPECT_EQ(item.ReferencePath(), nullptr);
	item.SetPath("/boot/home/notes.txt");
	item.SetType(EntryStringItem::kFile);
	EXPECT_STREQ(item.ReferencePath(), "/boot/home/notes.txt");
}

TEST(EntryStringItemTest, RefusesAPathTooLongRatherThanCuttingIt)
{
	EntryStringItem item("x");
	ASSERT_TRUE(item.SetPath("/boot/home/a"));
	std::string longest(1023, 'p');
	EXPECT_TRUE(item.SetPath(longest.c_str()));
	EXPECT_EQ(std::string(item.Path()), longest);
	std::string tooLong(1024, 'q');
	EXPECT_FALSE(item.SetPath(tooLong.c_str()));
	EXPECT_EQ(std::string(item.Path()), longest);
}

TEST(EntryStringItemTest, IconWidthFollowsTheLineHeight)
{
	EXPECT_EQ(EntryStringItem::LineHeightFor(9.7f, 3.2f), 13);
	EXPECT_EQ(EntryStringItem::IconWidth(13), 15);  // scaled into 14 x 14 at left + 1
	EXPECT_EQ(EntryStringItem::IconWidth(16), 18);
	EXPECT_EQ(EntryStringItem::IconWidth(17), 18);  // drawn at 16 x 16
}

TEST(EntryStringItemTest, BuiltInPicturesHaveTransparentCornersAndAnOutline)
{
	const uint8* pictures[] = {kVolumeIconBitsLarge, kBeApplicationIconBitsLarge,
		kGenericFileIconBitsLarge};
	for (const uint8* bits : pictures) {
		EXPECT_EQ(bits[0], 255);
		bool hasOutline = false;
		for (int i = 0; i < 1024; i++)
			hasOutline = hasOutline || bits[i] == 0;
		EXPECT_TRUE(hasOutline);
	}
	EXPECT_EQ(kGenericFileIconBitsMini[0], 255);
}
