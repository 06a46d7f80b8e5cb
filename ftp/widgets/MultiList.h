// The client's multi-column list: rows of one text per column under a bar
// of column titles that sorts by a clicked column and lets columns be
// dragged into another order and resized, with a small status line beside
// the horizontal scroll bar. MultiListDriver assembles and drives it.
#ifndef DROVI_MULTI_LIST_H
#define DROVI_MULTI_LIST_H

#include <vector>

#include "InterfaceDefs.h"
#include "ListItem.h"
#include "ListView.h"
#include "View.h"

// Keeps a table as three parts: a list view that holds the settings of the columns, row items that
// hold the texts, and an outer view that owns the pointers to both the list and its title bar. The
// title bar keeps its own separators and sort column beside the list's, so its SortOn,
// SetSeparatorPlace, MoveSeparator and Exchange change their own copy and then call the list's
// method of the same name. A column change made on the list alone therefore leaves the bar behind.
// The driver's inline methods go straight to the list.
class BScrollBar;
class BWindow;
class MultiListDriver;
class MultiListStatus;
class MultiListTitles;

class MultiList : public BListView {
public:
	// columnCount must match the title bar's count, since the bar uses its own column indexes on
	// this list. MultiListTitles passes its corrected count, which is at least 1.
	MultiList(BRect frame, int32 columnCount, int32 sortColumn, bool sortUp, bool sortActive,
		bool is3D);
	~MultiList() override;

	// Hides the BView method rather than overriding it, so a call through a BView pointer does not
	// come here.
	void SetViewColor(rgb_color color);
	void SetViewColor(uchar r, uchar g, uchar b, uchar a = 255)
	{
		SetViewColor(rgb_color{r, g, b, a});
	}

	// Returns the count of columns, not an index; valid indexes end one below it.
	int32 GetColumnNumber() const { return fColumnCount; }
	// Separator i is the right border of column i. With separators at 100 and 250, column 1 runs
	// from 100 to 250, and column 0 starts at 0.
	int32 GetSeparatorPlace(int i) const;
	void SetSeparatorPlace(int i, int x);
	void MoveSeparator(int i, int dx);
	int32 GetRealWidth() const;
	void SetTruncMode(int i, uint32 mode);
	uint32 GetTruncMode(int i) const;
	void SetAlignment(int i, uint32 alignment);
	uint32 GetAlignment(int i) const;
	const char* Text(int32 row, int32 column) const;
	void SetText(const char* text, int32 row, int32 column);
	void DrawText(int32 row, int32 column);
	// Takes two column indexes, not rows. The title bar calls it after swapping its own titles and
	// sort column, so that both sides agree on the order.
	void Exchange(int32 a, int32 b);
	void SortOn(int32 column);
	void SetSortUp(bool up);
	void InverseSort();
	void ActivateSort(bool active);
	// Tells the direction only. Whether sorting is on at all is a separate flag, read with
	// IsSortActivated().
	bool GetSort() const { return fSortUp; }
	bool IsSortActivated() const { return fSortActive; }
	int32 SortColumn() const { return fSortColumn; }
	void SortIt();
	bool Is3DList() const { return f3D; }
	void Set3DList(bool on);
	void AddColumn();

	// Shades of the view colour the rows are drawn with.
	rgb_color fSelectedColor, fDark40, fDark20, fLight20, fLight40, fDark60, fLight100;

private:
	void PlaceSeparatorsEvenly();
	// The signed test also turns away the -1 that the title bar's ColumnOf() returns for an
	// unknown title.
	bool ValidColumn(int i) const { return i >= 0 && i < fColumnCount; }

	int32 fSortColumn;
	bool fSortActive;
	bool fSortUp;
	bool f3D;
	int32 fColumnCount;
	// Right borders as x positions. The title bar finds the tab under the mouse from these but
	// paints from its own vector, so the two must hold the same values.
	std::vector<int32> fSeparators;
	std::vector<uint32> fTruncModes;
	std::vector<uint32> fAlignments;
};

// One row of the list. Its column indexes mean the list's current order, so an exchange of columns
// has to reach the rows as well as the list.
class MultiListItem : public BListItem {
public:
	MultiListItem(int32 columnCount, uint32 outlineLevel = 0, bool expanded = true);
	~MultiListItem() override;

	const char* Text(int32 column) const;
	void SetText(const char* text, int32 column);
	void Exchange(int32 a, int32 b);
	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void DrawText(BView* owner, BRect frame, int32 column);
	void Update(BView* owner, const BFont* font) override;

private:
	void DrawColumnText(MultiList* list, BRect frame, int32 column);

	std::vector<char*> fTexts;
};

// Every inline method here uses fList without a null check, so the list must exist before the
// first of these calls.
class MultiListDriver : public BView {
public:
	MultiListDriver(BRect frame, const char* name, int32 columnCount, uint32 resizingMode,
		uint32 flags);
	~MultiListDriver() override;

	void FrameResized(float width, float height) override;

	// The title bar's side.
	void SetTitle(const char* title, int32 column);
	void ActivateSort(bool active);
	bool IsSortActivated() const;
	void SortOn(int32 column);
	int32 GetSeparatorPlace(int i) const;
	void SetSeparatorPlace(int i, int x);
	// With redraw false a caller can make several moves and have only the last one painted, as
	// MultiListTitles::Exchange does.
	void MoveSeparator(int i, int dx, bool redraw);
	void Exchange(int32 a, int32 b);
	// Gives a title's present index. Columns can be dragged into another order, so an index kept
	// from earlier may name another column.
	int32 ColumnOf(const char* title) const;

	// The list's side.
	void InverseSort() { fList->InverseSort(); }
	bool GetSort() const { return fList->GetSort(); }
	void SetSortUp(bool up) { fList->SetSortUp(up); }
	bool Is3DList() const { return fList->Is3DList(); }
	void Set3DList(bool on) { fList->Set3DList(on); }
	void SortIt() { fList->SortIt(); }
	const char* Text(int32 row, int32 column) const { return fList->Text(row, column); }
	const char* Text(const char* title, int32 row) const;
	void SetText(const char* text, int32 row, int32 column) { fList->SetText(text, row, column); }
	void SetTruncMode(int i, uint32 mode) { fList->SetTruncMode(i, mode); }
	uint32 GetTruncMode(int i) const { return fList->GetTruncMode(i); }
	void SetAlignment(int i, uint32 alignment) { fList->SetAlignment(i, alignment); }
	uint32 GetAlignment(int i) const { return fList->GetAlignment(i); }
	void DrawText(int32 row, int32 column) { fList->DrawText(row, column); }

	// The list as a platform list view.
	bool AddItem(BListItem* item);
	bool AddItem(BListItem* item, int32 index) { return fList->AddItem(item, index); }
	bool AddList(BList* items) { return fList->AddList(items); }
	bool AddList(BList* items, int32 index) { return fList->AddList(items, index); }
	bool RemoveItem(BListItem* item) { return fList->RemoveItem(item); }
	// As with other platform list views, removing an item does not delete it; the caller has to.
	BListItem* RemoveItem(int32 index) { return fList->RemoveItem(index); }
	bool RemoveItems(int32 index, int32 count) { return fList->RemoveItems(index, count); }
	BListItem* ItemAt(int32 index) const { return fList->ItemAt(index); }
	int32 CountItems() const { return fList->CountItems(); }
	// Empties the list without deleting the items, so their owner must keep other pointers to
	// them.
	void MakeEmpty() { fList->MakeEmpty(); }
	bool IsEmpty() const { return fList->IsEmpty(); }
	void Select(int32 index, bool extend = false) { fList->Select(index, extend); }
	int32 CurrentSelection(int32 nth = 0) const { return fList->CurrentSelection(nth); }
	void DeselectAll() { fList->DeselectAll(); }
	void ScrollToSelection() { fList->ScrollToSelection(); }
	void SetSelectionMessage(BMessage* message) { fList->SetSelectionMessage(message); }
	void SetInvocationMessage(BMessage* message) { fList->SetInvocationMessage(message); }
	status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr)
	{
		return fList->SetTarget(handler, looper);
	}

	// Own.
	void SetTabColor(rgb_color color);
	void SetListColor(rgb_color color);
	MultiList* List() const { return fList; }
	MultiListTitles* Titles() const { return fTitles; }
	MultiListStatus* StatusBar() const { return fStatus; }
	BScrollBar* ScrollBar(orientation direction) const;
	void SetStatusText(const char* text);
	// The title bar calls this after its separators move, passing its own right edge plus 14.
	void AdjustScroll(float width);

private:
	MultiListTitles* fTitles;
	MultiList* fList;
	BScrollBar* fVScroll;
	BScrollBar* fHScroll;
	MultiListStatus* fStatus;
};

#endif
