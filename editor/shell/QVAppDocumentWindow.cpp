// The document window: its gadgets, activation, closing and the document
// core's requests. The main menu is built in QVAppDocumentWindow_Menu.cpp,
// the commands are in QVAppDocumentWindow_Commands.cpp.
#include "QVAppDocumentWindow.h"

#include <stdio.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "FilePanel.h"
#include "MenuBar.h"
#include "QVArrowSlider.h"
#include "QVBView.h"
#include "QVCheckBox.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVDocumentView.h"
#include "QVDrawBitmap.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVPrefSetting.h"
#include "QVPreferences.h"
#include "QVScreen.h"
#include "QVStatusText.h"
#include "QVViewerLayer.h"
#include "VellumixGlobals.h"

namespace {

// The document windows open now and the frames they were opened with, in
// the order they were opened. Windows are made on the dispatcher's thread
// and on their own (a second view), and gone on theirs: one lock.
std::mutex sPlacedLock;
std::vector<std::pair<QVDocumentWindow*, QVRect<int32>>> sPlaced;

// How far a new document window is set off from the last one.
const int32 kCascadeStep = 20;


// Where a new document window opens. The document proposes its frame,
// centred on the screen; when another document window opened there, the
// new one goes kCascadeStep right and down from the window opened last.
// When it would leave the screen it goes back to the top of the screen's
// free area, one step right of the diagonal it left (or to the left side
// when that is full too), so that no window hides another one whole. A
// window as large as the screen is cut to leave room for a few steps.
// Called with sPlacedLock held.
QVRect<int32>
cascade(QVRect<int32> proposed)
{
	auto taken = [](int32 left, int32 top) {
		for (const auto& placed : sPlaced) {
			if (placed.second.left == left && placed.second.top == top)
				return true;
		}
		return false;
	};
	if (sPlaced.empty() || !taken(proposed.left, proposed.top))
		return proposed;

	// The document keeps its windows 8 pixels inside the screen's sides
	// and bottom and 32 below its top.
	const QVRect<int32> screen = QVScreen().Frame();
	const QVRect<int32> area(screen.left + 8, screen.top + 32,
		screen.right - 8, screen.bottom - 8);
	const int32 room = 5 * kCascadeStep;
	const int32 width = std::max(std::min(proposed.right - proposed.left,
		area.right - area.left - room), 0);
	const int32 height = std::max(std::min(proposed.bottom - proposed.top,
		area.bottom - area.top - room), 0);
	auto fits = [&](int32 left, int32 top) {
		return left + width <= area.right && top + height <= area.bottom;
	};
	const QVRect<int32>& last = sPlaced.back().second;
	int32 left = last.left + kCascadeStep;
	int32 top = last.top + kCascadeStep;
	// Each diagonal holds different places; when every place tried is
	// taken, the last one tried is used.
	for (int32 tries = 0; tries < 64; tries++) {
		if (!fits(left, top)) {
			const int32 diagonal = std::max((left - area.left)
				- (top - area.top), 0) / kCascadeStep;
			left = area.left + (diagonal + 1) * kCascadeStep;
			top = area.top;
			if (!fits(left, top))
				left = area.left;
		}
		if (!taken(left, top) || tries == 63)
			break;
		left += kCascadeStep;
		top += kCascadeStep;
	}
	return QVRect<int32>(left, top, left + width, top + height);
}


QVDocumentWindow*
make_window(QVDocument* document, QVRect<int32> frame, int32 viewer)
{
	QVRect<int32> place;
	{
		std::lock_guard<std::mutex> hold(sPlacedLock);
		place = cascade(frame);
	}
	// Made without the lock: a window going away takes it in its
	// destructor, maybe while it holds what a new window needs.
	QVDocumentWindow* window = new QVAppDocumentWindow(document, place, viewer);
	std::lock_guard<std::mutex> hold(sPlacedLock);
	sPlaced.emplace_back(window, place);
	return window;
}


uint32
window_flags()
{
	if (qv_pref_settings != nullptr && qv_pref_settings->PrefFirstClick())
		return B_WILL_ACCEPT_FIRST_CLICK;
	return 0;
}


// The corner between the two scroll bars.
class QVRectButton : public QVControl {
public:
	QVRectButton()
		:
		QVControl(nullptr, 0)
	{
		SetFrameType(QV_FRAME_BUTTON);
		SetBackgroundPen(QV_PEN_BG_BUTTON);
		SetBorder(FrameRect());
	}
};

} // namespace


// #pragma mark - QVZoomButton


QVZoomButton::QVZoomButton(const char* name, bool minus)
	:
	QVButton(name, 0),
	fMinus(minus)
{
	SetBackgroundPen(QV_PEN_BG_BUTTON);
}


QVPoint<int32>
QVZoomButton::MinSize()
{
	return QVPoint<int32>(17, 12);
}


QVPoint<int32>
QVZoomButton::MaxSize()
{
	return QVPoint<int32>(17, 24);
}


void
QVZoomButton::Draw(QVRect<int32> update)
{
	QVFrame::Draw(update);
	const QVRect<int32> inner = CutFrame(Frame());
	const int32 shift = IsPressed() ? 1 : 0;
	const int32 cx = inner.left + (inner.right - inner.left + 1) / 2 + shift;
	const int32 cy = inner.top + (inner.bottom - inner.top + 1) / 2 + shift;
	SetHighPen(QV_PEN_TEXT);
	FillRect(QVRect<int32>(cx - 4, cy - 1, cx + 4, cy + 1));
	if (!fMinus)
		FillRect(QVRect<int32>(cx - 1, cy - 4, cx + 1, cy + 4));
}


// #pragma mark - QVAppDocumentWindow


QVAppDocumentWindow::QVAppDocumentWindow(QVDocument* document,
	QVRect<int32> frame, int32 viewer)
	:
	QVWindow(frame, "QVDocumentView", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, window_flags(), 0),
	QVDocumentWindow(document, frame, viewer),
	fPreparingToQuit(false),
	fSliderRight(nullptr),
	fSliderBottom(nullptr),
	fView(nullptr),
	fZoom(nullptr),
	fStatus(nullptr),
	fOverscan(nullptr),
	fMenuBar(nullptr),
	fChessBoard(true),
	fActivated(false),
	fSingleObjectItems(nullptr, 16),
	fObjectItems(nullptr, 16),
	fMultiObjectItems(nullptr, 16),
	fSelectionCount(-1),
	fDocumentsMenu(nullptr),
	fUndoMenu(nullptr),
	fRedoMenu(nullptr),
	fUndoDirty(-1),
	fRedoDirty(-1),
	fLimitsItem(nullptr),
	fLockLimitsItem(nullptr),
	fColorModeMenu(nullptr),
	fRgbItem(nullptr),
	fDitheringItem(nullptr),
	fLayerCompositeMenu(nullptr),
	fObjectCompositeMenu(nullptr),
	fObjectLockItem(nullptr),
	fLayerEffectsMenu(nullptr),
	fObjectEffectsMenu(nullptr),
	fViewModeMenu(nullptr),
	fViewMode(0)
{
	qv_color none;
	none.SetRGBA(0, 0, 0, 0);
	QVDocumentWindow::SetBackgroundColor(none);
	UpdateTitle();

	QVControl* root = new QVControl(nullptr, 0);
	root->SetOrientation(1);
	root->SetSpace(0);

	fMenuBar = new QVMenuBar(nullptr, 0);
	root->AddChild(fMenuBar, nullptr);

	fView = new QVDocumentView(this);
	QVControl* canvas = new QVControl(nullptr, 0);
	canvas->SetOrientation(1);
	canvas->SetBorder(QVRect<int32>(0, 0, 0, 0));
	canvas->SetColumns(2);
	canvas->SetSpace(0);
	QVBView* host = new QVBView(nullptr, 0);
	host->SetFrameType(QV_FRAME_NONE);
	host->SetView(fView);
	canvas->AddChild(host, nullptr);

	fSliderRight = new QVArrowSlider(nullptr, 0);
	fSliderRight->SetOrientation(1);
	fSliderRight->SetMessage('SLIR');
	fSliderRight->SetTarget(fView, nullptr);
	fSliderRight->SetFrameType(QV_FRAME_NONE);
	fSliderRight->SetBorder(QVRect<int32>(0, 0, 0, 0));
	fSliderRight->SetWeight(QVPoint<int32>(0, 100));
	canvas->AddChild(fSliderRight, nullptr);

	fSliderBottom = new QVArrowSlider(nullptr, 0);
	fSliderBottom->SetMessage('SLIB');
	fSliderBottom->SetTarget(fView, nullptr);
	fSliderBottom->SetFrameType(QV_FRAME_NONE);
	fSliderBottom->SetBorder(QVRect<int32>(0, 0, 0, 0));
	fSliderBottom->SetWeight(QVPoint<int32>(100, 0));
	canvas->AddChild(fSliderBottom, nullptr);
	for (QVArrowSlider* bar : {fSliderRight, fSliderBottom}) {
		bar->SetMinValue(-256, false);
		bar->SetMaxValue(256, false);
		bar->SetModulaValue(1.0f);
	}
	QVRectButton* corner = new QVRectButton();
	corner->SetWeight(QVPoint<int32>(0, 0));
	canvas->AddChild(corner, nullptr);
	root->AddChild(canvas, nullptr);

	QVControl* status = new QVControl(nullptr, 0);
	status->SetSpace(4);
	status->SetBorder(QVRect<int32>(2, 2, 2, 2));
	status->SetWeight(QVPoint<int32>(100, 0));
	fZoom = new QVCycle(nullptr, 0);
	for (const qv_zoom_setting& setting : zoom_settings)
		fZoom->AddLabel(setting.label);
	fZoom->SetCurrentSelection(kZoomSettingNormal);
	fZoom->SetWeight(QVPoint<int32>(0, 0));
	fZoom->SetMessage('ZOOM');
	fZoom->SetTarget(fView, nullptr);
	status->AddChild(fZoom, nullptr);
	QVZoomButton* out = new QVZoomButton(nullptr, true);
	out->SetLabel("-", false);
	out->SetFrameType(QV_FRAME_BUTTON);
	out->SetMessage('Zout');
	out->SetTarget(fView, nullptr);
	status->AddChild(out, nullptr);
	QVZoomButton* in = new QVZoomButton(nullptr, false);
	in->SetLabel("+", false);
	in->SetMessage('ZoIn');
	in->SetTarget(fView, nullptr);
	status->AddChild(in, nullptr);
	fStatus = new QVStatusText(nullptr, 0);
	fStatus->SetLabel("Ready.", false);
	status->AddChild(fStatus, nullptr);
	fOverscan = new QVCheckBox(nullptr, 0);
	fOverscan->SetLabel("Overscan", false);
	fOverscan->SetValue(true);
	BMessage overscan('over');
	overscan.AddPointer("Source", fOverscan);
	fOverscan->SetMessage(&overscan);
	fOverscan->SetTarget(fView, nullptr);
	fOverscan->SetWeight(QVPoint<int32>(0, 100));
	status->AddChild(fOverscan, nullptr);
	root->AddChild(status, nullptr);

	QVContainer* container = new QVContainer(QVRect<int32>(0, 0,
		frame.right - frame.left, frame.bottom - frame.top), "View");
	container->SetContent(root);
	AddChild(container);

	FillMainMenu(fMenuBar);
	DocumentFrameChanged();
	SetPulseRate(200000);
}


QVAppDocumentWindow::~QVAppDocumentWindow()
{
	delete fImportPanel;
	std::lock_guard<std::mutex> hold(sPlacedLock);
	QVDocumentWindow* self = this;
	sPlaced.erase(std::remove_if(sPlaced.begin(), sPlaced.end(),
		[self](const auto& placed) { return placed.first == self; }),
		sPlaced.end());
}


void
QVAppDocumentWindow::Install()
{
	QVDocumentWindow::SetMaker(&make_window);
}


QVLayerDocument*
QVAppDocumentWindow::LayerDocument() const
{
	return dynamic_cast<QVLayerDocument*>(Document());
}


BMenuBar*
QVAppDocumentWindow::MainMenu() const
{
	return fMenuBar != nullptr ? fMenuBar->MenuBar() : nullptr;
}


QVDrawBitmap*
QVAppDocumentWindow::Bitmap() const
{
	QVLayerDocument* document = LayerDocument();
	if (document == nullptr || document->ViewerLayer() == nullptr)
		return nullptr;
	return static_cast<QVDrawBitmap*>(
		document->ViewerLayer()->Bitmap(ViewID()));
}


void
QVAppDocumentWindow::UpdateTitle()
{
	QVLayerDocument* document = LayerDocument();
	char title[512];
	snprintf(title, sizeof(title), "%s : %d",
		document != nullptr && document->Name() != nullptr ? document->Name() : "",
		int(ViewID() + 1));
	SetTitle(title);
}


void
QVAppDocumentWindow::Show()
{
	QVDocumentWindow::Show();
	BWindow::Show();
}


void
QVAppDocumentWindow::Quit()
{
	BWindow::Quit();
}


bool
QVAppDocumentWindow::QuitRequested()
{
	if (!ForceClose() && qv_dispatcher != nullptr) {
		QVMessage close('vxDv');
		close.AddPointer("document", Document());
		close.AddPointer("documentwindow", static_cast<QVDocumentWindow*>(this));
		qv_dispatcher->PostMessage(&close);
	}
	return false;
}


void
QVAppDocumentWindow::WindowActivated(bool active)
{
	fActivated = active;
	if (!active) {
		if (EventManager() != nullptr)
			EventManager()->FinishObject();
		return;
	}
	if (fPreparingToQuit.load()
		|| qv_document_window.load() == static_cast<QVDocumentWindow*>(this))
		return;
	qv_document = LayerDocument();
	qv_document_window = this;
	if (qv_dispatcher == nullptr)
		return;
	QVMessage selected('dSel');
	qv_dispatcher->PostMessage(&selected);
	QVMessage count('qvsn');
	count.AddInt32("Count", EventManager() != nullptr
		? EventManager()->CountSelectedObjects() : 0);
	qv_dispatcher->PostMessage(&count);
}


void
QVAppDocumentWindow::PostMessage(QVMessage* message)
{
	if (message == nullptr)
		return;
	// The event manager's notices travel as the platform's messages, so
	// that they are handled in the window's thread. (The editor's messages
	// answer a find with true.)
	BMessage copy(message->what);
	for (const char* name : {"Count", "align", "viewid"}) {
		int32 value = 0;
		if (message->FindInt32(name, &value))
			copy.AddInt32(name, value);
	}
	void* layer = nullptr;
	if (message->FindPointer("Layer", &layer))
		copy.AddPointer("Layer", layer);
	BLooper::PostMessage(&copy);
}


void
QVAppDocumentWindow::MessageReceived(QVMessage* message)
{
	QVDocumentWindow::MessageReceived(message);
}


void
QVAppDocumentWindow::InvalidateRect(QVRect<int32> area)
{
	if (fView != nullptr)
		fView->UpdateBitmap(area);
}


double
QVAppDocumentWindow::KnobSize()
{
	return fView != nullptr ? fView->KnobSize() : 3.0;
}


void
QVAppDocumentWindow::ClearClicks()
{
	if (fView != nullptr)
		fView->ClearClicks();
}


void
QVAppDocumentWindow::BeginTrackingRect(QVPoint<int32> point)
{
	if (fView != nullptr)
		fView->DoTrackingRect(point);
}


void
QVAppDocumentWindow::PrepareToQuit(bool quitting)
{
	fPreparingToQuit = quitting;
}


void
QVAppDocumentWindow::SetBackgroundColor(qv_color color)
{
	if (!Lock())
		return;
	QVDocumentWindow::SetBackgroundColor(color);
	_RecomposeOnBoard();
	Unlock();
}


// The layers are composed on the background colour (or on nothing over the
// checker board): a change of either composes the whole canvas again.
void
QVAppDocumentWindow::_RecomposeOnBoard()
{
	QVLayerDocument* document = LayerDocument();
	QVDrawBitmap* bitmap = Bitmap();
	if (bitmap != nullptr)
		bitmap->SetBoardColor(BackgroundColor().ARGBPixel(), fChessBoard);
	if (document != nullptr && document->ViewerLayer() != nullptr) {
		QVViewerLayer* root = document->ViewerLayer();
		root->BeginInvalidate();
		root->InvalidateLayer(document->Frame(), true, nullptr);
		root->EndInvalidate();
	}
	if (fView != nullptr)
		fView->UpdateBitmap(QVRect<int32>(1, 1, -1, -1));
}


void
QVAppDocumentWindow::ShowChessBoard()
{
	if (!Lock())
		return;
	fChessBoard = true;
	_RecomposeOnBoard();
	Unlock();
}


void
QVAppDocumentWindow::HideChessBoard()
{
	if (!Lock())
		return;
	fChessBoard = false;
	_RecomposeOnBoard();
	Unlock();
}


void
QVAppDocumentWindow::DocumentFrameChanged()
{
	if (!Lock())
		return;
	if (fView != nullptr) {
		fView->UpdateScrollBars();
		fView->UpdateBitmap(QVRect<int32>(1, 1, -1, -1));
	}
	Unlock();
}
