// The drawing scale chosen from the override, GDK_SCALE, the X resources'
// Xft.dpi and the density the screen reports, in that order, with unusable
// values passed over.
#include <gtest/gtest.h>

#include <limits>

#include "DisplayScale.h"

namespace {

struct ScaleCase {
  const char* chosen;
  const char* gdk;
  const char* resources;
  float screenDpi;
  int32 scale;
};

TEST(DisplayScaleTest, ChoosesFromTheFirstUsableSource) {
  const char* hiDpi = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
  const ScaleCase cases[] = {
      {nullptr, nullptr, nullptr, 0, 1},
      {"2", nullptr, nullptr, 0, 2},
      {"3", "2", hiDpi, 0, 3},                      // the override comes first
      {"1", "2", hiDpi, 0, 1},                      // also when it asks for 1
      {"0", "2", nullptr, 0, 2},                    // out of range: the next source
      {"5", nullptr, nullptr, 0, 1},
      {"2x", nullptr, nullptr, 0, 1},               // not a whole number
      {"", "2", nullptr, 0, 2},
      {" 2 ", nullptr, nullptr, 0, 2},
      {"1.5", nullptr, hiDpi, 0, 2},
      {nullptr, "2", nullptr, 0, 2},
      {nullptr, "2", "Xft.dpi:\t288\n", 0, 2},      // GDK_SCALE before the resources
      {nullptr, "abc", hiDpi, 0, 2},
      {nullptr, nullptr, hiDpi, 0, 2},
      {nullptr, nullptr, "Xft.dpi:\t96\n", 0, 1},
      {nullptr, nullptr, "Xft.dpi: 144", 0, 2},     // 1.5 rounds up, no final newline
      {nullptr, nullptr, "Xft.dpi:\t130\n", 0, 1},  // 1.35 rounds down
      {nullptr, nullptr, "Xft.dpi:\t288.0\n", 0, 3},
      {nullptr, nullptr, "Xft.dpi:\t40\n", 0, 1},   // at least 1
      {nullptr, nullptr, "Xft.dpi:\t2000\n", 0, 4}, // at most 4
      {nullptr, nullptr, "Xft.dpi:\t-192\n", 0, 1},
      {nullptr, nullptr, "Xft.dpi:\tlarge\n", 0, 1},
      {nullptr, nullptr, "Xcursor.size:\t48\nMyXft.dpi:\t192\n", 0, 1},  // another entry
      {nullptr, nullptr, "", 0, 1},
      // The screen's own report comes last, counted in whole multiples of
      // 96 dpi: a density the desktop did not ask for.
      {nullptr, nullptr, nullptr, 192.0f, 2},
      {nullptr, nullptr, nullptr, 282.0f, 2},   // a 15.6-inch screen of 3840 x 2160
      {nullptr, nullptr, nullptr, 166.0f, 1},   // a 13.3-inch one of 1920 x 1080
      {nullptr, nullptr, nullptr, 138.0f, 1},   // a 32-inch one of 3840 x 2160
      {nullptr, nullptr, nullptr, 92.0f, 1},
      {nullptr, nullptr, nullptr, 900.0f, 4},
      {nullptr, nullptr, "Xft.dpi:\t96\n", 192.0f, 1},  // the resources before it
      {nullptr, "1", nullptr, 288.0f, 1},
      {"3", nullptr, nullptr, 192.0f, 3},
      {nullptr, nullptr, "Xcursor.size:\t48\n", 288.0f, 3},  // resources without Xft.dpi
      {nullptr, nullptr, nullptr, -192.0f, 1},
      {nullptr, nullptr, nullptr, std::numeric_limits<float>::infinity(), 1},
      {nullptr, nullptr, nullptr, std::numeric_limits<float>::quiet_NaN(), 1},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(ChooseDisplayScale(c.chosen, c.gdk, c.resources, c.screenDpi), c.scale)
        << "override " << (c.chosen ? c.chosen : "(none)") << ", GDK_SCALE "
        << (c.gdk ? c.gdk : "(none)") << ", resources " << (c.resources ? c.resources : "(none)")
        << ", screen " << c.screenDpi << " dpi";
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
