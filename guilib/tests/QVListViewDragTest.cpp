// The list view's drag and drop in a shown window: starting a row drag, the
// message it drags, auto-scroll near the edges only while a drag runs, the
// roll-over and insertion-mark feedback, and which dropped messages may have
// their item pointers used.
#include <gtest/gtest.h>

#include <vector>

#include "AppDefs.h"
#include "DrawingTarget.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "ListTestItems.h"
#include "PixelProbe.h"
#include "QVSlider.h"
#include "WindowFixture.h"

namespace {

class QVListViewDragTest : public WindowFixture {
protected:
  QVListViewDragTest() : WindowFixture("list-drag", "list drag catcher") {}

  // The injected pointer and modifiers live outside the fixture object, so they are put back here;
  // otherwise a held button or key could carry over into the next test.
  void TearDown() override
  {
    interface_private::SetMouseState(BPoint(0, 0), 0);
    platform_set_modifiers(0);
    WindowFixture::TearDown();
  }

  void OpenList(int32 rows)
  {
    fView = new QVListView(nullptr, 0);
    for (int32 i = 0; i < rows; i++) fView->AddItem(new NamedItem("row " + std::to_string(i)), -1, false);
    QVControl* root = new QVControl("root", 0);
    root->AddChild(fView, nullptr);
    OpenWindow(QVRect<int32>(50, 50, 349, 249), "Drag", root);
  }

  // The middle of row `index`, in window coordinates (the container fills
  // the window, so they are the list's too).
  QVPoint<int32> RowPoint(int32 index)
  {
    QVPoint<int32> p;
    InWindow([&] {
      QVRect<int32> r = fView->ItemRect(index);
      p = fView->ConvertToListView(QVPoint<int32>(r.left + 40, (r.top + r.bottom) / 2));
    });
    return p;
  }

  // Takes window coordinates, as RowPoint gives them, but the injected state is in screen
  // coordinates. The conversion needs the window locked; if the lock fails, the point goes in
  // unconverted.
  void PointerAt(QVPoint<int32> p, uint32 buttons)
  {
    BPoint screen(float(p.x), float(p.y));
    if (fWindow->Lock()) {
      screen = fWindow->ConvertToScreen(screen);
      fWindow->Unlock();
    }
    interface_private::SetMouseState(screen, buttons);
  }

  int32 ScrollY()
  {
    int32 y = 0;
    InWindow([&] { y = fView->ScrollPosition().y; });
    return y;
  }

  // Set by OpenList, which has to run before the other helpers are used.
  QVListView* fView = nullptr;
};

TEST_F(QVListViewDragTest, RowDragStartsAfterTwoPixelsWithTheDraggedRows)
{
  ASSERT_NO_FATAL_FAILURE(OpenList(30));
  std::vector<QVListItem*> items;
  InWindow([&] {
    // The flags are set directly on the rows, so the current row does not change until the press
    // below.
    for (int32 i : {1, 4, 6}) {
      fView->ItemAt(i)->SetSelect(true);
      items.push_back(fView->ItemAt(i));
    }
  });
  // A Command press on row 6 keeps the flags and makes it current.
  const QVPoint<int32> press = RowPoint(6);
  const BPoint where(float(press.x), float(press.y));
  PointerAt(press, B_PRIMARY_MOUSE_BUTTON);
  // The modifier is set both in the platform state and in the event, and is released only after
  // Sync, when the press has been handled.
  platform_set_modifiers(0x2);
  EventInjector input(fWindow);
  input.MouseDown(where, B_PRIMARY_MOUSE_BUTTON, 1, 0x2);
  ASSERT_TRUE(input.Sync());
  platform_set_modifiers(0);

  // Starts as true so that the test fails if the lambda below never gets to run.
  bool draggingAfterOne = true;
  BMessage dragged;
  InWindow([&] {
    EXPECT_EQ(6, fView->CurrentSelection());
    // One pixel off on both axes is still no drag; two pixels on a single axis start it.
    fView->MouseHold(QVPoint<int32>(press.x + 1, press.y + 1), B_PRIMARY_MOUSE_BUTTON);
    draggingAfterOne = fWindow->_DragMessage() != nullptr;
    fView->MouseHold(QVPoint<int32>(press.x + 2, press.y), B_PRIMARY_MOUSE_BUTTON);
    // The message is copied while the window still holds it, so the checks below do not depend on
    // how long the drag lasts.
    if (fWindow->_DragMessage() != nullptr) dragged = *fWindow->_DragMessage();
  });
  EXPECT_FALSE(draggingAfterOne);
  std::vector<int32> indexes;
  int32 index = 0;
  // "itemindex" and "item" run in parallel: entry i of both describes the same row, in list order.
  // The loop ends at the first missing entry.
  for (int32 i = 0; dragged.FindInt32("itemindex", i, &index) == B_OK; i++) indexes.push_back(index);
  EXPECT_EQ((std::vector<int32>{1, 4, 6}), indexes);
  for (int32 i = 0; i < 3; i++) {
    void* item = nullptr;
    ASSERT_EQ(B_OK, dragged.FindPointer("item", i, &item));
    EXPECT_EQ(items[size_t(i)], item);
  }
  EXPECT_EQ(fView, QVListView::DropSource(&dragged));
  // Releases the button so that the drag does not outlast this part of the test.
  input.MouseUp(where);
  ASSERT_TRUE(input.Sync());

  // Nothing current and nothing flagged: nothing to drag.
  BMessage empty;
  InWindow([&] {
    fView->DeselectAll(false);
    fView->DraggingRequested(QVPoint<int32>(5, 5), &empty);
  });
  // With no row to drag, the message gets no fields at all, not even a source.
  EXPECT_EQ(0, empty.CountNames(B_ANY_TYPE));
}

TEST_F(QVListViewDragTest, AutoScrollStepsByClosenessToTheEdge)
{
  ASSERT_NO_FATAL_FAILURE(OpenList(200));
  QVRect<int32> I;
  InWindow([&] { I = fView->ItemsArea(); });
  // The step is 16 less the distance to the nearer edge: 16 - 0 = 16 on the edge row, 16 - 15 = 1
  // at fifteen pixels and 0 at sixteen. Up is negative, and a point outside the items area does
  // not scroll.
  const struct {
    int32 y;
    int32 moved;
  } cases[] = {{I.bottom, 16}, {I.bottom - 15, 1}, {I.bottom - 16, 0}, {I.bottom + 1, 0},
               {I.top, -16},   {I.top + 15, -1},   {I.top - 1, 0}};
  for (const auto& c : cases) {
    InWindow([&] {
      // Each case starts again from 500, with the bar and the view in agreement and room to move
      // both ways.
      fView->ArrowSliderRight()->Slider()->SetCurrentValue(500, false);
      fView->ScrollTo(QVPoint<int32>(0, 500));
    });
    const int32 before = ScrollY();
    InWindow([&] { fView->AutoScrollStep(QVPoint<int32>(I.left + 20, c.y)); });
    // The position is read only after the looper has caught up, so a scroll still under way is
    // counted.
    ASSERT_TRUE(SyncLooper(fWindow));
    EXPECT_EQ(before + c.moved, ScrollY()) << "at " << c.y;
  }
}

TEST_F(QVListViewDragTest, AutoScrollRunsOnlyWhileADragRuns)
{
  ASSERT_NO_FATAL_FAILURE(OpenList(200));
  QVRect<int32> I;
  InWindow([&] { I = fView->ItemsArea(); });
  const QVPoint<int32> middle(I.left + 20, (I.top + I.bottom) / 2);
  BMessage drag('drag');
  // The button has to be down before the drag moves in, because the pulser goes by the real button
  // state and stops when it is up.
  PointerAt(middle, B_PRIMARY_MOUSE_BUTTON);

  // A drag moving in starts the pulser, leaving stops it.
  bool running = false;
  InWindow([&] {
    fView->MouseMoved(middle, B_INSIDE_VIEW, &drag);
    running = fView->PulserRunning();
  });
  EXPECT_TRUE(running);
  InWindow([&] {
    fView->MouseMoved(middle, B_EXITED_VIEW, &drag);
    running = fView->PulserRunning();
  });
  EXPECT_FALSE(running);

  // With the button held at the last row a tick scrolls; once the button is
  // up (the drop happened) a tick scrolls nothing and the pulser stops.
  InWindow([&] { fView->MouseMoved(middle, B_ENTERED_VIEW, &drag); });
  const QVPoint<int32> edge(I.left + 20, I.bottom);
  // No move or exit is sent here: the running pulser has to notice the released button by itself,
  // hence the wait.
  PointerAt(edge, 0);
  EXPECT_TRUE(WaitForCondition([&] {
    bool stopped = false;
    InWindow([&] { stopped = !fView->PulserRunning(); });
    return stopped;
  }));
  // Taken after the pulser has stopped, so no tick of its own can change the position during the
  // comparisons below.
  const int32 before = ScrollY();
  fView->Pulser();
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(before, ScrollY());
  InWindow([&] { running = fView->PulserRunning(); });
  EXPECT_FALSE(running);
  // A tick called by hand works although the pulser is stopped. The pointer is on the last pixel
  // row, distance 0, so it scrolls the full 16.
  PointerAt(edge, B_PRIMARY_MOUSE_BUTTON);
  fView->Pulser();
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(before + 16, ScrollY());
}

TEST_F(QVListViewDragTest, RollOverOnRowsAndMarksBetweenThem)
{
  ASSERT_NO_FATAL_FAILURE(OpenList(5));
  BMessage drag('drag');
  PointerAt(RowPoint(0), B_PRIMARY_MOUSE_BUTTON);
  const rgb_color mark = qv_preferences->Color(QV_PEN_MARK).RGBColor();
  InWindow([&] {
    fView->EnableRollover(true);
    fView->EnableMarking(true);
    // A pointer this close to a boundary between rows marks the boundary; farther in, it rolls
    // over the row. At most one of the two is set.
    fView->SetMarkingOffset(3);
    const QVRect<int32> I = fView->ItemsArea();
    const QVRect<int32> row3 = fView->ItemRect(3);
    // Row rectangles are in list coordinates; adding the corner of the items area gives window
    // coordinates, as the list is not scrolled.
    auto at = [&](int32 listY) { return QVPoint<int32>(I.left + 30, I.top + listY); };

    fView->MouseMoved(at((row3.top + row3.bottom) / 2), B_INSIDE_VIEW, &drag);
    EXPECT_EQ(3, fView->RollOveredItem());
    EXPECT_EQ(-1, fView->MarkedItem());

    // One pixel below the top of row 3 is within the offset, so the mark goes before row 3 and the
    // roll-over ends.
    fView->MouseMoved(at(row3.top + 1), B_INSIDE_VIEW, &drag);
    EXPECT_EQ(3, fView->MarkedItem());
    // Any negative value means no row, so the test does not insist on -1.
    EXPECT_LT(fView->RollOveredItem(), 0);
    // The mark: two pixel rows about the boundary in the mark pen.
    const int32 y = I.top + row3.top;
    const BBitmap* screen = fWindow->_BackingStore();
    EXPECT_TRUE(PixelProbe::SameColor(mark, PixelProbe::BitmapPixel(screen, I.left + 50, y - 1)));
    EXPECT_TRUE(PixelProbe::SameColor(mark, PixelProbe::BitmapPixel(screen, I.left + 50, y)));

    fView->MouseMoved(at(fView->ItemRect(4).bottom + 20), B_INSIDE_VIEW, &drag);
    // The mark index is an insertion position, so with five rows it runs up to 5.
    EXPECT_EQ(5, fView->MarkedItem());  // after the last row
    // Moving the mark also has to restore the pixels at its old place.
    EXPECT_FALSE(PixelProbe::SameColor(mark, PixelProbe::BitmapPixel(screen, I.left + 50, y)));

    // The direct calls set and clear the feedback without a pointer move; -1 with no message
    // clears it.
    fView->RollOverItem(2, &drag);
    fView->RollOverItem(-1, nullptr);
    EXPECT_LT(fView->RollOveredItem(), 0);
    fView->MarkItem(-1, nullptr);
    EXPECT_LE(fView->MarkedItem(), -1);
  });
}

TEST_F(QVListViewDragTest, ItemPointersOnlyFromLiveListsOfThisProgram)
{
  ASSERT_NO_FATAL_FAILURE(OpenList(1));
  BMessage fromList('drag');
  fromList.AddPointer("Source", fView);
  EXPECT_EQ(fView, QVListView::DropSource(&fromList));

  auto* gone = new QVListView(nullptr, 0);
  BMessage fromGone('drag');
  fromGone.AddPointer("Source", gone);
  EXPECT_EQ(gone, QVListView::DropSource(&fromGone));
  delete gone;
  // The message still carries the old address, so the answer has to come from comparing it with
  // the lists alive, without reading through it. Create no list between the delete and this check:
  // it could get the same address and match.
  EXPECT_EQ(nullptr, QVListView::DropSource(&fromGone));

  int something = 0;
  BMessage fromElsewhere('drag');
  // A valid address that is not a list must be turned down too, again without being read as one.
  fromElsewhere.AddPointer("Source", &something);
  EXPECT_EQ(nullptr, QVListView::DropSource(&fromElsewhere));
  BMessage noSource('drag');
  // A message without a source and no message at all both give null.
  EXPECT_EQ(nullptr, QVListView::DropSource(&noSource));
  EXPECT_EQ(nullptr, QVListView::DropSource(nullptr));
}

}  // namespace
