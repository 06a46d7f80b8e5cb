// The Alignment panel: twelve icon buttons in four titled groups, each
// posting an alignment request 'Alig' {int32 "align"} to the dispatcher,
// which hands it to the current document window. The buttons are enabled
// only while two or more objects are selected (the notice 'qvsn' with
// int32 "Count"; a notice without the count counts as none selected).
#ifndef QV_ALIGNMENT_PANEL_H
#define QV_ALIGNMENT_PANEL_H

#include "QVGenericPanel.h"
#include "QVList.h"

class QVBmpButton;

// The twelve 24 × 24 colour-mapped icons, in the panel's button order.
const unsigned char* qv_align_icon(int32 index);

class QVAlignmentPanelWindow : public QVGenericPanel {
public:
	QVAlignmentPanelWindow(int32 offset, qv_panel_position edge);
	~QVAlignmentPanelWindow() override;

	void MessageReceived(BMessage* message) override;

	QVList<QVBmpButton*>* Buttons() { return &fButtons; }

	// A button's bubble help and the "align" value it sends.
	struct Action {
		const char* help;
		int32 align;
	};
	static const Action kActions[12];

private:
	QVList<QVBmpButton*> fButtons;
};

#endif
