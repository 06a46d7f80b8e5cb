// The stand-in panels, tool bar and new-document dialog.
#include "QVStandInPanels.h"

#include <cstdio>

#include "Looper.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVEnvelopManager.h"
#include "QVLabel.h"
#include "QVMessage.h"
#include "QVScreen.h"
#include "QVToolState.h"

namespace {

// Offers simple panels that record what they are sent. Messages and directly handed codes end in
// _Record, which stores them under fLock so that other threads can read copies; 'fAPL' and the
// tool bar's own selections are left out. The tool bar's buttons send kSelectTool back to the bar,
// which sets the tool in qv_toolstate. The canvas panel guards its values with a second mutex, and
// the document creator answers ShowDialog by posting a request to the dispatcher at once.
const uint32 kSelectTool = 'tSel';

std::mutex sGoneLock;
std::vector<uint32> sGone;

QVRect<int32>
panel_frame(int32 y, int32 edge, int32 width, int32 height)
{
	// With screen.right 1024 and width 200, edge 1 gives a left of 816, 8 pixels from the side.
	// Other edge values give 8.
	const QVRect<int32> screen = QVScreen().Frame();
	const int32 left = edge == 1 ? screen.right - width - 8 : 8;
	return QVRect<int32>(left, y, left + width, y + height);
}

} // namespace


QVStandInPanel::QVStandInPanel(uint32 code, const char* title, int32 y,
	int32 edge, int32 width, int32 height)
	:
	QVWindow(panel_frame(y, edge, width, height), title, B_FLOATING_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE | B_NOT_ZOOMABLE
			| B_NOT_RESIZABLE | B_NOT_MINIMIZABLE, B_CURRENT_WORKSPACE),
	fCode(code),
	fPrepared(0)
{
}


QVStandInPanel::~QVStandInPanel()
{
	// Windows end in their own threads, so panels can go at the same moment; the lock keeps the
	// shared list whole.
	std::lock_guard<std::mutex> hold(sGoneLock);
	sGone.push_back(fCode);
}


std::vector<uint32>
QVStandInPanel::GoneCodes()
{
	std::lock_guard<std::mutex> hold(sGoneLock);
	return sGone;
}


void
QVStandInPanel::ForgetGoneCodes()
{
	std::lock_guard<std::mutex> hold(sGoneLock);
	sGone.clear();
}


void
QVStandInPanel::_Record(const BMessage& message)
{
	std::lock_guard<std::mutex> hold(fLock);
	fReceived.push_back(message.what);
	fMessages.push_back(message);
}


void
QVStandInPanel::MessageReceived(BMessage* message)
{
	if (message->what != 'fAPL')
		_Record(*message);
	QVWindow::MessageReceived(message);
}


void
QVStandInPanel::MessageReceived(QVMessage* message)
{
	// Only the code is kept, so LastReceived returns a message without fields for it. Nothing is
	// passed on to QVWindow.
	if (message != nullptr)
		_Record(BMessage(message->what));
}


bool
QVStandInPanel::QuitRequested()
{
	if (!IsHidden())
		Hide();
	// Refusing keeps the window and its record alive; a direct Quit() is needed to end the panel.
	return false;
}


std::vector<uint32>
QVStandInPanel::Received() const
{
	std::lock_guard<std::mutex> hold(fLock);
	return fReceived;
}


BMessage
QVStandInPanel::LastReceived(uint32 code) const
{
	std::lock_guard<std::mutex> hold(fLock);
	// Searched from the newest back and returned as a copy, which stays valid when another message
	// arrives.
	for (auto it = fMessages.rbegin(); it != fMessages.rend(); ++it) {
		if (it->what == code)
			return *it;
	}
	return BMessage();
}


// The index ties an id to its label in kToolLabels: the fifth button, "Free Hand", sends 6, and
// the last two, "Hand" and "Zoom", send 4 and 5. Change both arrays together.
const int32 QVStandInToolBar::kToolOrder[16] = {0, 1, 2, 3, 6, 7, 8, 9, 10,
	11, 12, 13, 14, 15, 4, 5};
const char* const QVStandInToolBar::kToolLabels[16] = {"Select", "Rectangle",
	"Lasso", "Circle", "Free Hand", "Brush", "Line", "Polyline", "Bezier",
	"Text", "Rect", "Round Rect", "Ellipse", "Arc", "Hand", "Zoom"};


QVStandInToolBar::QVStandInToolBar(int32 y, int32 edge)
	:
	QVStandInPanel('vxtp', "Tools", y, edge, 180, 200)
{
	QVContainer* container = new QVContainer(
		QVRect<int32>(0, 0, 180, 200), "tools");
	QVControl* root = new QVControl(nullptr, 0);
	root->SetOrientation(1);
	root->SetBorder(QVRect<int32>(4, 4, 4, 4));
	QVControl* grid = new QVControl(nullptr, 0);
	grid->SetColumns(2);
	for (int32 i = 0; i < 16; i++) {
		QVButton* button = new QVButton(nullptr, 0);
		button->SetLabel(kToolLabels[i], false);
		BMessage message(kSelectTool);
		message.AddInt32("id", kToolOrder[i]);
		button->SetMessage(&message);
		button->SetTarget(this, nullptr);
		grid->AddChild(button, nullptr);
	}
	root->AddChild(grid, nullptr);
	container->SetContent(root);
	AddChild(container);
}


void
QVStandInToolBar::MessageReceived(BMessage* message)
{
	if (message->what == kSelectTool) {
		int32 id = 0;
		// A message without an id, or one that comes while no tool state exists, is dropped.
		if (message->FindInt32("id", &id) == B_OK && qv_toolstate != nullptr)
			qv_toolstate->SetSelectedTool(id, true);
		return;
	}
	QVStandInPanel::MessageReceived(message);
}


// Until SetFrame is called, ShownFrame returns a frame whose right and bottom lie before its left
// and top, and FrameCount is 0.
QVStandInCanvasPanel::QVStandInCanvasPanel()
	:
	QVStandInPanel('vxCp', "Canvas Properties", 200, 1),
	fTarget(nullptr),
	fFrame(1, 1, -1, -1),
	fFrames(0),
	fColors(0)
{
}


void
QVStandInCanvasPanel::SetMessage(BMessage* message)
{
	std::lock_guard<std::mutex> hold(fValues);
	if (message != nullptr)
		fRequest = *message;
}


void
QVStandInCanvasPanel::SetTarget(BHandler* target)
{
	std::lock_guard<std::mutex> hold(fValues);
	fTarget = target;
}


void
QVStandInCanvasPanel::SetFrame(QVRect<int32> frame)
{
	std::lock_guard<std::mutex> hold(fValues);
	fFrame = frame;
	// Counts calls, not changes: setting the same frame twice gives 2.
	fFrames++;
}


void
QVStandInCanvasPanel::SetColor(qv_color color)
{
	std::lock_guard<std::mutex> hold(fValues);
	fColor = color;
	fColors++;
}


QVRect<int32>
QVStandInCanvasPanel::ShownFrame() const
{
	std::lock_guard<std::mutex> hold(fValues);
	return fFrame;
}


qv_color
QVStandInCanvasPanel::ShownColor() const
{
	std::lock_guard<std::mutex> hold(fValues);
	return fColor;
}


int32
QVStandInCanvasPanel::FrameCount() const
{
	std::lock_guard<std::mutex> hold(fValues);
	return fFrames;
}


int32
QVStandInCanvasPanel::ColorCount() const
{
	std::lock_guard<std::mutex> hold(fValues);
	return fColors;
}


QVStandInTimingWindow::QVStandInTimingWindow(int32 y, int32 edge)
	:
	QVStandInPanel('vxTp', "Animation", y, edge),
	fStops(0)
{
	timing_window = this;
}


QVStandInTimingWindow::~QVStandInTimingWindow()
{
	// A newer timing window may have taken the global over, so only the window's own entry is
	// cleared.
	if (timing_window == this)
		timing_window = nullptr;
}


QVStandInDocumentCreator::QVStandInDocumentCreator(BLooper* dispatcher)
	:
	fDispatcher(dispatcher),
	fShown(0),
	fSaved(0),
	fNextNumber(1)
{
}


void
QVStandInDocumentCreator::ShowDialog(bool activate)
{
	(void)activate;
	fShown++;
	char name[64];
	// The number advances with each call, even when there is no dispatcher to ask: "Untitled 1",
	// then "Untitled 2".
	snprintf(name, sizeof(name), "Untitled %d", int(fNextNumber++));
	BMessage request('vxCd');
	request.AddInt32("width", 640);
	request.AddInt32("height", 480);
	request.AddString("name", name);
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	// The colour travels as the raw bytes of a qv_color, so the receiver has to read it with the
	// same layout.
	request.AddData("color", 'QVRC', &white, sizeof(white));
	if (fDispatcher != nullptr)
		fDispatcher->PostMessage(&request);
}


namespace {

QVPanelMaker* sPanelMaker = nullptr;

} // namespace


QVPanelMaker*
QVPanelMaker::Current()
{
	return sPanelMaker;
}


void
QVPanelMaker::SetCurrent(QVPanelMaker* maker)
{
	sPanelMaker = maker;
}
