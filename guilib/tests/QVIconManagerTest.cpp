// The icon manager: the built-in pictures, the icons folder overriding them,
// derived selected and disabled states, transparency and lookups from
// several threads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "DataIO.h"
#include "Display.h"
#include "GraphicsDefs.h"
#include "HeadlessDisplay.h"
#include "QVIconManager.h"
#include "QVRaster.h"
#include "Screen.h"
#include "SystemPalette.h"
#include "TgaImage.h"
#include "ToolkitTestRoot.h"
#include "TranslationUtils.h"
#include "../private/QVPictureCopies.h"

namespace {

// The trailing slash is needed, because WriteIcon appends the file name directly to this string.
const char* const kIcons = "/boot/home/config/settings/Vandoral/Icons/";
// The transparent colour as one 0xAARRGGBB word, the same layout in which Pixel returns a pixel,
// so the two compare directly. The casts come before the shifts, since an 8-bit alpha promoted to
// int could be shifted into the sign bit.
const uint32 kTransparent = uint32(B_TRANSPARENT_32_BIT.alpha) << 24
	| uint32(B_TRANSPARENT_32_BIT.red) << 16
	| uint32(B_TRANSPARENT_32_BIT.green) << 8 | uint32(B_TRANSPARENT_32_BIT.blue);

// Works on rasters with four bytes per pixel. There is no bounds check, so callers keep x and y
// inside the raster's frame.
uint32 Pixel(QVRaster* raster, int32 x, int32 y)
{
	// The row start is computed from BytesPerRow rather than from width times 4, because rows may
	// carry padding at their end.
	const uint8* row = static_cast<const uint8*>(raster->Bits())
		+ size_t(y) * size_t(raster->BytesPerRow());
	uint32 word;
	// Copying the four bytes avoids reading a uint32 through a pointer of another type.
	std::memcpy(&word, row + size_t(x) * 4, 4);
	return word;
}

// Frame edges are inclusive, hence the + 1: a frame from 0 to 14 is 15 pixels wide.
int32 Width(QVRaster* raster) { return raster->Frame().right - raster->Frame().left + 1; }
int32 Height(QVRaster* raster) { return raster->Frame().bottom - raster->Frame().top + 1; }

// `disabled` is `source` with every pixel whose x + y is odd transparent.
void ExpectCheckerboard(QVRaster* source, QVRaster* disabled)
{
	// A failed ASSERT leaves only this helper. The calling test carries on with its next
	// statement.
	ASSERT_NE(nullptr, source);
	ASSERT_NE(nullptr, disabled);
	// Sizes are compared before the loops, which index both rasters with the bounds of `source`.
	ASSERT_EQ(Width(source), Width(disabled));
	ASSERT_EQ(Height(source), Height(disabled));
	for (int32 y = 0; y < Height(source); y++) {
		for (int32 x = 0; x < Width(source); x++) {
			// Pixel 0,0 has the sum 0 and must equal the source; 1,0 and 0,1 have the sum 1 and
			// must be transparent. A source pixel that is transparent itself stays so on the even
			// squares too.
			if ((x + y) % 2 == 1)
				ASSERT_EQ(kTransparent, Pixel(disabled, x, y)) << x << "," << y;
			else
				ASSERT_EQ(Pixel(source, x, y), Pixel(disabled, x, y)) << x << "," << y;
		}
	}
}

// Compares whole words, so alpha has to agree as well as colour. It says nothing about identity;
// tests that need two separate rasters compare the pointers themselves.
void ExpectSamePixels(QVRaster* a, QVRaster* b)
{
	ASSERT_NE(nullptr, a);
	ASSERT_NE(nullptr, b);
	ASSERT_EQ(Width(a), Width(b));
	ASSERT_EQ(Height(a), Height(b));
	for (int32 y = 0; y < Height(a); y++)
		for (int32 x = 0; x < Width(a); x++)
			ASSERT_EQ(Pixel(a, x, y), Pixel(b, x, y)) << x << "," << y;
}

// The manager is reached through the global qv_icon_manager, so its state would carry over from
// one test to the next. Resetting it on both sides of a test makes lookups start from an empty
// manager and from the files that this test writes.
class QVIconManagerTest : public ToolkitTestRoot {
protected:
	void SetUp() override
	{
		ToolkitTestRoot::SetUp();
		ResetManager();
	}

	void TearDown() override
	{
		// The reverse of SetUp: the manager goes while the test root still stands.
		ResetManager();
		ToolkitTestRoot::TearDown();
	}

	static void ResetManager()
	{
		delete qv_icon_manager;
		// Deleting leaves the global dangling, so it must be cleared at once. Null is the state
		// from which a lookup starts afresh. Deleting a null pointer does nothing, so two resets
		// in a row are fine.
		qv_icon_manager = nullptr;
	}

	// `file` is the picture's name with its state suffix, such as "Dot_nrm", and carries no
	// extension. Write the file before the lookup that should find it.
	void WriteIcon(const std::string& file, const std::string& bytes)
	{
		WriteFile(std::string(kIcons) + file, bytes);
	}
};

// Walks default_icons with one running index through three blocks in the same order: the 47 plain
// pictures at 0 to 46, their double-size drawings at 47 to 93 and the triple-size ones at 94 to
// 140. The terminating entry is then at 141. A new picture therefore needs a row in `expected` and
// an entry at the same place in all three blocks.
TEST(QVDefaultIconsTest, TableNamesSizesAndKinds)
{
	struct Expected {
		const char* name;
		int width;
		int height;
		// True for pictures stored with a colour map, false for those stored as plain 24-bit
		// pixels. It applies to the first block; the larger drawings are expected to be mapped
		// throughout.
		bool mapped;
	};
	const Expected expected[] = {
		{"ArrowDown_nrm", 17, 17, false}, {"ArrowDown_sel", 17, 17, false},
		{"ArrowLeft_nrm", 17, 17, false}, {"ArrowLeft_sel", 17, 17, false},
		{"ArrowRight_nrm", 17, 17, false}, {"ArrowRight_sel", 17, 17, false},
		{"ArrowUp_nrm", 17, 17, false}, {"ArrowUp_sel", 17, 17, false},
		{"Checkmark_nrm", 16, 16, false}, {"Checkmark_nrmdis", 16, 16, false},
		{"Checkmark_sel", 16, 16, false}, {"Checkmark_seldis", 16, 16, false},
		{"Collapse_nrm", 9, 9, false}, {"Collapse_sel", 9, 9, false},
		{"ColorSliderHorizontal_nrm", 15, 9, false},
		{"ColorSliderVertical_nrm", 9, 15, false},
		{"ColumnHider_nrm", 9, 8, false}, {"Crystal_nrm", 9, 9, false},
		{"Cycle_nrm", 12, 9, false},
		{"ExpandLeftDouble_nrm", 15, 15, false}, {"ExpandLeft_nrm", 15, 15, false},
		{"ExpandRightDouble_nrm", 15, 15, false}, {"ExpandRight_nrm", 15, 15, false},
		{"GroupExpander_nrm", 15, 15, false}, {"GroupExpander_sel", 15, 15, false},
		{"Idea_nrm", 32, 32, false}, {"Information_nrm", 32, 32, false},
		{"Open_nrm", 24, 24, false},
		{"PopFile_nrm", 17, 17, false}, {"PopFile_sel", 17, 17, false},
		{"PopFont_nrm", 17, 17, false}, {"PopFont_sel", 17, 17, false},
		{"PopList_nrm", 17, 17, true}, {"PopList_sel", 17, 17, true},
		{"PopString_nrm", 17, 17, true}, {"PopString_sel", 17, 17, true},
		{"QuestionMark_nrm", 21, 35, false}, {"Print_nrm", 24, 24, false},
		{"Radio_nrm", 13, 13, true}, {"Radio_nrmdis", 13, 13, true},
		{"Radio_sel", 13, 13, true}, {"Radio_seldis", 13, 13, true},
		{"Save_nrm", 24, 24, false}, {"Stop_nrm", 32, 32, false},
		{"StopSmall_nrm", 17, 17, true}, {"StopSmall_sel", 17, 17, true},
		{"Warning_nrm", 32, 32, false},
	};
	const size_t count = sizeof(expected) / sizeof(expected[0]);
	size_t i = 0;
	// Stops at whichever list ends first. A table that is too short is caught by the count check
	// after the loop, an extra entry by the name check on the first double-size picture.
	for (; default_icons[i].name != nullptr && i < count; i++) {
		const qv_default_icon& icon = default_icons[i];
		EXPECT_STREQ(expected[i].name, icon.name);
		// Uncompressed Targa without alpha: type 2 at 24 bits, or type 1
		// with a 256-entry map of 24-bit colours and 8-bit indices.
		ASSERT_GE(icon.length, 18u);
		EXPECT_EQ(expected[i].mapped ? 1 : 2, icon.data[2]) << icon.name;
		EXPECT_EQ(expected[i].mapped ? 8 : 24, icon.data[16]) << icon.name;
		if (expected[i].mapped) {
			// The map length is stored low byte first: 0 in byte 5 and 1 in byte 6 give 0 | 1 << 8
			// = 256.
			EXPECT_EQ(256, icon.data[5] | icon.data[6] << 8) << icon.name;
			EXPECT_EQ(24, icon.data[7]) << icon.name;
		}
		BMemoryIO stream(icon.data, icon.length);
		BBitmap* bitmap = BTranslationUtils::GetBitmap(&stream);
		ASSERT_NE(nullptr, bitmap) << icon.name;
		// Bounds are inclusive, so a picture 17 pixels wide has its right edge at 16.
		EXPECT_EQ(expected[i].width - 1, int(bitmap->Bounds().right)) << icon.name;
		EXPECT_EQ(expected[i].height - 1, int(bitmap->Bounds().bottom)) << icon.name;
		delete bitmap;
	}
	// Fatal, because the larger blocks below are located by continuing from i.
	ASSERT_EQ(count, i);
	// Then every picture drawn two and three times larger, run-length
	// encoded and colour-mapped.
	for (int scale = 2; scale <= 3; scale++) {
		// i is not reset between the scales; n starts again at 0 to find the base picture for the
		// name and size.
		for (size_t n = 0; n < count; n++, i++) {
			const qv_default_icon& icon = default_icons[i];
			ASSERT_NE(nullptr, icon.name);
			// For the first entry this gives "ArrowDown_nrm@2x", then "ArrowDown_nrm@3x" one block
			// later.
			EXPECT_EQ(std::string(expected[n].name) + "@" + std::to_string(scale) + "x", icon.name);
			ASSERT_GE(icon.length, 18u);
			// Targa image type 9 is a run-length encoded picture with a colour map.
			EXPECT_EQ(9, icon.data[2]) << icon.name;
			BMemoryIO stream(icon.data, icon.length);
			std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(&stream));
			ASSERT_NE(nullptr, bitmap) << icon.name;
			// ArrowDown at scale 2 is 34 pixels wide, so its right edge is 33.
			EXPECT_EQ(expected[n].width * scale - 1, int(bitmap->Bounds().right)) << icon.name;
			EXPECT_EQ(expected[n].height * scale - 1, int(bitmap->Bounds().bottom)) << icon.name;
		}
	}
	// Code that walks the table stops at the null name, so the terminator has to follow the last
	// triple-size picture directly.
	EXPECT_EQ(nullptr, default_icons[i].name);
	EXPECT_EQ(0u, default_icons[i].length);
	EXPECT_EQ(nullptr, default_icons[i].data);
}

TEST_F(QVIconManagerTest, BuiltInStatesAndDerivedDisabledLooks)
{
	// Starts at an impossible size, so that 15 x 15 afterwards shows that the lookup wrote it.
	QVPoint<int32> size(-1, -1);
	QVRaster* normal = QVIconManager::GetIcon("GroupExpander", size, QV_ICON_NORMAL);
	ASSERT_NE(nullptr, normal);
	EXPECT_EQ(QVPoint<int32>(15, 15), size);
	// The table holds a normal and a selected GroupExpander but no disabled ones, so this test
	// sees two built-in looks and two derived ones.
	QVRaster* selected = QVIconManager::GetIcon("GroupExpander", QV_ICON_SELECTED);
	ASSERT_NE(nullptr, selected);
	EXPECT_NE(normal, selected);
	// The selected picture is the built-in one of its own, not a copy.
	bool differs = false;
	for (int32 y = 0; y < 15; y++)
		for (int32 x = 0; x < 15; x++)
			differs = differs || Pixel(normal, x, y) != Pixel(selected, x, y);
	EXPECT_TRUE(differs);

	QVRaster* normalDisabled = QVIconManager::GetIcon("GroupExpander",
		QV_ICON_NORMAL_DISABLED);
	QVRaster* selectedDisabled = QVIconManager::GetIcon("GroupExpander",
		QV_ICON_SELECTED_DISABLED);
	// Each disabled look must come from its own state. The two sources differ, so a selected
	// disabled look made from the normal picture would fail here.
	ExpectCheckerboard(normal, normalDisabled);
	ExpectCheckerboard(selected, selectedDisabled);
	// Pins the phase of the pattern with literal positions: 1,0 is cleared while 0,0 is kept.
	EXPECT_EQ(kTransparent, Pixel(normalDisabled, 1, 0));
	EXPECT_EQ(Pixel(normal, 0, 0), Pixel(normalDisabled, 0, 0));
	EXPECT_EQ(QVPoint<int32>(15, 15),
		QVIconManager::Size("GroupExpander", QV_ICON_SELECTED_DISABLED));
	EXPECT_TRUE(QVIconManager::HasAlpha("GroupExpander", QV_ICON_NORMAL_DISABLED));

	// Later lookups answer the same rasters.
	EXPECT_EQ(normal, QVIconManager::GetIcon("GroupExpander", QV_ICON_NORMAL));
	EXPECT_EQ(selectedDisabled, QVIconManager::GetIcon("GroupExpander",
		QV_ICON_SELECTED_DISABLED));
}

TEST_F(QVIconManagerTest, OnlyNormalBuiltInGivesCopies)
{
	// Crystal has a single entry in the built-in table, its normal state, so the other three looks
	// have to be derived.
	QVRaster* normal = QVIconManager::GetIcon("Crystal", QV_ICON_NORMAL);
	QVRaster* selected = QVIconManager::GetIcon("Crystal", QV_ICON_SELECTED);
	ASSERT_NE(nullptr, normal);
	ASSERT_NE(nullptr, selected);
	// The selected look is a raster of its own even though its pixels are the same, not a second
	// name for the normal one.
	EXPECT_NE(normal, selected);
	ExpectSamePixels(normal, selected);
	EXPECT_EQ(QVPoint<int32>(9, 9), QVIconManager::Size("Crystal", QV_ICON_SELECTED));
	ExpectCheckerboard(normal, QVIconManager::GetIcon("Crystal", QV_ICON_NORMAL_DISABLED));
	ExpectCheckerboard(selected, QVIconManager::GetIcon("Crystal",
		QV_ICON_SELECTED_DISABLED));
	// The built-in crystal has transparent corners.
	EXPECT_TRUE(QVIconManager::HasAlpha("Crystal", QV_ICON_NORMAL));
	// The flag can be asked for by name and state or by the raster itself, and both ways must
	// agree.
	EXPECT_TRUE(QVIconManager::HasAlpha(normal));
	EXPECT_EQ(kTransparent, Pixel(normal, 0, 0));
}

TEST_F(QVIconManagerTest, UserFileOverridesOnlyItsState)
{
	// A 20 x 10 picture without extension, no red in it.
	WriteIcon("Checkmark_nrm", MakeTga24(20, 10, [](int x, int) {
		return x < 10 ? 0x00FF00u : 0x0000FFu; }));
	QVPoint<int32> size;
	QVRaster* normal = QVIconManager::GetIcon("Checkmark", size, QV_ICON_NORMAL);
	ASSERT_NE(nullptr, normal);
	EXPECT_EQ(QVPoint<int32>(20, 10), size);
	// The file stores no alpha, so its pixels come out opaque, with 0xFF in the top byte.
	EXPECT_EQ(0xFF00FF00u, Pixel(normal, 0, 0));
	EXPECT_EQ(0xFF0000FFu, Pixel(normal, 19, 9));
	// The flag describes the override's own pixels. With no red in them nothing becomes
	// transparent, although the built-in disabled Checkmarks do have transparency.
	EXPECT_FALSE(QVIconManager::HasAlpha("Checkmark", QV_ICON_NORMAL));
	// The other states still come from the built-in pictures.
	for (qv_icon_state state : {QV_ICON_SELECTED, QV_ICON_NORMAL_DISABLED,
		QV_ICON_SELECTED_DISABLED}) {
		// A size of 20 x 10 here would mean that the look was derived from the user's file. A
		// built-in picture of the state itself goes before derivation.
		EXPECT_EQ(QVPoint<int32>(16, 16), QVIconManager::Size("Checkmark", state));
		EXPECT_TRUE(QVIconManager::HasAlpha("Checkmark", state));
	}
}

TEST_F(QVIconManagerTest, RedMarksTransparency)
{
	// Just the pixel at 1,1 is full red, 0xFF0000; the other five are one step away from it. This
	// checks that the match is exact and has no tolerance.
	WriteIcon("Dot_nrm", MakeTga24(3, 2, [](int x, int y) {
		return x == 1 && y == 1 ? 0xFF0000u : 0xFE0000u; }));
	QVRaster* dot = QVIconManager::GetIcon("Dot", QV_ICON_NORMAL);
	ASSERT_NE(nullptr, dot);
	// The red is replaced by the toolkit's transparent colour, not merely given another alpha.
	EXPECT_EQ(kTransparent, Pixel(dot, 1, 1));
	EXPECT_EQ(0xFFFE0000u, Pixel(dot, 0, 0));  // nearly red stays
	EXPECT_TRUE(QVIconManager::HasAlpha("Dot", QV_ICON_NORMAL));
	EXPECT_TRUE(QVIconManager::HasAlpha(dot));
	// Its selected state is a copy and keeps the transparent pixel.
	EXPECT_TRUE(QVIconManager::HasAlpha("Dot", QV_ICON_SELECTED));
}

TEST_F(QVIconManagerTest, AMissingPictureIsLoggedOnceByName)
{
	// Capture has to start before the first lookup, because the messages are written while the
	// lookups run.
	testing::internal::CaptureStderr();
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Nowhere", QV_ICON_NORMAL));
	// A second state of the same missing name must not log again: the message is tied to the name,
	// not to the name and state.
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Nowhere", QV_ICON_SELECTED));
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Elsewhere", QV_ICON_NORMAL));
	EXPECT_NE(nullptr, QVIconManager::GetIcon("Warning", QV_ICON_NORMAL));
	// This call also ends the capture, so it has to come after the last lookup.
	const std::string log = testing::internal::GetCapturedStderr();
	auto count = [&log](const std::string& text) {
		size_t n = 0;
		// Counts occurrences by restarting the search one character after each hit, until find
		// reports npos.
		for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
			n++;
		return n;
	};
	// The quotation marks are part of the search text, so the message has to show the name in
	// quotes.
	EXPECT_EQ(1u, count("\"Nowhere\""));
	EXPECT_EQ(1u, count("\"Elsewhere\""));
	// Searched without quotes, so the word may not turn up in the log in any form.
	EXPECT_EQ(0u, count("Warning"));
}

TEST_F(QVIconManagerTest, UnknownNamesAreTriedAgain)
{
	EXPECT_FALSE(QVIconManager::HasAlpha(nullptr));
	// A recognisable start value: a failed lookup must leave the caller's size as it was, while
	// Size itself answers 0 x 0 for a missing picture.
	QVPoint<int32> size(7, 8);
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Play", size, QV_ICON_NORMAL));
	EXPECT_EQ(QVPoint<int32>(7, 8), size);
	EXPECT_EQ(QVPoint<int32>(0, 0), QVIconManager::Size("Play", QV_ICON_SELECTED));
	EXPECT_FALSE(QVIconManager::HasAlpha("Play", QV_ICON_NORMAL));
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Play", QV_ICON_SELECTED_DISABLED));
	EXPECT_EQ(nullptr, QVIconManager::GetIcon(nullptr, QV_ICON_NORMAL));
	// The states run from 0 to 3, so 4 is the first value out of range. It must give null even for
	// a name that exists.
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Crystal", qv_icon_state(4)));

	// A file that appears later is found by the next lookup; its missing
	// states are derived from it.
	WriteIcon("Play_nrm", MakeTga24(4, 4, [](int, int) { return 0x336699u; }));
	QVRaster* play = QVIconManager::GetIcon("Play", QV_ICON_NORMAL);
	ASSERT_NE(nullptr, play);
	ExpectSamePixels(play, QVIconManager::GetIcon("Play", QV_ICON_SELECTED));
	ExpectCheckerboard(play, QVIconManager::GetIcon("Play", QV_ICON_NORMAL_DISABLED));
	// The plain colour has no transparent pixel, so neither has the selected copy. The disabled
	// look gains some through its checkerboard.
	EXPECT_FALSE(QVIconManager::HasAlpha("Play", QV_ICON_SELECTED));
	EXPECT_TRUE(QVIconManager::HasAlpha("Play", QV_ICON_SELECTED_DISABLED));

	// A picture file the translators cannot read counts as missing.
	WriteIcon("Broken_nrm", "not a picture");
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Broken", QV_ICON_NORMAL));
	// Names too long for the folder's file names are refused.
	WriteIcon(std::string(249, 'n') + "_nrm", MakeTga24(1, 1, [](int, int) { return 0u; }));
	EXPECT_EQ(nullptr, QVIconManager::GetIcon(std::string(249, 'n').c_str(),
		QV_ICON_NORMAL));
	// One character less, 252 with the suffix, is still accepted, which fixes the limit from both
	// sides.
	WriteIcon(std::string(248, 'n') + "_nrm", MakeTga24(1, 1, [](int, int) { return 0u; }));
	EXPECT_NE(nullptr, QVIconManager::GetIcon(std::string(248, 'n').c_str(),
		QV_ICON_NORMAL));
}

TEST_F(QVIconManagerTest, ForeignRastersHaveNoFlag)
{
	// A raster that was not made by the manager. HasAlpha by raster must answer false for it both
	// without a manager and with one that holds other icons.
	QVRaster foreign(QVRect<int32>(0, 0, 3, 3), "foreign", QV_RGBA_COLOR_SPACE,
		kRasterBBitmap);
	EXPECT_FALSE(QVIconManager::HasAlpha(&foreign));  // before any lookup
	// Asking for the flag must not create a manager.
	EXPECT_EQ(nullptr, qv_icon_manager);
	ASSERT_NE(nullptr, QVIconManager::GetIcon("Crystal", QV_ICON_NORMAL));
	EXPECT_FALSE(QVIconManager::HasAlpha(&foreign));
}

TEST_F(QVIconManagerTest, NamesAreKeptAsCopies)
{
	char name[16];
	std::strcpy(name, "Crystal");
	QVRaster* first = QVIconManager::GetIcon(name, QV_ICON_NORMAL);
	ASSERT_NE(nullptr, first);
	// The buffer is reused after the lookup. Had the manager kept the pointer, its stored name
	// would now read "Overwritten": the lookup of "Crystal" would no longer find the first raster,
	// and the one below would wrongly find it.
	std::strcpy(name, "Overwritten");
	EXPECT_EQ(first, QVIconManager::GetIcon("Crystal", QV_ICON_NORMAL));
	EXPECT_EQ(nullptr, QVIconManager::GetIcon(name, QV_ICON_NORMAL));
}

TEST_F(QVIconManagerTest, MemberOperations)
{
	// A manager on the stack, used directly through its members. The global stays null until the
	// lookups at the end.
	QVIconManager manager;
	// Convert: a colour-mapped bitmap becomes 32-bit pixels; its
	// transparent index becomes the transparent colour.
	BBitmap* mapped = new BBitmap(BRect(0, 0, 2, 0), B_CMAP8);
	uint8* indices = static_cast<uint8*>(mapped->Bits());
	indices[0] = 0;    // black
	indices[1] = 63;   // white
	indices[2] = B_TRANSPARENT_8_BIT;
	// 0 means success here and -1 a null bitmap. The result is not the transparency flag: this
	// bitmap has a transparent pixel and still gives 0, whereas AddRaster below answers 1 for such
	// a raster.
	EXPECT_EQ(0, manager.Convert(mapped, "Mapped", QV_ICON_NORMAL));
	EXPECT_EQ(-1, manager.Convert(nullptr, "Nothing", QV_ICON_NORMAL));

	// AddRaster sets the flag only for the exact transparent colour.
	QVRaster* plain = new QVRaster(QVRect<int32>(0, 0, 1, 1), "plain",
		QV_RGBA_COLOR_SPACE, kRasterBBitmap);
	EXPECT_EQ(0, manager.AddRaster(plain, "Plain", QVPoint<int32>(2, 2),
		QV_ICON_SELECTED));
	QVRaster* clear = new QVRaster(QVRect<int32>(0, 0, 1, 1), "clear",
		QV_RGBA_COLOR_SPACE, kRasterBBitmap);
	// In a 2 x 2 raster this makes 1,0 and 0,1 transparent, which is enough for AddRaster to find
	// the exact colour and answer 1.
	manager.CreateDisabled(clear);
	EXPECT_EQ(1, manager.AddRaster(clear, "Clear", QVPoint<int32>(2, 2),
		QV_ICON_SELECTED));

	// The disabled look of 8-bit rasters uses the transparent index; other
	// layouts stay as they are.
	QVRaster narrow(QVRect<int32>(0, 0, 2, 1), "narrow", qv_color_space(1),
		kRasterInMemory);
	// A fill value other than the transparent index makes both changed and untouched bytes
	// visible.
	std::memset(narrow.Bits(), 7, size_t(narrow.BitsLength()));
	manager.CreateDisabled(&narrow);
	const uint8* bytes = static_cast<const uint8*>(narrow.Bits());
	EXPECT_EQ(7, bytes[0]);
	EXPECT_EQ(B_TRANSPARENT_8_BIT, bytes[1]);
	EXPECT_EQ(7, bytes[2]);
	// BytesPerRow leads to the start of the second row. There the pattern is shifted by one: 0,1
	// is cleared and 1,1 is kept.
	EXPECT_EQ(B_TRANSPARENT_8_BIT, bytes[narrow.BytesPerRow()]);
	EXPECT_EQ(7, bytes[narrow.BytesPerRow() + 1]);
	QVRaster wide(QVRect<int32>(0, 0, 1, 1), "wide", qv_color_space(2),
		kRasterInMemory);
	// Fills the whole buffer, including any row padding, so the loop below would notice a write
	// anywhere in it.
	std::memset(wide.Bits(), 7, size_t(wide.BitsLength()));
	manager.CreateDisabled(&wide);
	for (int32 i = 0; i < wide.BitsLength(); i++)
		EXPECT_EQ(7, static_cast<const uint8*>(wide.Bits())[i]);

	// The manager's own lookups read the lists filed above.
	qv_icon_manager = &manager;
	QVRaster* converted = QVIconManager::GetIcon("Mapped", QV_ICON_NORMAL);
	ASSERT_NE(nullptr, converted);
	// Index 0 has become an opaque black pixel in 32 bits.
	EXPECT_EQ(0xFF000000u, Pixel(converted, 0, 0));
	EXPECT_EQ(0xFFFFFFFFu, Pixel(converted, 1, 0));
	EXPECT_EQ(kTransparent, Pixel(converted, 2, 0));
	EXPECT_TRUE(QVIconManager::HasAlpha(converted));
	EXPECT_FALSE(QVIconManager::HasAlpha(plain));
	EXPECT_TRUE(QVIconManager::HasAlpha(clear));
	// TearDown deletes whatever the global points to, and this manager lives on the stack, so the
	// pointer must be cleared before the test ends.
	qv_icon_manager = nullptr;
}

// The icons on a screen of scale 2, loaded afresh.
class QVIconManagerScaleTest : public QVIconManagerTest {
protected:
	void SetUp() override
	{
		// Resets the manager first, so that no icon made before the change of scale is reused.
		QVIconManagerTest::SetUp();
		ASSERT_TRUE(Display::UseHeadless());
		// The cast relies on UseHeadless having made a HeadlessDisplay the current display.
		fDisplay = static_cast<HeadlessDisplay*>(Display::Current());
		fDisplay->SetScale(2);
	}
	void TearDown() override
	{
		// The icons go first: they were made for this scale.
		QVIconManagerTest::TearDown();
		fDisplay->SetScale(1);
	}

	// Kept so that TearDown can restore the scale; the fixture does not delete it.
	HeadlessDisplay* fDisplay = nullptr;
};

// The counterpart of Pixel for a BBitmap, also for four bytes per pixel and without a bounds
// check.
uint32 BitmapPixel(const BBitmap& bitmap, int32 x, int32 y)
{
	uint32 word;
	std::memcpy(&word, static_cast<const uint8*>(bitmap.Bits()) + size_t(y) * bitmap.BytesPerRow()
		+ size_t(x) * 4, 4);
	return word;
}

// Squares of 2 x 2 pixels of `larger` that are not of one colour: none in
// a picture that is a smaller one enlarged.
int32 UnevenSquares(const BBitmap& larger)
{
	int32 uneven = 0;
	// IntegerHeight is one less than the number of rows, as bounds are inclusive. With 26 rows it
	// is 25 and y runs from 0 to 24; a single odd row or column at the edge would be left out.
	for (int32 y = 0; y + 1 <= larger.Bounds().IntegerHeight(); y += 2) {
		for (int32 x = 0; x + 1 <= larger.Bounds().IntegerWidth(); x += 2) {
			const uint32 corner = BitmapPixel(larger, x, y);
			// The comparison adds 1 when at least one of the three other pixels differs from the
			// corner, otherwise 0.
			uneven += BitmapPixel(larger, x + 1, y) != corner
				|| BitmapPixel(larger, x, y + 1) != corner
				|| BitmapPixel(larger, x + 1, y + 1) != corner;
		}
	}
	return uneven;
}

TEST_F(QVIconManagerScaleTest, IconsCarryTheirDrawingAtTheScreensScale)
{
	ASSERT_EQ(2, BScreen().Scale());
	// Built-in looks (Checkmark has all four), the looks derived from them
	// (Cycle has only its normal one, ArrowDown no disabled one) and a copy
	// a picture gadget makes.
	struct Look {
		const char* name;
		qv_icon_state state;
		// True where the disabled look is derived, so that the checkerboard can be expected. It is
		// false for Checkmark's disabled look, which has a built-in picture of its own.
		bool disabled;
	};
	const Look looks[] = {
		{"Radio", QV_ICON_SELECTED, false}, {"Checkmark", QV_ICON_SELECTED, false},
		{"Checkmark", QV_ICON_SELECTED_DISABLED, false}, {"ArrowDown", QV_ICON_NORMAL, false},
		{"ArrowDown", QV_ICON_NORMAL_DISABLED, true},
		{"Cycle", QV_ICON_NORMAL, false}, {"Cycle", QV_ICON_NORMAL_DISABLED, true},
		{"Cycle", QV_ICON_SELECTED, false}, {"Warning", QV_ICON_NORMAL, false},
	};
	for (const Look& look : looks) {
		SCOPED_TRACE(std::string(look.name) + " " + std::to_string(look.state));
		QVRaster* icon = QVIconManager::GetIcon(look.name, look.state);
		ASSERT_NE(nullptr, icon);
		// The copy belongs to the test, the icon to the manager. Running both through the same
		// checks shows that copying a raster keeps its larger drawing.
		std::unique_ptr<QVRaster> copy(qv_detail::CopyRaster(icon));
		for (QVRaster* raster : {icon, copy.get()}) {
			ASSERT_NE(nullptr, raster->GetBBitmap());
			std::unique_ptr<BBitmap> larger(raster->GetBBitmap()->LargerPicture(2));
			ASSERT_NE(nullptr, larger);
			// A 13 pixel wide Radio needs a drawing of 26 pixels, whose IntegerWidth is 25 = 2 *
			// 13 - 1.
			ASSERT_EQ(2 * Width(raster) - 1, larger->Bounds().IntegerWidth());
			ASSERT_EQ(2 * Height(raster) - 1, larger->Bounds().IntegerHeight());
			// Drawn anew: its slants and curves have edges finer than the
			// picture's pixels, yet it is the picture, most squares of it
			// the colour of the pixel they stand for, transparency where
			// the disabled look has it.
			const int32 uneven = UnevenSquares(*larger);
			// A picture that was merely doubled would score 0 here.
			EXPECT_GT(uneven, 0);
			int32 matching = 0;
			for (int32 y = 0; y < Height(raster); y++) {
				for (int32 x = 0; x < Width(raster); x++) {
					// Pixel x,y stands for the square that starts at 2x,2y. It counts as matching
					// if the square's top left or bottom right pixel has its colour, which leaves
					// room for an edge running through the square.
					matching += BitmapPixel(*larger, 2 * x + 1, 2 * y + 1) == Pixel(raster, x, y)
						|| BitmapPixel(*larger, 2 * x, 2 * y) == Pixel(raster, x, y);
					// Looks at the bottom left pixel, a corner that the match above does not read.
					if (look.disabled && (x + y) % 2 == 1)
						ASSERT_EQ(kTransparent, BitmapPixel(*larger, 2 * x, 2 * y + 1)) << x << "," << y;
				}
			}
			// More than nine tenths must match, written without division. For 13 x 13 = 169 pixels
			// the right side is 1521, so 153 matches pass and 152 do not.
			EXPECT_GT(matching * 10, Width(raster) * Height(raster) * 9);
		}
	}
	// A screen of a scale without drawings of its own shows the pictures
	// enlarged.
	EXPECT_EQ(nullptr, QVIconManager::GetIcon("Radio", QV_ICON_NORMAL)->GetBBitmap()->LargerPicture(4));
}

TEST_F(QVIconManagerTest, LookupsFromSeveralThreads)
{
	// "Play" has neither a built-in picture nor a file in this test, so the threads also race on a
	// name that is missing.
	const char* const names[] = {"ArrowDown", "Checkmark", "Radio", "Crystal",
		"PopList", "QuestionMark", "StopSmall", "Play"};
	const int kThreads = 4;
	// Sized before the threads start. Each thread then writes to its own inner vector, so the
	// recording needs no lock.
	std::vector<std::vector<QVRaster*> > seen(kThreads);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		// t is captured by value because the loop goes on changing it. The rest is captured by
		// reference and outlives the threads, which are joined before the test ends.
		threads.emplace_back([&, t]() {
			for (int round = 0; round < 20; round++) {
				// k numbers the name and state pairs from 0 to 31 and has to start again with each
				// round to meet the slots filled in round 0.
				size_t k = 0;
				for (const char* name : names) {
					for (int32 state = 0; state < 4; state++, k++) {
						QVRaster* raster = QVIconManager::GetIcon(name,
							qv_icon_state(state));
						// The first round records the pointers and later rounds compare with them.
						// A mismatch is marked by storing the pointer value 1, which is neither
						// null nor a real raster, so the comparisons after the join can notice it.
						if (round == 0)
							seen[t].push_back(raster);
						else if (seen[t][k] != raster)
							seen[t][k] = reinterpret_cast<QVRaster*>(1);
					}
				}
			}
		});
	}
	// The results may be read only after the join, when no thread is writing to them any more.
	for (std::thread& thread : threads)
		thread.join();
	// Every thread got the same rasters, each name was loaded once.
	for (int t = 1; t < kThreads; t++)
		EXPECT_EQ(seen[0], seen[t]);
	for (size_t i = 0; i < seen[0].size(); i++) {
		// There are four states to a name, so i / 4 is the index of the name. Slots 28 to 31 give
		// 7, "Play", the one name for which null is expected.
		const bool play = i / 4 == 7;
		EXPECT_EQ(play, seen[0][i] == nullptr) << i;
	}
	EXPECT_EQ(QVPoint<int32>(21, 35), QVIconManager::Size("QuestionMark",
		QV_ICON_SELECTED_DISABLED));
}

}  // namespace
