// Rows, selection, drawing and input of the list view (see ListView.h).
#include "ListView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AppDefs.h"
#include "Font.h"
#include "ListMenuLook.h"
#include "Looper.h"
#include "Message.h"
#include "OS.h"
#include "ScrollBar.h"
#include "Window.h"

using namespace interface_private;

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags)
{
	Init(type);
}

BListView::BListView(const char* name, list_view_type type)
	: BView(BRect(0, 0, -1, -1), name, B_FOLLOW_NONE,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
	Init(type);
}

// The shared part of both constructors. The layout starts out dirty, so the row tops are built on
// first use; -1 in the three index fields means that no row is remembered.
void BListView::Init(list_view_type type)
{
	fLayoutDirty = true;
	fType = type;
	fSelectionMessage = nullptr;
	fAnchor = -1;
	fLastIndex = -1;
	fLastClickIndex = -1;
	fTrackingMouse = false;
	SetViewColor(kListBackground);
	SetLowColor(kListBackground);
	SetHighColor(kTextColor);
}

BListView::~BListView()
{
	// The selection message belongs to the list and goes with it. The items are not deleted here
	// or by the removing methods: they stay with whoever added them.
	delete fSelectionMessage;
}

// ---- rows ----

void BListView::SizeItem(BListItem* item)
{
	// The item computes its own size from the list's current font, so this has to run before the
	// item's height is used for the layout.
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
}

void BListView::LayoutDirty()
{
	fLayoutDirty = true;
}

void BListView::Layout()
{
	// fTops is a cache of running sums with one entry more than there are rows, the last being the
	// total height. Heights 10, 20 and 0 give 0, 10, 30, 31: a row counts as at least one pixel
	// high, which keeps the tops strictly rising for the binary search in IndexOf.
	if (!fLayoutDirty)
		return;
	fTops.resize(fItems.size() + 1);
	float top = 0;
	for (size_t i = 0; i < fItems.size(); i++) {
		fTops[i] = top;
		top += std::max(1.0f, fItems[i]->Height());
	}
	fTops[fItems.size()] = top;
	fLayoutDirty = false;
}

// Rows removed from the end keep the tops of those before them valid, as
// rows appended do: a list emptied row by row from its end, as a window
// closing on a long listing empties it, is not laid out again for every
// row. Rows removed elsewhere move those after them: all are laid out anew.
void BListView::ForgetTops(int32 index, int32 count)
{
	// Has to run after the rows are erased, since it compares with the new count. Removing 2 of 5
	// rows at index 3 leaves 3 rows, equal to the index, and 6 tops = 3 + 2 + 1; the first 4 are
	// kept, and the fourth is now the total height.
	if (!fLayoutDirty && index == CountItems() && fTops.size() == fItems.size() + count + 1)
		fTops.resize(fItems.size() + 1);
	else
		LayoutDirty();
}

float BListView::ItemsHeight()
{
	// After a layout there is at least one entry, the total, so an empty list yields 0.
	Layout();
	return fTops.back();
}

BRect BListView::ItemFrame(int32 index)
{
	// A row that does not exist gives an invalid rectangle, which the invalidating methods below
	// test for instead of checking the index themselves.
	if (index < 0 || index >= CountItems())
		return BRect(0, 0, -1, -1);
	Layout();
	BRect bounds = Bounds();
	// Rectangles include their last pixel, so a row ends one below the next row's top: a first row
	// 16 high covers 0 to 15.
	return BRect(bounds.left, fTops[index], bounds.right, fTops[index + 1] - 1);
}

int32 BListView::IndexOf(BPoint point) const
{
	// The tops are a cache, so bringing them up to date does not count as changing the list.
	const_cast<BListView*>(this)->Layout();
	if (fItems.empty() || point.y < 0 || point.y >= fTops.back())
		return -1;
	// Finds the first top greater than y; the row before it contains the point. With tops 0, 10,
	// 30 a y of 10 finds the entry 30 at place 2, hence row 1. The x coordinate plays no part.
	auto it = std::upper_bound(fTops.begin(), fTops.end(), point.y);
	return static_cast<int32>(it - fTops.begin()) - 1;
}

void BListView::InvalidateItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}

// Redraws the whole span from the first row to the last, including unchanged rows between them,
// with a single invalidation.
void BListView::InvalidateRows(int32 first, int32 last)
{
	BRect top = ItemFrame(first);
	BRect bottom = ItemFrame(last);
	if (top.IsValid() && bottom.IsValid())
		Invalidate(BRect(top.left, top.top, bottom.right, bottom.bottom));
}

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	// The size is needed first, because the append path below reads the item's height without a
	// layout.
	SizeItem(item);
	fItems.insert(fItems.begin() + index, item);
	// Rows appended keep the tops of those before them valid.
	if (!fLayoutDirty && index == CountItems() - 1) {
		// The old last entry was the total height, which is where the new row starts; the new
		// total goes after it.
		fTops.push_back(fTops.back() + std::max(1.0f, item->Height()));
	} else {
		LayoutDirty();
	}
	// A row inserted at or above a remembered row pushes that row down by one. An unset index of
	// -1 stays unset, as the insertion index is at least 0.
	if (index <= fAnchor)
		fAnchor++;
	if (index <= fLastIndex)
		fLastIndex++;
	FixupScrollBar();
	Invalidate();
	return true;
}

bool BListView::AddList(const BList* items)
{
	return AddList(items, CountItems());
}

bool BListView::AddList(const BList* items, int32 index)
{
	if (items == nullptr || index < 0 || index > CountItems())
		return false;
	std::vector<BListItem*> added;
	for (int32 i = 0; i < items->CountItems(); i++) {
		// Null entries in the given list are skipped, so fewer rows may join than it counts.
		if (BListItem* item = static_cast<BListItem*>(items->ItemAt(i))) {
			SizeItem(item);
			added.push_back(item);
		}
	}
	// Has to be worked out before the insertion changes the row count.
	bool appended = index == CountItems();
	fItems.insert(fItems.begin() + index, added.begin(), added.end());
	fAnchor = fLastIndex = -1;
	// Rows appended keep the tops of those before them valid, as in AddItem:
	// a list that grows batch by batch is laid out once, not once a batch.
	if (!fLayoutDirty && appended && !fTops.empty()) {
		for (BListItem* item : added)
			fTops.push_back(fTops.back() + std::max(1.0f, item->Height()));
	} else {
		LayoutDirty();
	}
	FixupScrollBar();
	Invalidate();
	return true;
}

bool BListView::RemoveItem(BListItem* item)
{
	// An item that is not in the list has index -1, which the other form answers with null, so the
	// result is false.
	return RemoveItem(IndexOf(item)) != nullptr;
}

BListItem* BListView::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BListItem* item = fItems[index];
	// The state is read before the item is deselected, but the selection change is reported last,
	// when rows, tops and scroll bar agree again and the receiver may query the list.
	bool wasSelected = item->IsSelected();
	fItems.erase(fItems.begin() + index);
	item->Deselect();
	fAnchor = fLastIndex = -1;
	ForgetTops(index, 1);
	FixupScrollBar();
	Invalidate();
	if (wasSelected)
		SelectionDone();
	return item;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	// However many selected rows go, the change is reported once, after the whole range is gone.
	bool wasSelected = false;
	for (int32 i = index; i < index + count; i++) {
		wasSelected = wasSelected || fItems[i]->IsSelected();
		fItems[i]->Deselect();
	}
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	fAnchor = fLastIndex = -1;
	ForgetTops(index, count);
	FixupScrollBar();
	Invalidate();
	if (wasSelected)
		SelectionDone();
	return true;
}

BListItem* BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}

BListItem* BListView::FirstItem() const { return ItemAt(0); }
BListItem* BListView::LastItem() const { return ItemAt(CountItems() - 1); }
int32 BListView::CountItems() const { return static_cast<int32>(fItems.size()); }

int32 BListView::IndexOf(const BListItem* item) const
{
	// Compares pointers from the top, so the cost grows with the length of the list.
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : static_cast<int32>(it - fItems.begin());
}

bool BListView::HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }
bool BListView::IsEmpty() const { return fItems.empty(); }

void BListView::MakeEmpty()
{
	bool wasSelected = false;
	for (BListItem* item : fItems) {
		wasSelected = wasSelected || item->IsSelected();
		item->Deselect();
	}
	fItems.clear();
	fAnchor = fLastIndex = -1;
	LayoutDirty();
	FixupScrollBar();
	// The view may still be scrolled down to rows that are gone, so it returns to the origin.
	ScrollTo(0, 0);
	Invalidate();
	if (wasSelected)
		SelectionDone();
}

namespace {

typedef int (*ItemCompare)(const void*, const void*);

// Item order as a qsort-style comparison gives it: the comparison gets
// pointers to the item pointers, as qsort passes them.
inline bool Before(ItemCompare compare, BListItem* const* a, BListItem* const* b)
{
	return compare(a, b) < 0;
}

// How many places ahead a merge asks for the items it will compare next.
// The comparison reads each item (and what it points to) wherever the
// item lives, so the time of a sort goes mostly into waiting for memory.
constexpr size_t kPrefetchAhead = 6;
// Runs of up to this many items are sorted by binary insertion first.
constexpr size_t kInsertionRun = 16;

inline void PrefetchItem(BListItem* const* at, BListItem* const* end)
{
	// Close to the end of a run the slot asked for lies past it and holds no item of this run, so
	// it must not be read.
	if (at < end)
		__builtin_prefetch(*at);
}

// Sorts [first, last) stably by binary insertion: each item goes after the
// items it does not sort before.
void InsertionSort(BListItem** first, BListItem** last, ItemCompare compare)
{
	for (BListItem** next = first + 1; next < last; next++) {
		BListItem* item = *next;
		BListItem** low = first;
		BListItem** high = next;
		// Items before `low` do not sort after the new one, and items from `high` on do. An equal
		// item moves `low` past it, which puts the new item behind its equals and keeps the sort
		// stable.
		while (low < high) {
			BListItem** middle = low + (high - low) / 2;
			if (Before(compare, &item, middle))
				high = middle;
			else
				low = middle + 1;
		}
		std::move_backward(low, next, next + 1);
		*low = item;
	}
}

// Merges the sorted runs [a, aEnd) and [b, bEnd) into `out`; on equal items
// the one of the first run comes first.
void Merge(BListItem** a, BListItem** aEnd, BListItem** b, BListItem** bEnd, BListItem** out,
	ItemCompare compare)
{
	while (a < aEnd && b < bEnd) {
		PrefetchItem(a + kPrefetchAhead, aEnd);
		PrefetchItem(b + kPrefetchAhead, bEnd);
		// The second run gives an item only when it sorts strictly before; a tie takes the first
		// run's, which keeps equal items in their order.
		if (Before(compare, b, a))
			*out++ = *b++;
		else
			*out++ = *a++;
	}
	// One run is used up here, so at most one of these two copies moves anything.
	out = std::copy(a, aEnd, out);
	std::copy(b, bEnd, out);
}

// A stable merge sort of the item pointers: insertion-sorted short runs,
// then rounds of merges between the items and one buffer of the same size.
// Two runs already in order (the last of the first does not sort after the
// first of the second) are taken over without merging, so a list sorted
// but for a few items costs little more than one pass.
void SortItemPointers(std::vector<BListItem*>& items, ItemCompare compare)
{
	const size_t count = items.size();
	if (count < 2)
		return;
	BListItem** data = items.data();
	// Sorting again after a change that kept the order costs one pass.
	size_t sorted = 1;
	while (sorted < count && !Before(compare, data + sorted, data + sorted - 1))
		sorted++;
	if (sorted == count)
		return;
	for (size_t start = 0; start < count; start += kInsertionRun)
		InsertionSort(data + start, data + std::min(count, start + kInsertionRun), compare);
	if (count <= kInsertionRun)
		return;
	std::vector<BListItem*> buffer(count);
	BListItem** from = data;
	BListItem** to = buffer.data();
	// Sorted runs double in length each round. 40 items start as runs of 16, 16 and 8; the first
	// round makes 32 and 8, the second all 40.
	for (size_t width = kInsertionRun; width < count; width *= 2) {
		for (size_t start = 0; start < count; start += 2 * width) {
			BListItem** a = from + start;
			BListItem** aEnd = from + std::min(count, start + width);
			BListItem** bEnd = from + std::min(count, start + 2 * width);
			// The test for a missing second run has to come first, as there would be no item at
			// `aEnd` to compare. Such a leftover run is still copied, because the next round reads
			// from the other array.
			if (aEnd == bEnd || !Before(compare, aEnd, aEnd - 1))
				std::copy(a, bEnd, to + start);
			else
				Merge(a, aEnd, aEnd, bEnd, to + start, compare);
		}
		std::swap(from, to);
	}
	// After an odd number of rounds the result lies in the buffer: 20 items take one round and are
	// copied back, 40 take two and already end in place.
	if (from != data)
		std::copy(from, from + count, data);
}

}	// namespace

void BListView::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr)
		return;
	SortItemPointers(fItems, compare);
	// The remembered indices name positions, which now hold other items. The selection is kept in
	// the items themselves and moves with them, so no change is reported.
	fAnchor = fLastIndex = -1;
	LayoutDirty();
	Invalidate();
}

bool BListView::SwapItems(int32 a, int32 b)
{
	if (a < 0 || b < 0 || a >= CountItems() || b >= CountItems())
		return false;
	std::swap(fItems[a], fItems[b]);
	LayoutDirty();
	Invalidate();
	return true;
}

bool BListView::MoveItem(int32 from, int32 to)
{
	if (from < 0 || to < 0 || from >= CountItems() || to >= CountItems())
		return false;
	BListItem* item = fItems[from];
	fItems.erase(fItems.begin() + from);
	// `to` is the place after the removal, so the item ends exactly there: moving row 0 of A, B,
	// C, D to 2 gives B, C, A, D.
	fItems.insert(fItems.begin() + to, item);
	LayoutDirty();
	Invalidate();
	return true;
}

// ---- selection ----

void BListView::SelectionDone()
{
	// The hook runs before the message is sent. The null test matters, because Invoke given null
	// would send the invocation message instead.
	SelectionChanged();
	if (fSelectionMessage != nullptr)
		Invoke(fSelectionMessage);
}

void BListView::SelectionChanged() {}

void BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	Select(index, index, extend);
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	// The ends may come in either order and may lie outside the list; they are swapped and
	// clamped, and an empty list leaves nothing to select. The single-index form ignores an index
	// out of range instead.
	if (from > to)
		std::swap(from, to);
	from = std::max<int32>(from, 0);
	to = std::min<int32>(to, CountItems() - 1);
	if (from > to)
		return;
	if (fType == B_SINGLE_SELECTION_LIST) {
		// A single-selection list keeps just the higher end of the range.
		from = to;
		extend = false;
	}
	// Tracks the span of rows whose state really changes. With row 2 selected, selecting 5 to 6
	// without extending touches 2, 5 and 6, and rows 2 to 6 are redrawn. If `high` stays -1
	// nothing is redrawn or reported.
	int32 low = INT32_MAX, high = -1;
	auto touched = [&low, &high](int32 i) {
		low = std::min(low, i);
		high = std::max(high, i);
	};
	if (!extend) {
		for (int32 i = 0; i < CountItems(); i++) {
			if ((i < from || i > to) && fItems[i]->IsSelected()) {
				fItems[i]->Deselect();
				touched(i);
			}
		}
	}
	for (int32 i = from; i <= to; i++) {
		if (!fItems[i]->IsSelected()) {
			fItems[i]->Select();
			touched(i);
		}
	}
	bool changed = high >= 0;
	if (changed)
		InvalidateRows(low, high);
	// An extending selection keeps the row it started from; any other makes the lower end the new
	// anchor. Both indices are set before the change is reported.
	if (fAnchor < 0 || !extend)
		fAnchor = from;
	fLastIndex = to;
	if (changed)
		SelectionDone();
}

void BListView::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	SelectionDone();
}

void BListView::DeselectAll()
{
	// The range 0 to -1 contains no row, so none is excepted.
	DeselectExcept(0, -1);
}

void BListView::DeselectExcept(int32 from, int32 to)
{
	int32 low = -1, high = -1;
	for (int32 i = 0; i < CountItems(); i++) {
		if ((i < from || i > to) && fItems[i]->IsSelected()) {
			fItems[i]->Deselect();
			if (low < 0)
				low = i;
			high = i;
		}
	}
	if (high >= 0) {
		InvalidateRows(low, high);
		SelectionDone();
	}
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 nth) const
{
	if (nth < 0)
		return -1;
	for (int32 i = 0; i < CountItems(); i++) {
		// `nth` counts down on selected rows alone, as the second test is skipped for the others.
		// With rows 1 and 4 selected, nth 1 drops to 0 at row 1 and matches at row 4.
		if (fItems[i]->IsSelected() && nth-- == 0)
			return i;
	}
	return -1;
}

void BListView::ScrollToSelection()
{
	int32 index = CurrentSelection(0);
	if (index < 0)
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	// Scrolls no further than needed: a row above the view goes to its top edge, one below to its
	// bottom edge. A row from 160 to 175 in a view from 0 to 99 scrolls to 175 - 99 = 76.
	if (frame.top < bounds.top)
		ScrollTo(bounds.left, frame.top);
	else if (frame.bottom > bounds.bottom)
		ScrollTo(bounds.left, std::max(0.0f, frame.bottom - bounds.Height()));
}

list_view_type BListView::ListType() const { return fType; }

void BListView::SetListType(list_view_type type)
{
	fType = type;
	if (type == B_SINGLE_SELECTION_LIST) {
		// Of several selected rows the topmost survives; dropping the others is reported as a
		// selection change.
		int32 first = CurrentSelection(0);
		if (first >= 0)
			DeselectExcept(first, first);
	}
}

// ---- messages ----

void BListView::SetSelectionMessage(BMessage* message)
{
	// The list owns its message and deletes the old one, so setting the same message again must
	// not get as far as the delete.
	if (message == fSelectionMessage)
		return;
	delete fSelectionMessage;
	fSelectionMessage = message;
}

BMessage* BListView::SelectionMessage() const { return fSelectionMessage; }

uint32 BListView::SelectionCommand() const
{
	return fSelectionMessage != nullptr ? fSelectionMessage->what : 0;
}

void BListView::SetInvocationMessage(BMessage* message) { SetMessage(message); }
BMessage* BListView::InvocationMessage() const { return Message(); }
uint32 BListView::InvocationCommand() const { return Command(); }

status_t BListView::Invoke(BMessage* message)
{
	// Null stands for the invocation message; with neither there is nothing to send.
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	// The fields go into a copy, otherwise the stored message would collect more of them with each
	// sending. "index" is added once per selected row in ascending order, and is absent when none
	// is selected.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->IsSelected())
			copy.AddInt32("index", i);
	}
	return BInvoker::Invoke(&copy);
}

bool BListView::LockLooper()
{
	// A list outside a window has no looper to lock and uses a lock of its own, so callers can
	// bracket their changes the same way in both cases.
	if (Looper() != nullptr)
		return BView::LockLooper();
	fOwnLock.lock();
	return true;
}

void BListView::UnlockLooper()
{
	// The choice is made anew from Looper(), so the list must not be attached or detached between
	// locking and unlocking.
	if (Looper() != nullptr) {
		BView::UnlockLooper();
		return;
	}
	fOwnLock.unlock();
}

// ---- the view ----

void BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A target set before attaching is kept; otherwise messages go to the window.
	if (!Messenger().IsValid())
		SetTarget(Window());
	// Font and width may differ from when the rows were added, so all are sized again, which makes
	// the tops outdated.
	for (BListItem* item : fItems)
		SizeItem(item);
	LayoutDirty();
	FixupScrollBar();
}

void BListView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// The row tops do not depend on the frame; what changes is how much of the list is visible.
	FixupScrollBar();
}

void BListView::FixupScrollBar()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	float total = ItemsHeight();
	// With 400 pixels of rows and a view from 0 to 99, 100 are visible: the range is 300 and the
	// proportion 0.25. Rows of 16 give a small step of 16 and a page step of 84, which leaves one
	// row of overlap.
	float visible = Bounds().Height() + 1;
	float range = std::max(0.0f, total - visible);
	bar->SetRange(0, range);
	bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1.0f);
	float line = fItems.empty() ? 16.0f : std::max(1.0f, fItems[0]->Height());
	bar->SetSteps(line, std::max(line, visible - line));
}

void BListView::Draw(BRect updateRect)
{
	if (fItems.empty())
		return;
	Layout();
	// An update area starting above the rows would find no row, so its top is raised to 0. No row
	// is found either when the area starts below the last one, and then nothing is drawn.
	int32 first = IndexOf(BPoint(0, std::max(0.0f, updateRect.top)));
	if (first < 0)
		return;
	BRect bounds = Bounds();
	for (int32 i = first; i < CountItems() && fTops[i] <= updateRect.bottom; i++) {
		BRect frame(bounds.left, fTops[i], bounds.right, fTops[i + 1] - 1);
		fItems[i]->DrawItem(this, frame, false);
	}
}

void BListView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1;
	int32 modifierBits = 0;
	if (BMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr) {
		current->FindInt32("clicks", &clicks);
		current->FindInt32("modifiers", &modifierBits);
	}
	int32 index = IndexOf(where);
	if (index < 0)
		return;
	if (!fItems[index]->IsEnabled())
		return;
	// A double click invokes only if the previous press hit the same row and left it selected;
	// otherwise it is handled like a single press.
	if (clicks >= 2 && index == fLastClickIndex && fItems[index]->IsSelected()) {
		Invoke();
		return;
	}
	fLastClickIndex = index;
	if (fType == B_MULTIPLE_SELECTION_LIST && (modifierBits & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
		// Select makes the lower end the anchor and the higher end the last row, so both are put
		// right afterwards. With anchor 5, a shift-click on 2 selects 2 to 5, and a further one on
		// 8 selects 5 to 8.
		int32 anchor = fAnchor;
		Select(std::min(anchor, index), std::max(anchor, index), false);
		fAnchor = anchor;
		fLastIndex = index;
	} else if (fType == B_MULTIPLE_SELECTION_LIST && (modifierBits & B_COMMAND_KEY) != 0) {
		if (fItems[index]->IsSelected())
			Deselect(index);
		else
			Select(index, true);
		// The toggled row becomes the start of a later shift-click, even when it was just
		// deselected.
		fAnchor = fLastIndex = index;
	} else {
		Select(index, false);
	}
	fTrackingMouse = true;
}

void BListView::MouseUp(BPoint)
{
	fTrackingMouse = false;
}

void BListView::MouseMoved(BPoint where, uint32, const BMessage* dragMessage)
{
	// A press in a single-selection list follows the pointer over the rows.
	if (!fTrackingMouse || dragMessage != nullptr || fType != B_SINGLE_SELECTION_LIST)
		return;
	int32 index = IndexOf(where);
	// Staying on the same row does nothing, and disabled rows or the space outside the rows leave
	// the selection where it was.
	if (index >= 0 && index != fLastIndex && fItems[index]->IsEnabled())
		Select(index, false);
}

void BListView::KeySelect(int32 index, bool extend)
{
	if (fItems.empty())
		return;
	// Callers pass the wanted row without checking it: from row 3 a page of 8 up asks for -5 and
	// gets row 0.
	index = std::clamp<int32>(index, 0, CountItems() - 1);
	if (extend && fType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
		int32 anchor = fAnchor;
		Select(std::min(anchor, index), std::max(anchor, index), false);
		fAnchor = anchor;
	} else {
		Select(index, false);
	}
	// Select leaves the higher end here, but the next key has to go on from the moving end, which
	// may be the lower one.
	fLastIndex = index;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(bounds.left, frame.top);
	else if (frame.bottom > bounds.bottom)
		ScrollTo(bounds.left, std::max(0.0f, frame.bottom - bounds.Height()));
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 modifierBits = 0;
	if (BMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr)
		current->FindInt32("modifiers", &modifierBits);
	bool extend = (modifierBits & B_SHIFT_KEY) != 0;
	// Keys go on from the last row used, or from the first selected row if that is unset; -1 means
	// there is neither.
	int32 current = fLastIndex >= 0 && fLastIndex < CountItems() ? fLastIndex
		: CurrentSelection(0);
	// Rows in one page of the view, from the height of the current row.
	float rowHeight = fItems.empty() ? 1
		: std::max(1.0f, fItems[std::max<int32>(current, 0)]->Height());
	// A view from 0 to 99 with rows of 16 pages by 6. A row taller than the view still moves by
	// one.
	int32 page = std::max<int32>(1, static_cast<int32>((Bounds().Height() + 1) / rowHeight));
	switch (static_cast<uint8>(bytes[0])) {
		case B_UP_ARROW:
			// Without a current row, up starts at the end of the list and down at its start.
			KeySelect(current < 0 ? CountItems() - 1 : current - 1, extend);
			break;
		case B_DOWN_ARROW:
			KeySelect(current < 0 ? 0 : current + 1, extend);
			break;
		case B_HOME:
			KeySelect(0, extend);
			break;
		case B_END:
			KeySelect(CountItems() - 1, extend);
			break;
		case B_PAGE_UP:
			KeySelect(current < 0 ? 0 : current - page, extend);
			break;
		case B_PAGE_DOWN:
			KeySelect(current < 0 ? 0 : current + page, extend);
			break;
		case B_ENTER:
			if (CurrentSelection(0) >= 0)
				Invoke();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}

void BListView::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	// A scroll view around the list shows the focus on its frame.
	if (Parent() != nullptr)
		Parent()->Invalidate();
}

void BListView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SELECT_ALL:
			// In a single-selection list the range would shrink to the last row, so the command is
			// ignored there.
			if (fType == B_MULTIPLE_SELECTION_LIST)
				Select(0, CountItems() - 1, false);
			break;
		case B_MOUSE_WHEEL_CHANGED: {
			float dy = 0;
			message->FindFloat("be:wheel_delta_y", &dy);
			if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
				float small = 0;
				bar->GetSteps(&small, nullptr);
				// One wheel unit moves three small steps, 48 pixels for rows of 16. The step is
				// the one FixupScrollBar set, and a list without a vertical bar does not react to
				// the wheel.
				bar->SetValue(bar->Value() + dy * small * 3);
			}
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}
