// The splitter bar: the neighbours' weights from the wanted boundary, the
// minimum sizes that stop it, bars that are not between two neighbours,
// neighbours without extent, and the resize cursors.
#include <gtest/gtest.h>

#include <cstring>

#include "Cursor.h"
#include "OffscreenGadgetFixture.h"
#include "QVBalance.h"

namespace {

// A neighbour with a fixed smallest size.
class Pane : public QVControl {
public:
  explicit Pane(int32 minimum) : QVControl(nullptr, 0), fMinimum(minimum) {}
  QVPoint<int32> MinSize() override { return QVPoint<int32>(fMinimum, fMinimum); }
  QVPoint<int32> MaxSize() override { return QVPoint<int32>(kMaxExtent, kMaxExtent); }
  int32 fMinimum;
};

class QVBalanceTest : public OffscreenGadgetFixture {
protected:
  // A horizontal (or vertical) group of a pane, a bar and a pane with the
  // panes' extents 199 and 99 along the group.
  void Build(int32 orientation, int32 minA = 10, int32 minB = 10)
  {
    fGroup = new QVControl(nullptr, 0);
    fGroup->SetOrientation(orientation);
    fA = new Pane(minA);
    fBar = new QVBalance(nullptr, 0);
    fB = new Pane(minB);
    fGroup->AddChild(fA, nullptr);
    fGroup->AddChild(fBar, nullptr);
    fGroup->AddChild(fB, nullptr);
    fRoot->AddChild(fGroup, nullptr);
    fContainer->ResetLayout(nullptr, false);
    SetSpan(fGroup, 0, 307);
    SetSpan(fA, 0, 199);
    SetSpan(fBar, 202, 204);
    SetSpan(fB, 208, 307);
    fA->SetCurrentMinSize(QVPoint<int32>(minA, minA));
    fB->SetCurrentMinSize(QVPoint<int32>(minB, minB));
  }

  void SetSpan(QVControl* gadget, int32 from, int32 to)
  {
    const bool vertical = fGroup->Orientation() == 1;
    gadget->SetFrame(vertical ? QVRect<int32>(0, from, 40, to) : QVRect<int32>(from, 0, to, 40));
  }

  QVPoint<int32> At(int32 along)
  {
    return fGroup->Orientation() == 1 ? QVPoint<int32>(20, along) : QVPoint<int32>(along, 20);
  }

  int32 WeightAlong(QVControl* gadget)
  {
    return fGroup->Orientation() == 1 ? gadget->Weight().y : gadget->Weight().x;
  }

  QVControl* fGroup = nullptr;
  Pane* fA = nullptr;
  QVBalance* fBar = nullptr;
  Pane* fB = nullptr;
};

TEST_F(QVBalanceTest, WantedBoundaryBecomesWeights)
{
  for (int32 orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    Build(orientation);
    // Pressed one pixel into the bar: grab offset 2. Wanted 149 of 298.
    EXPECT_TRUE(fBar->MouseDown(At(203), 1, 1));
    EXPECT_TRUE(fBar->IsDragging());
    fBar->MouseHold(At(149 + 3 + 2), 1);
    EXPECT_EQ(32768, WeightAlong(fA));
    EXPECT_EQ(32768, WeightAlong(fB));
    // The other direction's weights are kept.
    EXPECT_EQ(100, orientation == 1 ? fA->Weight().x : fA->Weight().y);
    fBar->MouseUp(At(203));
    EXPECT_FALSE(fBar->IsDragging());
    fRoot->RemoveChild(fGroup);
    delete fGroup;
  }
}

TEST_F(QVBalanceTest, MinimumSizesStopTheBoundary)
{
  Build(0, 50, 60);
  fBar->MouseDown(At(203), 1, 1);
  // Far left: A keeps its 50 of 298.
  fBar->MouseHold(At(-500), 1);
  EXPECT_EQ(50 * 65536 / 298, fA->Weight().x);
  EXPECT_EQ(65536 - 50 * 65536 / 298, fB->Weight().x);
}

TEST_F(QVBalanceTest, RightNeighbourWinsWhenMinimaCannotBothBeMet)
{
  Build(0, 250, 200);
  fBar->MouseDown(At(203), 1, 1);
  fBar->MouseHold(At(100), 1);
  EXPECT_EQ((298 - 200) * 65536 / 298, fA->Weight().x);
}

TEST_F(QVBalanceTest, HoldThatKeepsTheBoundaryChangesNothing)
{
  Build(0);
  fBar->MouseDown(At(203), 1, 1);
  fBar->MouseHold(At(199 + 3 + 2), 1);
  EXPECT_EQ(100, fA->Weight().x);
  EXPECT_EQ(100, fB->Weight().x);
}

TEST_F(QVBalanceTest, NeighboursWithoutExtentAreLeftAlone)
{
  Build(0);
  SetSpan(fA, 0, 0);
  SetSpan(fB, 5, 5);
  fBar->MouseDown(At(2), 1, 1);
  fBar->MouseHold(At(60), 1);
  EXPECT_EQ(100, fA->Weight().x);
  EXPECT_EQ(100, fB->Weight().x);
}

TEST_F(QVBalanceTest, BarOutsideTheMiddleOfThreeMovesNothing)
{
  // First of three, and middle of two.
  auto* group = new QVControl(nullptr, 0);
  auto* bar = new QVBalance(nullptr, 0);
  auto* a = new Pane(10);
  auto* b = new Pane(10);
  group->AddChild(bar, nullptr);
  group->AddChild(a, nullptr);
  group->AddChild(b, nullptr);
  fRoot->AddChild(group, nullptr);
  fContainer->ResetLayout(nullptr, false);
  EXPECT_TRUE(bar->MouseDown(QVPoint<int32>(1, 1), 1, 1));
  EXPECT_TRUE(bar->IsDragging());
  bar->MouseHold(QVPoint<int32>(100, 1), 1);
  EXPECT_EQ(100, a->Weight().x);
  EXPECT_EQ(100, b->Weight().x);
  bar->MouseUp(QVPoint<int32>(100, 1));
  group->RemoveChild(b);
  delete b;
  bar->MouseDown(QVPoint<int32>(1, 1), 1, 1);
  bar->MouseHold(QVPoint<int32>(100, 1), 1);
  EXPECT_EQ(100, a->Weight().x);
}

TEST_F(QVBalanceTest, SizesAndCursorsFollowTheParent)
{
  auto* lone = new QVBalance(nullptr, 0);
  EXPECT_EQ(3, lone->MaxSize().x);
  EXPECT_EQ(3, lone->MaxSize().y);
  delete lone;
  Build(0);
  EXPECT_EQ(3, fBar->MaxSize().x);
  EXPECT_EQ(65536, fBar->MaxSize().y);

  fBar->MouseMoved(At(203), 0, nullptr);
  EXPECT_EQ(0, std::memcmp(platform_current_cursor(), QVBalance::kLeftRightCursor,
                           B_CURSOR_DATA_SIZE));
  // Leaving during a drag keeps the resize cursor; releasing outside
  // restores the hand.
  fBar->MouseDown(At(203), 1, 1);
  fBar->MouseMoved(At(260), 2, nullptr);
  EXPECT_EQ(0, std::memcmp(platform_current_cursor(), QVBalance::kLeftRightCursor,
                           B_CURSOR_DATA_SIZE));
  fBar->MouseUp(QVPoint<int32>(260, 20));
  EXPECT_EQ(0, std::memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE));
}

}  // namespace

namespace {

TEST_F(QVBalanceTest, DragLaysTheNeighboursOutAgain)
{
  fGroup = new QVControl(nullptr, 0);
  fA = new Pane(10);
  fBar = new QVBalance(nullptr, 0);
  fB = new Pane(10);
  fGroup->AddChild(fA, nullptr);
  fGroup->AddChild(fBar, nullptr);
  fGroup->AddChild(fB, nullptr);
  fRoot->AddChild(fGroup, nullptr);
  fGroup->CalcFullLayout(QVRect<int32>(5, 5, 234, 64), false);
  const QVRect<int32> a = fA->Frame();
  const QVRect<int32> bar = fBar->Frame();
  const QVRect<int32> b = fB->Frame();
  ASSERT_GT(a.right - a.left, 40);
  const int32 y = (bar.top + bar.bottom) / 2;
  fBar->MouseDown(QVPoint<int32>(bar.left, y), 1, 1);
  fBar->MouseHold(QVPoint<int32>(bar.left + 30, y), 1);
  // The boundary moved by the pointer's 30 pixels, give or take the
  // rounding of the weights; the right edge stays.
  EXPECT_NEAR(a.right + 30, fA->Frame().right, 2);
  EXPECT_NEAR(bar.left + 30, fBar->Frame().left, 2);
  EXPECT_EQ(b.right, fB->Frame().right);
}

}  // namespace
