// The cells the Layers and Objects panels' rows draw alike: a switch cell
// (the eye, the padlock, the link ...) showing a glyph while its switch is
// on, and the name cell. Each cell gets a light top and left edge and a
// half-dark bottom and right edge, drawn last so that no glyph covers them.
#ifndef QV_ROW_CELLS_H
#define QV_ROW_CELLS_H

#include "QVPanelBitmaps.h"
#include "QVPoint.h"
#include "QVRect.h"

class QVControl;
class QVListColumn;
class QVListItem;

// The row's background and, when `on`, `glyph` scaled into `to` (the
// selected look for a selected row, `flags` not 0).
void qv_row_switch_cell(QVListItem* row, QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, int32 flags, bool on, qv_panel_glyph glyph,
	QVRect<int32> to);

// The list's own drawing of the cell and `name`, in the normal font and
// read as plain text, centred on the cell's height and starting 10 pixels
// right of the row's indentation.
void qv_row_name_cell(QVListItem* row, QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags,
	const char* name);

// The cell's edges; the text pen is set afterwards.
void qv_row_cell_edges(QVControl* target, QVRect<int32> cell);

#endif
