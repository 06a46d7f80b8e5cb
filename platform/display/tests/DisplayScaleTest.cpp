// The drawing scale chosen from the override, GDK_SCALE and the X
// resources' Xft.dpi, in that order, with unusable values passed over.
#include <gtest/gtest.h>

#include "DisplayScale.h"

namespace {

struct ScaleCase {
  const char* chosen;
  const char* gdk;
  const char* resources;
  int32 scale;
};

TEST(DisplayScaleTest, ChoosesFromTheFirstUsableSource) {
  const char* hiDpi = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
  const ScaleCase cases[] = {
      {nullptr, nullptr, nullptr, 1},
      {"2", nullptr, nullptr, 2},
      {"3", "2", hiDpi, 3},                      // the override comes first
      {"1", "2", hiDpi, 1},                      // also when it asks for 1
      {"0", "2", nullptr, 2},                    // out of range: the next source
      {"5", nullptr, nullptr, 1},
      {"2x", nullptr, nullptr, 1},               // not a whole number
      {"", "2", nullptr, 2},
      {" 2 ", nullptr, nullptr, 2},
      {"1.5", nullptr, hiDpi, 2},
      {nullptr, "2", nullptr, 2},
      {nullptr, "2", "Xft.dpi:\t288\n", 2},      // GDK_SCALE before the resources
      {nullptr, "abc", hiDpi, 2},
      {nullptr, nullptr, hiDpi, 2},
      {nullptr, nullptr, "Xft.dpi:\t96\n", 1},
      {nullptr, nullptr, "Xft.dpi: 144", 2},     // 1.5 rounds up, no final newline
      {nullptr, nullptr, "Xft.dpi:\t130\n", 1},  // 1.35 rounds down
      {nullptr, nullptr, "Xft.dpi:\t288.0\n", 3},
      {nullptr, nullptr, "Xft.dpi:\t40\n", 1},   // at least 1
      {nullptr, nullptr, "Xft.dpi:\t2000\n", 4}, // at most 4
      {nullptr, nullptr, "Xft.dpi:\t-192\n", 1},
      {nullptr, nullptr, "Xft.dpi:\tlarge\n", 1},
      {nullptr, nullptr, "Xcursor.size:\t48\nMyXft.dpi:\t192\n", 1},  // another entry
      {nullptr, nullptr, "", 1},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(ChooseDisplayScale(c.chosen, c.gdk, c.resources), c.scale)
        << "override " << (c.chosen ? c.chosen : "(none)") << ", GDK_SCALE "
        << (c.gdk ? c.gdk : "(none)") << ", resources " << (c.resources ? c.resources : "(none)");
  }
}

}  // namespace

// The pointer's image enlarged pixel for pixel: each source pixel becomes a
// scale × scale square at the same place, at every scale, on every edge.
TEST(DisplayScaleTest, ThePointerIsEnlargedPixelForPixel) {
  uint8 bits[32] = {};
  bits[0] = 0x80;   // (0, 0): the top left corner
  bits[3] = 0x01;   // (15, 1): the right edge
  bits[30] = 0x81;  // (0, 15) and (7, 15): the bottom row
  for (int32 scale = 1; scale <= kMaxDisplayScale; scale++) {
    const std::vector<uint8> enlarged = EnlargedPointerBits(bits, scale);
    const int32 side = 16 * scale;
    ASSERT_EQ(static_cast<size_t>(side * side / 8), enlarged.size()) << "scale " << scale;
    for (int32 y = 0; y < side; y++) {
      for (int32 x = 0; x < side; x++) {
        const int32 sx = x / scale, sy = y / scale;
        const bool want = (bits[sy * 2 + sx / 8] & (0x80 >> (sx % 8))) != 0;
        const bool got = (enlarged[y * (side / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
        ASSERT_EQ(want, got) << "scale " << scale << " at (" << x << ", " << y << ")";
      }
    }
  }
}
