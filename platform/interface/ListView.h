// A list view holding rows (BListItem), with a single or multiple selection.
// For now a plain data class without a window: it keeps the rows, the
// selection and the high colour, and its looper lock is a lock of its own.
// The drawing view base comes with the rest of the interface kit.
#ifndef PLATFORM_LIST_VIEW_H
#define PLATFORM_LIST_VIEW_H

#include <mutex>
#include <vector>

#include "GraphicsDefs.h"
#include "List.h"
#include "ListItem.h"
#include "SupportDefs.h"

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

class BListView {
public:
	explicit BListView(const char* name = nullptr,
		list_view_type type = B_SINGLE_SELECTION_LIST);
	virtual ~BListView();

	// The view does not own its items: MakeEmpty and RemoveItem detach them.
	bool AddItem(BListItem* item);
	bool AddItem(BListItem* item, int32 index);
	// Appends (or inserts at index) every item of a list of BListItem.
	bool AddList(const BList* items);
	bool AddList(const BList* items, int32 index);
	bool RemoveItem(BListItem* item);
	BListItem* RemoveItem(int32 index);
	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	int32 CountItems() const;
	int32 IndexOf(const BListItem* item) const;
	bool HasItem(const BListItem* item) const;
	bool IsEmpty() const;
	void MakeEmpty();
	void SortItems(int (*compare)(const void*, const void*));

	// Selection: Select replaces the selection unless extend is true (and the
	// list allows several rows).
	void Select(int32 index, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	bool IsItemSelected(int32 index) const;
	int32 CurrentSelection(int32 nth = 0) const;
	void ScrollToSelection();
	list_view_type ListType() const;

	void SetHighColor(rgb_color color);
	rgb_color HighColor() const;

	// Stands in for the window lock until views live in windows.
	bool LockLooper();
	void UnlockLooper();

private:
	std::vector<BListItem*> fItems;
	list_view_type fType;
	rgb_color fHighColor;
	std::recursive_mutex fLock;
};

#endif
