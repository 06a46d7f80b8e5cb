// The option panel of the Levels filter, its curves and its colour swatches.
#include "LevelsControl.h"

#include "LevelsFilter.h"
#include "Looper.h"
#include "Message.h"
#include "QVBView.h"
#include "QVCheckBox.h"
#include "QVLabel.h"
#include "QVStringSlider.h"
#include "RGBASelector.h"

namespace {

// These codes tie the panel's gadgets to MyControl::MessageReceived, where the panel's changes
// arrive. A slider message erases the drawn curves, copies the slider's value into the filter,
// rebuilds tables, asks for a new preview and draws the curves again; erasing has to come first,
// because it draws over the old curves from the tables the filter still holds. The check box
// switches between one master slider and a slider per channel, then triggers a full update. The
// filter owns the levels and tables, and the panel and its curve view only point to it.
enum : uint32 {
	kRGBA = 'rgba',
	kRed = 'sred',
	kGreen = 'sgrn',
	kBlue = 'sblu',
	kAlpha = 'salp',
	kSame = 'same',
	kUpdate = 'updt'
};

// Builds a slider from -100 to 100 in steps of 1 that reports to target with the code what, which
// is how MessageReceived tells the sliders apart.
QVStringSlider*
level_slider(float value, uint32 what, BHandler* target)
{
	QVStringSlider* slider = new QVStringSlider(nullptr, 0);
	slider->Slider()->SetModulaValue(1);
	slider->SetMinValue(-100, false);
	slider->SetMaxValue(100, false);
	slider->SetSmallStep(1);
	slider->SetUserMinSize(QVPoint<int32>(150, 10));
	slider->SetCurrentValue(value, false);
	slider->SetTarget(target, nullptr);
	slider->SetMessage(what);
	return slider;
}


QVControl*
channel_row(QVControl* swatch, QVStringSlider* slider)
{
	QVControl* row = new QVControl(nullptr, 0);
	swatch->SetUserMinSize(QVPoint<int32>(10, 10));
	row->AddChild(swatch, nullptr);
	row->AddChild(slider, nullptr);
	return row;
}

}	// namespace


// #pragma mark - DisplayLogView


DisplayLogView::DisplayLogView(LevelsFilter* filter)
	:
	QVView(QVRect<int32>(0, 0, 130, 130), "", B_WILL_DRAW),
	fFilter(filter)
{
}


DisplayLogView::~DisplayLogView()
{
}


// Works on one copy of the tables, so all four curves show the same state. Alpha is drawn last and
// covers the others where they coincide.
void
DisplayLogView::Draw(BRect)
{
	const LevelsTables tables = fFilter->Tables();
	SetHighColor(255, 0, 0, 255);
	Draw(tables.red);
	SetHighColor(0, 255, 0, 255);
	Draw(tables.green);
	SetHighColor(0, 0, 255, 255);
	Draw(tables.blue);
	SetHighColor(0, 0, 0, 255);
	Draw(tables.alpha);
}


// Both axes are halved. With an identity table, segment 10 runs from (10, 127 - 20 / 2) = (10,
// 117) to (11, 116). The last segment reads entry 252, so the index stays inside the 256 entries.
void
DisplayLogView::Draw(const unsigned char* table)
{
	for (int32 i = 0; i < 126; i++) {
		StrokeLine(BPoint(i, 127 - table[2 * i] / 2),
			BPoint(i + 1, 127 - table[2 * i + 2] / 2), B_SOLID_HIGH);
	}
}


void
DisplayLogView::Erase()
{
	// The tables are fetched again, not remembered from the last drawing, so this covers the old
	// curves only while the filter still holds them.
	const LevelsTables tables = fFilter->Tables();
	SetHighColor(ViewColor());
	Draw(tables.red);
	Draw(tables.green);
	Draw(tables.blue);
	Draw(tables.alpha);
}


// #pragma mark - ColorControl


ColorControl::ColorControl(qv_color colour)
	:
	QVControl(nullptr, 0),
	fColour(colour)
{
	SetFrameType(qv_frame_type(7));
}


void
ColorControl::Draw(QVRect<int32> update)
{
	QVFrame::Draw(update);
	SetHighColor(fColour);
	QVRect<int32> inside = Frame();
	// The inset keeps the colour off the outermost pixels, where the frame was just drawn.
	inside.InsetBy(1, 1);
	FillRect(inside);
}


// #pragma mark - MyControl


MyControl::MyControl(LevelsFilter* filter, const char* name, uint32 flags)
	:
	QVControl(name, flags),
	fFilter(filter)
{
	SetOrientation(1);
	SetBorder(QVRect<int32>(5, 5, 5, 5));

	// The curves keep their size; two spacers share the rest of the width.
	QVControl* curveRow = new QVControl(nullptr, 0);
	curveRow->AddChild(new QVControl(nullptr, 0), nullptr);
	fCurveView = new DisplayLogView(filter);
	QVBView* host = new QVBView(nullptr, 0);
	host->SetView(fCurveView);
	// The curve view spans 0 to 130 inclusive, which is 131 pixels. Equal minimum and maximum
	// sizes keep the layout from stretching it.
	const QVPoint<int32> size(131, 131);
	host->SetUserMinSize(size);
	host->SetUserMaxSize(size);
	curveRow->AddChild(host, nullptr);
	curveRow->AddChild(new QVControl(nullptr, 0), nullptr);
	AddChild(curveRow, nullptr);

	fSliderColumn = new QVControl(nullptr, 0);
	fSliderColumn->SetOrientation(1);
	// The master slider starts from the red level because in the linked mode the other tables are
	// copies of the red one.
	fMasterSlider = level_slider(filter->fRedLevel, kUpdate, this);
	fSliderColumn->AddChild(fMasterSlider, nullptr);
	fChannelGroup = new QVControl(nullptr, 0);
	fChannelGroup->SetOrientation(1);
	fRedSlider = level_slider(filter->fRedLevel, kRed, this);
	fRedRow = channel_row(new ColorControl(qv_color(255, 0, 0, 255)),
		fRedSlider);
	fGreenSlider = level_slider(filter->fGreenLevel, kGreen, this);
	fGreenRow = channel_row(new ColorControl(qv_color(0, 255, 0, 255)),
		fGreenSlider);
	fBlueSlider = level_slider(filter->fBlueLevel, kBlue, this);
	fBlueRow = channel_row(new ColorControl(qv_color(0, 0, 255, 255)),
		fBlueSlider);
	fAlphaSlider = level_slider(filter->fAlphaLevel, kAlpha, this);
	QVControl* alphaFrame = new QVControl(nullptr, 0);
	alphaFrame->SetFrameType(qv_frame_type(7));
	fAlphaRow = channel_row(alphaFrame, fAlphaSlider);
	fChannelGroup->AddChild(fRedRow, nullptr);
	fChannelGroup->AddChild(fGreenRow, nullptr);
	fChannelGroup->AddChild(fBlueRow, nullptr);
	fChannelGroup->AddChild(fAlphaRow, nullptr);
	fAlphaRow->Hide(true);
	fChannelGroup->Hide(true);
	fSliderColumn->AddChild(fChannelGroup, nullptr);
	AddChild(fSliderColumn, nullptr);

	fSameBox = new QVCheckBox(nullptr, 0);
	fSameBox->SetLabel("Same values for all channels", false);
	fSameBox->SetTarget(this, nullptr);
	fSameBox->SetMessage(kSame);
	// A ticked box matches the layout built above, with the master slider shown and the channel
	// group hidden.
	fSameBox->SetValue(true);
	AddChild(fSameBox, nullptr);

	fSelector = new RGBASelector();
	fSelector->SetTarget(this, nullptr);
	fSelector->SetMessage(kRGBA);
	fSelector->SetRGBA(filter->fRed, filter->fGreen, filter->fBlue,
		filter->fAlpha);
	AddChild(fSelector, nullptr);

	QVControl* spacer = new QVControl(nullptr, 0);
	spacer->SetUserMinSize(QVPoint<int32>(0, 20));
	spacer->SetUserMaxSize(QVPoint<int32>(1000, 20));
	AddChild(spacer, nullptr);

	QVLabel* title = new QVLabel(nullptr, 0);
	title->SetLabel("Levels filter", false);
	AddChild(title, nullptr);
}


MyControl::~MyControl()
{
}


void
MyControl::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kRGBA:
		{
			fSelector->GetRGBA(fFilter->fRed, fFilter->fGreen, fFilter->fBlue,
				fFilter->fAlpha);
			fRedRow->Hide(!fFilter->fRed);
			fGreenRow->Hide(!fFilter->fGreen);
			fBlueRow->Hide(!fFilter->fBlue);
			fAlphaRow->Hide(!fFilter->fAlpha);
			fFilter->TellParentToUpdatePreview();
			_Relayout();
			break;
		}
		case kRed:
		case kGreen:
		case kBlue:
		case kAlpha:
		{
			fCurveView->Erase();
			// A single channel's slider rebuilds just that channel's table; the other three stay
			// as they are.
			if (message->what == kRed) {
				fFilter->fRedLevel = fRedSlider->CurrentValue();
				fFilter->ProcessRedLUT();
			} else if (message->what == kGreen) {
				fFilter->fGreenLevel = fGreenSlider->CurrentValue();
				fFilter->ProcessGreenLUT();
			} else if (message->what == kBlue) {
				fFilter->fBlueLevel = fBlueSlider->CurrentValue();
				fFilter->ProcessBlueLUT();
			} else {
				fFilter->fAlphaLevel = fAlphaSlider->CurrentValue();
				fFilter->ProcessAlphaLUT();
			}
			fFilter->TellParentToUpdatePreview();
			_Redraw();
			break;
		}
		case kSame:
		{
			const bool same = fSameBox->Value();
			// Exactly one of the group and the master slider is hidden at a time.
			fChannelGroup->Hide(same);
			fMasterSlider->Hide(!same);
			_Relayout();
			// In a window the panel gets the update after this message;
			// alone, at once.
			BLooper* looper = Looper();
			if (looper != nullptr)
				looper->PostMessage(kUpdate, this);
			else {
				// Without a looper nothing would deliver a posted message, so the handler calls
				// itself. The kUpdate branch sends no further message, so this goes one level
				// deep.
				BMessage update(kUpdate);
				MessageReceived(&update);
			}
			break;
		}
		case kUpdate:
		{
			fCurveView->Erase();
			if (!fSameBox->Value()) {
				fFilter->fRedLevel = fRedSlider->CurrentValue();
				fFilter->fGreenLevel = fGreenSlider->CurrentValue();
				fFilter->fBlueLevel = fBlueSlider->CurrentValue();
				fFilter->fAlphaLevel = fAlphaSlider->CurrentValue();
				fFilter->ProcessLUT();
			} else {
				// The master value is stored as the red level. The red table has to be rebuilt
				// before it is copied to the other three, whose own level fields are not touched.
				fFilter->fRedLevel = fMasterSlider->CurrentValue();
				fFilter->ProcessRedLUT();
				fFilter->DupLUTFromRed();
			}
			fFilter->TellParentToUpdatePreview();
			_Redraw();
			break;
		}
		default:
			QVControl::MessageReceived(message);
			break;
	}
}


void
MyControl::_Relayout()
{
	// Outside a container there is no layout to renew.
	if (Container() != nullptr)
		ResetLayout(true, false);
}


void
MyControl::_Redraw()
{
	// The curves are drawn directly, not through an update request, so the view must be attached
	// to a window first.
	if (fCurveView->Window() == nullptr)
		return;
	fCurveView->Draw(fCurveView->Bounds());
}
