// The listing cache: records by path, replacement, look-ups and the items it
// keeps alive for the session.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Cache.h"
#include "EntryStringItem.h"
#include "ListView.h"

namespace {

EntryStringItem* Item(const char* name, int32 type)
{
	EntryStringItem* item = new EntryStringItem(name);
	item->SetType(type);
	return item;
}

}  // namespace

TEST(CacheTest, StoresReplacesAndFindsListingsByPath)
{
	Cache cache;
	EntryList directories = {Item("..", 1), Item("pub", 1)};
	EntryList files = {Item("a.txt", 0)};
	BListView complete;
	complete.AddItem(Item("-rw-r--r-- 1 a b 3 Jan 5 12:00 a.txt", 0));
	auto names = std::make_shared<NameList>(NameList{"a.txt"});
	auto sizes = std::make_shared<SizeList>(SizeList{3});

	cache.Add("/", &directories, &files, &complete, names, sizes);
	cache.Add("/pub", nullptr, nullptr, nullptr, nullptr, nullptr);
	cache.Add(nullptr, &directories, &files, nullptr, nullptr, nullptr);  // ignored
	EXPECT_EQ(cache.GetList(), (std::vector<std::string>{"/", "/pub"}));

	ASSERT_NE(cache.SearchDIRECTORY("/"), nullptr);
	EXPECT_EQ(*cache.SearchDIRECTORY("/"), directories);
	EXPECT_EQ(*cache.SearchFILE("/"), files);
	EXPECT_EQ(cache.SearchCOMPLET("/")->size(), 1u);
	EXPECT_EQ(cache.SearchNames("/"), names);
	EXPECT_EQ(cache.SearchSizes("/")->at(0), 3);
	EXPECT_EQ(cache.SearchFILE("/never"), nullptr);
	EXPECT_EQ(cache.SearchNames("/never"), nullptr);
	EXPECT_EQ(cache.SearchFILE("/PUB"), nullptr);  // exact comparison

	// A new listing of the same path replaces the record and moves it last;
	// the old items stay alive, since the panes may still show them.
	EntryList newFiles = {Item("b.txt", 0)};
	cache.Add("/", nullptr, &newFiles, nullptr, nullptr, nullptr);
	EXPECT_EQ(cache.CountRecords(), 2);
	EXPECT_EQ(cache.GetList(), (std::vector<std::string>{"/pub", "/"}));
	EXPECT_EQ(*cache.SearchFILE("/"), newFiles);
	EXPECT_STREQ(files[0]->Text(), "a.txt");

	cache.Remove("/pub");
	cache.Remove("/absent");
	EXPECT_EQ(cache.GetList(), (std::vector<std::string>{"/"}));
	complete.MakeEmpty();
	// The cache deletes every item it was handed when it goes.
}

TEST(CacheTest, PathListsAndCopies)
{
	Cache cache;
	cache.Add("/b", nullptr, nullptr, nullptr, nullptr, nullptr);
	cache.Add("/a", nullptr, nullptr, nullptr, nullptr, nullptr);
	std::vector<std::string> paths = cache.GetListEntry();
	EXPECT_EQ(paths, (std::vector<std::string>{"/b", "/a"}));
	paths[0] = "changed";
	EXPECT_EQ(cache.GetListEntry()[0], "/b");  // copies

	const char* text = "/pub/file name";
	char* copy = Cache::Duplicate(text);
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, text);
	EXPECT_STREQ(copy, text);
	delete[] copy;
	EXPECT_EQ(Cache::Duplicate(nullptr), nullptr);
}

// The cache deletes its items; a view that shows them must not keep rows
// that no longer exist, whichever is emptied first. The sanitizers catch a
// row that outlived its item.
TEST(CacheTest, EmptyingNeverLeavesAViewWithDeletedRows)
{
	for (bool viewsFirst : {false, true}) {
		SCOPED_TRACE(viewsFirst ? "views emptied first" : "cache emptied first");
		BListView pane;
		BListView listing;
		Cache cache;
		cache.WatchView(&pane);
		cache.WatchView(&listing);
		cache.WatchView(&pane);  // once is enough

		EntryList directories = {Item("..", 1), Item("pub", 1)};
		EntryList files = {Item("a.txt", 0), Item("b.txt", 0)};
		listing.AddItem(Item("-rw-r--r-- 1 a b 3 Jan 5 12:00 a.txt", 0));
		cache.Add("/", &directories, &files, &listing, nullptr, nullptr);
		// The pane shows the cached files and one row of its own.
		EntryStringItem* own = Item("not cached", 0);
		for (EntryStringItem* item : files)
			pane.AddItem(item);
		pane.AddItem(own);

		if (viewsFirst) {
			pane.MakeEmpty();
			listing.MakeEmpty();
			cache.MakeEmpty();
			EXPECT_EQ(pane.CountItems(), 0);
		} else {
			cache.MakeEmpty();
			ASSERT_EQ(pane.CountItems(), 1);
			EXPECT_EQ(pane.ItemAt(0), own);
			EXPECT_EQ(listing.CountItems(), 0);
			// Drawing and walking the view touch only live rows.
			for (int32 i = 0; i < pane.CountItems(); i++)
				EXPECT_STREQ(static_cast<EntryStringItem*>(pane.ItemAt(i))->Text(), "not cached");
			pane.MakeEmpty();
		}
		EXPECT_EQ(cache.CountRecords(), 0);
		EXPECT_EQ(cache.SearchFILE("/"), nullptr);
		delete own;

		// Filled again and destroyed with the views still showing its rows:
		// the destructor takes them out too.
		{
			Cache second;
			second.WatchView(&pane);
			EntryList more = {Item("c.txt", 0)};
			pane.AddItem(more[0]);
			second.Add("/x", nullptr, &more, nullptr, nullptr, nullptr);
		}
		EXPECT_EQ(pane.CountItems(), 0);

		// A forgotten view is left alone.
		Cache third;
		third.WatchView(&listing);
		third.ForgetView(&listing);
		EntryList last = {Item("d.txt", 0)};
		third.Add("/y", nullptr, &last, nullptr, nullptr, nullptr);
		listing.AddItem(last[0]);
		listing.RemoveItem(last[0]);
	}
}
