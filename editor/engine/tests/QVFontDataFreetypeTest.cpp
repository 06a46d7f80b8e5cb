// The TrueType glyph source over DejaVu Sans: measures, outlines, the glyph
// cache, malformed text, the character maps and the fall-back font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "AlertScript.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVFontDataFreetype.h"
#include "TextTestUtil.h"

namespace {

const char* kFont = DEJAVU_SANS " DejaVu Sans";

Polygons
Outlines(QVFontData& font, const char* text, int32 start = 0,
	QVPoint<double> origin = QVPoint<double>(10, 50))
{
	Polygons result;
	font.GetGlyphOutlines(result.list, text, origin, start, 0);
	return result;
}

}	// namespace


TEST(QVFontDataFreetype, EmptyStringMeasuresNothing)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(24, 30);
	char empty[] = "";
	EXPECT_EQ(0.0, font.StringWidth(empty, 0));
	font.GetHeight(empty, 0);
	EXPECT_EQ(30.0, font.Ascent());
	EXPECT_EQ(30.0, font.Height());
	EXPECT_EQ(0.0, font.Descent());
	EXPECT_EQ(0, Outlines(font, "").Count());
	EXPECT_STREQ(DEJAVU_SANS, font.Name());
	EXPECT_STREQ("DejaVu", font.Family());
}


// A font keeps the measures of the strings it measured last, so that a key
// typed into a long text costs the same as into a short one. Whatever the
// edits in between, every answer must be the one a font that never measured
// anything gives.
TEST(QVFontDataFreetype, EditedTextMeasuresAsAFreshFont)
{
	struct Setting {
		double sizeH, sizeV, spacing;
		bool horizontal;
	};
	const Setting settings[] = {
		{24, 24, 0, true},
		{17, 31, 12.5, true},
		{20, 20, -30, true},
		{24, 18, 5, false},
	};
	// Edits of the text: appended, inserted and removed characters, among
	// them two- to four-byte ones and lead bytes cut by the end.
	struct Edit {
		size_t at;		// byte offset, clamped to the text
		int removed;
		const char* inserted;
	};
	const Edit edits[] = {
		{99, 0, "Hello"}, {99, 0, " W"}, {99, 0, "\xC3\xA9"}, {99, 1, ""},
		{99, 0, "\xC3\xA9t\xE2\x82\xAC"}, {3, 0, "jj"}, {0, 0, "\xF0\x9F\x98\x80"},
		{99, 0, "\xE2\x82"}, {99, 0, "\xAC!"}, {5, 2, ""}, {99, 0, "\xC3"},
		{99, 1, "gy"}, {2, 0, "W"}, {99, 3, ""}, {0, 4, ""}, {99, 0, "Qi"},
	};
	for (const Setting& setting : settings) {
		SCOPED_TRACE(setting.sizeH);
		QVFontDataFreetype kept(kFont);
		std::string text;
		for (const Edit& edit : edits) {
			const size_t at = std::min(edit.at, text.size());
			text.erase(at, std::min<size_t>(edit.removed, text.size() - at));
			text.insert(std::min(at, text.size()), edit.inserted);
			SCOPED_TRACE(text);
			auto set = [&](QVFontData& font) {
				font.SetSize(setting.sizeH, setting.sizeV);
				font.SetSpacing(setting.spacing);
				font.SetDirection(setting.horizontal ? 1 : 0);
			};
			set(kept);
			QVFontDataFreetype fresh(kFont);
			set(fresh);

			// The whole text and its starts, as the editing asks for them.
			for (size_t bytes : {text.size(), text.size() / 2, size_t(1)}) {
				std::string part = text.substr(0, bytes);
				EXPECT_EQ(fresh.StringWidth(&part[0], 0),
					kept.StringWidth(&part[0], 0));
				fresh.GetHeight(&part[0], 0);
				kept.GetHeight(&part[0], 0);
				EXPECT_EQ(fresh.Ascent(), kept.Ascent());
				EXPECT_EQ(fresh.Descent(), kept.Descent());
				EXPECT_EQ(fresh.Height(), kept.Height());
			}
			for (int32 start : {0, 1, 3, 6, 40}) {
				QVFontDataFreetype once(kFont);
				set(once);
				EXPECT_EQ(Outlines(once, text.c_str(), start).Points(),
					Outlines(kept, text.c_str(), start).Points()) << start;
			}
		}
	}
}


TEST(QVFontDataFreetype, HeightOfTextWithAscendersAndDescenders)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(72, 72);
	char text[] = "Hg";
	font.GetHeight(text, 0);
	// 72 points are 96 pixels; capitals stand about 70 of them high.
	EXPECT_GT(font.Ascent(), 60);
	EXPECT_LT(font.Ascent(), 96);
	EXPECT_GT(font.Descent(), 10);
	EXPECT_NEAR(font.Height(), font.Ascent() + font.Descent(), 1e-9);
}


TEST(QVFontDataFreetype, BlanksGiveNoPolygonsButWidth)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(20, 20);
	char one[] = " ";
	char three[] = "   ";
	double single = font.StringWidth(one, 0);
	EXPECT_GT(single, 0);
	EXPECT_NEAR(3 * single, font.StringWidth(three, 0), 1e-9);
	EXPECT_EQ(0, Outlines(font, "   ").Count());

	// Spacing counts between characters only.
	font.SetSpacing(50);
	EXPECT_NEAR(single, font.StringWidth(one, 0), 1e-9);
	EXPECT_NEAR(3 * single + 2 * 20 * 0.5, font.StringWidth(three, 0), 1e-6);
}


TEST(QVFontDataFreetype, PolygonsAreClosedWithDoubledJoints)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(48, 48);
	Polygons outlines = Outlines(font, "Hello, wörld");
	ASSERT_GT(outlines.Count(), 10);
	for (auto& polygon : outlines.Points()) {
		ASSERT_GE(polygon.size(), 4u);
		EXPECT_EQ(polygon.front(), polygon.back());
	}
	// "H" is straight lines only: each segment adds its two ends, so point
	// 2k + 1 (an end) equals point 2k + 2 (the next start).
	Polygons h = Outlines(font, "H");
	ASSERT_EQ(1, h.Count());
	auto points = h.Points()[0];
	ASSERT_EQ(0u, points.size() % 2);
	for (size_t k = 1; k + 1 < points.size(); k += 2)
		EXPECT_EQ(points[k], points[k + 1]);
	// Y grows downwards: the glyph stands above the baseline at y = 50.
	for (auto& p : points) {
		EXPECT_LT(p.second, 51);
		EXPECT_GT(p.second, 50 - 48 * 96.0 / 72);
	}
}


TEST(QVFontDataFreetype, StartIndexSkipsCharactersButKeepsTheirPlace)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(30, 30);
	Polygons whole = Outlines(font, "ab");
	Polygons a = Outlines(font, "a");
	Polygons second = Outlines(font, "ab", 1);
	ASSERT_GT(second.Count(), 0);
	auto all = whole.Points();
	std::vector<std::vector<std::pair<double, double> > > tail(
		all.begin() + a.Count(), all.end());
	EXPECT_EQ(tail, second.Points());

	EXPECT_EQ(0, Outlines(font, "ab", 2).Count());
	EXPECT_EQ(0, Outlines(font, "ab", 7).Count());
	EXPECT_EQ(whole.Points(), Outlines(font, "ab", -3).Points());
}


TEST(QVFontDataFreetype, CharactersOutsideTheRangeAndStrayBytesDrawQuestionMarks)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(30, 30);
	auto question = Outlines(font, "?").Points();
	ASSERT_FALSE(question.empty());
	const char* cases[] = {
		"\xF0\x9F\x98\x80",	// U+1F600
		"\x80",				// a stray continuation byte
		"\xC3",				// a lead byte cut by the end of the text
		"\xE2\x82",			// likewise
	};
	for (const char* text : cases)
		EXPECT_EQ(question, Outlines(font, text).Points()) << text;
	char stray[] = "a\x80" "b";
	char clean[] = "a?b";
	EXPECT_DOUBLE_EQ(font.StringWidth(clean, 0), font.StringWidth(stray, 0));
}


TEST(QVFontDataFreetype, SizeChangesEmptyTheCacheOnlyWhenTheyChange)
{
	QVFontDataFreetype font(kFont);
	char text[] = "abc";
	font.StringWidth(text, 0);
	EXPECT_EQ(3, font.CountCachedGlyphs());
	font.SetSize(10, 10);
	EXPECT_EQ(3, font.CountCachedGlyphs());
	font.SetSize(12, 10);
	EXPECT_EQ(0, font.CountCachedGlyphs());

	// A fresh 10 x 10 font equals one set back to 10 x 10.
	Polygons changed = Outlines(font, "Qg");
	font.SetSize(10, 10);
	QVFontDataFreetype fresh(kFont);
	EXPECT_EQ(Outlines(fresh, "Qg").Points(), Outlines(font, "Qg").Points());
	EXPECT_NE(changed.Points(), Outlines(font, "Qg").Points());

	// A size FreeType cannot take keeps the former size and the cache.
	font.StringWidth(text, 0);
	int32 cached = font.CountCachedGlyphs();
	font.SetSize(NAN, 1e300);
	EXPECT_EQ(cached, font.CountCachedGlyphs());
	EXPECT_EQ(Outlines(fresh, "Qg").Points(), Outlines(font, "Qg").Points());
}


TEST(QVFontDataFreetype, PenNeverMovesLeftOfTheOriginAndSpacingFollowsEachGlyph)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(40, 40);
	for (auto& polygon : Outlines(font, "jjj", 0, QVPoint<double>(0, 0)).Points())
		for (auto& p : polygon)
			EXPECT_GT(p.first, -1.0);

	Polygons plain = Outlines(font, "ll");
	font.SetSpacing(100);
	Polygons spaced = Outlines(font, "ll");
	ASSERT_EQ(2, spaced.Count());
	// The second glyph moves by the spacing: 100 % of 40.
	EXPECT_NEAR(plain.Points()[1][0].first + 40, spaced.Points()[1][0].first,
		1.0 / 1024);
	EXPECT_EQ(plain.Points()[0], spaced.Points()[0]);
}


TEST(QVFontDataFreetype, FlipsShearAndRotationMoveTheGlyph)
{
	QVFontDataFreetype font(kFont);
	font.SetSize(40, 40);
	auto bounds = [&]() {
		double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
		for (auto& polygon : Outlines(font, "L", 0, QVPoint<double>(100, 100)).Points())
			for (auto& p : polygon) {
				minX = std::min(minX, p.first);
				maxX = std::max(maxX, p.first);
				minY = std::min(minY, p.second);
				maxY = std::max(maxY, p.second);
			}
		return std::vector<double>{ minX, minY, maxX, maxY };
	};
	auto upright = bounds();
	EXPECT_LT(upright[1], 100);
	EXPECT_LE(upright[3], 100.5);

	font.SetRotation(M_PI / 2);
	auto turned = bounds();
	// Turned a quarter counter-clockwise: the glyph lies left of the origin
	// and runs up the page.
	EXPECT_LT(turned[0], 100 - 20);
	EXPECT_LT(turned[1], 100 - 10);
	font.SetRotation(0);

	font.SetShearing(20);
	auto sheared = bounds();
	// The stem's top leans right by tan 20 degrees of its height; the foot
	// stays.
	EXPECT_NEAR(upright[0], sheared[0], 0.01);
	EXPECT_GT(sheared[2], upright[2] + 1);
	font.SetShearing(0);

	char text[] = "L";
	font.GetHeight(text, 0);
	font.SetFlip(0, 1);
	auto flipped = bounds();
	// Mirrored between ascent and descent: now hanging below the top line.
	EXPECT_GT(flipped[3], upright[3] - 1);
	EXPECT_NEAR(flipped[3] - flipped[1], upright[3] - upright[1], 1.0);
}


TEST(QVFontDataFreetype, FullRepertoireMapsServeWhenTheClassicOnesLack)
{
	TempFolder folder;
	std::string path = folder.Path() + "/Wide.ttf";
	// Only the (0, 3), (0, 4) and (3, 10) maps stay Unicode ones.
	CopyFontWithMaps(DEJAVU_SANS, path, { { { 3, 1 }, { 3, 99 } } });
	QVFontDataFreetype wide((path + " Wide Book").c_str());
	QVFontDataFreetype plain(kFont);
	EXPECT_EQ(Outlines(plain, "Ab").Points(), Outlines(wide, "Ab").Points());
}


class QVFontDataFreetypeAlertTest : public PlatformTest {
protected:
	void TearDown() override
	{
		QVFontDataFreetype::SetDefaultFontFile(
			B_SYSTEM_TTFONTS_FOLDER "DejaVuSans.ttf");
		PlatformTest::TearDown();
	}

	FontRoot fRoot;
	AlertScript fScript;
};


TEST_F(QVFontDataFreetypeAlertTest, MissingFileShowsTheAlertAndUsesTheDefault)
{
	std::filesystem::copy_file(DEJAVU_SANS,
		fRoot.Installed() + "/DejaVuSans.ttf");
	// The alert names both files where they are on the disk.
	fScript.Expect("No <" + PathMapping::ToReal("/boot/nowhere/Gone.ttf") + ">");
	QVFontDataFreetype font("/boot/nowhere/Gone.ttf Gone Regular");
	ASSERT_EQ(1u, fScript.Shown().size());
	std::string shown = fScript.Shown()[0];
	std::replace(shown.begin(), shown.end(), '\n', ' ');
	EXPECT_NE(std::string::npos, shown.find("Replaced by <"
		+ PathMapping::ToReal("/boot/beos/etc/fonts/ttfonts/DejaVuSans.ttf") + ">."));
	EXPECT_EQ(std::string::npos, shown.find("</boot/")) << shown;
	EXPECT_STREQ("/boot/beos/etc/fonts/ttfonts/DejaVuSans.ttf", font.Name());
	EXPECT_STREQ("/boot/nowhere/Gone.ttf Gone Regular", font.Descriptor());
	QVFontDataFreetype plain(kFont);
	EXPECT_EQ(Outlines(plain, "Ab").Points(), Outlines(font, "Ab").Points());
}


TEST_F(QVFontDataFreetypeAlertTest, UnusableDefaultDrawsNothing)
{
	QVFontDataFreetype::SetDefaultFontFile("/boot/nowhere/Default.ttf");
	fScript.Expect("<" + PathMapping::ToReal("/boot/nowhere/Default.ttf") + ">");
	QVFontDataFreetype font("/boot/nowhere/Gone.ttf");
	char text[] = "Hello";
	EXPECT_EQ(0.0, font.StringWidth(text, 0));
	EXPECT_EQ(0, Outlines(font, "Hello").Count());
	font.SetSize(20, 20);
	font.GetHeight(text, 0);
	EXPECT_EQ(20.0, font.Ascent());
}


TEST_F(QVFontDataFreetypeAlertTest, FontWithoutUnicodeMapShowsGlyphZero)
{
	std::string path = fRoot.Scratch() + "/NoMap.ttf";
	CopyFontWithMaps(DEJAVU_SANS, path, { { { 0, 3 }, { 7, 1 } },
		{ { 0, 4 }, { 7, 2 } }, { { 1, 0 }, { 7, 3 } }, { { 3, 1 }, { 7, 4 } },
		{ { 3, 10 }, { 7, 5 } } });
	fScript.Expect("Unicode mapping table");
	QVFontDataFreetype font((path + " NoMap Book").c_str());
	auto a = Outlines(font, "A").Points();
	ASSERT_FALSE(a.empty());
	EXPECT_EQ(a, Outlines(font, "z").Points());
}


TEST_F(QVFontDataFreetypeAlertTest, OpenTypeAndType1FontsDrawTheirLetters)
{
	// The same family as OpenType (cubic outlines, a Unicode map of its own)
	// and as Type 1 (a Unicode map FreeType makes from the glyph names):
	// each letter has its own glyph, of the same width in both, and no
	// alert says a map is missing.
	QVFontDataFreetype otf(NIMBUS_SANS_OTF " Nimbus Sans Regular");
	QVFontDataFreetype pfb(NIMBUS_SANS_PFB " Nimbus Sans Regular");
	for (QVFontDataFreetype* font : { &otf, &pfb }) {
		SCOPED_TRACE(font->Name());
		font->SetSize(40, 40);
		auto a = Outlines(*font, "A").Points();
		ASSERT_FALSE(a.empty());
		EXPECT_NE(a, Outlines(*font, "z").Points());
	}
	char text[] = "Hamburgefonts";
	EXPECT_NEAR(otf.StringWidth(text, 0), pfb.StringWidth(text, 0), 1.0);
	EXPECT_GT(otf.StringWidth(text, 0), 200.0);
	EXPECT_TRUE(fScript.Shown().empty());
}


TEST(QVFontDataFreetype, DrawsTextOnlyWithGlyphsForEveryLetter)
{
	// The font list shows each font's name in that font unless the font
	// lacks its letters, as a dingbat font does, or has other glyphs at
	// their codes, as the OpenType dingbats and symbols have.
	struct Case {
		const char* path;
		const char* text;
		bool draws;
	};
	const Case cases[] = {
		{ DEJAVU_SANS, "DejaVu Sans Book", true },
		{ DEJAVU_SANS, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", true },
		{ NIMBUS_SANS_PFB, "Nimbus Sans Regular", true },
		{ DINGBATS_PFB, "D050000L Regular", false },
		{ DINGBATS_PFB, " ", true },
		{ NIMBUS_SANS_OTF, "Nimbus Sans Regular", true },
		{ DINGBATS_OTF, "D050000L Regular", false },
		{ SYMBOLS_OTF, "Standard Symbols PS Regular", false },
		// Digits and signs are not looked up by name.
		{ SYMBOLS_OTF, "1+2", true },
		{ "/no/such/font.ttf", "A", false },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.path) + ": " + c.text);
		EXPECT_EQ(c.draws, QVFontDataFreetype::DrawsText(c.path, c.text));
	}
}
