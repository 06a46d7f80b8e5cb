// The scrollable picture: bar settings and offsets for pictures larger,
// smaller or as large as the area, with and without a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Bitmap.h"
#include "QVContainer.h"
#include "QVScrollPicture.h"
#include "QVSlider.h"
#include "QVWindow.h"
#include "ShellTest.h"

// Runs a QVScrollPicture inside a live window and checks how its two bars and the picture's
// offsets follow each other. The fixture builds the window, and a test takes its lock, hands over
// a bitmap, sizes the area through Area() and reads the sliders back. Scrolling runs the other
// way: a slider value is set and update_bitmap() turns it into a negative offset of the area. The
// window runs on its own thread, so the tests hold its lock while they touch the views.
class ScrollPictureTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fWindow = new QVWindow(QVRect<int32>(50, 50, 450, 350), "Picture", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                           0, 0);
    fPicture = new QVScrollPicture(nullptr, 0);
    // The view tree is put together before Run() starts the window's thread, so no lock is taken
    // here.
    QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 400, 300), "view");
    container->SetContent(fPicture);
    fWindow->AddChild(container);
    fWindow->Run();
  }

  void TearDown() override
  {
    // Quit() has to be called with the lock held and takes the lock down with the window, hence no
    // Unlock().
    if (fWindow->Lock())
      fWindow->Quit();
    ShellTest::TearDown();
  }

  // Gives the area the frame (0, 0)-(width, height) and sets the bars again.
  void Area(int32 width, int32 height)
  {
    // The frame's edges are inclusive: a width of 299 shows 300 pixels.
    fPicture->picture_area->SetFrame(QVRect<int32>(0, 0, width, height));
    fPicture->update_scrollbars();
  }

  static std::unique_ptr<BBitmap> Picture(int32 width, int32 height)
  {
    // BRect edges are inclusive too, so a picture 1000 wide runs from 0 to 999.
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
    uint32* pixels = static_cast<uint32*>(bitmap->Bits());
    // B_RGB32 takes four bytes a pixel. Each pixel holds its own index, which lets a test
    // recognise the content later.
    for (int32 i = 0; i < bitmap->BitsLength() / 4; i++)
      pixels[i] = (uint32)i;
    return bitmap;
  }

  QVWindow* fWindow = nullptr;
  QVScrollPicture* fPicture = nullptr;
};

TEST_F(ScrollPictureTest, BarsFollowThePictureAndTheArea)
{
  struct Case {
    int32 width, height;            // picture
    int32 area_width, area_height;  // area extents
    // The maximum is the number of pixels that do not fit, 0 if the picture fits: 1000 - 300 = 700
    // for an extent of 299.
    float h_max, v_max;
    // The visible share is taken from extents, not pixel counts, so 1000 pixels in an area of 299
    // give 299 / 999. A picture that fits gives 1.
    float h_view, v_view;
    bool h_enabled, v_enabled;
  };
  const Case cases[] = {
      {100, 50, 300, 200, 0, 0, 1, 1, false, false},
      {1000, 50, 299, 200, 700, 0, 299.0f / 999.0f, 1, true, false},
      {300, 300, 299, 299, 0, 0, 1, 1, false, false},  // exactly as large
      {301, 2000, 299, 299, 1, 1700, 299.0f / 300.0f, 299.0f / 1999.0f, true, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fWindow->Lock());
    auto bitmap = Picture(c.width, c.height);
    fPicture->SetBitmap(bitmap.get());
    Area(c.area_width, c.area_height);
    QVSlider* h = fPicture->h_scroll->Slider();
    QVSlider* v = fPicture->v_scroll->Slider();
    EXPECT_FLOAT_EQ(c.h_max, h->MaxValue()) << c.width;
    EXPECT_FLOAT_EQ(c.v_max, v->MaxValue()) << c.height;
    EXPECT_FLOAT_EQ(c.h_view, h->ViewValue()) << c.width;
    EXPECT_FLOAT_EQ(c.v_view, v->ViewValue()) << c.height;
    EXPECT_EQ(c.h_enabled, fPicture->h_scroll->IsEnabled()) << c.width;
    EXPECT_EQ(c.v_enabled, fPicture->v_scroll->IsEnabled()) << c.height;
    EXPECT_EQ(0, fPicture->picture_area->x_offset);
    EXPECT_EQ(0, fPicture->picture_area->y_offset);
    fWindow->Unlock();
  }
}

TEST_F(ScrollPictureTest, BarValueMovesThePictureByThatManyPixels)
{
  ASSERT_TRUE(fWindow->Lock());
  auto bitmap = Picture(1000, 50);
  fPicture->SetBitmap(bitmap.get());
  bitmap.reset();  // the area keeps its own copy
  Area(299, 200);
  fPicture->h_scroll->Slider()->SetCurrentValue(700, false);
  // Carries the bar's value over to the area. The picture moves left as the bar moves right, hence
  // the minus sign.
  fPicture->update_bitmap();
  EXPECT_EQ(-700, fPicture->picture_area->x_offset);
  fPicture->h_scroll->Slider()->SetCurrentValue(123, false);
  fPicture->update_bitmap();
  EXPECT_EQ(-123, fPicture->picture_area->x_offset);
  ASSERT_NE(nullptr, fPicture->picture_area->Bitmap());
  // Pixel 999 was filled with 999. The mask drops the bits outside that number, so the top byte of
  // the copy does not matter.
  EXPECT_EQ(999u, (uint32)(999 & static_cast<uint32*>(fPicture->picture_area->Bitmap()->Bits())[999]));

  // A wider area than what is left: the bar cannot stand past its end.
  Area(799, 200);
  // An extent of 799 shows 800 of the 1000 pixels, which leaves 200.
  EXPECT_FLOAT_EQ(200, fPicture->h_scroll->Slider()->MaxValue());
  EXPECT_LE(fPicture->h_scroll->Slider()->CurrentValue(), 200);
  EXPECT_GE(fPicture->picture_area->x_offset, -200);
  fWindow->Unlock();
}

TEST_F(ScrollPictureTest, NoPictureLeavesNothingToScroll)
{
  ASSERT_TRUE(fWindow->Lock());
  auto bitmap = Picture(1000, 1000);
  fPicture->SetBitmap(bitmap.get());
  Area(299, 299);
  // Scrolls down first, so that the zero offset expected below has something to undo.
  fPicture->v_scroll->Slider()->SetCurrentValue(500, false);
  fPicture->update_bitmap();
  // SetBitmap() also takes a path; the cast picks the bitmap overload, as a bare nullptr would fit
  // both.
  fPicture->SetBitmap(static_cast<BBitmap*>(nullptr));
  EXPECT_EQ(nullptr, fPicture->picture_area->Bitmap());
  Area(299, 299);
  for (QVArrowSlider* bar : {fPicture->h_scroll, fPicture->v_scroll}) {
    EXPECT_FLOAT_EQ(0, bar->Slider()->MaxValue());
    EXPECT_FLOAT_EQ(1, bar->Slider()->ViewValue());
    EXPECT_FALSE(bar->IsEnabled());
  }
  EXPECT_EQ(0, fPicture->picture_area->x_offset);
  EXPECT_EQ(0, fPicture->picture_area->y_offset);
  // An unreadable file leaves no picture either.
  std::ofstream(Real("/boot/not-a-picture")) << "text";
  // The file was written through its host path from Real(), while the picture is given the
  // platform path.
  fPicture->SetBitmap("/boot/not-a-picture");
  EXPECT_EQ(nullptr, fPicture->picture_area->Bitmap());
  fWindow->Unlock();
}

// Laid out in its window, the area takes the room that the bars leave,
// whatever the picture's size.
TEST_F(ScrollPictureTest, TheAreaFillsTheWindowBesideTheBars)
{
  auto bitmap = Picture(4000, 3000);
  ASSERT_TRUE(fWindow->Lock());
  fPicture->SetBitmap(bitmap.get());
  fWindow->Unlock();
  // The lock is released before this wait, because the window's thread needs it to work through
  // its messages.
  ASSERT_TRUE(SyncLooper(fWindow));
  ASSERT_TRUE(fWindow->Lock());
  QVRect<int32> area = fPicture->picture_area->Frame();
  fWindow->Unlock();
  // The window is 400 by 300, so these bounds leave the bars less than 50 in either direction.
  EXPECT_GT(area.right - area.left, 350);
  EXPECT_GT(area.bottom - area.top, 250);
}
