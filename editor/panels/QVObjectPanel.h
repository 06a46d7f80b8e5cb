// The floating " Objects " panel: the objects of one user layer of the
// current document, the front-most first, and what can be done to the
// selected one (duplicate, delete, flatten, reorder, effects and filters,
// composite method and opacity), with its kind, bounds and composite
// method shown under the list.
#ifndef QV_OBJECT_PANEL_H
#define QV_OBJECT_PANEL_H

#include "Messenger.h"
#include "QVDocumentWindow.h"
#include "QVGenericPanel.h"

class BMenu;
class BmpButtons;
class ObjectInformation;
class ObjectListItem;
class ObjectListView;
class QVDocument;
class QVGenericFilter;
class QVLayer;
class QVMenuButton;
class QVObjectLayer;
class QVPopSliderString;
class QVUserLayer;
class QVViewerLayer;

class QVUndoManager;
class QVUndoObjectOpacity;

class ObjectPanelWindow : public QVGenericPanel, public QVPanelWindow {
public:
	ObjectPanelWindow(int32 offset, qv_panel_position position);
	~ObjectPanelWindow() override;

	using QVGenericPanel::MessageReceived;
	void MessageReceived(BMessage* message) override;
	// Notices of the document and the dispatcher, the window locked by the
	// caller.
	void MessageReceived(QVMessage* message) override;
	bool Lock() override { return BLooper::Lock(); }
	void Unlock() override { BLooper::Unlock(); }

	void SetLayer(QVUserLayer* layer, QVDocument* document,
		QVDocumentWindow* window, bool keepEvents);
	void UpdateLayer(QVObjectLayer* object, bool keepEvents);
	void UpdateMenu(QVObjectLayer* object);
	void ItemSelected(bool selectInDocument);
	// Closes the effects or filter panel opened from the panel.
	void PrepareToQuit() override;
	QVUserLayer* CurrentLayer() const { return fLayer; }

	ObjectListView* List() const { return fList; }
	QVPopSliderString* OpacityEntry() const { return fOpacity; }
	ObjectInformation* Information() const { return fInformation; }
	BWindow* SubPanel() const { return fSubPanel; }
	// The move buttons (to top, up one, down one, to bottom) and delete.
	BmpButtons* MoveButton(int32 index) const { return fMove[index]; }
	BmpButtons* DeleteButton() const { return fDelete; }
	QVMenuButton* OptionsButton() const { return fOptions; }

	// Opens the effects panel ('OFXs': `mask` set, no filter) or a filter
	// panel ('OFlt', 'OCmF' with `merge`: the filter copy, owned by the
	// panel) for an object; answers the new window or null. The layer
	// panels fill it in; until then no sub-panel opens.
	typedef BWindow* (*SubPanelMaker)(QVObjectLayer* object, int32 mask,
		QVGenericFilter* filter, bool merge);
	static void SetSubPanelMaker(SubPanelMaker maker);

private:
	ObjectListItem* _SelectedRow();
	QVObjectLayer* _SelectedObject();
	QVViewerLayer* _Viewer();
	// Whether `document` is one of the dispatcher's open documents.
	ObjectListItem* _MakeRow(QVObjectLayer* object);
	void _EmptyList();
	void _ShowObject(QVObjectLayer* object);
	void _Reorder(uint32 code);
	void _CloseSubPanel();
	void _EndSubPanel();
	void _OpenSubPanel(BMessage* message);
	bool _WaitingInQueue(uint32 what);
	void _SelectRowOf(QVLayer* object, bool report);

	QVControl* fContent;
	ObjectListView* fList;
	QVControl* fOpacityRow;
	QVPopSliderString* fOpacity;
	ObjectInformation* fInformation;
	QVUserLayer* fLayer;
	QVDocument* fDocument;
	QVDocumentWindow* fWindow;
	BmpButtons* fMove[4];
	BmpButtons* fDelete;
	QVMenuButton* fOptions;
	BMenu* fComposite;
	BMenu* fEffects;
	bool fFollowOpacity;
	BWindow* fSubPanel;
	// The sub-panel ends itself (its OK or Cancel): it is reached only
	// through its messenger, which refuses a panel that has gone.
	BMessenger fSubPanelMessenger;
	QVObjectLayer* fSubPanelObject;
	// The newest opacity step, which the next change of the same object
	// joins while no other step came after it (a slider drag or typed
	// digits make one step); its manager and that manager's count then.
	QVUndoObjectOpacity* fOpacityStep = nullptr;
	QVUndoManager* fOpacityUndo = nullptr;
	int32 fOpacityStepCount = -1;
};

#endif
