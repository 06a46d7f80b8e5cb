// The busy indicator: its shaded stripe tile, the stripes drawn across the
// gadget at the present phase, the phase cycle, and the pulser that starts
// half a second after Start and ends with Stop or removal.
#include <gtest/gtest.h>

#include <atomic>

#include "Bitmap.h"
#include "OffscreenGadgetFixture.h"
#include "PlatformTest.h"
#include "QVBusyView.h"

namespace {

class RecordingBusyView : public QVBusyView {
public:
  RecordingBusyView() : QVBusyView(nullptr, 0) {}
  void DrawBusyState() override
  {
    if (fFirstFrame == 0) fFirstFrame = system_time();
    fFrames++;
    QVBusyView::DrawBusyState();
  }
  status_t Invoke(BMessage* message) override
  {
    fInvokes++;
    return QVBusyView::Invoke(message);
  }
  std::atomic<bigtime_t> fFirstFrame{0};
  std::atomic<int> fFrames{0};
  int fInvokes = 0;
};

class QVBusyViewTest : public OffscreenGadgetFixture {
protected:
  static rgb_color TilePixel(const BBitmap* tile, int32 x, int32 y)
  {
    return PixelProbe::BitmapPixel(tile, x, y);
  }
};

TEST_F(QVBusyViewTest, TileIsAShadedRedStripeOnGrey)
{
  QVBusyView busy(nullptr, 0);
  const BBitmap* tile = busy.Tile();
  ASSERT_NE(nullptr, tile);
  const uint8 shades[] = {84, 126, 168, 211, 253, 255, 253, 211, 168, 126, 84};
  for (int32 row = 0; row < QVBusyView::kTileHeight; row++) {
    // Row r's stripe covers columns 10 - r to 20 - r.
    const rgb_color grey = TilePixel(tile, row <= 9 ? 0 : 15, row);
    EXPECT_EQ(shades[row], grey.red) << row;
    EXPECT_EQ(shades[row], grey.green) << row;
    EXPECT_EQ(shades[row], grey.blue) << row;
  }
  // Mid-row, the stripe runs through column 10 (red only).
  const rgb_color stripe = TilePixel(tile, 11, 5);
  EXPECT_EQ(255, stripe.red);
  EXPECT_EQ(0, stripe.green);
  EXPECT_EQ(0, stripe.blue);
}

TEST_F(QVBusyViewTest, StripesCoverTheInsideAtThePhaseAndNothingElse)
{
  // Frame type 3 takes 2 pixels a side: inside (12, 12)-(56, 22), 45 wide.
  auto* busy = Place(new RecordingBusyView(), QVRect<int32>(10, 10, 58, 24));
  for (int step = 0; step < 3; step++) busy->Pulser();
  ASSERT_EQ(6, busy->Phase());
  fBitmap->Lock();
  fContainer->SetHighColor(rgb_color{0, 0, 255, 255});
  fContainer->FillRect(fContainer->Bounds());
  fBitmap->Unlock();
  // Running (a pulser whose first frame is far off keeps the phase).
  busy->StartPulser(3600000000LL, 3600000000LL);
  Draw(busy);
  for (int32 y = 12; y <= 22; y++) {
    for (int32 x = 12; x <= 56; x++) {
      const int32 tx = ((x - 12 - 6) % 20 + 20) % 20;
      ASSERT_TRUE(Same(TilePixel(busy->Tile(), tx, y - 12), Pixel(x, y))) << x << "," << y;
    }
  }
  // Outside the inside, no tile: the frame and the untouched surroundings.
  EXPECT_TRUE(Same(rgb_color{0, 0, 255, 255}, Pixel(60, 15)));
  EXPECT_FALSE(Same(TilePixel(busy->Tile(), 0, 0), Pixel(10, 10)));

  // Stopped, the inside is one plain colour: no stripe stands still there.
  busy->Stop();
  Draw(busy);
  const rgb_color plain = Pixel(12, 12);
  for (int32 y = 12; y <= 22; y++)
    for (int32 x = 12; x <= 56; x++)
      ASSERT_TRUE(Same(plain, Pixel(x, y))) << x << "," << y;
  EXPECT_FALSE(Same(TilePixel(busy->Tile(), 11, 5), plain));
}

TEST_F(QVBusyViewTest, PhaseRunsThroughTenPositionsOnlyWhileShownAndEnabled)
{
  auto* busy = Place(new RecordingBusyView(), QVRect<int32>(10, 10, 58, 24));
  int32 phases[11];
  for (int32& phase : phases) {
    busy->Pulser();
    phase = busy->Phase();
  }
  const int32 expected[11] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 0, 2};
  for (int i = 0; i < 11; i++) EXPECT_EQ(expected[i], phases[i]);
  busy->SetEnabled(false, false);
  busy->Pulser();
  EXPECT_EQ(2, busy->Phase());
  busy->SetEnabled(true, false);
  busy->Hide(true);
  busy->Pulser();
  EXPECT_EQ(2, busy->Phase());
}

TEST_F(QVBusyViewTest, FirstFrameComesHalfASecondAfterTheLastStart)
{
  auto* busy = Place(new RecordingBusyView(), QVRect<int32>(10, 10, 58, 24));
  busy->Start();
  snooze(100000);
  // A second Start restarts the delay.
  const bigtime_t restarted = system_time();
  busy->Start();
  ASSERT_TRUE(WaitForCondition([&] { return busy->fFrames.load() >= 3; }));
  busy->Stop();
  busy->Stop();
  EXPECT_FALSE(busy->PulserRunning());
  EXPECT_GE(busy->fFirstFrame.load() - restarted, 490000);
  const int frames = busy->fFrames.load();
  EXPECT_EQ((frames * 2) % 20, busy->Phase());

  // Taken out of its window, a running indicator stops.
  busy->Start();
  EXPECT_TRUE(busy->PulserRunning());
  fRoot->RemoveChild(busy);
  EXPECT_FALSE(busy->PulserRunning());
  delete busy;
}

TEST_F(QVBusyViewTest, ClicksInvokeRunningOrNot)
{
  auto* busy = Place(new RecordingBusyView(), QVRect<int32>(10, 10, 58, 24));
  EXPECT_TRUE(busy->MouseDown(QVPoint<int32>(20, 15), B_PRIMARY_MOUSE_BUTTON, 1));
  busy->Start();
  EXPECT_TRUE(busy->MouseDown(QVPoint<int32>(20, 15), B_PRIMARY_MOUSE_BUTTON, 1));
  busy->Stop();
  EXPECT_EQ(2, busy->fInvokes);
  EXPECT_EQ(QVPoint<int32>(24, 15), busy->MinSize());
  EXPECT_EQ(QVPoint<int32>(65536, 15), busy->MaxSize());
  EXPECT_STREQ("Custom", busy->GadgetType());
}

}  // namespace
