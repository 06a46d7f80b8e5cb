// The vector tools' option controls.
#include "QVOptionControlVector.h"

#include "Message.h"
#include "QVFiller.h"
#include "QVFillerInspectorContainer.h"
#include "QVLabel.h"
#include "QVMessage.h"
#include "QVOptionPickers.h"
#include "QVPanelLayout.h"
#include "QVStringSlider.h"
#include "QVTabGroup.h"
#include "QVValueString.h"

namespace {

// The paint editors' kind changes.
const uint32 kStrokeKind = 1;
const uint32 kFillKind = 2;
// Must stay equal to the 3 that QVOptionControlView::MessageReceived tests for: MessageReceived
// below passes this code on, and the base then refreshes the snapshot and tells the window.
const uint32 kChanged = 3;

QVControl*
make_group(int32 columns)
{
	QVControl* group = new QVControl(nullptr, 0);
	group->SetOrientation(1);
	if (columns > 1)
		group->SetColumns(columns);
	return group;
}

void
add_row(QVControl* grid, const char* label, QVControl* gadget)
{
	grid->AddChild(qv_panel_label(label), nullptr);
	grid->AddChild(gadget, nullptr);
}

}	// namespace


QVStringSlider*
qv_option_width_slider(QVControl* target, float start)
{
	QVStringSlider* slider = new QVStringSlider(nullptr, 0);
	slider->SetMessage(kChanged);
	slider->SetTarget(target, nullptr);
	slider->Slider()->SetModulaValue(1);
	slider->SetMinValue(1, true);
	slider->SetMaxValue(50, true);
	slider->String()->SetFixString("50 ");
	slider->SetCurrentValue(start, true);
	return slider;
}


QVOptionControlVector::QVOptionControlVector(const Kind& kind)
	:
	fKind(kind)
{
	SetTitle(kind.title);
	if (kind.radii) {
		QVControl* radii = make_group(2);
		fRx = qv_option_width_slider(this, 4);
		fRy = qv_option_width_slider(this, 4);
		add_row(radii, "X radius:", fRx);
		add_row(radii, "Y radius:", fRy);
		AddChild(radii, nullptr);
	}
	// Once the group has a parent, DropTabGroup in the base's destructor leaves it to the gadget
	// tree instead of deleting it.
	AddChild(TabGroup(), nullptr);

	qv_filler_config config(true, true, true, false);
	QVControl* page = make_group(1);
	page->SetLabel("Stroke", true);
	fStroke = new QVFillerInspectorContainer(&config, -1);
	fStroke->SetMessage(kStrokeKind);
	fStroke->SetTarget(this, nullptr);
	if (!kind.fill)
		fStroke->SetLabel("Stroke", true);
	page->AddChild(fStroke, nullptr);

	// Width, dash, caps and joins share one group apart from the stroke editor, so ManageControl
	// can hide them together while the editor stays visible to switch the stroke on again.
	fSettings = make_group(2);
	fWidth = qv_option_width_slider(this, 1);
	add_row(fSettings, "Width:", fWidth);
	fDash = new QVOptionControlDash();
	fDash->SetMessage(kChanged);
	fDash->SetTarget(this, nullptr);
	add_row(fSettings, "Dash:", fDash);
	if (kind.caps) {
		fCaps = new QVOptionControlVectorCaps();
		fCaps->SetMessage(kChanged);
		fCaps->SetTarget(this, nullptr);
		add_row(fSettings, "Caps:", fCaps);
	}
	if (kind.join) {
		fJoin = new QVOptionControlVectorJoin();
		fJoin->SetMessage(kChanged);
		fJoin->SetTarget(this, nullptr);
		add_row(fSettings, "Joins:", fJoin);
	}
	page->AddChild(fSettings, nullptr);
	TabGroup()->AddChild(page, nullptr);

	// Without a fill, fFill stays null, as fCaps, fJoin, fRx and fRy do for kinds that lack them;
	// code that uses these gadgets has to test for null first.
	if (kind.fill) {
		fFill = new QVFillerInspectorContainer(&config, 0);
		fFill->SetLabel("Fill", true);
		fFill->SetMessage(kFillKind);
		fFill->SetTarget(this, nullptr);
		TabGroup()->AddChild(fFill, nullptr);
	}
	SetValid(true);
	// Comes last because it reads the gadgets made above. A virtual call from a constructor stops
	// at this class's BuildOptionMessage, which suffices because the kinds at the end add no
	// override.
	RefreshSnapshot();
}


QVOptionControlVector::~QVOptionControlVector() = default;


void
QVOptionControlVector::ManageControl()
{
	fSettings->Hide(fStroke->Selector()->Value() == 0);
	ResetLayout(true, false);
}


void
QVOptionControlVector::MessageReceived(BMessage* message)
{
	if (message->what == kStrokeKind || message->what == kFillKind) {
		// PostChange only queues code 3, and does nothing without a window. The direct refresh
		// below lets other threads get the new paint before that code arrives.
		PostChange();
		ManageControl();
		RefreshSnapshot();
		return;
	}
	QVOptionControlView::MessageReceived(message);
}


QVMessage*
QVOptionControlVector::BuildOptionMessage()
{
	QVMessage* message = QVOptionControlView::BuildOptionMessage();
	message->AddInt32("what", fKind.what);
	message->AddPointer("Stroke", fStroke->CopyOfValue());
	if (fFill != nullptr)
		message->AddPointer("Fill", fFill->CopyOfValue());
	message->AddFloat("Width", fWidth->CurrentValue());
	if (fCaps != nullptr) {
		message->AddInt32("Cap1", fCaps->GetCap1());
		message->AddInt32("Cap2", fCaps->GetCap2());
	}
	if (fJoin != nullptr)
		message->AddInt32("Join", fJoin->GetJoin());
	if (fRx != nullptr) {
		message->AddFloat("Rx", fRx->CurrentValue());
		message->AddFloat("Ry", fRy->CurrentValue());
	}
	// Unlike the paints, the dash is not copied: the pointer leads into the TabDash table, and
	// null stands for no dash.
	message->AddPointer("Dash", fDash->GetDash());
	return message;
}


void
QVOptionControlVector::SetOptionMessage(QVMessage* message)
{
	int32 what = -1;
	// A message of another kind is refused before a gadget changes: the rectangle control (2)
	// ignores one with 3. The start value -1 matches none of the kinds below.
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != fKind.what) {
		return;
	}
	void* pointer = nullptr;
	if (message->FindPointer("Stroke", &pointer) && pointer != nullptr)
		fStroke->SetValue(static_cast<qv_filler*>(pointer));
	if (fFill != nullptr && message->FindPointer("Fill", &pointer)
		&& pointer != nullptr) {
		fFill->SetValue(static_cast<qv_filler*>(pointer));
	}
	float value = 0;
	if (message->FindFloat("Width", &value))
		fWidth->SetCurrentValue(value, true);
	if (fRx != nullptr && message->FindFloat("Rx", &value))
		fRx->SetCurrentValue(value, true);
	if (fRy != nullptr && message->FindFloat("Ry", &value))
		fRy->SetCurrentValue(value, true);
	int32 number = 0;
	if (fCaps != nullptr && message->FindInt32("Cap1", &number))
		fCaps->SetCap1(number);
	if (fCaps != nullptr && message->FindInt32("Cap2", &number))
		fCaps->SetCap2(number);
	if (fJoin != nullptr && message->FindInt32("Join", &number))
		fJoin->SetJoin(number);
	// Null is passed on here, unlike for the paints, since BuildOptionMessage stores null for
	// "None"; SetDash then selects that entry.
	if (message->FindPointer("Dash", &pointer))
		fDash->SetDash(static_cast<QVDash*>(pointer));
	// The loaded stroke may be on or off, so the settings are shown or hidden again. The explicit
	// refresh is needed because choosers moved from code send no change message.
	ManageControl();
	RefreshSnapshot();
}


#define QV_VECTOR_KIND(name, what, title, fill, caps, join, radii) \
	name::name() \
		: \
		QVOptionControlVector(Kind{what, title, fill, caps, join, radii}) \
	{ \
	}

// The numbers end up in the "what" field of option messages, so renumbering a kind makes it refuse
// messages built before. The flags follow in the order fill, caps, join, radii: the polyline has
// true, true, true, false and gets everything but the radius sliders.
QV_VECTOR_KIND(QVOptionControlVectorLine, 0, "Line tool", false, true, false,
	false)
QV_VECTOR_KIND(QVOptionControlVectorBezier, 1, "Bezier Tool", true, true,
	false, false)
QV_VECTOR_KIND(QVOptionControlVectorRectangle, 2, "Rectangle Tool", true,
	false, true, false)
QV_VECTOR_KIND(QVOptionControlVectorCircle, 3, "Circle Tool", true, false,
	false, false)
QV_VECTOR_KIND(QVOptionControlVectorPolyLine, 4, "Polyline tool", true, true,
	true, false)
QV_VECTOR_KIND(QVOptionControlVectorArc, 5, "Arc Tool", true, true, false,
	false)
QV_VECTOR_KIND(QVOptionControlVectorFreeHand, 7, "Freehand Tool", true, true,
	false, false)
QV_VECTOR_KIND(QVOptionControlVectorRoundRect, 8, "Vector round rectangle",
	true, false, false, true)
