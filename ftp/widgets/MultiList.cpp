// The multi-column list, its rows and the facade that assembles them.
#include "MultiList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Font.h"
#include "LineArray.h"
#include "MultiListTitles.h"
#include "ScrollBar.h"
#include "String.h"
#include "StringCompare.h"
#include "Window.h"

namespace {

// Implements a list whose rows hold one text per column, and a driver view that joins it with
// titles, scroll bars and a status field. The list owns the column data, such as separator places,
// truncation modes and alignments, and each row reads these while drawing itself. Sorting rebuilds
// the list from its own row pointers, using the texts of one column. The driver passes most calls
// to the titles view, from which it also obtains the list, and fits the horizontal scroll bar to
// the total column width.
rgb_color Shift(rgb_color c, int delta)
{
	if (delta >= 0)
		return rgb_color{UpColor(c.red, delta), UpColor(c.green, delta), UpColor(c.blue, delta),
			c.alpha};
	return rgb_color{DownColor(c.red, -delta), DownColor(c.green, -delta),
		DownColor(c.blue, -delta), c.alpha};
}

// Lets cells without text take part in string comparisons.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// #pragma mark - MultiList

MultiList::MultiList(BRect frame, int32 columnCount, int32 sortColumn, bool sortUp,
	bool sortActive, bool is3D)
	: BListView(frame, "list", B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
		  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE),
	  fSortColumn(sortColumn), fSortActive(sortActive), fSortUp(sortUp), f3D(is3D),
	  fColumnCount(std::max<int32>(1, columnCount))
{
	fTruncModes.assign(fColumnCount, B_TRUNCATE_MIDDLE);
	fAlignments.assign(fColumnCount, B_ALIGN_LEFT);
	PlaceSeparatorsEvenly();
	// Run once at construction so that the derived shades exist before any row is drawn.
	SetViewColor(BListView::ViewColor());
}

MultiList::~MultiList() = default;

// A separator is the right edge of its column, so the last one is also the total width. With a
// right edge of 250 and four columns they fall at 62, 125, 187 and 250. Any places set earlier are
// lost.
void MultiList::PlaceSeparatorsEvenly()
{
	fSeparators.resize(fColumnCount);
	float right = Bounds().right;
	for (int32 i = 0; i < fColumnCount; i++)
		fSeparators[i] = static_cast<int32>((i + 1) * (right / fColumnCount));
}

void MultiList::SetViewColor(rgb_color color)
{
	BListView::SetViewColor(color);
	// The selection and bevel shades are all derived from the background and must be recomputed
	// with it, or rows would mix old and new colours.
	fSelectedColor = Shift(color, -15);
	fDark40 = Shift(color, -40);
	fDark20 = Shift(color, -20);
	fLight20 = Shift(color, 20);
	fLight40 = Shift(color, 40);
	fDark60 = Shift(color, -60);
	fLight100 = Shift(color, 100);
}

int32 MultiList::GetSeparatorPlace(int i) const
{
	// A single column fills the view whatever its stored separator says. Otherwise an index below
	// 0 gives the left edge, 0, and one past the end gives the last separator.
	if (fColumnCount == 1)
		return static_cast<int32>(Bounds().right);
	if (i < 0)
		return 0;
	if (i >= fColumnCount)
		return fSeparators.back();
	return fSeparators[i];
}

void MultiList::SetSeparatorPlace(int i, int x)
{
	if (ValidColumn(i))
		fSeparators[i] = x;
}

void MultiList::MoveSeparator(int i, int dx)
{
	// Everything to the right moves along, so only column i changes its width: 100, 200, 300 with
	// i = 1 and dx = 20 becomes 100, 220, 320.
	for (int32 k = std::max(0, i); k < fColumnCount; k++)
		fSeparators[k] += dx;
}

int32 MultiList::GetRealWidth() const { return fSeparators.back(); }

void MultiList::SetTruncMode(int i, uint32 mode)
{
	if (ValidColumn(i))
		fTruncModes[i] = mode;
}

uint32 MultiList::GetTruncMode(int i) const
{
	return ValidColumn(i) ? fTruncModes[i] : static_cast<uint32>(B_TRUNCATE_MIDDLE);
}

void MultiList::SetAlignment(int i, uint32 alignment)
{
	if (ValidColumn(i))
		fAlignments[i] = alignment;
}

uint32 MultiList::GetAlignment(int i) const
{
	return ValidColumn(i) ? fAlignments[i] : static_cast<uint32>(B_ALIGN_LEFT);
}

const char* MultiList::Text(int32 row, int32 column) const
{
	// The text returned belongs to the row and lasts only until that cell is set again. A row of
	// another class, or no row at all, gives null.
	MultiListItem* item = dynamic_cast<MultiListItem*>(ItemAt(row));
	return item != nullptr ? item->Text(column) : nullptr;
}

void MultiList::SetText(const char* text, int32 row, int32 column)
{
	MultiListItem* item = dynamic_cast<MultiListItem*>(ItemAt(row));
	// Nothing is redrawn here; DrawText repaints the single cell.
	if (item != nullptr)
		item->SetText(text, column);
}

void MultiList::DrawText(int32 row, int32 column)
{
	MultiListItem* item = dynamic_cast<MultiListItem*>(ItemAt(row));
	BWindow* window = Window();
	if (item == nullptr || window == nullptr || !window->Lock())
		return;
	item->DrawText(this, ItemFrame(row), column);
	window->Unlock();
}

// Swaps the contents and settings of two columns, but leaves the separators and the sort column as
// they are: widths belong to the place, not to the column moved there.
void MultiList::Exchange(int32 a, int32 b)
{
	if (!ValidColumn(a) || !ValidColumn(b))
		return;
	std::swap(fTruncModes[a], fTruncModes[b]);
	std::swap(fAlignments[a], fAlignments[b]);
	if (a == b)
		return;
	for (int32 row = 0; row < CountItems(); row++) {
		if (MultiListItem* item = dynamic_cast<MultiListItem*>(ItemAt(row)))
			item->Exchange(a, b);
	}
}

void MultiList::SortOn(int32 column)
{
	// Remembered even while sorting is off, so that ActivateSort can use it later.
	fSortColumn = column;
	if (fSortActive)
		SortIt();
}

void MultiList::SetSortUp(bool up)
{
	fSortUp = up;
	if (fSortActive)
		SortIt();
}

void MultiList::InverseSort()
{
	// This sorts again with the other comparison and does not simply reverse the rows, so equal
	// rows keep their order.
	fSortUp = !fSortUp;
	if (fSortActive)
		SortIt();
}

void MultiList::ActivateSort(bool active)
{
	fSortActive = active;
	if (fSortActive)
		SortIt();
}

void MultiList::SortIt()
{
	// A stable sort with the exchange sort's own tests: ascending, a row
	// moves in front of the one before it when the byte comparison puts it
	// first; descending, when the case-insensitive comparison puts it
	// after. Rows that compare equal keep their order.
	int32 count = CountItems();
	std::vector<BListItem*> rows;
	rows.reserve(count);
	for (int32 i = 0; i < count; i++)
		rows.push_back(ItemAt(i));
	int32 column = fSortColumn;
	auto text = [column](BListItem* row) {
		MultiListItem* item = dynamic_cast<MultiListItem*>(row);
		// Missing texts count as empty: they come first when ascending and last when descending.
		return OrEmpty(item != nullptr ? item->Text(column) : nullptr);
	};
	if (fSortUp) {
		std::stable_sort(rows.begin(), rows.end(), [&text](BListItem* a, BListItem* b) {
			// Upper case sorts before lower case here, so "a" and "B" come out as B, a. The
			// descending test ignores case and also gives B, a.
			return strcmp(text(a), text(b)) < 0;
		});
	} else {
		std::stable_sort(rows.begin(), rows.end(), [&text](BListItem* a, BListItem* b) {
			// The test must stay strict: stable_sort requires that equal rows compare false both
			// ways.
			return cistrcmp(text(a), text(b)) > 0;
		});
	}
	BList sorted(count > 0 ? count : 1);
	for (BListItem* row : rows)
		sorted.AddItem(row);
	// Emptying the list does not delete the rows; their pointers are already in the sorted list
	// and go straight back in.
	MakeEmpty();
	AddList(&sorted);
}

void MultiList::Set3DList(bool on)
{
	f3D = on;
	BWindow* window = Window();
	if (window != nullptr && window->Lock()) {
		Invalidate();
		window->Unlock();
	}
}

void MultiList::AddColumn()
{
	fColumnCount++;
	fTruncModes.push_back(B_TRUNCATE_MIDDLE);
	fAlignments.push_back(B_ALIGN_LEFT);
	// The new column gets its room by spreading all columns evenly again, which discards widths
	// the user has set.
	PlaceSeparatorsEvenly();
}

// #pragma mark - MultiListItem

MultiListItem::MultiListItem(int32 columnCount, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded), fTexts(std::max<int32>(0, columnCount), nullptr)
{
	SetHeight(15);
}

MultiListItem::~MultiListItem()
{
	// The texts are strdup copies, hence free and not delete.
	for (char* text : fTexts)
		free(text);
}

void MultiListItem::Update(BView*, const BFont*)
{
	// Rows keep their height of 15 pixels whatever the list's font.
}

const char* MultiListItem::Text(int32 column) const
{
	if (column < 0 || column >= static_cast<int32>(fTexts.size()))
		return nullptr;
	return fTexts[column];
}

void MultiListItem::SetText(const char* text, int32 column)
{
	if (column < 0)
		return;
	// A row made for fewer columns than its list has grows to hold them.
	if (column >= static_cast<int32>(fTexts.size()))
		fTexts.resize(column + 1, nullptr);
	free(fTexts[column]);
	// The row keeps its own copy, and a null text leaves the cell empty.
	fTexts[column] = text != nullptr ? strdup(text) : nullptr;
}

void MultiListItem::Exchange(int32 a, int32 b)
{
	int32 needed = std::max(a, b) + 1;
	if (a == b || a < 0 || b < 0)
		return;
	// A row shorter than the list is extended first, so a missing cell changes places as a null
	// text.
	if (needed > static_cast<int32>(fTexts.size()))
		fTexts.resize(needed, nullptr);
	std::swap(fTexts[a], fTexts[b]);
}

void MultiListItem::DrawColumnText(MultiList* list, BRect frame, int32 k)
{
	const char* text = Text(k);
	if (text == nullptr)
		return;
	int32 x0 = k == 0 ? 0 : list->GetSeparatorPlace(k - 1);
	int32 x1 = list->GetSeparatorPlace(k);
	int32 w = static_cast<int32>(list->StringWidth(text));
	float baseline = frame.bottom - 3;
	// Ten pixels stay free on each side: a column from 100 to 200 has room for 80. Longer text is
	// shortened and starts at the left margin whatever the alignment.
	if (w > x1 - x0 - 20) {
		BFont font;
		list->GetFont(&font);
		BString shortened(text);
		font.TruncateString(&shortened, list->GetTruncMode(k), x1 - x0 - 20);
		list->DrawString(shortened.String(), BPoint(x0 + 10, baseline));
		return;
	}
	switch (list->GetAlignment(k)) {
	case B_ALIGN_LEFT:
		list->DrawString(text, BPoint(x0 + 10, baseline));
		break;
	case B_ALIGN_RIGHT:
		// In a column from 100 to 200, a text 30 wide starts at 160 here, and at 135 when centred.
		list->DrawString(text, BPoint(x1 - w - 10, baseline));
		break;
	case B_ALIGN_CENTER:
		list->DrawString(text, BPoint((x0 + x1 - w) / 2, baseline));
		break;
	default:
		list->DrawString(text);
	}
}

// Paints the whole row each time: background, texts, then the collected lines on top. A selected
// row looks sunken, with dark upper and left edges. Unselected rows together form one raised slab,
// so only the first gets a top bevel and only the last a bottom one.
void MultiListItem::DrawItem(BView* owner, BRect frame, bool)
{
	MultiList* list = dynamic_cast<MultiList*>(owner);
	if (list == nullptr)
		return;
	const float T = frame.top, B = frame.bottom;
	const float R = frame.right;
	int32 columns = list->GetColumnNumber();
	bool selected = IsSelected();
	list->SetHighColor(selected ? list->fSelectedColor : list->ViewColor());
	list->FillRect(BRect(0, T, R, B));
	// Room for two separator lines per column and at most eight bevel lines.
	LineArray lines(list, 2 * columns + 8);
	if (list->Is3DList()) {
		// The right bevel is drawn only where the row reaches the end of the columns.
		bool right = R >= list->GetRealWidth();
		int32 index = list->IndexOf(this);
		if (selected) {
			lines.Add(0, T, 0, B, list->fDark40);
			lines.Add(1, T, 1, B, list->fDark20);
			if (right) {
				lines.Add(R, T, R, B, list->fLight40);
				lines.Add(R - 1, T, R - 1, B, list->fLight20);
			}
			lines.Add(1, B, R, B, list->fLight40);
			lines.Add(2, B - 1, R - 1, B - 1, list->fLight20);
			lines.Add(0, T, R, T, list->fDark40);
			lines.Add(1, T + 1, R - 1, T + 1, list->fDark20);
		} else {
			lines.Add(0, T, 0, B, list->fLight40);
			lines.Add(1, T, 1, B, list->fLight20);
			if (right) {
				lines.Add(R, T, R, B, list->fDark40);
				lines.Add(R - 1, T, R - 1, B, list->fDark20);
			}
			if (index == list->CountItems() - 1) {
				lines.Add(1, B, R, B, list->fDark40);
				lines.Add(2, B - 1, R - 1, B - 1, list->fDark20);
			}
			if (index == 0) {
				lines.Add(0, T, R, T, list->fLight40);
				lines.Add(1, T + 1, R - 1, T + 1, list->fLight40);
			}
		}
	}
	list->SetHighColor(0, 0, 0);
	list->SetLowColor(selected ? list->fSelectedColor : list->ViewColor());
	for (int32 k = 0; k < columns; k++) {
		DrawColumnText(list, frame, k);
		int32 x1 = list->GetSeparatorPlace(k);
		// A dark line beside a light one makes the separator look engraved; being added after the
		// bevels, it is stroked over them.
		lines.Add(x1, T, x1, B, list->fDark60);
		lines.Add(x1 + 1, T, x1 + 1, B, list->fLight100);
	}
	lines.End();
}

void MultiListItem::DrawText(BView* owner, BRect frame, int32 k)
{
	MultiList* list = dynamic_cast<MultiList*>(owner);
	if (list == nullptr)
		return;
	int32 x0 = k == 0 ? 0 : list->GetSeparatorPlace(k - 1);
	int32 x1 = list->GetSeparatorPlace(k);
	rgb_color fill = IsSelected() ? list->fSelectedColor : list->ViewColor();
	list->SetHighColor(fill);
	// Clears only the inside of the cell, 5 pixels in from the separators and 2 from the top and
	// bottom, so that the lines and bevels survive. Text starts 10 pixels in, within the cleared
	// area.
	list->FillRect(BRect(x0 + 5, frame.top + 2, x1 - 5, frame.bottom - 2));
	list->SetHighColor(0, 0, 0);
	list->SetLowColor(fill);
	DrawColumnText(list, frame, k);
	list->Sync();
}

// #pragma mark - MultiListDriver

MultiListDriver::MultiListDriver(BRect frame, const char* name, int32 columnCount,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_FRAME_EVENTS)
{
	float W = frame.Width(), H = frame.Height();
	fTitles = new MultiListTitles(BRect(0, 0, W - 14, H - 14), columnCount, this,
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	AddChild(fTitles);
	// The titles view creates the list, so it has to exist before the scroll bars are given their
	// targets.
	fList = fTitles->List();
	fVScroll = new BScrollBar(BRect(W - 13, -1, W + 1, H - 13), "VScroll", fList, 0, 0,
		B_VERTICAL);
	fVScroll->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
	// A small step is one row of 15 pixels, a large one five rows.
	fVScroll->SetSteps(15, 75);
	AddChild(fVScroll);
	// This bar scrolls the titles view, whereas the vertical one scrolls only the list. It starts
	// at 60, to the right of the status field.
	fHScroll = new BScrollBar(BRect(60, H - 13, W - 13, H + 1), "HScroll", fTitles, 0, 0,
		B_HORIZONTAL);
	fHScroll->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	AddChild(fHScroll);
	fStatus = new MultiListStatus(BRect(0, H - 13, 59, H), nullptr, true);
	AddChild(fStatus);
	AdjustScroll(W);
}

MultiListDriver::~MultiListDriver() = default;

void MultiListDriver::FrameResized(float width, float) { AdjustScroll(width); }

void MultiListDriver::AdjustScroll(float width)
{
	float R = fList->GetRealWidth();
	// The vertical scroll bar takes 14 pixels. With a width of 314 and columns 500 wide, V is 300,
	// the range 0 to 200 and the proportion 0.6. Column widths are read at the time of the call,
	// so a later change needs another one.
	float V = width - 14;
	fHScroll->SetRange(0, R - V > 0 ? R - V : 0);
	fHScroll->SetProportion(R > 0 ? V / R : 1);
}

void MultiListDriver::SetTitle(const char* title, int32 column) { fTitles->SetTitle(title, column); }
void MultiListDriver::ActivateSort(bool active) { fTitles->ActivateSort(active); }
bool MultiListDriver::IsSortActivated() const { return fTitles->IsSortActivated(); }
void MultiListDriver::SortOn(int32 column) { fTitles->SortOn(column); }
int32 MultiListDriver::GetSeparatorPlace(int i) const { return fTitles->GetSeparatorPlace(i); }
void MultiListDriver::SetSeparatorPlace(int i, int x) { fTitles->SetSeparatorPlace(i, x); }
void MultiListDriver::MoveSeparator(int i, int dx, bool redraw)
{
	fTitles->MoveSeparator(i, dx, redraw);
}
void MultiListDriver::Exchange(int32 a, int32 b) { fTitles->Exchange(a, b); }
int32 MultiListDriver::ColumnOf(const char* title) const { return fTitles->ColumnOf(title); }

const char* MultiListDriver::Text(const char* title, int32 row) const
{
	int32 column = ColumnOf(title);
	// An unknown title has a negative column and gives null, just like an empty cell.
	return column < 0 ? nullptr : fList->Text(row, column);
}

bool MultiListDriver::AddItem(BListItem* item)
{
	// If the list refuses the row, nothing is redrawn and the caller learns it from the result.
	if (!fList->AddItem(item))
		return false;
	// The row above the new last one loses its bottom bevel.
	fList->InvalidateItem(fList->CountItems() - 2);
	return true;
}

void MultiListDriver::SetTabColor(rgb_color color) { fTitles->SetViewColor(color); }
void MultiListDriver::SetListColor(rgb_color color) { fTitles->SetListColor(color); }

BScrollBar* MultiListDriver::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVScroll : fHScroll;
}

void MultiListDriver::SetStatusText(const char* text) { fStatus->SetText(text); }
