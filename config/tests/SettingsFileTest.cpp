// The settings file as the configuration tool writes and reads it: the
// written text against a golden file, the reader's line rules (compared with
// what the toolkit itself reads from the same file), the one-step write that
// a kill or a full disk never leaves torn, and the next start that removes
// what a killed write left.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Font.h"
#include "QVPreferences.h"
#include "SettingsFile.h"
#include "SmallFileSystem.h"
#include "TemporaryFiles.h"
#include "ToolkitTestRoot.h"

using namespace tessaline_config;

namespace {

const char* const kSettings = "/boot/home/config/settings/Tessaline_settings";
const std::vector<std::string> kLanguages = {"english", "francais", "deutsch"};

std::string ReadReal(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

SettingsValues ConformValues()
{
	SettingsValues values;
	for (int32 pen = 0; pen < kEditedPens; pen++)
		values.colors[pen] = DefaultColor(pen, true);
	const char* const families[kFonts] = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Sans",
		"DejaVu Sans", "DejaVu Serif"};
	const float sizes[kFonts] = {10, 12, 9.5f, 9, 14};
	for (int32 i = 0; i < kFonts; i++) {
		values.fonts[i].family = families[i];
		values.fonts[i].style = i == 2 ? "Bold" : "Book";
		values.fonts[i].size = sizes[i];
	}
	return values;
}

void ExpectColor(const qv_color& color, int r, int g, int b, int a, const char* what)
{
	EXPECT_EQ(r, color.R()) << what;
	EXPECT_EQ(g, color.G()) << what;
	EXPECT_EQ(b, color.B()) << what;
	EXPECT_EQ(a, color.A()) << what;
}

class SettingsFileTest : public ToolkitTestRoot {};

TEST(SettingsFileFormat, ConformPaletteEqualsGoldenFile)
{
	const std::string golden = ReadReal(std::string(CONFIG_TEST_DATA) + "/conform_settings");
	ASSERT_FALSE(golden.empty());
	EXPECT_EQ(golden, FormatSettings(ConformValues()));
}

TEST(SettingsFileFormat, NumbersPathsAndKeys)
{
	SettingsValues values = ConformValues();
	values.bubbleTime = 2.9f;
	values.mouseTime = 30999.9f;
	values.look = "Tessaline";
	values.beosConform = false;
	values.bubbleHelp = false;
	values.backgrounds[0] = "/boot/home/low.tga";
	values.backgrounds[8] = "/boot/home/selected, with comma.tga";
	values.fonts[1].family = "Family, with comma";
	values.fonts[4].present = false;
	const std::string text = FormatSettings(values);

	EXPECT_NE(std::string::npos, text.find("LOOK = Tessaline\nBEOS = 0\n"));
	EXPECT_NE(std::string::npos, text.find("BUBBLEHELPUSED = 0\n"));
	EXPECT_NE(std::string::npos, text.find("BUBBLEHELPTIME = 2\n"));
	EXPECT_NE(std::string::npos, text.find("MOUSEHOLDTIME = 30999\n"));
	EXPECT_NE(std::string::npos, text.find(
		"QV_PEN_BG_LOW_BMP = /boot/home/low.tga\nQV_PEN_BG_LOW = 210,210,210,255\n"));
	EXPECT_NE(std::string::npos, text.find(
		"QV_PEN_BG_SELECTED_BMP = /boot/home/selected, with comma.tga\n"));
	EXPECT_NE(std::string::npos, text.find("QV_FONT_NORMAL = DejaVu Sans,Book,10\n"));
	EXPECT_NE(std::string::npos, text.find("QV_FONT_FIXED = Family, with comma,Book,12\n"));
	EXPECT_NE(std::string::npos, text.find("QV_FONT_TITLE = DejaVu Sans,Bold,9.5\n"));
	EXPECT_EQ(std::string::npos, text.find("QV_FONT_LARGE"));
	EXPECT_EQ(std::string::npos, text.find("QV_PEN_NONE"));
	// Two bitmap lines and 23 colour lines.
	size_t bitmaps = 0;
	for (size_t at = text.find("_BMP"); at != std::string::npos; at = text.find("_BMP", at + 1))
		bitmaps++;
	EXPECT_EQ(2u, bitmaps);
	size_t colours = 0;
	for (size_t at = text.find("QV_PEN_"); at != std::string::npos; at = text.find("QV_PEN_", at + 1))
		colours++;
	EXPECT_EQ(25u, colours);
}

// Each case: the file's text and what the tool's editors then hold,
// checked by a function of the case.
struct ReaderCase {
	const char* name;
	const char* text;
	void (*check)(const SettingsValues& values);
};

const ReaderCase kReaderCases[] = {
	{"lower case key without blanks", "beos=0\n",
		[](const SettingsValues& v) { EXPECT_FALSE(v.beosConform); }},
	{"switch without a number", "BUBBLEHELPUSED = yes\n",
		[](const SettingsValues& v) { EXPECT_TRUE(v.bubbleHelp); }},
	{"switch off", "BUBBLEHELPUSED = 0\n",
		[](const SettingsValues& v) { EXPECT_FALSE(v.bubbleHelp); }},
	{"three colour parts", "QV_PEN_TEXT = 255,0,0\n",
		[](const SettingsValues& v) { ExpectColor(v.colors[9], 255, 0, 0, 0, "text"); }},
	{"colour parts modulo 256", "QV_PEN_TEXT = 300,-1,0,255\n",
		[](const SettingsValues& v) { ExpectColor(v.colors[9], 44, 255, 0, 255, "text"); }},
	{"pen without an editor", "QV_PEN_NONE = 1,2,3,4\n",
		[](const SettingsValues& v) { ExpectColor(v.colors[0], 188, 188, 188, 255, "low"); }},
	{"fixed font", "QV_FONT_FIXED = DejaVu Sans Mono,Bold,12\n",
		[](const SettingsValues& v) {
			EXPECT_EQ("DejaVu Sans Mono", v.fonts[1].family);
			EXPECT_EQ("Bold", v.fonts[1].style);
			EXPECT_EQ(12.0f, v.fonts[1].size);
		}},
	{"font without size", "QV_FONT_FIXED = DejaVu Sans Mono,Bold\n",
		[](const SettingsValues& v) { EXPECT_NE("DejaVu Sans Mono", v.fonts[1].family); }},
	{"font family too long",
		"QV_FONT_FIXED = A123456789012345678901234567890123456789012345678901234567890123,Bold,12\n",
		[](const SettingsValues& v) { EXPECT_NE("Bold", v.fonts[1].style); }},
	{"language case counts", "LANGUAGE = English\n",
		[](const SettingsValues& v) { EXPECT_EQ("english", v.language); }},
	{"language of the list", "LANGUAGE = deutsch\n",
		[](const SettingsValues& v) { EXPECT_EQ("deutsch", v.language); }},
	{"language not listed", "LANGUAGE = klingon\n",
		[](const SettingsValues& v) { EXPECT_EQ("english", v.language); }},
	{"delay below the minimum", "BUBBLEHELPTIME = 100\n",
		[](const SettingsValues& v) { EXPECT_EQ(500000.0f, v.bubbleTime); }},
	{"delay above the maximum", "MOUSEHOLDTIME = 99999999\n",
		[](const SettingsValues& v) { EXPECT_EQ(50000.0f, v.mouseTime); }},
	{"delay in range", "MOUSEHOLDTIME = 12345\n",
		[](const SettingsValues& v) { EXPECT_EQ(12345.0f, v.mouseTime); }},
	{"number sign starts a comment", "#BEOS = 0\n# BEOS = 0\n",
		[](const SettingsValues& v) { EXPECT_TRUE(v.beosConform); }},
	{"key alone on its line", "BEOS\n",
		[](const SettingsValues& v) { EXPECT_TRUE(v.beosConform); }},
	{"tab after the key", "BEOS\t= 0\n",
		[](const SettingsValues& v) { EXPECT_TRUE(v.beosConform); }},
	{"carriage returns", "BEOS = 0\r\nLANGUAGE = deutsch\r\nQV_PEN_DARK = 1,2,3,4\r\n",
		[](const SettingsValues& v) {
			EXPECT_FALSE(v.beosConform);
			EXPECT_EQ("english", v.language);
			ExpectColor(v.colors[16], 1, 2, 3, 4, "dark");
		}},
	{"look label", "LOOK = Tessaline\n",
		[](const SettingsValues& v) { EXPECT_EQ("Tessaline", v.look); }},
	{"look case counts", "LOOK = tessaline\n",
		[](const SettingsValues& v) { EXPECT_EQ("BeOS", v.look); }},
	{"look word too long",
		"LOOK = Tessaline12345678901234567890123456789012345678901234567890123456789\n",
		[](const SettingsValues& v) { EXPECT_EQ("BeOS", v.look); }},
	{"later line wins", "QV_PEN_MARK = 1,1,1,1\nqv_pen_mark 2,2,2,2\n",
		[](const SettingsValues& v) { ExpectColor(v.colors[19], 2, 2, 2, 2, "mark"); }},
};

TEST_F(SettingsFileTest, ReaderLineRules)
{
	for (const ReaderCase& c : kReaderCases) {
		SCOPED_TRACE(c.name);
		WriteFile(kSettings, c.text);
		SettingsValues values;
		ASSERT_TRUE(ReadSettingsFile(kSettings, kLanguages, &values));
		c.check(values);
	}
}

// A line longer than 1023 characters reads as several lines.
TEST_F(SettingsFileTest, LongLineReadInPieces)
{
	std::string line = "QV_PEN_SHINE = 1,2,3,4";
	line.resize(1023, ' ');
	WriteFile(kSettings, line + "QV_PEN_DARK = 9,9,9,9\n");
	SettingsValues values;
	ASSERT_TRUE(ReadSettingsFile(kSettings, kLanguages, &values));
	ExpectColor(values.colors[15], 1, 2, 3, 4, "shine");
	ExpectColor(values.colors[16], 9, 9, 9, 9, "dark");
	QVPreferences toolkit;
	ExpectColor(toolkit.Color(16), 9, 9, 9, 9, "toolkit's dark");
}

// The toolkit reads the same files; wherever both take a value they agree.
TEST_F(SettingsFileTest, ToolkitReadsTheSameValues)
{
	const char* const texts[] = {
		"QV_PEN_TEXT = 255,0,0\nqv_pen_dark=300,-1,0,255\nQV_PEN_NONE = 1,2,3,4\n",
		"BUBBLEHELPUSED = 0\nMOUSEHOLDTIME = 12345\nBUBBLEHELPTIME = 3000000\n",
		"QV_FONT_FIXED = DejaVu Sans Mono,Bold,12\nQV_FONT_LARGE = DejaVu Sans,Book\n",
		"LANGUAGE = deutsch\nQV_PEN_MARK = 1,1,1,1\r\nBEOS\n",
	};
	for (const char* text : texts) {
		SCOPED_TRACE(text);
		WriteFile(kSettings, text);
		SettingsValues values;
		ASSERT_TRUE(ReadSettingsFile(kSettings, kLanguages, &values));
		QVPreferences toolkit;
		for (int32 pen = 0; pen < kEditedPens; pen++) {
			const qv_color& mine = values.colors[pen];
			const qv_color& theirs = toolkit.Color(pen);
			EXPECT_EQ(mine.R(), theirs.R()) << pen;
			EXPECT_EQ(mine.G(), theirs.G()) << pen;
			EXPECT_EQ(mine.B(), theirs.B()) << pen;
			EXPECT_EQ(mine.A(), theirs.A()) << pen;
		}
		EXPECT_EQ(values.bubbleHelp, toolkit.BubbleHelp());
		EXPECT_EQ(values.language, toolkit.Language());
		if (values.mouseTime != 30000) {
			EXPECT_EQ(int32(values.mouseTime), toolkit.MouseHoldTime());
		}
		if (values.bubbleTime != 2000000) {
			EXPECT_EQ(int32(values.bubbleTime), toolkit.BubbleHelpTime());
		}
		if (values.fonts[1].family == "DejaVu Sans Mono") {
			font_family family;
			font_style style;
			toolkit.Font(QV_FONT_FIXED).GetFamilyAndStyle(&family, &style);
			EXPECT_EQ(values.fonts[1].family, family);
			EXPECT_EQ(values.fonts[1].style, style);
			EXPECT_EQ(values.fonts[1].size, toolkit.Font(QV_FONT_FIXED).Size());
			// The large font's line has no size: both keep the default.
			EXPECT_EQ(14.0f, toolkit.Font(QV_FONT_LARGE).Size());
			EXPECT_EQ(values.fonts[4].size, toolkit.Font(QV_FONT_LARGE).Size());
		}
	}
}

// Without a settings file the program starts from the fonts the toolkit
// really uses (fixed-width, 9 points for title and small, 14 for large), so
// an Apply writes what every program already shows instead of the plain
// font five times.
TEST_F(SettingsFileTest, DefaultsAreTheFontsTheToolkitUses)
{
	SettingsValues values;
	EXPECT_FALSE(ReadSettingsFile(kSettings, kLanguages, &values));
	QVPreferences toolkit;
	for (int32 i = 0; i < kFonts; i++) {
		SCOPED_TRACE(i);
		font_family family;
		font_style style;
		toolkit.Font(i).GetFamilyAndStyle(&family, &style);
		EXPECT_TRUE(values.fonts[i].present);
		EXPECT_EQ(values.fonts[i].family, family);
		EXPECT_EQ(values.fonts[i].style, style);
		EXPECT_EQ(values.fonts[i].size, toolkit.Font(i).Size());
	}
	font_family fixed;
	be_fixed_font->GetFamilyAndStyle(&fixed, nullptr);
	EXPECT_EQ(values.fonts[QV_FONT_FIXED].family, fixed);
	EXPECT_EQ(9.0f, values.fonts[QV_FONT_TITLE].size);
	EXPECT_EQ(14.0f, values.fonts[QV_FONT_LARGE].size);

	// Written and read back by the toolkit, nothing changes.
	std::string reason;
	ASSERT_TRUE(WriteSettingsFile(kSettings, FormatSettings(values), &reason)) << reason;
	QVPreferences written;
	for (int32 i = 0; i < kFonts; i++)
		EXPECT_EQ(toolkit.Font(i).Size(), written.Font(i).Size()) << i;
}

TEST_F(SettingsFileTest, BackgroundLines)
{
	WriteFile("/boot/home/low.tga", "picture");
	WriteFile(kSettings,
		"QV_PEN_BG_LOW_BMP = /boot/home/low.tga\n"
		"QV_PEN_BG_MED_BMP = /boot/home/missing.tga\n"
		"QV_PEN_TEXT_BMP = /boot/home/low.tga\n");
	SettingsValues values;
	ASSERT_TRUE(ReadSettingsFile(kSettings, kLanguages, &values));
	EXPECT_EQ("/boot/home/low.tga", values.backgrounds[0]);
	EXPECT_EQ("", values.backgrounds[1]);
	for (int32 pen = 1; pen < kBackgroundPens; pen++)
		EXPECT_EQ("", values.backgrounds[pen]) << pen;
	// Only pens 0 to 8 have a path; the written file holds the one line.
	const std::string text = FormatSettings(values);
	EXPECT_NE(std::string::npos, text.find("QV_PEN_BG_LOW_BMP = /boot/home/low.tga\n"));
	EXPECT_EQ(text.find("_BMP"), text.rfind("_BMP"));
}

TEST_F(SettingsFileTest, MissingFileKeepsDefaults)
{
	SettingsValues values;
	values.beosConform = false;
	EXPECT_FALSE(ReadSettingsFile(kSettings, kLanguages, &values));
	EXPECT_FALSE(values.beosConform);
}

TEST_F(SettingsFileTest, WrittenFileReadsBack)
{
	WriteFile("/boot/home/pic.tga", "picture");
	SettingsValues values = ConformValues();
	values.look = "Tessaline";
	values.language = "francais";
	values.bubbleHelp = false;
	values.bubbleTime = 700000;
	values.mouseTime = 11000;
	values.backgrounds[5] = "/boot/home/pic.tga";
	values.colors[15] = qv_color(255, 0, 0, 255);
	std::string reason;
	ASSERT_TRUE(WriteSettingsFile(kSettings, FormatSettings(values), &reason)) << reason;

	SettingsValues read;
	ASSERT_TRUE(ReadSettingsFile(kSettings, kLanguages, &read));
	EXPECT_EQ(FormatSettings(values), FormatSettings(read));
	EXPECT_NE(std::string::npos,
		ReadReal(Real(kSettings)).find("QV_PEN_SHINE = 255,0,0,255\n"));
}

// The write replaces the file only when the new one is complete: in a
// folder that cannot be written the old file stays as it was, the reason is
// told and no temporary file is left. Runs in a child without the
// capabilities that let the superuser write anywhere.
TEST_F(SettingsFileTest, UnwritableFolderKeepsOldFile)
{
	WriteFile(kSettings, "BEOS = 0\n");
	const std::string folder = Real("/boot/home/config/settings");
	ASSERT_EQ(0, chmod(folder.c_str(), 0555));
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		__user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
		__user_cap_data_struct none[2] = {};
		if (syscall(SYS_capset, &header, none) != 0)
			_exit(3);
		std::string reason;
		bool written = WriteSettingsFile(kSettings, "BEOS = 1\n", &reason);
		_exit(written ? 1 : reason.empty() ? 2 : 0);
	}
	int status = 0;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	chmod(folder.c_str(), 0755);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(0, WEXITSTATUS(status));
	EXPECT_EQ("BEOS = 0\n", ReadReal(Real(kSettings)));
	// Nothing but the settings file in the folder.
	DIR* entries = opendir(folder.c_str());
	ASSERT_NE(nullptr, entries);
	int count = 0;
	while (dirent* entry = readdir(entries))
		count += entry->d_name[0] == '.' ? 0 : 1;
	closedir(entries);
	EXPECT_EQ(1, count);
}

// The temporary files in a real folder.
std::vector<std::string> Temporaries(const std::string& folder)
{
	std::vector<std::string> found;
	if (DIR* entries = opendir(folder.c_str())) {
		while (dirent* entry = readdir(entries))
			if (platform_detail::IsTemporaryName(entry->d_name))
				found.push_back(entry->d_name);
		closedir(entries);
	}
	return found;
}

// Two settings texts that differ, the second longer.
std::pair<std::string, std::string> TwoTexts()
{
	SettingsValues first = ConformValues(), second = ConformValues();
	second.look = "Tessaline";
	second.language = "francais";
	for (int32 i = 0; i < 8; i++)
		second.backgrounds[i] = "/boot/home/pictures/a picture with a long name " + std::to_string(i) + ".png";
	return {FormatSettings(first), FormatSettings(second)};
}

// A writer killed at random points, again and again (a program applying its
// settings when it is killed): the file is always whole, old or new, and the
// program's next start removes the temporary file a kill left.
TEST_F(SettingsFileTest, KilledWritesLeaveTheFileWholeAndTheNextStartRemovesTheRest)
{
	const auto [first, second] = TwoTexts();
	std::string reason;
	ASSERT_TRUE(WriteSettingsFile(kSettings, first, &reason)) << reason;
	const std::string folder = Real("/boot/home/config/settings");
	std::mt19937 random(std::random_device{}());
	int left = 0;
	for (int round = 0; round < 25; round++) {
		SCOPED_TRACE("kill " + std::to_string(round));
		int ready[2];
		ASSERT_EQ(0, pipe2(ready, O_CLOEXEC));
		pid_t writer = fork();
		ASSERT_GE(writer, 0);
		if (writer == 0) {
			close(ready[0]);
			for (int i = 0;; i++) {
				std::string why;
				WriteSettingsFile(kSettings, i % 2 == 0 ? second : first, &why);
				if (i == 0)
					(void)!write(ready[1], "r", 1);
			}
		}
		close(ready[1]);
		char byte;
		ASSERT_EQ(1, read(ready[0], &byte, 1));
		close(ready[0]);
		std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
		kill(writer, SIGKILL);
		ASSERT_EQ(writer, waitpid(writer, nullptr, 0));

		const std::string now = ReadReal(Real(kSettings));
		EXPECT_TRUE(now == first || now == second) << now.size() << " bytes";
		SettingsValues read;
		EXPECT_TRUE(ReadSettingsFile(kSettings, kLanguages, &read));
		left += Temporaries(folder).empty() ? 0 : 1;
		// The program's next start.
		platform_detail::RemoveStaleTemporariesNow();
		EXPECT_EQ(std::vector<std::string>(), Temporaries(folder));
	}
	// The kills did come while a temporary file was there.
	EXPECT_GT(left, 0);
}

// A full disk: the write says so and the old file stays whole.
TEST_F(SettingsFileTest, FullDiskSaysSoAndKeepsTheOldFile)
{
	SmallFileSystem disk(256 * 1024);
	if (!disk.Available())
		GTEST_SKIP() << "no small file system for a full disk here: " << disk.Why();
	const auto [first, second] = TwoTexts();
	// A real path outside the suite's tree is its own virtual path.
	const std::string path = disk.Path() + "/Tessaline_settings";
	std::string reason;
	ASSERT_TRUE(WriteSettingsFile(path.c_str(), first, &reason)) << reason;
	disk.Fill();
	EXPECT_FALSE(WriteSettingsFile(path.c_str(), second, &reason));
	EXPECT_EQ(strerror(ENOSPC), reason);
	EXPECT_EQ(first, ReadReal(path));
	EXPECT_EQ(std::vector<std::string>(), Temporaries(disk.Path()));
}

TEST_F(SettingsFileTest, WriteMakesMissingFolders)
{
	std::string reason;
	ASSERT_TRUE(WriteSettingsFile(kSettings, "BEOS = 1\n", &reason)) << reason;
	EXPECT_EQ("BEOS = 1\n", ReadReal(Real(kSettings)));
	struct stat st;
	ASSERT_EQ(0, stat(Real(kSettings).c_str(), &st));
	EXPECT_EQ(0644u, st.st_mode & 0777);
}

}  // namespace
