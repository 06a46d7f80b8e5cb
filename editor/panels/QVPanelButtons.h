// The panels' small buttons: push buttons showing an 8-bit colour-mapped
// icon instead of a label (the 16 × 16 `BmpButtons` of the list panels'
// command rows and the alignment panel's `QVBmpButton`), and two push
// buttons that pop up a menu: `QVMenuButton`, whose items send their own
// messages, and `QVMenuFieldButton`, a choice field that shows the item
// last chosen and tells its target when the choice changes.
#ifndef QV_PANEL_BUTTONS_H
#define QV_PANEL_BUTTONS_H

#include <memory>

#include "Messenger.h"
#include "QVButton.h"

class BBitmap;
class BHandler;
class BMenu;
class BMenuItem;
class BPopUpMenu;

// The icons of the list panels' command rows, 16 × 16 colour-map indexes
// (255 transparent).
extern const unsigned char* const top_bmp;
extern const unsigned char* const up_bmp;
extern const unsigned char* const down_bmp;
extern const unsigned char* const bottom_bmp;
extern const unsigned char* const trash_bmp;
// The animation window's picture buttons, 16 × 16 colour-map indexes (255
// transparent): the time line's views and folding, the frame moves and
// playback, deleting a key.
extern const unsigned char* const AnimationViewAll;
extern const unsigned char* const AnimationViewNotAll;
extern const unsigned char* const AnimationELayers;
extern const unsigned char* const AnimationCLayers;
extern const unsigned char* const AnimationPrev;
extern const unsigned char* const AnimationNext;
extern const unsigned char* const AnimationPlay;
extern const unsigned char* const AnimationStop;
extern const unsigned char* const AnimationRew;
extern const unsigned char* const AnimationFwd;
extern const unsigned char* const AnimationTrash;

// Fills `enabled` with the icon's bytes (row by row when its rows are
// longer than the icon) and `disabled` with the same picture thinned out:
// every pixel where column + row is odd becomes transparent (255).
void qv_panel_cmap_icon(BBitmap* enabled, BBitmap* disabled,
	const unsigned char* bytes, int32 width, int32 height);

class BmpButtons : public QVButton {
public:
	BmpButtons(const unsigned char* icon, const char* name, uint32 mode);
	~BmpButtons() override;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	void FocusChanged(bool focused) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	void SetIcon();
	const BBitmap* NormalImage() const { return fNormal; }
	const BBitmap* DisabledImage() const { return fDisabled; }
	// Where Draw puts the icon's top-left corner now.
	QVPoint<int32> IconOrigin();

private:
	BBitmap* fNormal;
	BBitmap* fDisabled;
	// What the screen shows of them at its scale (null at scale 1).
	std::unique_ptr<BBitmap> fScreenNormal;
	std::unique_ptr<BBitmap> fScreenDisabled;
	const unsigned char* fIcon;
};

class QVBmpButton : public QVButton {
public:
	QVBmpButton(int32 width, int32 height, const unsigned char* bits,
		int32 extra, const char* label, uint32 flags);
	~QVBmpButton() override;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	void SetIcon();
	const BBitmap* EnabledBitmap() const { return fEnabled; }
	const BBitmap* DisabledBitmap() const { return fDisabled; }

private:
	BBitmap* fEnabled;
	BBitmap* fDisabled;
	const unsigned char* fBits;
	int32 fWidth;
	int32 fHeight;
	int32 fExtra;
};

class QVMenuButton : public QVButton {
public:
	QVMenuButton(const char* label, const char* name, uint32 flags);
	~QVMenuButton() override;

	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItem(BMenuItem* item);
	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindMarked() const;

	BPopUpMenu* Menu() const { return fMenu; }

private:
	BPopUpMenu* fMenu;
};

class QVMenuFieldButton : public QVButton {
public:
	QVMenuFieldButton(const char* name, uint32 flags);
	~QVMenuFieldButton() override;

	void MessageReceived(BMessage* message) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	status_t Invoke(BMessage* message) override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItem(BMenuItem* item);
	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindItem(const char* label) const;
	// The item last chosen or set, not the menu's marked one.
	BMenuItem* FindMarked() const { return fCurrent; }

	void SetCurrentItem(BMenuItem* item);
	void MakeEmpty();
	BPopUpMenu* Menu() const { return fMenu; }

private:
	void _Adopt(BMenuItem* item);

	BPopUpMenu* fMenu;
	BMenuItem* fCurrent;
	bool fPending;
};

// Pops `menu` up at the left-bottom corner of `button` + (1, 1) when the
// button is enabled and its window can be locked.
void qv_panel_pop_menu(QVButton* button, BPopUpMenu* menu);

#endif
