// Pixel-over-pixel composition.
#include <gtest/gtest.h>

#include "QVAlphaBlend.h"

namespace {

uint32
Argb(uint32 a, uint32 r, uint32 g, uint32 b)
{
	// Nothing is masked here, so red, green and blue must stay within 0 to 255 or they spill into
	// the channel above.
	return (a << 24) | (r << 16) | (g << 8) | b;
}

}	// namespace


TEST(QVAlphaBlend, HalfRedOverHalfBlue)
{
	// The top pixel comes first. Red weighs 128 * 255 = 32640 and blue 127 * 128 = 16256, together
	// 48896: alpha 191.7, red 170.2 and blue 84.8, expected with fractions dropped.
	EXPECT_EQ(QVAlphaBlend::Compose(Argb(128, 255, 0, 0), Argb(128, 0, 0, 255)),
		Argb(191, 170, 0, 84));
}

TEST(QVAlphaBlend, OverlayIgnoresTheBottomsAlpha)
{
	EXPECT_EQ(QVAlphaBlend::Overlay(Argb(128, 255, 0, 0), Argb(0, 0, 0, 255)),
		Argb(255, 128, 0, 127));
	EXPECT_EQ(QVAlphaBlend::Overlay(Argb(255, 1, 2, 3), Argb(0, 0, 0, 255)),
		Argb(255, 1, 2, 3));
	// A fully transparent top returns the bottom with its own alpha, 9 here, rather than an opaque
	// result.
	EXPECT_EQ(QVAlphaBlend::Overlay(Argb(0, 1, 2, 3), Argb(9, 0, 0, 255)),
		Argb(9, 0, 0, 255));
}

TEST(QVAlphaBlend, ShortcutsAndOpacity)
{
	const uint32 top = Argb(128, 255, 0, 0);
	const uint32 bottom = Argb(200, 10, 20, 30);
	EXPECT_EQ(QVAlphaBlend::Compose(top, bottom, 0), bottom);
	EXPECT_EQ(QVAlphaBlend::Compose(top, bottom, 255),
		QVAlphaBlend::Compose(top, bottom));
	EXPECT_EQ(QVAlphaBlend::Compose(top, Argb(0, 1, 1, 1), 255),
		QVAlphaBlend::Compose(top, Argb(0, 1, 1, 1)));
	EXPECT_EQ(QVAlphaBlend::Compose(Argb(255, 1, 2, 3), bottom),
		Argb(255, 1, 2, 3));
	EXPECT_EQ(QVAlphaBlend::Compose(Argb(0, 1, 2, 3), bottom), bottom);
	// Over alpha 0 the top keeps its alpha of 128, and the bottom's hidden colour must not leak
	// in.
	EXPECT_EQ(QVAlphaBlend::Compose(top, Argb(0, 1, 2, 3)), top);
	EXPECT_EQ(QVAlphaBlend::Overlay(top, bottom, 0), bottom);
	EXPECT_EQ(QVAlphaBlend::Overlay(top, bottom, 255),
		QVAlphaBlend::Overlay(top, bottom));
	// Half opacity halves the top's weight: e = 64.
	EXPECT_EQ(QVAlphaBlend::Overlay(top, Argb(255, 0, 0, 0), 128),
		Argb(255, 64, 0, 0));
}
