// The panel kit's maker of the dispatcher's dialogs: the New Document
// dialog, the canvas size window and the preferences window.
#ifndef QV_PANEL_KIT_H
#define QV_PANEL_KIT_H

#include "QVPanelMaker.h"

class QVPanelKit : public QVPanelMaker {
public:
	QVNewDocumentDialog* MakeDocumentCreator(BLooper* dispatcher) override;
	BWindow* MakeCanvasPanel(BHandler* target) override;
	BWindow* MakePreferences() override;

	// Registers the kit with the dispatcher; call before the dispatcher is
	// made (the program's start).
	static void Install();
};

#endif
