// Listing cache of a session.
#include "Cache.h"

#include <algorithm>
#include <cstring>

#include "EntryStringItem.h"
#include "ListView.h"

Cache::Cache() = default;

Cache::~Cache()
{
	MakeEmpty();
}

void Cache::MakeEmpty()
{
	// The records hold plain pointers to the items, so they go before the items do.
	fRecords.clear();
	for (BListView* view : fViews) {
		if (!view->LockLooper())
			continue;
		// Going backwards keeps the indexes still to be visited right when a row is removed. Rows
		// the cache does not keep stay in the view.
		for (int32 i = view->CountItems() - 1; i >= 0; i--) {
			if (fItems.count(view->ItemAt(i)) != 0)
				view->RemoveItem(i);
		}
		view->UnlockLooper();
	}
	// The set holds an item once even if it was in several lists or records, so it is deleted
	// once.
	for (BListItem* item : fItems)
		delete item;
	fItems.clear();
}

void Cache::WatchView(BListView* view)
{
	if (view != nullptr && std::find(fViews.begin(), fViews.end(), view) == fViews.end())
		fViews.push_back(view);
}

void Cache::ForgetView(BListView* view)
{
	fViews.erase(std::remove(fViews.begin(), fViews.end(), view), fViews.end());
}

void Cache::Add(const char* path, const EntryList* directories, const EntryList* files,
	BListView* complete, std::shared_ptr<NameList> names, std::shared_ptr<SizeList> sizes)
{
	if (path == nullptr)
		return;
	// The old record goes first, so a replaced path moves to the end of the order. The lists
	// passed in must therefore not be those that SearchDIRECTORY or SearchFILE returned for this
	// path.
	Remove(path);
	std::unique_ptr<Record> record(new Record);
	record->path = path;
	if (directories != nullptr)
		record->directories = *directories;
	if (files != nullptr)
		record->files = *files;
	if (complete != nullptr) {
		for (int32 i = 0; i < complete->CountItems(); i++)
			record->complete.push_back(complete->ItemAt(i));
	}
	// A missing list is stored as an empty one, so a null from SearchNames or SearchSizes means
	// that the path has no record.
	record->names = names ? std::move(names) : std::make_shared<NameList>();
	record->sizes = sizes ? std::move(sizes) : std::make_shared<SizeList>();
	for (BListItem* item : record->directories)
		Keep(item);
	for (BListItem* item : record->files)
		Keep(item);
	for (BListItem* item : record->complete)
		Keep(item);
	fRecords.push_back(std::move(record));
}

// Only the record goes; its items stay in fItems until MakeEmpty. Add keeps paths unique, so the
// search can stop at the first match.
void Cache::Remove(const char* path)
{
	if (path == nullptr)
		return;
	for (auto it = fRecords.begin(); it != fRecords.end(); ++it) {
		if ((*it)->path == path) {
			fRecords.erase(it);
			return;
		}
	}
}

// The match is exact: "/pub" and "/pub/" are two records. The pointer holds until that record is
// removed, replaced or emptied; adding other paths does not move it.
const Cache::Record* Cache::Find(const char* path) const
{
	if (path == nullptr)
		return nullptr;
	for (const auto& record : fRecords) {
		if (record->path == path)
			return record.get();
	}
	return nullptr;
}

const EntryList* Cache::SearchDIRECTORY(const char* path) const
{
	const Record* record = Find(path);
	return record != nullptr ? &record->directories : nullptr;
}

const EntryList* Cache::SearchFILE(const char* path) const
{
	const Record* record = Find(path);
	return record != nullptr ? &record->files : nullptr;
}

const std::vector<BListItem*>* Cache::SearchCOMPLET(const char* path) const
{
	const Record* record = Find(path);
	return record != nullptr ? &record->complete : nullptr;
}

// The shared pointer keeps the names alive for the caller even after the record is gone.
std::shared_ptr<NameList> Cache::SearchNames(const char* path) const
{
	const Record* record = Find(path);
	return record != nullptr ? record->names : nullptr;
}

std::shared_ptr<SizeList> Cache::SearchSizes(const char* path) const
{
	const Record* record = Find(path);
	return record != nullptr ? record->sizes : nullptr;
}

std::vector<std::string> Cache::GetList() const
{
	std::vector<std::string> paths;
	for (const auto& record : fRecords)
		paths.push_back(record->path);
	return paths;
}

std::vector<std::string> Cache::GetListEntry() const
{
	return GetList();
}

char* Cache::Duplicate(const char* text)
{
	if (text == nullptr)
		return nullptr;
	size_t length = strlen(text);
	char* copy = new char[length + 1];
	// The extra byte is the closing zero: "abc" takes four bytes.
	memcpy(copy, text, length + 1);
	return copy;
}

int32 Cache::CountRecords() const { return static_cast<int32>(fRecords.size()); }

void Cache::Keep(BListItem* item)
{
	if (item != nullptr)
		fItems.insert(item);
}
