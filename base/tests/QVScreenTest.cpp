// QVScreen on the headless display's 1024 x 768 screen, and the conversions
// between the base library's geometry and the platform's.
#include <gtest/gtest.h>

#include "PlatformTest.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "QVScreen.h"

namespace {

class QVScreenTest : public PlatformTest {};

TEST_F(QVScreenTest, FrameIsTheMainScreenInWholePixels)
{
	QVScreen screen;
	EXPECT_TRUE(screen.IsValid());
	EXPECT_EQ(screen.ID().id, B_MAIN_SCREEN_ID.id);
	EXPECT_EQ(screen.Frame(), QVRect<int32>(0, 0, 1023, 767));
}

TEST(QVGeometryConversionTest, RectanglesAndPointsCopyTheirMembers)
{
	// To the platform's types and back, edges inside on both sides.
	BRect platform = QVRect<int32>(-3, 2, 9, 4);
	EXPECT_EQ(platform, BRect(-3, 2, 9, 4));
	EXPECT_EQ(QVRect<int32>(platform), QVRect<int32>(-3, 2, 9, 4));
	EXPECT_EQ(QVRect<double>(BRect(0.5f, 1.25f, 7.75f, 8)), QVRect<double>(0.5, 1.25, 7.75, 8));

	// Integers truncate toward zero, negative values included.
	EXPECT_EQ(QVRect<int32>(BRect(-1.9f, 0.9f, 10.99f, -2.5f)), QVRect<int32>(-1, 0, 10, -2));
	EXPECT_EQ(QVPoint<int32>(BPoint(-0.5f, 3.7f)), QVPoint<int32>(0, 3));

	BPoint point = QVPoint<double>(2.5, -4);
	EXPECT_EQ(point, BPoint(2.5f, -4));
	// An invalid rectangle stays the same invalid rectangle.
	EXPECT_FALSE(BRect(QVRect<int32>()).IsValid());
	EXPECT_EQ(QVRect<int32>(BRect(QVRect<int32>())), QVRect<int32>());
}

}  // namespace
