// Views attached to a bitmap: drawing modes, inclusive rectangles, pattern
// alignment, clipping, text and every primitive, read back from the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "DrawingTarget.h"
#include "Polygon.h"
#include "Region.h"
#include "View.h"

namespace {

// Exercises BView drawing by rendering into an off-screen 32-bit bitmap and comparing the bytes in
// its memory with expected colours. The fixture builds a 40 x 30 bitmap with one view filling it,
// locks it and paints it white, so a test body draws through `view` and reads back with `Pixel` or
// `CountColor`. The bitmap owns its attached view, and that ownership decides what a test has to
// reattach or delete. Tests of rotated and sheared text use a larger bitmap of their own and
// compare the bounding box of the dark pixels, because exact glyph shapes depend on the font.
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kRed = {255, 0, 0, 255};

bool Same(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

::testing::AssertionResult IsColor(rgb_color actual, rgb_color expected) {
  if (Same(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue) << ","
         << int(actual.alpha) << ") instead of (" << int(expected.red) << ","
         << int(expected.green) << "," << int(expected.blue) << "," << int(expected.alpha) << ")";
}

// Records the hook calls it receives. Its Draw paints only its own (0, 0), so one black pixel in
// the bitmap shows both that Draw ran and where the child's coordinate system lies.
class CountingView : public BView {
public:
  explicit CountingView(BRect frame) : BView(frame, "counting", B_FOLLOW_ALL, B_WILL_DRAW) {}
  void AttachedToWindow() override { attached++; }
  void DetachedFromWindow() override { detached++; }
  void Draw(BRect update) override {
    draws++;
    lastUpdate = update;
    FillRect(BRect(0, 0, 0, 0));
  }
  int attached = 0, detached = 0, draws = 0;
  BRect lastUpdate;
};

class ViewDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    // BRect edges are inclusive, so 0..39 by 0..29 is 40 x 30 pixels, the size that the loops and
    // totals below have written into them. The last argument lets the bitmap accept child views.
    bitmap = std::make_unique<BBitmap>(BRect(0, 0, 39, 29), B_RGB32, true);
    ASSERT_EQ(bitmap->InitCheck(), B_OK);
    view = new BView(bitmap->Bounds(), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
    bitmap->AddChild(view);
    ASSERT_EQ(bitmap->CountChildren(), 1);
    // The lock is held for the whole test body and released in TearDown, so tests can call the
    // view's drawing methods directly.
    bitmap->Lock();
    Clear(kWhite);
  }
  void TearDown() override {
    bitmap->Unlock();
    bitmap.reset();  // deletes the view
  }

  // Fills the canvas without disturbing the test's own settings: the colour and mode are changed
  // inside a pushed state and return on PopState. Copy mode matters, since it also writes a
  // transparent colour literally instead of skipping or blending it. The fill still obeys any
  // clipping in force.
  void Clear(rgb_color c) {
    view->PushState();
    view->SetHighColor(c);
    view->SetDrawingMode(B_OP_COPY);
    view->FillRect(view->Bounds());
    view->PopState();
  }
  // B_RGB32 stores blue, green, red, alpha in that byte order, hence the reversed indices. Rows
  // are stepped by BytesPerRow. There is no range check: x must lie in 0..39 and y in 0..29.
  rgb_color Pixel(int x, int y) const {
    const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
    return rgb_color{p[2], p[1], p[0], p[3]};
  }
  // Counts exact matches on all four channels, so a pixel of the right colour with a different
  // alpha is not counted.
  int CountColor(rgb_color c) const {
    int n = 0;
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) n += Same(Pixel(x, y), c);
    return n;
  }

  std::unique_ptr<BBitmap> bitmap;
  BView* view = nullptr;
};

}  // namespace

TEST_F(ViewDrawTest, RectanglesAreInclusive) {
  view->SetHighColor(kBlack);
  view->FillRect(BRect(2, 3, 4, 5));
  // Both edges are included: columns 2..4 and rows 3..5 make 3 x 3 pixels.
  EXPECT_EQ(CountColor(kBlack), 9);
  EXPECT_TRUE(IsColor(Pixel(2, 3), kBlack));
  EXPECT_TRUE(IsColor(Pixel(4, 5), kBlack));
  EXPECT_TRUE(IsColor(Pixel(5, 5), kWhite));
  EXPECT_TRUE(IsColor(Pixel(1, 3), kWhite));

  Clear(kWhite);
  view->StrokeRect(BRect(0, 0, 9, 9));
  // Four sides of 10 pixels share their 4 corners: 4 * 10 - 4 = 36.
  EXPECT_EQ(CountColor(kBlack), 36);  // the 10 x 10 outline
  EXPECT_TRUE(IsColor(Pixel(9, 9), kBlack));
  EXPECT_TRUE(IsColor(Pixel(1, 1), kWhite));
}

TEST_F(ViewDrawTest, DrawingModeTruthTable) {
  const rgb_color dst = {100, 150, 200, 255};
  const rgb_color high = {50, 100, 250, 255};
  const rgb_color low = {10, 20, 30, 255};
  // One row per mode and pattern bit. Results are per channel: add gives 100 + 50 = 150 for red
  // and caps 200 + 250 at 255 for blue; subtract stops 200 - 250 at 0; blend averages, (100 + 50)
  // / 2 = 75; invert is 255 - 100 = 155 and ignores the high colour. Min and max instead pick one
  // whole colour.
  struct Case {
    drawing_mode mode;
    bool highBit;  // the pattern bit under the pixel
    rgb_color expected;
  } cases[] = {
      {B_OP_COPY, true, high},
      {B_OP_COPY, false, low},
      {B_OP_OVER, true, high},
      {B_OP_OVER, false, dst},
      {B_OP_ERASE, true, low},
      {B_OP_ERASE, false, dst},
      {B_OP_INVERT, true, {155, 105, 55, 255}},
      {B_OP_INVERT, false, dst},
      {B_OP_ADD, true, {150, 250, 255, 255}},
      {B_OP_ADD, false, {110, 170, 230, 255}},
      {B_OP_SUBTRACT, true, {50, 50, 0, 255}},
      {B_OP_SUBTRACT, false, {90, 130, 170, 255}},
      {B_OP_BLEND, true, {75, 125, 225, 255}},
      {B_OP_BLEND, false, {55, 85, 115, 255}},
      {B_OP_MIN, true, high},  // the darker by luminance
      {B_OP_MIN, false, low},
      {B_OP_MAX, true, dst},
      {B_OP_MAX, false, dst},
      {B_OP_SELECT, true, dst},  // neither high nor low there: unchanged
      {B_OP_ALPHA, true, high},  // opaque source
  };
  for (const Case& c : cases) {
    Clear(dst);
    view->SetHighColor(high);
    view->SetLowColor(low);
    view->SetDrawingMode(c.mode);
    // The solid patterns fix the bit under the pixel: B_SOLID_HIGH sets it and selects the high
    // colour, B_SOLID_LOW clears it and selects the low one.
    view->FillRect(BRect(0, 0, 0, 0), c.highBit ? B_SOLID_HIGH : B_SOLID_LOW);
    EXPECT_TRUE(IsColor(Pixel(0, 0), c.expected)) << "mode " << c.mode << " high " << c.highBit;
    // The neighbour must keep the destination colour, which shows that a rectangle from 0 to 0
    // covers one pixel.
    EXPECT_TRUE(IsColor(Pixel(1, 0), dst)) << "mode " << c.mode;
    view->SetDrawingMode(B_OP_COPY);
  }

  // Select swaps the high and low colours and leaves others alone.
  Clear(high);
  // The high and low colours are still those of the last table row, since Clear restores the state
  // it changes. The first fill finds high and writes low; the second finds low and writes high
  // again.
  view->SetDrawingMode(B_OP_SELECT);
  view->FillRect(BRect(0, 0, 0, 0));
  EXPECT_TRUE(IsColor(Pixel(0, 0), low));
  view->FillRect(BRect(0, 0, 0, 0));
  EXPECT_TRUE(IsColor(Pixel(0, 0), high));
}

TEST_F(ViewDrawTest, AlphaModes) {
  const rgb_color dst = {100, 150, 200, 255};
  Clear(dst);
  view->SetDrawingMode(B_OP_ALPHA);
  view->SetHighColor(50, 100, 250, 128);
  view->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
  view->FillRect(BRect(0, 0, 0, 0));
  // Overlay with alpha 128 moves each channel by 128/255 of the difference: red 100 - 50 * 0.502 =
  // 74.9, rounded to 75, and blue 200 + 50 * 0.502 = 225.1, rounded to 225. The destination stays
  // opaque.
  EXPECT_TRUE(IsColor(Pixel(0, 0), rgb_color{75, 125, 225, 255}));

  // Constant alpha takes the high colour's alpha for the low colour too.
  view->SetLowColor(0, 0, 0, 0);
  view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
  view->FillRect(BRect(1, 0, 1, 0), B_SOLID_LOW);
  // The low colour's own alpha is 0 and would have left the pixel unchanged. With the high
  // colour's 128, black takes about half: 100 * 127/255 = 49.8, rounded to 50.
  EXPECT_TRUE(IsColor(Pixel(1, 0), rgb_color{50, 75, 100, 255}));

  // Composite onto a transparent target keeps the source's colour and alpha.
  Clear(rgb_color{0, 0, 0, 0});
  view->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_COMPOSITE);
  view->SetHighColor(50, 100, 250, 128);
  view->FillRect(BRect(0, 0, 0, 0));
  EXPECT_TRUE(IsColor(Pixel(0, 0), rgb_color{50, 100, 250, 128}));
}

TEST_F(ViewDrawTest, PatternsAlignToTheViewOrigin) {
  BView* child = new BView(BRect(3, 2, 12, 11), "child", B_FOLLOW_NONE, 0);
  // From here on the parent owns the child, so the test does not delete it. Child coordinates are
  // offset by (3, 2) in the bitmap.
  view->AddChild(child);
  child->SetHighColor(kBlack);
  child->SetLowColor(kWhite);
  child->FillRect(child->Bounds(), B_MIXED_COLORS);
  // The child's (0, 0) is the pattern's top-left bit, which is set.
  EXPECT_TRUE(IsColor(Pixel(3, 2), kBlack));
  // Child pixel (1, 0) falls on a clear bit of the checkerboard and takes the low colour; the next
  // row is shifted by one, so (0, 1) is clear and (1, 1) is set.
  EXPECT_TRUE(IsColor(Pixel(4, 2), kWhite));
  EXPECT_TRUE(IsColor(Pixel(3, 3), kWhite));
  EXPECT_TRUE(IsColor(Pixel(4, 3), kBlack));
  // Drawing beyond the child's bounds is clipped to it.
  EXPECT_TRUE(IsColor(Pixel(13, 2), kWhite));

  // Moving the origin moves the pattern with it.
  child->SetOrigin(1, 0);
  // With the origin at (1, 0), drawing x = 0 lands on bitmap column 4 and x = -1 on column 3. The
  // two pixels therefore swap colours compared with the first fill, and the negative coordinate
  // must wrap to the pattern's last column, which is clear in row 0.
  child->FillRect(BRect(-1, 0, 5, 5), B_MIXED_COLORS);
  EXPECT_TRUE(IsColor(Pixel(4, 2), kBlack));
  EXPECT_TRUE(IsColor(Pixel(3, 2), kWhite));
}

TEST_F(ViewDrawTest, ClippingRegionsStack) {
  BRegion region(BRect(0, 0, 4, 4));
  region.Include(BRect(10, 10, 14, 14));
  view->ConstrainClippingRegion(&region);
  view->SetHighColor(kBlack);
  view->FillRect(view->Bounds());
  // Two separate 5 x 5 squares, 25 + 25.
  EXPECT_EQ(CountColor(kBlack), 50);

  view->PushState();
  BRegion inner(BRect(3, 3, 11, 11));
  // A region set after PushState is intersected with the outer one and does not replace it.
  // Columns and rows 3..11 meet the squares only at 3..4 and 10..11, giving 4 + 4 pixels.
  view->ConstrainClippingRegion(&inner);
  view->SetHighColor(kRed);
  view->FillRect(view->Bounds());
  EXPECT_EQ(CountColor(kRed), 8);  // (3..4)^2 and (10..11)^2
  view->PopState();

  // A null region lifts the constraint. The pixels filled next lie outside both squares, so they
  // would stay white if the old region were still active.
  view->ConstrainClippingRegion(nullptr);
  view->SetHighColor(kBlack);
  view->FillRect(BRect(20, 20, 21, 21));
  EXPECT_TRUE(IsColor(Pixel(21, 21), kBlack));
}

TEST_F(ViewDrawTest, StringsDrawAndMoveThePen) {
  BFont font;
  font.SetSize(14.0f);
  font.SetFlags(B_DISABLE_ANTIALIASING);
  view->SetFont(&font);
  view->SetHighColor(kBlack);
  // The pen position is the left end of the baseline, so the glyphs of "Hi" stand on it and occupy
  // rows up to 16.
  view->MovePenTo(2, 16);
  view->DrawString("Hi");
  float width = view->StringWidth("Hi");
  EXPECT_GT(width, 5.0f);
  // The pen advances by exactly the width that StringWidth reports, so strings drawn one after
  // another line up.
  EXPECT_FLOAT_EQ(view->PenLocation().x, 2 + width);
  EXPECT_FLOAT_EQ(view->PenLocation().y, 16);
  int black = CountColor(kBlack);
  EXPECT_GT(black, 10);
  // Without anti-aliasing only the two colours appear.
  EXPECT_EQ(black + CountColor(kWhite), 40 * 30);
  // Nothing lies below the baseline or right of the text.
  for (int y = 17; y < 30; y++)
    for (int x = 0; x < 40; x++) ASSERT_TRUE(IsColor(Pixel(x, y), kWhite)) << x << "," << y;

  // Anti-aliased text has grey edges.
  Clear(kWhite);
  font.SetFlags(0);
  view->SetFont(&font);
  view->SetDrawingMode(B_OP_OVER);
  view->DrawString("Hi", BPoint(2, 16));
  // Pixels that are neither pure black nor pure white are the blended edges, which makes the two
  // counts fall short of the total.
  EXPECT_LT(CountColor(kBlack) + CountColor(kWhite), 40 * 30);
}

TEST_F(ViewDrawTest, EveryPrimitive) {
  view->SetHighColor(kBlack);

  view->StrokeLine(BPoint(1, 1), BPoint(8, 1));
  // Both end points are painted, so columns 1..8 give 8 pixels.
  EXPECT_EQ(CountColor(kBlack), 8);
  EXPECT_EQ(view->PenLocation(), BPoint(8, 1));
  // The one-point form starts at the pen, which the previous line left at (8, 1), and so draws
  // down column 8.
  view->StrokeLine(BPoint(8, 4));
  EXPECT_TRUE(IsColor(Pixel(8, 4), kBlack));

  Clear(kWhite);
  // The rectangle 0..8 puts the centre at (4, 4). The ellipse touches the middle of each side but
  // leaves the corners empty.
  view->FillEllipse(BRect(0, 0, 8, 8));
  EXPECT_TRUE(IsColor(Pixel(4, 4), kBlack));
  EXPECT_TRUE(IsColor(Pixel(0, 4), kBlack));
  EXPECT_TRUE(IsColor(Pixel(8, 4), kBlack));
  EXPECT_TRUE(IsColor(Pixel(0, 0), kWhite));
  EXPECT_TRUE(IsColor(Pixel(9, 4), kWhite));

  Clear(kWhite);
  view->StrokeEllipse(BPoint(10, 10), 6, 6);
  EXPECT_TRUE(IsColor(Pixel(10, 10), kWhite));
  EXPECT_TRUE(IsColor(Pixel(4, 10), kBlack));
  EXPECT_TRUE(IsColor(Pixel(16, 10), kBlack));
  EXPECT_TRUE(IsColor(Pixel(10, 4), kBlack));

  Clear(kWhite);
  // Angles are in degrees counter-clockwise from the right, given as start and span. The circle's
  // centre is (10, 10), so each sampled pixel lies inside a different quarter.
  view->FillArc(BRect(0, 0, 20, 20), 0, 90);  // the upper right quarter
  EXPECT_TRUE(IsColor(Pixel(15, 5), kBlack));
  EXPECT_TRUE(IsColor(Pixel(5, 15), kWhite));
  EXPECT_TRUE(IsColor(Pixel(5, 5), kWhite));
  EXPECT_TRUE(IsColor(Pixel(15, 15), kWhite));

  Clear(kWhite);
  view->StrokeArc(BRect(0, 0, 20, 20), 180, 90);  // the lower left quarter
  // From 180 degrees, a span of 90 runs from the leftmost point (0, 10) to the lowest point (10,
  // 20), because y grows downwards.
  EXPECT_TRUE(IsColor(Pixel(0, 10), kBlack));
  EXPECT_TRUE(IsColor(Pixel(10, 20), kBlack));
  EXPECT_TRUE(IsColor(Pixel(20, 10), kWhite));

  Clear(kWhite);
  view->FillRoundRect(BRect(0, 0, 19, 19), 5, 5);
  EXPECT_TRUE(IsColor(Pixel(0, 0), kWhite));
  EXPECT_TRUE(IsColor(Pixel(10, 0), kBlack));
  EXPECT_TRUE(IsColor(Pixel(0, 10), kBlack));
  EXPECT_TRUE(IsColor(Pixel(19, 19), kWhite));
  view->StrokeRoundRect(BRect(21, 0, 39, 19), 4, 4);
  EXPECT_TRUE(IsColor(Pixel(30, 0), kBlack));
  EXPECT_TRUE(IsColor(Pixel(30, 10), kWhite));

  Clear(kWhite);
  view->FillTriangle(BPoint(0, 0), BPoint(10, 0), BPoint(0, 10));
  EXPECT_TRUE(IsColor(Pixel(0, 0), kBlack));
  EXPECT_TRUE(IsColor(Pixel(10, 0), kBlack));
  EXPECT_TRUE(IsColor(Pixel(0, 10), kBlack));
  EXPECT_TRUE(IsColor(Pixel(2, 2), kBlack));
  // The slanted edge is x + y = 10: (2, 2) lies inside it, while (8, 8) has the sum 16 and lies
  // outside.
  EXPECT_TRUE(IsColor(Pixel(8, 8), kWhite));
  view->StrokeTriangle(BPoint(20, 0), BPoint(30, 0), BPoint(20, 10));
  EXPECT_TRUE(IsColor(Pixel(25, 0), kBlack));
  EXPECT_TRUE(IsColor(Pixel(22, 2), kWhite));

  Clear(kWhite);
  const BPoint points[4] = {BPoint(2, 2), BPoint(12, 2), BPoint(12, 12), BPoint(2, 12)};
  BPolygon polygon(points, 4);
  EXPECT_EQ(polygon.Frame(), BRect(2, 2, 12, 12));
  view->FillPolygon(&polygon);
  // Columns and rows 2..12 are 11 x 11 pixels; the polygon includes its right and bottom edges as
  // a rectangle does.
  EXPECT_EQ(CountColor(kBlack), 121);  // the same pixels as FillRect(2, 2, 12, 12)
  Clear(kWhite);
  // With closing turned off, the segment from the last point (2, 12) back to the first (2, 2) is
  // not drawn.
  view->StrokePolygon(&polygon, false);  // open: no left edge
  EXPECT_TRUE(IsColor(Pixel(12, 7), kBlack));
  EXPECT_TRUE(IsColor(Pixel(2, 7), kWhite));

  Clear(kWhite);
  BRegion region(BRect(1, 1, 2, 2));
  region.Include(BRect(5, 5, 6, 6));
  view->FillRegion(&region);
  EXPECT_EQ(CountColor(kBlack), 8);

  // End points far outside the bitmap still give the row they lie on.
  Clear(kWhite);
  view->StrokeLine(BPoint(-1e8f, 5), BPoint(1e8f, 5));
  EXPECT_EQ(CountColor(kBlack), 40);
  EXPECT_TRUE(IsColor(Pixel(0, 5), kBlack));
  EXPECT_TRUE(IsColor(Pixel(39, 5), kBlack));

  // A thicker pen widens lines.
  Clear(kWhite);
  view->SetPenSize(3);
  view->StrokeLine(BPoint(5, 10), BPoint(20, 10));
  // A pen of 3 is centred on the line, so a line on row 10 covers rows 9 to 11.
  EXPECT_TRUE(IsColor(Pixel(10, 9), kBlack));
  EXPECT_TRUE(IsColor(Pixel(10, 11), kBlack));
  EXPECT_TRUE(IsColor(Pixel(10, 13), kWhite));
}

TEST_F(ViewDrawTest, InvertingTwiceRestores) {
  view->SetHighColor(kRed);
  view->FillRect(BRect(0, 0, 19, 19), B_MIXED_COLORS);
  // The snapshot takes the raw buffer, so the final comparison covers alpha as well as colour.
  std::vector<uint8> before(static_cast<const uint8*>(bitmap->Bits()),
                            static_cast<const uint8*>(bitmap->Bits()) + bitmap->BitsLength());
  view->SetDrawingMode(B_OP_INVERT);
  const pattern dotted = {{0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa}};
  // Inversion is 255 - v and undoes itself. The shapes overlap, so some pixels are inverted
  // several times in one pass, but an identical second pass makes the total for each pixel even.
  for (int pass = 0; pass < 2; pass++) {
    view->StrokeRect(BRect(2, 2, 15, 15), dotted);
    view->StrokeEllipse(BRect(3, 3, 14, 14));
    view->InvertRect(BRect(5, 5, 8, 8));
    view->StrokeLine(BPoint(0, 19), BPoint(19, 0));
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<const uint8*>(bitmap->Bits())));
}

TEST_F(ViewDrawTest, BitmapsScaledAndOver) {
  BBitmap source(BRect(0, 0, 1, 1), B_RGB32);
  uint8* bits = static_cast<uint8*>(source.Bits());
  const rgb_color colors[4] = {kBlack, kRed, B_TRANSPARENT_32_BIT, {0, 0, 255, 255}};
  for (int i = 0; i < 4; i++) {
    // Index i maps to row i / 2 and column i % 2: black and red on top, transparent and blue
    // below. The channels go in as blue, green, red, alpha, the order in which `Pixel` reads them.
    uint8* p = bits + (i / 2) * source.BytesPerRow() + (i % 2) * 4;
    p[0] = colors[i].blue;
    p[1] = colors[i].green;
    p[2] = colors[i].red;
    p[3] = colors[i].alpha;
  }
  view->DrawBitmap(&source, BPoint(1, 1));
  EXPECT_TRUE(IsColor(Pixel(1, 1), kBlack));
  EXPECT_TRUE(IsColor(Pixel(2, 1), kRed));
  EXPECT_TRUE(IsColor(Pixel(1, 2), B_TRANSPARENT_32_BIT));  // copy copies it

  Clear(kWhite);
  // A 2 x 2 source in a 4 x 4 destination turns each pixel into a 2 x 2 block: (11, 11) is still
  // black, (12, 10) starts the red block and (13, 13) ends the blue one.
  view->DrawBitmap(&source, BRect(10, 10, 13, 13));  // scaled twice
  EXPECT_TRUE(IsColor(Pixel(11, 11), kBlack));
  EXPECT_TRUE(IsColor(Pixel(12, 10), kRed));
  EXPECT_TRUE(IsColor(Pixel(13, 13), rgb_color{0, 0, 255, 255}));
  EXPECT_TRUE(IsColor(Pixel(14, 14), kWhite));

  Clear(kWhite);
  view->SetDrawingMode(B_OP_OVER);
  // The first rectangle selects the source and the second the destination, so only the top row,
  // black then red, is drawn at the bitmap's corner.
  view->DrawBitmap(&source, BRect(0, 0, 1, 0), BRect(0, 0, 1, 0));
  view->DrawBitmapAsync(&source, BPoint(4, 4));
  EXPECT_TRUE(IsColor(Pixel(4, 5), kWhite));  // the transparent pixel is skipped
  EXPECT_TRUE(IsColor(Pixel(5, 5), rgb_color{0, 0, 255, 255}));
  EXPECT_TRUE(IsColor(Pixel(1, 0), kRed));

  // CopyBits moves the view's own pixels.
  view->CopyBits(BRect(4, 4, 5, 5), BRect(20, 20, 21, 21));
  EXPECT_TRUE(IsColor(Pixel(20, 20), kBlack));
  EXPECT_TRUE(IsColor(Pixel(21, 21), rgb_color{0, 0, 255, 255}));
}

TEST_F(ViewDrawTest, TreeGeometryAndHooks) {
  CountingView* child = new CountingView(BRect(5, 6, 14, 15));
  view->AddChild(child);
  // Adding a child to a view that is already attached calls the child's hook at once.
  EXPECT_EQ(child->attached, 1);
  EXPECT_EQ(child->Parent(), view);
  EXPECT_EQ(view->CountChildren(), 1);
  EXPECT_EQ(view->ChildAt(0), child);
  EXPECT_EQ(view->FindView("counting"), child);
  EXPECT_EQ(child->Window(), nullptr);  // off-screen
  EXPECT_EQ(child->Bounds(), BRect(0, 0, 9, 9));
  EXPECT_EQ(child->ConvertToParent(BPoint(1, 1)), BPoint(6, 7));
  EXPECT_EQ(child->ConvertFromParent(BPoint(6, 7)), BPoint(1, 1));
  // An off-screen view has no window, and its screen coordinates are those of the bitmap: the
  // child's origin is at (5, 6).
  EXPECT_EQ(child->ConvertToScreen(BPoint(0, 0)), BPoint(5, 6));

  child->ScrollTo(2, 3);
  // Scrolling moves the bounds and not the frame. The content point (2, 3) now sits where (0, 0)
  // was, at the parent's (5, 6).
  EXPECT_EQ(child->Bounds(), BRect(2, 3, 11, 12));
  EXPECT_EQ(child->ConvertToParent(BPoint(2, 3)), BPoint(5, 6));
  child->ScrollTo(0, 0);

  interface_private::SetMouseState(BPoint(7, 9), B_PRIMARY_MOUSE_BUTTON);
  BPoint where;
  uint32 buttons = 0;
  child->GetMouse(&where, &buttons);
  // GetMouse answers in the view's own coordinates: (7, 9) - (5, 6) = (2, 3).
  EXPECT_EQ(where, BPoint(2, 3));
  EXPECT_EQ(buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
  interface_private::SetMouseState(BPoint(0, 0), 0);

  // Drawing the tree erases with the view colour and calls Draw.
  view->SetViewColor(kRed);
  // A transparent view colour means the child is not erased before Draw. The red that the parent
  // painted therefore shows through around the child's single black pixel.
  child->SetViewColor(B_TRANSPARENT_32_BIT);
  child->SetHighColor(kBlack);
  view->_DrawTree(bitmap->Bounds());
  EXPECT_EQ(child->draws, 1);
  EXPECT_EQ(child->lastUpdate, child->Bounds());
  EXPECT_TRUE(IsColor(Pixel(5, 6), kBlack));
  EXPECT_TRUE(IsColor(Pixel(6, 6), kRed));

  // Resizing the parent drags a B_FOLLOW_ALL child's right and bottom.
  view->ResizeBy(-5, -4);
  // The right edge goes from 14 to 14 - 5 = 9 and the bottom from 15 to 15 - 4 = 11; left and top
  // stay fixed.
  EXPECT_EQ(child->Frame(), BRect(5, 6, 9, 11));

  EXPECT_TRUE(view->RemoveChild(child));
  EXPECT_EQ(child->detached, 1);
  // The second removal fails because the child no longer has this parent. Removal hands ownership
  // back to the caller, hence the delete that follows.
  EXPECT_FALSE(view->RemoveChild(child));
  delete child;

  // A view removed from its bitmap draws nowhere.
  EXPECT_TRUE(bitmap->RemoveChild(view));
  view->FillRect(BRect(0, 0, 39, 29));
  EXPECT_TRUE(IsColor(Pixel(0, 0), kRed));
  // Putting the view back returns its ownership to the bitmap, so TearDown can free it with the
  // bitmap.
  bitmap->AddChild(view);
  EXPECT_EQ(bitmap->CountChildren(), 1);
}

namespace {

// Fills its whole bounds whenever it draws.
class FillingView : public BView {
public:
  explicit FillingView(BRect frame) : BView(frame, "filling", B_FOLLOW_NONE, B_WILL_DRAW) {}
  void Draw(BRect) override {
    SetHighColor(0, 0, 0, 255);
    FillRect(Bounds());
  }
};

}  // namespace

TEST_F(ViewDrawTest, DrawingTheTreeStaysInTheUpdate) {
  FillingView* child = new FillingView(BRect(0, 0, 19, 19));
  view->AddChild(child);
  view->SetViewColor(B_TRANSPARENT_32_BIT);
  view->_DrawTree(BRect(5, 5, 9, 9));
  // Draw fills all 20 x 20 pixels of the child, yet only columns and rows 5..9 change, 5 x 5. The
  // update rectangle has to clip drawing by children too.
  EXPECT_EQ(CountColor(kBlack), 25);
  // Outside an update the view draws wherever it likes again.
  child->FillRect(child->Bounds());
  EXPECT_EQ(CountColor(kBlack), 400);
}

TEST_F(ViewDrawTest, EscapementDeltaWidensTheAdvance) {
  escapement_delta delta = {1.0f, 3.0f};
  view->MovePenTo(0, 20);
  view->DrawString("a b", &delta);
  // The first field of the delta is added after each non-space character and the second after each
  // space: "a" adds 1, the space 3 and "b" 1. The pen starts at x = 0, so its position equals the
  // widened advance.
  EXPECT_FLOAT_EQ(view->PenLocation().x, view->StringWidth("a b") + 1.0f + 3.0f + 1.0f);
}

TEST_F(ViewDrawTest, OddArgumentsDrawNothingOrStayInside) {
  view->SetHighColor(kBlack);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  view->FillRect(BRect(5, 5, 4, 4));  // inverted
  view->StrokeRect(BRect(nan, 0, 5, 5));
  view->FillEllipse(BRect(3, 3, 3, 3));  // one pixel
  EXPECT_TRUE(IsColor(Pixel(3, 3), kBlack));
  view->StrokeEllipse(BRect(7, 7, 7, 12));  // no width
  // An ellipse far larger than the bitmap must cover each of the 1200 pixels, so its coordinates
  // have to be clipped without overflowing.
  view->FillEllipse(BRect(-1e7f, -1e7f, 1e7f, 1e7f));
  EXPECT_EQ(CountColor(kBlack), 40 * 30);
  Clear(kWhite);
  view->FillPolygon(static_cast<const BPolygon*>(nullptr));
  view->FillPolygon(static_cast<const BPoint*>(nullptr), 3);
  view->StrokePolygon(static_cast<const BPoint*>(nullptr), -1);
  view->FillRegion(nullptr);
  view->DrawBitmap(nullptr);
  // A right edge left of the left edge makes an empty bitmap, which must be passed over like a
  // null one.
  BBitmap invalid(BRect(0, 0, -1, -1), B_RGB32);
  view->DrawBitmap(&invalid, BPoint(0, 0));
  view->DrawString(nullptr);
  view->DrawString("abc", -4);
  view->SetDrawingMode(static_cast<drawing_mode>(99));  // ignored
  EXPECT_EQ(view->DrawingMode(), B_OP_COPY);
  EXPECT_EQ(CountColor(kWhite), 40 * 30);

  // A view on its own, or in a palette bitmap, draws nowhere.
  BView alone(BRect(0, 0, 9, 9), "alone", B_FOLLOW_NONE, 0);
  alone.FillRect(BRect(0, 0, 9, 9));
  alone.DrawString("x");
  // The pen still advances when there is no bitmap to draw in, because the width comes from the
  // font and needs no pixels.
  EXPECT_GT(alone.PenLocation().x, 0.0f);
  BBitmap palette(BRect(0, 0, 9, 9), B_CMAP8, true);
  BView* inPalette = new BView(BRect(0, 0, 9, 9), "palette", B_FOLLOW_NONE, 0);
  palette.AddChild(inPalette);
  inPalette->FillEllipse(BRect(0, 0, 9, 9));
  EXPECT_EQ(static_cast<const uint8*>(palette.Bits())[44], 0);
}

// An unscaled CopyBits gives what copying from a snapshot of the bitmap
// would, whichever way source and destination overlap, within a clipping
// region of several rectangles in one row, and with the source partly off
// the bitmap (those pixels are left alone).
TEST_F(ViewDrawTest, UnscaledCopyBitsMovesLikeACopyOfASnapshot) {
  auto fill = [this] {
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) {
        uint8* p = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
        // Blue holds x and green holds y, so no two pixels are alike and a copy from the wrong
        // place shows up. The wrap of the red sum does no harm.
        p[0] = uint8(x);
        p[1] = uint8(y);
        p[2] = uint8(x * 7 + y);
        p[3] = 255;
      }
  };
  struct Move {
    BRect source, destination;
  };
  const Move moves[] = {
      {BRect(2, 5, 30, 25), BRect(2, 3, 30, 23)},     // up, overlapping
      {BRect(2, 3, 30, 23), BRect(2, 5, 30, 25)},     // down, overlapping
      {BRect(5, 2, 35, 20), BRect(3, 2, 33, 20)},     // left
      {BRect(3, 2, 33, 20), BRect(6, 4, 36, 22)},     // right and down
      {BRect(30, 20, 45, 35), BRect(10, 10, 25, 25)}, // source partly off the bitmap
  };
  // Columns 13..15 are left out, which splits each row of the region into two rectangles. A row
  // copy must not let the first piece overwrite source pixels that the second still needs.
  BRegion region(BRect(0, 0, 12, 29));
  region.Include(BRect(16, 0, 39, 29));
  for (const Move& move : moves) {
    for (const BRegion* clip : {static_cast<const BRegion*>(nullptr), static_cast<const BRegion*>(&region)}) {
      fill();
      std::vector<rgb_color> before;
      for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) before.push_back(Pixel(x, y));
      // The clip is set after `fill`, which writes to memory directly, and lifted after the copy
      // so that the next round starts unconstrained.
      view->ConstrainClippingRegion(const_cast<BRegion*>(clip));
      view->CopyBits(move.source, move.destination);
      view->ConstrainClippingRegion(nullptr);
      // The offset leads from a destination pixel back to its source. For the first move dy = 5 -
      // 3 = 2, so pixel (2, 3) must hold what (2, 5) held before.
      const int dx = int(move.source.left - move.destination.left);
      const int dy = int(move.source.top - move.destination.top);
      for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
          const int sx = x + dx, sy = y + dy;
          // Clipping is tested on the destination alone, so a source pixel in the gap may still be
          // copied. In the last move the offset is (20, 10): (19, 19) reads (39, 29), the last
          // real pixel, while (20, 20) has no source and keeps its value.
          const bool moved = move.destination.Contains(BPoint(x, y)) &&
                             (clip == nullptr || clip->Contains(BPoint(x, y))) && sx >= 0 &&
                             sx < 40 && sy >= 0 && sy < 30;
          const rgb_color want = moved ? before[sy * 40 + sx] : before[y * 40 + x];
          ASSERT_TRUE(IsColor(Pixel(x, y), want))
              << "at " << x << "," << y << " moving " << dx << "," << dy
              << (clip != nullptr ? " clipped" : "");
        }
    }
  }
}

namespace {

// The box around every pixel darker than mid-grey.
struct Ink {
  // The starting values are inside out, so the first dark pixel sets all four edges. With no ink,
  // Width and Height come out negative, which the checks for a size above zero catch.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

Ink InkOf(const BBitmap* bitmap) {
  Ink ink;
  const int width = bitmap->Bounds().IntegerWidth() + 1;
  const int height = bitmap->Bounds().IntegerHeight() + 1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
      // Green alone is enough to tell black text from a white ground. Other colours would mislead
      // it: pure red has no green and would count as ink.
      if (p[1] >= 128) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

// Draws `text` in a 100 x 100 bitmap with its baseline starting at (50, 50)
// and answers the box of its ink and where the pen ended.
Ink DrawTurned(const char* text, float shear, float rotation, BPoint* pen = nullptr) {
  BBitmap bitmap(BRect(0, 0, 99, 99), B_RGB32, true);
  auto* view = new BView(bitmap.Bounds(), "turned", B_FOLLOW_ALL, B_WILL_DRAW);
  bitmap.AddChild(view);
  bitmap.Lock();
  view->SetHighColor(kWhite);
  view->FillRect(view->Bounds());
  BFont font;
  font.SetSize(20.0f);
  font.SetShear(shear);
  font.SetRotation(rotation);
  font.SetFlags(B_DISABLE_ANTIALIASING);
  view->SetFont(&font);
  view->SetHighColor(kBlack);
  view->DrawString(text, BPoint(50, 50));
  if (pen != nullptr) *pen = view->PenLocation();
  view->Sync();
  bitmap.Unlock();
  // The box is computed before the local bitmap is destroyed, and the bitmap takes its view with
  // it. Ink holds plain numbers, so the result outlives both.
  return InkOf(&bitmap);
}

}  // namespace

TEST_F(ViewDrawTest, TextFollowsTheFontsRotation) {
  BPoint pen;
  const Ink flat = DrawTurned("----", 90.0f, 0.0f, &pen);
  ASSERT_GT(flat.Width(), 0);
  // Four dashes make a wide, low box, so a turn clearly exchanges width and height.
  EXPECT_GT(flat.Width(), 3 * flat.Height());
  EXPECT_FLOAT_EQ(pen.y, 50.0f);

  // A quarter turn counter-clockwise: the dashes climb from the start of
  // the baseline, above it and to the left of the glyphs' feet.
  const Ink up = DrawTurned("----", 90.0f, 90.0f, &pen);
  ASSERT_GT(up.Height(), 0);
  EXPECT_GT(up.Height(), 3 * up.Width());
  // The flat text is the yardstick: its width becomes the height after a quarter turn, give or
  // take 2 pixels of rounding.
  EXPECT_NEAR(up.Height(), flat.Width(), 2);
  EXPECT_LE(up.bottom, 50);
  EXPECT_GE(up.top, 50 - flat.Width() - 4);
  EXPECT_LT(up.right, 50);
  EXPECT_NEAR(pen.x, 50.0f, 0.01f);
  // The advance now runs up the y axis and is longer than the ink, since it includes the space
  // around the dashes.
  EXPECT_LT(pen.y, 50.0f - flat.Width());

  // Half a turn: the text runs to the left, upside down below the baseline.
  const Ink down = DrawTurned("----", 90.0f, 180.0f);
  EXPECT_NEAR(down.Width(), flat.Width(), 2);
  EXPECT_LE(down.right, 51);
  EXPECT_GT(down.top, 50);
}

TEST_F(ViewDrawTest, TextFollowsTheFontsShear) {
  // A tall bar leans right at its top when the shear is above 90 degrees.
  const Ink upright = DrawTurned("|", 90.0f, 0.0f);
  const Ink leaning = DrawTurned("|", 135.0f, 0.0f);
  ASSERT_GT(upright.Height(), 10);
  // At 135 degrees the slant is 45 degrees from upright, so the top shifts sideways by about the
  // bar's height. Asking for half of that leaves room for rounding, and the height itself must not
  // change.
  EXPECT_GT(leaning.Width(), upright.Width() + upright.Height() / 2);
  EXPECT_NEAR(leaning.Height(), upright.Height(), 1);
  const Ink back = DrawTurned("|", 45.0f, 0.0f);
  EXPECT_LT(back.left, upright.left - upright.Height() / 4);
}
