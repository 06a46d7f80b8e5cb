// The configuration window's page list.
#include "TQListView.h"

#include <algorithm>

#include "ConfigEditors.h"
#include "QVControl.h"
#include "QVPreferences.h"

using namespace tessaline_config;

// The selected row's index picks which one of four pages is shown. Rows measure their label in
// RenderSetup and keep the result. DrawItem centres the text from those stored numbers, so
// measuring has to come first.
QVPoint<int32> TQListView::MinSize()
{
	QVPoint<int32> size = QVListView::MinSize();
	size.x = std::max<int32>(size.x, 100);
	return size;
}

void TQListView::DraggingRequested(QVPoint<int32>, BMessage*)
{
}

void TQListView::SelectionChanged()
{
	if (!Lock())
		return;
	QVControl* const pages[] = {ch_pen, ch_background, ch_font, ch_dimen};
	// With no row selected nothing is hidden, so the page already shown stays.
	if (CurrentSelection() >= 0) {
		for (QVControl* page : pages) {
			if (page != nullptr)
				page->Hide(true);
		}
	}
	const int32 selected = CurrentSelection();
	if (selected >= 0 && selected < 4 && pages[selected] != nullptr) {
		pages[selected]->Hide(false);
		ResetLayout(true, true);
	}
	Unlock();
}

void TQListView::TQListItem::RenderSetup(QVControl* target)
{
	int32 measuredAscent = 0;
	QVPoint<int32> size = target->StringSize(label, &measuredAscent, nullptr, -1, 0, true);
	ascent = measuredAscent;
	textWidth = size.x;
	textHeight = size.y;
	SetHeight(std::max<int32>(textHeight + 8, 24));
}

void TQListView::TQListItem::DrawItem(QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags)
{
	QVListItem::DrawItem(target, cell, origin, column, flags);
	target->SetHighPen(QV_PEN_TEXT);
	// A 24-pixel row with text 14 high and ascent 11 puts the baseline 5 + 11 = 16 below the
	// cell's top.
	const int32 baseline = (Height() - textHeight) / 2 + ascent;
	target->DrawString(label, QVPoint<int32>(cell.left + 8, cell.top + baseline), nullptr, -1,
		0, true);
}
