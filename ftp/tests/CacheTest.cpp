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
