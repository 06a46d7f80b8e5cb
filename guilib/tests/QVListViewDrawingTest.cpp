// Drawing and scrolling of the list view off screen: the scroll-bar
// decisions, the minimum size, rows, tree lines and fillers, scrolling by
// copied pixels against a full repaint, and the jump to the current row.
#include <gtest/gtest.h>

#include <memory>

#include "DrawingFixture.h"
#include "ListTestItems.h"
#include "PopUpScript.h"
#include "QVArrowSlider.h"
#include "QVColumnBar.h"
#include "QVListColumn.h"
#include "QVSlider.h"

namespace {

class ListDrawing : public ToolkitTestRoot {
protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override
  {
    ToolkitTestRoot::SetUp();
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    ASSERT_NO_FATAL_FAILURE(AttachContainer(kWidth, kHeight, &fBitmap, &fContainer));
    fRoot = new QVControl("root", 0);
    fRoot->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fRoot->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fContainer->SetContent(fRoot);
  }

  void TearDown() override
  {
    fBitmap.reset();
    delete qv_preferences;
    qv_preferences = nullptr;
    ToolkitTestRoot::TearDown();
  }

  // A list view placed at `frame` and laid out as a layout would.
  QVListView* PlaceList(QVRect<int32> frame)
  {
    QVListView* view = new QVListView(nullptr, 0);
    fRoot->AddChild(view, nullptr);
    view->RenderSetup(false);
    Layout(view, frame);
    return view;
  }

  void Layout(QVListView* view, QVRect<int32> frame)
  {
    view->SetFrame(frame);
    view->SetClipRect(frame);
    view->FrameModified(view->Frame(), true);
  }

  void Fill(QVListView* view, int32 rows)
  {
    for (int32 i = 0; i < rows; i++) view->AddItem(new NamedItem("row " + std::to_string(i)), -1, false);
    view->UpdateScrollBars(false);
  }

  // The height the rows measure for themselves.
  static int32 RowHeight(QVListView* view)
  {
    NamedItem probe("probe");
    probe.RenderSetup(view);
    return probe.Height();
  }

  void DrawAll(QVListView* view)
  {
    ASSERT_TRUE(view->Lock());
    view->Draw(view->Frame());
    view->Unlock();
  }

  rgb_color Pixel(int x, int y) const { return PixelProbe::BitmapPixel(fBitmap.get(), x, y); }
  static rgb_color Pen(qv_pen pen) { return qv_preferences->Color(pen).RGBColor(); }
  bool Is(int x, int y, qv_pen pen) const { return PixelProbe::SameColor(Pixel(x, y), Pen(pen)); }

  std::unique_ptr<BBitmap> Snapshot() const { return std::make_unique<BBitmap>(fBitmap.get()); }

  std::unique_ptr<BBitmap> fBitmap;
  QVContainer* fContainer = nullptr;
  QVControl* fRoot = nullptr;
};

TEST_F(ListDrawing, ScrollBarsAppearWhenTheContentsOverflow)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 203, 203));
  // Empty: both folded; the items area is the inside less the column bar.
  EXPECT_TRUE(view->ArrowSliderRight()->IsFolded());
  EXPECT_TRUE(view->ArrowSliderBottom()->IsFolded());
  QVRect<int32> inside = view->CutFrame(view->Frame());
  QVRect<int32> bar = view->ColumnBar()->Frame();
  EXPECT_EQ(QVRect<int32>(inside.left, inside.top + bar.bottom - bar.top, inside.right, inside.bottom),
            view->ItemsArea());

  // Many rows in one column: only the right bar, however wide.
  Fill(view, 30);
  EXPECT_FALSE(view->ArrowSliderRight()->IsFolded());
  EXPECT_TRUE(view->ArrowSliderBottom()->IsFolded());
  const int32 rw = view->ArrowSliderRight()->CurrentMinSize().x;
  const int32 bh = view->ArrowSliderBottom()->CurrentMinSize().y;
  const int32 availW = inside.right - inside.left;
  const int32 availH = (inside.bottom - inside.top) - (bar.bottom - bar.top);

  // Columns wider than the room, rows that fit unless the bottom bar takes
  // its share, and rows that fit even then.
  QVListColumn a, b;
  a.SetWidth(availW);
  b.SetWidth(40);
  view->AddColumn(&a, -1);
  view->AddColumn(&b, -1);
  delete view->MakeEmpty(false);
  // H = rows * h + h (spare row) - 1.
  const int32 h = RowHeight(view);
  int32 fitting = (availH - bh + 1) / h - 1;
  Fill(view, fitting);
  EXPECT_TRUE(view->ArrowSliderRight()->IsFolded());
  EXPECT_FALSE(view->ArrowSliderBottom()->IsFolded());
  int32 squeezed = (availH + 1) / h - 1;
  if (squeezed > fitting) {
    delete view->MakeEmpty(false);
    Fill(view, squeezed);
    EXPECT_FALSE(view->ArrowSliderRight()->IsFolded());
    EXPECT_FALSE(view->ArrowSliderBottom()->IsFolded());
  }
  // Rows that overflow and columns that fit only without the right bar.
  a.SetWidth(availW - 40 - rw + 1);
  delete view->MakeEmpty(false);
  Fill(view, 30);
  EXPECT_FALSE(view->ArrowSliderRight()->IsFolded());
  EXPECT_FALSE(view->ArrowSliderBottom()->IsFolded());
  a.SetWidth(availW - 40 - rw);
  view->UpdateScrollBars(false);
  EXPECT_FALSE(view->ArrowSliderRight()->IsFolded());
  EXPECT_TRUE(view->ArrowSliderBottom()->IsFolded());
  view->RemoveColumn(&a);
  view->RemoveColumn(&b);
}

TEST_F(ListDrawing, VerticalRangeHasTheSpareRow)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 203, 103));
  Fill(view, 20);
  QVRect<int32> inside = view->CutFrame(view->Frame());
  QVRect<int32> bar = view->ColumnBar()->Frame();
  int32 availH = (inside.bottom - inside.top) - (bar.bottom - bar.top);
  const int32 h = RowHeight(view);
  EXPECT_FLOAT_EQ(float(21 * h - 1 - availH), view->ArrowSliderRight()->Slider()->MaxValue());
  view->SetPersonalMode(1);
  delete view->RemoveItem(0, false);  // the next change of the tree counts again
  view->UpdateScrollBars(false);
  EXPECT_FLOAT_EQ(float(19 * h - 1 - availH), view->ArrowSliderRight()->Slider()->MaxValue());
}

TEST_F(ListDrawing, MinSizeWithTheDefaultColumn)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 203, 203));
  QVPoint<int32> size = view->MinSize();
  QVPoint<int32> r = view->ArrowSliderRight()->CurrentMinSize();
  EXPECT_EQ(std::max<int32>(r.x + 1, 32) + 4, size.x);
  EXPECT_EQ(QVPoint<int32>(65536, 65536), view->MaxSize());
}

TEST_F(ListDrawing, EmptyListAndOtherModesDrawOnlyFillers)
{
  QVListView* view = PlaceList(QVRect<int32>(10, 10, 209, 209));
  DrawAll(view);
  QVRect<int32> items = view->ItemsArea();
  EXPECT_TRUE(Is(items.left, items.top, QV_PEN_BG_LIST));
  EXPECT_TRUE(Is(items.right, items.bottom, QV_PEN_BG_LIST));
  EXPECT_EQ(-1, view->CurrentSelection());
  view->ScrollTo(QVPoint<int32>(0, 40));
  EXPECT_EQ(QVPoint<int32>(0, 0), view->ScrollPosition());

  Fill(view, 3);
  const int32 h = RowHeight(view);
  view->Select(0, false);
  // Another mode leaves the rows' pixels alone and fills below them.
  view->SetListMode(2);
  ASSERT_TRUE(view->Lock());
  view->SetHighPen(QV_PEN_MARK);
  view->FillRect(items);
  view->Draw(view->Frame());
  view->Unlock();
  EXPECT_TRUE(Is(items.left + 1, items.top + 1, QV_PEN_MARK));
  EXPECT_TRUE(Is(items.left + 1, items.top + 3 * h + 1, QV_PEN_BG_LIST));
  view->SetListMode(1);
  DrawAll(view);
  EXPECT_TRUE(Is(items.left + 1, items.top + 1, QV_PEN_TEXT_BG_CURSOR));
  EXPECT_TRUE(Is(items.left + 1, items.top + h + 1, QV_PEN_BG_LIST));
}

TEST_F(ListDrawing, TreeLinesAndSigns)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 239, 199));
  NamedItem* parent = new NamedItem("parent");
  NamedItem* next = new NamedItem("next");
  view->AddItem(parent, -1, false);
  view->AddItem(next, -1, false);
  view->AddItemUnder(parent, new NamedItem("child"), -1, false);
  view->Collapse(parent, false, false);
  DrawAll(view);
  QVRect<int32> items = view->ItemsArea();
  // Level 0 with indent 15: L = left + 2, the vertical line of the next
  // sibling at x = L + 7 below the sign; the sign at L + 3.
  const int32 L = items.left + 2, h = parent->Height();
  EXPECT_TRUE(Is(L + 7, items.top + h - 1, QV_PEN_HALFDARK));      // down to the next sibling
  EXPECT_TRUE(Is(L + 7, items.top + h + 1, QV_PEN_HALFDARK));      // past the child's row
  EXPECT_TRUE(Is(L + 15 + 7, items.top + h - 1, QV_PEN_HALFDARK));  // down to the child
  const int32 vm = (h - 1 - 9) / 2;
  EXPECT_FALSE(Is(L + 3 + 4, items.top + vm + 4, QV_PEN_BG_LIST));  // the sign
}

// The row menu's "Expand all" and "Collapse all" open and close the row and
// every row below it; the rows beside it stay as they were.
TEST_F(ListDrawing, RowMenuExpandsAndCollapsesTheWholeSubtree)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 239, 199));
  NamedItem* a = new NamedItem("a");
  NamedItem* b = new NamedItem("b");
  NamedItem* e = new NamedItem("e");
  view->AddItem(a, -1, false);
  view->AddItem(e, -1, false);
  view->AddItemUnder(a, b, -1, false);
  view->AddItemUnder(b, new NamedItem("c"), -1, false);
  view->AddItemUnder(a, new NamedItem("d"), -1, false);
  view->AddItemUnder(e, new NamedItem("f"), -1, false);
  EXPECT_EQ(Names({"a", "e"}), RowNames(*view));

  // A press of the secondary button beside the sign opens the menu.
  QVPoint<int32> beside(60, 5);
  PopUpScript script;
  script.Choose("Expand all");
  a->MouseDown(beside, B_SECONDARY_MOUSE_BUTTON, 1);
  EXPECT_EQ(Names({"a", "b", "c", "d", "e"}), RowNames(*view));
  ASSERT_EQ(1u, script.Shown().size());
  EXPECT_EQ("Collapse|Expand||Collapse all|Expand all", script.Shown()[0]);

  script.Choose("Collapse all");
  a->MouseDown(beside, B_SECONDARY_MOUSE_BUTTON, 1);
  EXPECT_EQ(Names({"a", "e"}), RowNames(*view));
  // Collapsed with it, b stays closed when a opens again alone.
  script.Choose("Expand");
  a->MouseDown(beside, B_SECONDARY_MOUSE_BUTTON, 1);
  EXPECT_EQ(Names({"a", "b", "d", "e"}), RowNames(*view));
}

TEST_F(ListDrawing, ScrollingByCopyEqualsAFullRepaint)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 239, 199));
  Fill(view, 100);
  view->Select(3, false);
  DrawAll(view);
  for (int32 to : {17, 5, 120, 90, 1000, 0}) {
    view->ScrollTo(QVPoint<int32>(0, to));
    ASSERT_EQ(to, view->ScrollPosition().y);
    // The bar follows a scroll the program asked for.
    EXPECT_FLOAT_EQ(float(to), view->ArrowSliderRight()->Slider()->CurrentValue());
    std::unique_ptr<BBitmap> scrolled = Snapshot();
    DrawAll(view);
    BPoint first;
    EXPECT_EQ(0, PixelProbe::CountDifferences(scrolled.get(), fBitmap.get(), &first))
        << "to " << to << " first at " << first.x << "," << first.y;
  }
}

TEST_F(ListDrawing, JumpToSelectedBringsTheRowIntoView)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 239, 199));
  Fill(view, 100);
  const int32 h = view->ItemsArea().bottom - view->ItemsArea().top;
  const int32 row = RowHeight(view);
  view->Select(50, false);
  view->JumpToSelected();
  EXPECT_EQ(51 * row - 1 - h, view->ScrollPosition().y);
  EXPECT_FLOAT_EQ(float(view->ScrollPosition().y), view->ArrowSliderRight()->Slider()->CurrentValue());
  view->Select(10, false);
  view->JumpToSelected();
  EXPECT_EQ(10 * row, view->ScrollPosition().y);
  view->Select(-1, false);
  view->JumpToSelected();
  EXPECT_EQ(10 * row, view->ScrollPosition().y);
}

TEST_F(ListDrawing, SortArrowOnlyOnTheSortColumn)
{
  QVListView* view = PlaceList(QVRect<int32>(0, 0, 239, 199));
  QVListColumn a, b;
  a.SetWidth(100);
  b.SetWidth(100);
  view->AddColumn(&a, -1);
  view->AddColumn(&b, -1);
  Fill(view, 2);
  a.ColumnClicked(false);
  a.SetSortOrder(true);
  DrawAll(view);
  QVRect<int32> bar = view->ColumnBar()->Frame();
  // The arrow's tip row: (R - 7, y0) with R the cell's right + 1.
  const int32 left = view->CutFrame(view->Frame()).left;
  const int32 R = left + 100, y0 = bar.top + (bar.bottom - 1 - bar.top - 3) / 2;
  EXPECT_TRUE(Is(R - 7, y0 + 1, QV_PEN_MARK));
  EXPECT_FALSE(Is(R + 100 - 7, y0 + 1, QV_PEN_MARK));
  view->HideColumnSorting(true, false);
  DrawAll(view);
  EXPECT_FALSE(Is(R - 7, y0 + 1, QV_PEN_MARK));
  view->RemoveColumn(&a);
  view->RemoveColumn(&b);
}

}  // namespace
