// The document window on screen: one view of one document, with its own
// main menu bar, the canvas view between two scroll bars, and a status row
// with the zoom pop-up, the zoom buttons, the status text and the
// "Overscan" box. It is the document core's QVDocumentWindow made real:
// the document makes it through the installed maker and closes it; the
// window itself never closes on a quit request, it asks the dispatcher
// ('vxDv'). Activating it makes its document the current one.
#ifndef QV_APP_DOCUMENT_WINDOW_H
#define QV_APP_DOCUMENT_WINDOW_H

#include <atomic>
#include <string>
#include <vector>

#include "QVButton.h"
#include "QVDocumentWindow.h"
#include "QVList.h"
#include "QVWindow.h"

class BFilePanel;
class BMenu;
class BMenuBar;
class BMenuItem;
class QVArrowSlider;
class QVCheckBox;
class QVCycle;
class QVDocumentView;
class QVDrawBitmap;
class QVLayerDocument;
class QVMenuBar;
class QVObjectLayer;
class QVStatusText;

// The "+" and "-" buttons of the status row.
class QVZoomButton : public QVButton {
public:
	QVZoomButton(const char* name, bool minus);
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;
	void Draw(QVRect<int32> update) override;

private:
	bool fMinus;
};

class QVAppDocumentWindow : public QVWindow, public QVDocumentWindow {
public:
	QVAppDocumentWindow(QVDocument* document, QVRect<int32> frame,
		int32 viewer);
	~QVAppDocumentWindow() override;

	// Makes these windows the document core's windows.
	static void Install();

	// Both bases.
	bool Lock() override { return BLooper::Lock(); }
	void Unlock() override { BLooper::Unlock(); }
	void Show() override;
	bool QuitRequested() override;
	void Quit() override;

	// The platform window.
	using BLooper::PostMessage;
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MenusBeginning() override;
	void WindowActivated(bool active) override;

	// The document core's window.
	void PostMessage(QVMessage* message) override;
	void MessageReceived(QVMessage* message) override;
	void InvalidateRect(QVRect<int32> area) override;
	double KnobSize() override;
	void ClearClicks() override;
	void BeginTrackingRect(QVPoint<int32> point) override;
	void PrepareToQuit(bool quitting) override;
	void SetBackgroundColor(qv_color color) override;
	void DocumentFrameChanged() override;

	QVLayerDocument* LayerDocument() const;
	QVDocumentView* DocumentView() const { return fView; }
	QVArrowSlider* SliderRight() const { return fSliderRight; }
	QVArrowSlider* SliderBottom() const { return fSliderBottom; }
	QVCycle* ZoomCycle() const { return fZoom; }
	QVStatusText* Status() const { return fStatus; }
	QVCheckBox* OverscanBox() const { return fOverscan; }
	BMenuBar* MainMenu() const;
	// Points the zoom items of the View menu at the canvas view once the
	// view is in the window.
	void TargetViewItems();
	// The picture the view draws from: the slot's 8-bit display when it
	// has one, else its full-colour buffer.
	QVDrawBitmap* Bitmap() const;
	bool IsActivated() const { return fActivated; }
	bool IsPreparingToQuit() const { return fPreparingToQuit.load(); }
	bool IsChessBoardVisible() const { return fChessBoard; }
	void ShowChessBoard();
	void HideChessBoard();

	// "name : N", N the slot plus one.
	void UpdateTitle();
	// Whether the focus of `window` is a text field, which takes the
	// editing keys (Command with X, C, V, A, Z) itself.
	static bool FocusTakesText(BWindow* window);
	// A filter's menu label, "name…", within 256 bytes with its NUL, cut
	// on a character boundary: add-on names are outside input.
	static std::string FilterLabel(const char* name);
	void FillMainMenu(QVMenuBar* bar);
	void UpdateWindowMenu();
	void UpdateUndoMenus();
	void UpdateLayerMenu();
	void UpdateObjectMenu(QVObjectLayer* object);
	// The Export submenu of the image handlers ("BeOS Translators" for the
	// platform's), or null when there is none.
	BMenu* createExportMenu();
	// Opens the export window of that handler over view `viewId`; false
	// when no window opened.
	bool exportDocument(int32 rasterIoId, int32 viewId);

	// Where a picture of `width` x `height` pixels prints: centred in the
	// printable rectangle, keeping its ratio, scaled down to fit, never up.
	static BRect FitOnPage(BRect printable, float width, float height);

private:
	void _RecomposeOnBoard();
	void _Import(BMessage* message);

	// "Print…": the first print of a document runs the page set-up first;
	// a confirmed print dialog prints the view's picture on one page.
	void _hack_print();
	void _Select(bool all);
	void _DeselectArea();
	void _SelectionChanged(BMessage* message);
	void _Zoom(double level);
	void _ZoomToFit();
	void _Arrange(uint32 code);
	void _ColorMode(BMessage* message);
	void _ViewModeMarks();
	void _Composite(BMessage* message);

	std::atomic<bool> fPreparingToQuit;
	QVArrowSlider* fSliderRight;
	QVArrowSlider* fSliderBottom;
	QVDocumentView* fView;
	QVCycle* fZoom;
	QVStatusText* fStatus;
	QVCheckBox* fOverscan;
	QVMenuBar* fMenuBar;
	bool fChessBoard;
	bool fActivated;
	QVList<BMenuItem*> fSingleObjectItems;
	QVList<BMenuItem*> fObjectItems;
	QVList<BMenuItem*> fMultiObjectItems;
	int32 fSelectionCount;
	BMenu* fDocumentsMenu;
	BMenu* fUndoMenu;
	BMenu* fRedoMenu;
	int32 fUndoDirty;
	int32 fRedoDirty;
	BMenuItem* fLimitsItem;
	BMenuItem* fLockLimitsItem;
	BMenu* fColorModeMenu;
	BMenuItem* fRgbItem;
	BMenuItem* fDitheringItem;
	BMenu* fLayerCompositeMenu;
	BMenu* fObjectCompositeMenu;
	BMenuItem* fObjectLockItem;
	BMenu* fLayerEffectsMenu;
	BMenu* fObjectEffectsMenu;
	BMenu* fViewModeMenu;
	int32 fViewMode;
	struct PanelItem {
		uint32 what;
		BMenuItem* item;
	};
	std::vector<PanelItem> fPanelItems;
	std::vector<BMenuItem*> fViewItems;
	BFilePanel* fImportPanel = nullptr;
};

#endif
