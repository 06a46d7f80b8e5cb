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

const uint32 kStrokeKind = 1;
const uint32 kFillKind = 2;
const uint32 kChanged = 3;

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
	fSettings->Hide(true);
	page->AddChild(fSettings, nullptr);
	TabGroup()->AddChild(page, nullptr);
	TabGroup()->AddChild(fFill, nullptr);
	TabGroup()->Select(1);
	SetValid(true);
	RefreshSnapshot();
}


QVOptionControlVectorText::~QVOptionControlVectorText()
{
	delete fDirection;
}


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
	if (direction == 0 || direction == 1)
		message->AddBool("Direction", direction == 0);
	message->AddInt32("what", 6);
	message->AddPointer("Stroke", fStroke->CopyOfValue());
	message->AddPointer("Fill", fFill->CopyOfValue());
	message->AddFloat("Width", fWidth->CurrentValue());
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
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != 6) {
		return;
	}
	void* pointer = nullptr;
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
	fFont->CheckLink();
	bool flag = true;
	message->FindBool("Direction", &flag);
	fDirection->SetCurrentSelection(flag ? 0 : 1);
	if (message->FindBool("FlipH", &flag))
		fFlipH->SetValue(flag);
	if (message->FindBool("FlipV", &flag))
		fFlipV->SetValue(flag);
	if (message->FindPointer("Dash", &pointer))
		fDash->SetDash(static_cast<QVDash*>(pointer));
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
