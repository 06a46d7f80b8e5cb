// The system font folder's links and the font list follow the installed
// outline font files; the list is rewritten only when they change.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "FontFolders.h"
#include "PathMapping.h"

namespace fs = std::filesystem;

namespace {

class FontFoldersTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char* tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && tmp[0] == '/'
			? tmp : "/tmp") + "/font-folders-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
		fBase = fs::canonical(pattern).string();
		fs::create_directories(fBase + "/root/boot/home");
		fs::create_directories(fBase + "/installed");
		PathMapping::SetRootForTesting((fBase + "/root").c_str());
		set_installed_fonts_folder_for_testing((fBase + "/installed").c_str());
	}

	void TearDown() override
	{
		set_installed_fonts_folder_for_testing(nullptr);
		PathMapping::SetRootForTesting(nullptr);
		std::error_code ignored;
		fs::remove_all(fBase, ignored);
	}

	void Install(const std::string& name, const std::string& bytes = "font")
	{
		std::ofstream(fBase + "/installed/" + name) << bytes;
	}

	std::set<std::string> Links()
	{
		std::set<std::string> names;
		for (auto& entry : fs::directory_iterator(
				fBase + "/root" B_SYSTEM_TTFONTS_FOLDER))
			names.insert(entry.path().filename().string());
		return names;
	}

	struct stat ListInfo()
	{
		struct stat info = {};
		stat((fBase + "/root" B_FONTS_LIST_FILE).c_str(), &info);
		return info;
	}

	std::string fBase;
};

}	// namespace


TEST_F(FontFoldersTest, LinksFollowTheInstalledFiles)
{
	// TrueType, OpenType and Type 1 files; not collections, bitmap fonts,
	// nor the metrics beside a Type 1 font.
	for (const char* name : { "Alpha.ttf", "Beta.TTF", "Gamma.otf",
			"Delta.pfb", "Epsilon.PFA", "Zeta.t1", "notes.txt", "Many.ttc",
			"fixed.pcf.gz", "Delta.afm", ".ttf" })
		Install(name);
	ASSERT_EQ(B_OK, update_font_folders());
	EXPECT_EQ((std::set<std::string>{ "Alpha.ttf", "Beta.TTF", "Gamma.otf",
		"Delta.pfb", "Epsilon.PFA", "Zeta.t1" }), Links());
	EXPECT_TRUE(fs::is_directory(fBase + "/root" B_USER_TTFONTS_FOLDER));
	// A link reads as its file.
	std::ifstream in(fBase + "/root" B_SYSTEM_TTFONTS_FOLDER "Alpha.ttf");
	std::string text;
	in >> text;
	EXPECT_EQ("font", text);

	// A file of the user's own in the folder stays; a font that went loses
	// its link.
	std::ofstream(fBase + "/root" B_SYSTEM_TTFONTS_FOLDER "Mine.ttf") << "x";
	fs::remove(fBase + "/installed/Alpha.ttf");
	ASSERT_EQ(B_OK, update_font_folders());
	EXPECT_EQ((std::set<std::string>{ "Beta.TTF", "Gamma.otf", "Delta.pfb",
		"Epsilon.PFA", "Zeta.t1", "Mine.ttf" }), Links());
}


TEST_F(FontFoldersTest, ListIsRewrittenOnlyWhenFontsChange)
{
	Install("Alpha.ttf");
	ASSERT_EQ(B_OK, update_font_folders());
	struct stat first = ListInfo();
	ASSERT_GT(first.st_size, 0);

	// Age the list, so that a rewrite would show in its time.
	std::string list = fBase + "/root" B_FONTS_LIST_FILE;
	fs::last_write_time(list, fs::last_write_time(list) - std::chrono::hours(1));
	struct stat aged = ListInfo();
	ASSERT_EQ(B_OK, update_font_folders());
	EXPECT_EQ(aged.st_mtime, ListInfo().st_mtime);
	EXPECT_EQ(aged.st_ino, ListInfo().st_ino);

	Install("Beta.ttf");
	ASSERT_EQ(B_OK, update_font_folders());
	EXPECT_GT(ListInfo().st_mtime, aged.st_mtime);
	EXPECT_GT(ListInfo().st_size, first.st_size);
}
