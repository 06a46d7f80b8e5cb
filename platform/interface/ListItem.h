// Rows of a list view: BListItem keeps the state every row has (selection,
// enabled, outline level, expansion, size) and draws itself into the list
// that shows it; BStringItem is a row showing one line of text.
#ifndef PLATFORM_LIST_ITEM_H
#define PLATFORM_LIST_ITEM_H

#include <string>

#include "Rect.h"
#include "SupportDefs.h"

class BFont;
class BView;

class BListItem {
public:
	explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	void Select();
	void Deselect();
	bool IsSelected() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	void SetExpanded(bool expanded);
	bool IsExpanded() const;
	uint32 OutlineLevel() const;
	float Height() const;
	void SetHeight(float height);
	float Width() const;
	void SetWidth(float width);

	// Draws the row into `owner` within `frame` (owner coordinates). The
	// owner has erased the frame with its view colour unless `complete` asks
	// the row to paint its whole background itself.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Called when the row joins a list and when the list's font changes:
	// sets the row's size for that font. The base (and a string row) takes
	// the list's width and one line of the font.
	virtual void Update(BView* owner, const BFont* font);

private:
	uint32 fOutlineLevel;
	bool fExpanded;
	bool fSelected;
	bool fEnabled;
	float fHeight;
	float fWidth;
};

class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~BStringItem() override;

	// A null text counts as empty.
	virtual void SetText(const char* text);
	const char* Text() const;

	// The text on the list's background, on the selection shade when the row
	// is selected, greyed when disabled; indented by its outline level.
	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;

private:
	std::string fText;
	float fBaseline;
};

#endif
