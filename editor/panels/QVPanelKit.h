// The panel kit's maker of the dispatcher's dialogs and panels: the New
// Document dialog, the canvas size window, the preferences window, the
// tool bar, the alignment panel and the list rows' glyphs.
#ifndef QV_PANEL_KIT_H
#define QV_PANEL_KIT_H

#include "QVPanelMaker.h"

class QVPanelKit : public QVPanelMaker {
public:
	QVNewDocumentDialog* MakeDocumentCreator(BLooper* dispatcher) override;
	BWindow* MakeCanvasPanel(BHandler* target) override;
	BWindow* MakePreferences() override;
	BWindow* MakePanel(uint32 code, QVList<BWindow*>* windows) override;
	void MakePanelBitmaps() override;
	void FreePanelBitmaps() override;
	void ShowGammaPanel() override;

	// Registers the kit with the dispatcher; call before the dispatcher is
	// made (the program's start).
	static void Install();
};

#endif
