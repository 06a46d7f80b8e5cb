// The growable array of the whole suite: elements stored by value in one
// contiguous block, with its own growth policy, a default value handed out for
// a bad index and an optional locker for lists shared between threads. Also
// the small helpers MIN, MAX and SWAP.
#ifndef QV_LIST_H
#define QV_LIST_H

#include <new>

#include "QVLocker.h"
#include "SupportDefs.h"

// The names are parenthesised so that a MIN or MAX macro from a system
// header cannot rewrite them.

// a when a < b, else b (so b when both are equal).
template <typename T>
inline T (MIN)(T a, T b)
{
	return a < b ? a : b;
}

// a when b < a, else b (so b when both are equal).
template <typename T>
inline T (MAX)(T a, T b)
{
	return b < a ? a : b;
}

template <typename T>
inline void (SWAP)(T& a, T& b)
{
	T t = a;
	a = b;
	b = t;
}

// Growth: when an addition overflows the block, the block grows by the step
// and the step becomes half the new size (never below the minimum step), so a
// list with step 16 has room for 16, 32, 48, 72, 108, ... elements. Removal
// shrinks the block by the step once the count falls to the size minus the
// step, recomputing the step the same way. Blocks are replaced, never grown
// in place, and elements are copied one by one into the new block.
//
// No operation locks by itself: callers sharing a list between threads
// bracket their use with Lock() and Unlock() (the locker is recursive).
template <typename T>
class QVList {
public:
	typedef int32 (*compare_func)(T, T);

	// Starts with no block; `initialCount` copies of the default value are
	// then appended. A step below 1 is taken as 1.
	explicit QVList(T defaultValue, int32 step = 16, int32 initialCount = 0,
		bool ownLocker = false);
	// Takes the source's current step (as step and minimum step), its default
	// value and copies of its elements in order; the locker is the list's own.
	QVList(const QVList& other, bool ownLocker = false);
	QVList& operator=(const QVList&) = delete;
	// Takes the locker, if any, before deleting it.
	virtual ~QVList();

	// Frees the block; step, minimum step, default value and locker stay.
	// What pointer elements point to is not deleted.
	virtual void MakeEmpty();

	int32 CountItems() const { return fCount; }
	// The default value for an index outside 0 to count - 1.
	T ItemAt(int32 index) const;
	// Index of the first element equal to `item`, or -1.
	int32 IndexOf(T item) const;
	// A negative index appends; 0 to count inserts before that element; an
	// index above count adds nothing. False when nothing was added (bad
	// index, or no memory for a larger block).
	bool AddItem(T item, int32 index = -1);
	// Removes and returns the element; the default value, and nothing
	// removed, for an index outside 0 to count - 1.
	T RemoveItem(int32 index);
	void SortItems(compare_func compare) { Quicksort(fItems, fCount, compare); }

	// True at once when the list has no locker.
	bool Lock();
	void Unlock();

	// Sorts the first n elements in place (not stable). `compare` answers
	// negative, 0 or positive when its first argument sorts before, together
	// with or after the second.
	static void Quicksort(T* items, int32 n, compare_func compare);

protected:
	int32 fCount;
	int32 fAllocated;
	int32 fStep;
	int32 fMinimumStep;
	T fDefault;
	T* fItems;
	QVLocker* fLocker;

private:
	static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
		"list elements must fit the default allocation alignment");

	void _FreeBlock();
	// Moves the elements into a new block of `size` places (size >= count).
	bool _Resize(int32 size);
};


template <typename T>
QVList<T>::QVList(T defaultValue, int32 step, int32 initialCount,
	bool ownLocker)
	:
	fCount(0),
	fAllocated(0),
	fStep(step < 1 ? 1 : step),
	fMinimumStep(step < 1 ? 1 : step),
	fDefault(defaultValue),
	fItems(nullptr),
	fLocker(ownLocker ? new QVLocker() : nullptr)
{
	for (int32 i = 0; i < initialCount; i++)
		AddItem(fDefault);
}


template <typename T>
QVList<T>::QVList(const QVList& other, bool ownLocker)
	:
	fCount(0),
	fAllocated(0),
	fStep(other.fStep),
	fMinimumStep(other.fStep),
	fDefault(other.fDefault),
	fItems(nullptr),
	fLocker(ownLocker ? new QVLocker() : nullptr)
{
	for (int32 i = 0; i < other.fCount; i++)
		AddItem(other.fItems[i]);
}


template <typename T>
QVList<T>::~QVList()
{
	_FreeBlock();
	if (fLocker != nullptr) {
		fLocker->Lock();
		delete fLocker;
	}
}


template <typename T>
void
QVList<T>::MakeEmpty()
{
	_FreeBlock();
}


template <typename T>
T
QVList<T>::ItemAt(int32 index) const
{
	if (index < 0 || index >= fCount)
		return fDefault;
	return fItems[index];
}


template <typename T>
int32
QVList<T>::IndexOf(T item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}


template <typename T>
bool
QVList<T>::AddItem(T item, int32 index)
{
	if (index > fCount)
		return false;
	if (index < 0)
		index = fCount;

	if (fCount + 1 > fAllocated) {
		if (fAllocated > INT32_MAX - fStep || !_Resize(fAllocated + fStep))
			return false;
		fStep = MAX(fAllocated / 2, fMinimumStep);
	}

	if (index == fCount) {
		new (fItems + fCount) T(item);
	} else {
		new (fItems + fCount) T(fItems[fCount - 1]);
		for (int32 i = fCount - 1; i > index; i--)
			fItems[i] = fItems[i - 1];
		fItems[index] = item;
	}
	fCount++;
	return true;
}


template <typename T>
T
QVList<T>::RemoveItem(int32 index)
{
	if (index < 0 || index >= fCount)
		return fDefault;

	T removed = fItems[index];
	for (int32 i = index; i < fCount - 1; i++)
		fItems[i] = fItems[i + 1];
	fItems[fCount - 1].~T();
	fCount--;

	if (fCount <= fAllocated - fStep) {
		int32 size = fAllocated - fStep;
		// Without memory for the smaller block the larger one stays.
		if (size < 1)
			MakeEmpty();
		else
			_Resize(size);
		fStep = MAX(fAllocated / 2, fMinimumStep);
	}
	return removed;
}


template <typename T>
bool
QVList<T>::Lock()
{
	if (fLocker == nullptr)
		return true;
	return fLocker->Lock();
}


template <typename T>
void
QVList<T>::Unlock()
{
	if (fLocker != nullptr)
		fLocker->Unlock();
}


template <typename T>
void
QVList<T>::Quicksort(T* items, int32 n, compare_func compare)
{
	while (n > 1) {
		// The middle element becomes the pivot at the front, which also
		// stops the downward scan.
		SWAP(items[0], items[n / 2]);
		int32 i = 0;
		int32 j = n;
		for (;;) {
			do {
				j--;
			} while (j > 0 && compare(items[j], items[0]) > 0);
			do {
				i++;
			} while (i < j && compare(items[i], items[0]) < 0);
			if (i >= j)
				break;
			SWAP(items[i], items[j]);
		}
		SWAP(items[j], items[0]);

		// Recurse into the smaller part and loop on the larger, so the
		// depth stays logarithmic.
		int32 left = j;
		int32 right = n - j - 1;
		if (left < right) {
			Quicksort(items, left, compare);
			items += j + 1;
			n = right;
		} else {
			Quicksort(items + j + 1, right, compare);
			n = left;
		}
	}
}


template <typename T>
void
QVList<T>::_FreeBlock()
{
	for (int32 i = 0; i < fCount; i++)
		fItems[i].~T();
	::operator delete(fItems);
	fItems = nullptr;
	fCount = 0;
	fAllocated = 0;
}


template <typename T>
bool
QVList<T>::_Resize(int32 size)
{
	T* block = static_cast<T*>(::operator new(sizeof(T) * size, std::nothrow));
	if (block == nullptr)
		return false;
	for (int32 i = 0; i < fCount; i++) {
		new (block + i) T(fItems[i]);
		fItems[i].~T();
	}
	::operator delete(fItems);
	fItems = block;
	fAllocated = size;
	return true;
}

#endif
