// The dispatcher's panel table and the routing of the codes between the
// panels and the document windows.
#include "QVAppDispatcher.h"

#include <cstring>

#include "QVColorPicker.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVScreen.h"
#include "QVSplashWindow.h"
#include "QVStandInPanels.h"
#include "QVVellumix.h"
#include "QVViewerLayer.h"
#include "VellumixGlobals.h"

namespace {

// The panel table: each code's slot, searched in this order.
const struct {
	// A four-character code that serves both as the panel's name and as the `what` of the message
	// that shows or hides it.
	uint32 code;
	// The slot in fPanels. Other methods use these numbers directly, such as fPanels[1] for 'vxLp'
	// and fPanels[8] for 'vxTp', so a renumbered row means changing those uses too.
	int32 index;
} kPanelTable[QVAppDispatcher::kPanelCount] = {
	{'vxtp', 0}, {'vxLp', 1}, {'vxFp', 2}, {'vxOp', 3}, {'vxCp', 4},
	{'vxIp', 5}, {'vxAp', 6}, {'vxPp', 7}, {'vxTp', 8}};

// Picks out the small-number codes that _PanelMessage sends to the 'vxTp' panel before its switch
// is reached. The ranges have gaps: 8 and 12 belong, while 9 to 11 do not and fall through to the
// switch.
bool
is_animation_code(uint32 what)
{
	return what == 1 || what == 2 || (what >= 5 && what <= 8)
		|| (what >= 12 && what <= 25) || what == 41;	// 41: the menu's Loop
}

} // namespace


int32
QVAppDispatcher::getPanelIndex(uint32 code)
{
	for (const auto& row : kPanelTable) {
		if (row.code == code)
			return row.index;
	}
	// Codes without a row, 'vxEp' among them, give -1, which panelByIndex turns into a null slot.
	return -1;
}


// Takes a panel code, not an index. It answers the address of the slot, so that ShowHidePanel can
// store a new panel there; null means the code has no slot, while a slot holding null means the
// panel is not made yet.
BWindow**
QVAppDispatcher::panelByIndex(uint32 code)
{
	const int32 index = getPanelIndex(code);
	return index >= 0 ? &fPanels[index] : nullptr;
}


BWindow*
QVAppDispatcher::GetPanelPointer(uint32 code)
{
	BWindow** slot = panelByIndex(code);
	return slot != nullptr ? *slot : nullptr;
}


QVStandInPanel*
QVAppDispatcher::_Panel(int32 index)
{
	return index >= 0 && index < kPanelCount
		? dynamic_cast<QVStandInPanel*>(fPanels[index]) : nullptr;
}


QVPanelWindow*
QVAppDispatcher::LayerPanel()
{
	// The panel kit's layers panel or the stand-in.
	return dynamic_cast<QVPanelWindow*>(fPanels[1]);
}


QVPanelWindow*
QVAppDispatcher::FillerPanel()
{
	// The panel kit's Tool Inspector or the stand-in.
	return dynamic_cast<QVPanelWindow*>(fPanels[2]);
}


QVPanelWindow*
QVAppDispatcher::ObjectPanel()
{
	return dynamic_cast<QVPanelWindow*>(fPanels[3]);
}


QVToolBar*
QVAppDispatcher::ToolBar()
{
	return fToolBar;
}


BWindow*
QVAppDispatcher::newPanel(uint32 code)
{
	QVPanelMaker* maker = QVPanelMaker::Current();
	if (maker != nullptr && (code == 'vxCp' || code == 'vxPp')) {
		BWindow* window = code == 'vxCp' ? maker->MakeCanvasPanel(this)
			: maker->MakePreferences();
		if (window != nullptr)
			return window;
	}
	if (maker != nullptr && (code == 'vxtp' || code == 'vxAp'
			|| code == 'vxLp' || code == 'vxTp' || code == 'vxOp'
			|| code == 'vxFp')) {
		if (BWindow* window = maker->MakePanel(code, fWindowList)) {
			// ToolBar() answers from fToolBar and not from the table, so it has to be set
			// whichever way the tool bar is made.
			if (code == 'vxtp')
				fToolBar = dynamic_cast<QVToolBar*>(window);
			if (fWindowList->Lock()) {
				fWindowList->AddItem(window);
				fWindowList->Unlock();
			}
			return window;
		}
	}
	QVStandInPanel* panel = nullptr;
	bool listed = true;
	switch (code) {
		case 'vxtp':
		{
			QVStandInToolBar* toolBar = new QVStandInToolBar(30, 0);
			fToolBar = toolBar;
			panel = toolBar;
			break;
		}
		case 'vxLp':
			panel = new QVStandInPanel(code, "Layers", 280, 0);
			panel->Show();
			break;
		case 'vxFp':
			panel = new QVStandInPanel(code, "Tool Inspector", 30, 1);
			panel->Show();
			break;
		case 'vxOp':
			panel = new QVStandInPanel(code, "Objects", 400, 1);
			panel->Show();
			break;
		case 'vxCp':
		{
			QVStandInCanvasPanel* canvas = new QVStandInCanvasPanel();
			BMessage request('Cnvs');
			canvas->SetMessage(&request);
			canvas->SetTarget(this);
			canvas->Show();
			panel = canvas;
			listed = false;
			break;
		}
		case 'vxAp':
		{
			// Half the screen's height is the panel's first offset: a frame from 0 to 1079 gives
			// 539.
			const QVRect<int32> screen = QVScreen().Frame();
			panel = new QVStandInPanel(code, "Alignment",
				(screen.bottom - screen.top) / 2, 0);
			panel->Show();
			break;
		}
		case 'vxPp':
			panel = new QVStandInPanel(code, "Preferences", 0, 0, 240, 120);
			listed = false;
			break;
		case 'vxTp':
			panel = new QVStandInTimingWindow(480, 0);
			break;
		case 'vxEp':
			if (qv_color_picker == nullptr)
				qv_color_picker = new QVColorPicker(nullptr, 0);
			if (qv_color_picker->Lock()) {
				qv_color_picker->Show();
				qv_color_picker->Unlock();
			}
			return nullptr;
		default:
			return nullptr;
	}
	if (listed && fWindowList->Lock()) {
		fWindowList->AddItem(panel);
		fWindowList->Unlock();
	}
	return panel;
}


// A panel that is not made yet, or cannot be locked, counts as hidden. A "toggle" for it therefore
// works out as hide = false, and ShowHidePanel makes and shows it.
bool
QVAppDispatcher::IsPanelHidden(uint32 code)
{
	BWindow* panel = GetPanelPointer(code);
	if (panel == nullptr || !panel->Lock())
		return true;
	const bool hidden = panel->IsHidden();
	panel->Unlock();
	return hidden;
}


void
QVAppDispatcher::ShowHidePanel(uint32 code, bool hide)
{
	BWindow** slot = panelByIndex(code);
	if (slot == nullptr)
		return;
	// The panel is made even when the request is to hide it; one that newPanel has already shown
	// is then hidden below.
	if (*slot == nullptr)
		*slot = newPanel(code);
	if (*slot == nullptr || !(*slot)->Lock())
		return;
	// Hide and Show calls on a window nest, so each is made only when it changes the state. A
	// second Hide would otherwise need a second Show to bring the panel back.
	if (!hide && (*slot)->IsHidden())
		(*slot)->Show();
	else if (!hide && (code == 'vxCp' || code == 'vxPp'))
		// A dialog its command asks for again comes to the front.
		(*slot)->Activate();
	else if (hide && !(*slot)->IsHidden())
		(*slot)->Hide();
	(*slot)->Unlock();
}


void
QVAppDispatcher::PostMsgShowHidePanel(uint32 code, bool hide)
{
	// "hide" is added only when hiding, because _ShowPanelMessage looks at whether the field is
	// there and not at its value. The work is done later, in the dispatcher's thread.
	BMessage message(code);
	if (hide)
		message.AddBool("hide", true);
	BLooper::PostMessage(&message);
}


void
QVAppDispatcher::_ShowPanelMessage(BMessage* message)
{
	const uint32 code = message->what;
	bool hide = false;
	bool flag = false;
	// "hide" wins over "toggle", and with neither field the panel is shown.
	if (message->FindBool("hide", &flag) == B_OK)
		hide = true;
	else if (message->FindBool("toggle", &flag) == B_OK)
		hide = !IsPanelHidden(code);
	ShowHidePanel(code, hide);
}


void
QVAppDispatcher::_RefreshCanvasPanel()
{
	QVCanvasSizeWindow* canvas
		= dynamic_cast<QVCanvasSizeWindow*>(fPanels[4]);
	// The global may still point at a closed document, so HasDocument compares it with the open
	// ones before it is followed.
	QVLayerDocument* document = qv_document.load();
	if (canvas == nullptr || !HasDocument(document))
		return;
	canvas->SetFrame(document->Frame());
	canvas->SetColor(document->BackgroundColor());
}


void
QVAppDispatcher::_Canvas(BMessage* message)
{
	QVLayerDocument* document = qv_document.load();
	if (!HasDocument(document))
		return;
	int32 left = 0, right = 0, top = 0, bottom = 0;
	message->FindInt32("Left", &left);
	message->FindInt32("Right", &right);
	message->FindInt32("Top", &top);
	message->FindInt32("Bottom", &bottom);
	// A rectangle with its edges the wrong way round leaves the frame alone, but the colour below
	// is still applied.
	if (left <= right && top <= bottom)
		document->SetFrame(QVRect<int32>(left, top, right, bottom), 2);
	const void* data = nullptr;
	ssize_t size = 0;
	// The size must match exactly, since the bytes are copied straight into a qv_color.
	if (message->FindData("color", 'QVRC', &data, &size) == B_OK
		&& size == ssize_t(sizeof(qv_color))) {
		qv_color color;
		memcpy(&color, data, sizeof(color));
		document->SetBackgroundColor(color);
	}
}


void
QVAppDispatcher::_DocumentSelected()
{
	QVLayerDocument* document = qv_document.load();
	QVDocumentWindow* window = qv_document_window.load();
	// A pointer that is no longer open becomes null, and the message still goes out, so the panels
	// also learn that nothing is selected.
	if (!HasDocument(document))
		document = nullptr;
	if (!HasWindow(window))
		window = nullptr;
	BMessage selected('dSel');
	selected.AddPointer("window", window);
	selected.AddPointer("document", document);
	// Done before the posts, so that the viewer layer already has the selected view's ID when the
	// panels handle the message.
	if (document != nullptr && window != nullptr
		&& document->ViewerLayer() != nullptr)
		document->ViewerLayer()->SetViewerID(window->ViewID());
	_PostTo(fPanels[1], &selected);
	_PostTo(fPanels[8], &selected);
	QVCanvasSizeWindow* canvas
		= dynamic_cast<QVCanvasSizeWindow*>(fPanels[4]);
	if (canvas != nullptr && document != nullptr)
		canvas->SetFrame(document->Frame());
}


void
QVAppDispatcher::_About()
{
	QVSplashWindow* splash = vellumix_splash_window();
	if (splash != nullptr && splash->Lock()) {
		if (splash->IsHidden())
			splash->Show();
		splash->Activate();
		splash->Unlock();
		return;
	}
	splash = new QVSplashWindow(true);
	// Kept until 'aWcl' reports the window closed.
	qv_splash_screen = splash;
	splash->Go();
}


void
QVAppDispatcher::_PostTo(BWindow* window, BMessage* message)
{
	if (window != nullptr)
		window->PostMessage(message);
}


// Runs the window's handler at once in the calling thread, under the window's lock, so the work is
// finished on return; _PostTo leaves it to the window's own thread.
void
QVAppDispatcher::_CallDirect(BWindow* window, BMessage* message)
{
	if (window == nullptr || !window->Lock())
		return;
	window->MessageReceived(message);
	window->Unlock();
}


// Answers true when the code is dealt with here, even if the panel concerned does not exist, and
// false when it is not one of these codes.
bool
QVAppDispatcher::_PanelMessage(BMessage* message)
{
	const uint32 what = message->what;
	if (is_animation_code(what)) {
		_PostTo(fPanels[8], message);
		return true;
	}
	switch (what) {
		case 'vxtp':
		case 'vxLp':
		case 'vxFp':
		case 'vxOp':
		case 'vxIp':
		case 'vxAp':
		case 'vxPp':
		case 'vxTp':
			_ShowPanelMessage(message);
			return true;
		case 'vxEp':
			if (qv_color_picker == nullptr)
				qv_color_picker = new QVColorPicker(nullptr, 0);
			if (qv_color_picker->Lock()) {
				if (qv_color_picker->IsHidden())
					qv_color_picker->Show();
				else
					qv_color_picker->Hide();
				qv_color_picker->Unlock();
			}
			_ShowPanelMessage(message);
			_RefreshCanvasPanel();
			return true;
		case 'vxCp':
			_ShowPanelMessage(message);
			_RefreshCanvasPanel();
			return true;
		case 'Cnvs':
			_Canvas(message);
			return true;
		case 'dSel':
			_DocumentSelected();
			return true;
		case 'gamm':
			// The monitor gamma window comes with the editor's panels,
			// which define QVGammaCorrection::ShowPanel.
			if (QVPanelMaker* maker = QVPanelMaker::Current())
				maker->ShowGammaPanel();
			return true;
		case '_ABR':
			_About();
			return true;
		case 'aWcl':
		{
			void* window = nullptr;
			// A message naming some other window leaves the pointer alone; one naming no window
			// clears it.
			if (message->FindPointer("window", &window) != B_OK
				|| window == static_cast<void*>(qv_splash_screen))
				qv_splash_screen = nullptr;
			return true;
		}
		case 'hlp2':
			if (QVVellumix* app = dynamic_cast<QVVellumix*>(be_app))
				app->OpenHtmlFile("index.html");
			return true;
		case 'hlp4':
			if (QVVellumix* app = dynamic_cast<QVVellumix*>(be_app))
				app->BrowseWebPage(vellumix_tips_address().c_str());
			return true;
		case 'fupd':
			_CallDirect(fPanels[2], message);
			return true;
		case 'LPrp':
		case 'LFXs':
		case 'LCmF':
		case 'LFlt':
		case 'UpLS':
			_PostTo(fPanels[1], message);
			return true;
		case 'OFXs':
		case 'OCmF':
		case 'OFlt':
		case 'UpOS':
			_PostTo(fPanels[3], message);
			return true;
		case 'frme':
			_CallDirect(fPanels[3], message);
			_CallDirect(fPanels[1], message);
			return true;
		case 'SLay':
		{
			void* window = nullptr;
			// The pointer comes out of a message, so it is checked against the open views before
			// it is cast and used.
			if (message->FindPointer("Window", &window) == B_OK
				&& window != nullptr && HasWindow(window)) {
				QVMessage select('SLay');
				void* layer = nullptr;
				if (message->FindPointer("Layer", &layer) == B_OK)
					select.AddPointer("Layer", layer);
				static_cast<QVDocumentWindow*>(window)->PostMessage(&select);
			}
			_PostTo(fPanels[3], message);
			return true;
		}
		case 'qvss':
		case 'qvsb':
		case 'qvsh':
		case 'qvst':
			_PostTo(fPanels[0], message);
			return true;
		case 'qvsn':
			_PostTo(fPanels[6], message);
			return true;
		case 'Alig':
			if (QVDocumentWindow* window = qv_document_window.load()) {
				if (HasWindow(window)) {
					// The document window's PostMessage passes on only "Count", "align", "viewid"
					// and "Layer". A new field has to be added there as well as here.
					QVMessage align('Alig');
					int32 value = 0;
					if (message->FindInt32("align", &value) == B_OK)
						align.AddInt32("align", value);
					if (message->FindInt32("viewid", &value) == B_OK)
						align.AddInt32("viewid", value);
					window->PostMessage(&align);
				}
			}
			return true;
		case 'PKey':
		{
			// A command key pressed in a panel, for the front document
			// window's menus.
			BMessage key;
			QVDocumentWindow* window = qv_document_window.load();
			auto* looper = dynamic_cast<BLooper*>(window);
			if (message->FindMessage("key", &key) == B_OK && looper != nullptr
				&& HasWindow(window)) {
				looper->PostMessage(&key);
			}
			return true;
		}
		case 'tmpU':
			if (fDocumentCreator != nullptr)
				fDocumentCreator->TakeTemplate(message);
			return true;
		// Accepted with nothing to do; true keeps them from being reported as unhandled.
		case 'ImFl':
		case 'ImSq':
		case 'Updt':
			return true;
		default:
			return false;
	}
}
