// The filter manager: loads every add-on of the folder "add-ons" beside the
// program once, at start-up, keeps one prototype filter from each under one
// of 14 categories, and recreates archived filters from the prototypes. Menus
// and panels walk the categories and list each prototype's Name().
#ifndef QV_FILTER_MANAGER_H
#define QV_FILTER_MANAGER_H

#include "QVList.h"
#include "SupportDefs.h"

class QVGenericFilter;
class QVMessage;

// Number of categories, and the one that takes filters of any other type.
constexpr int32 kQVFilterCategories = 14;
constexpr int32 kQVFilterOther = 13;

// One category: its name and its prototypes in load order, both owned by
// the manager.
struct qv_filter_list {
	char* name;
	QVList<QVGenericFilter*>* filters;
};

class QVFilterManager {
public:
	QVFilterManager();
	virtual ~QVFilterManager();

	// Scans the add-ons; called once, right after construction. Without an
	// "add-ons" folder (missing, a file, or a link) no category is made.
	void Load();

	// A new filter restored from `archive` by the first prototype whose
	// Name() it names, or null; the caller owns it.
	QVGenericFilter* InstantiateFilter(QVMessage* archive);

	// The category at `index`, null outside 0 .. CountFilterLists() - 1.
	qv_filter_list* FilterListAt(int32 index);
	int32 CountFilterLists();

private:
	QVFilterManager(const QVFilterManager&) = delete;
	QVFilterManager& operator=(const QVFilterManager&) = delete;

	void _LoadAddOn(const char* path);

	qv_filter_list** fLists;
	int32 fCount;
};

// The application's one manager, null before start-up made it and after
// the application deleted it.
extern QVFilterManager* qv_filter_manager;
// The category names, indexed by a filter's Type().
extern const char* const qv_filter_menu[kQVFilterCategories];

#endif
