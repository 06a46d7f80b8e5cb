// The gallery's window after layout changes: collapsing and opening the
// details expander and enlarging the window leave no stale pixels, so the
// window equals a new window laid out the same way at the same size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "EventInjector.h"
#include "GalleryContent.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "QVControl.h"
#include "QVGroupExpander.h"
#include "QVTabGroup.h"
#include "QVWindow.h"
#include "WindowFixture.h"

namespace {

class GalleryRedrawTest : public WindowFixture {
protected:
  GalleryRedrawTest() : WindowFixture("gallery-redraw", "gallery catcher") {}

  void TearDown() override
  {
    for (QVWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    WindowFixture::TearDown();
  }

  // A shown gallery window of `frame`; `parts` points into its content.
  // `collapsed` folds the details before the window is first laid out.
  QVWindow* Open(QVRect<int32> frame, GalleryParts* parts, bool collapsed, int32 tab = -1)
  {
    QVControl* root = MakeGalleryContent(parts);
    if (collapsed) parts->details->SetValue(false);
    if (tab >= 0) parts->tabs->Select(tab);
    QVWindow* window =
        root->CreateWindow(frame, "gallery", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindows.push_back(window);
    ShowWindow(window);
    return window;
  }

  static QVRect<int32> FrameOf(BWindow* window)
  {
    window->Lock();
    BRect f = window->Frame();
    window->Unlock();
    return QVRect<int32>(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
  }

  // Clicks the middle of a gadget of `window`'s content.
  static void Click(BWindow* window, QVControl* gadget)
  {
    window->Lock();
    QVRect<int32> f = gadget->Frame();
    window->Unlock();
    EventInjector input(window);
    input.Click(BPoint((f.left + f.right) / 2, (f.top + f.bottom) / 2));
    ASSERT_TRUE(input.Sync());
  }

  // Compares `window` with a new gallery window of the same frame and
  // expander state, and closes the new one.
  // With `tab`, the new window opens on that page; with `click`, it gets
  // that click too (so that the same gadget has the focus).
  void ExpectSameAsFresh(QVWindow* window, bool collapsed, const char* step, int32 tab = -1,
                         const BPoint* click = nullptr)
  {
    SCOPED_TRACE(step);
    ASSERT_TRUE(SyncLooper(window));
    GalleryParts freshParts;
    QVWindow* fresh = Open(FrameOf(window), &freshParts, collapsed, tab);
    if (click != nullptr) {
      EventInjector input(fresh);
      input.Click(*click);
      ASSERT_TRUE(input.Sync());
    }
    std::unique_ptr<BBitmap> have = PixelProbe::CopyWindow(window);
    std::unique_ptr<BBitmap> want = PixelProbe::CopyWindow(fresh);
    ASSERT_TRUE(have && want);
    BPoint first;
    EXPECT_EQ(PixelProbe::CountDifferences(have.get(), want.get(), &first), 0)
        << "first at " << first.x << "," << first.y;
    // What reached the screen is the window as drawn.
    std::unique_ptr<BBitmap> shown = PixelProbe::CopyShown(window);
    EXPECT_EQ(PixelProbe::CountDifferences(shown.get(), have.get(), &first), 0)
        << "on the screen, first at " << first.x << "," << first.y;
    if (fresh->Lock()) fresh->Quit();
    fWindows.pop_back();
  }

  std::vector<QVWindow*> fWindows;
};

TEST_F(GalleryRedrawTest, CollapseExpandAndResizeLeaveTheWindowAsAFreshDrawOfIt)
{
  GalleryParts parts;
  QVWindow* window = Open(QVRect<int32>(60, 60, 679, 519), &parts, false);
  ExpectSameAsFresh(window, false, "first draw");

  Click(window, parts.details);
  ASSERT_FALSE(parts.details->Value());
  ExpectSameAsFresh(window, true, "collapsed");

  Click(window, parts.details);
  ASSERT_TRUE(parts.details->Value());
  ExpectSameAsFresh(window, false, "expanded again");

  ASSERT_TRUE(window->Lock());
  window->ResizeBy(40, 30);
  window->Unlock();
  ExpectSameAsFresh(window, false, "enlarged");

  Click(window, parts.details);
  ExpectSameAsFresh(window, true, "enlarged and collapsed");
}

// Every page shown by a click on its tab, coming from the page before it,
// looks as in a new window opened on that page: no page leaves pixels or
// platform views behind on the next.
TEST_F(GalleryRedrawTest, EachPageChosenByItsTabLooksAsAFreshWindowOnIt)
{
  GalleryParts parts;
  QVWindow* window = Open(QVRect<int32>(60, 60, 739, 699), &parts, false);
  int32 count = 0;
  ASSERT_TRUE(window->Lock());
  count = parts.tabs->CountChilds();
  window->Unlock();
  for (int32 tab = 1; tab < count; tab++) {
    ASSERT_TRUE(window->Lock());
    const QVRect<int32> frame = parts.tabs->Frame();
    int32 left = frame.left;
    for (int32 i = 0; i <= tab; i++) {
      float width = 0;
      parts.tabs->Labels()->FindFloat("RealWidth", i, &width);
      if (i == tab) left += int32(width) / 2;
      else left += int32(width);
    }
    const std::string label = parts.tabs->ChildAt(tab)->Label();
    window->Unlock();
    const BPoint where(left, frame.top + 6);
    EventInjector input(window);
    input.Click(where);
    ASSERT_TRUE(input.Sync());
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(tab, parts.tabs->CurrentSelection());
    window->Unlock();
    ExpectSameAsFresh(window, false, label.c_str(), tab, &where);
  }
}

}  // namespace
