// The column title bar of the multi-column list, which hosts the list below
// its 16-pixel strip: a click on a title sorts by that column (again
// reverses), a drag moves the column, a drag on a border resizes it. And
// the small status line beside the list's horizontal scroll bar.
#ifndef DROVI_MULTI_LIST_TITLES_H
#define DROVI_MULTI_LIST_TITLES_H

#include <string>
#include <vector>

#include "MouseThread.h"
#include "View.h"

class BPopUpMenu;
class BWindow;
class MultiList;
class MultiListDriver;

class MultiListTitles : public BView {
public:
	MultiListTitles(BRect frame, int32 columnCount, MultiListDriver* driver,
		uint32 resizingMode, uint32 flags);
	~MultiListTitles() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void SetViewColor(rgb_color color);
	void SetViewColor(uchar r, uchar g, uchar b, uchar a);

	MultiList* List() const { return fList; }
	void SetTitle(const char* text, int32 column);
	const char* Title(int32 column) const;
	int32 ColumnOf(const char* title) const;
	void ActivateSort(bool active);
	bool IsSortActivated() const { return fSortActive; }
	void SortOn(int32 column);
	void InverseSort();
	bool GetSort() const;
	void SetSortUp(bool up);
	void SortIt();
	int32 SortColumn() const { return fSortColumn; }
	int32 GetSeparatorPlace(int i) const;
	void SetSeparatorPlace(int i, int x);
	void MoveSeparator(int i, int dx, bool redraw);
	void Exchange(int32 a, int32 b);
	BRect GetTabRect(int32 column) const;
	void SetListColor(rgb_color color);
	void SetListColor(uchar r, uchar g, uchar b, uchar a);
	bool IsTracking() const { return fMouse.IsRunning(); }

private:
	static int32 ClicThread(void* data);
	static int32 MoveThread(void* data);
	void AdjustScroll();
	// The column whose tab holds point, -1 for none.
	int32 ColumnAt(BPoint point) const;

	MultiList* fList;
	bool fDragging;
	BRect fDragFrame;
	int32 fClickedColumn;
	BPoint fClickStart;
	int32 fSortColumn;
	bool fSortActive;
	int32 fColumnCount;
	std::vector<int32> fSeparators;
	std::vector<std::string> fTitles;
	std::vector<bool> fHasTitle;
	int32 fMovedColumn;
	int32 fBorderStart;
	int32 fBorderMin;
	rgb_color fDark40, fDark100, fLight50;
	MultiListDriver* fDriver;
	MouseThread fMouse;
};

class MultiListStatus : public BView {
public:
	MultiListStatus(BRect frame, const char* text, bool bar3D);
	~MultiListStatus() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

	void SetText(const char* text);
	const char* Text() const { return fText; }
	void Set3DBar(bool on);
	bool Is3dBar() const { return f3DBar; }
	// Takes ownership of label (from malloc or strdup).
	void AddEntryInMenu(char* label, int32 what, BWindow* target);
	BPopUpMenu* Menu() const { return fMenu; }

private:
	char* fText;
	bool f3DBar;
	float fDescent;
	BPopUpMenu* fMenu;
	BWindow* fMenuTarget;
};

#endif
