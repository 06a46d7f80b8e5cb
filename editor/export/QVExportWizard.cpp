/*
 * Runs a window that holds several exports of one document side by side, with one of them current.
 * Each export is a record that pairs an options view, shown in the group when current, with a
 * summary in the row below. Buttons and the cycle gadget send messages to the window, and
 * MessageReceived turns them into adding, removing, selecting or starting an export. The write
 * itself runs on a separate thread with settings copied beforehand, while setState keeps the
 * controls disabled. Its end arrives as kExportEnded, and _ExportDone then joins the thread and
 * stores the settings. Views and records may be deleted only when that thread no longer runs,
 * since it works on the options view.
 */
#include "QVExportWizard.h"

#include <pthread.h>
#include <stdio.h>

#include <cmath>

#include "Entry.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "Path.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVDocument.h"
#include "QVEnvelopManager.h"
#include "QVExportGadgets.h"
#include "QVExportPages.h"
#include "QVLabel.h"
#include "QVLayerDocument.h"
#include "QVPrefSetting.h"
#include "QVProgressBar.h"
#include "QVRaster.h"
#include "QVRasterFilters.h"
#include "QVRasterIOView.h"
#include "QVSeparator.h"
#include "QVStatusText.h"
#include "QVTitleGroup.h"
#include "ShownPath.h"

namespace {

const char kNoSelection[] = "(no export selected)";

QVControl*
row(int32 space = 4)
{
	QVControl* gadget = new QVControl(nullptr, 0);
	gadget->SetSpace(space);
	return gadget;
}


QVControl*
column(int32 space = 4)
{
	QVControl* gadget = row(space);
	gadget->SetOrientation(1);
	return gadget;
}


QVLabel*
label(const char* text)
{
	QVLabel* gadget = new QVLabel(nullptr, 0);
	gadget->SetLabel(text, false);
	return gadget;
}


QVButton*
button(const char* text, uint32 what, BHandler* target)
{
	QVButton* gadget = new QVButton(nullptr, 0);
	gadget->SetLabel(text, false);
	gadget->SetMessage(what);
	gadget->SetTarget(target, nullptr);
	return gadget;
}


// A line down its row.
QVControl*
vertical_separator()
{
	QVSeparator* separator = new QVSeparator(nullptr, 0);
	separator->SetOrientation(1);
	return separator;
}


QVLayerDocument*
layer_document(QVDocument* doc)
{
	return dynamic_cast<QVLayerDocument*>(doc);
}


// Rounds to the nearest whole pixel, halves away from zero: 5 at zoom 0.5 is 2.5 and gives 3. Draw
// also uses it with the inverse zoom to get back from screen to raster pixels.
int32
scaled(int32 size, float zoom)
{
	return int32(std::lround(double(size) * zoom));
}

}	// namespace


// #pragma mark - QVBitmapView

QVBitmapView::QVBitmapView()
	:
	QVControl(nullptr, 0)
{
	SetBackgroundPen(QV_PEN_NONE);
}


// The view owns its raster: it is deleted here, or in SetRaster when another one replaces it.
QVBitmapView::~QVBitmapView()
{
	delete fRaster;
}


// Reads fRaster without a test, so callers must rule out null first, as MinSize, MaxSize and Draw
// do.
QVPoint<int32>
QVBitmapView::_Scaled() const
{
	return QVPoint<int32>(scaled(fRaster->Width(), fZoom),
		scaled(fRaster->Height(), fZoom));
}


// Sizes are extents, one less than the pixels they hold.
QVPoint<int32>
QVBitmapView::MinSize()
{
	if (fRaster == nullptr)
		return QVPoint<int32>(127, 127);
	// Small pictures ask for their full size, larger ones for at most 128 pixels a side. A raster
	// of 300 x 50 at zoom 1 gives extents of 127 and 49. The outer max keeps a picture that scales
	// down to nothing from giving -1.
	const QVPoint<int32> size = _Scaled();
	return QVPoint<int32>(std::max(std::min(size.x, int32(128)) - 1, int32(0)),
		std::max(std::min(size.y, int32(128)) - 1, int32(0)));
}


QVPoint<int32>
QVBitmapView::MaxSize()
{
	if (fRaster == nullptr)
		return QVPoint<int32>(255, 255);
	// The upper limit is the whole scaled picture, so the layout has no reason to stretch the view
	// past it: 300 x 50 at zoom 1 gives 299 and 49.
	const QVPoint<int32> size = _Scaled();
	return QVPoint<int32>(std::max(size.x - 1, int32(0)),
		std::max(size.y - 1, int32(0)));
}


void
QVBitmapView::Draw(QVRect<int32> update)
{
	// The whole update area is filled before the picture is drawn, so parts that the raster does
	// not cover show the dark pen, as does a view without a raster.
	SetHighPen(QV_PEN_DARK);
	FillRect(update);
	if (fRaster == nullptr || fRaster->Bits() == nullptr)
		return;
	const QVRect<int32> frame = Frame();
	const QVPoint<int32> size = _Scaled();
	// Right and bottom are inclusive, hence the -1; a picture 200 wide at left 0 ends at 199.
	QVRect<int32> image(frame.left, frame.top, frame.left + size.x - 1,
		frame.top + size.y - 1);
	QVRect<int32> shown(std::max(image.left, update.left),
		std::max(image.top, update.top), std::min(image.right, update.right),
		std::min(image.bottom, update.bottom));
	if (shown.left > shown.right || shown.top > shown.bottom)
		return;
	// Maps the visible part back to raster pixels. Rounding can step past the last one: a raster
	// 100 wide at zoom 2 covers 0 to 199, and 199 * 0.5 = 99.5 rounds to 100, so the right and
	// bottom edges are held to Width() - 1 and Height() - 1.
	const QVRect<int32> source(
		scaled(shown.left - frame.left, 1.0f / fZoom),
		scaled(shown.top - frame.top, 1.0f / fZoom),
		std::min(scaled(shown.right - frame.left, 1.0f / fZoom),
			fRaster->Width() - 1),
		std::min(scaled(shown.bottom - frame.top, 1.0f / fZoom),
			fRaster->Height() - 1));
	DrawRaster(fRaster, source, shown);
}


void
QVBitmapView::SetZoom(float zoom)
{
	// Zero and negative values are ignored and the old zoom stays, because Draw divides by fZoom.
	if (zoom > 0)
		fZoom = zoom;
	_Relayout();
}


// Takes ownership of the raster; null leaves the view empty. Setting the raster it already has
// keeps it rather than deleting it. The swap is made under the window's lock, so that Draw does
// not meet a deleted raster. A view that is not yet in a window has no looper, and then the new
// layout is skipped too.
void
QVBitmapView::SetRaster(QVRaster* raster)
{
	BLooper* looper = Looper();
	const bool locked = looper != nullptr && looper->LockLooper();
	if (raster != fRaster)
		delete fRaster;
	fRaster = raster;
	if (locked) {
		_Relayout();
		looper->UnlockLooper();
	}
}


void
QVBitmapView::_Relayout()
{
	if (Container() != nullptr)
		Container()->ResetLayout(nullptr, true);
}


// #pragma mark - QVExportView

QVExportView::QVExportView(int32 number, QVRasterStillIO* still,
	QVRasterAnimIO* anim, QVExportWizard* wizard)
	:
	QVControl(nullptr, 0),
	fNumber(number),
	fStill(still),
	fAnim(anim),
	fWizard(wizard)
{
	SetOrientation(1);
	SetSpace(4);
	// With neither handler given this stays null, and the title ends after its prefix.
	QVRasterIO* shown = anim != nullptr ? static_cast<QVRasterIO*>(anim)
		: still;
	QVControl* top = row();
	top->AddChild(label((std::string("Export: ")
		+ (shown != nullptr ? shown->MenuName() : "")).c_str()), nullptr);
	top->AddChild(new QVControl(nullptr, 0), nullptr);
	fSelect = button("Select", 'exsl', wizard);
	// Replaces the plain message set by button() with one that carries the export's number. The
	// number is sent rather than the position, because positions shift when an earlier export is
	// removed.
	BMessage select('exsl');
	select.AddInt32("export_index", number);
	fSelect->SetMessage(&select);
	top->AddChild(fSelect, nullptr);
	AddChild(top, nullptr);

	QVControl* sizes = row(2);
	sizes->AddChild(label("Size: "), nullptr);
	fSize = label("(unknown)");
	sizes->AddChild(fSize, nullptr);
	sizes->AddChild(vertical_separator(), nullptr);
	fTime = label("??:??");
	sizes->AddChild(fTime, nullptr);
	sizes->AddChild(label("s @ "), nullptr);
	sizes->AddChild(label("28.8 kbaud"), nullptr);
	AddChild(sizes, nullptr);

	QVControl* picture = row();
	fPreview = new QVBitmapView();
	picture->AddChild(fPreview, nullptr);
	AddChild(picture, nullptr);
	QVControl* line = row();
	line->AddChild(new QVSeparator(nullptr, 0), nullptr);
	AddChild(line, nullptr);
	AddChild(new QVControl(nullptr, 0), nullptr);
}


void
QVExportView::SetRaster(QVRaster* raster)
{
	fPreview->SetRaster(raster);
}


void
QVExportView::SetZoom(float zoom)
{
	fPreview->SetZoom(zoom);
}


void
QVExportView::SetSize(const char* text)
{
	fSize->SetLabel(text, true);
}


void
QVExportView::SetSpeed(const char* text)
{
	fTime->SetLabel(text, true);
}


const char*
QVExportView::SizeText() const
{
	return fSize->Label();
}


const char*
QVExportView::SpeedText() const
{
	return fTime->Label();
}


// #pragma mark - QVExportWizard

QVExportWizard::QVExportWizard(const char* path, QVDocument* document,
	int32 viewer)
	:
	QVExportHost("Vellumix Export Wizard", 0),
	fHandlerNumbers(0, 16),
	fExports(nullptr, 8),
	fDocument(document),
	fViewer(viewer)
{
	if (path != nullptr)
		fPath = path;
	// Without a settings object the internal handlers are listed along with the translators.
	fHideInternal = qv_pref_settings != nullptr
		&& qv_pref_settings->PrefTranslatorsOnly();
	if (document != nullptr) {
		fFrame = document->CanvasFrame();
		// The count is held to at least 1, so the size line does not speak of zero frames.
		if (document->EnvelopManager() != nullptr)
			fFrameCount = std::max(document->EnvelopManager()->MaxFrame(),
				int32(1));
	}
	// Without a document or a viewer no gadgets are made. setState, _RemoveAll and OptionsTitle
	// test for that case before they touch the gadgets.
	if (document != nullptr && viewer >= 0)
		_BuildInterface();
	if (QVLayerDocument* owner = layer_document(document))
		owner->AddDependentWindow(this);
}


QVExportWizard::~QVExportWizard()
{
	// The export thread never waits for the window: it ends soon after its
	// cancel flag is set.
	fCancel = true;
	// Must come before _RemoveAll, which deletes the options view that the thread was given.
	// Destroying a std::thread that is still joinable would also end the program.
	if (fThread.joinable())
		fThread.join();
	delete fRunningParams;
	if (QVLayerDocument* owner = layer_document(fDocument))
		owner->RemoveDependentWindow(this);
	// The views leave the gadget tree before the window deletes it.
	_RemoveAll();
	delete fParams;
}


// Stacks five parts in one outer column: document info, exports, progress and two toolbars.
// setState later enables or disables them as wholes, so a new control belongs inside one of them
// if it is to be blocked during an export. The first setState comes before Show, so the window
// opens with its buttons already in the right state.
void
QVExportWizard::_BuildInterface()
{
	fOuter = column(6);
	fOuter->SetBorder(QVRect<int32>(6, 6, 6, 6));

	fInfoPart = row();
	QVLayerDocument* owner = layer_document(fDocument);
	const char* name = owner != nullptr ? owner->Name() : nullptr;
	fInfoPart->AddChild(label((std::string("Document '")
		+ (name != nullptr ? name : "") + "'").c_str()), nullptr);
	fInfoPart->AddChild(new QVControl(nullptr, 0), nullptr);
	char size[128];
	// Frame edges are inclusive, hence the + 1: a canvas from 0 to 319 is 320 pixels wide.
	snprintf(size, sizeof(size), "Size : %d x %d Pixels, %d Frame%s",
		int(fFrame.right - fFrame.left + 1), int(fFrame.bottom - fFrame.top + 1),
		int(fFrameCount), fFrameCount >= 2 ? "s" : "");
	fSizeInfo = label(size);
	fInfoPart->AddChild(fSizeInfo, nullptr);
	fOuter->AddChild(fInfoPart, nullptr);

	fExportPart = column();
	fOptionsGroup = new QVTitleGroup(nullptr, 0);
	fOptionsGroup->SetLabel(kNoSelection, false);
	fOptionsGroup->SetOrientation(1);
	fNoParameters = label("No Parameters to display");
	fOptionsGroup->AddChild(fNoParameters, nullptr);
	fExportPart->AddChild(fOptionsGroup, nullptr);
	fRow = row();
	fExportPart->AddChild(fRow, nullptr);
	fOuter->AddChild(fExportPart, nullptr);

	fProgressPart = column();
	fProgressBar = new QVProgressBar(nullptr, 0);
	fProgressBar->Hide(true);
	fProgressPart->AddChild(fProgressBar, nullptr);
	fStatus = new QVStatusText(nullptr, 0);
	fStatus->SetLabel("", false);
	fProgressPart->AddChild(fStatus, nullptr);
	fOuter->AddChild(fProgressPart, nullptr);

	fToolbar1 = row();
	QVControl* select = row();
	select->AddChild(label("Select Export:"), nullptr);
	fPrevious = button("Previous", 'expv', this);
	select->AddChild(fPrevious, nullptr);
	fNext = button("Next", 'exnx', this);
	select->AddChild(fNext, nullptr);
	fToolbar1->AddChild(select, nullptr);
	fToolbar1->AddChild(new QVControl(nullptr, 0), nullptr);
	QVControl* add = row();
	add->AddChild(label("Add Export:"), nullptr);
	fCycle = new QVCycle(nullptr, 0);
	fCycle->SetMessage('exad');
	fCycle->SetTarget(this, nullptr);
	_FillCycle();
	add->AddChild(fCycle, nullptr);
	fRemove = button("Remove", 'exrm', this);
	add->AddChild(fRemove, nullptr);
	fToolbar1->AddChild(add, nullptr);
	fOuter->AddChild(fToolbar1, nullptr);

	fToolbar2 = row();
	QVControl* update = row();
	update->AddChild(label("Update:"), nullptr);
	fRasters = button("Rasters", 'upra', this);
	update->AddChild(fRasters, nullptr);
	fSize = button("Size", 'upsz', this);
	update->AddChild(fSize, nullptr);
	fLiveUpdate = QVExportGadgets::CheckBox("Live Update", 'livu', false,
		nullptr);
	fLiveUpdate->SetTarget(this, nullptr);
	update->AddChild(fLiveUpdate, nullptr);
	fToolbar2->AddChild(update, nullptr);
	fToolbar2->AddChild(new QVControl(nullptr, 0), nullptr);
	QVControl* end = row();
	fClose = button("Close", 'clos', this);
	end->AddChild(fClose, nullptr);
	fCancelButton = button("Cancel", 'cncl', this);
	end->AddChild(fCancelButton, nullptr);
	fExport = button("Export\xE2\x80\xA6", 'brow', this);
	fExport->MakeDefault(true);
	end->AddChild(fExport, nullptr);
	fToolbar2->AddChild(end, nullptr);
	fOuter->AddChild(fToolbar2, nullptr);

	QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 320, 200),
		"Vellumix -- ExportWizard");
	container->SetContent(fOuter);
	AddChild(container);
	setState(false);
	QVExportGadgets::CenterOnScreen(this);
	Show();

	// When label 0 is a disabled header, label 1 is the first handler, since _FillCycle adds a
	// header only together with a handler after it. The window is already shown, so the cycle is
	// changed under its lock, and the first export is added by a posted message in the window's
	// own loop.
	if (fCycle->CountLabels() > 0) {
		if (Lock()) {
			fCycle->SetCurrentSelection(fCycle->LabelDisabled(0) ? 1 : 0);
			Unlock();
		}
		PostMessage('exad');
	}
}


// Keeps the labels and fHandlerNumbers in step, because _AddExport uses the cycle's index for
// both. Headers take a place as well, with id 0. An internal writer with id 7 followed by a
// translator with id 9 gives four labels and the numbers 0, 7, 0, 9.
void
QVExportWizard::_FillCycle()
{
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	if (registry == nullptr)
		return;
	// The numbers are filled only while the list is empty, so a second call would not append them
	// twice.
	const bool fillNumbers = fHandlerNumbers.CountItems() == 0;
	bool shownAny = false;
	bool translatorHeader = false;
	for (uint32 i = 0; i < registry->CountFilters(); i++) {
		QVRasterIO* io = registry->FilterAt(i);
		if (io == nullptr || (fHideInternal && io->IsInternal()))
			continue;
		// Only writers can be exported to.
		if ((io->Capabilities() & (kRasterIOWritesStill | kRasterIOWritesAnim))
			== 0)
			continue;
		const char* header = nullptr;
		if (!shownAny && i == 0 && io->IsInternal())
			header = "--(Internal Handlers)--";
		else if (!io->IsInternal() && !translatorHeader)
			header = "--(BeOS Translators)--";
		if (!io->IsInternal())
			translatorHeader = true;
		if (header != nullptr) {
			fCycle->AddLabel(header);
			fCycle->DisableLabel(fCycle->CountLabels() - 1, true);
			if (fillNumbers)
				fHandlerNumbers.AddItem(0);
		}
		fCycle->AddLabel(io->MenuName());
		if (fillNumbers)
			fHandlerNumbers.AddItem(io->Id());
		shownAny = true;
	}
}


// Finds a record by the lasting number given in _AddExport, not by its place in the list; compare
// ExportAt. Null means that the export has been removed.
QVExportWizard::_SExportParams*
QVExportWizard::getExport(int32 number) const
{
	for (int32 i = fExports.CountItems() - 1; i >= 0; i--) {
		if (fExports.ItemAt(i)->number == number)
			return fExports.ItemAt(i);
	}
	return nullptr;
}


// Positions out of range give null, -1 included. The accessors for the current export rely on
// this: with fCurrent at -1 they report that there is none.
QVExportWizard::_SExportParams*
QVExportWizard::ExportAt(int32 position) const
{
	if (position < 0 || position >= fExports.CountItems())
		return nullptr;
	return fExports.ItemAt(position);
}


QVRasterIOView*
QVExportWizard::currentRasterIOView() const
{
	_SExportParams* record = ExportAt(fCurrent);
	return record != nullptr ? record->options : nullptr;
}


QVExportView*
QVExportWizard::currentExportView() const
{
	_SExportParams* record = ExportAt(fCurrent);
	return record != nullptr ? record->summary : nullptr;
}


QVRasterStillIO*
QVExportWizard::curentStillIO() const
{
	_SExportParams* record = ExportAt(fCurrent);
	return record != nullptr ? record->still : nullptr;
}


QVRasterAnimIO*
QVExportWizard::currentAnimIO() const
{
	_SExportParams* record = ExportAt(fCurrent);
	return record != nullptr ? record->anim : nullptr;
}


QVRasterIO*
QVExportWizard::GetGuiInfo() const
{
	QVRasterIOView* view = currentRasterIOView();
	return view != nullptr ? view->GetGuiInfo() : nullptr;
}


const char*
QVExportWizard::OptionsTitle() const
{
	return fOptionsGroup != nullptr ? fOptionsGroup->Label() : nullptr;
}


void
QVExportWizard::_AddExport()
{
	// Without a cycle the index is -1 and nothing is added. The same return catches the disabled
	// header lines.
	const int32 index = fCycle != nullptr ? fCycle->CurrentSelection() : -1;
	if (index < 0 || index >= fCycle->CountLabels()
		|| index >= fHandlerNumbers.CountItems() || fCycle->LabelDisabled(index))
		return;
	const uint32 id = fHandlerNumbers.ItemAt(index);
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	QVRasterIO* io = id != 0 && registry != nullptr ? registry->FilterForId(id)
		: nullptr;
	if (io == nullptr)
		return;

	_SExportParams* record = new _SExportParams();
	// Numbers count upwards and are not reused after a removal, so a "Select" message still
	// waiting for a removed export cannot reach a newer one.
	record->number = fNextNumber++;
	// A handler may write stills, animations or both; the pointer for a kind it does not implement
	// is null, and later code tests for that.
	record->still = dynamic_cast<QVRasterStillIO*>(io);
	record->anim = dynamic_cast<QVRasterAnimIO*>(io);
	// The document's kept settings of this handler, else its own.
	QVMessage kept;
	QVMessage* params = fDocument->FindExportMessage(io->MenuName(), &kept)
		? &kept : io->DefaultParams();
	record->options = new QVRasterIOView(record->still, record->anim,
		fPath.c_str(), fDocument, fViewer, params, true, this);
	int32 flags = fFlags | kExportSpacer | io->DefaultInterfaceFlags();
	// On failure the view is in no gadget and the record in no list yet, so two deletes undo the
	// work. The number stays used up.
	if (!record->options->CreateInterface(flags)) {
		delete record->options;
		delete record;
		return;
	}
	record->options->SetWeight(QVPoint<int32>(0, 0));
	record->summary = new QVExportView(record->number, record->still,
		record->anim, this);
	// The summary takes over the raster. If the handler gives no preview, the document's own
	// picture stands in; a handler for animations alone gets no picture here.
	if (record->still != nullptr) {
		QVRaster* preview = record->still->Preview(nullptr, fDocument, fViewer,
			fParams, this, true);
		if (preview == nullptr)
			preview = QVRasterStillIO::GetRaster(fDocument, fViewer, true);
		record->summary->SetRaster(preview);
	}
	fExports.AddItem(record);

	// Hidden before it joins the group, so it does not show beside the options of the current
	// export; selectExport at the end reveals it.
	record->options->Hide(true);
	fOptionsGroup->AddChild(record->options, nullptr);
	// The view's gadgets take their values from the parameters, as in the
	// export window.
	record->options->SettingChanged(false);
	if (record->options->Has24to8View())
		record->options->Update24to8(1);
	// A separator goes before each summary except the one that starts the row. It is kept in the
	// record of the summary it precedes, so that _Discard can remove both together.
	if (fRow->CountChilds() > 0) {
		record->separator = vertical_separator();
		fRow->AddChild(record->separator, nullptr);
	}
	fRow->AddChild(record->summary, nullptr);
	Relayout();
	selectExport(fExports.CountItems() - 1);
}


// Makes the export at this position current, or none for -1. An unknown position changes nothing,
// and neither does the current one, so code that changes the list must select -1 first to have the
// same position shown anew.
void
QVExportWizard::selectExport(int32 position)
{
	if (position == fCurrent)
		return;
	if (position != -1 && ExportAt(position) == nullptr)
		return;
	// Has to run before fCurrent changes, since currentRasterIOView looks the view up through it.
	if (QVRasterIOView* shown = currentRasterIOView())
		shown->Hide(true);
	fCurrent = position;
	_SExportParams* record = ExportAt(position);
	if (record == nullptr) {
		fNoParameters->Hide(false);
		fOptionsGroup->SetLabel(kNoSelection, true);
	} else {
		fNoParameters->Hide(true);
		record->options->Hide(false);
		record->options->AttachedToWindow();
		QVRasterIO* io = record->still != nullptr
			? static_cast<QVRasterIO*>(record->still) : record->anim;
		fOptionsGroup->SetLabel(io->MenuName(), true);
	}
	Relayout();
	setState(false);
}


// Takes the record's gadgets out of their parents and then deletes them with the record, so the
// gadget tree keeps no pointers to deleted children. The caller must have deselected the export
// and taken it off the list.
void
QVExportWizard::_Discard(_SExportParams* record)
{
	fRow->RemoveChild(record->summary);
	if (record->separator != nullptr) {
		fRow->RemoveChild(record->separator);
		delete record->separator;
	}
	// The first summary loses the separator before it when the one before
	// it goes.
	if (fRow->CountChilds() > 0) {
		// With A, B and C the row is A, line, B, line, C. Removing A leaves B's line in front, and
		// this loop drops it. Removing B takes its own line along, and the row starts with A as
		// before.
		for (int32 i = 0; i < fExports.CountItems(); i++) {
			_SExportParams* first = fExports.ItemAt(i);
			if (first == record || first->separator == nullptr)
				continue;
			if (fRow->IndexOf(first->separator) == 0) {
				fRow->RemoveChild(first->separator);
				delete first->separator;
				first->separator = nullptr;
			}
		}
	}
	fOptionsGroup->RemoveChild(record->options);
	record->options->PrepareQuit();
	delete record->options;
	delete record->summary;
	delete record;
}


void
QVExportWizard::_RemoveCurrent()
{
	const int32 position = fCurrent;
	_SExportParams* record = ExportAt(position);
	// Nothing is removed during an export, because the thread may be using the options view of
	// this very record.
	if (record == nullptr || fRunning)
		return;
	// Hides the view while its record still exists. It also sets fCurrent to -1; otherwise the
	// next export, which moves into the same position, would count as selected already and never
	// be shown.
	selectExport(-1);
	fExports.RemoveItem(position);
	_Discard(record);
	Relayout();
	// Selects the export that moved into the gap, or the new last one. Of three exports, removing
	// position 1 selects the former third; removing position 2 selects 1. Removing the sole export
	// gives -1, no selection.
	int32 next = position;
	if (next >= fExports.CountItems())
		next--;
	selectExport(next);
	setState(false);
}


// Can be called repeatedly: closing the window and the destructor both come here, and a later call
// finds the list empty. It must not run while the export thread does.
void
QVExportWizard::_RemoveAll()
{
	if (fOptionsGroup == nullptr)
		return;
	selectExport(-1);
	for (int32 i = fExports.CountItems() - 1; i >= 0; i--) {
		_SExportParams* record = fExports.ItemAt(i);
		fExports.RemoveItem(i);
		_Discard(record);
	}
}


void
QVExportWizard::setState(bool busy)
{
	if (fOuter == nullptr)
		return;
	// Whole parts are switched only when the busy state changes; fStateKnown lets the first call
	// through whatever fBusy holds.
	if (busy != fBusy || !fStateKnown) {
		fBusy = busy;
		fStateKnown = true;
		for (QVControl* part : { fInfoPart, fExportPart, fProgressPart,
				fToolbar1, fToolbar2 })
			part->SetEnabled(!busy, true);
		// Has to follow the loop, which has just given Cancel the state of its toolbar. Cancel is
		// the opposite of the rest: on during an export, off otherwise.
		fCancelButton->SetEnabled(busy, true);
		// Enabling a part enables every gadget in it: the options views
		// disable again what their settings keep off.
		if (!busy) {
			for (int32 i = 0; i < fExports.CountItems(); i++)
				fExports.ItemAt(i)->options->RestoreEnabled();
		}
	}
	if (busy)
		return;
	// These buttons depend on the selection as well and are set on every idle call. With three
	// exports and position 0 current, Previous is off and Next is on; with none current, all six
	// are off.
	const bool current = ExportAt(fCurrent) != nullptr;
	fRemove->SetEnabled(current, true);
	fExport->SetEnabled(current, true);
	fSize->SetEnabled(current, true);
	fRasters->SetEnabled(current, true);
	fPrevious->SetEnabled(current && fCurrent >= 1, true);
	fNext->SetEnabled(current && fCurrent < fExports.CountItems() - 1, true);
}


void
QVExportWizard::MessageReceived(BMessage* message)
{
	// The current options view sees a message first, then the progress handling, and only what
	// both leave reaches the switch. Views of exports that are not current get nothing here.
	QVRasterIOView* view = currentRasterIOView();
	if (view != nullptr && view->ProcessMessage(message))
		return;
	if (HandleProgress(message))
		return;
	switch (message->what) {
		case 'exad':
			_AddExport();
			break;
		case 'exrm':
			_RemoveCurrent();
			break;
		case 'expv':
			if (fCurrent >= 1)
				selectExport(fCurrent - 1);
			break;
		case 'exnx':
			if (fCurrent < fExports.CountItems() - 1)
				selectExport(fCurrent + 1);
			break;
		case 'exsl':
		{
			// Turns the number from the summary's button into a position. If the export has been
			// removed since, getExport returns null and the click is ignored.
			int32 number;
			if (message->FindInt32("export_index", &number) != B_OK)
				break;
			_SExportParams* record = getExport(number);
			if (record != nullptr)
				selectExport(fExports.IndexOf(record));
			break;
		}
		case 'brow':
			if (view != nullptr)
				OpenSavePanel(GetGuiInfo());
			break;
		case 'rply':
		{
			// The chosen path is stored in the options view, and _StartExport reads it from there
			// when the posted message arrives.
			std::string path;
			if (view != nullptr && TakeSaveReply(message, GetGuiInfo(), &path))
				view->SetFilename(path.c_str());
			PostMessage('expt');
			break;
		}
		case 'expt':
			_StartExport();
			break;
		case 'clos':
			// During an export, closing only sets the cancel flag and the window stays open,
			// because the thread still needs its views.
			if (fRunning) {
				SetProgress(-1, "Cancelling\xE2\x80\xA6");
				fCancel = true;
			} else {
				_RemoveAll();
				Quit();
			}
			break;
		case 'cncl':
			if (fRunning) {
				SetProgress(-1, "Cancelling\xE2\x80\xA6");
				fCancel = true;
			}
			break;
		case 'upra':
		case 'upsz':
		case 'livu':
		case '_CNC':
			break;
		case kExportEnded:
		{
			// A message without the field counts as a failed write.
			bool written = false;
			message->FindBool("written", &written);
			_ExportDone(written);
			break;
		}
		default:
			QVWindow::MessageReceived(message);
			break;
	}
}


// Returns false so that the window is not ended by the quit request itself; the posted 'clos'
// decides that. During an export the views are kept, and 'clos' then cancels instead of quitting.
bool
QVExportWizard::QuitRequested()
{
	if (!fRunning)
		_RemoveAll();
	DeleteSavePanel();
	QVWindow::QuitRequested();
	PostMessage('clos');
	return false;
}


void
QVExportWizard::_StartExport()
{
	QVRasterIOView* view = currentRasterIOView();
	if (fRunning || view == nullptr)
		return;
	// Covers an export started before a file was chosen: it ends with a hint in the status line,
	// before any state has changed.
	if (view->Filename()[0] == '\0') {
		SetProgress(-1, "Choose a file with \"Export\xE2\x80\xA6\" first.");
		return;
	}
	// Clears the flag left by an earlier cancelled run, which would otherwise make _ExportDone
	// report this one as cancelled too.
	fCancel = false;
	SetProgress(-1, "Exporting\xE2\x80\xA6");
	// Both calls come before Info() is copied below, because that copy holds the settings for the
	// whole run.
	view->SettingChanged(true);
	view->UpdateInfo();
	// What the thread works on is taken now; the controls stay disabled
	// while it runs.
	fRunningExport = ExportAt(fCurrent);
	delete fRunningParams;
	// The window keeps this copy for _ExportDone and generateHtml. The thread gets a second one,
	// so the two do not share a message.
	fRunningParams = new QVMessage(*view->Info());
	fRunningPath = view->Filename();
	fRunningHtml = view->DoHtml();
	// Assigning to a std::thread that is still joinable would end the program, so an earlier one
	// is joined first.
	if (fThread.joinable())
		fThread.join();
	setState(true);
	fRunning = true;
	fThread = std::thread(&QVExportWizard::RunExport, this,
		fRunningExport->options, fRunningPath, fDocument, fViewer,
		new QVMessage(*fRunningParams));
}


void
QVExportWizard::_ExportDone(bool written)
{
	// The end message has arrived, so this wait should be short. After it the thread no longer
	// touches the options view, and fRunning can be cleared to allow removing and closing again.
	if (fThread.joinable())
		fThread.join();
	fRunning = false;
	_SExportParams* record = fRunningExport;
	fRunningExport = nullptr;
	QVRasterIO* io = record->still != nullptr
		? static_cast<QVRasterIO*>(record->still) : record->anim;
	HideProgress();
	// Tested before the result, so a cancelled run stores no settings and writes no page, whatever
	// the thread reported.
	if (fCancel) {
		SetProgress(-1, "Export cancelled.");
	} else if (!written) {
		// Neither the page nor the parameters follow a failed write.
		SetProgress(-1, ("The image could not be written to " + ShownPath(fRunningPath)
			+ ".").c_str());
	} else {
		if (fRunningHtml)
			generateHtml(fRunningPath.c_str());
		*io->DefaultParams() = *fRunningParams;
		// Stored under the menu name, where _AddExport looks first: the next export with this
		// handler in this document starts from these settings instead of the handler's defaults.
		fDocument->SetExportMessage(io->MenuName(), fRunningParams);
		io->ShowExportFinished();
		SetProgress(-1, ("Exported to " + ShownPath(fRunningPath) + ".").c_str());
	}
	// Enables the parts again and lets the options views restore their own disabled fields; it
	// also turns Cancel off.
	setState(false);
}


bool
QVExportWizard::generateHtml(const char* imagePath)
{
	// Stays 0 when the settings hold no background colour.
	int32 background = 0;
	if (fRunningParams != nullptr)
		fRunningParams->FindInt32("ra_back_col", &background);
	// The page gets the canvas size read in the constructor, with inclusive edges, hence the + 1.
	return QVExportPages::WriteStillPage(imagePath,
		fFrame.right - fFrame.left + 1, fFrame.bottom - fFrame.top + 1,
		uint32(background));
}
