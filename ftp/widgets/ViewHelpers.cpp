/*
 * Empties lists, redraws views and fills menus without repeats, in three independent functions
 * that share no state.
 */
#include "ViewHelpers.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ListItem.h"
#include "ListView.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

void DeleteAllRows(BListView* list)
{
	if (list == nullptr)
		return;
	// The pointers are copied out first because MakeEmpty forgets them; deleting afterwards means
	// the list never holds a dead row.
	std::vector<BListItem*> rows;
	rows.reserve(list->CountItems());
	for (int32 i = 0; i < list->CountItems(); i++)
		rows.push_back(list->ItemAt(i));
	list->MakeEmpty();
	for (BListItem* row : rows)
		delete row;
}

void InvalidateLocked(BView* view)
{
	BWindow* window = view->Window();
	if (window != nullptr && window->Lock()) {
		view->Invalidate();
		window->Unlock();
	}
}

void AddUniqueMenuEntry(BMenu* menu, char* label, uint32 what, const char* field)
{
	if (label == nullptr)
		return;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		// The match is exact, so labels differing only in case become separate items.
		if (item->Label() != nullptr && strcmp(item->Label(), label) == 0) {
			free(label);
			return;
		}
	}
	BMessage* message = new BMessage(what);
	message->AddString(field, label);
	menu->AddItem(new BMenuItem(label, message));
	free(label);
}
