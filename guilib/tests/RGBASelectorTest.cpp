// The channel selector: toggling cells by pressing, setting without sending,
// and the dimmed look of a disabled selector.
#include <gtest/gtest.h>

#include "ColourTestHelpers.h"
#include "OffscreenGadgetFixture.h"
#include "RGBASelector.h"

namespace {

class RGBASelectorTest : public OffscreenGadgetFixture {
protected:
  InvokeCounter<RGBASelector>* PlaceSelector()
  {
    return Place(new InvokeCounter<RGBASelector>(), QVRect<int32>(10, 10, 65, 29));
  }
  static std::vector<bool> Flags(RGBASelector* selector)
  {
    bool r, g, b, a;
    selector->GetRGBA(r, g, b, a);
    return {r, g, b, a};
  }
};

TEST_F(RGBASelectorTest, PressesToggleTheCellUnderThePointer)
{
  auto* selector = PlaceSelector();
  EXPECT_EQ(QVPoint<int32>(56, 20), selector->MinSize());
  // Strip x = press x - 12 (frame left 10 plus the 2-pixel frame).
  EXPECT_TRUE(selector->MouseDown(QVPoint<int32>(12 + 5, 15), 1, 1));
  EXPECT_EQ((std::vector<bool>{false, true, true, true}), Flags(selector));
  EXPECT_EQ(1, selector->fInvokes);
  EXPECT_TRUE(selector->MouseDown(QVPoint<int32>(12 + 30, 15), 1, 1));
  EXPECT_EQ((std::vector<bool>{false, true, false, true}), Flags(selector));
  // The frame's column right of the strip still belongs to the alpha cell;
  // the top frame row toggles nothing but still sends.
  EXPECT_TRUE(selector->MouseDown(QVPoint<int32>(12 + 52, 15), 1, 1));
  EXPECT_EQ((std::vector<bool>{false, true, false, false}), Flags(selector));
  EXPECT_TRUE(selector->MouseDown(QVPoint<int32>(12 + 5, 10), 1, 1));
  EXPECT_EQ((std::vector<bool>{false, true, false, false}), Flags(selector));
  EXPECT_EQ(4, selector->fInvokes);
}

TEST_F(RGBASelectorTest, SettingRepaintsWithoutSending)
{
  auto* selector = PlaceSelector();
  const uint32 checked = BitmapWord(selector->EnabledBitmap(), 3, 6);
  selector->SetRGBA(false, true, true, true);
  EXPECT_EQ(0xFFBF4040u, BitmapWord(selector->EnabledBitmap(), 3, 6));
  EXPECT_NE(checked, BitmapWord(selector->EnabledBitmap(), 3, 6));
  EXPECT_EQ(0, selector->fInvokes);
  // The dimmed copy: every pixel whose x + y is odd is light grey.
  EXPECT_EQ(0xCCCCCCCCu, BitmapWord(selector->DisabledBitmap(), 1, 0));
  EXPECT_EQ(BitmapWord(selector->EnabledBitmap(), 0, 0),
            BitmapWord(selector->DisabledBitmap(), 0, 0));
  selector->SetEnabled(false, false);
  EXPECT_FALSE(selector->MouseDown(QVPoint<int32>(17, 15), 1, 1));
  EXPECT_EQ(0, selector->fInvokes);
}

}  // namespace
