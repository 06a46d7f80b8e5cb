// The listing cache of a session: per host path, everything one listing
// produced, so that going back to a directory already seen needs no LIST.
// The cache keeps every item handed to it alive until it is emptied or
// destroyed: the panes and the listing window show the same items, and a
// record that was replaced may still be on screen. The views that show
// cached items are made known to the cache, which takes its items out of
// them before it deletes the items, so no view is left with a deleted row.
#ifndef DROVI_CACHE_H
#define DROVI_CACHE_H

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "FTPcommand.h"

class BListItem;
class BListView;

class Cache {
public:
	Cache();
	~Cache();

	Cache(const Cache&) = delete;
	Cache& operator=(const Cache&) = delete;

	// Stores a listing under path, replacing an older record of the same
	// path. The lists are copied; their items become the cache's. Nothing
	// happens for a null path.
	void Add(const char* path, const EntryList* directories, const EntryList* files,
		BListView* complete, std::shared_ptr<NameList> names,
		std::shared_ptr<SizeList> sizes);
	void Remove(const char* path);

	// The lists of the record of path (exact comparison), or null.
	const EntryList* SearchDIRECTORY(const char* path) const;
	const EntryList* SearchFILE(const char* path) const;
	const std::vector<BListItem*>* SearchCOMPLET(const char* path) const;
	std::shared_ptr<NameList> SearchNames(const char* path) const;
	std::shared_ptr<SizeList> SearchSizes(const char* path) const;

	// Every cached path, in the order the records were added: new copies.
	std::vector<std::string> GetList() const;
	std::vector<std::string> GetListEntry() const;
	int32 CountRecords() const;

	// A new copy of the text (delete[] it), or null for null.
	static char* Duplicate(const char* text);

	// Takes an item into the cache's keeping without a record.
	void Keep(BListItem* item);

	// A view that may show cached items. It must stay alive until the cache
	// is destroyed or the view is forgotten.
	void WatchView(BListView* view);
	void ForgetView(BListView* view);

	// Drops every record and deletes every item kept, after taking them out
	// of the watched views (under each view's lock).
	void MakeEmpty();

private:
	struct Record {
		std::string path;
		EntryList directories;
		EntryList files;
		std::vector<BListItem*> complete;
		std::shared_ptr<NameList> names;
		std::shared_ptr<SizeList> sizes;
	};

	const Record* Find(const char* path) const;

	std::vector<std::unique_ptr<Record>> fRecords;
	std::unordered_set<BListItem*> fItems;
	std::vector<BListView*> fViews;
};

#endif
