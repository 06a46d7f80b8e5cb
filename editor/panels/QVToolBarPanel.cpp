// The tool bar panel, its tool buttons and its logo.
#include "QVToolBarPanel.h"

#include <chrono>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Message.h"
#include "QVAlert.h"
#include "QVBusyView.h"
#include "QVEventManager.h"
#include "QVMessage.h"
#include "QVPanelCompose.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "Screen.h"
#include "QVToolContainer.h"
#include "QVToolState.h"
#include "QVVellumix.h"
#include "VellumixGlobals.h"

namespace {

const int32 kIconSide = 23;

// Messages the tool bar posts itself to start and stop its busy band.
const uint32 kBusyStart = 'tbBS';
const uint32 kBusyStop = 'tbBO';

BBitmap*
icon_bitmap()
{
	// Both edges of a BRect are included, so 0 to 22 makes 23 pixels.
	return new BBitmap(BRect(0, 0, kIconSide - 1, kIconSide - 1), B_RGB32);
}

} // namespace


// Each state has an icon as supplied and a display bitmap, which is that icon laid over the
// parent's background. Draw uses the display bitmaps only, so they must be composed by RenderSetup
// before the button is drawn. The larger pair stays null until SetLargerBitmaps is given drawings.
QVToolBarItem::QVToolBarItem()
	:
	QVControl(nullptr, 0),
	fValue(false),
	fNormalIcon(icon_bitmap()),
	fSelectedIcon(icon_bitmap()),
	fNormalDisplay(icon_bitmap()),
	fSelectedDisplay(icon_bitmap()),
	fNormalLarger(nullptr),
	fSelectedLarger(nullptr),
	fInspector(nullptr),
	fInside(false),
	fPressed(false),
	fMode(false),
	fIndex(0),
	fOwner(nullptr)
{
	SetFrameType(QV_FRAME_NONE);
	SetBorder(QVRect<int32>(0, 0, 0, 0));
}


QVToolBarItem::~QVToolBarItem()
{
	delete fNormalIcon;
	delete fSelectedIcon;
	delete fNormalDisplay;
	delete fSelectedDisplay;
	delete fNormalLarger;
	delete fSelectedLarger;
}


BWindow*
QVToolBarItem::CreateInspector()
{
	// With no inspector, Init leaves fInspector null, and the click and value code skips it.
	return nullptr;
}


void
QVToolBarItem::MessageReceived(BMessage* message)
{
	(void)message;
}


void
QVToolBarItem::RenderSetup(bool refresh)
{
	(void)refresh;
	// Composing reads the parent's background, so it is done here and not in the constructor,
	// where the button has no parent yet.
	Init();
	UpdateNormBitmap();
	UpdateSeleBitmap();
}


void
QVToolBarItem::Init()
{
	// RenderSetup can come more than once; this keeps a second inspector window from being made.
	if (fInspector != nullptr)
		return;
	fInspector = CreateInspector();
	if (fInspector != nullptr)
		fInspector->Run();
}


void
QVToolBarItem::SetNormBitmap(const uint32* strip, uint32 offset,
	uint32 stride)
{
	// Only the source icon changes. The display keeps its old picture until UpdateNormBitmap
	// composes it again.
	qv_panel_copy_pixels(fNormalIcon, strip, kIconSide, kIconSide, offset,
		stride);
}


void
QVToolBarItem::SetSeleBitmap(const uint32* strip, uint32 offset,
	uint32 stride)
{
	qv_panel_copy_pixels(fSelectedIcon, strip, kIconSide, kIconSide, offset,
		stride);
}


// Replaces both larger drawings, or drops both when either is null or the scale is 1 or less. At
// scale 2 the side is 46 pixels and the bounds run from 0 to 45.
void
QVToolBarItem::SetLargerBitmaps(const uint32* normal, const uint32* selected,
	int32 scale)
{
	delete fNormalLarger;
	delete fSelectedLarger;
	fNormalLarger = fSelectedLarger = nullptr;
	if (normal == nullptr || selected == nullptr || scale <= 1)
		return;
	const int32 side = kIconSide * scale;
	const BRect bounds(0, 0, side - 1, side - 1);
	fNormalLarger = new BBitmap(bounds, B_RGB32);
	fSelectedLarger = new BBitmap(bounds, B_RGB32);
	qv_panel_copy_pixels(fNormalLarger, normal, side, side, 0, uint32(side));
	qv_panel_copy_pixels(fSelectedLarger, selected, side, side, 0, uint32(side));
}


void
QVToolBarItem::PrepareBitmapWithBackground(BBitmap* bitmap)
{
	qv_panel_fill(bitmap, qv_panel_parent_background(this));
}


// The background is filled in first because the display bitmap is drawn as it stands. A larger
// drawing gets the same treatment at its own size and is then attached to the display as its
// larger picture.
void
QVToolBarItem::_Compose(BBitmap* display, const BBitmap* icon,
	const BBitmap* larger)
{
	if (display == nullptr || icon == nullptr)
		return;
	PrepareBitmapWithBackground(display);
	qv_panel_blend(display, icon, false, 255);
	if (larger == nullptr)
		return;
	BBitmap composed(larger->Bounds(), B_RGB32);
	PrepareBitmapWithBackground(&composed);
	qv_panel_blend(&composed, larger, false, 255);
	display->SetLargerPicture(&composed);
}


void
QVToolBarItem::UpdateNormBitmap()
{
	_Compose(fNormalDisplay, fNormalIcon, fNormalLarger);
}


void
QVToolBarItem::UpdateSeleBitmap()
{
	_Compose(fSelectedDisplay, fSelectedIcon, fSelectedLarger);
}


void
QVToolBarItem::Draw(QVRect<int32> update)
{
	(void)update;
	const QVRect<int32> inner = CutFrame(Frame());
	// The selected picture also serves as the hover picture: it shows while the pointer is inside,
	// chosen or not.
	DrawBitmap(fInside || fValue ? fSelectedDisplay : fNormalDisplay,
		QVPoint<int32>(inner.left, inner.top));
	Sync();
}


void
QVToolBarItem::FocusChanged(bool focused)
{
	(void)focused;
}


bool
QVToolBarItem::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)point;
	(void)buttons;
	(void)clicks;
	fPressed = true;
	// Keeps bits 4 to 11 of the frame state and sets the low four to 1: 0x125 becomes 0x121.
	SetFrameState((FrameState() & 0xff0) | 1);
	// Each press toggles the inspector, even on a button already chosen. The inspector is a window
	// with a thread of its own, so it is touched only under its lock.
	if (fInspector != nullptr && fInspector->Lock()) {
		if (fInspector->IsHidden())
			fInspector->Show();
		else
			fInspector->Hide();
		fInspector->Unlock();
	}
	RedrawSelf();
	return true;
}


// The choice is made on release and only inside the button, edges included, so dragging off before
// letting go cancels it. A button already chosen is redrawn but sends nothing again.
void
QVToolBarItem::MouseUp(QVPoint<int32> point)
{
	if (!fPressed)
		return;
	fPressed = false;
	const QVRect<int32> frame = Frame();
	if (!fValue && point.x >= frame.left && point.x <= frame.right
		&& point.y >= frame.top && point.y <= frame.bottom) {
		// The value is set before the message goes out, so the 'TOOL' handler finds this button
		// already on and has only the others to clear.
		SetValue(true);
		Invoke(nullptr);
	} else {
		RedrawSelf();
	}
}


bool
QVToolBarItem::MouseMoved(QVPoint<int32> point, int32 transit,
	const BMessage* drag)
{
	const bool handled = QVControl::MouseMoved(point, transit, drag);
	// Transit 0 is entering and 2 is leaving. fPressed survives leaving, so coming back with the
	// button still held shows the pressed frame again.
	if (transit == 0) {
		fInside = true;
		if (fPressed)
			SetFrameState((FrameState() & 0xff0) | 1);
		RedrawSelf();
	} else if (transit == 2) {
		fInside = false;
		// A chosen button keeps its pressed frame when the pointer leaves.
		if (!fValue)
			SetFrameState(FrameState() & 0xff0);
		RedrawSelf();
	}
	return handled;
}


const char*
QVToolBarItem::GadgetType()
{
	return "Custom";
}


void
QVToolBarItem::FrameModified(QVRect<int32> frame, bool refresh)
{
	(void)frame;
	(void)refresh;
}


QVPoint<int32>
QVToolBarItem::MinSize()
{
	// The same size as in MaxSize, so layout cannot stretch the button away from its 23 pixel
	// icons.
	return QVPoint<int32>(kIconSide, kIconSide);
}


QVPoint<int32>
QVToolBarItem::MaxSize()
{
	return QVPoint<int32>(kIconSide, kIconSide);
}


void
QVToolBarItem::FillDataMessage(BMessage* message)
{
	QVControl::FillDataMessage(message);
	// This is a data field named "what", apart from the message's own code. The 'TOOL' handler
	// reads it to tell which button was clicked.
	if (message != nullptr)
		message->AddInt32("what", fIndex);
}


// Sets the look and state without sending a message, so the panel can call it while handling one
// without starting a new round.
void
QVToolBarItem::SetValue(bool value)
{
	// The inspector is hidden before fMode is tested, so a button whose value is held by fMode
	// still closes its window when cleared.
	if (!value && fInspector != nullptr && fInspector->Lock()) {
		if (!fInspector->IsHidden())
			fInspector->Hide();
		fInspector->Unlock();
	}
	if (fMode)
		return;
	fValue = value;
	SetFrameState(value ? (FrameState() & 0xff0) | 1 : FrameState() & 0xff0);
	// CreateToolBar sets the value before it adds the button to the grid; without a container
	// there is nothing to redraw.
	if (Container() != nullptr)
		RedrawSelf();
}


// Takes over the logo bitmap and frees it in the destructor. A null logo is accepted: fComposed is
// then null as well, and Draw and FrameModified do nothing with it.
QVToolBarLogo::QVToolBarLogo(BBitmap* logo)
	:
	QVControl(nullptr, 0),
	fComposed(logo != nullptr ? new BBitmap(logo->Bounds(), B_RGB32) : nullptr),
	fLogo(logo)
{
}


QVToolBarLogo::~QVToolBarLogo()
{
	delete fComposed;
	delete fLogo;
}


void
QVToolBarLogo::Draw(QVRect<int32> update)
{
	(void)update;
	if (fComposed != nullptr)
		DrawBitmap(fComposed, Frame());
}


bool
QVToolBarLogo::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)point;
	(void)buttons;
	// A double click posts the standard about request to the dispatcher; other clicks are taken
	// without effect.
	if (clicks == 2 && qv_dispatcher != nullptr) {
		QVMessage about('_ABR');
		qv_dispatcher->PostMessage(&about);
	}
	return true;
}


const char*
QVToolBarLogo::GadgetType()
{
	return "Custom";
}


void
QVToolBarLogo::FrameModified(QVRect<int32> frame, bool refresh)
{
	QVControl::FrameModified(frame, refresh);
	if (fComposed == nullptr)
		return;
	// The composed picture is built here and not in Draw, so it has to be made anew when the frame
	// changes. The fill comes first, as the logo is blended over it.
	qv_panel_fill(fComposed, qv_panel_parent_background(this));
	qv_panel_blend(fComposed, fLogo, false, 0);
}


QVPoint<int32>
QVToolBarLogo::MinSize()
{
	return QVPoint<int32>(49, 11);
}


QVPoint<int32>
QVToolBarLogo::MaxSize()
{
	return QVPoint<int32>(49, 11);
}


const char* const QVToolBarPanel::kLogoPath = "lib/Vellumix_Logo.tga";


QVToolBarPanel::QVToolBarPanel(int32 offset, qv_panel_position edge)
	:
	QVGenericPanel(offset, edge, "", B_FLOATING_APP_WINDOW_FEEL, false, false,
		true, 255, true),
	fItems(nullptr, 16),
	fRunning(true),
	fPoller(-1),
	fBusy(nullptr),
	fLogo(nullptr)
{
	// The content comes first and the thread last, so that polling starts on a window that is
	// already built, placed and shown.
	SetContentControl(CreateToolBar());
	// Bordered, as the tool bar draws its thin edge; like the borderless
	// look it gets no frame from the window manager.
	SetLook(B_BORDERED_WINDOW_LOOK);
	PanelLoadSettings("Toolbar");
	Show();
	// A spawned thread is suspended until it is resumed. A negative id means it could not be made:
	// the panel then works without the modifier keys, and QuitRequested has nothing to wait for.
	fPoller = spawn_thread(&QVToolBarPanel::StartModifiersPool,
		"Modifiers pooling", 10, this);
	if (fPoller >= 0)
		resume_thread(fPoller);
}


QVToolBarPanel::~QVToolBarPanel()
{
	PanelSaveSettings("Toolbar");
	fItems.MakeEmpty();
}


// Ends the poller before the window goes, since that thread uses this object. The order is flag,
// wake, wait.
bool
QVToolBarPanel::QuitRequested()
{
	{
		// The flag changes under the lock the poller holds while testing it. Otherwise the wake
		// could fall between its test and its sleep, and the quit would wait out the rest of the
		// 200 ms.
		std::lock_guard<std::mutex> guard(fWakeLock);
		fRunning.store(false);
	}
	fWake.notify_all();
	// The poller never takes this window's lock: it posts its requests, so
	// waiting for it here cannot deadlock.
	if (fPoller >= 0) {
		status_t result = B_OK;
		wait_for_thread(fPoller, &result);
		// With the id cleared, a second quit request does not wait for a thread that has ended.
		fPoller = -1;
	}
	return true;
}


// Builds the logo, the two-column grid of tool buttons and the busy band, in that order, and
// returns their common parent for the constructor to install.
QVControl*
QVToolBarPanel::CreateToolBar()
{
	QVControl* content = new QVControl(nullptr, 0);
	content->SetOrientation(1);
	content->SetBorder(QVRect<int32>(0, 0, 0, 0));
	content->SetSpace(0);

	const std::string path = QVVellumix::DataFolder() + "/" + kLogoPath;
	QVRaster* raster = nullptr;
	{
		// The raster is detached so that it outlives the file object, which ends with this block.
		// It is then ours to delete.
		QVRasterFile file(path.c_str(), false);
		raster = file.DetachRaster();
	}
	BBitmap* logo = nullptr;
	if (raster == nullptr) {
		(new QVAlert("Vellumix Error :\nThe following file is missing or "
			"cannot be loaded :\nVellumix_Logo.tga\nPlease restore this file "
			"in the lib directory or reinstall Vellumix.", "Exit", nullptr,
			nullptr, nullptr, nullptr))->Go();
		// A missing logo is a failed start: the status says so.
		QVVellumix::Exit(1);
	} else {
		const QVRect<int32> frame = raster->Frame();
		// Frame edges are inclusive on both sides: a frame from 0 to 48 gives a BRect right edge
		// of 48, 49 pixels across and 196 bytes to copy per row.
		logo = new BBitmap(BRect(0, 0, frame.right - frame.left,
			frame.bottom - frame.top), B_RGB32);
		const int32 rows = frame.bottom - frame.top + 1;
		const int32 width = (frame.right - frame.left + 1) * 4;
		// Copied row by row because the two bitmaps may pad their rows differently.
		for (int32 y = 0; y < rows; y++) {
			memcpy(static_cast<uint8*>(logo->Bits()) + y * logo->BytesPerRow(),
				static_cast<uint8*>(raster->Bits()) + y * raster->BytesPerRow(),
				width);
		}
		delete raster;
	}
	fLogo = new QVToolBarLogo(logo);
	content->AddChild(fLogo, nullptr);

	QVControl* grid = new QVControl(nullptr, 0);
	grid->SetSpace(1);
	grid->SetOrientation(1);
	grid->SetColumns(2);
	grid->SetBorder(QVRect<int32>(1, 1, 1, 1));
	grid->SetBackgroundColor(0, 0, 0, 255);
	content->AddChild(grid, nullptr);

	QVToolState* tools = qv_toolstate;
	if (tools != nullptr) {
		for (int32 g = 0; g < tools->BehaviorCount(); g++) {
			for (int32 i = 0; i < tools->ToolCountForBehavior(g); i++) {
				QVToolBarItem* item = new QVToolBarItem();
				item->SetNormBitmap(static_cast<const uint32*>(
					tools->IconFor(g, i, false)), 0, kIconSide);
				item->SetSeleBitmap(static_cast<const uint32*>(
					tools->IconFor(g, i, true)), 0, kIconSide);
				// Their drawings for a high-density screen, at its scale.
				if (tools->LargerIconScale() == BScreen().Scale()) {
					item->SetLargerBitmaps(static_cast<const uint32*>(
						tools->LargerIcon(tools->IconFor(g, i, false), false)),
						static_cast<const uint32*>(
						tools->LargerIcon(tools->IconFor(g, i, true), true)),
						tools->LargerIconScale());
				}
				const int32 id = tools->ToolIDFor(g, i);
				if (QVToolContainer* container = tools->FindTool(id))
					item->SetBubbleHelp(container->GetType());
				// The message carries the tool's id, which SetValueItem later reads back to match
				// buttons to tools.
				BMessage message('TOOL');
				message.AddInt32("id", id);
				item->SetMessage(&message);
				item->SetTarget(this, nullptr);
				// The first tool of the first behavior starts out chosen, and it alone.
				item->SetValue(g == 0 && i == 0);
				grid->AddChild(item, nullptr);
				AddToolBarItem(item);
			}
		}
	}

	fBusy = new QVBusyView(nullptr, 0);
	content->AddChild(fBusy, nullptr);
	return content;
}


void
QVToolBarPanel::AddToolBarItem(QVToolBarItem* item)
{
	// The count is taken before the button is added, so its number equals its position in fItems.
	// Numbering runs on across behaviors: after three tools in the first, the second begins at 3.
	item->SetToolBarItemID(fItems.CountItems());
	item->SetToolBarItemParent(this);
	fItems.AddItem(item);
}


// Marks the button of a tool chosen elsewhere, and does not select the tool itself. An id that
// matches no button leaves them all cleared. Buttons already in the right state are not touched,
// which spares their redraw.
void
QVToolBarPanel::SetValueItem(int32 id)
{
	for (int32 i = 0; i < fItems.CountItems(); i++) {
		QVToolBarItem* item = fItems.ItemAt(i);
		int32 itemID = -1;
		if (item->Message() != nullptr)
			item->Message()->FindInt32("id", &itemID);
		if (itemID == id && !item->Value())
			item->SetValue(true);
		else if (itemID != id && item->Value())
			item->SetValue(false);
	}
}


// The documents start and stop the busy band while they hold their layer
// tree, which the tool bar's own thread takes when a tool is chosen: the band
// is run from the tool bar's thread, never by locking it from theirs.
void
QVToolBarPanel::Start()
{
	PostMessage(uint32(kBusyStart));
}


void
QVToolBarPanel::Stop()
{
	PostMessage(uint32(kBusyStop));
}


void
QVToolBarPanel::MessageReceived(BMessage* message)
{
	QVToolState* tools = qv_toolstate;
	bool update = true;
	// A message without the field counts as asking for the inspector update.
	if (message->FindBool("UpdateInspector", &update) != B_OK)
		update = true;
	switch (message->what) {
		case kBusyStart:
			if (fBusy != nullptr)
				fBusy->Start();
			return;
		case kBusyStop:
			if (fBusy != nullptr)
				fBusy->Stop();
			return;
		case 'TOOL':
		{
			int32 id = 0;
			// The tool is selected first, then the active document window finishes the object in
			// progress, and last the buttons are brought in line.
			if (message->FindInt32("id", &id) == B_OK && tools != nullptr)
				tools->SetSelectedTool(id, true);
			QVDocumentWindow* window = qv_document_window.load();
			if (window != nullptr && window->EventManager() != nullptr)
				window->EventManager()->FinishObject();
			// Buttons are matched by index here, not by tool id. If the field is missing, -1
			// matches none of the numbers given by AddToolBarItem and every button is cleared.
			int32 index = -1;
			message->FindInt32("what", &index);
			for (int32 i = 0; i < fItems.CountItems(); i++) {
				QVToolBarItem* item = fItems.ItemAt(i);
				if (item->Index() == index && !item->Value())
					item->SetValue(true);
				else if (item->Index() != index && item->Value())
					item->SetValue(false);
			}
			return;
		}
		case 'qvss':
		case 'qvsh':
		{
			if (tools == nullptr)
				return;
			// These two choose the first tool of the selection or the view behavior.
			const int32 id = tools->ToolIDFor(
				message->what == 'qvss' ? QV_BEHAVIOR_SELECTION
					: QV_BEHAVIOR_VIEW, 0);
			tools->SetSelectedTool(id, update);
			SetValueItem(id);
			return;
		}
		case 'qvst':
		{
			int32 id = 0;
			if (tools == nullptr || message->FindInt32("Id", &id) != B_OK)
				return;
			tools->SetSelectedTool(id, update);
			SetValueItem(id);
			return;
		}
		case 'qvsb':
			if (tools == nullptr)
				return;
			// The tool state knows which tool came before, so the button to mark is asked for
			// after the switch.
			tools->SetPreviousSelectedTool(update);
			SetValueItem(tools->ToolSelected());
			return;
	}
	QVGenericPanel::MessageReceived(message);
}


// One step of the temporary tool switch, called by _Poll. The caller keeps active, true while a
// held key has changed something, and mask, the key that did it. With a drawing tool, pressing
// left Control posts 'qvss' and sets both; further polls do nothing while it is down; its release
// posts 'qvsb' and brings the earlier tool back.
void
QVToolBarPanel::PollModifiers(bool& active, uint32& mask)
{
	QVToolState* tools = qv_toolstate;
	// While swapping is not allowed the state stays as it is, so a key released meanwhile is
	// noticed at the first poll after it is allowed again.
	if (tools == nullptr || !tools->IsSwapAuthorized())
		return;
	const uint32 keys = modifiers();
	const bool zoomTool = tools->ToolSelected() == QV_TOOL_ZOOM;
	if (active) {
		// Only the key that began the switch is looked at, so pressing Command or Option later
		// does not end it.
		if ((keys & mask) != 0)
			return;
		// Shift on the zoom tool only turned the zoom direction, so undoing it needs no change of
		// tool.
		if (mask == B_SHIFT_KEY && zoomTool) {
			active = false;
			tools->zoomIn.store(true);
			tools->ResetCursor();
		} else {
			// Posted, not handed over under the window's lock: the quit
			// waits for this thread while it holds that lock.
			PostMessage('qvsb');
			active = false;
			tools->ResetCursor();
		}
	}
	// Tested again in the same call, as active may just have been cleared: a second key already
	// held can take over without waiting for the next poll.
	if (!active && (keys & B_SHIFT_KEY) != 0) {
		if (zoomTool) {
			active = true;
			mask = B_SHIFT_KEY;
			tools->zoomIn.store(false);
			tools->ResetCursor();
		}
	} else if (!active && (keys & B_LEFT_CONTROL_KEY) != 0
		&& (keys & (B_LEFT_COMMAND_KEY | B_LEFT_OPTION_KEY)) == 0) {
		// With a selection tool already in use there is nothing to switch to, and active stays
		// false so that no 'qvsb' follows the release.
		if (tools->ToolBehavior() != QV_BEHAVIOR_SELECTION) {
			BMessage select('qvss');
			// The switch lasts only while the key is held, so the message asks for no inspector
			// update.
			select.AddBool("UpdateInspector", false);
			PostMessage(&select);
			active = true;
			mask = B_LEFT_CONTROL_KEY;
			tools->ResetCursor();
		}
	}
}


void
QVToolBarPanel::_Poll()
{
	// Kept as locals because only this thread reads or writes them.
	bool active = false;
	uint32 mask = 0;
	std::unique_lock<std::mutex> guard(fWakeLock);
	while (fRunning.load()) {
		// The lock is given up during the poll, so QuitRequested can set its flag without waiting
		// for it.
		guard.unlock();
		PollModifiers(active, mask);
		guard.lock();
		// Sleeps up to 200 ms between polls, but wakes at once on a quit. The condition also
		// covers a quit that came during the poll, before the wait began.
		fWake.wait_for(guard, std::chrono::milliseconds(200),
			[this] { return !fRunning.load(); });
	}
}


int32
QVToolBarPanel::StartModifiersPool(void* toolBar)
{
	// Returns only when _Poll has seen fRunning false, which is what QuitRequested waits for.
	static_cast<QVToolBarPanel*>(toolBar)->_Poll();
	return 0;
}
