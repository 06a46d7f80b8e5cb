// Rows of list views: their state, their size for a font and their drawing.
#include "ListItem.h"

#include <cmath>

#include "Font.h"
#include "ListMenuLook.h"
#include "View.h"

using namespace interface_private;

namespace {

// One line of `font`, with a pixel of air above and below. Lists size their
// rows one after another for the same font, so the last font's height is
// kept.
float LineHeight(const BFont* font, float* baseline) {
	thread_local BFont lastFont;
	thread_local font_height height;
	thread_local bool known = false;
	if (!known || lastFont != *font) {
		font->GetHeight(&height);
		lastFont = *font;
		known = true;
	}
	if (baseline != nullptr)
		*baseline = 1 + std::ceil(height.ascent);
	return std::ceil(height.ascent) + std::ceil(height.descent) + std::ceil(height.leading) + 2;
}

}  // namespace

BListItem::BListItem(uint32 outlineLevel, bool expanded)
	: fOutlineLevel(outlineLevel), fExpanded(expanded), fSelected(false), fEnabled(true),
	  fHeight(0), fWidth(0)
{
}

BListItem::~BListItem() = default;

void BListItem::Select() { fSelected = true; }
void BListItem::Deselect() { fSelected = false; }
bool BListItem::IsSelected() const { return fSelected; }
void BListItem::SetEnabled(bool enabled) { fEnabled = enabled; }
bool BListItem::IsEnabled() const { return fEnabled; }
void BListItem::SetExpanded(bool expanded) { fExpanded = expanded; }
bool BListItem::IsExpanded() const { return fExpanded; }
uint32 BListItem::OutlineLevel() const { return fOutlineLevel; }
float BListItem::Height() const { return fHeight; }
void BListItem::SetHeight(float height) { fHeight = height; }
float BListItem::Width() const { return fWidth; }
void BListItem::SetWidth(float width) { fWidth = width; }

void BListItem::Update(BView* owner, const BFont* font)
{
	if (owner != nullptr)
		fWidth = owner->Bounds().Width();
	if (font != nullptr)
		fHeight = LineHeight(font, nullptr);
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded), fText(text != nullptr ? text : ""), fBaseline(0)
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text) { fText = text != nullptr ? text : ""; }
const char* BStringItem::Text() const { return fText.c_str(); }

// The row is as wide as the list, like every row: measuring each text would
// make filling long lists slow, and the list does not need it.
void BStringItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	if (font != nullptr)
		LineHeight(font, &fBaseline);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (owner == nullptr || !frame.IsValid())
		return;
	rgb_color oldHigh = owner->HighColor();
	rgb_color oldLow = owner->LowColor();
	rgb_color background = owner->ViewColor();
	if (background.alpha == 0)
		background = owner->LowColor();
	if (IsSelected())
		background = kListSelection;
	if (IsSelected() || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	float baseline = fBaseline;
	if (baseline <= 0) {
		font_height height;
		owner->GetFontHeight(&height);
		baseline = 1 + std::ceil(height.ascent);
	}
	owner->SetLowColor(background);
	owner->SetHighColor(IsEnabled() ? kTextColor : kDisabledTextColor);
	owner->DrawString(fText.c_str(),
		BPoint(frame.left + 2 + OutlineLevel() * 12.0f, frame.top + baseline));
	owner->SetHighColor(oldHigh);
	owner->SetLowColor(oldLow);
}
