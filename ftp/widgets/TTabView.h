// The client's own tab view: a row of tabs along its top edge, drawn in a
// fixed grey palette, and below them exactly one page, the selected tab's.
#ifndef DROVI_TTAB_VIEW_H
#define DROVI_TTAB_VIEW_H

#include <string>
#include <vector>

#include "GraphicsDefs.h"
#include "View.h"

extern const rgb_color white;
extern const rgb_color mdGray;
extern const rgb_color inGray;
extern const rgb_color dkGray;
extern const rgb_color LineGray;
extern const rgb_color black;

class TTabView : public BView {
public:
	TTabView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~TTabView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	// Adds a page under a tab labelled label (the page's own name when no
	// label is given); the caller hides every page but the first.
	virtual void AddChild(BView* page, const char* label);
	virtual void AddChild(BView* page);
	virtual void Select(int32 index);

	int32 Selection() const { return fSelected; }
	int32 CountTabs() const { return static_cast<int32>(fPages.size()); }
	BView* PageAt(int32 index) const;
	// The drawn extent of tab index (left, 2, right, 18), which is also where
	// a click selects it.
	BRect TabFrame(int32 index) const;

private:
	std::vector<std::string> fNames;
	std::vector<BView*> fPages;
	int32 fSelected;
};

#endif
