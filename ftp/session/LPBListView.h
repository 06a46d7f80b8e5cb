// The list view of the session window's four file and folder lists: the
// platform list plus type-ahead, where a typed character selects the next
// row whose text starts with it (ignoring case) and the same character
// again moves on to the following match.
#ifndef DROVI_LPB_LIST_VIEW_H
#define DROVI_LPB_LIST_VIEW_H

#include "ListView.h"

class LPBListView : public BListView {
public:
	LPBListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode);
	~LPBListView() override;

	void KeyDown(const char* bytes, int32 numBytes) override;

	char LastKey() const { return lastKey; }

private:
	char lastKey;
};

// Marks every row selected on the row itself (no selection message), or
// clears the selection; both do nothing for a null list. The caller redraws.
void SelectAll(BListView* list);
void UnSelectAll(BListView* list);

#endif
