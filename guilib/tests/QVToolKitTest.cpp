// The drawing context: pens and explicit colours drawn into an off-screen
// container view, backgrounds taken from the parent, pattern continuity
// across gadgets, the clip stack and the lock.
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "Region.h"
#include "TgaImage.h"

namespace {

// The colour an untouched pixel has in these tests; comparing against it proves that a drawing
// call left a pixel alone.
const rgb_color kToolKitWhite = {255, 255, 255, 255};

// Adds nothing to the fixture; it exists so that these tests get their own suite name.
class QVToolKitTest : public DrawingFixture {};

TEST_F(QVToolKitTest, LockNeedsATreeAndPushesTheGadgetClip)
{
  QVControl loose("loose", 0);
  EXPECT_FALSE(loose.Lock());  // not in a tree, not redirected

  QVControl* gadget = AddGadget(QVRect<int32>(5, 5, 14, 14));
  ASSERT_TRUE(gadget->Lock());
  // Each successful Lock leaves one more region on the container's clip stack and each Unlock
  // takes one off, so the calls must be paired. The counts run 1, 2 and finally 0.
  EXPECT_EQ(1, fContainer->ClipStack()->CountItems());
  ASSERT_TRUE(gadget->Lock());  // nested: one region each
  EXPECT_EQ(2, fContainer->ClipStack()->CountItems());
  gadget->Unlock();
  gadget->SetHighColor(255, 0, 0, 255);
  // The fill is deliberately larger than the gadget, so only the clip can hold it back. Rectangles
  // include their right and bottom edges: with the frame 5..14, pixel 14 is painted and pixel 15
  // is not.
  gadget->FillRect(QVRect<int32>(0, 0, 39, 29));
  gadget->Unlock();
  EXPECT_EQ(0, fContainer->ClipStack()->CountItems());

  // Only the gadget's own clip rectangle took the fill.
  EXPECT_TRUE(Same(kToolKitWhite, Pixel(4, 4)));
  EXPECT_TRUE(Same((rgb_color{255, 0, 0, 255}), Pixel(5, 5)));
  EXPECT_TRUE(Same((rgb_color{255, 0, 0, 255}), Pixel(14, 14)));
  EXPECT_TRUE(Same(kToolKitWhite, Pixel(15, 15)));
}

TEST_F(QVToolKitTest, PenNoneDrawsNothingButLines)
{
  QVControl* gadget = AddGadget(QVRect<int32>(0, 0, 39, 29));
  ASSERT_TRUE(gadget->Lock());
  gadget->SetHighColor(0, 0, 255, 255);
  // The pen has to be set after the colour, because setting an explicit colour replaces the pen
  // and would make the calls below draw.
  gadget->SetHighPen(QV_PEN_NONE);
  EXPECT_EQ(QV_PEN_NONE, gadget->HighPen());
  const QVRect<int32> all(0, 0, 39, 29);
  gadget->FillRect(all);
  gadget->StrokeRect(all);
  gadget->StrokeLine(all);
  gadget->FillEllipse(all);
  gadget->StrokeEllipse(all);
  gadget->FillArc(all, 0, 360);
  gadget->FillTriangle(QVPoint<int32>(0, 0), QVPoint<int32>(39, 0), QVPoint<int32>(0, 29));
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) ASSERT_TRUE(Same(kToolKitWhite, Pixel(x, y))) << x << "," << y;

  // HLine and VLine draw whatever the pen, in the view's current colour.
  rgb_color none = PenColor(QV_PEN_NONE);
  // The arguments are x1, y, x2 here and x, y1, y2 for VLine, with both ends included: pixels 2 to
  // 6 of row 3 are drawn and pixel 7 stays white.
  gadget->HLine(2, 3, 6);
  gadget->VLine(10, 1, 4);
  gadget->Unlock();
  EXPECT_TRUE(Same(none, Pixel(2, 3)));
  EXPECT_TRUE(Same(none, Pixel(6, 3)));
  EXPECT_TRUE(Same(kToolKitWhite, Pixel(7, 3)));
  EXPECT_TRUE(Same(none, Pixel(10, 1)));
  EXPECT_TRUE(Same(none, Pixel(10, 4)));
}

TEST_F(QVToolKitTest, PensAndExplicitColours)
{
  QVControl* gadget = AddGadget(QVRect<int32>(0, 0, 39, 29));
  ASSERT_TRUE(gadget->Lock());
  gadget->SetHighPen(QV_PEN_MARK);
  gadget->FillRect(QVRect<int32>(0, 0, 3, 3));
  gadget->SetHighColor(qv_color(10, 20, 30, 255));
  // A pen of -1 means that an explicit colour has taken the pen's place.
  EXPECT_EQ(-1, gadget->HighPen());
  EXPECT_EQ(30, gadget->HighColor().B());
  gadget->SetLowColor(qv_color(200, 210, 220, 255));
  EXPECT_EQ(-1, gadget->LowPen());
  // Pattern 1 alternates the high and low colours.
  gadget->FillRect(QVRect<int32>(10, 0, 13, 3), QVPoint<int32>(-1, -1),
                   QVRect<int32>(0, 0, 0, 0), 1);
  gadget->Unlock();

  EXPECT_TRUE(Same(PenColor(QV_PEN_MARK), Pixel(0, 0)));
  EXPECT_TRUE(Same(PenColor(QV_PEN_MARK), Pixel(3, 3)));
  const rgb_color high = {10, 20, 30, 255}, low = {200, 210, 220, 255};
  // The filled block is 4 x 4, so an even alternation gives 8 pixels of each colour. The counts
  // alone would also accept stripes, which is why the neighbours to the right and below are
  // compared as well.
  int highs = 0, lows = 0;
  for (int y = 0; y < 4; y++)
    for (int x = 10; x < 14; x++) {
      highs += Same(high, Pixel(x, y));
      lows += Same(low, Pixel(x, y));
    }
  EXPECT_EQ(8, highs);
  EXPECT_EQ(8, lows);
  EXPECT_FALSE(Same(Pixel(10, 0), Pixel(11, 0)));
  EXPECT_FALSE(Same(Pixel(10, 0), Pixel(10, 1)));
}

TEST_F(QVToolKitTest, BackgroundFromParent)
{
  QVControl* parent = AddGadget(QVRect<int32>(0, 0, 19, 19));
  QVControl* child = AddGadget(QVRect<int32>(2, 2, 9, 9), parent);
  // A new gadget starts at -2, which stands for a background not yet resolved.
  EXPECT_EQ(-2, child->BackgroundPen());

  // A parent that is itself unresolved or has no pen gives the child pen 0; a real pen is taken
  // over as it is.
  struct Case {
    qv_pen parentPen;
    qv_pen expected;
  } cases[] = {{-2, 0}, {QV_PEN_NONE, 0}, {QV_PEN_BG_LIST, QV_PEN_BG_LIST}, {0, 0}};
  for (const Case& c : cases) {
    parent->SetBackgroundPen(c.parentPen);
    // Puts the child back to unresolved, so that a pass cannot succeed on the pen left by the one
    // before.
    child->SetBackgroundPen(-2);
    child->SetBackgroundFromParent();
    EXPECT_EQ(c.expected, child->BackgroundPen()) << c.parentPen;
  }

  // With an explicit colour on the parent, the child must take both the -1 marker and the colour
  // itself.
  parent->SetBackgroundColor(qv_color(9, 8, 7, 255));
  child->SetBackgroundFromParent();
  EXPECT_EQ(-1, child->BackgroundPen());
  EXPECT_EQ(9, child->BackgroundColor().R());

  // RenderSetup resolves a pending background once.
  QVControl* other = AddGadget(QVRect<int32>(12, 12, 15, 15), parent);
  other->RenderSetup(false);
  EXPECT_EQ(-1, other->BackgroundPen());
  // A gadget without a parent takes pen 0.
  QVControl loose("loose", 0);
  loose.SetBackgroundFromParent();
  EXPECT_EQ(0, loose.BackgroundPen());
}

TEST_F(QVToolKitTest, ClipStackOperations)
{
  QVControl* gadget = AddGadget(QVRect<int32>(0, 0, 39, 29));
  QVList<BRegion*>* stack = fContainer->ClipStack();
  // Locks the bitmap rather than the gadget, since the gadget's Lock would push a region and the
  // stack has to start out empty.
  ASSERT_TRUE(fBitmap->Lock());
  // Empty stack: pop deletes nothing, include changes nothing, a non-fresh
  // push starts a fresh region.
  gadget->ClipPop();
  gadget->ClipInclude(QVRect<int32>(0, 0, 1, 1));
  EXPECT_EQ(0, stack->CountItems());
  gadget->ClipPush(false);
  ASSERT_EQ(1, stack->CountItems());
  // (39, 29) is the last pixel of the gadget, so the fresh region reaches its far corner.
  EXPECT_TRUE(stack->ItemAt(0)->Contains(39, 29));

  // Push a copy, narrow it, cut a hole, draw through it.
  gadget->ClipPush(false);
  gadget->ClipInclude(QVRect<int32>(5, 5, 14, 14));
  gadget->ClipExclude(QVRect<int32>(8, 8, 9, 9));
  // Called after both edits and before the fill, which is expected to see 5..14 without the hole
  // 8..9: (9, 9) stays white while (10, 9) turns green.
  gadget->ClipUpdate();
  gadget->SetHighColor(0, 255, 0, 255);
  gadget->FillRect(QVRect<int32>(0, 0, 39, 29));
  gadget->ClipPop();
  EXPECT_EQ(1, stack->CountItems());
  EXPECT_TRUE(stack->ItemAt(0)->Contains(39, 29));  // the copy left the first alone
  // This pixel lies outside the narrowed region, and no ClipUpdate follows the pop, so it turns
  // green only if ClipPop itself puts the earlier region back in force.
  gadget->FillRect(QVRect<int32>(30, 20, 30, 20));  // the first region is in force again
  gadget->ClipPop();
  EXPECT_EQ(0, stack->CountItems());
  fBitmap->Unlock();

  const rgb_color green = {0, 255, 0, 255};
  EXPECT_TRUE(Same(kToolKitWhite, Pixel(4, 5)));
  EXPECT_TRUE(Same(green, Pixel(5, 5)));
  EXPECT_TRUE(Same(green, Pixel(14, 14)));
  EXPECT_TRUE(Same(kToolKitWhite, Pixel(8, 8)));
  EXPECT_TRUE(Same(kToolKitWhite, Pixel(9, 9)));
  EXPECT_TRUE(Same(green, Pixel(10, 9)));
  EXPECT_TRUE(Same(kToolKitWhite, Pixel(15, 14)));
  EXPECT_TRUE(Same(green, Pixel(30, 20)));
}

TEST_F(QVToolKitTest, RubberBandDrawnTwiceRestores)
{
  QVControl* gadget = AddGadget(QVRect<int32>(0, 0, 39, 29));
  gadget->DrawRubberBand(QVRect<int32>(2, 2, 20, 15), QVRect<int32>(0, 0, 39, 29));
  // The top edge runs from x = 2 to 20, which is 19 pixels. A solid line would change all of them,
  // a dotted one only some.
  int changed = 0;
  for (int x = 2; x <= 20; x++) changed += !Same(kToolKitWhite, Pixel(x, 2));
  EXPECT_GT(changed, 5);
  EXPECT_LT(changed, 19);  // dotted
  // The same band again must undo the first one; the whole canvas is compared, so stray pixels off
  // the outline would show too.
  gadget->DrawRubberBand(QVRect<int32>(2, 2, 20, 15), QVRect<int32>(0, 0, 39, 29));
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) ASSERT_TRUE(Same(kToolKitWhite, Pixel(x, y))) << x << "," << y;
  EXPECT_EQ(0, fContainer->ClipStack()->CountItems());
}

TEST_F(QVToolKitTest, CoordinatesAndMisc)
{
  QVControl* gadget = AddGadget(QVRect<int32>(10, 5, 19, 14));
  // The result is relative to the gadget's top left corner at (10, 5): 12 - 10 = 2 and 7 - 5 = 2.
  QVPoint<int32> p = gadget->ConvertToContainer(QVPoint<int32>(12, 7));
  EXPECT_EQ(2, p.x);
  EXPECT_EQ(2, p.y);
  // 77 is a marker: the call must accept a null position and leave the buttons unwritten here.
  uint32 buttons = 77;
  gadget->GetMouse(nullptr, &buttons);
  EXPECT_EQ(77u, buttons);
  // The qualified name bypasses virtual dispatch, so this reaches the base class version even if a
  // subclass overrides it.
  EXPECT_STREQ("ThisWillCrash", gadget->QVToolKit::GadgetType());
}

// The pattern of pen 0 is an 8 x 8 image whose pixel (x, y) is (x*30, y*30, 7).
class QVToolKitPatternTest : public DrawingFixture {
protected:
  // Both files are written before the base class version runs.
  void MakeSettings() override
  {
    // Packs red, green and blue into one number: pixel (2, 1) is 60, 30, 7, or 0x3C1E07. The
    // largest channel value is 7 * 30 = 210, so none spills into its neighbour.
    WriteFile("/boot/home/config/settings/pattern.tga",
              MakeTga24(8, 8, [](int x, int y) { return uint32_t(x * 30) << 16 | y * 30 << 8 | 7; }));
    WriteFile("/boot/home/config/settings/Tessaline_settings",
              "QV_PEN_BG_LOW_BMP = /boot/home/config/settings/pattern.tga\n");
    DrawingFixture::MakeSettings();
  }
  static rgb_color PatternAt(int x, int y)
  {
    // The texture repeats every 8 pixels from the container's origin: (23, 25) maps to texel (7,
    // 1), giving 210, 30, 7.
    return rgb_color{uint8(x % 8 * 30), uint8(y % 8 * 30), 7, 255};
  }
};

TEST_F(QVToolKitPatternTest, PatternRunsOnAcrossGadgets)
{
  // Stops here if the image did not load, as the pixel checks below would then fail without
  // showing why.
  ASSERT_NE(nullptr, qv_preferences->Pattern(QV_PEN_BG_LOW));
  QVControl* left = AddGadget(QVRect<int32>(0, 0, 12, 9));
  // The left gadget is 13 pixels wide, not a multiple of 8, so the seam falls inside a tile. Pixel
  // (13, 0) must show texture column 5 with red 150; a texture restarted at the gadget's edge
  // would give red 0.
  QVControl* right = AddGadget(QVRect<int32>(13, 0, 26, 9));
  for (QVControl* g : {left, right}) {
    ASSERT_TRUE(g->Lock());
    g->SetHighPen(QV_PEN_BG_LOW);
    g->FillRect(g->Frame());
    g->Unlock();
  }
  for (int y = 0; y <= 9; y++)
    for (int x = 0; x <= 26; x++)
      ASSERT_TRUE(Same(PatternAt(x, y), Pixel(x, y))) << x << "," << y;

  // An offset of (3, 0) starts the texture 3 pixels further left.
  QVControl* bottom = AddGadget(QVRect<int32>(0, 15, 39, 29));
  ASSERT_TRUE(bottom->Lock());
  bottom->SetHighPen(QV_PEN_BG_LOW);
  bottom->FillRect(QVRect<int32>(0, 20, 20, 25), QVPoint<int32>(3, 0), QVRect<int32>(0, 0, 0, 0));
  // An explicit colour never tiles.
  bottom->SetHighColor(1, 2, 3, 255);
  bottom->FillRect(QVRect<int32>(30, 20, 35, 25));
  bottom->Unlock();
  // With the offset, pixel (0, 20) shows texel (3, 4), which is 90, 120, 7; the vertical position
  // is unchanged.
  EXPECT_TRUE(Same(PatternAt(3, 20), Pixel(0, 20)));
  EXPECT_TRUE(Same(PatternAt(20 + 3, 25), Pixel(20, 25)));
  EXPECT_TRUE(Same((rgb_color{1, 2, 3, 255}), Pixel(33, 22)));
}

}  // namespace
