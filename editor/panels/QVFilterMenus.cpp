// Menus of the filter manager's filters.
#include "QVFilterMenus.h"

#include <string>

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"


// Turns the filter manager's lists into menus: qv_filter_category_menus() walks the categories and
// leaves each item to its callback, for which qv_filter_menu_item() is a ready maker. Without a
// manager the result is empty.
std::vector<BMenu*>
qv_filter_category_menus(
	const std::function<BMenuItem*(QVGenericFilter* prototype)>& make)
{
	std::vector<BMenu*> menus;
	for (int32 i = 0; qv_filter_manager != nullptr
			&& i < qv_filter_manager->CountFilterLists(); i++) {
		qv_filter_list* list = qv_filter_manager->FilterListAt(i);
		if (list == nullptr || list->filters == nullptr
			|| list->filters->CountItems() == 0)
			continue;
		BMenu* menu = new BMenu(list->name, B_ITEMS_IN_COLUMN);
		for (int32 j = 0; j < list->filters->CountItems(); j++)
			menu->AddItem(make(list->filters->ItemAt(j)));
		menus.push_back(menu);
	}
	return menus;
}


BMenuItem*
qv_filter_menu_item(QVGenericFilter* prototype, uint32 what, BHandler* target,
	bool ellipsis)
{
	BMessage* message = new BMessage(what);
	// Only the address travels, so the receiver makes its own duplicate, as _AddFilter() does.
	message->AddPointer("Filter", prototype);
	// A null name becomes an empty label, as std::string cannot be built from null.
	std::string label = prototype->Name() != nullptr ? prototype->Name() : "";
	if (ellipsis)
		label += "\xE2\x80\xA6";
	BMenuItem* item = new BMenuItem(label.c_str(), message);
	item->SetTarget(target);
	return item;
}
