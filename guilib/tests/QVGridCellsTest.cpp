// Cells of the cell-wise background fill: lines, full grids and grids whose
// last run is incomplete.
#include <gtest/gtest.h>

#include "../private/QVGridCells.h"

using qv_detail::GridCells;

namespace {

typedef QVRect<int32> R;

TEST(QVGridCellsTest, LineReachesHalfWayBetweenChildren)
{
  const R inner(0, 0, 99, 19);
  std::vector<R> frames = {R(10, 5, 19, 14), R(30, 2, 49, 17), R(60, 5, 69, 14)};
  std::vector<R> row = GridCells(frames, 1, 0, inner);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0], R(0, 0, 29, 19));
  EXPECT_EQ(row[1], R(20, 0, 59, 19));
  EXPECT_EQ(row[2], R(50, 0, 99, 19));

  std::vector<R> one = GridCells({R(3, 3, 5, 5)}, 1, 7, inner);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], inner);
  EXPECT_TRUE(GridCells(frames, 1, 7, inner).empty());
  EXPECT_TRUE(GridCells({}, 2, 1, inner).empty());
}

TEST(QVGridCellsTest, FullGrid)
{
  // Rows of two: (0,0) (0,1) / (1,0) (1,1).
  const R inner(0, 0, 40, 40);
  std::vector<R> frames = {R(2, 2, 9, 9), R(22, 2, 29, 12), R(2, 22, 12, 29), R(22, 22, 29, 29)};
  std::vector<R> cells = GridCells(frames, 2, 1, inner);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0], R(0, 0, 21, 21));
  EXPECT_EQ(cells[1], R(10, 0, 40, 21));
  EXPECT_EQ(cells[2], R(0, 10, 21, 40));
  EXPECT_EQ(cells[3], R(13, 13, 40, 40));
}

TEST(QVGridCellsTest, IncompleteGridStaysInside)
{
  // Five children in rows of two: the last row has one child, and the
  // cells next to the empty place reach the inner edge.
  const R inner(0, 0, 40, 60);
  std::vector<R> frames = {R(2, 2, 9, 9),    R(22, 2, 29, 9),  R(2, 22, 9, 29),
                           R(22, 22, 29, 29), R(2, 42, 9, 49)};
  std::vector<R> cells = GridCells(frames, 2, 1, inner);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[3], R(10, 10, 40, 60));
  EXPECT_EQ(cells[4], R(0, 30, 40, 60));

  // The same children in columns of two: three columns, the last one with
  // a single child.
  std::vector<R> columns = {R(2, 2, 9, 9), R(2, 22, 9, 29), R(22, 2, 29, 9), R(22, 22, 29, 29), R(42, 2, 49, 9)};
  std::vector<R> cells2 = GridCells(columns, 2, 0, R(0, 0, 60, 40));
  ASSERT_EQ(cells2.size(), 5u);
  EXPECT_EQ(cells2[3].right, 60);
  EXPECT_EQ(cells2[4], R(30, 0, 60, 40));
}

}  // namespace
