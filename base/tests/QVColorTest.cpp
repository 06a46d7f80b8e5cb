// Tests of qv_color: the exact bytes of the RGB and CMYK conversions, the
// packed pixel word and web-safe snapping.
#include <gtest/gtest.h>

#include "QVColor.h"

namespace {

// Checks qv_color byte for byte, because its conversions do not always give the plain 255 - value.
// A colour carries RGBA and CMYK bytes side by side; setting one side computes the other, and
// equality compares both. Table tests pin the conversions, and the later tests cover default
// colours, recomputed inks, the packed word and web-safe snapping.
struct RGBToCMYKCase {
	uint8 r, g, b;
	uint8 c, m, y, k;
};

TEST(QVColorTest, RGBToCMYKTable)
{
	// Grey 128 gives black 126, not 127, and 254 gives 0, not 1, while 1 gives exactly 254.
	const RGBToCMYKCase cases[] = {
		{0, 0, 0, 0, 0, 0, 255},
		{255, 255, 255, 0, 0, 0, 0},
		{128, 128, 128, 0, 0, 0, 126},
		{254, 254, 254, 0, 0, 0, 0},
		{1, 1, 1, 0, 0, 0, 254},
		{255, 0, 0, 0, 255, 255, 0},
		{128, 255, 255, 126, 0, 0, 0},
	};
	for (const RGBToCMYKCase& t : cases) {
		SCOPED_TRACE(testing::Message() << "rgb " << int(t.r) << ","
			<< int(t.g) << "," << int(t.b));
		qv_color color(t.r, t.g, t.b, 255);
		EXPECT_EQ(t.c, color.C());
		EXPECT_EQ(t.m, color.M());
		EXPECT_EQ(t.y, color.Y());
		EXPECT_EQ(t.k, color.K());

		uint8 c, m, y, k;
		qv_color::RGB2CMYK(t.r, t.g, t.b, c, m, y, k);
		EXPECT_EQ(t.c, c);
		EXPECT_EQ(t.k, k);
	}
}

TEST(QVColorTest, CMYKToRGBTable)
{
	struct Case {
		uint8 c, k;
		uint8 red;
	};
	// The loss of one shows here too: cyan 1 gives red 253 and 128 gives 126, but 0 keeps the full
	// 255.
	const Case cases[] = {
		{1, 0, 253},
		{127, 0, 127},
		{128, 0, 126},
		{254, 0, 0},
		{0, 0, 255},
		{0, 255, 0},
	};
	for (const Case& t : cases) {
		SCOPED_TRACE(testing::Message() << "cyan " << int(t.c) << " black "
			<< int(t.k));
		qv_color color;
		color.SetCMYKA(t.c, 0, 0, t.k, 77);
		EXPECT_EQ(t.red, color.R());
		EXPECT_EQ(77, color.A());
		EXPECT_EQ(t.c, color.C());
	}
}

TEST(QVColorTest, BlackAndDefaultDiffer)
{
	qv_color unset;
	EXPECT_EQ(0, unset.K());
	EXPECT_EQ(0u, unset.ARGBPixel());

	qv_color black(0, 0, 0, 255);
	EXPECT_EQ(255, black.K());
	EXPECT_EQ(0, black.C());

	// Same RGBA, other CMYK bytes: the colours are not equal.
	qv_color transparent(0, 0, 0, 0);
	EXPECT_EQ(unset.R(), transparent.R());
	EXPECT_EQ(unset.A(), transparent.A());
	// The default colour has black 0, while one built from RGB 0,0,0 has its inks computed.
	EXPECT_NE(unset, transparent);
	EXPECT_FALSE(unset == transparent);
}

TEST(QVColorTest, CMYKRoundTripNeedNotReturnSameBytes)
{
	qv_color color(0, 0, 0, 0, 255);
	color.SetCMYKA(100, 50, 0, 30, 255);
	qv_color again(color);
	again.RGB2CMYK();
	EXPECT_EQ(color.R(), again.R());
	EXPECT_EQ(color.A(), again.A());
	// The RGB side is kept; only the ink side is recomputed.
	qv_color fromRGB(color.R(), color.G(), color.B(), color.A());
	EXPECT_EQ(fromRGB, again);
}

TEST(QVColorTest, PackedPixelAndPlatformColour)
{
	// The word holds alpha, red, green and blue from the highest byte down.
	qv_color color(uint32(0x80C01040));
	EXPECT_EQ(0xC0, color.R());
	EXPECT_EQ(0x10, color.G());
	EXPECT_EQ(0x40, color.B());
	EXPECT_EQ(0x80, color.A());
	EXPECT_EQ(0x80C01040u, color.ARGBPixel());
	EXPECT_EQ(qv_color(0xC0, 0x10, 0x40, 0x80), color);

	rgb_color platform = color.RGBColor();
	EXPECT_EQ(0xC0, platform.red);
	EXPECT_EQ(0x80, platform.alpha);
	EXPECT_EQ(color, qv_color(platform));

	qv_color copy(&color);
	EXPECT_EQ(color, copy);
	// A null pointer yields the default colour.
	qv_color fromNull(static_cast<const qv_color*>(nullptr));
	EXPECT_EQ(qv_color(), fromNull);
}

TEST(QVColorTest, WebSafeSnapsAndMakesOpaque)
{
	qv_color color(25, 26, 230, 10);
	color.WebSafe();
	EXPECT_EQ(qv_color(0, 51, 255, 255), color);

	// Pairs on both sides of each midpoint between multiples of 51: 25 is nearer to 0, 26 nearer
	// to 51.
	const uint8 edges[][2] = {
		{0, 0}, {25, 0}, {26, 51}, {76, 51}, {77, 102}, {127, 102},
		{128, 153}, {178, 153}, {179, 204}, {229, 204}, {230, 255}, {255, 255},
	};
	for (const auto& e : edges) {
		qv_color c(e[0], e[0], e[0], 0);
		c.WebSafe();
		EXPECT_EQ(e[1], c.R()) << int(e[0]);
		EXPECT_EQ(e[1], c.B()) << int(e[0]);
	}
}

}  // namespace
