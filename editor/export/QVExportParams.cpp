/*
 * Shows the option panels for the export formats and keeps the view's parameter message in step
 * with them. Each constructor fills its gadgets from that message, or from defaults, and makes the
 * panel their target; MessageReceived then writes changed values back into it. Fields are removed
 * before they are added again, so the message holds the current choice. The translator panel
 * differs: it hosts a configuration view made by the translator and deals with its size and
 * lifetime instead of message fields.
 */
#include "QVExportParams.h"

#include <algorithm>

#include <assert.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Message.h"
#include "QVBView.h"
#include "QVCheckBox.h"
#include "QVContainer.h"
#include "QVExportGadgets.h"
#include "QVLabel.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVStringSlider.h"
#include "QVTranslatorIO.h"
#include "QVView.h"
#include "View.h"

namespace {

// Takes 64 bits so that a large number is clamped before it is narrowed: 70000 with a limit of
// 65535 gives 65535 instead of a wrapped value.
int32
limit(int64 value, int32 low, int32 high)
{
	return int32(value < low ? low : value > high ? high : value);
}


void
set_title(QVTitleGroup* group, const char* title)
{
	group->SetLabel(title, false);
	group->SetOrientation(1);
	group->SetSpace(2);
}

}	// namespace


QVGifParams::QVGifParams(QVRasterView& view, bool animation)
	:
	QVTitleGroup(nullptr, 0),
	fView(view)
{
	// The view must already have its parameter message and document, as the message is read at
	// once.
	assert(view.mInfo != nullptr && view.mDoc != nullptr);
	set_title(this, "GIF Options");
	QVMessage* info = view.mInfo;
	fInterlace = QVExportGadgets::CheckBox("Interlace", 'setc',
		QVExportGadgets::FindBool(*info, "ra_interlace", false), this);
	AddChild(fInterlace, nullptr);
	// A still image gets the Interlace box alone. The loop and speed gadgets are not made, which
	// is why MessageReceived tests them for null.
	if (!animation)
		return;

	QVControl* grid = new QVControl(nullptr, 0);
	// The children below come in threes to match: Loop, its number and "Count", then the speed
	// box, the delay and its unit.
	grid->SetColumns(3);
	grid->SetOrientation(1);
	grid->SetSpace(2);
	int32 loop = -1;
	const bool hasLoop = info->FindInt32("gif_loop", &loop);
	// A missing or negative gif_loop means no looping. A stored 5 ticks the box and shows "5"; a
	// stored -1 leaves it unticked and shows "0".
	fLoop = QVExportGadgets::CheckBox("Loop", 'setc', hasLoop && loop >= 0, this);
	grid->AddChild(fLoop, nullptr);
	fCount = new QVString(nullptr, 0);
	fCount->SetAllowedChars("0123456789");
	char text[16];
	snprintf(text, sizeof(text), "%d", int(limit(hasLoop ? loop : 0, 0, 65535)));
	fCount->SetText(text, false);
	fCount->SetEnabled(fLoop->Value(), false);
	fCount->SetMessage('setc');
	fCount->SetTarget(this, nullptr);
	grid->AddChild(fCount, nullptr);
	QVControl* count = new QVControl(nullptr, 0);
	QVLabel* countLabel = new QVLabel(nullptr, 0);
	countLabel->SetLabel("Count", false);
	count->AddChild(countLabel, nullptr);
	count->AddChild(new QVControl(nullptr, 0), nullptr);
	grid->AddChild(count, nullptr);

	fSpeed = QVExportGadgets::CheckBox("Override Document Speed", 'sped',
		QVExportGadgets::FindBool(*info, "gif_use_speed", false), this);
	grid->AddChild(fSpeed, nullptr);
	fDelay = new QVSpinBox(nullptr, 0);
	fDelay->SetMinValue(0);
	fDelay->SetMaxValue(65535);
	fDelay->SetModulaValue(1);
	int32 speed = 0;
	// speed keeps its 0 when the message has no such field.
	info->FindInt32("gif_speed", &speed);
	fDelay->SetValue(float(speed));
	fDelay->SetEnabled(fSpeed->Value(), false);
	fDelay->SetMessage('sped');
	fDelay->SetTarget(this, nullptr);
	grid->AddChild(fDelay, nullptr);
	QVLabel* unit = new QVLabel(nullptr, 0);
	unit->SetLabel("/100th Seconds", false);
	grid->AddChild(unit, nullptr);
	AddChild(grid, nullptr);
}


void
QVGifParams::MessageReceived(BMessage* message)
{
	QVMessage* info = fView.mInfo;
	switch (message->what) {
		case kExportGadgetsEnabled:
			// Both fields go back to following their check boxes, whatever state they were left
			// in. The parameters are not touched.
			if (fLoop != nullptr && fCount != nullptr)
				fCount->SetEnabled(fLoop->Value(), true);
			if (fSpeed != nullptr && fDelay != nullptr)
				fDelay->SetEnabled(fSpeed->Value(), true);
			break;
		case 'setc':
		{
			info->RemoveName("ra_interlace");
			// Looping is expressed by the presence of gif_loop, so with the box unticked the field
			// stays removed.
			info->RemoveName("gif_loop");
			if (fLoop != nullptr && fCount != nullptr) {
				fCount->SetEnabled(fLoop->Value(), true);
				if (fLoop->Value()) {
					const char* typed = fCount->Text();
					// strtoll stops at its own limit on very long digit strings, and limit then
					// brings the number down to 65535. An empty field counts as 0.
					const int32 count = limit(typed != nullptr
						? strtoll(typed, nullptr, 10) : 0, 0, 65535);
					char text[16];
					snprintf(text, sizeof(text), "%d", int(count));
					// Shows the number really stored when it differs from what was typed: "007"
					// turns into "7" and "70000" into "65535".
					if (typed == nullptr || strcmp(typed, text) != 0)
						fCount->SetText(text, true);
					info->AddInt32("gif_loop", count);
				}
			}
			info->AddBool("ra_interlace", fInterlace != nullptr
				&& fInterlace->Value());
			break;
		}
		case 'sped':
		{
			info->RemoveName("gif_use_speed");
			info->RemoveName("gif_speed");
			if (fSpeed == nullptr || fDelay == nullptr)
				break;
			fDelay->SetEnabled(fSpeed->Value(), true);
			// Whole hundredths are stored, so 12.7 becomes 12 and the box is set to match.
			const int32 speed = int32(trunc(fDelay->Value()));
			fDelay->SetValue(float(speed));
			// The delay is stored even while the override is off, so it is still there when the
			// box is ticked again.
			info->AddInt32("gif_speed", speed);
			info->AddBool("gif_use_speed", fSpeed->Value());
			break;
		}
		default:
			QVTitleGroup::MessageReceived(message);
			break;
	}
}


QVJpegParams::QVJpegParams(QVRasterView& view)
	:
	QVTitleGroup(nullptr, 0),
	fView(view)
{
	assert(view.mInfo != nullptr && view.mDoc != nullptr);
	set_title(this, "JPEG Options");
	QVMessage* info = view.mInfo;
	fProgressive = QVExportGadgets::CheckBox("Progressive", 'set1',
		QVExportGadgets::FindBool(*info, "ra_interlace", false), this);
	AddChild(fProgressive, nullptr);
	QVControl* row = new QVControl(nullptr, 0);
	row->SetSpace(4);
	QVLabel* label = new QVLabel(nullptr, 0);
	label->SetLabel("Quality", false);
	row->AddChild(label, nullptr);
	fQuality = new QVStringSlider(nullptr, 0);
	fQuality->SetLabel("Quality", false);
	fQuality->SetMinValue(0, false);
	fQuality->SetMaxValue(100, false);
	fQuality->SetSmallStep(1);
	int32 quality;
	if (!info->FindInt32("jpeg_quality", &quality)) {
		// The view starts at 80; the handler's own default stays 100.
		quality = 80;
		// Stored right away, so an export made without moving the slider uses the quality it
		// shows.
		info->AddInt32("jpeg_quality", quality);
	}
	fQuality->SetValue(float(quality), false);
	fQuality->SetMessage('set2');
	fQuality->SetTarget(this, nullptr);
	row->AddChild(fQuality, nullptr);
	AddChild(row, nullptr);
}


void
QVJpegParams::MessageReceived(BMessage* message)
{
	QVMessage* info = fView.mInfo;
	switch (message->what) {
		case 'set1':
		case 'RaUp':
			// Progressive uses the same field as the Interlace boxes of the GIF and PNG panels, so
			// the choice carries over between panels that work on the same message.
			info->RemoveName("ra_interlace");
			info->AddBool("ra_interlace", fProgressive->Value());
			break;
		case 'set2':
			info->RemoveName("jpeg_quality");
			info->AddInt32("jpeg_quality",
				int32(lroundf(fQuality->CurrentValue())));
			break;
		default:
			QVTitleGroup::MessageReceived(message);
			break;
	}
}


QVPngParams::QVPngParams(QVRasterView& view)
	:
	QVTitleGroup(nullptr, 0),
	fView(view)
{
	assert(view.mInfo != nullptr && view.mDoc != nullptr);
	set_title(this, "PNG Options");
	fInterlace = QVExportGadgets::CheckBox("Interlace", 'set1',
		QVExportGadgets::FindBool(*view.mInfo, "ra_interlace", false), this);
	AddChild(fInterlace, nullptr);
	// Building this panel replaces any colour type set before with 2; no gadget here changes it
	// afterwards.
	view.mInfo->RemoveName("png_color_type");
	view.mInfo->AddInt32("png_color_type", 2);
}


void
QVPngParams::MessageReceived(BMessage* message)
{
	if (message->what == 'set1') {
		fView.mInfo->RemoveName("ra_interlace");
		fView.mInfo->AddBool("ra_interlace", fInterlace->Value());
		return;
	}
	QVTitleGroup::MessageReceived(message);
}


QVTgaParams::QVTgaParams(QVRasterView& view)
	:
	QVTitleGroup(nullptr, 0),
	fView(view)
{
	assert(view.mInfo != nullptr && view.mDoc != nullptr);
	set_title(this, "Targa Options");
	QVMessage* info = view.mInfo;
	bool value;
	// value only serves to test for the field. Defaults are written for missing fields alone, so
	// earlier choices survive.
	if (!info->FindBool("targa_save_alpha", &value))
		info->AddBool("targa_save_alpha", true);
	if (!info->FindBool("targa_rle_compress", &value))
		info->AddBool("targa_rle_compress", false);
	fAlpha = QVExportGadgets::CheckBox("Save Alpha (32 bit instead of 24)", 'setc',
		QVExportGadgets::FindBool(*info, "targa_save_alpha", true), this);
	AddChild(fAlpha, nullptr);
}


void
QVTgaParams::MessageReceived(BMessage* message)
{
	if (message->what == 'setc') {
		QVMessage* info = fView.mInfo;
		// Run-length compression has no gadget here. Its value is read before the field is removed
		// and then put back, so one chosen elsewhere is kept, and a missing one becomes false.
		const bool rle = QVExportGadgets::FindBool(*info, "targa_rle_compress", false);
		info->RemoveName("targa_save_alpha");
		info->AddBool("targa_save_alpha", fAlpha->Value());
		info->RemoveName("targa_rle_compress");
		info->AddBool("targa_rle_compress", rle);
		return;
	}
	QVTitleGroup::MessageReceived(message);
}


QVTranslatorParams::QVTranslatorParams(QVRasterView& view)
	:
	QVTitleGroup(nullptr, 0),
	fView(view),
	fRect(1, 1, -1, -1)
{
	set_title(this, "BeOS Translator Configuration");
	// Any other kind of handler gives null here and leads to the label at the end, as does a
	// translator without a configuration view.
	QVTranslatorIO* io = dynamic_cast<QVTranslatorIO*>(view.fIO);
	BView* config = nullptr;
	BRect rect;
	if (io != nullptr && io->MakeConfigurationView(config, rect)) {
		// The translator's view sits in a frame of its own, which the
		// gadget keeps at its place; the frame owns the view.
		config->SetResizingMode(B_FOLLOW_NONE);
		fConfig = config;
		fRect = QVRect<int32>(int32(rect.left), int32(rect.top),
			int32(rect.right), int32(rect.bottom));
		fFrame = new QVView(fRect, "translator settings", B_WILL_DRAW);
		// The frame takes over the position the translator reported, so the view itself moves to
		// the frame's origin; otherwise the offset would count twice.
		config->MoveTo(0, 0);
		fFrame->AddChild(config);
		fHost = new QVBView(nullptr, 0);
		fHost->SetView(fFrame);
		fHost->SetUserMinSize(QVPoint<int32>(fRect.right - fRect.left,
			fRect.bottom - fRect.top));
		AddChild(fHost, nullptr);
		return;
	}
	QVLabel* none = new QVLabel(nullptr, 0);
	none->SetLabel("This BeOS Translator has no Configuration Parameters.",
		false);
	AddChild(none, nullptr);
	AddChild(new QVControl(nullptr, 0), nullptr);
}


QVTranslatorParams::~QVTranslatorParams()
{
	// The hosting gadget never deletes the view it hosts.
	if (fHost != nullptr)
		fHost->SetView(nullptr);
	// The order matters: the host lets go first, then the frame leaves its parent, because an
	// attached BView must not be deleted. Deleting the frame also deletes the translator's view
	// inside it.
	if (fFrame != nullptr) {
		if (fFrame->Parent() != nullptr)
			fFrame->RemoveSelf();
		delete fFrame;
	}
}


void
QVTranslatorParams::MessageReceived(BMessage* message)
{
	if (message->what != 'RiAw') {
		QVTitleGroup::MessageReceived(message);
		return;
	}
	// fFrame needs no test of its own, as the constructor makes it together with fHost.
	if (fConfig == nullptr || fHost == nullptr)
		return;
	// Once in the window the view may have grown; the gadget takes the
	// union of both rectangles, with room for the frame's edge.
	fConfig->SetResizingMode(B_FOLLOW_NONE);
	const BRect bounds = fConfig->Bounds();
	// The rectangle can grow but not shrink. From 0,0,200,100 and bounds of 0,0,240,90 it becomes
	// 0,0,240,100; the frame is then 240 by 100 and the gadget's minimum size 240 by 116.
	fRect.left = std::min(fRect.left, int32(bounds.left));
	fRect.top = std::min(fRect.top, int32(bounds.top));
	fRect.right = std::max(fRect.right, int32(bounds.right));
	fRect.bottom = std::max(fRect.bottom, int32(bounds.bottom));
	fFrame->ResizeTo(fRect.right - fRect.left, fRect.bottom - fRect.top);
	fHost->SetUserMinSize(QVPoint<int32>(fRect.right - fRect.left,
		fRect.bottom - fRect.top + 16));
	// There is no container to lay out while the panel is not placed in one.
	if (Container() != nullptr)
		Container()->ResetLayout(nullptr, true);
}
