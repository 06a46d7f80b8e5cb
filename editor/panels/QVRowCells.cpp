// The switch and name cells of the Layers and Objects panels' rows.
#include "QVRowCells.h"

#include "QVControl.h"
#include "QVListItem.h"
#include "QVToolKit.h"


// The background is painted even when the switch is off, which clears an earlier glyph. The glyph
// needs `on` and existing panel bitmaps; any nonzero `flags` picks its variant 1. The edges come
// last so that a glyph reaching the border cannot cover them.
void
qv_row_switch_cell(QVListItem* row, QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, int32 flags, bool on, qv_panel_glyph glyph,
	QVRect<int32> to)
{
	row->DrawBackground(target, cell, origin, flags);
	if (on && qv_panelbitmaps != nullptr) {
		BBitmap* bitmap = qv_panelbitmaps->Glyph(glyph, flags == 0 ? 0 : 1);
		if (bitmap != nullptr)
			target->DrawBitmap(bitmap, to);
	}
	qv_row_cell_edges(target, cell);
}


void
qv_row_name_cell(QVListItem* row, QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags,
	const char* name)
{
	// The qualified name bypasses virtual dispatch, so a row whose own DrawItem calls this helper
	// does not end up back here.
	row->QVListItem::DrawItem(target, cell, origin, column, flags);
	const char* text = name != nullptr ? name : "";
	// A name is the user's text: no markup in it is read.
	qv_text_style style = {0, 0, QV_PEN_TEXT, qv_color(), nullptr};
	int32 ascent = 0;
	const QVPoint<int32> size = target->StringSize(text, &ascent, &style, -1,
		0, false);
	const int32 height = cell.bottom - cell.top + 1;
	// Centres the text by its baseline: in a cell from 0 to 19, text 12 high with ascent 9 gets y
	// = 0 + (20 - 12) / 2 + 9 = 13.
	target->DrawString(text, QVPoint<int32>(cell.left + row->GetLeftOffset()
		+ 10, cell.top + (height - size.y) / 2 + ascent), &style, -1, 0, false);
	qv_row_cell_edges(target, cell);
}


// The dark lines are drawn second and so own the two corners shared with the light ones. The high
// pen is left at QV_PEN_TEXT, whatever it was before.
void
qv_row_cell_edges(QVControl* target, QVRect<int32> cell)
{
	target->SetHighPen(QV_PEN_SHINE);
	target->StrokeLine(QVPoint<int32>(cell.left, cell.top),
		QVPoint<int32>(cell.right, cell.top));
	target->StrokeLine(QVPoint<int32>(cell.left, cell.top),
		QVPoint<int32>(cell.left, cell.bottom));
	target->SetHighPen(QV_PEN_HALFDARK);
	target->StrokeLine(QVPoint<int32>(cell.left, cell.bottom),
		QVPoint<int32>(cell.right, cell.bottom));
	target->StrokeLine(QVPoint<int32>(cell.right, cell.top),
		QVPoint<int32>(cell.right, cell.bottom));
	target->SetHighPen(QV_PEN_TEXT);
}
