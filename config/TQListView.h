// TQListView: the page list on the left of the configuration window. Its
// rows switch the page shown on the right; rows cannot be dragged.
#ifndef TESSALINE_CONFIG_TQLISTVIEW_H
#define TESSALINE_CONFIG_TQLISTVIEW_H

#include "QVListItem.h"
#include "QVListView.h"

class TQListView : public QVListView {
public:
	// A row showing one catalog text (not owned: the catalog keeps it).
	class TQListItem : public QVListItem {
	public:
		explicit TQListItem(const char* text) : label(text) {}
		void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
			QVListColumn* column, int32 flags) override;
		void RenderSetup(QVControl* target) override;

		const char* label;
		int32 textWidth = 0;
		int32 textHeight = 0;
		int32 ascent = 0;
	};

	TQListView(const char* name, uint32 flags) : QVListView(name, flags) {}

	// The base list's minimum, at least 100 pixels wide.
	QVPoint<int32> MinSize() override;
	// No drag starts from this list.
	void DraggingRequested(QVPoint<int32> where, BMessage* message) override;
	// Shows the page of the selected row and hides the others; sends no
	// selection message.
	void SelectionChanged() override;
};

#endif
