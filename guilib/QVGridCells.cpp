// Cells of the cell-wise background fill of a group.
#include "private/QVGridCells.h"

#include <algorithm>

namespace qv_detail {

// Gives each frame the rectangle its background may fill, reaching up to the neighbouring frames
// so that the gaps are covered too. A side without a neighbour keeps the edge of inner. The result
// has one cell per frame in the same order, or is empty when there are no frames or when several
// come with an orientation other than 0 and 1.
std::vector<QVRect<int32>> GridCells(const std::vector<QVRect<int32>>& frames, int32 columns,
                                     int32 orientation, const QVRect<int32>& inner)
{
  std::vector<QVRect<int32>> cells;
  const int32 n = static_cast<int32>(frames.size());
  if (n == 0) return cells;
  if (n > 1 && orientation != 0 && orientation != 1) return cells;

  // Grid shape and the index of the child at row y, column x (-1 when that
  // place is empty).
  int32 rows, cols;
  bool rowMajor;  // consecutive indices run along a row
  int32 run;
  if (columns <= 1) {
    rowMajor = orientation != 1;
    run = n;
  } else {
    rowMajor = orientation == 1;
    run = columns;
  }
  // Rounded up, so a last run that is not full still counts: 5 frames in runs of 3 give 2 runs,
  // and at() answers -1 for the sixth place.
  const int32 runs = (n + run - 1) / run;
  if (rowMajor) {
    cols = run;
    rows = runs;
  } else {
    rows = run;
    cols = runs;
  }
  auto at = [&](int32 y, int32 x) -> int32 {
    if (y < 0 || x < 0 || y >= rows || x >= cols) return -1;
    int32 index = rowMajor ? y * cols + x : x * rows + y;
    return index < n ? index : -1;
  };

  cells.reserve(n);
  for (int32 i = 0; i < n; i++) {
    const int32 y = rowMajor ? i / cols : i % rows;
    const int32 x = rowMajor ? i % cols : i / rows;
    const int32 left = at(y, x - 1), up = at(y - 1, x), upLeft = at(y - 1, x - 1);
    const int32 right = at(y, x + 1), down = at(y + 1, x), downRight = at(y + 1, x + 1);
    QVRect<int32> cell = inner;

    if (x > 0 && left >= 0) {
      int32 edge = frames[left].right;
      if (y > 0 && upLeft >= 0) edge = std::max(edge, frames[upLeft].right);
      cell.left = edge + 1;
    }
    if (y > 0 && up >= 0) {
      int32 edge = frames[up].bottom;
      if (x > 0 && upLeft >= 0) edge = std::max(edge, frames[upLeft].bottom);
      cell.top = edge + 1;
    }
    // Neighbouring cells overlap in the gap: with frames ending at 49 and starting at 53, the left
    // cell runs to 52 and the right one starts at 50.
    if (right >= 0) {
      int32 edge = frames[right].left;
      if (downRight >= 0) edge = std::min(edge, frames[downRight].left);
      cell.right = edge - 1;
    }
    if (down >= 0) {
      int32 edge = frames[down].top;
      if (downRight >= 0) edge = std::min(edge, frames[downRight].top);
      cell.bottom = edge - 1;
    }
    cells.push_back(cell);
  }
  return cells;
}

}  // namespace qv_detail
