// Windows on a high-density screen: a window made while the display draws at
// scale 2 shows what it shows at scale 1 enlarged twice (rectangles, lines,
// patterns and pictures exactly, curves within a few edge pixels), its text
// drawn at the larger size rather than enlarged, and clicks given in screen
// pixels reach its views at their logical places. A picture drawn off
// screen by views and then shown is drawn at the larger size too, while its
// own pixels stay those of scale 1. A picture given a larger drawing of its
// own shows that drawing at the scale it was made for.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Bitmap.h"
#include "Display.h"
#include "DisplayWindow.h"
#include "HeadlessDisplay.h"
#include "PlatformTest.h"
#include "Polygon.h"
#include "Region.h"
#include "View.h"
#include "Window.h"

namespace {

const BRect kScene(0, 0, 159, 99);
// Where the scene writes its text; the rest is compared pixel for pixel.
const BRect kTextBox(100, 70, 159, 99);

// A scene of every kind of drawing a program does, the same at any scale.
class SceneView : public BView {
public:
  SceneView() : BView(kScene, "scene", B_FOLLOW_ALL, B_WILL_DRAW) {
    fPicture = std::make_unique<BBitmap>(BRect(0, 0, 5, 3), B_RGB32);
    uint8* bits = static_cast<uint8*>(fPicture->Bits());
    for (int32 y = 0; y < 4; y++) {
      for (int32 x = 0; x < 6; x++) {
        uint8* p = bits + y * fPicture->BytesPerRow() + x * 4;
        p[0] = static_cast<uint8>(40 * x);
        p[1] = static_cast<uint8>(60 * y);
        p[2] = static_cast<uint8>(255 - 30 * x);
        p[3] = 255;
      }
    }
  }

  void Draw(BRect) override {
    // Exact shapes: rectangles, thin lines, a pattern, pictures, copies.
    SetHighColor(30, 90, 200);
    FillRect(BRect(2, 2, 21, 11));
    SetHighColor(fChanging);
    FillRect(BRect(24, 2, 33, 11));
    SetHighColor(0, 0, 0);
    StrokeRect(BRect(2, 14, 31, 29));
    StrokeLine(BPoint(2, 32), BPoint(45, 32));
    StrokeLine(BPoint(2, 34), BPoint(45, 50));
    StrokeLine(BPoint(48, 2), BPoint(48, 50));
    SetLowColor(250, 220, 0);
    FillRect(BRect(52, 2, 67, 17), B_MIXED_COLORS);
    SetLowColor(255, 255, 255);
    DrawBitmap(fPicture.get(), BPoint(52, 22));
    DrawBitmap(fPicture.get(), BRect(60, 22, 71, 29));
    BRegion region(BRect(2, 54, 11, 63));
    region.Include(BRect(8, 60, 19, 69));
    SetHighColor(0, 150, 60);
    FillRegion(&region);
    InvertRect(BRect(6, 58, 15, 65));
    CopyBits(BRect(2, 2, 11, 11), BRect(24, 54, 33, 63));
    // Curves, wide pens and slanted edges.
    SetHighColor(200, 40, 40);
    FillEllipse(BRect(100, 2, 129, 21));
    StrokeEllipse(BRect(132, 2, 157, 31));
    FillRoundRect(BRect(100, 24, 129, 41), 5, 5);
    const BPoint star[5] = {BPoint(80, 44), BPoint(95, 60), BPoint(75, 52), BPoint(92, 48),
                            BPoint(70, 66)};
    FillPolygon(star, 5);
    SetPenSize(3);
    StrokeLine(BPoint(52, 40), BPoint(95, 46));
    StrokeRect(BRect(104, 46, 126, 62));
    SetPenSize(1);
    // Text.
    SetHighColor(0, 0, 0);
    SetFontSize(14);
    DrawString("Aghx", BPoint(104, 90));
  }

  rgb_color fChanging = {255, 128, 0, 255};

private:
  std::unique_ptr<BBitmap> fPicture;
};

// Shows the scene drawn off screen: into a bitmap by a view attached to it,
// when the window is made, then the bitmap drawn into the window.
class OffScreenView : public BView {
public:
  OffScreenView() : BView(kScene, "off screen", B_FOLLOW_ALL, B_WILL_DRAW) {}
  void AttachedToWindow() override {
    fPicture = std::make_unique<BBitmap>(kScene, B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_CLEAR_TO_WHITE,
                                         B_RGB32);
    fScene = new SceneView();
    fPicture->AddChild(fScene);
    Redraw();
  }
  // Draws the scene into the bitmap again, as programs do when it changes.
  void Redraw() {
    fPicture->Lock();
    fScene->Draw(kScene);
    fScene->Sync();
    fPicture->Unlock();
  }
  void Draw(BRect) override { DrawBitmap(fPicture.get(), BPoint(0, 0)); }

  std::unique_ptr<BBitmap> fPicture;
  SceneView* fScene = nullptr;
};

// Records where the mouse went down in view coordinates.
class ClickView : public BView {
public:
  ClickView() : BView(kScene, "click", B_FOLLOW_ALL, B_WILL_DRAW) {}
  void MouseDown(BPoint where) override {
    std::lock_guard<std::mutex> guard(fLock);
    fDowns.push_back(where);
  }
  std::vector<BPoint> Downs() {
    std::lock_guard<std::mutex> guard(fLock);
    return fDowns;
  }

private:
  std::mutex fLock;
  std::vector<BPoint> fDowns;
};

class ScaledDrawingTest : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fDisplay = static_cast<HeadlessDisplay*>(Display::Current());
  }
  void TearDown() override {
    for (BWindow* window : fWindows) {
      if (window->Lock()) window->Quit();
    }
    fDisplay->SetScale(1);
    PlatformTest::TearDown();
  }

  // A shown window at `scale` holding `view`, its content at `where`; the
  // display's scale is as before when the view is added.
  BWindow* ShowAt(int32 scale, BView* view, BPoint where = BPoint(40, 40)) {
    const int32 before = fDisplay->Scale();
    fDisplay->SetScale(scale);
    BWindow* window = new BWindow(kScene.OffsetToCopy(where.x, where.y), "scene", B_TITLED_WINDOW, 0);
    fDisplay->SetScale(before);
    window->AddChild(view);
    window->Show();
    fWindows.push_back(window);
    EXPECT_TRUE(SyncLooper(window));
    return window;
  }

  // What the screen shows of `window`.
  std::unique_ptr<BBitmap> Shown(BWindow* window) {
    if (!window->Lock()) return nullptr;
    const BBitmap* shown = window->_DisplayWindow()->ShownPixels();
    std::unique_ptr<BBitmap> copy = shown != nullptr ? std::make_unique<BBitmap>(shown) : nullptr;
    window->Unlock();
    return copy;
  }

  // What the screen shows of `window` once `change`, made with the window
  // locked, is drawn.
  std::unique_ptr<BBitmap> ShownAfter(BWindow* window, const std::function<void()>& change) {
    if (!window->Lock()) return nullptr;
    change();
    window->Unlock();
    if (!SyncLooper(window)) return nullptr;
    return Shown(window);
  }

  HeadlessDisplay* fDisplay = nullptr;
  std::vector<BWindow*> fWindows;
};

uint32 PixelAt(const BBitmap& bitmap, int32 x, int32 y) {
  uint32 value;
  std::memcpy(&value, static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4, 4);
  return value & 0xffffff;
}

// Squares of 2 × 2 screen pixels with corners from (left, top) up to
// (right, bottom) that are not one colour: none in a part drawn small and
// enlarged.
int32 UnevenSquares(const BBitmap& shown, int32 left, int32 top, int32 right, int32 bottom) {
  int32 uneven = 0;
  for (int32 y = top; y < bottom; y += 2) {
    for (int32 x = left; x < right; x += 2) {
      const uint32 corner = PixelAt(shown, x, y);
      uneven += PixelAt(shown, x + 1, y) != corner || PixelAt(shown, x, y + 1) != corner ||
                PixelAt(shown, x + 1, y + 1) != corner;
    }
  }
  return uneven;
}

// The same for the scene's text.
int32 UnevenTextSquares(const BBitmap& shown) { return UnevenSquares(shown, 200, 140, 320, 200); }

TEST_F(ScaledDrawingTest, ScaleTwoShowsTheScaleOneDrawingEnlarged) {
  auto* small = new SceneView();
  auto* large = new SceneView();
  BWindow* one = ShowAt(1, small);
  BWindow* two = ShowAt(2, large);
  // A part drawn again reaches the screen at its place at both scales.
  for (auto [window, view] : {std::pair<BWindow*, SceneView*>(one, small), {two, large}}) {
    ASSERT_TRUE(window->Lock());
    view->fChanging = rgb_color{120, 0, 160, 255};
    view->Invalidate(BRect(24, 2, 33, 11));
    window->Unlock();
    ASSERT_TRUE(SyncLooper(window));
  }
  std::unique_ptr<BBitmap> oneShown = Shown(one);
  std::unique_ptr<BBitmap> twoShown = Shown(two);
  ASSERT_TRUE(oneShown && twoShown);
  ASSERT_EQ(oneShown->Bounds(), kScene);
  ASSERT_EQ(twoShown->Bounds(), BRect(0, 0, 319, 199));
  EXPECT_EQ(PixelAt(*oneShown, 28, 6), 0x7800a0u);

  // Every screen pixel against the logical pixel it enlarges: the exact
  // shapes (the scene's left part) exactly, the curves within the
  // few edge pixels where a finer outline passes.
  int32 exactWrong = 0, curveWrong = 0, curvePixels = 0;
  for (int32 y = 0; y < 200; y++) {
    for (int32 x = 0; x < 320; x++) {
      const BPoint logical(x / 2, y / 2);
      if (kTextBox.Contains(logical)) continue;
      const bool same = PixelAt(*twoShown, x, y) == PixelAt(*oneShown, x / 2, y / 2);
      // The slanted thin line (2, 34)-(45, 50) steps by device pixels.
      const bool slant = logical.x <= 46 && logical.y >= 33 && logical.y <= 51;
      const bool exact = !slant && ((logical.x < 50 && logical.y < 70) ||
                                    (logical.x < 72 && logical.y < 32));
      if (exact) {
        exactWrong += !same;
      } else {
        curvePixels++;
        curveWrong += !same;
      }
    }
  }
  EXPECT_EQ(exactWrong, 0);
  EXPECT_GT(curvePixels, 0);
  // The slanted line is drawn at the larger size: squares of 2 x 2 screen
  // pixels along it are not all of one colour, as they would be were it
  // drawn small and enlarged; yet it stays two pixels thick, each column
  // of it holding two inked pixels.
  EXPECT_GT(UnevenSquares(*twoShown, 4, 68, 92, 102), 10);
  for (int32 x = 4; x < 92; x++) {
    int32 inked = 0;
    for (int32 y = 66; y < 104; y++) inked += PixelAt(*twoShown, x, y) == 0;
    EXPECT_EQ(inked, 2) << "column " << x;
  }
  EXPECT_LT(curveWrong * 100, curvePixels * 3) << curveWrong << " of " << curvePixels;

  // The text covers the same place, drawn at the larger size: an enlarged
  // copy would repeat every pixel in squares of four.
  int32 inked = 0;
  for (int32 y = 140; y < 200; y += 2)
    for (int32 x = 200; x < 320; x += 2) inked += PixelAt(*twoShown, x, y) != 0xffffff;
  EXPECT_GT(inked, 20);
  EXPECT_GT(UnevenTextSquares(*twoShown), 10);
}

// The number of pixels whose colours differ; -1 for pictures of other sizes.
int32 DifferentPixels(const BBitmap& a, const BBitmap& b) {
  if (a.Bounds() != b.Bounds()) return -1;
  int32 different = 0;
  for (int32 y = 0; y <= a.Bounds().IntegerHeight(); y++)
    for (int32 x = 0; x <= a.Bounds().IntegerWidth(); x++) different += PixelAt(a, x, y) != PixelAt(b, x, y);
  return different;
}

TEST_F(ScaledDrawingTest, APictureDrawnOffScreenIsDrawnAtTheLargerScale) {
  auto* direct = new SceneView();
  auto* smallOff = new OffScreenView();
  auto* largeOff = new OffScreenView();
  BWindow* one = ShowAt(1, smallOff);
  // The pictures are made while the display draws at scale 2.
  fDisplay->SetScale(2);
  BWindow* two = ShowAt(2, largeOff);
  BWindow* reference = ShowAt(2, direct);
  fDisplay->SetScale(1);
  std::unique_ptr<BBitmap> oneShown = Shown(one);
  std::unique_ptr<BBitmap> twoShown = Shown(two);
  std::unique_ptr<BBitmap> directShown = Shown(reference);
  ASSERT_TRUE(oneShown && twoShown && directShown);

  // At scale 2 the picture shows what the window would draw itself, text
  // at the larger size included; its own pixels are the scale-1 drawing,
  // which is what the scale-1 window shows.
  EXPECT_EQ(DifferentPixels(*twoShown, *directShown), 0);
  EXPECT_GT(UnevenTextSquares(*twoShown), 10);
  ASSERT_TRUE(one->Lock());
  ASSERT_TRUE(two->Lock());
  EXPECT_EQ(DifferentPixels(*largeOff->fPicture, *oneShown), 0);
  EXPECT_EQ(DifferentPixels(*smallOff->fPicture, *oneShown), 0);
  two->Unlock();
  one->Unlock();

  // Pixels a program writes into the picture itself are shown, and the
  // views' later drawing lands on them: the changed picture enlarged, the
  // scene drawn over it at the larger size.
  const uint32 green = 0xff00c000;
  const int32 row = largeOff->fPicture->BytesPerRow();
  twoShown = ShownAfter(two, [&] {
    std::memcpy(static_cast<uint8*>(largeOff->fPicture->Bits()) + 90 * row + 10 * 4, &green, 4);
    largeOff->Invalidate();
  });
  ASSERT_TRUE(twoShown);
  for (int32 i = 0; i < 4; i++) EXPECT_EQ(PixelAt(*twoShown, 20 + i % 2, 180 + i / 2), 0x00c000u);
  twoShown = ShownAfter(two, [&] {
    largeOff->Redraw();
    std::memcpy(static_cast<uint8*>(largeOff->fPicture->Bits()) + 91 * row + 10 * 4, &green, 4);
    largeOff->Invalidate();
  });
  ASSERT_TRUE(twoShown);
  EXPECT_EQ(PixelAt(*twoShown, 20, 180), 0x00c000u);
  EXPECT_EQ(PixelAt(*twoShown, 21, 183), 0x00c000u);
  twoShown = ShownAfter(two, [&] {
    largeOff->Redraw();
    largeOff->Invalidate();
  });
  ASSERT_TRUE(twoShown);
  EXPECT_GT(UnevenTextSquares(*twoShown), 10);
  EXPECT_EQ(PixelAt(*twoShown, 20, 180), 0x00c000u);
}

// Draws a picture over the view's white, the way the toolkit draws its icons.
class OverPictureView : public BView {
public:
  explicit OverPictureView(const BBitmap* picture)
      : BView(kScene, "picture", B_FOLLOW_ALL, B_WILL_DRAW), fPicture(picture) {
    SetViewColor(255, 255, 255);
  }
  void Draw(BRect) override {
    SetDrawingMode(B_OP_OVER);
    DrawBitmap(fPicture, BPoint(10, 10));
    SetDrawingMode(B_OP_COPY);
  }

private:
  const BBitmap* fPicture;
};

void PutPixel(BBitmap& bitmap, int32 x, int32 y, uint32 value) {
  std::memcpy(static_cast<uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4, &value, 4);
}

TEST_F(ScaledDrawingTest, APictureWithALargerDrawingShowsItAtThatScale) {
  // A 4 x 3 picture, grey with a transparent corner, and its drawing at
  // twice the size: a diagonal edge no enlargement of the small one has.
  const uint32 grey = 0xff808080, blue = 0xff2040c0;
  const uint32 clear = uint32(B_TRANSPARENT_32_BIT.alpha) << 24 | uint32(B_TRANSPARENT_32_BIT.red) << 16 |
                      uint32(B_TRANSPARENT_32_BIT.green) << 8 | B_TRANSPARENT_32_BIT.blue;
  BBitmap small(BRect(0, 0, 3, 2), B_RGBA32);
  for (int32 y = 0; y < 3; y++)
    for (int32 x = 0; x < 4; x++) PutPixel(small, x, y, grey);
  PutPixel(small, 0, 0, clear);
  BBitmap larger(BRect(0, 0, 7, 5), B_RGBA32);
  for (int32 y = 0; y < 6; y++)
    for (int32 x = 0; x < 8; x++) PutPixel(larger, x, y, x > y ? blue : grey);
  PutPixel(larger, 0, 0, clear);

  // Only a whole multiple of the picture's size in a 32-bit space is taken.
  BBitmap uneven(BRect(0, 0, 7, 4), B_RGBA32);
  BBitmap mapped(BRect(0, 0, 7, 5), B_CMAP8);
  EXPECT_EQ(small.SetLargerPicture(&uneven), B_BAD_VALUE);
  EXPECT_EQ(small.SetLargerPicture(&mapped), B_BAD_VALUE);
  EXPECT_EQ(small.SetLargerPicture(&small), B_BAD_VALUE);
  EXPECT_EQ(small.SetLargerPicture(nullptr), B_BAD_VALUE);
  EXPECT_EQ(small.LargerPicture(2), static_cast<BBitmap*>(nullptr));
  // A later drawing replaces the first.
  BBitmap first(&larger);
  PutPixel(first, 7, 5, grey);
  ASSERT_EQ(small.SetLargerPicture(&first), B_OK);
  ASSERT_EQ(small.SetLargerPicture(&larger), B_OK);
  std::unique_ptr<BBitmap> now(small.LargerPicture(2));
  ASSERT_TRUE(now);
  EXPECT_EQ(DifferentPixels(*now, larger), 0);

  // A copy of the picture carries its larger drawing along.
  BBitmap copied(&small);
  std::unique_ptr<BBitmap> back(copied.LargerPicture(2));
  ASSERT_TRUE(back);
  EXPECT_EQ(DifferentPixels(*back, larger), 0);
  EXPECT_EQ(copied.LargerPicture(3), static_cast<BBitmap*>(nullptr));

  BWindow* one = ShowAt(1, new OverPictureView(&small));
  BWindow* two = ShowAt(2, new OverPictureView(&copied));
  BWindow* three = ShowAt(3, new OverPictureView(&small));
  std::unique_ptr<BBitmap> oneShown = Shown(one), twoShown = Shown(two), threeShown = Shown(three);
  ASSERT_TRUE(oneShown && twoShown && threeShown);
  // Scale 1 shows the picture's own pixels, scale 2 the larger drawing
  // pixel for pixel (its transparent corner leaving the white), scale 3,
  // which has no drawing of its own, the small picture enlarged.
  EXPECT_EQ(PixelAt(*oneShown, 10, 10), 0xffffffu);
  EXPECT_EQ(PixelAt(*oneShown, 12, 11), 0x808080u);
  int32 wrong = 0;
  for (int32 y = 0; y < 6; y++) {
    for (int32 x = 0; x < 8; x++) {
      const uint32 expected = x == 0 && y == 0 ? 0xffffffu : PixelAt(larger, x, y);
      wrong += PixelAt(*twoShown, 20 + x, 20 + y) != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(PixelAt(*twoShown, 28, 20), 0xffffffu);
  for (int32 y = 0; y < 9; y++)
    for (int32 x = 3; x < 12; x++) EXPECT_EQ(PixelAt(*threeShown, 30 + x, 30 + y), 0x808080u);

  // Pixels the program changes afterwards are no longer what the larger
  // drawing shows: the picture is shown enlarged from then on.
  twoShown = ShownAfter(two, [&] {
    PutPixel(copied, 3, 2, blue);
    two->FindView("picture")->Invalidate();
  });
  ASSERT_TRUE(twoShown);
  EXPECT_EQ(PixelAt(*twoShown, 26, 20), 0x808080u);
  EXPECT_EQ(PixelAt(*twoShown, 27, 25), 0x2040c0u);
  EXPECT_EQ(copied.LargerPicture(2), static_cast<BBitmap*>(nullptr));
}

TEST_F(ScaledDrawingTest, ScreenPixelsMapBackToLogicalPlaces) {
  auto* view = new ClickView();
  BWindow* window = ShowAt(2, view, BPoint(50, 40));
  fDisplay->SetScale(2);
  fDisplay->TakeSeat();
  // The window's content starts at screen pixel (100, 80).
  fDisplay->MovePointer(BPoint(100 + 200, 80 + 100));
  fDisplay->Button(true, B_PRIMARY_MOUSE_BUTTON, 1000000);
  fDisplay->Button(false, B_PRIMARY_MOUSE_BUTTON, 1050000);
  ASSERT_TRUE(WaitForCondition([&] { return !view->Downs().empty(); }));
  EXPECT_EQ(view->Downs().front(), BPoint(100, 50));
  fDisplay->LeaveSeat();
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(window->Frame(), kScene.OffsetToCopy(50, 40));
  EXPECT_EQ(window->Bounds(), kScene);
  window->Unlock();
}

}  // namespace
