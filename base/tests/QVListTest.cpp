// Tests of the list template: growth and shrink steps, index rules, copying,
// sorting, the optional locker and the MIN/MAX/SWAP helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "QVList.h"

namespace {

// Exposes the block size and step, which the growth policy is about.
template <typename T>
class ProbeList : public QVList<T> {
public:
	using QVList<T>::QVList;
	int32 Allocated() const { return this->fAllocated; }
	int32 Step() const { return this->fStep; }
};

std::vector<int32>
Contents(const QVList<int32>& list)
{
	std::vector<int32> items;
	for (int32 i = 0; i < list.CountItems(); i++)
		items.push_back(list.ItemAt(i));
	return items;
}

int32
CompareInts(int32 a, int32 b)
{
	return a < b ? -1 : (a > b ? 1 : 0);
}

}	// namespace


TEST(QVListTest, GrowsByHalfAndShrinksStepByStep)
{
	ProbeList<int32> list(-1, 16);
	EXPECT_EQ(list.Allocated(), 0);

	// Each change of the block size while appending 162 elements.
	std::vector<int32> sizes;
	for (int32 i = 0; i < 162; i++) {
		ASSERT_TRUE(list.AddItem(i));
		if (sizes.empty() || sizes.back() != list.Allocated())
			sizes.push_back(list.Allocated());
	}
	EXPECT_EQ(sizes, (std::vector<int32>{16, 32, 48, 72, 108, 162}));
	EXPECT_EQ(list.Step(), 81);

	list.MakeEmpty();
	ProbeList<int32> fresh(-1, 16);
	for (int32 i = 0; i < 49; i++)
		fresh.AddItem(i);
	EXPECT_EQ(fresh.Allocated(), 72);
	EXPECT_EQ(fresh.Step(), 36);

	// Removing from the end: the block shrinks to 36 at count 36, to 18 at
	// 18 and to 2 at 2, and the empty list keeps its block of 2.
	struct Expected { int32 count, allocated, step; };
	const Expected steps[] = {
		{ 49, 72, 36 }, { 37, 72, 36 }, { 36, 36, 18 }, { 19, 36, 18 },
		{ 18, 18, 16 }, { 3, 18, 16 }, { 2, 2, 16 }, { 0, 2, 16 } };
	for (const Expected& e : steps) {
		while (fresh.CountItems() > e.count) {
			int32 last = fresh.CountItems() - 1;
			EXPECT_EQ(fresh.RemoveItem(last), last);
		}
		SCOPED_TRACE(e.count);
		EXPECT_EQ(fresh.Allocated(), e.allocated);
		EXPECT_EQ(fresh.Step(), e.step);
		for (int32 i = 0; i < fresh.CountItems(); i++)
			ASSERT_EQ(fresh.ItemAt(i), i);
	}

	// A block of 16 with step 16 is dropped when the count reaches 0.
	ProbeList<int32> small(0, 16);
	for (int32 i = 0; i < 3; i++)
		small.AddItem(i);
	EXPECT_EQ(small.Allocated(), 16);
	for (int32 i = 0; i < 3; i++)
		small.RemoveItem(0);
	EXPECT_EQ(small.Allocated(), 0);
	EXPECT_EQ(small.Step(), 16);

	// A step below 1 is taken as 1: the list still grows.
	ProbeList<int32> unit(0, 0);
	for (int32 i = 0; i < 3; i++)
		EXPECT_TRUE(unit.AddItem(i));
	EXPECT_EQ(unit.CountItems(), 3);
	EXPECT_EQ(unit.Allocated(), 3);
	EXPECT_EQ(unit.Step(), 1);
}


TEST(QVListTest, MakeEmptyKeepsGrownStepAndDefault)
{
	ProbeList<int32> list(-7, 16);
	for (int32 i = 0; i < 49; i++)
		list.AddItem(i);
	list.MakeEmpty();
	EXPECT_EQ(list.CountItems(), 0);
	EXPECT_EQ(list.Allocated(), 0);
	EXPECT_EQ(list.Step(), 36);
	EXPECT_EQ(list.ItemAt(0), -7);
	list.AddItem(5);
	EXPECT_EQ(list.Allocated(), 36);
}


TEST(QVListTest, IndexRules)
{
	QVList<int32> list(-1, 16, 3);
	EXPECT_EQ(Contents(list), (std::vector<int32>{-1, -1, -1}));

	QVList<int32> numbers(-1);
	for (int32 value : {10, 20, 30})
		numbers.AddItem(value);
	EXPECT_EQ(numbers.ItemAt(-1), -1);
	EXPECT_EQ(numbers.ItemAt(3), -1);
	EXPECT_EQ(numbers.RemoveItem(3), -1);
	EXPECT_EQ(numbers.RemoveItem(-1), -1);
	EXPECT_EQ(Contents(numbers), (std::vector<int32>{10, 20, 30}));

	EXPECT_FALSE(numbers.AddItem(99, 4));
	EXPECT_EQ(Contents(numbers), (std::vector<int32>{10, 20, 30}));
	EXPECT_TRUE(numbers.AddItem(5, 0));
	EXPECT_EQ(Contents(numbers), (std::vector<int32>{5, 10, 20, 30}));
	EXPECT_TRUE(numbers.AddItem(40, 4));
	EXPECT_TRUE(numbers.AddItem(15, 2));
	EXPECT_EQ(Contents(numbers), (std::vector<int32>{5, 10, 15, 20, 30, 40}));

	EXPECT_EQ(numbers.IndexOf(20), 3);
	EXPECT_EQ(numbers.IndexOf(21), -1);
	EXPECT_EQ(numbers.RemoveItem(0), 5);
	EXPECT_EQ(numbers.RemoveItem(2), 20);
	EXPECT_EQ(Contents(numbers), (std::vector<int32>{10, 15, 30, 40}));

	// Inserting across a block boundary keeps the order.
	QVList<int32> growing(-1, 4);
	for (int32 i = 0; i < 4; i++)
		growing.AddItem(i * 2);
	growing.AddItem(3, 2);
	EXPECT_EQ(Contents(growing), (std::vector<int32>{0, 2, 3, 4, 6}));
}


TEST(QVListTest, HoldsElementsThatOwnMemory)
{
	// Strings exercise copying into new blocks and destruction on removal
	// (AddressSanitizer reports a leak or a double free).
	QVList<std::string> list(std::string("none"), 2);
	for (int i = 0; i < 40; i++)
		list.AddItem(std::string(30, char('a' + i % 26)), i / 2);
	EXPECT_EQ(list.CountItems(), 40);
	while (list.CountItems() > 1)
		list.RemoveItem(list.CountItems() / 2);
	EXPECT_EQ(list.ItemAt(5), "none");
}


TEST(QVListTest, CopyTakesCurrentStepDefaultAndElements)
{
	ProbeList<int32> source(-3, 16);
	for (int32 i = 0; i < 49; i++)
		source.AddItem(i);
	ProbeList<int32> copy(source);
	EXPECT_EQ(copy.CountItems(), 49);
	EXPECT_EQ(copy.ItemAt(48), 48);
	EXPECT_EQ(copy.ItemAt(49), -3);
	// Step and minimum step both 36: room for 36, then 72.
	EXPECT_EQ(copy.Allocated(), 72);
	copy.MakeEmpty();
	for (int32 i = 0; i < 3; i++)
		copy.AddItem(i);
	EXPECT_EQ(copy.Allocated(), 36);
	EXPECT_EQ(source.CountItems(), 49);
}


TEST(QVListTest, QuicksortSortsEveryShape)
{
	std::mt19937 random(1234);
	std::vector<std::vector<int32>> blocks = {
		{}, {7}, {2, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9},
		{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, std::vector<int32>(33, 4),
		{3, 1, 3, 1, 3, 1, 2, 2}};
	for (int n : {17, 100, 1000}) {
		std::vector<int32> values(n);
		for (int32& value : values)
			value = int32(random() % 50);
		blocks.push_back(values);
	}
	for (std::vector<int32> block : blocks) {
		std::vector<int32> expected = block;
		std::sort(expected.begin(), expected.end());
		QVList<int32>::Quicksort(block.data(), int32(block.size()),
			CompareInts);
		EXPECT_EQ(block, expected);
	}

	// Only the first n elements are touched.
	int32 partial[] = {3, 2, 1, 0};
	QVList<int32>::Quicksort(partial, 3, CompareInts);
	EXPECT_EQ(std::vector<int32>(partial, partial + 4),
		(std::vector<int32>{1, 2, 3, 0}));

	QVList<int32> list(0);
	for (int32 value : {5, -2, 9, 0})
		list.AddItem(value);
	list.SortItems(CompareInts);
	EXPECT_EQ(Contents(list), (std::vector<int32>{-2, 0, 5, 9}));
}


TEST(QVListTest, LockWithAndWithoutLocker)
{
	QVList<int32> plain(0);
	EXPECT_TRUE(plain.Lock());
	plain.Unlock();

	QVList<int32> shared(0, 16, 0, true);
	EXPECT_TRUE(shared.Lock());
	EXPECT_TRUE(shared.Lock());
	shared.Unlock();
	shared.Unlock();
	// The destructor takes the locker before deleting it, held or not.
	auto* held = new QVList<int32>(0, 16, 0, true);
	EXPECT_TRUE(held->Lock());
	delete held;
}


TEST(QVListTest, MinMaxSwap)
{
	EXPECT_EQ(MIN(int32(3), int32(-4)), -4);
	EXPECT_EQ(MAX(uint32(3), uint32(4)), 4u);
	EXPECT_EQ(MIN(2.5f, 1.5f), 1.5f);
	EXPECT_EQ(MAX(-0.5, -1.0), -0.5);
	// With equal arguments both answer the second one.
	EXPECT_TRUE(std::signbit(MIN(0.0, -0.0)));
	EXPECT_TRUE(std::signbit(MAX(0.0, -0.0)));
	EXPECT_FALSE(std::signbit(MAX(-0.0, 0.0)));

	int32 a = 1;
	int32 b = 2;
	SWAP(a, b);
	EXPECT_EQ(a, 2);
	EXPECT_EQ(b, 1);
}
