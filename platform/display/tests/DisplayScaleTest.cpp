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
