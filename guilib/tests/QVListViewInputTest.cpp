// The list view's keys and presses off screen: selecting and moving with
// keys, presses on rows in both modes, double clicks, and the column bar:
// resizing, clicking, moving columns, the hide-columns menu and the pointer
// over column borders.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "AppDefs.h"
#include "Application.h"
#include "Cursor.h"
#include "DrawingFixture.h"
#include "InterfaceDefs.h"
#include "ListTestItems.h"
#include "PopUpScript.h"
#include "QVColumnBar.h"
#include "QVListColumn.h"

namespace {

constexpr uint32 kShift = 0x1;
constexpr uint32 kCommand = 0x2;
constexpr uint32 kControl = 0x4;

// Counts notifications and invocations instead of sending them.
class InputList : public QVListView {
public:
  InputList() : QVListView(nullptr, 0) {}
  void SelectionChanged() override { fNotified++; }
  status_t Invoke(BMessage* message) override
  {
    if (message == nullptr) fInvoked++;
    return B_OK;
  }
  int32 fNotified = 0;
  int32 fInvoked = 0;
};

// A column that counts its clicks instead of sorting.
class CountingColumn : public QVListColumn {
public:
  CountingColumn(const char* label, int32 width)
  {
    SetLabel(label);
    SetWidth(width);
  }
  void ColumnClicked(bool sort) override
  {
    if (sort) fClicks++;
  }
  int32 fClicks = 0;
};

class ListInput : public ToolkitTestRoot {
protected:
  static constexpr int kWidth = 400;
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
    fView = new InputList();
    fRoot->AddChild(fView, nullptr);
    fView->RenderSetup(false);
    Place(QVRect<int32>(0, 0, 299, 199));
    platform_set_modifiers(0);
  }

  void TearDown() override
  {
    platform_set_modifiers(0);
    fBitmap.reset();
    delete qv_preferences;
    qv_preferences = nullptr;
    ToolkitTestRoot::TearDown();
  }

  void Place(QVRect<int32> frame)
  {
    fView->SetFrame(frame);
    fView->SetClipRect(frame);
    fView->FrameModified(fView->Frame(), true);
  }

  void Fill(int32 rows)
  {
    for (int32 i = 0; i < rows; i++) fView->AddItem(new NamedItem("row " + std::to_string(i)), -1, false);
    fView->UpdateScrollBars(false);
  }

  bool Key(const char* bytes, uint32 modifiers = 0) { return fView->KeyDown(bytes, modifiers, 0); }

  // The middle of row `index` in view coordinates.
  QVPoint<int32> RowPoint(int32 index)
  {
    QVRect<int32> r = fView->ItemRect(index);
    return fView->ConvertToListView(QVPoint<int32>(r.left + 60, (r.top + r.bottom) / 2));
  }

  bool Press(QVPoint<int32> p, int32 clicks = 1, uint32 modifiers = 0)
  {
    platform_set_modifiers(modifiers);
    bool used = fView->MouseDown(p, B_PRIMARY_MOUSE_BUTTON, clicks);
    fView->MouseUp(p);
    platform_set_modifiers(0);
    return used;
  }

  std::vector<int32> Flagged()
  {
    std::vector<int32> rows;
    for (int32 i = 0; i < fView->CountItems(); i++)
      if (fView->ItemAt(i)->IsSelected()) rows.push_back(i);
    return rows;
  }

  // A point in the column bar at column x (from the first column's edge).
  QVPoint<int32> BarPoint(int32 x)
  {
    QVRect<int32> strip = fView->ColumnBar()->ColumnStrip();
    return QVPoint<int32>(strip.left + x, strip.top + 4);
  }

  std::unique_ptr<BBitmap> fBitmap;
  QVContainer* fContainer = nullptr;
  QVControl* fRoot = nullptr;
  InputList* fView = nullptr;
};

TEST_F(ListInput, CommandKeysSelectAndDeselectAll)
{
  EXPECT_TRUE(Key("a", kCommand));  // empty: used, nothing happens
  EXPECT_EQ(0, fView->fNotified);
  // Another command key goes on to the window (Ctrl+W closes it).
  EXPECT_FALSE(Key("w", kCommand)) << "empty";
  Fill(5);
  EXPECT_FALSE(Key("w", kCommand)) << "filled";
  fView->Select(1, false);
  EXPECT_TRUE(Key("a", kCommand));
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 3, 4}), Flagged());
  EXPECT_TRUE(Key("A", kCommand | kShift));
  EXPECT_TRUE(Flagged().empty());
  EXPECT_EQ(-1, fView->CurrentSelection());
  EXPECT_EQ(2, fView->fNotified);
  fView->SetEnabled(false, false);
  EXPECT_TRUE(Key("a", kCommand));
  EXPECT_TRUE(Flagged().empty());
  EXPECT_FALSE(Key("w", kCommand)) << "disabled";
}

TEST_F(ListInput, TopRowKeysSelectWithoutScrolling)
{
  Fill(40);
  const struct {
    const char* key;
    int32 row;
  } cases[] = {{"1", 0}, {"9", 8}, {"0", 9}, {"-", 10}, {"=", 11}, {"\\", 12}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Key(c.key)) << c.key;
    EXPECT_EQ(c.row, fView->CurrentSelection()) << c.key;
  }
  fView->ScrollTo(QVPoint<int32>(0, 400));
  EXPECT_TRUE(Key("1"));
  EXPECT_EQ(0, fView->CurrentSelection());
  EXPECT_EQ(400, fView->ScrollPosition().y);
  // Keys the list does not know go to the base gadget.
  EXPECT_FALSE(Key("q"));
}

TEST_F(ListInput, ArrowsMoveAndShiftArrowsFlagAndUnflag)
{
  Fill(10);
  const char down[] = {B_DOWN_ARROW, 0}, up[] = {B_UP_ARROW, 0};
  EXPECT_TRUE(Key(down));  // no current row: row 0
  EXPECT_EQ(0, fView->CurrentSelection());
  EXPECT_TRUE(Key(up));  // on row 0: nothing
  EXPECT_EQ(0, fView->CurrentSelection());
  for (int i = 0; i < 3; i++) Key(down, kShift);
  EXPECT_EQ((std::vector<int32>{0, 1, 2}), Flagged());
  EXPECT_EQ(3, fView->CurrentSelection());
  for (int i = 0; i < 3; i++) Key(up, kShift);
  EXPECT_TRUE(Flagged().empty());
  EXPECT_EQ(0, fView->CurrentSelection());
  const char end[] = {B_END, 0}, home[] = {B_HOME, 0};
  Key(end);
  EXPECT_EQ(9, fView->CurrentSelection());
  EXPECT_TRUE(Key(down));  // last row: nothing
  EXPECT_EQ(9, fView->CurrentSelection());
  Key(home);
  EXPECT_EQ(0, fView->CurrentSelection());
}

TEST_F(ListInput, PageKeysMoveByTheShownRows)
{
  Fill(100);
  fView->Select(0, false);
  const QVRect<int32> I = fView->ItemsArea();
  const int32 shown = fView->IndexOfItem(I.bottom - I.top, false) - fView->IndexOfItem(0, false);
  ASSERT_GT(shown, 3);
  const char pageDown[] = {B_PAGE_DOWN, 0}, pageUp[] = {B_PAGE_UP, 0};
  EXPECT_TRUE(Key(pageDown));
  EXPECT_EQ(shown, fView->CurrentSelection());
  for (int i = 0; i < 40; i++) Key(pageDown);
  EXPECT_EQ(99, fView->CurrentSelection());  // stops at the last row
  EXPECT_GT(fView->ScrollPosition().y, 0);   // and scrolled to it
  Key(pageUp);
  EXPECT_EQ(99 - shown, fView->CurrentSelection());
}

TEST_F(ListInput, EnterInvokesAndArrowsExpandAndCollapse)
{
  auto* parent = new NamedItem("parent");
  fView->AddItem(parent, -1, false);
  fView->AddItemUnder(parent, new NamedItem("child"), -1, false);
  fView->Select(0, false);
  ASSERT_TRUE(parent->Collapsed());
  const char right[] = {B_RIGHT_ARROW, 0}, left[] = {B_LEFT_ARROW, 0};
  Key(right);
  EXPECT_EQ(2, fView->CountItems());
  Key(left);
  EXPECT_EQ(1, fView->CountItems());
  Key(" ");
  EXPECT_EQ(2, fView->CountItems());
  // Enter is the list's only when it has a message to send; otherwise it
  // goes on to the window's default button.
  const char enter[] = {B_ENTER, 0};
  EXPECT_FALSE(Key(enter));
  EXPECT_EQ(0, fView->fInvoked);
  fView->SetMessage('invk');
  EXPECT_TRUE(Key(enter));
  EXPECT_EQ(1, fView->fInvoked);
  fView->DisableEvents();
  Key(enter);
  EXPECT_EQ(1, fView->fInvoked);
}

TEST_F(ListInput, PressesOnRows)
{
  Fill(10);
  // A double click on the current row invokes, on another row it selects.
  EXPECT_TRUE(Press(RowPoint(2)));
  EXPECT_EQ(2, fView->CurrentSelection());
  EXPECT_TRUE(Press(RowPoint(2), 2));
  EXPECT_EQ(1, fView->fInvoked);
  EXPECT_TRUE(Press(RowPoint(5), 2));
  EXPECT_EQ(5, fView->CurrentSelection());
  EXPECT_EQ(1, fView->fInvoked);

  // Control flags one row; Shift flags the range from the current row; a
  // plain press clears every flag, its own row's too.
  Press(RowPoint(7), 1, kControl);
  EXPECT_EQ((std::vector<int32>{7}), Flagged());
  Press(RowPoint(4), 1, kShift);
  EXPECT_EQ((std::vector<int32>{4, 5, 6, 7}), Flagged());
  EXPECT_EQ(4, fView->CurrentSelection());
  Press(RowPoint(6), 1, kCommand);  // Command keeps the flags
  EXPECT_EQ((std::vector<int32>{4, 5, 6, 7}), Flagged());
  Press(RowPoint(6));
  EXPECT_TRUE(Flagged().empty());
  EXPECT_EQ(6, fView->CurrentSelection());

  // A press below the last row deselects everything and is not used; with
  // the personal mode it does nothing.
  QVPoint<int32> below(RowPoint(9).x, RowPoint(9).y + 40);
  EXPECT_FALSE(Press(below));
  EXPECT_EQ(-1, fView->CurrentSelection());
  fView->Select(3, false);
  fView->SetPersonalMode(1);
  EXPECT_FALSE(Press(below));
  EXPECT_EQ(3, fView->CurrentSelection());

  // In multiple mode a Shift press without a current row only makes the
  // row current.
  fView->SetPersonalMode(0);
  fView->Select(-1, false);
  Press(RowPoint(8), 1, kShift);
  EXPECT_TRUE(Flagged().empty());
  EXPECT_EQ(8, fView->CurrentSelection());
}

TEST_F(ListInput, PressOnASignTogglesWithoutSelecting)
{
  auto* parent = new NamedItem("parent");
  fView->AddItem(parent, -1, false);
  fView->AddItemUnder(parent, new NamedItem("child"), -1, false);
  const QVRect<int32> r = fView->ItemRect(int32(0));
  QVPoint<int32> sign = fView->ConvertToListView(QVPoint<int32>(r.left + 10, (r.top + r.bottom) / 2));
  EXPECT_TRUE(Press(sign));
  EXPECT_EQ(2, fView->CountItems());
  EXPECT_EQ(-1, fView->CurrentSelection());
}

// Answers every even row as selected, whatever the flags say.
class EvenRowsList : public QVListView {
public:
  EvenRowsList() : QVListView(nullptr, 0) {}
  bool IsItemSelected(int32 index) override { return index % 2 == 0; }
};

TEST_F(ListInput, CountingTheSelectionHonoursOverrides)
{
  Fill(9);
  fView->Select(4, false);
  fView->ItemAt(1)->SetSelect(true);
  fView->ItemAt(4)->SetSelect(true);  // current and flagged: once
  EXPECT_EQ(2, fView->CountSelectedItems());
  fView->SetListMode(0);  // flags do not count in single mode
  EXPECT_EQ(1, fView->CountSelectedItems());
  EvenRowsList even;
  for (int32 i = 0; i < 9; i++) even.AddItem(new NamedItem("row"), -1, false);
  EXPECT_EQ(5, even.CountSelectedItems());
}

// Deselecting draws only the rows whose look changes; the result equals a
// full repaint.
TEST_F(ListInput, DeselectingRedrawsLikeAFullRepaint)
{
  Fill(60);
  fView->ScrollTo(QVPoint<int32>(0, 90));
  for (int32 i : {2, 6, 7, 30}) fView->ItemAt(i)->SetSelect(true);
  fView->Select(8, false);
  ASSERT_TRUE(fView->Lock());
  fView->Draw(fView->Frame());
  fView->DeselectAll(false);
  BBitmap deselected(fBitmap.get());
  fView->Draw(fView->Frame());
  fView->Unlock();
  BPoint first;
  EXPECT_EQ(0, PixelProbe::CountDifferences(&deselected, fBitmap.get(), &first))
      << "first at " << first.x << "," << first.y;
}

// Counting and clearing skip their walk while no shown row can be flagged;
// every way a flag can reach a shown row must still be seen.
TEST_F(ListInput, FlagsReachingShownRowsAreCounted)
{
  auto* parent = new NamedItem("parent");
  fView->AddItem(parent, -1, false);
  auto* child = new NamedItem("child");
  fView->AddItemUnder(parent, child, -1, false);
  Fill(3);
  EXPECT_EQ(0, fView->CountSelectedItems());  // walks, finds none
  EXPECT_EQ(0, fView->CountSelectedItems());
  child->SetSelect(true);  // hidden under its collapsed parent
  EXPECT_EQ(0, fView->CountSelectedItems());
  fView->Collapse(parent, false, false);
  EXPECT_EQ(1, fView->CountSelectedItems());
  fView->DeselectAll(false);
  EXPECT_EQ(0, fView->CountSelectedItems());
  auto* flagged = new NamedItem("flagged");
  flagged->SetSelect(true);
  fView->AddItem(flagged, 0, false);
  EXPECT_EQ(1, fView->CountSelectedItems());
  fView->DeselectAll(false);
  fView->ItemAt(2)->SetSelect(true);
  EXPECT_EQ(1, fView->CountSelectedItems());
  Press(RowPoint(3));  // a plain press clears the flags
  EXPECT_TRUE(Flagged().empty());
  EXPECT_EQ(1, fView->CountSelectedItems());
}

class ColumnBarInput : public ListInput {
protected:
  void SetUp() override
  {
    ListInput::SetUp();
    // The pointer shape is the application's.
    fApp = std::make_unique<BApplication>("application/x-vnd.Tessaline-ListInputTest");
    a.SetMinWidth(30);
    a.SetMaxWidth(150);
    for (CountingColumn* column : {&a, &b, &c}) fView->AddColumn(column, -1);
    Fill(5);
  }
  void TearDown() override
  {
    for (CountingColumn* column : {&a, &b, &c}) fView->RemoveColumn(column);
    ListInput::TearDown();
    fApp.reset();
  }
  std::string Order()
  {
    std::string order;
    for (int32 i = 0; i < fView->CountColumns(); i++) order += fView->ColumnAt(i)->Label();
    return order;
  }
  std::unique_ptr<BApplication> fApp;
  CountingColumn a{"a", 80}, b{"b", 60}, c{"c", 70};
};

TEST_F(ColumnBarInput, BordersResizeWithinTheLimits)
{
  // 3 pixels into b, still a's border: a resize of a.
  QVPoint<int32> p = BarPoint(83);
  ASSERT_TRUE(fView->MouseDown(p, B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(0, std::memcmp(platform_current_cursor(), QVListView::kResizeCursor, B_CURSOR_DATA_SIZE));
  fView->MouseHold(BarPoint(100), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(100, a.Width());
  fView->MouseHold(BarPoint(200), B_PRIMARY_MOUSE_BUTTON);  // past the maximum: kept
  EXPECT_EQ(100, a.Width());
  fView->MouseHold(BarPoint(150), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(150, a.Width());
  fView->MouseHold(BarPoint(10), B_PRIMARY_MOUSE_BUTTON);  // below the minimum: kept
  EXPECT_EQ(150, a.Width());
  fView->MouseUp(BarPoint(150));
  EXPECT_EQ(0, a.fClicks);  // a resize never clicks
  EXPECT_FALSE(fView->ColumnBar()->Pressed());
  EXPECT_EQ(0, std::memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE));
}

TEST_F(ColumnBarInput, ClicksWithoutMotionCallTheColumn)
{
  fView->MouseDown(BarPoint(110), B_PRIMARY_MOUSE_BUTTON, 1);
  fView->MouseUp(BarPoint(111));
  EXPECT_EQ(1, b.fClicks);
  // A column that does not move is clicked too; motion beyond a pixel is no
  // click.
  c.Moveable(false);
  fView->MouseDown(BarPoint(170), B_PRIMARY_MOUSE_BUTTON, 1);
  EXPECT_EQ(3, fView->ColumnBar()->DragMode());
  fView->MouseUp(BarPoint(170));
  EXPECT_EQ(1, c.fClicks);
  fView->MouseDown(BarPoint(110), B_PRIMARY_MOUSE_BUTTON, 1);
  fView->MouseUp(BarPoint(113));
  EXPECT_EQ(1, b.fClicks);
}

TEST_F(ColumnBarInput, DraggingPastANeighboursMiddleExchanges)
{
  // a grabbed at 40 and moved right: b's middle is at 80 + 30.
  fView->MouseDown(BarPoint(40), B_PRIMARY_MOUSE_BUTTON, 1);
  fView->MouseHold(BarPoint(100), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ("abc", Order());
  EXPECT_TRUE(fView->ColumnBar()->RubberBand().IsValid());
  fView->MouseHold(BarPoint(200), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ("bac", Order());
  // c does not move: a stops before it.
  c.Moveable(false);
  fView->MouseHold(BarPoint(300), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ("bac", Order());
  fView->MouseUp(BarPoint(300));
  EXPECT_EQ(0, a.fClicks);
  EXPECT_FALSE(fView->ColumnBar()->RubberBand().IsValid());
}

TEST_F(ColumnBarInput, HideColumnsMenuIsAnsweredByScript)
{
  b.Hideable(false);
  PopUpScript script;
  script.Choose("c");
  QVRect<int32> strip = fView->ColumnBar()->ColumnStrip();
  QVPoint<int32> button(strip.right + 4, strip.top + 4);
  EXPECT_FALSE(fView->MouseDown(button, B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_TRUE(c.IsHidden());
  ASSERT_EQ(1u, script.Shown().size());
  EXPECT_EQ("a|b|c", script.Shown()[0]);
  script.Choose("c");
  fView->MouseDown(button, B_PRIMARY_MOUSE_BUTTON, 1);
  EXPECT_FALSE(c.IsHidden());
  // An entry for a column that cannot hide changes nothing.
  script.Choose("b");
  fView->MouseDown(button, B_PRIMARY_MOUSE_BUTTON, 1);
  EXPECT_FALSE(b.IsHidden());
}

TEST_F(ColumnBarInput, PointerOverBordersTakesTheResizeShape)
{
  auto current = [] { return platform_current_cursor(); };
  fView->MouseMoved(BarPoint(81), B_INSIDE_VIEW, nullptr);
  EXPECT_EQ(0, std::memcmp(current(), QVListView::kResizeCursor, B_CURSOR_DATA_SIZE));
  EXPECT_TRUE(QVListView::CursorSet());
  fView->MouseMoved(BarPoint(40), B_INSIDE_VIEW, nullptr);
  EXPECT_EQ(0, std::memcmp(current(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE));
  // The border of a fixed-width column keeps the shape.
  b.SetMinWidth(60);
  b.SetMaxWidth(60);
  fView->MouseMoved(BarPoint(141), B_INSIDE_VIEW, nullptr);
  EXPECT_EQ(0, std::memcmp(current(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE));
  // Leaving the bar for the rows gives the standard shape back.
  fView->MouseMoved(BarPoint(81), B_INSIDE_VIEW, nullptr);
  fView->MouseMoved(RowPoint(1), B_INSIDE_VIEW, nullptr);
  EXPECT_EQ(0, std::memcmp(current(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE));
}

// The resize pointer, drawn as the toolkit's picture: '#' black, 'o' white,
// '.' not drawn.
TEST(ListResizeCursor, MatchesItsPictureByteForByte)
{
  const char* picture[16] = {
      "................", "................", "......###.......", ".#....#o#....#..",
      ".##...#o#...##..", ".#o#..#o#..#o#..", ".#oo#.#o#.#oo#..", ".#ooo##o##ooo#..",
      ".#oo#.#o#.#oo#..", ".#o#..#o#..#o#..", ".##...#o#...##..", ".#....#o#....#..",
      "......###.......", "................", "................", "................"};
  uint8 want[68] = {16, 1, 7, 7};
  for (int row = 0; row < 16; row++)
    for (int x = 0; x < 16; x++) {
      const uint8 bit = uint8(0x80 >> (x % 8));
      const int at = row * 2 + x / 8;
      if (picture[row][x] == '#') want[4 + at] |= bit;
      if (picture[row][x] != '.') want[36 + at] |= bit;
    }
  EXPECT_EQ(0, std::memcmp(want, QVListView::kResizeCursor, sizeof(want)));
}

}  // namespace
