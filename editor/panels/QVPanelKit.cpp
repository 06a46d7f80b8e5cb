// The panel kit's maker.
#include "QVPanelKit.h"

#include "Message.h"
#include "QVAlignmentPanel.h"
#include "QVCanvasPanel.h"
#include "QVColorPicker.h"
#include "QVDocumentCreator.h"
#include "QVEffectPanel.h"
#include "QVFillerPanel.h"
#include "QVFilterPanel.h"
#include "QVGammaCorrection.h"
#include "QVGenericFilter.h"
#include "QVGenericPanel.h"
#include "QVLayerPanel.h"
#include "QVObjectLayer.h"
#include "QVObjectPanel.h"
#include "QVOptionControlMaker.h"
#include "QVPanelBitmaps.h"
#include "QVPreferenceWindow.h"
#include "QVScreen.h"
#include "QVTimingWindow.h"
#include "QVToolBarPanel.h"


QVNewDocumentDialog*
QVPanelKit::MakeDocumentCreator(BLooper* dispatcher)
{
	(void)dispatcher;
	return new QVDocumentCreator();
}


BWindow*
QVPanelKit::MakeCanvasPanel(BHandler* target)
{
	QVCanvasPanelWindow* window = new QVCanvasPanelWindow();
	BMessage request('Cnvs');
	window->SetMessage(&request);
	window->SetTarget(target);
	return window;
}


BWindow*
QVPanelKit::MakePreferences()
{
	return new QVPreferenceWindow(QVPoint<int32>(0, 0));
}


BWindow*
QVPanelKit::MakePanel(uint32 code, QVList<BWindow*>* windows)
{
	// Each panel is asked for on its screen edge at a height of its own;
	// one that would meet a panel made before it moves clear of it (the
	// Animation panel below the Layers panel, the Alignment panel below
	// the Animation panel), unless the user's place for it was kept.
	QVGenericPanel* panel = nullptr;
	if (code == 'vxtp') {
		panel = new QVToolBarPanel(30, QV_PANEL_LEFT);
	} else if (code == 'vxLp') {
		panel = new LayerPanelWindow(280, QV_PANEL_LEFT);
	} else if (code == 'vxFp') {
		panel = new FillerPanelWindow(30, QV_PANEL_RIGHT);
	} else if (code == 'vxAp') {
		const QVRect<int32> screen = QVScreen().Frame();
		panel = new QVAlignmentPanelWindow((screen.bottom - screen.top) / 2,
			QV_PANEL_LEFT);
	} else if (code == 'vxTp') {
		panel = new QVTimingWindow(480, QV_PANEL_LEFT);
	} else if (code == 'vxOp') {
		panel = new ObjectPanelWindow(400, QV_PANEL_RIGHT);
	}
	if (panel == nullptr)
		return nullptr;
	panel->SetWindowList(windows);
	panel->OpenClearOfOtherPanels();
	if (code == 'vxLp' || code == 'vxOp')
		panel->Show();
	return panel;
}


void
QVPanelKit::MakePanelBitmaps()
{
	delete qv_panelbitmaps;
	qv_panelbitmaps = new QVPanelBitmaps();
}


void
QVPanelKit::FreePanelBitmaps()
{
	delete qv_panelbitmaps;
	qv_panelbitmaps = nullptr;
}


void
QVPanelKit::ShowGammaPanel()
{
	qv_gamma_correction.ShowPanel();
}


BWindow*
QVPanelKit::MakeObjectSubPanel(QVObjectLayer* object, int32 mask,
	QVGenericFilter* filter, bool merge)
{
	if (object == nullptr) {
		delete filter;
		return nullptr;
	}
	// No filter: the effects panel for the effect in `mask`; otherwise a
	// filter panel that owns the filter copy.
	if (filter == nullptr)
		return new EffectPanel(object, uint32(mask));
	return new QVFilterPanel(filter, object, merge);
}


namespace {

// The colour picker hands the document's command keys on as the panels do,
// but keeps those that edit its colour: Command-D and L darken and lighten,
// R, G and B (with Shift, down) nudge a channel, C, X and V copy and paste.
// Its page keys, Command-N and P, give way to New and Print.
bool
forward_picker_key(BWindow* window, BMessage* key)
{
	return QVGenericPanel::ForwardCommandKey(window, key, "dDlLrRgGbBcCxXvV");
}

} // namespace


void
QVPanelKit::Install()
{
	static QVPanelKit kit;
	QVPanelMaker::SetCurrent(&kit);
	// The objects panel opens its effects and filter panels through the kit.
	ObjectPanelWindow::SetSubPanelMaker(&QVPanelKit::MakeObjectSubPanel);
	// The tool set takes its option controls from the inspector's makers.
	QVOptionControlFactory::SetMaker(&qv_make_option_control);
	QVColorPicker::SetCommandKeyHandler(&forward_picker_key);
}
