// BRegion: set operations keep sorted, non-overlapping, merged bands and
// count inclusive pixels.
#include <gtest/gtest.h>

#include <limits>

#include "Region.h"

namespace {

// Counts the pixels of a region by scanning its frame.
int32 PixelCount(const BRegion& r) {
  // Adds up the areas of the rectangles, which is the pixel count only while none overlap. Edges
  // are inclusive, hence the + 1: 0 to 9 is ten pixels wide, and ten by ten gives 100.
  int32 count = 0;
  for (int32 i = 0; i < r.CountRects(); i++) {
    BRect rect = r.RectAt(i);
    count += (rect.IntegerWidth() + 1) * (rect.IntegerHeight() + 1);
  }
  return count;
}

// True when no two rectangles overlap and they are sorted by band.
bool WellFormed(const BRegion& r) {
  for (int32 i = 0; i < r.CountRects(); i++) {
    clipping_rect a = r.RectAtInt(i);
    if (a.left > a.right || a.top > a.bottom) return false;
    if (i > 0) {
      clipping_rect p = r.RectAtInt(i - 1);
      // Within a band each rectangle must start right of the previous one's end. Two that merely
      // touch, such as 0 to 9 and 10 to 19, pass here, so merging is checked through CountRects()
      // in the tests.
      if (p.top > a.top || (p.top == a.top && p.right >= a.left)) return false;
    }
    for (int32 j = i + 1; j < r.CountRects(); j++) {
      clipping_rect b = r.RectAtInt(j);
      if (a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom)
        return false;
    }
  }
  return true;
}

}  // namespace

TEST(RegionTest, RectanglesAreInclusive) {
  BRegion r(BRect(0, 0, 9, 9));
  EXPECT_EQ(r.CountRects(), 1);
  EXPECT_EQ(PixelCount(r), 100);
  EXPECT_TRUE(r.Contains(BPoint(9, 9)));
  EXPECT_FALSE(r.Contains(BPoint(10, 9)));
  EXPECT_EQ(r.Frame(), BRect(0, 0, 9, 9));
  // Right is less than left here, so the rectangle holds no pixels and adds nothing to the region.
  BRegion empty(BRect(5, 5, 4, 4));
  EXPECT_EQ(empty.CountRects(), 0);
  EXPECT_FALSE(empty.Frame().IsValid());
}

TEST(RegionTest, IncludeMergesAndExcludeCutsHoles) {
  BRegion r(BRect(0, 0, 9, 9));
  r.Include(BRect(10, 0, 19, 9));  // touching: one rectangle again
  EXPECT_EQ(r.CountRects(), 1);
  EXPECT_EQ(r.Frame(), BRect(0, 0, 19, 9));

  r.Exclude(BRect(5, 3, 14, 6));  // a hole in the middle
  EXPECT_TRUE(WellFormed(r));
  // The joined rectangle is 20 by 10 pixels and the hole 10 by 4.
  EXPECT_EQ(PixelCount(r), 200 - 40);
  EXPECT_FALSE(r.Contains(BPoint(5, 3)));
  EXPECT_TRUE(r.Contains(BPoint(4, 3)));
  EXPECT_EQ(r.CountRects(), 4);  // top band, two sides, bottom band

  r.Include(BRect(5, 3, 14, 6));  // filling the hole merges everything back
  EXPECT_EQ(r.CountRects(), 1);
}

TEST(RegionTest, IntersectWithRegionsAndRects) {
  BRegion a(BRect(0, 0, 9, 9));
  a.Include(BRect(20, 0, 29, 9));
  BRegion b(BRect(5, 5, 24, 14));
  a.IntersectWith(&b);
  EXPECT_TRUE(WellFormed(a));
  // The second rectangle spans the gap from 10 to 19 in the first region, so the result keeps two
  // parts, both cut to rows 5 to 9.
  EXPECT_EQ(a.CountRects(), 2);
  EXPECT_EQ(a.RectAt(0), BRect(5, 5, 9, 9));
  EXPECT_EQ(a.RectAt(1), BRect(20, 5, 24, 9));

  a.IntersectWith(BRect(0, 0, 6, 6));
  EXPECT_EQ(a.CountRects(), 1);
  EXPECT_EQ(a.RectAt(0), BRect(5, 5, 6, 6));

  a.IntersectWith(BRect(100, 100, 50, 50));  // invalid: nothing left
  EXPECT_EQ(a.CountRects(), 0);
}

TEST(RegionTest, RandomOperationsMatchAPixelModel) {
  // A fixed pseudo-random sequence checked against a bitmap of booleans.
  const int kSize = 40;
  bool model[kSize][kSize] = {};
  BRegion region;
  uint32 seed = 12345;
  auto next = [&seed](int n) {
    // Unsigned arithmetic wraps in a defined way, so each run gets the same sequence. The upper
    // bits are used because the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  for (int step = 0; step < 200; step++) {
    int l = next(kSize), t = next(kSize);
    // The range passed to next() is at least 1, so it never divides by zero, and the far edges
    // stay within 39: with l = 39 the only width step is 0.
    int r = l + next(kSize - l), b = t + next(kSize - t);
    int op = next(3);
    BRect rect(l, t, r, b);
    if (op == 0) region.Include(rect);
    if (op == 1) region.Exclude(rect);
    if (op == 2) {
      BRegion other(rect);
      // The fixed corner usually makes the other region more than one rectangle, so the region
      // overload is tried on more than a plain clip; the model's corner flag mirrors it.
      other.Include(BRect(0, 0, 3, 3));
      region.IntersectWith(&other);
    }
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) {
        bool in = x >= l && x <= r && y >= t && y <= b;
        bool corner = x <= 3 && y <= 3;
        if (op == 0) model[y][x] = model[y][x] || in;
        if (op == 1) model[y][x] = model[y][x] && !in;
        if (op == 2) model[y][x] = model[y][x] && (in || corner);
      }
    // Checked after each step, so a failure names the first operation that broke the region.
    ASSERT_TRUE(WellFormed(region)) << "step " << step;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++)
        ASSERT_EQ(region.Contains(x, y), model[y][x]) << "step " << step << " at " << x << "," << y;
  }
}

TEST(RegionTest, OffsetAndEmpty) {
  BRegion r(BRect(0, 0, 4, 4));
  r.Include(BRect(10, 10, 12, 12));
  r.OffsetBy(-3, 5);
  // The frame before the move is (0, 0, 12, 12), spanning both rectangles.
  EXPECT_EQ(r.Frame(), BRect(-3, 5, 9, 17));
  EXPECT_TRUE(r.Contains(-3, 5));
  BRegion copy(r);
  EXPECT_TRUE(copy == r);
  r.MakeEmpty();
  EXPECT_EQ(r.CountRects(), 0);
  EXPECT_FALSE(r.Contains(0, 0));
  EXPECT_EQ(r.RectAt(0), BRect());  // out of range: an invalid rectangle
  BRegion far(BRect(0, 0, 2147483000.0f, 10));
  far.OffsetBy(1000000, 0);  // saturates instead of wrapping
  // The right edge would pass the int32 maximum and is held there, while the left edge moves the
  // full 1000000, so the rectangle becomes narrower.
  EXPECT_EQ(far.RectAtInt(0).right, std::numeric_limits<int32>::max());
  EXPECT_EQ(far.RectAtInt(0).left, 1000000);
  // The region is its own argument here, so Exclude() must cope with reading the one it is
  // changing.
  copy.Exclude(&copy);
  EXPECT_EQ(copy.CountRects(), 0);
}
