/*
 * Builds the brush panel and keeps one brush renderer, fBrush, matched to its controls. Data runs
 * two ways: SetBrush copies a brush in and pushes its values to the controls, while a user's
 * change arrives in MessageReceived, which has UpdateBrushFromGUI read the controls into fBrush
 * before the panel's own message goes out. A listener that asks for Brush() on that message
 * therefore finds the new values. The preview well at the end stands apart and draws a raster lent
 * to it.
 */
#include "QVFillerInspectorBrush.h"

#include "Message.h"
#include "QVCycle.h"
#include "QVFillerCatalog.h"
#include "QVFillerInspectorColor.h"
#include "QVLabel.h"
#include "QVPreferences.h"
#include "QVRaster.h"
#include "QVRasterDrawing.h"
#include "QVStringSlider.h"

namespace {

QVStringSlider*
MakeSlider(QVControl* target, float low, float high, float step, float value,
	const char* help)
{
	QVStringSlider* slider = new QVStringSlider(NULL, 0);
	slider->SetMinValue(low, false);
	slider->SetMaxValue(high, false);
	// A step of 0 leaves the slider's own small step in place; the size slider relies on that.
	if (step > 0)
		slider->SetSmallStep(step);
	slider->SetCurrentValue(value, false);
	slider->SetBubbleHelp(help);
	// Message and target come after range and value, so the inspector is not yet the target while
	// the slider is being set up.
	slider->SetMessage(QVFillerInspectorBrush::kChanged);
	slider->SetTarget(target, nullptr);
	return slider;
}

} // namespace


QVFillerInspectorBrush::QVFillerInspectorBrush()
	:
	QVControl(NULL, 0)
{
	SetOrientation(1);
	fColor = new QVFillerInspectorColor();
	fColor->SetLabel("Brush color", false);
	fColor->SetMessage(kChanged);
	fColor->SetTarget(this, nullptr);
	AddChild(fColor, nullptr);

	QVControl* grid = new QVControl(NULL, 0);
	grid->SetColumns(4);
	// The captions fill the grid's four columns before the sliders are added, so their order must
	// match the order in which the sliders are added below.
	const char* captions[] = {"Size", "Ratio", "Pressure", "Hardness"};
	for (const char* caption : captions) {
		QVLabel* label = new QVLabel(NULL, 0);
		label->SetLabel(caption, false);
		label->SetAlignment(2);
		grid->AddChild(label, nullptr);
	}
	fSize = MakeSlider(this, 1.0f, 100.0f, 0, 15.0f, "Brush size");
	fSize->SetLabel("Size", false);
	fRatio = MakeSlider(this, 0.1f, 1.0f, 0.05f, 1.0f, "Brush ratio");
	fRatio->SetLabel("Ratio", false);
	fPressure = MakeSlider(this, 0.01f, 1.0f, 0.01f, 1.0f, "Brush pressure");
	fPressure->SetLabel("Pressure", false);
	fHardness = MakeSlider(this, 0.01f, 1.0f, 0.01f, 1.0f, "Brush hardness");
	fHardness->SetLabel("Hardness", false);
	grid->AddChild(fSize, nullptr);
	grid->AddChild(fRatio, nullptr);
	grid->AddChild(fPressure, nullptr);
	grid->AddChild(fHardness, nullptr);
	AddChild(grid, nullptr);

	// The mode, listed by the names the brush gives its modes; a choice
	// reports as a slider does.
	QVControl* modeRow = new QVControl(NULL, 0);
	QVLabel* modeLabel = new QVLabel(NULL, 0);
	modeLabel->SetLabel("Mode", false);
	modeLabel->SetAlignment(2);
	modeRow->AddChild(modeLabel, nullptr);
	fMode = new QVCycle(NULL, 0);
	// Labels go in by mode number, so the selection index is the mode and needs no table in
	// SetBrush or UpdateBrushFromGUI.
	for (int32 mode = 0; mode < QV_BRUSH_MODE_COUNT; mode++)
		fMode->AddLabel(qv_brush_mode_label(mode));
	fMode->SetBubbleHelp("Brush mode");
	fMode->SetMessage(kChanged);
	fMode->SetTarget(this, nullptr);
	modeRow->AddChild(fMode, nullptr);
	AddChild(modeRow, nullptr);

	fCatalog = new QVFillerCatalogBrush();
	fCatalog->SetMessage(kCatalog);
	fCatalog->SetTarget(this, nullptr);
	AddChild(fCatalog, nullptr);

	// Needs every control above to exist; it gives fBrush the starting values, such as size 15
	// with spacing 1.5.
	UpdateBrushFromGUI();
}


QVFillerInspectorBrush::~QVFillerInspectorBrush()
{
}


void
QVFillerInspectorBrush::SetBrush(QVPencilBrushRenderer* brush)
{
	if (brush == nullptr)
		return;
	// The spacing copied here stands until the next UpdateBrushFromGUI derives it from the size
	// again.
	fBrush = *brush;
	fColor->SetColor(fBrush.Color(), true);
	fSize->SetCurrentValue(float(fBrush.PencilSize()), true);
	fRatio->SetCurrentValue(float(fBrush.EllipseRatio()), true);
	fPressure->SetCurrentValue(float(fBrush.Pressure()), true);
	fHardness->SetCurrentValue(float(fBrush.Hardness()), true);
	// A value that is no mode leaves the choice as it was.
	if (qv_brush_mode_label(fBrush.Mode()) != nullptr)
		fMode->SetCurrentSelection(int32(fBrush.Mode()));
}


void
QVFillerInspectorBrush::UpdateBrushFromGUI()
{
	fBrush.SetColor(fColor->Color());
	const double size = fSize->CurrentValue();
	fBrush.CreatePencil(size);
	fBrush.SetEllipseRatio(fRatio->CurrentValue());
	fBrush.SetPressure(fPressure->CurrentValue());
	fBrush.SetHardness(fHardness->CurrentValue());
	fBrush.SetMode(qv_brush_mode(fMode->CurrentSelection()));
	// A tenth of the size, but at least 1: size 40 gives 4, and sizes up to 10 give 1.
	fBrush.SetSpacing(size > 10.0 ? size / 10.0 : 1.0);
}


void
QVFillerInspectorBrush::MessageReceived(BMessage* message)
{
	switch (message->what) {
		// Colour, sliders and mode share this code, so the sender is not known and all of them are
		// read again.
		case kChanged:
			UpdateBrushFromGUI();
			Invoke(NULL);
			break;
		case kCatalog:
			fBrush = *fCatalog->GetBrush();
			UpdateBrushFromGUI();
			Invoke(NULL);
			break;
		default:
			QVControl::MessageReceived(message);
	}
}


// #pragma mark - QVBrushShow


QVBrushShow::QVBrushShow()
	:
	QVControl(NULL, 0),
	fPicture(nullptr)
{
	SetUserMinSize(QVPoint<int32>(70, 70));
	SetUserMaxSize(QVPoint<int32>(70, 70));
	SetBubbleHelp("Brush Preview");
	SetFrameType(QV_FRAME_FIELD);
}


QVBrushShow::~QVBrushShow()
{
}


void
QVBrushShow::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	SetBackgroundPen(QV_PEN_NONE);
}


void
QVBrushShow::Draw(QVRect<int32> update)
{
	(void)update;
	const QVRect<int32> frame = Frame();
	DrawFrame(frame);
	if (!Lock())
		return;
	// The raster is borrowed, so it must stay alive until SetBitmap replaces it. With none set,
	// the well shows just its frame.
	if (fPicture != nullptr) {
		const QVRect<int32> inner = CutFrame(frame);
		qv_draw_raster(this, fPicture, QVPoint<int32>(inner.left, inner.top));
	}
	Unlock();
}
