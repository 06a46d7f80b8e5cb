// The multi-column list's title bar, its mouse threads, and its status line.
#include "MultiListTitles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Font.h"
#include "LineArray.h"
#include "MenuItem.h"
#include "Message.h"
#include "MultiList.h"
#include "PopUpMenu.h"
#include "ScrollBar.h"
#include "StringCompare.h"
#include "ViewHelpers.h"
#include "Window.h"

// Paints the column titles, hosts the list as a child view and turns mouse presses into sorting,
// resizing or reordering. MouseDown only decides which column or border was hit, stores that in
// fields and starts one of two threads, which then follows the pointer until the button is
// released. The threads share the view's fields with the window's own thread, so each step runs
// under the window lock. Separators and sort column live both here and in the list and are changed
// together. The status line at the end is independent of all this and keeps its own text and menu.
MultiListTitles::MultiListTitles(BRect frame, int32 columnCount, MultiListDriver* driver,
	uint32 resizingMode, uint32 flags)
	: BView(frame, "", resizingMode, flags | B_FRAME_EVENTS), fDragging(false),
	  fClickedColumn(0), fSortColumn(0), fSortActive(true),
	  fColumnCount(columnCount < 1 ? 1 : columnCount), fMovedColumn(-1), fBorderStart(0),
	  fBorderMin(0), fDriver(driver)
{
	BRect bounds = Bounds();
	// Starts at y 16 to leave the strip above free for the titles, and uses fColumnCount because
	// that value has been raised to at least 1.
	fList = new MultiList(BRect(0, 16, bounds.right, bounds.bottom), fColumnCount, 0, true, true,
		true);
	AddChild(fList);
	fList->ResizeBy(1000, 0);
	fSeparators.resize(fColumnCount);
	// Spreads the borders evenly, multiplying before the fraction is cut so that the error does
	// not add up: a right edge of 250 with 4 columns gives 62, 125, 187 and 250.
	for (int32 i = 0; i < fColumnCount; i++)
		fSeparators[i] = static_cast<int32>((i + 1) * (bounds.right / fColumnCount));
	fTitles.resize(fColumnCount);
	// Tells a column whose title was never set from one whose title is an empty string.
	fHasTitle.assign(fColumnCount, false);
	// Keeps the present colour but works out the three shades that Draw needs.
	SetViewColor(BView::ViewColor());
}

// The mouse thread works on this object through a bare pointer, so it is stopped before the fields
// go away.
MultiListTitles::~MultiListTitles() { fMouse.Stop(); }

void MultiListTitles::SetViewColor(rgb_color color)
{
	BView::SetViewColor(color);
	fDark40 = rgb_color{DownColor(color.red, 40), DownColor(color.green, 40),
		DownColor(color.blue, 40), color.alpha};
	fDark100 = rgb_color{DownColor(color.red, 100), DownColor(color.green, 100),
		DownColor(color.blue, 100), color.alpha};
	fLight50 = rgb_color{UpColor(color.red, 50), UpColor(color.green, 50),
		UpColor(color.blue, 50), color.alpha};
}

// Sets the low colour too, which the rgb_color version leaves alone.
void MultiListTitles::SetViewColor(uchar r, uchar g, uchar b, uchar a)
{
	SetLowColor(r, g, b, a);
	SetViewColor(rgb_color{r, g, b, a});
}

void MultiListTitles::SetListColor(rgb_color color)
{
	fList->SetViewColor(color);
	fList->SetLowColor(color);
}

void MultiListTitles::SetListColor(uchar r, uchar g, uchar b, uchar a)
{
	SetListColor(rgb_color{r, g, b, a});
}

void MultiListTitles::SetTitle(const char* text, int32 column)
{
	if (text == nullptr || column < 0 || column >= fColumnCount)
		return;
	fTitles[column] = text;
	fHasTitle[column] = true;
}

// The pointer belongs to the stored string and holds only until that title is set again or its
// column is exchanged.
const char* MultiListTitles::Title(int32 column) const
{
	if (column < 0 || column >= fColumnCount || !fHasTitle[column])
		return nullptr;
	return fTitles[column].c_str();
}

// Compares exactly, including case, and returns the first match when two columns share a title.
int32 MultiListTitles::ColumnOf(const char* title) const
{
	if (title == nullptr)
		return -1;
	for (int32 i = 0; i < fColumnCount; i++) {
		if (fHasTitle[i] && fTitles[i] == title)
			return i;
	}
	return -1;
}

void MultiListTitles::ActivateSort(bool active)
{
	fSortActive = active;
	fList->ActivateSort(active);
}

void MultiListTitles::SortOn(int32 column)
{
	fSortColumn = column;
	fList->SortOn(column);
}

void MultiListTitles::InverseSort() { fList->InverseSort(); }
bool MultiListTitles::GetSort() const { return fList->GetSort(); }
void MultiListTitles::SetSortUp(bool up) { fList->SetSortUp(up); }
void MultiListTitles::SortIt() { fList->SortIt(); }

// Answers for indexes outside the range too: -1 gives 0, so the left edge of column i is the place
// of i - 1 even for the first column. Beyond the end it gives the last border; there is always
// one, as the count is at least 1.
int32 MultiListTitles::GetSeparatorPlace(int i) const
{
	if (i < 0)
		return 0;
	if (i >= fColumnCount)
		return fSeparators.back();
	return fSeparators[i];
}

void MultiListTitles::AdjustScroll()
{
	if (fDriver != nullptr)
		fDriver->AdjustScroll(Bounds().right + 14);
}

// Moves this one border and leaves the later ones in place, so the column to its right changes
// width as well. MoveSeparator shifts the later ones along.
void MultiListTitles::SetSeparatorPlace(int i, int x)
{
	if (i < 0 || i >= fColumnCount)
		return;
	fSeparators[i] = x;
	fList->SetSeparatorPlace(i, x);
	AdjustScroll();
	fList->ResizeBy(fList->GetRealWidth(), 0);
}

// Shifts border i and all after it, so only column i changes width. With borders 100, 200, 300,
// moving 1 by 20 gives 100, 220, 320. A negative i moves them all.
void MultiListTitles::MoveSeparator(int i, int dx, bool redraw)
{
	for (int32 k = i < 0 ? 0 : i; k < fColumnCount; k++)
		fSeparators[k] += dx;
	fList->MoveSeparator(i, dx);
	if (!redraw)
		return;
	// Mouse threads come here as well as the window's thread, so painting needs the lock. They
	// already hold it, which is fine because a window lock can be taken again by its owner.
	// Without a window the places still change and only the redraw is skipped.
	BWindow* window = Window();
	if (window == nullptr || !window->Lock())
		return;
	AdjustScroll();
	Invalidate();
	fList->Invalidate();
	window->Unlock();
}

// Built from the list's separators, not from the bar's copy. Neighbouring tabs share the x of
// their border.
BRect MultiListTitles::GetTabRect(int32 column) const
{
	float x0 = column <= 0 ? 0 : fList->GetSeparatorPlace(column - 1);
	float x1 = fList->GetSeparatorPlace(column);
	return BRect(x0, 0, x1, 14);
}

// A point on a shared border belongs to the left column, since that one is tested first. Anything
// below y 14 or beyond the last border gives -1, so a drag that strays into the list finds no
// column.
int32 MultiListTitles::ColumnAt(BPoint point) const
{
	for (int32 j = 0; j < fColumnCount; j++) {
		if (GetTabRect(j).Contains(point))
			return j;
	}
	return -1;
}

void MultiListTitles::Exchange(int32 a, int32 b)
{
	if (fColumnCount == 1 || a < 0 || b < 0 || a >= fColumnCount || b >= fColumnCount)
		return;
	std::swap(fTitles[a], fTitles[b]);
	// The elements of a vector<bool> are proxy objects that plain std::swap cannot bind, so the
	// flags are swapped by hand.
	bool hasA = fHasTitle[a];
	fHasTitle[a] = fHasTitle[b];
	fHasTitle[b] = hasA;
	// The sort mark follows its column to the new place.
	if (fSortColumn == b)
		fSortColumn = a;
	else if (fSortColumn == a)
		fSortColumn = b;
	fList->Exchange(a, b);
	// Both widths are read before the first move, because that move changes the width of a. With
	// borders 50 and 130 the widths are 50 and 80: moving border 0 by 30 gives 80 and 160, then
	// moving border 1 by -30 gives 80 and 130. The widths have changed places and the right edge
	// is where it was.
	int32 wa = static_cast<int32>(GetTabRect(a).Width());
	int32 wb = static_cast<int32>(GetTabRect(b).Width());
	BWindow* window = Window();
	// Held across both moves so that nothing is painted between them; the second move asks for the
	// redraw.
	bool locked = window != nullptr && window->Lock();
	MoveSeparator(a, wb - wa, false);
	MoveSeparator(b, wa - wb, true);
	if (locked)
		window->Unlock();
}

void MultiListTitles::Draw(BRect update)
{
	SetHighColor(ViewColor());
	FillRect(BRect(update.left, 0, update.right, 16));
	// Room for the three lines of the strip and three for each column border.
	LineArray lines(this, 3 * fColumnCount + 3);
	lines.Add(update.left, 0, update.right, 0, fLight50);
	lines.Add(update.left, 15, update.right, 15, fDark40);
	lines.Add(0, 0, 0, 14, fLight50);
	lines.End();
	SetLowColor(ViewColor());
	for (int32 k = 0; k < fColumnCount; k++) {
		int32 x0 = k == 0 ? 0 : fSeparators[k - 1];
		int32 x1 = fSeparators[k];
		if (!fHasTitle[k] || !BRect(x0 + 10, 0, x1 - 10, 16).Intersects(update))
			continue;
		const char* title = fTitles[k].c_str();
		int32 w = static_cast<int32>(StringWidth(title));
		float x;
		// Ten pixels stay free at the side. In a column from 100 to 200, a title 40 wide starts at
		// 150 when aligned right, at 130 when centred and at 110 otherwise.
		switch (fList->GetAlignment(k)) {
		case B_ALIGN_RIGHT:
			x = x1 - w - 10;
			break;
		case B_ALIGN_CENTER:
			x = (x0 + x1 - w) / 2;
			break;
		default:
			x = x0 + 10;
		}
		bool sorted = fSortActive && k == fSortColumn;
		SetHighColor(sorted ? rgb_color{0, 0, 255, 255} : rgb_color{0, 0, 0, 255});
		DrawString(title, BPoint(x, 11));
		if (sorted)
			StrokeLine(BPoint(x, 12), BPoint(x + w, 12));
	}
	// Borders come after the titles, so they stay visible where a title is too wide for its
	// column.
	for (int32 k = 0; k < fColumnCount; k++) {
		float x1 = fSeparators[k];
		lines.Add(x1 - 1, 0, x1 - 1, 14, fDark40);
		lines.Add(x1, 0, x1, 15, fDark100);
		lines.Add(x1 + 1, 0, x1 + 1, 14, fLight50);
	}
	lines.End();
	// The outline of a dragged tab goes on top of everything else.
	if (fDragging) {
		SetHighColor(0, 0, 255);
		StrokeRect(fDragFrame);
	}
}

void MultiListTitles::MouseDown(BPoint point)
{
	BPoint where;
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	// Only the primary button alone counts, and a new press is ignored while a thread still
	// follows an earlier one.
	if (buttons != B_PRIMARY_MOUSE_BUTTON || fMouse.IsRunning())
		return;
	fMovedColumn = -1;
	for (int32 i = 0; i < fColumnCount; i++) {
		int32 s = fList->GetSeparatorPlace(i);
		fBorderStart = s;
		// The border test comes before the column test, so a press within 2 pixels on either side
		// grabs the border: 98 to 102 for a border at 100. Right of the last border nothing
		// happens.
		if (std::abs(static_cast<int32>(point.x - s)) <= 2) {
			fMovedColumn = i;
			const char* title = Title(i);
			// Smallest place for the border: the title's width plus the 10 pixels Draw leaves on
			// each side. With the left border at 100 and a title 40 wide, that is 160.
			fBorderMin = GetSeparatorPlace(i - 1) + 20
				+ static_cast<int32>(StringWidth(title != nullptr ? title : ""));
			// The fields above must be set before this, as the thread reads them as soon as it
			// runs.
			fMouse.Start(MoveThread, "MoveThread", B_DISPLAY_PRIORITY, this);
			return;
		}
		if (point.x < s) {
			fClickedColumn = i;
			// The press itself is the start point: the thread may first
			// run after the pointer has moved on or the button was released.
			fClickStart = point;
			fMouse.Start(ClicThread, "ClicThread", B_DISPLAY_PRIORITY, this);
			return;
		}
	}
}

// Moves by the difference to the last applied place, not to the last pointer position, so the
// limit cannot make the border drift. From 200 with a minimum of 160, a pointer at 150 moves it by
// -40, and a pointer coming back to 170 then moves it by 10. The step that sees the button
// released still applies its position.
int32 MultiListTitles::MoveThread(void* data)
{
	MultiListTitles* titles = static_cast<MultiListTitles*>(data);
	MouseThread& mouse = titles->fMouse;
	BWindow* window = titles->Window();
	int32 last = titles->fBorderStart;
	uint32 buttons = 0;
	do {
		if (window == nullptr || !mouse.Pause() || !mouse.LockStep(window))
			break;
		BPoint where;
		titles->GetMouse(&where, &buttons, true);
		int32 x = static_cast<int32>(where.x);
		if (x < titles->fBorderMin)
			x = titles->fBorderMin;
		if (x != last) {
			titles->MoveSeparator(titles->fMovedColumn, x - last, true);
			last = x;
		}
		window->Unlock();
	} while (buttons == B_PRIMARY_MOUSE_BUTTON);
	mouse.Done();
	return 0;
}

int32 MultiListTitles::ClicThread(void* data)
{
	MultiListTitles* titles = static_cast<MultiListTitles*>(data);
	MouseThread& mouse = titles->fMouse;
	BWindow* window = titles->Window();
	if (window == nullptr || !mouse.LockStep(window)) {
		mouse.Done();
		return 0;
	}
	// Copied under the lock. The drag outline is always this first tab shifted by the pointer's
	// way, whatever exchanges happen meanwhile, while dragged follows the column's present index.
	BPoint start = titles->fClickStart;
	BPoint where;
	uint32 buttons = 0;
	BRect tab = titles->GetTabRect(titles->fClickedColumn);
	int32 dragged = titles->fClickedColumn;
	window->Unlock();
	where = start;
	BPoint previous = start;
	int32 found = dragged;
	bool stopped = false;
	do {
		if (!mouse.Pause() || !mouse.LockStep(window)) {
			stopped = true;
			break;
		}
		titles->GetMouse(&where, &buttons, true);
		if (where != previous) {
			BRect old = titles->fDragFrame;
			titles->fDragFrame = tab.OffsetByCopy(static_cast<int32>(where.x - start.x), 0);
			titles->fDragging = true;
			// Covers the old and the new outline, so the old one is erased in the same redraw.
			// Without a valid old outline the new one stands in for it.
			BRect strip = titles->fDragFrame | (old.IsValid() ? old : titles->fDragFrame);
			titles->Invalidate(BRect(strip.left - 1, 1, strip.right + 1, 13));
			found = titles->ColumnAt(where);
			int32 j = found;
			if (j >= 0 && j != dragged) {
				float tabJ = titles->GetTabRect(j).Width();
				float tabD = titles->GetTabRect(dragged).Width();
				// Swaps only once the pointer would be over the dragged column in its new place;
				// otherwise two neighbours of unequal width would swap back and forth at each
				// movement. Say column 0 is 50 wide and column 1 is 100: dragging 0 to the right
				// swaps past x 100, where column 0 will then start, and not already at 60.
				if ((j > dragged && where.x > titles->GetSeparatorPlace(dragged - 1) + tabJ)
					|| (j < dragged && where.x < titles->GetSeparatorPlace(j - 1) + tabD)) {
					titles->Exchange(j, dragged);
					dragged = j;
				}
			}
			previous = where;
		}
		window->Unlock();
	} while (buttons == B_PRIMARY_MOUSE_BUTTON);
	// The loop was left without the window lock, so the view's other fields are not touched here.
	if (stopped) {
		mouse.Done();
		return 0;
	}
	if (mouse.LockStep(window)) {
		// The last position decides between click and drag, so a pointer that ends exactly where
		// it was pressed counts as a click.
		if (where == start) {
			int32 column = titles->fClickedColumn;
			// A click on the current sort column turns the direction round; another column becomes
			// the sort column.
			if (column == titles->fSortColumn) {
				titles->fList->InverseSort();
			} else {
				titles->fSortColumn = column;
				titles->fList->SortOn(column);
			}
			if (titles->fSortActive)
				titles->Invalidate();
			titles->fDragging = false;
		} else {
			titles->fDragging = false;
			titles->Invalidate();
			// Completes a swap that the width test held back: in the example above, a release at x
			// 60 lies over column 1 while column 0 is still the dragged one.
			if (found >= 0 && found != dragged)
				titles->Exchange(found, dragged);
		}
		window->Unlock();
	}
	mouse.Done();
	return 0;
}

// #pragma mark - MultiListStatus

MultiListStatus::MultiListStatus(BRect frame, const char* text, bool bar3D)
	: BView(frame, "MultiListStatus", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW),
	  fText(text != nullptr ? strdup(text) : nullptr), f3DBar(bar3D), fDescent(0),
	  fMenu(nullptr), fMenuTarget(nullptr)
{
	BView::SetViewColor(230, 230, 230, 255);
	BFont font;
	font.SetFamilyAndStyle("Swis721 BT", "Roman");
	font.SetSize(11);
	SetFont(&font);
}

MultiListStatus::~MultiListStatus()
{
	free(fText);
	delete fMenu;
}

// Notes the descent on the way to BView, because Draw places the text's baseline by it. The font
// must not be null.
void MultiListStatus::SetFont(const BFont* font, uint32 mask)
{
	font_height height;
	font->GetHeight(&height);
	fDescent = height.descent;
	BView::SetFont(font, mask);
}

// The old text is freed first, so the argument must not be the pointer that Text() returned. Null
// clears the line.
void MultiListStatus::SetText(const char* text)
{
	free(fText);
	fText = text != nullptr ? strdup(text) : nullptr;
	Invalidate();
}

void MultiListStatus::Set3DBar(bool on)
{
	f3DBar = on;
	Invalidate();
}

// The menu is made at the first entry. One target serves all entries, so the latest call decides
// where every choice is sent.
void MultiListStatus::AddEntryInMenu(char* label, int32 what, BWindow* target)
{
	fMenuTarget = target;
	if (fMenu == nullptr)
		fMenu = new BPopUpMenu("", true, true);
	AddUniqueMenuEntry(fMenu, label, what, "String");
}

void MultiListStatus::Draw(BRect)
{
	BRect bounds = Bounds();
	float W = bounds.right, H = bounds.bottom;
	LineArray lines(this, 4);
	lines.Add(0, 1, W, 1, MakeColor(255, 255, 255));
	lines.Add(0, H, 0, 1, MakeColor(255, 255, 255));
	if (f3DBar) {
		lines.Add(0, 0, W, 0, MakeColor(155, 155, 155));
		lines.Add(1, H, W, H, MakeColor(180, 180, 180));
	}
	lines.End();
	if (fText != nullptr) {
		SetHighColor(0, 0, 0);
		SetLowColor(230, 230, 230);
		// The baseline is counted up from the bottom edge: a height of 20 and a descent of 3 put
		// it at 18.
		DrawString(fText, BPoint(5, H - fDescent + 1));
	}
}

void MultiListStatus::MouseDown(BPoint)
{
	if (fMenu == nullptr)
		return;
	// Waits for the choice and has the menu deliver nothing itself, so the message is posted below
	// to the stored target. Null means nothing was chosen.
	BMenuItem* chosen = fMenu->Go(ConvertToScreen(BPoint(0, Bounds().bottom + 3)), false, false,
		false);
	if (chosen != nullptr && chosen->Message() != nullptr && fMenuTarget != nullptr)
		fMenuTarget->PostMessage(chosen->Message());
}
