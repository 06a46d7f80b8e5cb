// The filter manager: the start-up scan of the program's "add-ons" folder
// (beside the program in its build tree, in P/lib/vandoral once installed),
// the categories, and restoring archived filters.
#include "QVFilterManager.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppFiles.h"
#include "Directory.h"
#include "Entry.h"
#include "Path.h"
#include "QVGenericFilter.h"
#include "QVSplashScreen.h"
#include "ShownPath.h"
#include "image.h"

QVFilterManager* qv_filter_manager = nullptr;

const char* const qv_filter_menu[kQVFilterCategories] = {
	"Artistic", "Blur", "Color", "Distort", "Merge", "Noise", "Pixelate",
	"Render", "Sharpen", "Sketch", "Stylize", "Texture", "Video", "Other"
};

namespace {

// The signature every filter add-on exports as "instantiate_filter".
typedef QVGenericFilter* (*instantiate_filter_func)();

// The add-on refusals keep their lines on standard output; the loader's
// reason goes to standard error. Both name the add-on where it is on the
// disk.
void
refuse(const char* line, const char* path, const char* reason)
{
	const std::string shown = ShownPath(path);
	printf(line, shown.c_str());
	fflush(stdout);
	fprintf(stderr, "%s: %s\n", shown.c_str(), reason);
}

// The program's folder "add-ons", when it is a real folder (links are not
// followed).
bool
find_add_ons_folder(BDirectory* folder)
{
	BDirectory programFolder(AppFiles::LibFolder().c_str());
	if (programFolder.InitCheck() != B_OK)
		return false;
	BEntry entry(&programFolder, "add-ons", false);
	if (entry.InitCheck() != B_OK || !entry.Exists() || entry.IsSymLink()
		|| !entry.IsDirectory()) {
		return false;
	}
	return folder->SetTo(&entry) == B_OK;
}

}	// namespace


QVFilterManager::QVFilterManager()
	:
	fLists(nullptr),
	fCount(0)
{
}


QVFilterManager::~QVFilterManager()
{
	for (int32 i = 0; i < fCount; i++) {
		qv_filter_list* list = fLists[i];
		free(list->name);
		for (int32 k = 0; k < list->filters->CountItems(); k++)
			delete list->filters->ItemAt(k);
		delete list->filters;
		delete list;
	}
	delete[] fLists;
}


void
QVFilterManager::Load()
{
	if (fLists != nullptr)
		return;
	BDirectory folder;
	if (!find_add_ons_folder(&folder))
		return;

	fLists = new qv_filter_list*[kQVFilterCategories];
	for (int32 i = 0; i < kQVFilterCategories; i++) {
		fLists[i] = new qv_filter_list{strdup(qv_filter_menu[i]),
			new QVList<QVGenericFilter*>(nullptr, 16)};
	}
	fCount = kQVFilterCategories;

	// Every entry, in the order the folder gives them, until it has none
	// left or cannot be read.
	BEntry entry;
	while (folder.GetNextEntry(&entry, false) == B_OK) {
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		_LoadAddOn(path.Path());
	}
}


void
QVFilterManager::_LoadAddOn(const char* path)
{
	image_id image = load_add_on(path);
	if (image < 0) {
		refuse("error loading filter (%s)\n", path, load_add_on_error());
		return;
	}
	void* symbol = nullptr;
	if (get_image_symbol(image, "instantiate_filter", B_SYMBOL_TYPE_TEXT,
			&symbol) != B_OK) {
		refuse("get_image_symbol error for (%s filter)\n", path,
			load_add_on_error());
		unload_add_on(image);
		return;
	}
	QVGenericFilter* prototype
		= reinterpret_cast<instantiate_filter_func>(symbol)();
	if (prototype == nullptr || prototype->Name() == nullptr) {
		// Menus and restoring name every prototype: one without a name
		// cannot be offered. Its code lives in the image, so it goes first.
		refuse("error loading filter (%s)\n", path, prototype == nullptr
			? "instantiate_filter made no filter" : "the filter has no name");
		delete prototype;
		unload_add_on(image);
		return;
	}

	char status[256];
	snprintf(status, sizeof(status), "Filter Manager: '%s' loaded",
		prototype->Name());
	if (qv_splash_screen != nullptr)
		qv_splash_screen->SetStatus(status);

	prototype->Init();
	int32 type = prototype->Type();
	if (type < 0 || type >= kQVFilterCategories)
		type = kQVFilterOther;
	fLists[type]->filters->AddItem(prototype);
	// The image stays loaded for the rest of the program's life: the
	// prototype's code, and its duplicates', live in it.
}


QVGenericFilter*
QVFilterManager::InstantiateFilter(QVMessage* archive)
{
	for (int32 i = 0; i < fCount; i++) {
		QVList<QVGenericFilter*>* filters = fLists[i]->filters;
		for (int32 k = 0; k < filters->CountItems(); k++) {
			QVGenericFilter* filter = filters->ItemAt(k)->InstantiateFilter(
				archive);
			if (filter != nullptr)
				return filter;
		}
	}
	return nullptr;
}


qv_filter_list*
QVFilterManager::FilterListAt(int32 index)
{
	if (index < 0 || index >= fCount)
		return nullptr;
	return fLists[index];
}


int32
QVFilterManager::CountFilterLists()
{
	return fCount;
}
