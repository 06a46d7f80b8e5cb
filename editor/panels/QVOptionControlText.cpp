// The text tool's option control.
#include "QVOptionControlText.h"

#include <cstdlib>

#include "Message.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVFiller.h"
#include "QVFillerInspectorContainer.h"
#include "QVLabel.h"
#include "QVMessage.h"
#include "QVPanelLayout.h"
#include "QVOptionControlVector.h"
#include "QVOptionFontPicker.h"
#include "QVOptionPickers.h"
#include "QVStringSlider.h"
#include "QVTabGroup.h"

namespace {

// Provides the option controls for plain text and for text on a curve. Each constructor wires its
// gadgets to the control through message codes, and MessageReceived() sorts these into paint
// changes, which also post the change and refresh the snapshot, and the rest, which mostly go to
// the base class. BuildOptionMessage() gathers the gadget values into a message. The plain text
// control can also load such a message, and it shows the width and dash settings only while its
// stroke selector is not 0.
const uint32 kStrokeKind = 1;
const uint32 kFillKind = 2;
// Must differ from the two paint codes, so that a font, dash or flip change reaches the default
// branch and not the paint handling.
const uint32 kChanged = 3;

// Makes a flip box that reports kChanged to the given control. The caller still has to add it to a
// parent.
QVCheckBox*
make_flip(QVControl* target, const char* label)
{
	QVCheckBox* box = new QVCheckBox(nullptr, 0);
	box->SetLabel(label, false);
	box->SetMessage(kChanged);
	box->SetTarget(target, nullptr);
	return box;
}

}	// namespace


QVOptionControlVectorText::QVOptionControlVectorText(QVFontCache* cache)
{
	SetTitle("Text Tool");
	qv_filler_config config(true, true, true, false);
	fStroke = new QVFillerInspectorContainer(&config, 0);
	fStroke->SetMessage(kStrokeKind);
	fStroke->SetTarget(this, nullptr);
	fFill = new QVFillerInspectorContainer(&config, -1);
	fFill->SetMessage(kFillKind);
	fFill->SetTarget(this, nullptr);
	fFill->SetLabel("Fill", true);
	fDash = new QVOptionControlDash();
	fDash->SetMessage(kChanged);
	fDash->SetTarget(this, nullptr);
	fWidth = qv_option_width_slider(this, 1);
	fDirection = new QVCycle(nullptr, 0);
	fDirection->AddLabel("Horizontal");
	fDirection->AddLabel("Vertical");
	// Vertical is listed but disabled for choosing. Its index 1 still matters, because a loaded
	// message can select it.
	fDirection->DisableLabel(1, true);
	fDirection->SetCurrentSelection(0);
	fDirection->SetMessage(kChanged);
	fDirection->SetTarget(this, nullptr);
	fFlipH = make_flip(this, "Horiz");
	fFlipV = make_flip(this, "Vert");
	fFont = new QVOptionControlFontPicker(cache);
	fFont->SetMessage(kChanged);
	fFont->SetTarget(this, nullptr);

	AddChild(fFont, nullptr);
	QVControl* flips = new QVControl(nullptr, 0);
	flips->AddChild(qv_panel_label("Flip:"), nullptr);
	flips->AddChild(fFlipH, nullptr);
	flips->AddChild(fFlipV, nullptr);
	flips->AddChild(new QVControl(nullptr, 0), nullptr);
	AddChild(flips, nullptr);
	AddChild(TabGroup(), nullptr);

	QVControl* page = new QVControl(nullptr, 0);
	page->SetOrientation(1);
	page->SetLabel("Stroke", true);
	page->AddChild(fStroke, nullptr);
	fSettings = new QVControl(nullptr, 0);
	fSettings->SetOrientation(1);
	fSettings->SetColumns(2);
	fSettings->AddChild(qv_panel_label("Width:"), nullptr);
	fSettings->AddChild(fWidth, nullptr);
	fSettings->AddChild(qv_panel_label("Dash:"), nullptr);
	fSettings->AddChild(fDash, nullptr);
	// Width and dash start hidden. ManageControl() shows them once the stroke selector has a value
	// other than 0.
	fSettings->Hide(true);
	page->AddChild(fSettings, nullptr);
	TabGroup()->AddChild(page, nullptr);
	TabGroup()->AddChild(fFill, nullptr);
	// Opens on the Fill page: Stroke was added first and has index 0, Fill has index 1.
	TabGroup()->Select(1);
	SetValid(true);
	RefreshSnapshot();
}


QVOptionControlVectorText::~QVOptionControlVectorText()
{
	delete fDirection;
}


// Brings the width and dash group in line with the stroke selector and lays the control out again.
// It must run after anything that may change the stroke's kind, whether an edit or a load.
void
QVOptionControlVectorText::ManageControl()
{
	fSettings->Hide(fStroke->Selector()->Value() == 0);
	ResetLayout(true, false);
}


QVMessage*
QVOptionControlVectorText::BuildOptionMessage()
{
	QVMessage* message = QVOptionControlView::BuildOptionMessage();
	const int32 direction = fDirection->CurrentSelection();
	// The direction travels as a bool, true for index 0 (horizontal) and false for index 1
	// (vertical). Any other selection leaves the field out, which SetOptionMessage() then reads as
	// horizontal.
	if (direction == 0 || direction == 1)
		message->AddBool("Direction", direction == 0);
	message->AddInt32("what", 6);
	message->AddPointer("Stroke", fStroke->CopyOfValue());
	message->AddPointer("Fill", fFill->CopyOfValue());
	message->AddFloat("Width", fWidth->CurrentValue());
	// The path is this method's to release, with free() and not delete, once it has been added to
	// the message.
	char* font = fFont->GetFontPath();
	message->AddString("FontPathName", font);
	free(font);
	message->AddFloat("FontSize1", fFont->GetFontSize1());
	message->AddFloat("FontSize2", fFont->GetFontSize2());
	message->AddFloat("Spacing", fFont->GetSpacing());
	message->AddFloat("Shearing", fFont->GetShearing());
	message->AddBool("FlipH", fFlipH->Value());
	message->AddBool("FlipV", fFlipV->Value());
	message->AddPointer("Dash", fDash->GetDash());
	return message;
}


void
QVOptionControlVectorText::SetOptionMessage(QVMessage* message)
{
	int32 what = -1;
	// Messages of other tools share field names such as "Stroke" and "Width", so the number is
	// checked before any field is read or any pointer cast.
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != 6) {
		return;
	}
	void* pointer = nullptr;
	// A null paint is skipped just like a missing one, and the editor keeps its value.
	if (message->FindPointer("Stroke", &pointer) && pointer != nullptr)
		fStroke->SetValue(static_cast<qv_filler*>(pointer));
	if (message->FindPointer("Fill", &pointer) && pointer != nullptr)
		fFill->SetValue(static_cast<qv_filler*>(pointer));
	float value = 0;
	if (message->FindFloat("Width", &value))
		fWidth->SetCurrentValue(value, true);
	const char* font = nullptr;
	if (message->FindString("FontPathName", &font))
		fFont->SetFontPath(font);
	if (message->FindFloat("FontSize1", &value))
		fFont->SetFontSize1(value);
	if (message->FindFloat("FontSize2", &value))
		fFont->SetFontSize2(value);
	float spacing = 100;
	message->FindFloat("Spacing", &spacing);
	fFont->SetSpacing(spacing);
	float shearing = 0;
	message->FindFloat("Shearing", &shearing);
	fFont->SetShearing(shearing);
	// Called after both sizes are set, so that it sees the new pair and not one new and one old
	// size. The 'hoo1' case keeps the same order.
	fFont->CheckLink();
	// The initial true serves "Direction" alone. The flips reuse the variable but apply it only
	// when their field was found, so the direction cannot leak into them.
	bool flag = true;
	message->FindBool("Direction", &flag);
	fDirection->SetCurrentSelection(flag ? 0 : 1);
	if (message->FindBool("FlipH", &flag))
		fFlipH->SetValue(flag);
	if (message->FindBool("FlipV", &flag))
		fFlipV->SetValue(flag);
	// Unlike the paints, a dash field that is present but null is handed on to the picker.
	if (message->FindPointer("Dash", &pointer))
		fDash->SetDash(static_cast<QVDash*>(pointer));
	// The loaded stroke may have another kind, so the width and dash group is updated before the
	// snapshot is refreshed.
	ManageControl();
	RefreshSnapshot();
}


void
QVOptionControlVectorText::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kStrokeKind:
		case kFillKind:
			PostChange();
			ManageControl();
			RefreshSnapshot();
			break;
		// Takes new font sizes from outside the gadgets. Either size may be missing and then stays
		// as it is, and PostChange() is not called here, unlike in the paint cases.
		case 'hoo1':
		{
			float size = 0;
			if (message->FindFloat("FontSize1", &size) == B_OK)
				fFont->SetFontSize1(size);
			if (message->FindFloat("FontSize2", &size) == B_OK)
				fFont->SetFontSize2(size);
			fFont->CheckLink();
			RefreshSnapshot();
			break;
		}
		default:
			QVOptionControlView::MessageReceived(message);
	}
}


// #pragma mark - text on a curve


QVOptionControlVectorTextBezier::QVOptionControlVectorTextBezier(
	QVFontCache* cache)
{
	SetTitle("Text on Bezier Tool");
	qv_filler_config config(true, true, true, false);

	QVControl* top = new QVControl(nullptr, 0);
	top->AddChild(qv_panel_label("Edit object:"), nullptr);
	fSwitch = new QVCycle(nullptr, 0);
	fSwitch->AddLabel("Text");
	fSwitch->AddLabel("Bezier");
	// Code 12 only switches pages in MessageReceived(); it must stay apart from the paint codes 1,
	// 2, 10 and 11.
	fSwitch->SetMessage(uint32(12));
	fSwitch->SetTarget(this, nullptr);
	top->AddChild(fSwitch, nullptr);
	AddChild(top, nullptr);

	fTextGroup = new QVControl(nullptr, 0);
	fTextGroup->SetOrientation(1);
	fFont = new QVOptionControlFontPicker(cache);
	fFont->SetMessage(kChanged);
	fFont->SetTarget(this, nullptr);
	fTextGroup->AddChild(fFont, nullptr);
	QVControl* row = new QVControl(nullptr, 0);
	row->AddChild(qv_panel_label("Align:"), nullptr);
	fDirection = new QVCycle(nullptr, 0);
	fDirection->AddLabel("Horizontal");
	fDirection->AddLabel("Vertical");
	fDirection->DisableLabel(1, true);
	fDirection->SetMessage(kChanged);
	fDirection->SetTarget(this, nullptr);
	row->AddChild(fDirection, nullptr);
	row->AddChild(new QVControl(nullptr, 0), nullptr);
	row->AddChild(qv_panel_label("Flip:"), nullptr);
	fFlipH = make_flip(this, "Horiz");
	// Both flip boxes are disabled here, yet their values still go into the option message.
	fFlipH->SetEnabled(false, true);
	row->AddChild(fFlipH, nullptr);
	fFlipV = new QVCheckBox(nullptr, 0);
	fFlipV->SetLabel("Vert", false);
	fFlipV->SetEnabled(false, true);
	row->AddChild(fFlipV, nullptr);
	fTextGroup->AddChild(row, nullptr);
	AddChild(fTextGroup, nullptr);
	AddChild(TabGroup(), nullptr);

	// Builds the width and dash grid for one of the two strokes. It hands the new slider and dash
	// picker back through the pointers, so the text and the curve each fill their own fields; the
	// starting width is 1 for the text and 4 for the curve.
	auto settings = [&](QVStringSlider** width, QVOptionControlDash** dash,
			float start) {
		QVControl* grid = new QVControl(nullptr, 0);
		grid->SetOrientation(1);
		grid->SetColumns(2);
		*width = qv_option_width_slider(this, start);
		grid->AddChild(qv_panel_label("Width:"), nullptr);
		grid->AddChild(*width, nullptr);
		*dash = new QVOptionControlDash();
		(*dash)->SetMessage(kChanged);
		(*dash)->SetTarget(this, nullptr);
		grid->AddChild(qv_panel_label("Dash:"), nullptr);
		grid->AddChild(*dash, nullptr);
		return grid;
	};
	// Makes a paint editor that reports under the given code. The codes are written as plain
	// numbers and must match the cases in MessageReceived(): 1 and 2 for the text's stroke and
	// fill, 10 and 11 for the curve's.
	auto editor = [&](uint32 what) {
		QVFillerInspectorContainer* paint
			= new QVFillerInspectorContainer(&config, -1);
		paint->SetMessage(what);
		paint->SetTarget(this, nullptr);
		return paint;
	};

	fPages[0] = new QVControl(nullptr, 0);
	fPages[0]->SetOrientation(1);
	fPages[0]->SetLabel("Stroke", true);
	fStroke = editor(1);
	fPages[0]->AddChild(fStroke, nullptr);
	fSettings = settings(&fWidth, &fDash, 1);
	fPages[0]->AddChild(fSettings, nullptr);
	fFill = editor(2);
	fFill->SetLabel("Fill", true);
	fPages[1] = fFill;

	fPages[2] = new QVControl(nullptr, 0);
	fPages[2]->SetOrientation(1);
	fPages[2]->SetLabel("Stroke", true);
	fCurveStroke = editor(10);
	fPages[2]->AddChild(fCurveStroke, nullptr);
	fCurveSettings = settings(&fCurveWidth, &fCurveDash, 4);
	fCurveCaps = new QVOptionControlVectorCaps();
	fCurveCaps->SetMessage(kChanged);
	fCurveCaps->SetTarget(this, nullptr);
	// Caps exist for the curve alone, so they are added to its grid after the shared rows.
	fCurveSettings->AddChild(qv_panel_label("Caps:"), nullptr);
	fCurveSettings->AddChild(fCurveCaps, nullptr);
	fPages[2]->AddChild(fCurveSettings, nullptr);
	fCurveFill = editor(11);
	fCurveFill->SetLabel("Fill", true);
	fPages[3] = fCurveFill;
	// The pages are added in array order because _ShowObject() selects tabs by these same indexes.
	// Adding them in another order would open the wrong page.
	for (QVControl* page : fPages)
		TabGroup()->AddChild(page, nullptr);
	// The curve pages start hidden, in keeping with "Text" as the first entry of the switch.
	fPages[2]->Hide(true);
	fPages[3]->Hide(true);
	SetValid(true);
	RefreshSnapshot();
}


// Swaps the two sets of pages and then selects the first of the set now shown, tab 2 for the curve
// or tab 0 for the text, so that the selected tab is not one just hidden.
void
QVOptionControlVectorTextBezier::_ShowObject(bool curve)
{
	fTextGroup->Hide(curve);
	fPages[0]->Hide(curve);
	fPages[1]->Hide(curve);
	fPages[2]->Hide(!curve);
	fPages[3]->Hide(!curve);
	TabGroup()->Select(curve ? 2 : 0);
	ResetLayout(true, false);
}


// Writes both objects into one message whichever is on screen. The curve's fields end in "_bez" to
// keep them apart from the text's fields of the same name. Of the font settings only the path and
// the first size are included.
QVMessage*
QVOptionControlVectorTextBezier::BuildOptionMessage()
{
	QVMessage* message = QVOptionControlView::BuildOptionMessage();
	message->AddInt32("what", 9);
	message->AddPointer("Stroke", fStroke->CopyOfValue());
	message->AddPointer("Fill", fFill->CopyOfValue());
	message->AddFloat("Width", fWidth->CurrentValue());
	char* font = fFont->GetFontPath();
	message->AddString("FontPathName", font);
	free(font);
	message->AddFloat("FontSize1", fFont->GetFontSize1());
	message->AddBool("FlipH", fFlipH->Value());
	message->AddBool("FlipV", fFlipV->Value());
	message->AddPointer("Dash", fDash->GetDash());
	message->AddPointer("Stroke_bez", fCurveStroke->CopyOfValue());
	message->AddPointer("Fill_bez", fCurveFill->CopyOfValue());
	message->AddFloat("Width_bez", fCurveWidth->CurrentValue());
	message->AddInt32("Cap1_bez", fCurveCaps->GetCap1());
	message->AddInt32("Cap2_bez", fCurveCaps->GetCap2());
	message->AddPointer("Dash_bez", fCurveDash->GetDash());
	return message;
}


void
QVOptionControlVectorTextBezier::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 1:
		case 10:
		{
			PostChange();
			// The code tells which stroke changed, and the editor and the settings group must come
			// from the same object. With code 10 and a selector value of 0, for example, the
			// curve's width, dash and caps are hidden while the text's settings stay as they are.
			QVFillerInspectorContainer* paint
				= message->what == 1 ? fStroke : fCurveStroke;
			QVControl* group = message->what == 1 ? fSettings : fCurveSettings;
			group->Hide(paint->Selector()->Value() == 0);
			ResetLayout(true, false);
			RefreshSnapshot();
			break;
		}
		case 2:
		case 11:
			PostChange();
			RefreshSnapshot();
			break;
		case 12:
			// Changes what is shown and nothing else: no change is posted and the snapshot is not
			// refreshed.
			_ShowObject(fSwitch->CurrentSelection() == 1);
			break;
		default:
			QVOptionControlView::MessageReceived(message);
	}
}
