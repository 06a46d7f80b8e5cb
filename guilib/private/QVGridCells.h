// The cells of a group's background fill: the rectangle around each child
// that reaches half-way to its neighbours, or to the inner edge of the group
// where it has none. Used by the cell-wise background fill of frames.
#ifndef QV_GRID_CELLS_H
#define QV_GRID_CELLS_H

#include <vector>

#include "QVRect.h"
#include "SupportDefs.h"

namespace qv_detail {

// `frames` holds the children's frames in index order. With `columns` at most
// 1 they form one line: a row for orientation 0, a column for orientation 1.
// Otherwise orientation 1 lays them in rows of `columns` (left to right, rows
// from the top) and orientation 0 in columns of `columns` (top to bottom,
// columns from the left). A grid whose last run is incomplete is handled:
// a neighbour that does not exist counts as absent, so the cell reaches the
// inner edge on that side. Any other orientation gives no cells.
std::vector<QVRect<int32>> GridCells(const std::vector<QVRect<int32>>& frames, int32 columns,
                                     int32 orientation, const QVRect<int32>& inner);

}  // namespace qv_detail

#endif
