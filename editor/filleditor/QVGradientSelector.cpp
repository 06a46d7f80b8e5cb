/*
 * Renders a picture of each gradient type, keeps one type selected and draws a raster in a framed
 * well. The selector's constructor draws two pictures per button with one temporary buffer, one
 * for the normal and one for the selected look. A press makes the button select itself and send
 * its index to the selector, which deselects the others and then invokes its own message. SetValue
 * makes the same choice from code and also records the value it replaces.
 */
#include "QVGradientSelector.h"

#include "Message.h"
#include "QVGradient.h"
#include "QVGradientBuffer.h"
#include "QVGradientItem.h"
#include "QVPreferences.h"
#include "QVRaster.h"
#include "QVRasterDrawing.h"

// #pragma mark - GradientTypeButton


GradientTypeButton::GradientTypeButton(int32 type)
	:
	QVControl(NULL, 0),
	fNormal(new QVRaster(QVRect<int32>(0, 0, 15, 15))),
	fSelectedImage(new QVRaster(QVRect<int32>(0, 0, 15, 15))),
	fSelected(false)
{
	(void)type;
	SetFrameType(QV_FRAME_THIN_RAISED);
}


GradientTypeButton::~GradientTypeButton()
{
	delete fNormal;
	delete fSelectedImage;
}


void
GradientTypeButton::RenderSetup(bool refresh)
{
	(void)refresh;
	QVControl::RenderSetup(false);
	SetBackgroundPen(QV_PEN_NONE);
}


void
GradientTypeButton::Draw(QVRect<int32> update)
{
	(void)update;
	const QVRect<int32> frame = Frame();
	DrawFrame(frame);
	QVRaster* image = fSelected ? fSelectedImage : fNormal;
	if (image != nullptr) {
		const QVRect<int32> inner = CutFrame(frame);
		qv_draw_raster(this, image, QVPoint<int32>(inner.left, inner.top));
	}
}


bool
GradientTypeButton::MouseDown(QVPoint<int32> point, uint32 buttons,
	int32 clicks)
{
	(void)point;
	(void)buttons;
	(void)clicks;
	if (!fSelected) {
		SetSelected(true);
		Invoke(NULL);
	}
	return true;
}


QVPoint<int32>
GradientTypeButton::MinSize()
{
	return qv_picture_size(this);
}


QVPoint<int32>
GradientTypeButton::MaxSize()
{
	return MinSize();
}


void
GradientTypeButton::SetSelected(bool selected)
{
	fSelected = selected;
	// The pressed state sits in the low four bits. The mask 0xFF0 clears them and keeps bits 4 to
	// 11, so the rest of the frame state survives.
	SetFrameState((FrameState() & 0xFF0) | (selected ? QV_STATE_DOWN : 0));
}


// #pragma mark - QVGradientSelector


QVGradientSelector::QVGradientSelector()
	:
	QVControl(NULL, 0),
	fValue(GRADIENT_LINEAR),
	fOldValue(GRADIENT_LINEAR)
{
	SetSpace(1);
	QVGradientBuffer* buffer = new QVGradientBuffer(QVRect<int32>(0, 0, 15, 15),
		"GradientBuffer", true);
	for (int32 i = 0; i < kTypeCount; i++) {
		GradientTypeButton* button = new GradientTypeButton(i);
		AddChild(button, nullptr);
		button->SetMessage(uint32(i));
		button->SetTarget(this, nullptr);
		button->SetBubbleHelp(gradient_type[i]);
		fButtons[i] = button;
		buffer->SetGradientType(GradientType(i));
		QVGradientItem* segment = buffer->GetGradient() != nullptr
			? buffer->GetGradient()->get_item_at(0.0) : nullptr;
		// Each SetColor must come before its Draw, as both pictures are made from this one
		// segment. Without a segment both pictures show the buffer's own colours.
		if (segment != nullptr)
			segment->SetColor(0.5, 0.5, 0.5, 1.0, 1.0, 1.0, 1.0, 1.0);
		buffer->Draw(button->BitmapNorm());
		if (segment != nullptr)
			segment->SetColor(0.5, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0);
		buffer->Draw(button->BitmapSele());
	}
	fButtons[0]->SetSelected(true);
	delete buffer;
}


QVGradientSelector::~QVGradientSelector()
{
}


void
QVGradientSelector::MessageReceived(BMessage* message)
{
	// The unsigned comparison leaves only 0 to 8, so the code can index fButtons. Other messages
	// end here and are not passed to the base class.
	if (message->what >= uint32(kTypeCount))
		return;
	fValue = GradientType(message->what);
	for (int32 i = 0; i < kTypeCount; i++) {
		// The pressed button has already selected itself in MouseDown, so only the others are
		// cleared. fOldValue is left alone on this path.
		if (i != int32(message->what))
			fButtons[i]->SetSelected(false);
	}
	Invoke(NULL);
}


void
QVGradientSelector::SetValue(GradientType type, bool notify)
{
	if (notify)
		Invoke(NULL);
	// Going from type 2 to type 5 leaves OldValue at 2 and Value at 5.
	fOldValue = fValue;
	fValue = type;
	for (int32 i = 0; i < kTypeCount; i++)
		fButtons[i]->SetSelected(i == int32(type));
	if (Container() != nullptr && Window() != nullptr && !IsHidden())
		RedrawSelf();
}


// #pragma mark - QVGradientShow


QVGradientShow::QVGradientShow()
	:
	QVControl(NULL, 0),
	fRaster(nullptr)
{
	SetBubbleHelp("Gradient Preview");
	SetFrameType(QV_FRAME_FIELD);
}


QVGradientShow::~QVGradientShow()
{
}


void
QVGradientShow::SetBitmap(QVRaster* raster)
{
	// While the well is not shown the new raster is not even remembered, so fRaster still points
	// to the earlier one.
	if (Container() == nullptr || Window() == nullptr || IsHidden())
		return;
	fRaster = raster;
	if (!Lock())
		return;
	if (raster != nullptr) {
		const QVRect<int32> inner = CutFrame(Frame());
		qv_draw_raster(this, raster, QVPoint<int32>(inner.left, inner.top));
	}
	Unlock();
}


void
QVGradientShow::Draw(QVRect<int32> update)
{
	(void)update;
	DrawFrame(Frame());
	// Passing the remembered raster back through SetBitmap repeats the last picture on each
	// redraw; a null raster leaves just the frame.
	SetBitmap(fRaster);
}
