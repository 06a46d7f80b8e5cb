// Rows and selection of a list view (see ListView.h).
#include "ListView.h"

#include <algorithm>

BListView::BListView(const char*, list_view_type type)
	: fType(type), fHighColor{0, 0, 0, 255}
{
}

BListView::~BListView() = default;

bool BListView::AddItem(BListItem* item)
{
	if (item == nullptr)
		return false;
	fItems.push_back(item);
	return true;
}

bool BListView::AddItem(BListItem* item, int32 index)
{
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	return true;
}

bool BListView::AddList(const BList* items)
{
	return AddList(items, CountItems());
}

bool BListView::AddList(const BList* items, int32 index)
{
	if (items == nullptr || index < 0 || index > CountItems())
		return false;
	std::vector<BListItem*> added;
	for (int32 i = 0; i < items->CountItems(); i++) {
		if (BListItem* item = static_cast<BListItem*>(items->ItemAt(i)))
			added.push_back(item);
	}
	fItems.insert(fItems.begin() + index, added.begin(), added.end());
	return true;
}

bool BListView::RemoveItem(BListItem* item)
{
	return RemoveItem(IndexOf(item)) != nullptr;
}

BListItem* BListView::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BListItem* item = fItems[index];
	fItems.erase(fItems.begin() + index);
	item->Deselect();
	return item;
}

BListItem* BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}

BListItem* BListView::FirstItem() const { return ItemAt(0); }
BListItem* BListView::LastItem() const { return ItemAt(CountItems() - 1); }
int32 BListView::CountItems() const { return static_cast<int32>(fItems.size()); }

int32 BListView::IndexOf(const BListItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : static_cast<int32>(it - fItems.begin());
}

bool BListView::HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }
bool BListView::IsEmpty() const { return fItems.empty(); }

void BListView::MakeEmpty()
{
	for (BListItem* item : fItems)
		item->Deselect();
	fItems.clear();
}

void BListView::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr)
		return;
	// The comparison takes pointers to the item pointers, as qsort would.
	std::stable_sort(fItems.begin(), fItems.end(), [compare](BListItem* a, BListItem* b) {
		return compare(&a, &b) < 0;
	});
}

void BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	if (!extend || fType == B_SINGLE_SELECTION_LIST)
		DeselectAll();
	fItems[index]->Select();
}

void BListView::Deselect(int32 index)
{
	if (BListItem* item = ItemAt(index))
		item->Deselect();
}

void BListView::DeselectAll()
{
	for (BListItem* item : fItems)
		item->Deselect();
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 nth) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->IsSelected() && nth-- == 0)
			return i;
	}
	return -1;
}

void BListView::ScrollToSelection()
{
	// Nothing is shown yet, so there is nothing to scroll.
}

list_view_type BListView::ListType() const { return fType; }
void BListView::SetHighColor(rgb_color color) { fHighColor = color; }
rgb_color BListView::HighColor() const { return fHighColor; }

bool BListView::LockLooper()
{
	fLock.lock();
	return true;
}

void BListView::UnlockLooper() { fLock.unlock(); }
