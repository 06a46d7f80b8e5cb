// BRect arithmetic: insetting, moving, containment, overlap and union.
#include <gtest/gtest.h>

#include "Rect.h"

namespace {

TEST(RectTest, InsetAndOffset) {
  BRect r(0, 0, 9, 9);
  EXPECT_TRUE(r.InsetByCopy(2, 3) == BRect(2, 3, 7, 6));
  EXPECT_TRUE(r.InsetByCopy(-1, -1) == BRect(-1, -1, 10, 10));
  EXPECT_TRUE(r.OffsetByCopy(5, -5) == BRect(5, -5, 14, 4));
  EXPECT_TRUE(BRect(10, 20, 29, 39).OffsetToCopy(0, 0) == BRect(0, 0, 19, 19));
  // These two change r itself and can be chained: the offset gives (1, 1, 10, 10), the inset then
  // (2, 2, 9, 9).
  r.OffsetBy(BPoint(1, 1)).InsetBy(1, 1);
  EXPECT_TRUE(r == BRect(2, 2, 9, 9));
  // The width is the distance between the edges, 9 for ten columns of pixels, so counting pixels
  // needs one more.
  EXPECT_EQ(9, BRect(0, 0, 9, 4).IntegerWidth());
  EXPECT_EQ(4, BRect(0, 0, 9, 4).IntegerHeight());
}

TEST(RectTest, ContainsIntersectsAndCombines) {
  BRect a(0, 0, 9, 9), b(5, 5, 14, 14), far(20, 20, 30, 30);
  EXPECT_TRUE(a.Contains(BPoint(9, 9)));
  EXPECT_FALSE(a.Contains(BPoint(9.5f, 0)));
  EXPECT_TRUE(a.Contains(BRect(2, 2, 9, 9)));
  EXPECT_FALSE(a.Contains(b));
  EXPECT_TRUE(a.Intersects(b));
  EXPECT_TRUE(a.Intersects(BRect(9, 9, 12, 12))) << "edges are inclusive";
  EXPECT_FALSE(a.Intersects(far));
  EXPECT_FALSE(a.Intersects(BRect()));
  EXPECT_TRUE((a & b) == BRect(5, 5, 9, 9));
  // Rectangles that do not meet intersect in an invalid rectangle, so callers must test IsValid()
  // before using the result.
  EXPECT_FALSE((a & far).IsValid());
  EXPECT_TRUE((a | far) == BRect(0, 0, 30, 30));
}

}  // namespace
