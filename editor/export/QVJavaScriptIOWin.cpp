/*
 * Builds the window, fills its event and frame lists and carries out the export, driven by
 * messages. CreateInterface makes the gadgets and has _RenderFrames fill the frame picker; after
 * that MessageReceived offers each message to the options view before handling its own. _TieEvent
 * stores a frame number in the selected event, and GenerateOutput turns those numbers back into
 * rasters for the writer. The rasters stay with the frame items until QuitRequested deletes them,
 * so output has to be written before the window closes. The handler's folder, file name and
 * parameters carry the choices over to the next export.
 */
#include "QVJavaScriptIOWin.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "AppDefs.h"
#include "Entry.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "Path.h"
#include "QVAlert.h"
#include "QVBalance.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVExportGadgets.h"
#include "QVDocument.h"
#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVGifIO.h"
#include "QVJavaScriptIO.h"
#include "QVLayerDocument.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVPreferences.h"
#include "QVProgressBar.h"
#include "QVRaster.h"
#include "QVRasterIOView.h"
#include "QVRollOverOutput.h"
#include "QVStatusText.h"
#include "QVTabGroup.h"

namespace {

// The window's own messages: the Save button, the save panel's answer and a pick in the frame
// list.
const uint32 kSaveAs = 1;
const uint32 kSaved = 2;
const uint32 kTie = 3;

QVLayerDocument*
layer_document(QVDocument* doc)
{
	// The cast gives null both for a null document and for one of another class, so callers need a
	// single test.
	return dynamic_cast<QVLayerDocument*>(doc);
}


QVListColumn*
column(const char* label, int32 width)
{
	QVListColumn* made = new QVListColumn();
	made->SetLabel(label);
	made->SetWidth(width);
	return made;
}

}	// namespace


QVEventListItem::QVEventListItem(bool isDefault, const char* name,
	int32 number)
	:
	fDefault(isDefault),
	fName(name != nullptr ? name : ""),
	fNumber(number)
{
}


QVEventListItem::~QVEventListItem()
{
}


void
QVEventListItem::DrawItem(QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags)
{
	DrawBackground(target, cell, origin, flags);
	target->SetHighPen(QV_PEN_TEXT);
	const char* label = column != nullptr ? column->Label() : nullptr;
	char text[64];
	const char* shown = fName.c_str();
	// The column's label chooses the text: under "Frames" the tied number is shown, under any
	// other label the event's name.
	if (label != nullptr && strcmp(label, "Frames") == 0) {
		// Number 0 marks an event with no frame tied to it; GenerateOutput skips such events.
		if (fNumber != 0)
			snprintf(text, sizeof(text), "Frame %d", int(fNumber));
		else
			snprintf(text, sizeof(text), "<no frame defined>");
		shown = text;
	}
	target->DrawString(shown, QVPoint<int32>(cell.left + 5, cell.top + 10 + 4),
		nullptr, -1, 0, true);
}


QVImageListItem::QVImageListItem(QVRaster* raster, int32 number)
	:
	fRaster(raster),
	fNumber(number)
{
	const QVRect<int32> bounds = raster != nullptr ? raster->Bounds()
		: QVRect<int32>(0, 0, 0, 0);
	fThumbnail = QVRollOverOutput::ThumbnailRect(bounds.right - bounds.left,
		bounds.bottom - bounds.top);
	// The row grows with the picture: a thumbnail spanning 80 gives a height of 105. The extra
	// room takes the caption, which is drawn above the thumbnail.
	SetHeight(fThumbnail.bottom - fThumbnail.top + 25);
}


void
QVImageListItem::DrawItem(QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags)
{
	(void)column;
	DrawBackground(target, cell, origin, flags);
	// Selection swaps the light and dark pens of the top and bottom lines, so a raised row turns
	// into a sunken one.
	target->SetHighPen(IsSelected() ? QV_PEN_DARK : QV_PEN_SHINE);
	target->StrokeLine(QVPoint<int32>(cell.left, cell.top),
		QVPoint<int32>(cell.right, cell.top));
	target->SetHighPen(IsSelected() ? QV_PEN_SHINE : QV_PEN_DARK);
	target->StrokeLine(QVPoint<int32>(cell.left, cell.bottom),
		QVPoint<int32>(cell.right, cell.bottom));
	// fThumbnail is relative to the row, so it is moved to the cell's corner before drawing.
	QVRect<int32> place(cell.left + fThumbnail.left, cell.top + fThumbnail.top,
		cell.left + fThumbnail.right, cell.top + fThumbnail.bottom);
	target->SetHighPen(QV_PEN_TEXT);
	if (fRaster == nullptr) {
		target->DrawString("?!?", QVPoint<int32>(place.left, place.top - 5),
			nullptr, -1, 0, true);
		return;
	}
	target->DrawRaster(fRaster, place);
	target->SetHighColor(0, 0, 0, 255);
	// The outline lies one pixel outside the picture on each side and so covers none of it.
	target->StrokeRect(QVRect<int32>(place.left - 1, place.top - 1,
		place.right + 1, place.bottom + 1));
	char text[32];
	snprintf(text, sizeof(text), "Frame %d", int(fNumber));
	target->SetHighPen(QV_PEN_TEXT);
	target->DrawString(text, QVPoint<int32>(place.left, place.top - 5), nullptr,
		-1, 0, true);
}


QVJavaScriptIOWin::QVJavaScriptIOWin(QVJavaScriptIO* handler, const char* path,
	QVDocument* doc, int32 viewer, QVMessage* params)
	:
	QVWindow(QVRect<int32>(150, 150, 750, 600), "JavaScript Export",
		B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0x40, B_CURRENT_WORKSPACE),
	fHandler(handler),
	fGif(new QVSimpleGifIO()),
	fParams(params),
	fDocument(doc),
	fViewer(viewer),
	fPath(path != nullptr ? path : "")
{
	if (params != nullptr)
		*fGif->DefaultParams() = *params;
	// The destructor takes the window off the document's list again.
	if (QVLayerDocument* owner = layer_document(doc))
		owner->AddDependentWindow(this);
}


QVJavaScriptIOWin::~QVJavaScriptIOWin()
{
	// The list views do not own their columns.
	for (QVListView* list : { fEvents, fFrames }) {
		// The lists are null when CreateInterface gave up before building them.
		if (list == nullptr || !Lock())
			continue;
		// Removing a column shortens the list, so the loop takes position 0 until none is left.
		while (list->CountColumns() > 0) {
			QVListColumn* made = list->ColumnAt(0);
			list->RemoveColumn(made);
			delete made;
		}
		Unlock();
	}
	delete fSavePanel;
	delete fGif;
	delete fParams;
	if (QVLayerDocument* owner = layer_document(fDocument))
		owner->RemoveDependentWindow(this);
}


QVRasterIO*
QVJavaScriptIOWin::GetGuiInfo() const
{
	// Null until CreateInterface has made the options view, and again if that view could not be
	// built.
	return fView != nullptr ? fView->GetGuiInfo() : nullptr;
}


// Builds, shows and fills the window. It answers false with nothing shown when the document,
// viewer or handler is missing or the options view fails, and false after Show when the window
// cannot be locked.
bool
QVJavaScriptIOWin::CreateInterface(int32 flags)
{
	if (fGif == nullptr || fDocument == nullptr || fViewer < 0
		|| fHandler == nullptr)
		return false;
	fFlags = flags;
	if (fPath.empty()) {
		const bool remembered = fHandler->LastFolder().length > 0
			|| fHandler->LastFileName().length > 0;
		fPath = QVExportGadgets::StartPath(fHandler, ".html");
		// A remembered name may have no extension: "/home/page" becomes "/home/page.html", while
		// "/home/page.htm" stays as it is.
		if (remembered)
			fPath = QVRasterIOView::WithExtension(fPath, ".html");
	}

	// The options page remembers the place of the last roll-over export.
	*fGif->DefaultParams() = *fHandler->DefaultParams();
	fGif->LastFolder().use(fHandler->LastFolder().data);
	fGif->LastFileName().use(fHandler->LastFileName().data);
	// The false withholds the view's "Generate HTML" box, since this window writes its own page.
	// The window passes itself as the progress display.
	fView = new QVRasterIOView(fGif, nullptr, fPath.c_str(), fDocument, fViewer,
		fParams, false, this);
	if (!fView->CreateInterface(flags)) {
		// The view has no parent yet, so it is deleted by hand. Clearing the pointer keeps
		// GetGuiInfo and MessageReceived from using it.
		delete fView;
		fView = nullptr;
		return false;
	}

	QVControl* outer = new QVControl(nullptr, 0);
	outer->SetOrientation(1);
	outer->SetSpace(4);
	outer->SetBorder(QVRect<int32>(6, 6, 6, 6));
	QVTabGroup* tabs = new QVTabGroup(nullptr, 0);
	QVControl* events = new QVControl(nullptr, 0);
	events->SetLabel("JavaScript Parameters", false);
	fEvents = new QVListView(nullptr, 0);
	fEvents->SetUserMinSize(QVPoint<int32>(250, 200));
	fEvents->HideHideButton(true, false);
	fEvents->AddColumn(column("Events", 120), -1);
	fEvents->AddColumn(column("Frames", 120), -1);
	events->AddChild(fEvents, nullptr);
	events->AddChild(new QVBalance(nullptr, 0), nullptr);
	fFrames = new QVListView(nullptr, 0);
	fFrames->SetUserMinSize(QVPoint<int32>(150, 200));
	fFrames->HideHideButton(true, false);
	fFrames->AddColumn(column("Frame picker", 0), -1);
	// A pick in this list arrives as kTie and ties the frame to the event selected in the other
	// list.
	fFrames->SetMessage(kTie);
	fFrames->SetTarget(this, nullptr);
	events->AddChild(fFrames, nullptr);
	tabs->AddChild(events, nullptr);

	QVControl* options = new QVControl(nullptr, 0);
	options->SetLabel("GIF Parameters", false);
	QVControl* column = new QVControl(nullptr, 0);
	column->SetOrientation(1);
	fView->SetWeight(QVPoint<int32>(0, 0));
	column->AddChild(fView, nullptr);
	column->AddChild(new QVControl(nullptr, 0), nullptr);
	options->AddChild(column, nullptr);
	options->AddChild(new QVControl(nullptr, 0), nullptr);
	tabs->AddChild(options, nullptr);
	outer->AddChild(tabs, nullptr);

	QVControl* bottom = new QVControl(nullptr, 0);
	bottom->SetOrientation(1);
	bottom->SetSpace(4);
	fProgressBar = new QVProgressBar(nullptr, 0);
	// The bar stays hidden until StartProgress brings it up.
	fProgressBar->Hide(true);
	bottom->AddChild(fProgressBar, nullptr);
	QVControl* statusRow = new QVControl(nullptr, 0);
	fStatus = new QVStatusText(nullptr, 0);
	fStatus->SetLabel("", false);
	statusRow->AddChild(fStatus, nullptr);
	statusRow->AddChild(new QVControl(nullptr, 0), nullptr);
	bottom->AddChild(statusRow, nullptr);
	QVControl* buttons = new QVControl(nullptr, 0);
	buttons->SetSpace(4);
	buttons->AddChild(new QVControl(nullptr, 0), nullptr);
	QVButton* cancel = new QVButton(nullptr, 0);
	cancel->SetLabel("Cancel", false);
	// Cancelling takes the same way out as closing the window, through QuitRequested, which frees
	// the frame rasters.
	cancel->SetMessage(B_QUIT_REQUESTED);
	cancel->SetTarget(this, nullptr);
	buttons->AddChild(cancel, nullptr);
	fSave = new QVButton(nullptr, 0);
	fSave->SetLabel("Save As\xE2\x80\xA6", false);
	fSave->SetMessage(kSaveAs);
	fSave->SetTarget(this, nullptr);
	fSave->MakeDefault(true);
	buttons->AddChild(fSave, nullptr);
	bottom->AddChild(buttons, nullptr);
	outer->AddChild(bottom, nullptr);

	QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 320, 200),
		"Vellumix -- Gif Export");
	container->SetContent(outer);
	AddChild(container);
	QVExportGadgets::CenterOnScreen(this);
	Show();

	// The window is already showing, so the rest of the setup changes its gadgets under the lock.
	if (!Lock())
		return false;
	fView->SettingChanged(false);
	if (fView->Has24to8View())
		fView->Update24to8(1);
	if (fView->LiveUpdateSize())
		fView->UpdateSize();
	QVEnvelopManager* envelopes = fDocument->EnvelopManager();
	const int32 count = envelopes != nullptr ? envelopes->MaxFrame() : 1;
	// The starting ties are frame 1 for leaving, 2 for entering and 3 for a click, or 0 where the
	// document has too few frames. With two frames the click starts untied. The first item is the
	// default event.
	fEvents->AddItem(new QVEventListItem(true, "onMouseOut", count >= 1 ? 1 : 0),
		-1, false);
	fEvents->AddItem(new QVEventListItem(false, "onMouseOver",
		count >= 2 ? 2 : 0), -1, false);
	fEvents->AddItem(new QVEventListItem(false, "onclick", count >= 3 ? 3 : 0),
		-1, true);
	_RenderFrames();
	Unlock();
	return true;
}


void
QVJavaScriptIOWin::_RenderFrames()
{
	// Steps the document through its frames, takes a raster of each and then puts the document
	// back as it was. Without an envelope manager the document counts as a single frame.
	QVEnvelopManager* envelopes = fDocument->EnvelopManager();
	const bool playing = fDocument->PlayMode();
	// Play mode is on only while the frames are taken; the earlier setting returns after the loop.
	fDocument->SetPlayMode(true);
	const int32 current = envelopes != nullptr ? envelopes->CurrentFrame() : 1;
	const int32 count = envelopes != nullptr ? envelopes->MaxFrame() : 1;
	QVLoadingStatus* status = QVLoadingStatus::Make(QVRect<int32>(0, 0, 200, 40),
		count, "Computing rasters...");
	if (status != nullptr)
		status->Step();
	// The 0 is used when the settings hold no background colour.
	int32 background = 0;
	fView->Info()->FindInt32("ra_back_col", &background);
	for (int32 n = 1; n <= count; n++) {
		int32 shown = n;
		if (envelopes != nullptr) {
			// SwitchViewerToFrame is given the frame being left, not the new one, so its number
			// has to be read before SetCurrentFrame replaces it.
			shown = envelopes->CurrentFrame();
			envelopes->SetCurrentFrame(n);
			fDocument->SwitchViewerToFrame(shown);
		}
		QVRaster* taken = fDocument->ExportRaster(fViewer);
		// Composing gives a raster of its own, so the one taken from the document can go at once.
		// The composed raster lives on in its list item until QuitRequested.
		QVRaster* composed = QVRollOverOutput::ComposeBackground(taken,
			uint32(background));
		delete taken;
		if (composed != nullptr) {
			fFrames->AddItem(new QVImageListItem(composed, n), -1, false);
			if (status != nullptr)
				status->Step();
		}
	}
	// With five frames and frame 2 current at the start, the loop ends on 5 and this goes back to
	// 2. Nothing is switched when the loop already ended on the right frame.
	if (envelopes != nullptr && envelopes->CurrentFrame() != current) {
		const int32 shown = envelopes->CurrentFrame();
		envelopes->SetCurrentFrame(current);
		fDocument->SwitchViewerToFrame(shown);
	}
	fDocument->SetPlayMode(playing);
	if (status != nullptr)
		status->Quit();
	fFrames->RedrawSelf();
}


void
QVJavaScriptIOWin::MessageReceived(BMessage* message)
{
	// The view's codes are four-character constants and the window's are 1 to 3, so the view does
	// not take a message meant for the window.
	if (fView != nullptr && fView->ProcessMessage(message))
		return;
	switch (message->what) {
		case kSaveAs:
		{
			// The panel is made on the first use and kept for later ones; the destructor deletes
			// it. Folder and name are set afresh each time it opens.
			if (fSavePanel == nullptr) {
				fSavePanel = new BFilePanel(B_SAVE_PANEL, nullptr, nullptr, 0,
					false, nullptr, nullptr, true, true);
				BMessage saved(kSaved);
				fSavePanel->SetMessage(&saved);
				fSavePanel->SetTarget(BMessenger(this));
			}
			QVRasterIO* io = GetGuiInfo();
			if (io != nullptr && io->LastFolder().length > 0)
				fSavePanel->SetPanelDirectory(io->LastFolder().data);
			if (io != nullptr && io->LastFileName().length > 0)
				fSavePanel->SetSaveText(io->LastFileName().data);
			fSavePanel->Show();
			break;
		}
		case kSaved:
		{
			const char* name = nullptr;
			entry_ref directory;
			// Without both a name and a folder there is nowhere to write, and the window stays
			// open.
			if (message->FindString("name", &name) != B_OK
				|| message->FindRef("directory", &directory) != B_OK)
				break;
			BPath folderPath(&directory);
			const std::string folder = folderPath.Path() != nullptr
				? folderPath.Path() : "";
			std::string page = folder;
			// The slash is added only when missing: "/home" and "a.html" give "/home/a.html", and
			// a folder of "/" does not end up with two.
			if (page.empty() || page.back() != '/')
				page += '/';
			page += name;
			fView->SetFilename(page.c_str());
			fHandler->LastFolder().use(folder.c_str());
			fHandler->LastFileName().use(name);
			// Brings the gadgets' present state into the settings. It must come before
			// GenerateOutput, which reads them, and before they are copied to the handler, from
			// which the next window takes its defaults.
			fView->UpdateInfo();
			GenerateOutput(folder, page);
			*fHandler->DefaultParams() = *fView->Info();
			fDocument->SetExportMessage("JavaScript", fView->Info());
			fHandler->ShowExportFinished();
			// Posting lets this message finish before the window starts to close.
			PostMessage(B_QUIT_REQUESTED);
			break;
		}
		case kTie:
			_TieEvent();
			break;
		default:
			QVWindow::MessageReceived(message);
			break;
	}
}


void
QVJavaScriptIOWin::_TieEvent()
{
	QVEventListItem* event = dynamic_cast<QVEventListItem*>(
		fEvents->ItemAt(fEvents->CurrentSelection()));
	// With no event to tie to, the user is told the two steps. A missing frame below ends the
	// method silently.
	if (event == nullptr) {
		QVAlert* alert = new QVAlert("To associate a JavaScript event with a "
			"frame:\n1. Select the JavaScript event,\n2. Double-click on a frame.",
			"OK", nullptr, nullptr, nullptr, this);
		alert->Go();
		return;
	}
	QVImageListItem* frame = dynamic_cast<QVImageListItem*>(
		fFrames->ItemAt(fFrames->CurrentSelection()));
	if (frame == nullptr)
		return;
	event->SetNumber(frame->Number());
	// The item draws its text from the stored number, so a redraw is enough to show the new tie.
	fEvents->RedrawSelf();
}


// Gathers the tied events with their rasters and has QVRollOverOutput write the files. The rasters
// are only borrowed from the frame items, and the names of failed files come back in one text for
// the alert.
bool
QVJavaScriptIOWin::GenerateOutput(const std::string& folder,
	const std::string& page)
{
	std::vector<QVRollOverOutput::Event> events;
	for (int32 i = 0; i < fEvents->CountItems(); i++) {
		QVEventListItem* item = dynamic_cast<QVEventListItem*>(
			fEvents->ItemAt(i));
		if (item == nullptr || item->Number() == 0 || item->Name1()[0] == '\0')
			continue;
		QVImageListItem* frame = dynamic_cast<QVImageListItem*>(
			fFrames->ItemAt(item->Number() - 1));
		// An event whose frame item is not found is still passed on, with a null raster.
		events.push_back({ item->Name1(), item->Default(),
			frame != nullptr ? frame->Raster() : nullptr });
	}
	std::string failures;
	if (QVRollOverOutput::Generate(fGif, folder, page, events, fView->Info(),
			this, &failures))
		return true;
	const std::string text = "These files could not be written:\n" + failures;
	QVAlert* alert = new QVAlert(text.c_str(), "OK", nullptr, nullptr, nullptr,
		this);
	alert->Go();
	return false;
}


bool
QVJavaScriptIOWin::QuitRequested()
{
	// The frame items do not own their rasters and the destructor leaves them alone, so they are
	// deleted here. The items' pointers are stale afterwards. The null test covers a window whose
	// interface was not built.
	for (int32 i = 0; fFrames != nullptr && i < fFrames->CountItems(); i++) {
		if (QVImageListItem* item
				= dynamic_cast<QVImageListItem*>(fFrames->ItemAt(i)))
			delete item->Raster();
	}
	return true;
}


void
QVJavaScriptIOWin::StartProgress(int32 total)
{
	if (!Lock())
		return;
	fProgressBar->SetMaxValue(float(total));
	fProgressBar->SetValue(0);
	if (fProgressBar->IsHidden())
		fProgressBar->Hide(false);
	fStatus->SetLabel("Starting\xE2\x80\xA6", true);
	Unlock();
}


void
QVJavaScriptIOWin::SetProgress(int32 step, const char* text)
{
	if (!Lock())
		return;
	// A negative step leaves the bar where it is and a null text leaves the status line;
	// TerminateProgress uses the first to change the words alone.
	if (step >= 0)
		fProgressBar->SetValue(float(step));
	if (text != nullptr)
		fStatus->SetLabel(text, true);
	Unlock();
}


void
QVJavaScriptIOWin::TerminateProgress()
{
	SetProgress(-1, "Ending\xE2\x80\xA6");
}


void
QVJavaScriptIOWin::HideProgress()
{
	// The options view calls this after each size estimate, so it must also work when the bar is
	// already hidden.
	if (!Lock())
		return;
	fProgressBar->SetMaxValue(1);
	if (!fProgressBar->IsHidden())
		fProgressBar->Hide(true);
	fStatus->SetLabel("", true);
	Unlock();
}
