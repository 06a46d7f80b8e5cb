// The font cache file: its bytes, when it is built again, and malformed
// files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "FileSizeLimit.h"
#include "PlatformTest.h"
#include "QVFontCache.h"
#include "TextTestUtil.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t>
Int32(int32 v)
{
	return { uint8_t(uint32(v) >> 24), uint8_t(uint32(v) >> 16),
		uint8_t(uint32(v) >> 8), uint8_t(v) };
}

void
Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more)
{
	bytes.insert(bytes.end(), more.begin(), more.end());
}

std::vector<uint8_t>
String(const std::string& text)
{
	std::vector<uint8_t> bytes = Int32(int32(text.size() + 1));
	bytes.insert(bytes.end(), text.begin(), text.end());
	bytes.push_back(0);
	return bytes;
}

struct Record {
	std::string path, name, family, style;
	bool operator<(const Record& o) const { return path < o.path; }
	bool operator==(const Record& o) const
	{
		return path == o.path && name == o.name && family == o.family
			&& style == o.style;
	}
};

class FontCacheTest : public PlatformTest {
protected:
	std::string CacheFile() { return fRoot.Real(QV_FONT_CACHE_FILE); }
	std::string ListFile() { return fRoot.Real(B_FONTS_LIST_FILE); }

	std::set<Record> Read(QVFontCacheFreetype& cache)
	{
		std::set<Record> records;
		int32 count = cache.CountFonts();
		std::vector<char> b[4];
		for (auto& buffer : b)
			buffer.assign(QV_FONT_CACHE_STRING, 0);
		for (int32 i = 0; i < count; i++) {
			for (auto& buffer : b)
				buffer[0] = '\0';
			cache.GetNextFont(b[0].data(), b[1].data(), b[2].data(),
				b[3].data());
			records.insert({ b[0].data(), b[1].data(), b[2].data(),
				b[3].data() });
		}
		return records;
	}

	// Sets a file's modification time to `seconds` after the epoch.
	static void SetTime(const std::string& path, time_t seconds)
	{
		struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
		ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
	}

	// A cache of its own that a build would replace.
	void WriteMarkerCache()
	{
		std::vector<uint8_t> bytes = Int32(1);
		for (const char* s : { "/marker.ttf", "marker.ttf", "M", "K" })
			Append(bytes, String(s));
		WriteFileBytes(CacheFile(), bytes);
	}
	bool HoldsMarker() { return ReadFileBytes(CacheFile()).size() == 4 + 4 * 4 + 12 + 11 + 2 + 2; }

	FontRoot fRoot;
	AlertScript fScript;
};

}	// namespace


TEST_F(FontCacheTest, NoFontsGiveFourZeroBytes)
{
	QVFontCacheFreetype cache(false);
	EXPECT_EQ(0, cache.CountFonts());
	EXPECT_EQ((std::vector<uint8_t>{ 0, 0, 0, 0 }), ReadFileBytes(CacheFile()));
	char b[4][QV_FONT_CACHE_STRING] = { "a", "b", "c", "d" };
	cache.GetNextFont(b[0], b[1], b[2], b[3]);
	EXPECT_STREQ("a", b[0]);
}


TEST_F(FontCacheTest, GoldenFileReadsAsItsRecord)
{
	// An up-to-date cache of the one font Alpha Bold.
	QVFontCacheFreetype first(false);
	WriteFileBytes(CacheFile(), ReadFileBytes(
		std::string(TEXT_TEST_DATA) + "/fontcache-alpha.bin"));
	SetTime(ListFile(), 1000000);
	SetTime(CacheFile(), 1000000);
	QVFontCacheFreetype cache(false);
	std::set<Record> expected = { { "/boot/beos/etc/fonts/ttfonts/Alpha.ttf",
		"Alpha.ttf", "Alpha", "Bold" } };
	EXPECT_EQ(expected, Read(cache));
	// Two counts in a row restart at the first record.
	EXPECT_EQ(expected, Read(cache));
	EXPECT_EQ(80u, ReadFileBytes(CacheFile()).size());
}


TEST_F(FontCacheTest, BuildListsBothFoldersWithNamesFromTheFonts)
{
	fs::copy_file(DEJAVU_SANS, fRoot.Installed() + "/DejaVuSans.ttf");
	std::string user = fRoot.Real(B_USER_TTFONTS_FOLDER);
	fs::create_directories(user);
	for (const char* name : { "Sans.TTF", "old.ttf.bak", "Sans.Ttf" })
		WriteFileBytes(user + name, { 'x' });
	fs::create_directories(user + "folder.ttf");

	QVFontCacheFreetype cache(false);
	std::set<Record> expected = {
		{ "/boot/beos/etc/fonts/ttfonts/DejaVuSans.ttf", "DejaVuSans.ttf",
			"DejaVu Sans", "Book" },
		{ "/boot/home/config/fonts/ttfonts/Sans.TTF", "Sans.TTF", "", "" },
		{ "/boot/home/config/fonts/ttfonts/old.ttf.bak", "old.ttf.bak", "",
			"" },
	};
	EXPECT_EQ(expected, Read(cache));

	// The bytes: the count, then per record four terminated strings.
	std::vector<uint8_t> bytes = ReadFileBytes(CacheFile());
	ASSERT_GE(bytes.size(), 4u);
	EXPECT_EQ(Int32(3), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4));
	size_t size = 4;
	for (const Record& r : expected)
		size += String(r.path).size() + String(r.name).size()
			+ String(r.family).size() + String(r.style).size();
	EXPECT_EQ(size, bytes.size());
}


TEST_F(FontCacheTest, OpenTypeAndType1FontsAreListedOnce)
{
	// Installed as the system installs them: Nimbus Sans both as OpenType
	// and as Type 1, URW Gothic only as Type 1 (with its metrics beside).
	const std::string installed = fRoot.Installed();
	fs::copy_file(NIMBUS_SANS_OTF, installed + "/NimbusSans-Regular.otf");
	fs::copy_file(NIMBUS_SANS_PFB, installed + "/NimbusSans-Regular.pfb");
	fs::copy_file(URW_GOTHIC_PFB, installed + "/URWGothic-Book.pfb");
	WriteFileBytes(installed + "/URWGothic-Book.afm", { 'x' });

	QVFontCacheFreetype cache(false);
	std::set<Record> expected = {
		{ "/boot/beos/etc/fonts/ttfonts/NimbusSans-Regular.otf",
			"NimbusSans-Regular.otf", "Nimbus Sans", "Regular" },
		{ "/boot/beos/etc/fonts/ttfonts/URWGothic-Book.pfb",
			"URWGothic-Book.pfb", "URW Gothic", "Book" },
	};
	EXPECT_EQ(expected, Read(cache));
}


TEST_F(FontCacheTest, RebuildsWhenTheListIsNewerForcedOrFontsChange)
{
	{ QVFontCacheFreetype built(false); }

	struct Case {
		const char* what;
		time_t list;
		time_t cache;
		bool force;
		bool rebuilds;
	} cases[] = {
		{ "equal times", 2000000, 2000000, false, false },
		{ "list one second newer", 2000001, 2000000, false, true },
		{ "list older", 1999999, 2000000, false, false },
		{ "forced", 2000000, 2000000, true, true },
	};
	for (const Case& c : cases) {
		WriteMarkerCache();
		SetTime(ListFile(), c.list);
		SetTime(CacheFile(), c.cache);
		QVFontCacheFreetype cache(c.force);
		EXPECT_EQ(!c.rebuilds, HoldsMarker()) << c.what;
		EXPECT_EQ(c.rebuilds ? 0 : 1, cache.CountFonts()) << c.what;
	}

	// A font installed since: the platform's list changes, and the next
	// opening builds again.
	WriteMarkerCache();
	SetTime(CacheFile(), time(nullptr) - 10);
	SetTime(ListFile(), time(nullptr) - 20);
	fs::copy_file(DEJAVU_SANS, fRoot.Installed() + "/Added.ttf");
	QVFontCacheFreetype cache(false);
	EXPECT_FALSE(HoldsMarker());
	EXPECT_EQ(1, cache.CountFonts());
}


TEST_F(FontCacheTest, MalformedCachesAreBuiltAgain)
{
	{ QVFontCacheFreetype built(false); }
	std::vector<uint8_t> whole = Int32(1);
	for (const char* s : { "/a.ttf", "a.ttf", "A", "B" })
		Append(whole, String(s));

	std::vector<std::vector<uint8_t> > cases;
	// Truncated inside a string.
	cases.emplace_back(whole.begin(), whole.end() - 3);
	// A count larger than the records.
	std::vector<uint8_t> more = whole;
	more[3] = 2;
	cases.push_back(more);
	// A negative count.
	cases.push_back(Int32(-5));
	// A huge string length.
	std::vector<uint8_t> huge = Int32(1);
	Append(huge, Int32(0x7FFFFFF0));
	cases.push_back(huge);
	// A negative string length.
	std::vector<uint8_t> negative = Int32(1);
	Append(negative, Int32(-2));
	cases.push_back(negative);
	// A string without its terminating zero.
	std::vector<uint8_t> open = whole;
	open[4 + 4 + 6] = 'x';
	cases.push_back(open);
	// Three bytes.
	cases.push_back({ 0, 0, 0 });

	for (size_t i = 0; i < cases.size(); i++) {
		WriteFileBytes(CacheFile(), cases[i]);
		SetTime(ListFile(), 2000000);
		SetTime(CacheFile(), 2000000);
		QVFontCacheFreetype cache(false);
		EXPECT_EQ(0, cache.CountFonts()) << i;
		EXPECT_EQ(Int32(0), ReadFileBytes(CacheFile())) << i;
	}
}


TEST_F(FontCacheTest, FailedWriteKeepsThePreviousFileAndAlerts)
{
	WriteMarkerCache();
	// A leftover of an older build's temporary file is no hindrance.
	fs::create_directories(CacheFile() + ".new");
	{
		QVFontCacheFreetype cache(true);
		EXPECT_FALSE(HoldsMarker());
	}
	fs::remove(CacheFile() + ".new");
	WriteMarkerCache();

	// A disk that fills up while the new cache (four bytes without fonts) is
	// written.
	std::unique_ptr<FileSizeLimit> full(new FileSizeLimit(2));
	fScript.Expect("font cache file");
	QVFontCacheFreetype cache(true);
	full.reset();
	EXPECT_TRUE(HoldsMarker());
	EXPECT_EQ(1, cache.CountFonts());
	EXPECT_FALSE(fs::exists(CacheFile() + ".new"));

	fs::remove(CacheFile());
	full.reset(new FileSizeLimit(2));
	fScript.Expect("font cache file");
	QVFontCacheFreetype none(false);
	full.reset();
	EXPECT_FALSE(none.HasFile());
	EXPECT_EQ(0, none.CountFonts());
	char b[4][QV_FONT_CACHE_STRING] = { "a", "b", "c", "d" };
	none.GetNextFont(b[0], b[1], b[2], b[3]);
	EXPECT_STREQ("a", b[0]);
}
