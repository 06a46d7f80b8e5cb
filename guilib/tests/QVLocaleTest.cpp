// The catalog reader: where catalogs are looked for, the line kinds, the
// escapes and what a damaged catalog gives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "QVLocale.h"
#include "QVPreferences.h"
#include "ToolkitTestRoot.h"

namespace {

const char* const kCatalogs = "/boot/home/config/settings/Vandoral/Catalogs";

class QVLocaleTest : public ToolkitTestRoot {
protected:
	void WriteCatalog(const std::string& language, const std::string& contents,
		const std::string& name = "Test.catalog")
	{
		WriteFile(std::string(kCatalogs) + "/" + language + "/" + name, contents);
	}
};

TEST(QVLocaleGlobalTest, DefaultsWithoutCatalog)
{
	EXPECT_EQ(nullptr, qv_locale);
	const char* def = "Compose Mail";
	EXPECT_EQ(def, qv_locale_string(30, def));
	QVLocale empty(nullptr, nullptr);
	EXPECT_EQ(def, empty.String(30, def));
	qv_locale = &empty;
	EXPECT_EQ(def, qv_locale_string(30, def));
	qv_locale = nullptr;
}

TEST_F(QVLocaleTest, NullCatalogTouchesNoFolder)
{
	QVLocale locale(nullptr, "english");
	EXPECT_EQ(0u, locale.CountTexts());
	EXPECT_FALSE(Exists("/boot/home/config/settings/Vandoral"));
}

TEST_F(QVLocaleTest, MissingCatalogMakesFoldersButNoLanguageFolder)
{
	MakeFolders("/boot/home/config/settings");
	QVLocale locale("Parlec.catalog", "english");
	const char* def = "Compose Mail";
	EXPECT_EQ(def, locale.String(30, def));
	EXPECT_TRUE(Exists(kCatalogs));
	EXPECT_FALSE(Exists(std::string(kCatalogs) + "/english"));
}

TEST_F(QVLocaleTest, IdsAndTexts)
{
	WriteCatalog("english", "#30\nCompose Mail\n#32\nfirst\nsecond\n#33\nkept\n\n");
	QVLocale locale("Test.catalog", "english");
	EXPECT_EQ(34u, locale.CountTexts());
	EXPECT_STREQ("Compose Mail", locale.String(30, "def"));
	const char* def = "def";
	EXPECT_EQ(def, locale.String(29, def));   // no text
	EXPECT_EQ(def, locale.String(34, def));   // beyond the count
	EXPECT_STREQ("second", locale.String(32, def));
	// An empty line is the empty text, not a missing one.
	EXPECT_STREQ("", locale.String(33, def));
}

TEST_F(QVLocaleTest, TextBeforeAnyIdAndLastLineWithoutNewline)
{
	WriteCatalog("english", "zero\n#1\none");
	QVLocale locale("Test.catalog", "english");
	EXPECT_STREQ("zero", locale.String(0, "def"));
	EXPECT_STREQ("one", locale.String(1, "def"));

	WriteCatalog("english", "text without an id\nmore\n", "NoIds.catalog");
	QVLocale noIds("NoIds.catalog", "english");
	EXPECT_EQ(0u, noIds.CountTexts());
	EXPECT_STREQ("def", noIds.String(0, "def"));
}

TEST_F(QVLocaleTest, Escapes)
{
	struct Case {
		const char* line;
		std::string text;
	};
	const Case cases[] = {
		{"a\\tb", "a\tb"},
		{"a\\nb\\rc", "a\nb\rc"},
		{"back\\\\slash", "back\\slash"},
		{"\\#hash", "#hash"},
		{"\\;semicolon", ";semicolon"},
		{"x\\qy", "xy"},                    // unknown escape dropped with its letter
		{"\\101BC", "ABC"},                 // octal
		{"\\1012", "A2"},                   // at most three digits
		{"\\7x", std::string("\x07", 1)},   // number ends at a non-octal, three chars go
		{"a\\9bcd", std::string("a\0d", 3)},  // 8 or 9 in front gives byte 0
		{"end\\", "end"},                   // a backslash at the line's end
		{"oct\\1", "oct\x01"},              // octal cut short by the line's end
		{"\\377", "\xff"},
	};
	std::string contents;
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
		contents += "#" + std::to_string(i) + "\n" + cases[i].line + "\n";
	WriteCatalog("english", contents);
	QVLocale locale("Test.catalog", "english");
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const char* text = locale.String(uint32(i), nullptr);
		ASSERT_NE(nullptr, text) << cases[i].line;
		// Texts are NUL-terminated: compare up to the expected length plus
		// the terminator.
		EXPECT_EQ(0, std::memcmp(cases[i].text.c_str(), text,
			cases[i].text.size() + 1)) << cases[i].line;
	}
}

TEST_F(QVLocaleTest, GoldenCatalog)
{
	std::ifstream in("tests/data/Sample.catalog", std::ios::binary);
	ASSERT_TRUE(in.good());
	std::stringstream bytes;
	bytes << in.rdbuf();
	WriteCatalog("english", bytes.str(), "Sample.catalog");
	QVLocale locale("Sample.catalog", "english");
	EXPECT_EQ(10u, locale.CountTexts());
	EXPECT_STREQ("OK", locale.String(0, "def"));
	EXPECT_STREQ("def", locale.String(1, "def"));
	EXPECT_STREQ("Compose Mail", locale.String(2, "def"));
	EXPECT_STREQ("Line one\nLine two\tTabbed", locale.String(3, "def"));
	EXPECT_STREQ(";not a comment", locale.String(5, "def"));
	EXPECT_STREQ("#not an id", locale.String(6, "def"));
	EXPECT_STREQ("AABC", locale.String(7, "def"));
	EXPECT_STREQ("def", locale.String(9, "def"));  // id line at the end, no text
}

TEST_F(QVLocaleTest, IdsOutOfRangeSelectNothing)
{
	// Huge and negative ids must neither size the texts array nor land their
	// text anywhere; the numbers around them keep working.
	WriteCatalog("english",
		"#1\none\n"
		"#99999999999999999999999\nhuge\n"
		"#-5\nnegative\n"
		"#2000000\nbeyond the limit\n"
		"#  2 trailing words\ntwo\n");
	QVLocale locale("Test.catalog", "english");
	EXPECT_EQ(3u, locale.CountTexts());
	EXPECT_STREQ("one", locale.String(1, "def"));
	EXPECT_STREQ("two", locale.String(2, "def"));
	EXPECT_STREQ("def", locale.String(0, "def"));
	EXPECT_STREQ("def", locale.String(uint32(-5), "def"));
}

TEST_F(QVLocaleTest, LanguageArgumentSettingsAndFallback)
{
	WriteCatalog("english", "#1\nCompose Mail\n");
	WriteCatalog("deutsch", "#1\nNachricht schreiben\n");

	// The argument wins over the settings.
	WriteFile("/boot/home/config/settings/Tessaline_settings", "LANGUAGE = english\n");
	QVPreferences preferences;
	qv_preferences = &preferences;
	{
		QVLocale locale("Test.catalog", "deutsch");
		EXPECT_STREQ("Nachricht schreiben", locale.String(1, "def"));
	}
	// Without an argument the LANGUAGE setting decides.
	WriteFile("/boot/home/config/settings/Tessaline_settings", "LANGUAGE = deutsch\n");
	preferences.ScanPreferences();
	{
		QVLocale locale("Test.catalog", nullptr);
		EXPECT_STREQ("Nachricht schreiben", locale.String(1, "def"));
	}
	qv_preferences = nullptr;
	{
		QVLocale locale("Test.catalog", nullptr);
		EXPECT_STREQ("Compose Mail", locale.String(1, "def"));
	}
	// A language that would leave the catalogs folder reads the default one.
	WriteFile("/boot/home/config/settings/Vandoral/Secret.catalog", "#1\nsecret\n");
	for (const char* language : {"..", "../", "deutsch/../..", "", "a\tb"}) {
		QVLocale locale("Secret.catalog", language);
		EXPECT_STREQ("def", locale.String(1, "def")) << language;
		QVLocale english("Test.catalog", language);
		EXPECT_STREQ("Compose Mail", english.String(1, "def")) << language;
	}
	// A missing language folder gives an empty catalog.
	QVLocale missing("Test.catalog", "francais");
	EXPECT_STREQ("def", missing.String(1, "def"));
}

}  // namespace
