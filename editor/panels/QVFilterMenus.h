// Menus of the filter manager's filters, shared by the panels that offer
// them: one submenu per category, in the manager's order, titled with the
// category's name, holding one item per filter of the category in order. A
// category without filters gets no submenu.
#ifndef QV_FILTER_MENUS_H
#define QV_FILTER_MENUS_H

#include <functional>
#include <vector>

#include "SupportDefs.h"

class BHandler;
class BMenu;
class BMenuItem;
class QVGenericFilter;

// The category submenus, each item made by `make` from the category's
// prototype filter; the caller adds them to its menu (and owns them).
std::vector<BMenu*> qv_filter_category_menus(
	const std::function<BMenuItem*(QVGenericFilter* prototype)>& make);

// An item labelled with the filter's Name() (followed by an ellipsis when
// `ellipsis`) sending `what` with the prototype as the pointer "Filter" to
// `target`.
BMenuItem* qv_filter_menu_item(QVGenericFilter* prototype, uint32 what,
	BHandler* target, bool ellipsis);

#endif
