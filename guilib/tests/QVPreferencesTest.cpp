// The toolkit settings: defaults, the rules of the settings file, patterns,
// fonts, rescans and readers in other threads during a rescan.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "Font.h"
#include "QVPreferences.h"
#include "TgaImage.h"
#include "ToolkitTestRoot.h"

namespace {

// Runs QVPreferences against settings files written below the test root and compares what its
// getters return. The constructor scans the file, so a test writes it first and then builds the
// object; a file changed later is picked up by calling ScanPreferences. A scan starts again from
// the defaults instead of adding to the previous result. The getters hand out pointers and
// references, and the rescan tests hold on to these to prove that a scan leaves them readable.
const char* const kSettings = "/boot/home/config/settings/Tessaline_settings";

class QVPreferencesTest : public ToolkitTestRoot {
protected:
	void WriteSettings(const std::string& contents) { WriteFile(kSettings, contents); }
};

void ExpectColor(const qv_color& color, int r, int g, int b, int a)
{
	EXPECT_EQ(r, color.R());
	EXPECT_EQ(g, color.G());
	EXPECT_EQ(b, color.B());
	EXPECT_EQ(a, color.A());
}

std::string Family(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	return family;
}

TEST_F(QVPreferencesTest, DefaultsWithoutFile)
{
	QVPreferences preferences;
	ExpectColor(preferences.Color(QV_PEN_BG_LOW), 188, 188, 188, 255);
	ExpectColor(preferences.Color(QV_PEN_BG_SLIDER), 144, 144, 166, 255);
	ExpectColor(preferences.Color(QV_PEN_TEXT), 0, 0, 0, 255);
	ExpectColor(preferences.Color(QV_PEN_TEXT_BG_MARKED), 188, 166, 166, 255);
	ExpectColor(preferences.Color(QV_PEN_MARK), 200, 0, 0, 255);
	ExpectColor(preferences.Color(QV_PEN_PAINTDARK), 32, 100, 200, 255);
	ExpectColor(preferences.Color(QV_PEN_NONE), 0, 0, 0, 0);
	// 24 is still a valid number with a transparent colour of its own, while 25 falls back to pen
	// 0, as OutOfRangeNumbers shows.
	ExpectColor(preferences.Color(24), 0, 0, 0, 0);
	for (int32 pen = 0; pen < 9; pen++)
		EXPECT_EQ(nullptr, preferences.Pattern(pen));

	EXPECT_TRUE(preferences.Font(QV_FONT_NORMAL) == *be_plain_font);
	BFont fixed(*be_fixed_font);
	fixed.SetSize(10);
	EXPECT_TRUE(preferences.Font(QV_FONT_FIXED) == fixed);
	EXPECT_EQ(9.0f, preferences.Font(QV_FONT_TITLE).Size());
	EXPECT_EQ(9.0f, preferences.Font(QV_FONT_SMALL).Size());
	EXPECT_EQ(14.0f, preferences.Font(QV_FONT_LARGE).Size());
	EXPECT_EQ(Family(*be_plain_font), Family(preferences.Font(QV_FONT_LARGE)));

	EXPECT_EQ(2000000, preferences.BubbleHelpTime());
	EXPECT_EQ(20000, preferences.MouseHoldTime());
	EXPECT_TRUE(preferences.BubbleHelp());
	EXPECT_STREQ("english", preferences.Language());
}

TEST_F(QVPreferencesTest, LineRules)
{
	WriteSettings(
		"LOOK = Tessaline\n"
		"BEOS = 1\n"
		"# QV_PEN_BG_MED = 1,1,1,1\n"
		"qv_pen_text=1,2,3,4\n"                    // lower case, no blanks
		"  == QV_PEN_DARK = =  5,6,7,8   \n"       // blanks and equals in any mix
		"QV_PEN_SHINE = 255,0,0\n"                 // three values: alpha 0
		"QV_PEN_MARK = 300,-1,256,1000\n"          // modulo 256
		"QV_PEN_PAINT = 9\n"                       // one value: the rest 0
		"QV_PEN_PAINTSHINE = nonsense\n"           // no number: all 0
		"QV_PEN_HALFDARK = 1,2,3,4\n"
		"QV_PEN_HALFDARK = 10,20,30,40\n"          // a later line wins
		"QV_PEN_NONE = 1,2,3,4\n"
		"BUBBLEHELPUSED = 0\n"
		"BubbleHelpTime = 750000 us\n"
		"MOUSEHOLDTIME = soon\n"                   // no number: unchanged
		"UNKNOWN = 1\n"
		"\n"
		"   \n"
		"LANGUAGE = schweizer deutsch   \n");
	QVPreferences preferences;
	ExpectColor(preferences.Color(QV_PEN_BG_MED), 199, 199, 199, 255);
	ExpectColor(preferences.Color(QV_PEN_TEXT), 1, 2, 3, 4);
	ExpectColor(preferences.Color(QV_PEN_DARK), 5, 6, 7, 8);
	ExpectColor(preferences.Color(QV_PEN_SHINE), 255, 0, 0, 0);
	// Each part keeps its lowest byte: 300 - 256 = 44, -1 becomes 255, 256 becomes 0 and 1000 - 3
	// * 256 = 232.
	ExpectColor(preferences.Color(QV_PEN_MARK), 44, 255, 0, 232);
	ExpectColor(preferences.Color(QV_PEN_PAINT), 9, 0, 0, 0);
	ExpectColor(preferences.Color(QV_PEN_PAINTSHINE), 0, 0, 0, 0);
	ExpectColor(preferences.Color(QV_PEN_HALFDARK), 10, 20, 30, 40);
	ExpectColor(preferences.Color(QV_PEN_NONE), 1, 2, 3, 4);
	EXPECT_FALSE(preferences.BubbleHelp());
	EXPECT_EQ(750000, preferences.BubbleHelpTime());
	EXPECT_EQ(20000, preferences.MouseHoldTime());
	EXPECT_STREQ("schweizer deutsch", preferences.Language());
}

TEST_F(QVPreferencesTest, GoldenFileOfTheConfigurationProgram)
{
	// A whole file as the configuration program writes it.
	std::ifstream in("tests/data/Tessaline_settings", std::ios::binary);
	// The path is relative, so the test has to run from the folder that holds tests/data; without
	// the file it stops here instead of comparing defaults.
	ASSERT_TRUE(in.good());
	std::stringstream bytes;
	bytes << in.rdbuf();
	WriteSettings(bytes.str());
	WriteFile("/boot/home/config/settings/Vandoral/paper.tga",
		MakeTga24(8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0xEEEEEEu; }));
	QVPreferences preferences;
	EXPECT_STREQ("deutsch", preferences.Language());
	EXPECT_TRUE(preferences.BubbleHelp());
	EXPECT_EQ(1500000, preferences.BubbleHelpTime());
	EXPECT_EQ(30000, preferences.MouseHoldTime());
	// The pens up to QV_PEN_PAINTDARK have colours made from their numbers, so a value stored
	// under the wrong pen shows up: pen 3 is 30,31,32 with alpha 252.
	for (int32 pen = 0; pen <= QV_PEN_PAINTDARK; pen++)
		ExpectColor(preferences.Color(pen), pen * 10, pen * 10 + 1, pen * 10 + 2, 255 - pen);
	ExpectColor(preferences.Color(QV_PEN_NONE), 0, 0, 0, 0);
	for (int32 pen = 0; pen < 9; pen++) {
		if (pen == QV_PEN_BG_HIGH) {
			ASSERT_NE(nullptr, preferences.Pattern(pen));
			EXPECT_EQ(7.0f, preferences.Pattern(pen)->Bounds().right);
		} else {
			EXPECT_EQ(nullptr, preferences.Pattern(pen)) << pen;
		}
	}

	struct ExpectedFont {
		const char* family;
		const char* style;
		float size;
	};
	// The row number is the font number passed to Font(). Sizes such as 12.5 are exact in a float,
	// which lets the loop compare them with EXPECT_EQ.
	const ExpectedFont fonts[] = {
		{"Swis721 BT", "Roman", 11}, {"Courier10 BT", "Roman", 12.5f},
		{"Swis721 BT", "Bold", 9}, {"Swis721 BT", "Italic", 8},
		{"Dutch801 Rm BT", "Roman", 14},
	};
	for (int32 i = 0; i < 5; i++) {
		font_family family;
		font_style style;
		preferences.Font(i).GetFamilyAndStyle(&family, &style);
		EXPECT_STREQ(fonts[i].family, family) << i;
		EXPECT_STREQ(fonts[i].style, style) << i;
		EXPECT_EQ(fonts[i].size, preferences.Font(i).Size()) << i;
	}
}

TEST_F(QVPreferencesTest, FontLinesNeedThreeFields)
{
	// font_family holds 63 characters and the closing zero, so a name of 64 is the shortest that
	// does not fit.
	const std::string longName(64, 'F');
	WriteSettings(
		"QV_FONT_FIXED = Courier10 BT,Roman\n"           // no size: ignored
		"QV_FONT_TITLE = Courier10 BT,,12\n"              // empty style: two fields
		"QV_FONT_SMALL = " + longName + ",Roman,20\n"     // name too long
		"QV_FONT_LARGE = Nonexistent Family,Roman,20\n"); // unknown family: size taken
	QVPreferences preferences;
	BFont fixed(*be_fixed_font);
	fixed.SetSize(10);
	EXPECT_TRUE(preferences.Font(QV_FONT_FIXED) == fixed);
	// The line asks for 12, but two commas in a row count as one separator, leaving only family
	// and size; the default 9 stays.
	EXPECT_EQ(9.0f, preferences.Font(QV_FONT_TITLE).Size());
	EXPECT_EQ(9.0f, preferences.Font(QV_FONT_SMALL).Size());
	EXPECT_EQ(20.0f, preferences.Font(QV_FONT_LARGE).Size());
	EXPECT_EQ(Family(*be_plain_font), Family(preferences.Font(QV_FONT_LARGE)));
}

TEST_F(QVPreferencesTest, OutOfRangeNumbers)
{
	WriteSettings("QV_PEN_BG_LOW = 1,2,3,4\n");
	QVPreferences preferences;
	for (int32 pen : {-1, 25, 1000, INT32_MIN})
		ExpectColor(preferences.Color(pen), 1, 2, 3, 4);
	// Comparing addresses proves that a bad number yields the very entry 0 and not an equal copy.
	EXPECT_EQ(&preferences.Color(0), &preferences.Color(-1));
	EXPECT_EQ(&preferences.Font(0), &preferences.Font(7));
	EXPECT_EQ(&preferences.Font(0), &preferences.Font(-1));
	// Patterns have no such fallback, so a caller has to expect a null pointer.
	EXPECT_EQ(nullptr, preferences.Pattern(9));
	EXPECT_EQ(nullptr, preferences.Pattern(-1));
}

TEST_F(QVPreferencesTest, LanguageMustBeAFolderName)
{
	// The value deutsch\r is what a file with CR LF line ends would yield. In the last one the hex
	// escape ends before y, which is no hex digit, so it is x, the byte 1 and y.
	for (const char* value : {"../../../etc", "english/../..", "a/b", "..",
		"deutsch\r", "x\x01y"}) {
		// A valid line comes first, which shows that a refused value puts the default back and
		// does not leave the earlier deutsch standing.
		WriteSettings(std::string("LANGUAGE = deutsch\nLANGUAGE = ") + value + "\n");
		QVPreferences preferences;
		EXPECT_STREQ("english", preferences.Language()) << value;
	}
}

TEST_F(QVPreferencesTest, Patterns)
{
	// Width and height differ so that swapped sides would show, and the first column has a colour
	// with three different parts, which makes the byte order visible in bits[0] and bits[2].
	WriteFile("/boot/home/config/settings/pattern.tga",
		MakeTga24(4, 3, [](int x, int) { return x == 0 ? 0x102030u : 0xA0B0C0u; }));
	WriteSettings(
		"QV_PEN_BG_LOW_BMP = /boot/home/config/settings/pattern.tga\n"
		"QV_PEN_BG_MED_BMP = /boot/home/config/settings/missing.tga\n"
		"QV_PEN_BG_HIGH_BMP = /boot/home/config/settings/Tessaline_settings\n"
		"qv_pen_bg_selected_bmp = /boot/home/config/settings/pattern.tga\n"
		"QV_PEN_TEXT_BMP = /boot/home/config/settings/pattern.tga\n");
	QVPreferences preferences;
	BBitmap* pattern = preferences.Pattern(QV_PEN_BG_LOW);
	ASSERT_NE(nullptr, pattern);
	EXPECT_EQ(3.0f, pattern->Bounds().right);
	EXPECT_EQ(2.0f, pattern->Bounds().bottom);
	const uint8* bits = static_cast<const uint8*>(pattern->Bits());
	EXPECT_EQ(0x30, bits[0]);  // blue first
	EXPECT_EQ(0x10, bits[2]);
	EXPECT_EQ(nullptr, preferences.Pattern(QV_PEN_BG_MED));   // no such file
	EXPECT_EQ(nullptr, preferences.Pattern(QV_PEN_BG_HIGH));  // not a picture
	EXPECT_NE(nullptr, preferences.Pattern(QV_PEN_BG_SELECTED));
	EXPECT_EQ(nullptr, preferences.Pattern(QV_PEN_TEXT));     // no pattern above 8

	// A rescan after the line went drops the pattern; the bitmap handed out
	// before stays readable for drawers that still hold it.
	WriteSettings("QV_PEN_BG_SELECTED_BMP = /boot/home/config/settings/pattern.tga\n");
	preferences.ScanPreferences();
	EXPECT_EQ(nullptr, preferences.Pattern(QV_PEN_BG_LOW));
	EXPECT_NE(nullptr, preferences.Pattern(QV_PEN_BG_SELECTED));
	// This read is valid only because the rescan does not free the bitmap it replaces.
	EXPECT_EQ(0x30, static_cast<const uint8*>(pattern->Bits())[0]);
}

TEST_F(QVPreferencesTest, RescanResetsToDefaults)
{
	WriteSettings("QV_PEN_TEXT = 1,2,3,4\nMOUSEHOLDTIME = 5\nLANGUAGE = deutsch\n"
		"QV_FONT_NORMAL = Courier10 BT,Roman,20\n");
	QVPreferences preferences;
	// These must stay references: copies would pass the last checks even if the rescan overwrote
	// or freed the old values.
	const qv_color& text = preferences.Color(QV_PEN_TEXT);
	const BFont& font = preferences.Font(QV_FONT_NORMAL);
	ExpectColor(text, 1, 2, 3, 4);
	WriteSettings("QV_PEN_DARK = 9,9,9,9\n");
	preferences.ScanPreferences();
	// The new file does not mention this pen, the hold time, the language or the font, so all four
	// return to their defaults.
	ExpectColor(preferences.Color(QV_PEN_TEXT), 0, 0, 0, 255);
	ExpectColor(preferences.Color(QV_PEN_DARK), 9, 9, 9, 9);
	EXPECT_EQ(20000, preferences.MouseHoldTime());
	EXPECT_STREQ("english", preferences.Language());
	EXPECT_TRUE(preferences.Font(QV_FONT_NORMAL) == *be_plain_font);
	// What was handed out before the rescan is still there to read.
	ExpectColor(text, 1, 2, 3, 4);
	EXPECT_EQ(20.0f, font.Size());
}

TEST_F(QVPreferencesTest, LongLinesReadInPieces)
{
	// A line longer than 1023 bytes is read as several lines: here the
	// second piece is a line of its own that sets a pen.
	std::string line = "LANGUAGE = " + std::string(1023 - 11, 'x');
	// "LANGUAGE = " has 11 characters and 1012 x follow, which fills the first piece to exactly
	// 1023 bytes. The second piece therefore starts at the Q of QV_PEN_TEXT; one more x would land
	// in front of it and spoil the key.
	WriteSettings(line + "QV_PEN_TEXT = 7,7,7,7\n");
	QVPreferences preferences;
	EXPECT_EQ(std::string(1023 - 11, 'x'), preferences.Language());
	ExpectColor(preferences.Color(QV_PEN_TEXT), 7, 7, 7, 7);
}

TEST_F(QVPreferencesTest, ReadersDuringRescans)
{
	WriteFile("/boot/home/config/settings/pattern.tga",
		MakeTga24(2, 2, [](int, int) { return 0x405060u; }));
	WriteSettings("QV_PEN_BG_LOW_BMP = /boot/home/config/settings/pattern.tga\n"
		"QV_FONT_NORMAL = Courier10 BT,Roman,11\n");
	QVPreferences preferences;
	std::atomic<bool> done(false);
	std::atomic<int> reads(0);
	std::vector<std::thread> readers;
	for (int i = 0; i < 3; i++) {
		readers.emplace_back([&]() {
			while (!done.load()) {
				BBitmap* pattern = preferences.Pattern(QV_PEN_BG_LOW);
				const BFont& font = preferences.Font(QV_FONT_NORMAL);
				// A null pointer is tolerated here; what counts is that a bitmap once handed out
				// keeps its bytes.
				if (pattern != nullptr) {
					EXPECT_EQ(0x60, static_cast<const uint8*>(pattern->Bits())[0]);
				}
				// The file stays the same throughout, so each scan ends with size 11; another size
				// would mean that a reader saw a scan before it was finished.
				EXPECT_EQ(11.0f, font.Size());
				EXPECT_EQ(255, preferences.Color(QV_PEN_TEXT).A());
				EXPECT_STREQ("english", preferences.Language());
				reads++;
			}
		});
	}
	// Rescan until the readers have done plenty of reads in between.
	int scans = 0;
	// Both limits are needed: the read count proves that the threads have really run, the scan
	// count that there were enough rescans to collide with.
	while (reads.load() < 3000 || scans < 20) {
		preferences.ScanPreferences();
		scans++;
	}
	done = true;
	// The threads use the test's locals by reference, so they are joined before those go out of
	// scope; destroying a std::thread that is still joinable would also end the program.
	for (std::thread& reader : readers)
		reader.join();
}

}  // namespace
