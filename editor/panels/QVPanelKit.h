// The panel kit's maker of the dispatcher's dialogs and panels: the New
// Document dialog, the canvas size window, the preferences window, the
// tool bar, the alignment panel and the list rows' glyphs; it also opens
// the objects panel's effects and filter panels.
#ifndef QV_PANEL_KIT_H
#define QV_PANEL_KIT_H

#include "QVPanelMaker.h"

class QVGenericFilter;
class QVObjectLayer;

class QVPanelKit : public QVPanelMaker {
public:
	QVNewDocumentDialog* MakeDocumentCreator(BLooper* dispatcher) override;
	BWindow* MakeCanvasPanel(BHandler* target) override;
	BWindow* MakePreferences() override;
	BWindow* MakePanel(uint32 code, QVList<BWindow*>* windows) override;
	void MakePanelBitmaps() override;
	void FreePanelBitmaps() override;
	void ShowGammaPanel() override;

	// The effects panel (no `filter`: the effect `mask`) or a filter panel
	// (owns `filter`) for an object; the objects panel opens them through
	// this once the kit is installed.
	static BWindow* MakeObjectSubPanel(QVObjectLayer* object, int32 mask,
		QVGenericFilter* filter, bool merge);

	// Registers the kit with the dispatcher; call before the dispatcher is
	// made (the program's start).
	static void Install();
};

#endif
