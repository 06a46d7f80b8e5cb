/*
 * Shows a gradient buffer as a small picture and edits its type, shape parameters and vector
 * through a selector and sliders. The controls send messages to this panel; MessageReceived moves
 * their values into the buffer, refreshes the picture and, for user edits, invokes the panel's own
 * message. The vector exists in two forms, as two points and as start, radius and angle sliders,
 * and VectorUpdateMouse and VectorUpdateGui convert between them. SetGradBuf has to supply a
 * buffer first, since building a picture does nothing without one. The gradient can also be
 * dragged out as a file, while drops of data are passed to the parent.
 */
#include "QVGradientPreview.h"

#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Entry.h"
#include "Message.h"
#include "QVGradientBufferPreview.h"
#include "QVGradientFiles.h"
#include "QVGradientSelector.h"
#include "QVGroupExpander.h"
#include "QVLabel.h"
#include "QVRaster.h"
#include "QVRasterDrawing.h"
#include "QVStringSlider.h"
#include "QVTitleGroup.h"

namespace {

// `what` decides how MessageReceived treats a change of the slider: as a shape parameter or as a
// part of the vector.
QVStringSlider*
MakeSlider(QVControl* target, float low, float high, float value, float step,
	const char* help, uint32 what)
{
	QVStringSlider* slider = new QVStringSlider(NULL, 0);
	slider->SetMinValue(low, false);
	slider->SetMaxValue(high, false);
	slider->Slider()->SetModulaValue(step);
	slider->SetCurrentValue(value, false);
	if (help != nullptr)
		slider->SetBubbleHelp(help);
	slider->SetMessage(what);
	slider->SetTarget(target, nullptr);
	return slider;
}


// Caption and slider share one row control, so hiding the row, as SwitchGUIType does, takes both
// away.
QVControl*
MakeRow(const char* label, QVStringSlider* slider, bool alignRight)
{
	QVControl* row = new QVControl(NULL, 0);
	QVLabel* caption = new QVLabel(NULL, 0);
	caption->SetLabel(label, false);
	caption->SetUserMinSize(QVPoint<int32>(50, 0));
	if (alignRight)
		caption->SetAlignment(2);
	row->AddChild(caption, nullptr);
	row->AddChild(slider, nullptr);
	return row;
}

} // namespace


// The initial points agree with the slider defaults: start sliders at 0 mean (40, 40), and radius
// 40 at angle 0 ends at (80, 40).
QVGradientPreview::QVGradientPreview()
	:
	QVControl(NULL, 0),
	fBuffer(nullptr),
	fImage(nullptr),
	fStartX_(40.0),
	fStartY_(40.0),
	fEndX(80.0),
	fEndY(40.0)
{
	SetOrientation(1);

	QVControl* top = new QVControl(NULL, 0);
	top->AddChild(new QVControl(NULL, 0), nullptr);
	QVTitleGroup* title = new QVTitleGroup(NULL, 0);
	title->SetLabel("Preview", false);
	title->SetOrientation(1);
	fWell = new QVGradientShow();
	fWell->SetUserMinSize(QVPoint<int32>(84, 84));
	fWell->SetUserMaxSize(QVPoint<int32>(84, 84));
	title->AddChild(fWell, nullptr);
	top->AddChild(title, nullptr);
	top->AddChild(new QVControl(NULL, 0), nullptr);
	AddChild(top, nullptr);

	fSelector = new QVGradientSelector();
	fSelector->SetMessage(kTypeChanged);
	fSelector->SetTarget(this, nullptr);
	AddChild(fSelector, nullptr);

	fExpander = new QVGroupExpander(NULL, 0);
	fExpander->SetLabel("Gradient Parameters", false);
	AddChild(fExpander, nullptr);

	fParameters = new QVControl(NULL, 0);
	fParameters->SetOrientation(1);
	fOffset = MakeSlider(this, 0, 99.9f, 0, 0.1f, "Rendering offset",
		kShapeChanged);
	fFrequency = MakeSlider(this, 1, 20, 10, 0.1f, nullptr, kShapeChanged);
	fAmplitude = MakeSlider(this, 0, 1, 0.0666f, 0.01f, nullptr,
		kShapeChanged);
	fStretch = MakeSlider(this, 1, 20, 4, 1, nullptr, kShapeChanged);
	fStartX = MakeSlider(this, -40, 40, 0, 0.1f, "Vector start point (x)",
		kVectorChanged);
	fStartY = MakeSlider(this, -40, 40, 0, 0.1f, "Vector start point (y)",
		kVectorChanged);
	fRadius = MakeSlider(this, 1, 80, 40, 0.1f, "Vector radius",
		kVectorChanged);
	fAngle = MakeSlider(this, 0, 360, 0, 0.1f, "Vector angle",
		kVectorChanged);
	fOffsetRow = MakeRow("Offset", fOffset, false);
	fFrequencyRow = MakeRow("Frequency", fFrequency, false);
	fAmplitudeRow = MakeRow("Amplitude", fAmplitude, false);
	fStretchRow = MakeRow("Stretch", fStretch, false);
	// Of the vector controls, just the angle is added to the parameters, but the conversions read
	// and write these three sliders as well, so they must exist.
	fVectorRows[0] = MakeRow("X", fStartX, true);
	fVectorRows[1] = MakeRow("Y", fStartY, true);
	fVectorRows[2] = MakeRow("Radius", fRadius, true);
	fParameters->AddChild(fOffsetRow, nullptr);
	fParameters->AddChild(fFrequencyRow, nullptr);
	fParameters->AddChild(fAmplitudeRow, nullptr);
	fParameters->AddChild(fStretchRow, nullptr);
	fParameters->AddChild(MakeRow("Angle", fAngle, true), nullptr);
	fFrequencyRow->Hide(true);
	fAmplitudeRow->Hide(true);
	fStretchRow->Hide(true);
	AddChild(fParameters, nullptr);
	fExpander->AddTarget(fParameters);
	fExpander->SetValue(false);
}


QVGradientPreview::~QVGradientPreview()
{
	// The vector rows hold values only and were never placed in the tree.
	for (QVControl* row : fVectorRows)
		delete row;
}


void
QVGradientPreview::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
}


void
QVGradientPreview::MouseHold(QVPoint<int32> point, uint32 buttons)
{
	QVControl::MouseHold(point, buttons);
}


bool
QVGradientPreview::_Shown()
{
	return Container() != nullptr && Window() != nullptr && !IsHidden();
}


void
QVGradientPreview::SetGradBuf(QVGradientBufferPreview* buffer)
{
	if (buffer == nullptr)
		return;
	// The picture of the buffer given before goes with that buffer; the new
	// one is taken by the next Build().
	fImage = nullptr;
	fWell->Forget();
	fBuffer = buffer;
	// Each control is filled from the buffer before SwitchGUIType runs, because that call writes
	// the control values back into the buffer. A control left out here would overwrite the new
	// gradient's value with the one of the gradient before.
	fSelector->SetValue(buffer->GetGradientType(), false);
	fOffset->SetCurrentValue(float(buffer->GetOffset()), false);
	fFrequency->SetCurrentValue(float(buffer->GetFreq()), false);
	fAmplitude->SetCurrentValue(float(buffer->GetAmplitude()), false);
	fStretch->SetCurrentValue(float(buffer->GetStrech()), false);
	fStartX_ = buffer->GetSx();
	fStartY_ = buffer->GetSy();
	fEndX = buffer->GetEx();
	fEndY = buffer->GetEy();
	VectorUpdateMouse();
	SwitchGUIType();
}


void
QVGradientPreview::GetVector(double* sx, double* sy, double* ex,
	double* ey) const
{
	*sx = fStartX_;
	*sy = fStartY_;
	*ex = fEndX;
	*ey = fEndY;
}


// Stores the points and nothing else: the sliders follow through VectorUpdateMouse, the buffer
// through BuildCurrentBitmap.
void
QVGradientPreview::SetVector(double sx, double sy, double ex, double ey)
{
	fStartX_ = sx;
	fStartY_ = sy;
	fEndX = ex;
	fEndY = ey;
}


// Takes the buffer's picture as it stands, without first writing the control values into it as
// BuildCurrentBitmap does.
void
QVGradientPreview::Build()
{
	if (fBuffer != nullptr)
		fImage = fBuffer->GetBufferPreview();
}


void
QVGradientPreview::Drop()
{
	DropBitmap();
}


void
QVGradientPreview::BuildCurrentBitmap()
{
	if (fBuffer == nullptr)
		return;
	// The vector comes from the stored points, not from the sliders, so VectorUpdateGui has to
	// refresh the points before it calls this. All values are set before the picture is fetched,
	// so that it reflects them.
	fBuffer->SetSxSy(fStartX_, fStartY_);
	fBuffer->SetExEy(fEndX, fEndY);
	fBuffer->SetOffset(fOffset->CurrentValue());
	fBuffer->SetFreq(fFrequency->CurrentValue());
	fBuffer->SetAmplitude(fAmplitude->CurrentValue());
	fBuffer->SetStrech(fStretch->CurrentValue());
	fBuffer->SetGradientType(fSelector->Value());
	fImage = fBuffer->GetBufferPreview();
}


void
QVGradientPreview::DropBitmap()
{
	// While the panel is hidden or detached, fImage just stays as it is; a later Draw() hands it
	// to the well.
	if (!_Shown())
		return;
	if (fImage != nullptr)
		fWell->SetBitmap(fImage);
	Sync();
}


void
QVGradientPreview::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	DropBitmap();
}


void
QVGradientPreview::MouseUp(QVPoint<int32> point)
{
	QVControl::MouseUp(point);
	if (Lock()) {
		DropBitmap();
		Unlock();
	}
}


void
QVGradientPreview::SwitchGUIType()
{
	const GradientType type = fSelector->Value();
	// The wave types swap the offset row for frequency, amplitude and stretch. Hidden sliders keep
	// their values, which still go into the buffer.
	const bool wave = type == GRADIENT_WAVE1 || type == GRADIENT_WAVE2;
	fOffsetRow->Hide(wave);
	fFrequencyRow->Hide(!wave);
	fAmplitudeRow->Hide(!wave);
	fStretchRow->Hide(!wave);
	BuildCurrentBitmap();
	// The set of visible rows may have changed, so the layout is computed again.
	ResetLayout(true, false);
}


void
QVGradientPreview::VectorUpdateMouse()
{
	const double dx = fEndX - fStartX_;
	const double dy = fEndY - fStartY_;
	const double r = std::sqrt(dx * dx + dy * dy);
	// A vector of length 0 has no direction: it shows the angle 0 and
	// keeps the radius it had.
	if (r > 0.0) {
		// acos() yields 0 to 180 degrees, so the sign of dy has to pick the half. Y grows
		// downwards, while angles run counterclockwise: from (40, 40) to (40, 80), acos(0) gives
		// 90, dy is positive, and the angle becomes 270.
		double angle = std::acos(dx / r) * 180.0 / M_PI;
		if (dy / r > 0)
			angle = 360.0 - angle;
		fAngle->SetCurrentValue(float(angle), false);
		fRadius->SetCurrentValue(float(r), false);
	} else
		fAngle->SetCurrentValue(0.0f, false);
	// The start sliders run from -40 to 40 around the point (40, 40), so a start x of 40 shows as
	// 0.
	fStartX->SetCurrentValue(float(fStartX_ - 40.0), false);
	fStartY->SetCurrentValue(float(fStartY_ - 40.0), false);
}


void
QVGradientPreview::VectorUpdateGui()
{
	fStartX_ = fStartX->CurrentValue() + 40.0;
	fStartY_ = fStartY->CurrentValue() + 40.0;
	const double a = fAngle->CurrentValue() * M_PI / 180.0;
	const double radius = fRadius->CurrentValue();
	// The inverse of VectorUpdateMouse, with y subtracted because it grows downwards: start (40,
	// 40), radius 40 and angle 90 end at (40, 0).
	fEndX = fStartX_ + radius * std::cos(a);
	fEndY = fStartY_ - radius * std::sin(a);
	BuildCurrentBitmap();
	DropBitmap();
}


void
QVGradientPreview::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kShapeChanged:
			BuildCurrentBitmap();
			DropBitmap();
			Invoke(NULL);
			break;
		case kRebuild:
			// Refreshes the picture without Invoke(), so the panel's target is not told of a
			// change.
			BuildCurrentBitmap();
			DropBitmap();
			break;
		case kVectorChanged:
			VectorUpdateGui();
			Invoke(NULL);
			break;
		// Here the points are the source and the sliders follow, the reverse of kVectorChanged.
		case kVectorFromPoints:
			VectorUpdateMouse();
			Invoke(NULL);
			break;
		case kTypeChanged:
			SwitchGUIType();
			Invoke(NULL);
			break;
		default:
			QVControl::MessageReceived(message);
	}
}


// Returns a new message that the caller has to delete, or null when there is no buffer or the file
// or its reference cannot be had.
BMessage*
QVGradientPreview::MakeDragMessage()
{
	if (fBuffer == nullptr)
		return nullptr;
	// The file goes to the user's private folder under a temporary name and
	// is renamed into place, so no link planted in a shared folder can
	// redirect the write; a file that could not be written starts no drag.
	const std::string path = qv_gradient_files::WriteDragFile(fBuffer);
	if (path.empty())
		return nullptr;
	entry_ref ref;
	BEntry entry(path.c_str());
	if (entry.GetRef(&ref) != B_OK)
		return nullptr;
	BMessage* drag = new BMessage('DATA');
	// DroppedFiles reads this same "refs" field when such a drag is dropped.
	drag->AddRef("refs", &ref);
	return drag;
}


bool
QVGradientPreview::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	QVControl::MouseDown(point, buttons, clicks);
	// The Control key; the display reports the PC's Ctrl key as the command
	// key when it is pressed alone, so either starts the drag.
	if ((modifiers() & (B_CONTROL_KEY | B_COMMAND_KEY)) == 0)
		return true;
	BMessage* drag = MakeDragMessage();
	if (drag == nullptr)
		return true;
	// The drag gets a bitmap made from the pixels, since fImage itself belongs to the buffer.
	// Without a picture, an 80 by 80 outline at the well is dragged instead.
	BBitmap* image = fImage != nullptr ? qv_bitmap_from_pixels(fImage->Bits(),
		fImage->BytesPerRow(), fImage->Width(), fImage->Height()) : nullptr;
	const QVRect<int32> well = fWell->Frame();
	// The grab point is relative to the well: a press at (30, 50) with the well at (20, 30) gives
	// (10, 20).
	const QVPoint<int32> offset(point.x - well.left, point.y - well.top);
	if (Lock()) {
		if (image != nullptr)
			DragMessage(drag, image, offset, nullptr);
		else
			DragMessage(drag, QVRect<int32>(well.left, well.top, well.left + 80,
				well.top + 80), nullptr);
		Unlock();
	} else
		delete image;
	// The image was passed to DragMessage if the lock was had and deleted otherwise; the message
	// is deleted here in both cases.
	delete drag;
	return false;
}


bool
QVGradientPreview::MessageDropped(BMessage* message, QVPoint<int32> point)
{
	if (message != nullptr
			&& (message->what == 'DATA' || message->what == '_RRC')) {
		QVBase* parent = Parent();
		if (parent != nullptr) {
			// The parent's handler is called directly, under the parent's own lock when it is a
			// QVToolKit that can be locked. The result is remembered so that Unlock() matches a
			// Lock() that succeeded.
			QVToolKit* owner = dynamic_cast<QVToolKit*>(parent);
			const bool locked = owner != nullptr && owner->Lock();
			parent->MessageReceived(message);
			if (locked)
				owner->Unlock();
		}
		return true;
	}
	QVControl::MessageDropped(message, point);
	return true;
}
