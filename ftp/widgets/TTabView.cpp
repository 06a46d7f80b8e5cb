// The client's tab view.
#include "TTabView.h"

#include "LineArray.h"
#include "Window.h"

// Const objects are private to their file by default in C++; the extern declarations in the header
// are what make these usable elsewhere.
const rgb_color white = {255, 255, 255, 0};
const rgb_color mdGray = {230, 230, 230, 0};
const rgb_color inGray = {190, 190, 190, 0};
const rgb_color dkGray = {168, 168, 168, 0};
const rgb_color LineGray = {80, 80, 80, 0};
const rgb_color black = {0, 0, 0, 0};

TTabView::TTabView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), fSelected(0)
{
	SetViewColor(mdGray);
}

TTabView::~TTabView() = default;

void TTabView::AttachedToWindow()
{
	// Replaces the constructor's grey with the parent's colour, which Draw then uses for the strip
	// and the selected tab.
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
}

void TTabView::AddChild(BView* page, const char* label)
{
	if (page == nullptr)
		return;
	// fNames and fPages grow together, so one index serves both; a null page must add to neither.
	fNames.emplace_back(label != nullptr ? label : "");
	// The page starts just under the tabs, which end at 18. In a view 300 wide and 200 high it
	// becomes 297 by 179 and ends at (298, 198).
	page->MoveTo(1, 19);
	page->ResizeTo(Bounds().Width() - 3, Bounds().Height() - 21);
	fPages.push_back(page);
	// The call is qualified because this class's own one-argument AddChild would come straight
	// back here without end.
	BView::AddChild(page);
}

void TTabView::AddChild(BView* page)
{
	if (page != nullptr)
		AddChild(page, page->Name());
}

BView* TTabView::PageAt(int32 index) const
{
	if (index < 0 || index >= CountTabs())
		return nullptr;
	return fPages[index];
}

// Each tab starts where the one before ended, so the widths are summed from the first. Labels 30
// and 40 wide give (1, 2, 45, 18) and (46, 2, 100, 18).
BRect TTabView::TabFrame(int32 index) const
{
	float x = 0;
	BRect frame;
	for (int32 i = 0; i <= index && i < static_cast<int32>(fNames.size()); i++) {
		float left = x + 1;
		float right = left + StringWidth(fNames[i].c_str()) + 14;
		frame = BRect(left, 2, right, 18);
		x = right;
	}
	return frame;
}

void TTabView::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color view = ViewColor();
	SetHighColor(view);
	FillRect(BRect(bounds.left, 0, bounds.right, 19));
	float x = 0;
	for (size_t i = 0; i < fNames.size(); i++) {
		// The same sums as in TabFrame; change both together, or clicks no longer match the drawn
		// tabs.
		float left = x + 1;
		float right = left + StringWidth(fNames[i].c_str()) + 14;
		x = right;
		SetDrawingMode(B_OP_COPY);
		BPoint pen;
		if (static_cast<int32>(i) == fSelected) {
			// The selected tab rises to 2 and has no bottom line, so it runs into its page; the
			// others start at 4 and are closed at 18. The number given to LineArray equals the Add
			// calls that follow.
			LineArray lines(this, 11);
			lines.Add(left - 1, 18, left - 1, 4, LineGray);
			lines.Add(right + 1, 18, right + 1, 4, LineGray);
			lines.Add(left, 17, left, 4, view);
			lines.Add(right, 17, right, 4, view);
			lines.Add(left, 3, left, 3, LineGray);
			lines.Add(right, 3, right, 3, LineGray);
			lines.Add(left + 1, 2, right - 1, 2, LineGray);
			lines.Add(left + 1, 3, right - 1, 3, view);
			lines.Add(left + 2, 4, right - 2, 4, white);
			lines.Add(left + 1, 18, left + 1, 4, white);
			lines.Add(right - 1, 18, right - 1, 4, dkGray);
			lines.End();
			SetHighColor(view);
			FillRect(BRect(left + 3, 5, right - 3, 18));
			SetHighColor(0, 0, 0, 255);
			SetLowColor(view);
			pen = BPoint(left + 7, 14);
		} else {
			LineArray lines(this, 8);
			lines.Add(left, 18, left, 6, LineGray);
			lines.Add(right, 18, right, 6, LineGray);
			lines.Add(left + 1, 17, left + 1, 6, inGray);
			lines.Add(right - 1, 17, right - 1, 6, inGray);
			lines.Add(left + 1, 5, left + 1, 5, LineGray);
			lines.Add(right - 1, 5, right - 1, 5, LineGray);
			lines.Add(left + 2, 4, right - 2, 4, LineGray);
			lines.Add(left, 18, right, 18, LineGray);
			lines.End();
			SetHighColor(inGray);
			FillRect(BRect(left + 2, 5, right - 2, 17));
			SetHighColor(black);
			SetLowColor(inGray);
			pen = BPoint(left + 7, 15);
		}
		SetDrawingMode(B_OP_OVER);
		DrawString(fNames[i].c_str(), pen);
		SetDrawingMode(B_OP_COPY);
	}
	// x is now the right edge of the last tab, and the base line goes on from there to the view's
	// edge.
	SetHighColor(LineGray);
	StrokeLine(BPoint(x, 18), BPoint(bounds.right, 18));
}

void TTabView::Select(int32 index)
{
	if (index == fSelected || index < 0 || index >= CountTabs())
		return;
	BView* current = PageAt(fSelected);
	// Hide and Show calls nest in a BView, so a second Hide would need a second Show; hence the
	// IsHidden tests here and below.
	if (current != nullptr && !current->IsHidden())
		current->Hide();
	// Must be set before Draw, which reads it to decide which tab stands out.
	fSelected = index;
	Draw(Bounds());
	BView* page = fPages[index];
	if (page->IsHidden())
		page->Show();
	page->MakeFocus(true);
	if (Window() != nullptr)
		Window()->UpdateIfNeeded();
}

void TTabView::MouseDown(BPoint where)
{
	for (int32 i = 0; i < CountTabs(); i++) {
		if (TabFrame(i).Contains(where)) {
			if (i != fSelected)
				Select(i);
			return;
		}
	}
}
