// The gadgets of the floating panel's chrome: the title bar with its four
// state buttons and the title, the drag strip of tool-bar style panels,
// the side bar shown while collapsed and the resize bars.
#ifndef QV_GENERIC_PANEL_BARS_H
#define QV_GENERIC_PANEL_BARS_H

#include "QVControl.h"
#include "QVStatusText.h"

class QVGenericPanel;
class QVSymbol;

// Remembers the pointer's screen position and moves the panel with it; the
// title, the side bar and the drag strip share it.
class _QVPanelDragger {
public:
	explicit _QVPanelDragger(QVGenericPanel* panel) : fPanel(panel) {}

	// Remembers where the pointer is (in screen coordinates) when the
	// gadget's window can be locked.
	void Remember(QVControl* gadget, QVPoint<int32> point);
	void Hold(QVControl* gadget, QVPoint<int32> point);
	// Ends the move where the pointer was released, which the last hold
	// event may not have reached.
	void Release(QVControl* gadget, QVPoint<int32> point);

	QVGenericPanel* Panel() const { return fPanel; }

private:
	QVGenericPanel* fPanel;
	QVPoint<int32> fPoint;
};

class _QVTitle : public QVStatusText {
public:
	explicit _QVTitle(QVGenericPanel* panel);
	// As wide as the title's words at the font, so that they show whole.
	QVPoint<int32> MinSize() override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> point, uint32 buttons) override;
	void MouseUp(QVPoint<int32> point) override;
	bool IsDragging() const { return fDragging; }

private:
	_QVPanelDragger fDragger;
	bool fDragging;
};

class _QVTopBar : public QVControl {
public:
	_QVTopBar(QVGenericPanel* panel, const char* title);
	void SelfAdded() override;
	void FrameModified(QVRect<int32> frame, bool refresh) override;

	// Shows the buttons of `set` (mask bits) and the title.
	void ShowButtons(int32 set, bool titleVisible);
	void EnableButtons(bool enabled);
	int32 ShownButtons();
	_QVTitle* Title() const { return fTitle; }
	QVSymbol* Button(int32 bit);
	void SetRememberedWidth(int32 width) { fWidth = width; }
	int32 RememberedWidth() const { return fWidth; }

private:
	QVGenericPanel* fPanel;
	QVSymbol* fFoldLeft;
	QVSymbol* fHalfLeft;
	_QVTitle* fTitle;
	QVSymbol* fHalfRight;
	QVSymbol* fFoldRight;
	int32 fWidth;
};

class _QVSideBar : public QVControl {
public:
	_QVSideBar(QVGenericPanel* panel, const char* title);
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> point, uint32 buttons) override;
	void MouseUp(QVPoint<int32> point) override;
	void Draw(QVRect<int32> update) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

private:
	_QVPanelDragger fDragger;
};

class _QVToolBarTop : public QVControl {
public:
	explicit _QVToolBarTop(QVGenericPanel* panel);
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> point, uint32 buttons) override;
	void MouseUp(QVPoint<int32> point) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

private:
	_QVPanelDragger fDragger;
};

class _QVResizeBar : public QVControl {
public:
	// A vertical bar at the left or right side, or the horizontal one at
	// the bottom.
	_QVResizeBar(QVGenericPanel* panel, bool vertical, bool leftSide);
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> point, uint32 buttons) override;
	void Draw(QVRect<int32> update) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

private:
	QVGenericPanel* fPanel;
	bool fVertical;
	bool fLeftSide;
	QVPoint<int32> fPoint;
};

#endif
