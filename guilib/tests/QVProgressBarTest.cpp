// The progress bars: values and ranges published and followed through the
// bound attribute, the text and its format, the filled part drawn for a
// value, and the edges: an empty range, values outside the range, formats
// from outside that must not reach the formatter.
#include <gtest/gtest.h>

#include <string>

#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVProgressBar.h"
#include "QVProgressBarSmall.h"

namespace {

class QVProgressBarTest : public OffscreenGadgetFixture {
protected:
  bool Filled(int x, int y) const { return Same(PenColor(QV_PEN_PAINT), Pixel(x, y)); }
  bool Empty(int x, int y) const { return Same(PenColor(QV_PEN_BG_LOW), Pixel(x, y)); }

  // The last column of row `y` painted with the bar's pen, or -1.
  int LastFilledColumn(int left, int right, int y) const
  {
    int last = -1;
    for (int x = left; x <= right; x++)
      if (Filled(x, y)) last = x;
    return last;
  }
};

TEST_F(QVProgressBarTest, HalfBarReadsTheValueAgainstTheMaximum)
{
  // Inner (11, 11)-(111, 30): span 100.
  auto* bar = Place(new QVProgressBar(nullptr, 0), QVRect<int32>(10, 10, 112, 31));
  bar->SetMinValue(50);
  bar->SetValue(75);
  char text[QVProgressBar::kTextSize];
  bar->StringHook(text, bar->Value(), sizeof text);
  EXPECT_STREQ("75.0%", text);
  Draw(bar);
  // f = (25 * 100 + 1) / 50: the bar's paint ends near the middle, its
  // 1-pixel edge included; the rest is the empty colour.
  const int last = LastFilledColumn(11, 111, 12);
  EXPECT_GE(last, 58);
  EXPECT_LE(last, 61);
  EXPECT_TRUE(Empty(100, 12));
  // Above the maximum the value stays and the bar stops at the frame.
  bar->SetValue(150);
  bar->StringHook(text, bar->Value(), sizeof text);
  EXPECT_STREQ("150.0%", text);
  Draw(bar);
  EXPECT_FALSE(Empty(110, 12));
  EXPECT_FALSE(Filled(112, 12));
  EXPECT_FALSE(Filled(113, 12));
}

TEST_F(QVProgressBarTest, AnEmptyRangeDrawsAnEmptyBar)
{
  for (int orientation : {0, 1}) {
    auto* text = Place(new QVProgressBar(nullptr, 0), QVRect<int32>(10, 10, 112, 60));
    auto* small = Place(new QVProgressBarSmall(nullptr, 0), QVRect<int32>(120, 10, 222, 60));
    for (QVControl* gadget : {static_cast<QVControl*>(text), static_cast<QVControl*>(small)})
      gadget->SetOrientation(orientation);
    text->SetMaxValue(0);
    text->SetValue(10);
    small->SetMaxValue(0);
    small->SetValue(10);
    Draw(text);
    Draw(small);
    EXPECT_EQ(-1, LastFilledColumn(11, 111, 59)) << orientation;
    EXPECT_EQ(-1, LastFilledColumn(121, 221, 59)) << orientation;
    EXPECT_TRUE(Empty(200, 58)) << orientation;
    fRoot->RemoveChild(text);
    fRoot->RemoveChild(small);
    delete text;
    delete small;
  }
}

TEST_F(QVProgressBarTest, BarsAtTheirMinimum)
{
  auto* small = Place(new QVProgressBarSmall(nullptr, 0), QVRect<int32>(10, 10, 112, 17));
  auto* tall = Place(new QVProgressBarSmall(nullptr, 0), QVRect<int32>(130, 10, 137, 60));
  tall->SetOrientation(1);
  auto* text = Place(new QVProgressBar(nullptr, 0), QVRect<int32>(10, 70, 112, 100));
  Draw(small);
  Draw(tall);
  Draw(text);
  // The small horizontal bar has no filled part, the vertical one keeps a
  // row at the bottom; the text bar's rounding fills a column.
  EXPECT_TRUE(Empty(11, 13));
  EXPECT_FALSE(Empty(133, 59));
  EXPECT_TRUE(Empty(133, 57));
  EXPECT_FALSE(Empty(11, 72));
  EXPECT_TRUE(Empty(14, 72));
}

TEST_F(QVProgressBarTest, ValuesRangesAndFormatsTravelThroughTheAttribute)
{
  QVProgressBar bar("progress", 0);
  QVProgressBarSmall small("progress", 0);
  EventLog peer("progress");
  bar.Update(10);
  bar.Update(5);
  EXPECT_EQ(15, small.Value());
  EXPECT_EQ(15, peer.DS_IntegerData());
  bar.SetValue(2.9f);
  EXPECT_EQ(2, peer.DS_IntegerData());
  EXPECT_FLOAT_EQ(2.9f, float(peer.DS_FloatData()));
  const size_t events = peer.fEvents.size();
  bar.SetValue(2.9f);
  EXPECT_EQ(events, peer.fEvents.size());

  bar.SetMaxValue(200);
  EXPECT_EQ(200, small.MaxValue());
  small.SetMinValue(20);
  EXPECT_EQ(20, bar.MinValue());

  peer.DS_SetStringData("%.0f percent %%");
  EXPECT_STREQ("%.0f percent %%", bar.Format());
  char text[QVProgressBar::kTextSize];
  bar.StringHook(text, 100, sizeof text);
  EXPECT_STREQ("50 percent %", text);
}

TEST_F(QVProgressBarTest, FormatsWithoutExactlyOneFloatingConversionAreRefused)
{
  QVProgressBar bar("format", 0);
  QVDataSubscriber peer("format", 0);
  const char* refused[] = {"%s",         "%n%f",   "%d%%",  "no conversion", "%f %f",
                           "%*f",        "%.1f%",  "%f%n",  "%",             "%lf%s"};
  for (const char* format : refused) {
    peer.DS_SetStringData(format);
    EXPECT_STREQ("%.1f%%", bar.Format()) << format;
  }
  const char* taken[] = {"%5.2e of it", "%%%g%%", "%-+#08.3f"};
  for (const char* format : taken) {
    peer.DS_SetStringData(format);
    EXPECT_STREQ(format, bar.Format());
  }
  // A long format is cut to 63 characters, and only kept if still sound.
  std::string tail(100, 'x');
  peer.DS_SetStringData(("%.1f" + tail).c_str());
  EXPECT_EQ(63u, std::string(bar.Format()).size());
  peer.DS_SetStringData((tail + "%.1f").c_str());
  EXPECT_STREQ(("%.1f" + std::string(59, 'x')).c_str(), bar.Format());

  // A text longer than the field is cut, never written past it.
  peer.DS_SetStringData((std::string(40, 'y') + "%40.1f").c_str());
  char text[QVProgressBar::kTextSize];
  bar.StringHook(text, 1, sizeof text);
  EXPECT_EQ(63u, std::string(text).size());
}

TEST_F(QVProgressBarTest, BarColourDerivesItsEdgesAndPaintsTheBar)
{
  auto* bar = Place(new QVProgressBarSmall(nullptr, 0), QVRect<int32>(10, 10, 112, 17));
  bar->SetBarColor(qv_color(100, 200, 50, 255));
  bar->SetValue(50);
  Draw(bar);
  rgb_color b = Pixel(30, 13);
  EXPECT_TRUE(Same(rgb_color{100, 200, 50, 255}, b)) << int(b.red) << "," << int(b.green) << "," << int(b.blue);
  rgb_color c = Pixel(11, 13);
  EXPECT_TRUE(Same(rgb_color{177, 227, 152, 255}, c)) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
  EXPECT_TRUE(Same(rgb_color{66, 133, 33, 255}, Pixel(30, 16)));
}

TEST_F(QVProgressBarTest, SizesComeFromTheFullText)
{
  auto* bar = Place(new QVProgressBar(nullptr, 0), QVRect<int32>(10, 10, 112, 31));
  const QVPoint<int32> text = bar->StringSize("100.0%", nullptr, nullptr, -1, 0, false);
  EXPECT_EQ(QVPoint<int32>(text.x + 16, text.y + 4), bar->MinSize());
  EXPECT_EQ(QVPoint<int32>(65536, text.y + 8), bar->MaxSize());
  bar->SetOrientation(1);
  EXPECT_EQ(QVPoint<int32>(text.x + 4, text.y + 16), bar->MinSize());
  QVProgressBarSmall small(nullptr, 0);
  EXPECT_EQ(QVPoint<int32>(16, 8), small.MinSize());
  EXPECT_EQ(QVPoint<int32>(65536, 8), small.MaxSize());
  EXPECT_STREQ("ProgressBar", small.GadgetType());
}

}  // namespace
