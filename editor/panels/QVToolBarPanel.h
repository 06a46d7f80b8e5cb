// The tool bar: a floating panel with the editor's logo, sixteen tool
// buttons two to a row and a busy indicator. A click on a button selects
// its tool; a thread watches the modifier keys and switches tools for as
// long as a key is held (left Control: vector selection; Shift over the
// zoom tool: zoom out).
#ifndef QV_TOOL_BAR_PANEL_H
#define QV_TOOL_BAR_PANEL_H

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "OS.h"
#include "QVControl.h"
#include "QVDocumentWindow.h"
#include "QVGenericPanel.h"
#include "QVList.h"

class BBitmap;
class QVBusyView;
class QVToolBarPanel;

class QVToolBarItem : public QVControl {
public:
	QVToolBarItem();
	~QVToolBarItem() override;

	// The window shown as the button's inspector; none in the editor.
	virtual BWindow* CreateInspector();

	void MessageReceived(BMessage* message) override;
	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	void FocusChanged(bool focused) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseUp(QVPoint<int32> point) override;
	bool MouseMoved(QVPoint<int32> point, int32 transit,
		const BMessage* drag) override;
	const char* GadgetType() override;
	void FrameModified(QVRect<int32> frame, bool refresh) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;
	void FillDataMessage(BMessage* message) override;

	// Copies 23 rows of 23 pixels of an icon strip: pixel (x, y) is
	// strip[stride * y + x + offset].
	void SetNormBitmap(const uint32* strip, uint32 offset, uint32 stride);
	void SetSeleBitmap(const uint32* strip, uint32 offset, uint32 stride);
	// The icons drawn `scale` times larger (cells of 23·scale rows of
	// 23·scale pixels, null for none), shown on a screen of that scale.
	void SetLargerBitmaps(const uint32* normal, const uint32* selected, int32 scale);
	void Init();
	void UpdateNormBitmap();
	void UpdateSeleBitmap();
	void PrepareBitmapWithBackground(BBitmap* bitmap);

	void SetValue(bool value);
	bool Value() const { return fValue; }
	void SetMode(bool mode) { fMode = mode; }
	void SetToolBarItemParent(QVToolBarPanel* owner) { fOwner = owner; }
	void SetToolBarItemID(int32 index) { fIndex = index; }
	int32 Index() const { return fIndex; }
	BWindow* Inspector() const { return fInspector; }
	// The composed bitmaps that Draw copies.
	const BBitmap* NormalDisplay() const { return fNormalDisplay; }
	const BBitmap* SelectedDisplay() const { return fSelectedDisplay; }
	bool IsPressed() const { return fPressed; }

private:
	// The icon over the background into `display`, and its larger drawing,
	// when it has one, into the display's larger picture.
	void _Compose(BBitmap* display, const BBitmap* icon, const BBitmap* larger);

	bool fValue;
	BBitmap* fNormalIcon;
	BBitmap* fSelectedIcon;
	BBitmap* fNormalDisplay;
	BBitmap* fSelectedDisplay;
	BBitmap* fNormalLarger;
	BBitmap* fSelectedLarger;
	BWindow* fInspector;
	bool fInside;
	bool fPressed;
	bool fMode;
	int32 fIndex;
	QVToolBarPanel* fOwner;
};

class QVToolBarLogo : public QVControl {
public:
	// Takes the logo's pixels (with alpha); null draws nothing.
	explicit QVToolBarLogo(BBitmap* logo);
	~QVToolBarLogo() override;

	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	const char* GadgetType() override;
	void FrameModified(QVRect<int32> frame, bool refresh) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	const BBitmap* Composed() const { return fComposed; }

private:
	BBitmap* fComposed;
	BBitmap* fLogo;
};

// The tool bar panel; it is also the busy indicator the document drives.
class QVToolBarPanel : public QVGenericPanel, public QVToolBar {
public:
	QVToolBarPanel(int32 offset, qv_panel_position edge);
	~QVToolBarPanel() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	QVControl* CreateToolBar();
	void AddToolBarItem(QVToolBarItem* item);
	void SetValueItem(int32 id);
	// The busy indicator; Start answers whether it started.
	void Start() override;
	void Stop() override;
	static int32 StartModifiersPool(void* toolBar);

	QVList<QVToolBarItem*>* Items() { return &fItems; }
	QVBusyView* BusyView() const { return fBusy; }
	QVToolBarLogo* Logo() const { return fLogo; }
	bool IsRunning() const { return fRunning.load(); }
	// One cycle of the modifier poller, with its switch state; the thread
	// calls it every 200 ms.
	void PollModifiers(bool& active, uint32& mask);

	// The file of the logo, relative to the program's folder.
	static const char* const kLogoPath;

private:
	void _Poll();

	QVList<QVToolBarItem*> fItems;
	std::atomic<bool> fRunning;
	thread_id fPoller;
	QVBusyView* fBusy;
	QVToolBarLogo* fLogo;
	std::mutex fWakeLock;
	std::condition_variable fWake;
};

#endif
