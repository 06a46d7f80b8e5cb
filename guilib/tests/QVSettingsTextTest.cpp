// The numbers of the toolkit settings file: integers with signs, blanks and
// values past 32 bits, colour parts taken by their lowest byte, and font
// sizes kept within the toolkit's range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "QVSettingsText.h"

namespace {

using tessaline_detail::ParseSettingsColor;
using tessaline_detail::ParseSettingsFont;
using tessaline_detail::ParseSettingsInteger;

TEST(QVSettingsTextTest, Integers)
{
	struct Case {
		const char* text;
		bool read;
		int32 value;
	} const cases[] = {
		{"42", true, 42},
		{" \t\n-42", true, -42},
		{"+7", true, 7},
		{"12abc", true, 12},
		{"007", true, 7},
		{"2147483647", true, INT32_MAX},
		{"2147483648", true, INT32_MAX},
		{"-2147483648", true, INT32_MIN},
		{"-2147483649", true, INT32_MIN},
		{"99999999999999999999", true, INT32_MAX},
		{"-99999999999999999999", true, INT32_MIN},
		{"", false, 0},
		{"-", false, 0},
		{"- 5", false, 0},
		{"+-5", false, 0},
		{"x1", false, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		int32 value = 12345;
		EXPECT_EQ(c.read, ParseSettingsInteger(c.text, &value));
		EXPECT_EQ(c.read ? c.value : 12345, value);
	}
}

TEST(QVSettingsTextTest, ColourParts)
{
	struct Case {
		const char* text;
		int r, g, b, a;
	} const cases[] = {
		{"1,2,3,4", 1, 2, 3, 4},
		{" 1, 2,\t3,\n4", 1, 2, 3, 4},
		{"256,300,-1,-300", 0, 44, 255, 212},
		{"-256,+5,99999999999999999999,-0", 0, 5, 255, 0},
		{"10,20", 10, 20, 0, 0},
		{"10,20,30,40,50", 10, 20, 30, 40},
		{"1 ,2", 1, 0, 0, 0},
		{"1,,3", 1, 0, 0, 0},
		{"1,-,3", 1, 0, 0, 0},
		{"", 0, 0, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		const qv_color color = ParseSettingsColor(c.text);
		EXPECT_EQ(c.r, color.R());
		EXPECT_EQ(c.g, color.G());
		EXPECT_EQ(c.b, color.B());
		EXPECT_EQ(c.a, color.A());
	}
}

// The settings' font sizes are taken within 6 to 72 points: a settings file
// asking for 10000 points used to bring every toolkit program down at
// start, and one of 3600 filled the screen with nothing readable.
TEST(QVSettingsTextTest, FontSizesAreBounded)
{
	struct Case {
		const char* text;
		float size;
	} const cases[] = {
		{"=DejaVu Sans,Book,12", 12.0f},
		{"=DejaVu Sans,Book,72", 72.0f},
		{"=DejaVu Sans,Book,10000", 72.0f},
		{"=DejaVu Sans,Book,1e30", 72.0f},
		{"=DejaVu Sans,Book,3600", 72.0f},
		{"=DejaVu Sans,Book,6", 6.0f},
		{"=DejaVu Sans,Book,0.01", 6.0f},
		// Not a positive size: left for the font to refuse.
		{"=DejaVu Sans,Book,0", 0.0f},
		{"=DejaVu Sans,Book,-5", -5.0f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		std::string family, style;
		float size = -1;
		ASSERT_TRUE(ParseSettingsFont(c.text, &family, &style, &size));
		EXPECT_EQ("DejaVu Sans", family);
		EXPECT_FLOAT_EQ(c.size, size);
	}
}

}  // namespace
