// The layers panel: the user layers of the current document, topmost
// first, with their eyes, effects marks, names and thumbnails; the
// selected row is the current layer of the followed view. An options menu
// offers the layer commands, effects, filters and composite methods, a
// trash button deletes the selected layer and a slider sets its opacity.
// It opens one dependent panel at a time (properties, effects or filter
// panel).
//
// The document's notices reach the panel by posting: the document never
// locks this window while it holds the layer tree, so the two locks are
// never taken in both orders.
#ifndef QV_LAYER_PANEL_H
#define QV_LAYER_PANEL_H

#include "Messenger.h"
#include "QVDocumentWindow.h"
#include "QVGenericPanel.h"

class BMenu;
class BmpButtons;
class LayerListItem;
class LayerListView;
class QVDocument;
class QVListColumn;
class QVMenuButton;
class QVPopSliderString;
class QVUndoEnvelopModification;
class QVEnvelop;
class QVUndoManager;
class QVUserLayer;
class QVViewerLayer;

class LayerPanelWindow : public QVGenericPanel, public QVPanelWindow {
public:
	LayerPanelWindow(int32 y, qv_panel_position position);
	~LayerPanelWindow() override;

	// The document's notices are posted, so it needs no lock of the window.
	bool Lock() override { return true; }
	void Unlock() override {}
	using QVGenericPanel::MessageReceived;
	void MessageReceived(BMessage* message) override;
	// A notice of the document or the dispatcher: posted to the window.
	void MessageReceived(QVMessage* message) override;
	void StateChanged(qv_panel_state state, QVControl* content) override;

	void SetViewer(QVDocumentWindow* window);
	void UpdateList();
	void UpdateMenu(QVUserLayer* layer);
	// Ends the dependent panel before the program quits.
	void PrepareToQuit();

	LayerListView* List() const { return fLayerList; }
	QVPopSliderString* OpacitySlider() const { return fOpacitySlider; }
	QVMenuButton* OptionsButton() const { return fOptionsButton; }
	QVControl* OpacityGroup() const { return fOpacityGroup; }
	QVListColumn* NameColumn() const { return fNameColumn; }
	LayerListItem* CurrentRow() const { return fCurrentRow; }
	BMenu* CompositeMenu() const { return fCompositeMenu; }
	BMenu* EffectsMenu() const { return fEffectsMenu; }
	// The dependent panel, reached by messenger only.
	BMessenger SubPanel() const { return fSubPanel; }

private:
	void _BuildRows(bool lockTree);
	void _HandleNotice(QVMessage* notice);
	void _Select();
	void _Opacity();
	void _ShowOpacity(LayerListItem* row);
	void _OpenSubPanel(BMessage* message);
	void _EndSubPanel(bool askFirst);
	LayerListItem* _SelectedRow();
	LayerListItem* _RowOf(QVUserLayer* layer);
	BMenu* _FilterMenu(const char* title, uint32 what);
	void _Empty();
	void _Command(uint32 what);

	LayerListView* fLayerList;
	QVListColumn* fNameColumn;
	QVListColumn* fViewColumn;
	QVListColumn* fFxColumn;
	QVListColumn* fLinkColumn;
	QVListColumn* fImageColumn;
	QVMenuButton* fOptionsButton;
	QVControl* fOpacityGroup;
	BmpButtons* fTrashButton;
	QVPopSliderString* fOpacitySlider;
	QVDocument* fDocument;
	QVDocumentWindow* fDocumentWindow;
	int32 fViewerID;
	QVViewerLayer* fViewerLayer;
	LayerListItem* fCurrentRow;
	BMenu* fCompositeMenu;
	BMenu* fEffectsMenu;
	BMessenger fSubPanel;
	int32 fSubPanelLayerID;
	bool fFollowOpacity;
	// The undo step of the last opacity change, which later changes of the
	// same key join while it is the newest step (a value typed digit by
	// digit, a slider dragged), and the undo stack's count when it was.
	QVUndoEnvelopModification* fOpacityStep = nullptr;
	QVEnvelop* fOpacityEnvelop = nullptr;
	QVUndoManager* fOpacityUndo = nullptr;
	int32 fOpacityFrame = -1;
	int32 fOpacityStepCount = -1;
};

#endif
