// Layout of gadget groups: minimum and maximum sizes, sharing of the room by
// weights, limits, grids with their fillers, hiding, alignment and force
// mode. Everything runs without a window: the passes are driven directly.
#include <gtest/gtest.h>

#include <cstring>

#include "QVControl.h"
#include "QVSafetyGroup.h"

namespace {

// A leaf gadget that knows its own size, in pixels.
class Leaf : public QVControl {
public:
  Leaf(int32 width, int32 height, int32 maxWidth = 65537, int32 maxHeight = 65537)
      : QVControl(nullptr, 0), fMin(width, height), fMax(maxWidth, maxHeight)
  {
  }
  QVPoint<int32> MinSize() override { return fMin; }
  QVPoint<int32> MaxSize() override { return fMax; }
  const char* GadgetType() override { return "Leaf"; }

private:
  QVPoint<int32> fMin;
  QVPoint<int32> fMax;
};

class QVGroupTest : public ::testing::Test {
protected:
  void SetUp() override { fRoot = new QVControl(nullptr, 0); }
  void TearDown() override { delete fRoot; }

  Leaf* AddLeaf(int32 width, int32 height, int32 maxWidth = 65537, int32 maxHeight = 65537)
  {
    Leaf* leaf = new Leaf(width, height, maxWidth, maxHeight);
    fRoot->AddChild(leaf, nullptr);
    return leaf;
  }

  // Lays the root out in a rectangle of the given extents at the origin.
  void Layout(int32 width, int32 height) { fRoot->CalcFullLayout(QVRect<int32>(0, 0, width, height), false); }

  QVControl* fRoot = nullptr;
};

TEST_F(QVGroupTest, MinimumOfALineSumsChildrenAndSteps)
{
  AddLeaf(10, 5);
  AddLeaf(20, 7);
  AddLeaf(30, 6);
  fRoot->SetSpace(3);
  fRoot->CalcMinSizes(false);
  // Extents 9 + 19 + 29 and two steps of 4: 65, i.e. 66 pixels.
  EXPECT_EQ(fRoot->CurrentMinSize().x, 65);
  EXPECT_EQ(fRoot->CurrentMinSize().y, 6);

  fRoot->SetBorder(QVRect<int32>(2, 3, 4, 5));
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(fRoot->CurrentMinSize().x, 65 + 6);
  EXPECT_EQ(fRoot->CurrentMinSize().y, 6 + 8);

  // A vertical line sums heights instead.
  fRoot->SetBorder(QVRect<int32>(0, 0, 0, 0));
  fRoot->SetOrientation(1);
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(fRoot->CurrentMinSize().x, 29);
  EXPECT_EQ(fRoot->CurrentMinSize().y, 4 + 6 + 5 + 2 * 4);
}

TEST_F(QVGroupTest, SharingByWeights)
{
  struct Case {
    const char* name;
    int32 minWidth;      // pixels, both children
    int32 weight0;
    int32 weight1;
    int32 room;          // extents left after the step
    int32 extent0;
    int32 extent1;
  };
  const Case cases[] = {
      // 11 spare pixels: 5 each in the first sweep, the last one goes to
      // the first child.
      {"equal weights, odd room", 1, 100, 100, 11, 6, 5},
      {"equal weights, minimums", 10, 100, 100, 29, 15, 14},
      // Weights 0: both start at their minimum and the rest goes out one
      // pixel per line in turn.
      {"all weights zero", 30, 0, 0, 96, 48, 48},
      // A child of weight 0 stays at its minimum while the other takes the
      // room.
      {"one weight zero", 10, 0, 100, 80, 9, 71},
      {"weights 1 to 3", 1, 100, 300, 40, 10, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete fRoot;
    fRoot = new QVControl(nullptr, 0);
    Leaf* a = AddLeaf(c.minWidth, 10);
    Leaf* b = AddLeaf(c.minWidth, 10);
    a->SetWeight(QVPoint<int32>(c.weight0, 100));
    b->SetWeight(QVPoint<int32>(c.weight1, 100));
    Layout(c.room + 4, 9);
    EXPECT_EQ(a->Frame().Width(), c.extent0);
    EXPECT_EQ(b->Frame().Width(), c.extent1);
    // The children fill the line with one step between them.
    EXPECT_EQ(a->Frame().left, 0);
    EXPECT_EQ(b->Frame().left, a->Frame().right + 4);
    EXPECT_EQ(b->Frame().right, c.room + 4);
  }
}

TEST_F(QVGroupTest, MaximumStopsGrowth)
{
  Leaf* a = AddLeaf(1, 10, 20);
  Leaf* b = AddLeaf(1, 10);
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(a->CurrentMaxSize().x, 19);
  Layout(104, 9);
  EXPECT_EQ(a->Frame().Width(), 19);
  EXPECT_EQ(b->Frame().Width(), 81);

  // The user maximum limits a group even when its children could grow, and
  // the computed maximum never falls below the minimum.
  fRoot->SetUserMaxSize(QVPoint<int32>(10, 10));
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(fRoot->CurrentMaxSize().x, 10);
  EXPECT_EQ(fRoot->CurrentMaxSize().y, 10);
  fRoot->SetUserMaxSize(QVPoint<int32>(2, 2));
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(fRoot->CurrentMinSize().x, 4);
  EXPECT_EQ(fRoot->CurrentMaxSize().x, 4);
}

TEST_F(QVGroupTest, MissingRoomIsTakenFromLinesAboveTheirMinimum)
{
  Leaf* a = AddLeaf(10, 10);
  Leaf* b = AddLeaf(10, 10);
  a->SetUserMinSize(QVPoint<int32>(20, 0));
  // Room 20 after the step: a cannot go below 20, so b overflows.
  Layout(24, 9);
  EXPECT_EQ(a->Frame().Width(), 20);
  EXPECT_EQ(b->Frame().Width(), 9);
}

TEST_F(QVGroupTest, GridsGainSafetyFillers)
{
  fRoot->SetColumns(2);
  for (int i = 0; i < 5; i++) AddLeaf(10, 10);
  fRoot->CalcMinSizes(false);
  ASSERT_EQ(fRoot->CountChilds(), 6);
  QVControl* filler = fRoot->ChildAt(5);
  EXPECT_NE(dynamic_cast<QVSafetyGroup*>(filler), nullptr);
  EXPECT_STREQ(filler->GadgetType(), "Group");
  // Measuring again adds nothing.
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(fRoot->CountChilds(), 6);

  QVControl empty(nullptr, 0);
  empty.SetColumns(3);
  empty.CalcMinSizes(false);
  EXPECT_EQ(empty.CountChilds(), 3);
}

TEST_F(QVGroupTest, GridPlacesRunsAndCrossLines)
{
  // A vertical group of two columns: runs are rows of two, cross lines
  // columns.
  fRoot->SetOrientation(1);
  fRoot->SetColumns(2);
  fRoot->SetSpace(0);
  fRoot->SetFollowMode(0);
  Leaf* cells[4] = {AddLeaf(10, 5), AddLeaf(20, 5), AddLeaf(10, 8), AddLeaf(20, 8)};
  fRoot->CalcMinSizes(false);
  // Rows of 4 and 7 with one step of 1; columns of 9 and 19.
  EXPECT_EQ(fRoot->CurrentMinSize().y, 4 + 7 + 1);
  EXPECT_EQ(fRoot->CurrentMinSize().x, 9 + 19 + 1);
  for (Leaf* cell : cells) cell->SetWeight(QVPoint<int32>(0, 0));
  Layout(29, 12);
  EXPECT_EQ(cells[0]->Frame(), QVRect<int32>(0, 0, 9, 4));
  EXPECT_EQ(cells[1]->Frame(), QVRect<int32>(10, 0, 29, 4));
  EXPECT_EQ(cells[2]->Frame(), QVRect<int32>(0, 5, 9, 12));
  EXPECT_EQ(cells[3]->Frame(), QVRect<int32>(10, 5, 29, 12));
}

TEST_F(QVGroupTest, HiddenColumnOfAGridTakesNoRoom)
{
  fRoot->SetOrientation(1);
  fRoot->SetColumns(2);
  Leaf* cells[4] = {AddLeaf(10, 10), AddLeaf(10, 10), AddLeaf(10, 10), AddLeaf(10, 10)};
  cells[1]->Hide(true);
  cells[3]->Hide(true);
  fRoot->SetAlignment(0x11);
  Layout(50, 40);
  // The whole width less the one step between the columns goes to the
  // visible column.
  EXPECT_EQ(cells[0]->Frame().Width(), 46);
  EXPECT_EQ(cells[2]->Frame().Width(), 46);
  EXPECT_EQ(cells[0]->Frame().Height() + cells[2]->Frame().Height() + 4, 40);
}

TEST_F(QVGroupTest, HiddenChildTakesNoRoomAndNeighboursCloseUp)
{
  Leaf* a = AddLeaf(10, 10);
  Leaf* b = AddLeaf(10, 10);
  Leaf* c = AddLeaf(10, 10);
  b->Hide(true);
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(fRoot->CurrentMinSize().x, 9 + 9 + 4);
  for (Leaf* leaf : {a, b, c}) leaf->SetWeight(QVPoint<int32>(0, 100));
  fRoot->SetAlignment(1);
  Layout(40, 9);
  EXPECT_EQ(a->Frame().left, 0);
  EXPECT_EQ(c->Frame().left, a->Frame().right + 4);
  EXPECT_EQ(b->Frame().left, 0);
  EXPECT_EQ(b->Frame().top, 0);
  EXPECT_EQ(b->Frame().Width(), 0);
}

TEST_F(QVGroupTest, DefaultAlignmentCentres)
{
  Leaf* a = AddLeaf(10, 4, 10, 4);
  Leaf* b = AddLeaf(10, 4, 10, 4);
  // Width 40: total 9 + 9 + 4 = 22, 18 extra, lead 9; height 10, each child
  // 3 high: difference 7, placed by (7 + 1) / 2 = 4.
  Layout(40, 10);
  EXPECT_EQ(a->Frame(), QVRect<int32>(9, 4, 18, 7));
  EXPECT_EQ(b->Frame(), QVRect<int32>(22, 4, 31, 7));

  // End alignment of the line and bottom alignment of a child.
  fRoot->SetAlignment(2);
  b->SetAlignment(0x20);
  Layout(40, 10);
  EXPECT_EQ(a->Frame().left, 18);
  EXPECT_EQ(b->Frame().left, 31);
  EXPECT_EQ(b->Frame().bottom, 10);
}

TEST_F(QVGroupTest, ForceModeGivesEveryChildTheWidestMinimum)
{
  Leaf* a = AddLeaf(10, 10);
  Leaf* b = AddLeaf(30, 10);
  Leaf* c = AddLeaf(50, 10);
  c->Hide(true);
  fRoot->SetForceMode(2);
  EXPECT_TRUE(fRoot->NeedHiddenSize());
  fRoot->CalcMinSizes(false);
  EXPECT_EQ(a->CurrentMinSize().x, 49);
  EXPECT_EQ(b->CurrentMinSize().x, 49);
  EXPECT_EQ(c->CurrentMinSize().x, 49);
  EXPECT_EQ(a->CurrentMinSize().y, 9);
  EXPECT_EQ(fRoot->CurrentMinSize().x, 49 + 49 + 4);
}

// Pages in a forced group: a hidden page is measured by its own children,
// so showing another page keeps the group's width.
TEST_F(QVGroupTest, ForceModeMeasuresTheChildrenOfHiddenGroups)
{
  QVControl* shown = new QVControl(nullptr, 0);
  shown->AddChild(new Leaf(20, 10), nullptr);
  QVControl* hidden = new QVControl(nullptr, 0);
  hidden->AddChild(new Leaf(30, 10), nullptr);
  hidden->AddChild(new Leaf(40, 10), nullptr);
  fRoot->AddChild(shown, nullptr);
  fRoot->AddChild(hidden, nullptr);
  hidden->Hide(true);
  fRoot->SetForceMode(2);
  fRoot->CalcMinSizes(false);
  const int32 pages = 29 + 39 + 4;
  EXPECT_EQ(hidden->CurrentMinSize().x, pages);
  EXPECT_EQ(shown->CurrentMinSize().x, pages);
  EXPECT_EQ(fRoot->CurrentMinSize().x, pages);
}

TEST_F(QVGroupTest, NestedGroupsAndFollowMode)
{
  // A plain group beside a tall leaf takes the height of its line.
  QVControl* inner = new QVControl(nullptr, 0);
  inner->SetOrientation(1);
  Leaf* small = new Leaf(10, 5, 10, 5);
  inner->AddChild(small, nullptr);
  fRoot->AddChild(inner, nullptr);
  Leaf* tall = AddLeaf(10, 30, 10, 30);
  fRoot->SetAlignment(1);
  inner->SetUserMaxSize(QVPoint<int32>(9, 4));
  Layout(40, 29);
  EXPECT_EQ(tall->Frame().Height(), 29);
  EXPECT_EQ(inner->Frame().Height(), 29);
  // The leaf inside keeps its own maximum and is centred in the group:
  // 25 extra, a lead of 12.
  EXPECT_EQ(small->Frame().Height(), 4);
  EXPECT_EQ(small->Frame().top, 12);
}

TEST_F(QVGroupTest, OffsetsMoveDescendants)
{
  Leaf* a = AddLeaf(10, 10, 10, 10);
  fRoot->SetAlignment(0x11);
  a->SetAlignment(0x11);
  Layout(20, 20);
  EXPECT_EQ(a->Frame(), QVRect<int32>(0, 0, 9, 9));
  fRoot->SetOffset(QVPoint<int32>(-3, 5));
  EXPECT_EQ(a->Frame(), QVRect<int32>(-3, 5, 6, 14));
  EXPECT_EQ(a->FrameLocal(), QVRect<int32>(0, 0, 9, 9));
  // The clip follows the offset, stays within the parent's and never
  // leaves the clip bound, which offsets do not move.
  EXPECT_EQ(a->ClipRect(), QVRect<int32>(0, 5, 6, 14));
}

}  // namespace
