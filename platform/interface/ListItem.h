// Rows of a list view: BListItem keeps the state every row has (selection,
// enabled, outline level, expansion), BStringItem adds a text.
// For now these are plain data classes: drawing comes with the view classes.
#ifndef PLATFORM_LIST_ITEM_H
#define PLATFORM_LIST_ITEM_H

#include <string>

#include "SupportDefs.h"

class BListItem {
public:
	explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	void Select();
	void Deselect();
	bool IsSelected() const;
	void SetEnabled(bool enabled);
	bool IsEnabled() const;
	void SetExpanded(bool expanded);
	bool IsExpanded() const;
	uint32 OutlineLevel() const;
	float Height() const;
	void SetHeight(float height);

private:
	uint32 fOutlineLevel;
	bool fExpanded;
	bool fSelected;
	bool fEnabled;
	float fHeight;
};

class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~BStringItem() override;

	// A null text counts as empty.
	virtual void SetText(const char* text);
	const char* Text() const;

private:
	std::string fText;
};

#endif
