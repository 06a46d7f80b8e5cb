// Plain data rows of list views.
#include "ListItem.h"

BListItem::BListItem(uint32 outlineLevel, bool expanded)
	: fOutlineLevel(outlineLevel), fExpanded(expanded), fSelected(false), fEnabled(true),
	  fHeight(0)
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

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded), fText(text != nullptr ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text) { fText = text != nullptr ? text : ""; }
const char* BStringItem::Text() const { return fText.c_str(); }
