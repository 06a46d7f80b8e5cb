// The opacity slider's conversions.
#include <gtest/gtest.h>

#include "QVLayerOpacity.h"

TEST(LayerOpacityTest, PercentToOpacityRoundsInExtendedPrecision)
{
	const struct {
		float percent;
		int32 opacity;
	} cases[] = {{0, 0}, {10, 25}, {50, 127}, {100, 255}, {300, 765}};
	for (const auto& c : cases)
		EXPECT_EQ(c.opacity, qv_opacity_from_percent(c.percent)) << c.percent;
	// In plain double 10 % would round up to 26.
	EXPECT_EQ(26, int32(std::floor(10.0 * 2.55 + 0.5)));
	EXPECT_NEAR(50.196, qv_percent_from_opacity(128), 0.0005);
	EXPECT_FLOAT_EQ(300, qv_percent_from_opacity(765));
}
