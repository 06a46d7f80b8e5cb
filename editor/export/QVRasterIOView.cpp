/*
 * Builds the options page for one export handler, still or animated, and keeps the settings
 * message fInfo in step with its gadgets. CreateInterface makes the groups its flags ask for;
 * gadget messages then come to ProcessMessage, through MessageReceived or from a window that
 * offers its own messages first. UpdateInfo writes the gadgets' state into fInfo, and UpdateSize
 * calls it before asking the handler for an estimate. Gadgets of a group that was left out stay
 * null, so the methods test for them before use.
 */
#include "QVRasterIOView.h"

#include <assert.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Message.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVCycle.h"
#include "QVDocument.h"
#include "QVEnvelopManager.h"
#include "QVExportGadgets.h"
#include "QVExportParams.h"
#include "QVLabel.h"
#include "QVLayerDocument.h"
#include "QVRasterFilters.h"
#include "QVString.h"
#include "QVTitleGroup.h"
#include "Quantizer.h"

namespace {

// The "Generate HTML" box sends this code, which ProcessMessage does not handle: DoHtml reads the
// box when the answer is needed.
const int32 kNoWhat = 0;

QVControl*
row(int32 orientation = 0)
{
	QVControl* group = new QVControl(nullptr, 0);
	group->SetOrientation(orientation);
	group->SetSpace(4);
	return group;
}


QVControl*
filler()
{
	return new QVControl(nullptr, 0);
}


QVLabel*
label(const char* text)
{
	QVLabel* gadget = new QVLabel(nullptr, 0);
	gadget->SetLabel(text, false);
	return gadget;
}


void
replace_bool(QVMessage& message, const char* name, bool value)
{
	// Removing the name first keeps a single value under it, however often the setting changes.
	message.RemoveName(name);
	message.AddBool(name, value);
}


void
replace_int32(QVMessage& message, const char* name, int32 value)
{
	message.RemoveName(name);
	message.AddInt32(name, value);
}


int32
parse_count(const char* text)
{
	if (text == nullptr)
		return 2;
	// The result is held to 2..256: "1" gives 2, "300" gives 256, and text without a number gives
	// 2. A number too long for a long comes back from strtol as the largest one and ends at 256
	// too.
	const long value = strtol(text, nullptr, 10);
	if (value < 2)
		return 2;
	if (value > 256)
		return 256;
	return int32(value);
}

}	// namespace


QVRasterIOView::QVRasterIOView(QVRasterStillIO* still, QVRasterAnimIO* anim,
	const char* name, QVDocument* doc, int32 viewer, QVMessage* params,
	bool htmlAllowed, QVRasterProgress* progress)
	:
	QVControl(nullptr, 0),
	fStill(still),
	fAnim(anim),
	fDocument(doc),
	fViewer(viewer),
	fHtmlAllowed(htmlAllowed),
	fProgress(progress),
	fFrames(nullptr, 32)
{
	// At most one handler may be given. With neither, RasterIO answers null and CreateInterface
	// refuses.
	assert((still == nullptr || anim == nullptr) && "!rasterio1 || !rasterio2");
	if (params != nullptr)
		fInfo = *params;
	if (name != nullptr)
		fFilename = name;
}


QVRasterIOView::~QVRasterIOView()
{
	fFrames.DeleteRasters();
}


QVRasterIO*
QVRasterIOView::RasterIO() const
{
	if (fStill != nullptr)
		return fStill;
	return fAnim;
}


std::string
QVRasterIOView::SizeLabel(int32 bytes)
{
	// A negative size means that no estimate was made; UpdateSize starts from -1.
	if (bytes < 0)
		return "(unknown)";
	// At 28800 bits a second and ten bits sent for each byte, 2880 bytes pass in a second. For
	// 100000 bytes that is 34 whole seconds, and the label reads "97.66 K (100000 bytes) -- 0:34 s
	// @ 28.8 kBaud".
	const int32 seconds = int32(bytes / 2880.0);
	char size[96];
	// Megabytes start at 1048576 bytes and K at 20480; smaller sizes are given in bytes alone.
	if (bytes > 1048575) {
		snprintf(size, sizeof(size), "%.2f MB (%d bytes)",
			bytes / 1048576.0, int(bytes));
	} else if (bytes > 20479) {
		snprintf(size, sizeof(size), "%.2f K (%d bytes)", bytes / 1024.0,
			int(bytes));
	} else {
		snprintf(size, sizeof(size), "%d bytes", int(bytes));
	}
	char text[160];
	snprintf(text, sizeof(text), "%s -- %d:%02d s @ 28.8 kBaud", size,
		int(seconds / 60), int(seconds % 60));
	return text;
}


int32
QVRasterIOView::CountIndex(int32 count)
{
	// Held to 2..256 first: at 1 or below the logarithm of 0 or of a
	// negative number went into an integer.
	if (count < 2)
		count = 2;
	if (count > 256)
		count = 256;
	// Finds the smallest k for which 2 to the power k holds the count, which is also its place in
	// the colour count cycle. Taking 1 off first keeps exact powers in their own place: 16 gives
	// 4, while 20 gives 5.
	int32 k = int32(trunc(log(double(count - 1)) / log(2.0))) + 1;
	if (k < 1)
		k = 1;
	if (k > 8)
		k = 8;
	return k;
}


std::string
QVRasterIOView::WithExtension(const std::string& name, const char* extension)
{
	if (extension == nullptr || extension[0] == '\0')
		return name;
	const size_t slash = name.rfind('/');
	const size_t dot = name.rfind('.');
	// A dot counts only in the last part of the path: "/my.dir/page" gets the extension,
	// "/my.dir/page.htm" keeps its own.
	if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
		return name;
	return name + extension;
}


bool
QVRasterIOView::CreateInterface(int32 flags)
{
	QVRasterIO* io = RasterIO();
	// Nothing has been built at this point, so a caller may simply delete the view after a false.
	if (io == nullptr || fDocument == nullptr || fViewer < 0)
		return false;
	fFlags = flags;
	fCanvas = fDocument->CanvasFrame();
	// Only an animation takes its frame count from the document.
	if (fAnim != nullptr && fDocument->EnvelopManager() != nullptr)
		fFrameCount = fDocument->EnvelopManager()->MaxFrame();

	const char* extension = io->Extension();
	if (fFilename.empty())
		fFilename = QVExportGadgets::StartPath(io, extension);
	else
		fFilename = WithExtension(fFilename, extension);

	SetOrientation(1);
	SetSpace(4);
	// The groups stack from top to bottom in the order added here, each only when its flag is set.
	if ((flags & kExportInfo) != 0)
		AddChild(fInfoGroup = _InfoGroup(), nullptr);
	if ((flags & kExportGeneric) != 0)
		AddChild(_GenericGroup(), nullptr);
	if ((flags & kExportOptions) != 0)
		AddChild(_OptionsGroup(), nullptr);
	if ((flags & kExportColorReduction) != 0)
		AddChild(fReductionGroup = _ReductionGroup(), nullptr);
	if ((flags & kExportSpacer) != 0)
		AddChild(filler(), nullptr);
	return true;
}


QVControl*
QVRasterIOView::_InfoGroup()
{
	QVTitleGroup* group = new QVTitleGroup(nullptr, 0);
	group->SetLabel("Information", false);
	group->SetOrientation(1);
	group->SetSpace(2);

	QVControl* first = row();
	char text[96];
	if (fAnim != nullptr) {
		snprintf(text, sizeof(text), "Animation with %d Images",
			int(fFrameCount));
		first->AddChild(label(text), nullptr);
	} else {
		first->AddChild(label("Still Image"), nullptr);
	}
	QVLayerDocument* named = dynamic_cast<QVLayerDocument*>(fDocument);
	if (named != nullptr && named->Name() != nullptr && named->Name()[0] != '\0') {
		first->AddChild(filler(), nullptr);
		first->AddChild(label((std::string("Document '") + named->Name()
			+ "'").c_str()), nullptr);
	}
	group->AddChild(first, nullptr);

	QVControl* second = row();
	// The frame's edges are both part of the canvas, hence the added 1: from 0 to 319 is 320
	// pixels.
	snprintf(text, sizeof(text), "Size : %d x %d Pixels",
		int(fCanvas.right - fCanvas.left + 1),
		int(fCanvas.bottom - fCanvas.top + 1));
	second->AddChild(label(text), nullptr);
	second->AddChild(filler(), nullptr);
	group->AddChild(second, nullptr);

	// Without these rows fSize stays null and UpdateSize returns at once, so no estimate is ever
	// worked out.
	if ((fFlags & kExportNoSize) == 0) {
		QVControl* third = row();
		third->AddChild(label("Estimated File Size : "), nullptr);
		fSize = label("(unknown)");
		third->AddChild(fSize, nullptr);
		third->AddChild(filler(), nullptr);
		group->AddChild(third, nullptr);

		QVControl* fourth = row();
		fLive = QVExportGadgets::CheckBox("Live Update", 'live', false, this);
		fourth->AddChild(fLive, nullptr);
		fourth->AddChild(filler(), nullptr);
		QVButton* update = new QVButton(nullptr, 0);
		update->SetLabel("Update Size", false);
		update->SetMessage('size');
		update->SetTarget(this, nullptr);
		fourth->AddChild(update, nullptr);
		group->AddChild(fourth, nullptr);
	}
	return group;
}


QVControl*
QVRasterIOView::_GenericGroup()
{
	QVTitleGroup* group = new QVTitleGroup(nullptr, 0);
	group->SetLabel("Generic Options", false);
	group->SetOrientation(1);
	group->SetSpace(2);

	const bool optional = (fFlags & kExportOptionalBackground) != 0;
	QVControl* first = row();
	// When the background is not optional the box is on and locked. Otherwise it starts from the
	// stored setting, off if there is none.
	fOverride = QVExportGadgets::CheckBox("Override Background Color", 'setc',
		optional ? QVExportGadgets::FindBool(fInfo, "ra_hasbackcol", false) : true, this);
	if (!optional)
		fOverride->SetEnabled(false, false);
	first->AddChild(fOverride, nullptr);
	fColour = new QVColorField(nullptr, 0);
	int32 colour;
	if (fInfo.FindInt32("ra_back_col", &colour))
		fColour->SetColor(qv_color(uint32(colour)), false, false);
	else
		fColour->SetColor(qv_color(255, 255, 255, optional ? 0 : 255), false, false);
	fColour->SetMessage('setc');
	fColour->SetTarget(this, nullptr);
	first->AddChild(fColour, nullptr);
	first->AddChild(filler(), nullptr);
	group->AddChild(first, nullptr);

	if (fHtmlAllowed) {
		fHtml = QVExportGadgets::CheckBox("Generate HTML", kNoWhat,
			QVExportGadgets::FindBool(fInfo, "ra_do_html", false), this);
		group->AddChild(fHtml, nullptr);
	}
	return group;
}


QVControl*
QVRasterIOView::_OptionsGroup()
{
	QVRasterView record;
	record.fIO = RasterIO();
	// The handler's view gets the address of fInfo itself, not a copy, so both work on the same
	// settings.
	record.mInfo = &fInfo;
	record.fViewer = fViewer;
	record.mDoc = fDocument;
	// Both a true answer and a view are needed. Otherwise a notice fills the group and fOptions
	// stays null, so nothing is forwarded to a handler's view later.
	if (RasterIO()->CreateView(record) && record.fView != nullptr) {
		fOptions = static_cast<QVControl*>(record.fView);
		return fOptions;
	}
	QVTitleGroup* group = new QVTitleGroup(nullptr, 0);
	group->SetLabel("Export Options", false);
	group->AddChild(label("This export file format has no options."), nullptr);
	group->AddChild(filler(), nullptr);
	return group;
}


QVControl*
QVRasterIOView::_ReductionGroup()
{
	const int32 palette = QVExportGadgets::FindInt32(fInfo, "24to8_fix_palette", 0);
	fMethodIndex = QVExportGadgets::FindInt32(fInfo, "24to8_quantizer", 0);
	fDithering = QVExportGadgets::FindBool(fInfo, "24to8_dithering", false);
	fNetPositive = QVExportGadgets::FindBool(fInfo, "24to8_netposcomp", false);

	QVTitleGroup* group = new QVTitleGroup(nullptr, 0);
	group->SetLabel("Color Reduction", false);
	group->SetOrientation(1);
	group->SetColumns(2);
	group->SetSpace(2);

	group->AddChild(label("Palette"), nullptr);
	fPalette = new QVCycle(nullptr, 0);
	// "Adaptive" takes position 0, so fixed palette i stands at position i + 1, and a selection
	// above 0 means a fixed palette.
	fPalette->AddLabel("Adaptive");
	for (int i = 0; i < Quantizer::Cmap::NumCmaps(); i++)
		fPalette->AddLabel(Quantizer::Cmap::GetCmapName(i));
	// A stored position beyond the present list is ignored.
	if (palette >= 0 && palette < fPalette->CountLabels())
		fPalette->SetCurrentSelection(palette);
	fPalette->SetMessage('fpal');
	fPalette->SetTarget(this, nullptr);
	group->AddChild(fPalette, nullptr);

	group->AddChild(label("Colors"), nullptr);
	QVControl* counts = row();
	fCountEntry = new QVString(nullptr, 0);
	fCountEntry->SetAllowedChars("0123456789");
	fCountEntry->SetMessage('colc');
	fCountEntry->SetTarget(this, nullptr);
	counts->AddChild(fCountEntry, nullptr);
	fCountCycle = new QVCycle(nullptr, 0);
	// The position is the power of two: place 5 is "32". Place 0 means that the number in the
	// entry counts.
	static const char* const kCounts[] = { "User Specified", "2", "4", "8",
		"16", "32", "64", "128", "256" };
	for (const char* text : kCounts)
		fCountCycle->AddLabel(text);
	int32 stored;
	int32 k = 8;
	if (fInfo.FindInt32("ra_nb_colors", &stored))
		k = CountIndex(stored);
	fCount = 1 << k;
	fCountCycle->SetCurrentSelection(k);
	char text[16];
	snprintf(text, sizeof(text), "%d", int(fCount));
	fCountEntry->SetText(text, false);
	fCountCycle->SetMessage('ncol');
	fCountCycle->SetTarget(this, nullptr);
	counts->AddChild(fCountCycle, nullptr);
	group->AddChild(counts, nullptr);

	group->AddChild(label("Color Reduction"), nullptr);
	// The cycle is left empty, as the methods on offer depend on the palette. Update24to8(1) fills
	// it and then selects the stored fMethodIndex.
	fMethod = new QVCycle(nullptr, 0);
	fMethod->SetMessage('qant');
	fMethod->SetTarget(this, nullptr);
	group->AddChild(fMethod, nullptr);

	if (fAnim != nullptr) {
		// This box and "Dithering" send the same message, since Update24to8(3) reads both at once.
		fNetPositiveBox = QVExportGadgets::CheckBox("NetPositive Compatible", 'dith',
			fNetPositive, this);
		group->AddChild(fNetPositiveBox, nullptr);
	} else {
		group->AddChild(filler(), nullptr);
	}
	fDitherBox = QVExportGadgets::CheckBox("Dithering", 'dith', fDithering, this);
	group->AddChild(fDitherBox, nullptr);
	return group;
}


// Answers true when the message was one of the view's own, even if it changed nothing, so that a
// caller knows to stop there.
bool
QVRasterIOView::ProcessMessage(BMessage* message)
{
	if (message == nullptr)
		return false;
	switch (message->what) {
		case 'live':
			fLiveUpdate = fLive != nullptr && fLive->Value();
			return true;
		case 'size':
			UpdateSize();
			return true;
		case 'setc':
			SettingChanged(false);
			return true;
		case 'updt':
			UpdateRaster();
			return true;
		case 'fpal':
			Update24to8(1);
			return true;
		case 'qant':
			Update24to8(2);
			return true;
		case 'dith':
			Update24to8(3);
			return true;
		case 'ncol':
		{
			if (fCountCycle == nullptr || fCountEntry == nullptr)
				return true;
			const int32 k = fCountCycle->CurrentSelection();
			// "User Specified" brings no number of its own; the entry is read instead.
			if (k <= 0) {
				_CountTyped(fLiveUpdate);
				return true;
			}
			fCount = 1 << k;
			char text[16];
			snprintf(text, sizeof(text), "%d", int(fCount));
			// When the entry already shows this number there is nothing to rewrite and no new
			// estimate to make.
			if (strcmp(fCountEntry->Text(), text) == 0)
				return true;
			fCountEntry->SetText(text, true);
			if (fLiveUpdate)
				UpdateSize();
			return true;
		}
		case 'colc':
			_CountTyped(fLiveUpdate);
			return true;
		default:
			return false;
	}
}


void
QVRasterIOView::MessageReceived(BMessage* message)
{
	if (!ProcessMessage(message))
		QVControl::MessageReceived(message);
}


void
QVRasterIOView::_CountTyped(bool estimate)
{
	if (fCountEntry == nullptr)
		return;
	const char* typed = fCountEntry->Text();
	const int32 count = parse_count(typed);
	char text[16];
	snprintf(text, sizeof(text), "%d", int(count));
	// The entry is rewritten only when its text differs from the number taken: "007" becomes "7"
	// and then "2", as counts below 2 are raised.
	if (typed == nullptr || strcmp(typed, text) != 0)
		fCountEntry->SetText(text, true);
	// A count that is no power of two leaves k at 0, "User Specified": 64 selects place 6, 100
	// selects place 0.
	int32 k = 0;
	for (int32 i = 1; i <= 8; i++) {
		if ((1 << i) == count)
			k = i;
	}
	if (fCountCycle != nullptr && fCountCycle->CurrentSelection() != k)
		fCountCycle->SetCurrentSelection(k);
	const bool changed = count != fCount;
	// Stored before the estimate, because UpdateSize comes back here through UpdateInfo and must
	// then find no change.
	fCount = count;
	if (changed && estimate)
		UpdateSize();
}


// Takes over a change of palette (1), of reduction method (2) or of the two check boxes (3). A
// palette change goes on into the method step, because it rebuilds the list of methods.
void
QVRasterIOView::Update24to8(int32 what)
{
	if (fPalette == nullptr || fMethod == nullptr || fDitherBox == nullptr)
		return;
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	bool fromPalette = false;
	if (what == 1) {
		const int32 p = fPalette->CurrentSelection();
		// The label count lets the first call through even if the palette is the one already
		// noted, as the method list is still empty then.
		if (p == fPaletteIndex && fMethod->CountLabels() > 0)
			return;
		fPaletteIndex = p;
		fMethod->ClearLabels();
		const uint32 wanted = p > 0 ? QuantizerInfo::kFixed
			: QuantizerInfo::kAdaptive;
		const uint32 count = registry != nullptr ? registry->CountQuantizers() : 0;
		for (uint32 i = 0; i < count; i++) {
			QuantizerInfo* info = registry->QuantizerInfoAt(i);
			// A quantizer is listed when its flags include the wanted kind, so one that has both
			// flags appears for either sort of palette.
			if (info != nullptr && (info->Flags() & wanted) != 0)
				fMethod->AddLabel(info->Name());
		}
		if (fMethod->CountLabels() == 0)
			fMethod->AddLabel("Default");
		// The new list may be shorter than the old: place 4 in a list of three falls back to 0.
		if (fMethodIndex >= fMethod->CountLabels() || fMethodIndex < 0)
			fMethodIndex = 0;
		fMethod->SetCurrentSelection(fMethodIndex);
		replace_bool(fInfo, "24to8_isfixedpal", p != 0);
		fromPalette = true;
		what = 2;
	}
	if (what == 2) {
		const int32 m = fMethod->CurrentSelection();
		// After a palette change the same place may name another quantizer, so the step runs even
		// when the number is unchanged.
		if (!fromPalette && m == fMethodIndex)
			return;
		fMethodIndex = m;
		char name[256];
		// The cycle shows only the quantizers that suit the palette, so its places are not
		// registry positions; the id is looked up by name instead.
		if (fMethod->GetLabel(m, name) && registry != nullptr) {
			const uint32 count = registry->CountQuantizers();
			for (uint32 i = 0; i < count; i++) {
				QuantizerInfo* info = registry->QuantizerInfoAt(i);
				if (info != nullptr && strcmp(info->Name(), name) == 0) {
					replace_int32(fInfo, "24to8_quant_id", info->Id());
					break;
				}
			}
		}
		if (fLiveUpdate)
			UpdateSize();
		return;
	}
	if (what == 3) {
		const bool dithering = fDitherBox->Value();
		// A still export has no NetPositive box and keeps the value it was given.
		const bool netPositive = fNetPositiveBox != nullptr
			? fNetPositiveBox->Value() : fNetPositive;
		const bool changed = dithering != fDithering
			|| netPositive != fNetPositive;
		fDithering = dithering;
		fNetPositive = netPositive;
		if (changed && fLiveUpdate)
			UpdateSize();
	}
}


void
QVRasterIOView::UpdateInfo()
{
	// Takes in a number typed but not yet confirmed. No estimate is asked for, since UpdateSize
	// itself calls this method and would start over.
	if (fCountEntry != nullptr)
		_CountTyped(false);
	static const char* const kKeys[] = { "ra_back_col", "ra_do_html",
		"ra_nb_colors", "ra_hasbackcol", "24to8_fix_palette",
		"24to8_quantizer", "24to8_dithering", "24to8_netposcomp" };
	// The old values go first so that each key ends up with one value. The background colour is
	// put back only when there is a colour field.
	for (const char* key : kKeys)
		fInfo.RemoveName(key);
	if (fColour != nullptr)
		fInfo.AddInt32("ra_back_col", int32(fColour->Color().ARGBPixel()));
	fInfo.AddBool("ra_do_html", DoHtml());
	fInfo.AddInt32("ra_nb_colors", fCount);
	fInfo.AddBool("ra_hasbackcol", fOverride != nullptr && fOverride->Value());
	// A negative index is stored as 0, the place of "Adaptive".
	fInfo.AddInt32("24to8_fix_palette", fPaletteIndex < 0 ? 0 : fPaletteIndex);
	fInfo.AddInt32("24to8_quantizer", fMethodIndex);
	fInfo.AddBool("24to8_dithering", fDithering);
	fInfo.AddBool("24to8_netposcomp", fNetPositive);
	if (fOptions != nullptr) {
		// The handler's view is told last, when the common settings are already in fInfo.
		BMessage update('RaUp');
		fOptions->MessageReceived(&update);
	}
}


void
QVRasterIOView::_Estimate()
{
	if (fLiveUpdate)
		UpdateSize();
}


void
QVRasterIOView::UpdateSize()
{
	if (fSize == nullptr)
		return;
	// GuessSize reads fInfo, so the gadgets' state must be written there first.
	UpdateInfo();
	int32 bytes = -1;
	if (fStill != nullptr) {
		bytes = fStill->GuessSize(nullptr, fDocument, fViewer, &fInfo,
			fProgress);
	} else if (fAnim != nullptr) {
		// Kept frames are handed over only when there are some; otherwise the handler gets null
		// and has just the document to go by.
		bytes = fAnim->GuessSize(fFrames.CountItems() > 0 ? &fFrames : nullptr,
			fDocument, fViewer, QVExportGadgets::FindInt32(fInfo, "ra_1stframe", 0),
			QVExportGadgets::FindInt32(fInfo, "ra_lastframe", 0), &fInfo, fProgress);
	}
	fSize->SetLabel(SizeLabel(bytes).c_str(), true);
	// The estimate may have put up the progress display through fProgress, so it is taken down
	// again.
	if (fProgress != nullptr)
		fProgress->HideProgress();
}


const char*
QVRasterIOView::SizeText() const
{
	return fSize != nullptr ? fSize->Label() : nullptr;
}


void
QVRasterIOView::UpdateRaster()
{
	// Drops the kept frames, so the next estimate of an animation is made without them.
	fFrames.DeleteRasters();
}


void
QVRasterIOView::SettingChanged(bool exporting)
{
	// An export locks the gadgets and skips the estimate; RestoreEnabled unlocks them.
	if (exporting) {
		SetEnabled(false, true);
		if (fInfoGroup != nullptr)
			fInfoGroup->SetEnabled(false, true);
		if (fReductionGroup != nullptr)
			fReductionGroup->SetEnabled(false, true);
		return;
	}
	if (fColour != nullptr && fOverride != nullptr) {
		fColour->SetEnabled(fOverride->Value(), true);
		// Where a background is required the colour must be opaque: one with alpha 128 keeps its
		// red, green and blue and gets 255.
		if ((fFlags & kExportOptionalBackground) == 0
			&& fColour->Color().A() != 255) {
			qv_color colour = fColour->Color();
			colour.SetRGBA(colour.R(), colour.G(), colour.B(), 255);
			fColour->SetColor(colour, true, false);
		}
	}
	_Estimate();
}


void
QVRasterIOView::RestoreEnabled()
{
	SetEnabled(true, true);
	// Enabling the whole view also frees gadgets that are meant to stay locked, so the fixed
	// override box is disabled again and the colour field follows the box.
	if (fOverride != nullptr && (fFlags & kExportOptionalBackground) == 0)
		fOverride->SetEnabled(false, true);
	if (fColour != nullptr && fOverride != nullptr)
		fColour->SetEnabled(fOverride->Value(), true);
	if (fOptions != nullptr) {
		// Sent after the general enabling, so whatever the handler's view sets in answer is not
		// overwritten here.
		BMessage enabled(kExportGadgetsEnabled);
		fOptions->MessageReceived(&enabled);
	}
}


void
QVRasterIOView::AttachedToWindow()
{
	if (fOptions == nullptr)
		return;
	BMessage attached('RiAw');
	fOptions->MessageReceived(&attached);
}


bool
QVRasterIOView::DoHtml()
{
	// False as well when the box was not offered.
	return fHtml != nullptr && fHtml->Value();
}


void
QVRasterIOView::ShowExportFinished()
{
	if (RasterIO() != nullptr)
		RasterIO()->ShowExportFinished();
}
