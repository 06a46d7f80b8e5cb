// Type-ahead in the session window's lists.
#include "LPBListView.h"

#include <cctype>
#include <vector>

#include "InterfaceDefs.h"
#include "ListItem.h"

LPBListView::LPBListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode)
	: BListView(frame, name, type, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
	  lastKey('`')
{
}

LPBListView::~LPBListView() = default;

void LPBListView::KeyDown(const char* bytes, int32 numBytes)
{
	BListView::KeyDown(bytes, numBytes);
	if (bytes == nullptr)
		return;
	unsigned char key = static_cast<unsigned char>(bytes[0]);
	if (key == B_LEFT_ARROW || key == B_RIGHT_ARROW || key == B_UP_ARROW
		|| key == B_DOWN_ARROW)
		return;

	int32 count = CountItems();
	int32 start = 0;
	if (key != static_cast<unsigned char>(lastKey)) {
		UnSelectAll(this);
		lastKey = static_cast<char>(key);
	} else {
		for (int32 i = 0; i < count; i++) {
			if (ItemAt(i)->IsSelected()) {
				start = i;
				break;
			}
		}
	}
	for (int32 i = start; i < count; i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(ItemAt(i));
		if (item == nullptr || item->Text() == nullptr)
			continue;
		if (toupper(static_cast<unsigned char>(item->Text()[0])) != toupper(key))
			continue;
		if (item->IsSelected()) {
			item->Deselect();
			continue;
		}
		item->Select();
		break;
	}
	Invalidate();
	// Each marked row is selected again through the list, in order, so
	// that the list sends its selection message; the last one stays the
	// only selection. The mark is taken off first: the list only reports a
	// row whose state it changes.
	std::vector<int32> marked;
	for (int32 i = 0; i < count; i++) {
		if (ItemAt(i)->IsSelected())
			marked.push_back(i);
	}
	for (int32 index : marked) {
		ItemAt(index)->Deselect();
		Select(index, false);
	}
	ScrollToSelection();
}

void SelectAll(BListView* list)
{
	if (list == nullptr)
		return;
	for (int32 i = 0; i < list->CountItems(); i++)
		list->ItemAt(i)->Select();
}

void UnSelectAll(BListView* list)
{
	if (list == nullptr)
		return;
	list->DeselectAll();
	for (int32 i = 0; i < list->CountItems(); i++)
		list->ItemAt(i)->Deselect();
}
