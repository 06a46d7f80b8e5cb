// Rows of the file lists: entry type, path, icon reference and width, the
// icon look-ups, and rows drawn into a bitmap and read back pixel by pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "Entry.h"
#include "EntryStringItem.h"
#include "TrackerIcons.h"
#include "Font.h"
#include "PathMapping.h"
#include "PixelProbe.h"
#include "SystemPalette.h"
#include "TestSupport.h"
#include "View.h"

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

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};
// The selection shade of a white list: each channel 64 darker.
const rgb_color kSelected = {191, 191, 191, 255};

bool Same(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A virtual root holding the fixed reference entries of host rows and a few
// local entries of every kind, and a white view drawing into a bitmap.
class EntryDrawTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
		MakeFolder("/boot/apps");
		MakeFolder("/boot/home/docs");
		MakeFolder("/boot/beos/etc");
		ASSERT_TRUE(WriteFile(Real("/boot/beos/etc/profile"), "profile\n"));
		ASSERT_TRUE(WriteFile(Real("/boot/home/notes.txt"), "notes\n"));
		ASSERT_TRUE(WriteFile(Real("/boot/home/tool"), "#!/bin/sh\n", 0755));
		ASSERT_EQ(symlink("gone", Real("/boot/home/dangling").c_str()), 0);

		fBitmap = std::make_unique<BBitmap>(BRect(0, 0, 199, 39), B_RGB32, true);
		ASSERT_EQ(fBitmap->InitCheck(), B_OK);
		fView = new BView(fBitmap->Bounds(), "list", B_FOLLOW_ALL, B_WILL_DRAW);
		fBitmap->AddChild(fView);
		fBitmap->Lock();
		fView->SetViewColor(kWhite);
		fView->SetLowColor(kWhite);
		Fill(kWhite);
	}

	void TearDown() override
	{
		fBitmap->Unlock();
		fBitmap.reset();
		PathMapping::SetRootForTesting(nullptr);
	}

	std::string Real(const char* path) { return PathMapping::ToReal(std::string(path)); }
	void MakeFolder(const char* path) { std::filesystem::create_directories(Real(path)); }

	void Fill(rgb_color color)
	{
		fView->PushState();
		fView->SetHighColor(color);
		fView->FillRect(fView->Bounds());
		fView->PopState();
	}

	// The view's font at `size`; returns the row's line height.
	int32 UseFontSize(float size)
	{
		fView->SetFontSize(size);
		font_height height;
		fView->GetFontHeight(&height);
		return EntryStringItem::LineHeightFor(height.ascent, height.descent);
	}

	rgb_color Pixel(int32 x, int32 y) const { return PixelProbe::BitmapPixel(fBitmap.get(), x, y); }

	// Whether anything but `background` lies in the rectangle.
	bool HasInk(BRect r, rgb_color background = kWhite) const
	{
		for (int32 y = int32(r.top); y <= int32(r.bottom); y++)
			for (int32 x = int32(r.left); x <= int32(r.right); x++)
				if (!Same(Pixel(x, y), background))
					return true;
		return false;
	}

	// The first column at or right of `from` with ink between the rows.
	int32 FirstInkColumn(int32 from, int32 top, int32 bottom, rgb_color background = kWhite) const
	{
		for (int32 x = from; x < 200; x++)
			if (HasInk(BRect(x, top, x, bottom), background))
				return x;
		return -1;
	}

	// Whether the 16x16 picture is drawn unscaled at (left, top) over a
	// white background.
	::testing::AssertionResult ShowsMini(const uint8* bits, int32 left, int32 top) const
	{
		for (int32 y = 0; y < 16; y++) {
			for (int32 x = 0; x < 16; x++) {
				uint8 index = bits[y * 16 + x];
				rgb_color expected = index == B_TRANSPARENT_8_BIT ? kWhite
					: SystemPalette::ColorForIndex(index);
				if (!Same(Pixel(left + x, top + y), expected))
					return ::testing::AssertionFailure() << "pixel " << x << "," << y;
			}
		}
		return ::testing::AssertionSuccess();
	}

	TempDir fRoot{"drovi-rows"};
	std::unique_ptr<BBitmap> fBitmap;
	BView* fView = nullptr;
};

TEST_F(EntryDrawTest, LargeFontDrawsTheMiniIconAtItsSizeAndTheTextAfterIt)
{
	int32 lineHeight = UseFontSize(20);
	ASSERT_GT(lineHeight, 16);
	EntryStringItem item("apps");
	item.SetType(EntryStringItem::kFolder);
	BRect frame(0, 5, 199, 5 + lineHeight - 1);
	item.DrawItem(fView, frame, true);

	EXPECT_EQ(item.LineHeight(), lineHeight);
	EXPECT_TRUE(ShowsMini(kFolderIconBitsMini, 1, 5));
	EXPECT_EQ(fView->DrawingMode(), B_OP_OVER);
	EXPECT_FALSE(HasInk(BRect(0, 0, 0, 39)));    // column left of the icon
	EXPECT_FALSE(HasInk(BRect(17, 0, 17, 39)));  // gap before the text
	int32 text = FirstInkColumn(18, 0, 39);
	EXPECT_GE(text, 18);
	EXPECT_LE(text, 21);
	// The whole text lies within the row.
	EXPECT_FALSE(HasInk(BRect(18, 0, 199, 4)));
	EXPECT_FALSE(HasInk(BRect(18, frame.bottom + 1, 199, 39)));
	EXPECT_TRUE(HasInk(BRect(18, frame.top, 199, frame.bottom)));
}

TEST_F(EntryDrawTest, SmallFontScalesTheIconIntoTheLineHeight)
{
	int32 lineHeight = UseFontSize(10);
	ASSERT_LE(lineHeight, 16);
	BRect frame(10, 2, 199, 2 + lineHeight - 1);
	// The icon alone fills (left + 1, top) to (left + h + 1, top + h): it
	// reaches the square's bottom row and nothing of it lies outside.
	EntryStringItem icon("");
	icon.SetType(EntryStringItem::kFile);
	icon.DrawItem(fView, frame, true);
	int32 right = 10 + lineHeight + 1;
	EXPECT_TRUE(HasInk(BRect(11, 2 + lineHeight, right, 2 + lineHeight)));
	fView->SetHighColor(kWhite);
	fView->SetDrawingMode(B_OP_COPY);
	fView->FillRect(BRect(11, 2, right, 2 + lineHeight));
	EXPECT_FALSE(HasInk(fView->Bounds()));

	// With a text, the text starts right of the square.
	Fill(kWhite);
	EntryStringItem item("profile");
	item.SetType(EntryStringItem::kFile);
	item.DrawItem(fView, frame, true);
	EXPECT_FALSE(HasInk(BRect(0, 0, 10, 39)));
	int32 text = FirstInkColumn(right + 1, 2, 2 + lineHeight - 1);
	EXPECT_GE(text, 10 + lineHeight + 2);
	EXPECT_LE(text, 10 + lineHeight + 4);
	EXPECT_FALSE(HasInk(BRect(right + 1, frame.bottom + 1, 199, 39)));
	EXPECT_FALSE(HasInk(BRect(right + 1, 0, 199, frame.top - 1)));
}

TEST_F(EntryDrawTest, RowsWithoutIconStartTheTextAtTheLeftEdge)
{
	UseFontSize(20);
	EntryStringItem plain("Hello");
	EntryStringItem vanished("Hello");
	vanished.SetType(EntryStringItem::kFile);
	vanished.SetPath("/boot/home/removed.txt");
	EntryStringItem otherType("Hello");
	otherType.SetType(5);
	for (EntryStringItem* item : {&plain, &vanished, &otherType}) {
		Fill(kWhite);
		item->DrawItem(fView, BRect(0, 0, 199, 30), true);
		int32 text = FirstInkColumn(0, 0, 39);
		EXPECT_GE(text, 0);
		EXPECT_LE(text, 3);
		EXPECT_EQ(fView->DrawingMode(), B_OP_COPY);
	}
	EXPECT_EQ(vanished.DrawTrackerBitmap(fView, BRect(0, 0, 199, 30)), 0);
	EXPECT_EQ(plain.DrawTrackerBitmap(nullptr, BRect(0, 0, 199, 30)), 0);
}

TEST_F(EntryDrawTest, HostFolderRowHasNoIconWithoutItsReferenceFolder)
{
	UseFontSize(20);
	EntryStringItem item("pub");
	item.SetType(EntryStringItem::kFolder);
	item.DrawItem(fView, BRect(0, 0, 199, 30), true);
	EXPECT_TRUE(ShowsMini(kFolderIconBitsMini, 1, 0));
	std::filesystem::remove(Real("/boot/apps"));
	Fill(kWhite);
	EXPECT_EQ(item.DrawTrackerBitmap(fView, BRect(0, 0, 199, 30)), 0);
	EXPECT_FALSE(HasInk(fView->Bounds()));
}

TEST_F(EntryDrawTest, SelectionAndBackgroundFillOnlyTheTextPart)
{
	int32 lineHeight = UseFontSize(20);
	BRect frame(0, 0, 199, lineHeight - 1);
	EntryStringItem item("notes.txt");
	item.SetType(EntryStringItem::kFile);
	item.SetPath("/boot/home/notes.txt");

	// Not selected and not complete: what lies under the row stays.
	Fill(kRed);
	item.DrawItem(fView, frame, false);
	EXPECT_TRUE(Same(Pixel(0, 0), kRed));
	EXPECT_TRUE(Same(Pixel(199, 0), kRed));
	// Complete: the text part gets the list's background.
	item.DrawItem(fView, frame, true);
	EXPECT_TRUE(Same(Pixel(0, 0), kRed));  // the icon is drawn over what is there
	EXPECT_TRUE(Same(Pixel(199, 0), kWhite));
	EXPECT_TRUE(Same(Pixel(18, lineHeight - 1), kWhite));
	EXPECT_TRUE(Same(Pixel(199, lineHeight), kRed));  // below the row
	// Selected: the text part is shaded, the icon's column and the rows
	// outside the frame are not.
	Fill(kWhite);
	item.Select();
	item.DrawItem(fView, frame, false);
	EXPECT_TRUE(Same(Pixel(199, 0), kSelected));
	EXPECT_TRUE(Same(Pixel(18, lineHeight - 1), kSelected));
	EXPECT_TRUE(Same(Pixel(0, 0), kWhite));
	EXPECT_TRUE(Same(Pixel(199, lineHeight), kWhite));
	EXPECT_TRUE(HasInk(BRect(18, 0, 199, lineHeight - 1), kSelected));  // the text
	EXPECT_TRUE(Same(fView->HighColor(), rgb_color{0, 0, 0, 255}));
}

TEST_F(EntryDrawTest, EachKindOfEntryGetsItsPicture)
{
	struct Case {
		const char* path;
		const uint8* large;
		const uint8* mini;
	} cases[] = {
		{"/boot/home/docs", kFolderIconBitsLarge, kFolderIconBitsMini},
		{"/boot/home/notes.txt", kGenericFileIconBitsLarge, kGenericFileIconBitsMini},
		{"/boot/home/tool", kBeApplicationIconBitsLarge, kBeApplicationIconBitsMini},
		{"/boot", kVolumeIconBitsLarge, kVolumeIconBitsMini},
		{"/boot/home/dangling", kLinkIconBitsLarge, kLinkIconBitsMini},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(c.path, &ref), B_OK);
		BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
		BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
		ASSERT_EQ(GetTrackerIcon(&ref, &large, &mini), B_OK);
		ASSERT_EQ(large.BytesPerRow(), 32);
		ASSERT_EQ(mini.BytesPerRow(), 16);
		EXPECT_EQ(memcmp(large.Bits(), c.large, 1024), 0);
		EXPECT_EQ(memcmp(mini.Bits(), c.mini, 256), 0);
		// Either bitmap alone is filled as well.
		BBitmap only(BRect(0, 0, 15, 15), B_CMAP8);
		EXPECT_EQ(GetTrackerIcon(&ref, nullptr, &only), B_OK);
		EXPECT_EQ(memcmp(only.Bits(), c.mini, 256), 0);
	}

	// A link to a file shows the file.
	ASSERT_EQ(symlink("tool", Real("/boot/home/tool-link").c_str()), 0);
	entry_ref link;
	ASSERT_EQ(get_ref_for_path("/boot/home/tool-link", &link), B_OK);
	BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(GetTrackerIcon(&link, nullptr, &mini), B_OK);
	EXPECT_EQ(memcmp(mini.Bits(), kBeApplicationIconBitsMini, 256), 0);

	EXPECT_EQ(GetTrackerIcon(&link, nullptr, nullptr), B_ERROR);
	entry_ref missing;
	ASSERT_EQ(get_ref_for_path("/boot/home/removed", &missing), B_OK);
	EXPECT_NE(GetTrackerIcon(&missing, nullptr, &mini), B_OK);
}

TEST_F(EntryDrawTest, HostLinkRowWithoutItsReferenceHasNoIcon)
{
	UseFontSize(20);
	EntryStringItem item("latest");
	item.SetType(EntryStringItem::kLink);
	EXPECT_EQ(item.DrawTrackerBitmap(fView, BRect(0, 0, 199, 30)), 0);
	MakeFolder("/boot/beos/bin");
	ASSERT_TRUE(WriteFile(Real("/boot/beos/bin/gawk"), "x", 0755));
	ASSERT_EQ(symlink("gawk", Real("/boot/beos/bin/awk").c_str()), 0);
	item.DrawItem(fView, BRect(0, 0, 199, 30), true);
	EXPECT_TRUE(ShowsMini(kBeApplicationIconBitsMini, 1, 0));
}

}  // namespace

namespace {

TEST_F(EntryDrawTest, DisabledRowDrawsItsTextInGrey)
{
	UseFontSize(20);
	EntryStringItem item("HHHH");
	item.SetEnabled(false);
	item.DrawItem(fView, BRect(0, 0, 199, 30), true);
	bool grey = false, black = false;
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 200; x++) {
			grey = grey || Same(Pixel(x, y), rgb_color{144, 144, 144, 255});
			black = black || Same(Pixel(x, y), rgb_color{0, 0, 0, 255});
		}
	}
	EXPECT_TRUE(grey);
	EXPECT_FALSE(black);
}

}  // namespace
