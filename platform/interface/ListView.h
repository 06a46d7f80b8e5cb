// A list view: a column of rows (BListItem) that the user selects with the
// mouse and the keys, one row at a time or several. A change of selection
// sends the selection message, a double click or Enter the invocation
// message (the invoker's own), both to the invoker's target (the window by
// default). The view does not own its rows.
#ifndef PLATFORM_LIST_VIEW_H
#define PLATFORM_LIST_VIEW_H

#include <mutex>
#include <vector>

#include "Invoker.h"
#include "List.h"
#include "ListItem.h"
#include "SupportDefs.h"
#include "View.h"

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	// A list that is not placed yet (empty frame); it keeps rows and
	// selection all the same.
	explicit BListView(const char* name = nullptr,
		list_view_type type = B_SINGLE_SELECTION_LIST);
	~BListView() override;

	// Hooks.
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void FrameResized(float newWidth, float newHeight) override;
	void MessageReceived(BMessage* message) override;
	// Called after every change of the selection, before the selection
	// message goes out.
	virtual void SelectionChanged();

	// Rows. Added rows are sized for the view's font (BListItem::Update).
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	// Appends (or inserts at index) every item of a list of BListItem.
	virtual bool AddList(const BList* items);
	virtual bool AddList(const BList* items, int32 index);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	int32 CountItems() const;
	int32 IndexOf(const BListItem* item) const;
	// The row under a point in view coordinates, -1 for none.
	int32 IndexOf(BPoint point) const;
	bool HasItem(const BListItem* item) const;
	bool IsEmpty() const;
	virtual void MakeEmpty();
	// The comparison takes pointers to the item pointers, as qsort's does.
	void SortItems(int (*compare)(const void*, const void*));
	bool SwapItems(int32 a, int32 b);
	bool MoveItem(int32 from, int32 to);
	// The rectangle of a row in view coordinates (invalid for no row).
	BRect ItemFrame(int32 index);
	void InvalidateItem(int32 index);
	// The whole height of the rows.
	float ItemsHeight();

	// Selection: Select replaces the selection unless extend is true (and
	// the list allows several rows).
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	void DeselectExcept(int32 from, int32 to);
	bool IsItemSelected(int32 index) const;
	// The index of the nth selected row (in list order), -1 past the last.
	int32 CurrentSelection(int32 nth = 0) const;
	void ScrollToSelection();
	list_view_type ListType() const;
	void SetListType(list_view_type type);

	// Messages: the selection message goes out on every change of the
	// selection, the invocation message on a double click or Enter. Both
	// carry "when", "source" and the selected rows as "index".
	virtual void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const;
	uint32 SelectionCommand() const;
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* InvocationMessage() const;
	uint32 InvocationCommand() const;
	status_t Invoke(BMessage* message = nullptr) override;

	// The window's lock, or, for a list outside any window, a lock of its
	// own, so that code filling a list can always take it.
	bool LockLooper();
	void UnlockLooper();

private:
	void Init(list_view_type type);
	void LayoutDirty();
	// Keeps the laid-out tops after `count` rows at `index` are removed.
	void ForgetTops(int32 index, int32 count);
	void Layout();
	void SizeItem(BListItem* item);
	void SelectionDone();
	// Marks the rows first to last (the visible part of them) for redrawing.
	void InvalidateRows(int32 first, int32 last);
	// Moves the selection to `index` from the keyboard (extending from the
	// anchor when `extend`), and shows it.
	void KeySelect(int32 index, bool extend);
	void FixupScrollBar();

	std::vector<BListItem*> fItems;
	// Top of each row and one past the last, valid while !fLayoutDirty.
	std::vector<float> fTops;
	bool fLayoutDirty;
	list_view_type fType;
	BMessage* fSelectionMessage;
	int32 fAnchor;     // where a shift-extended selection starts
	int32 fLastIndex;  // the row the keys move from
	int32 fLastClickIndex;
	bool fTrackingMouse;
	std::recursive_mutex fOwnLock;
};

#endif
