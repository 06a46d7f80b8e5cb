/*
 * Shows a 16 by 16 picture as a push button and sends its message on the press. The constructor
 * derives the dimmed picture from the normal one, RenderSetup makes copies of both for the
 * screen's scale, and Draw picks one by the button's own enabled flag. Presses, releases and flag
 * changes all redraw through _RedrawNow, which does nothing until the button is in a window and
 * shown.
 */
#include "QVPictButton.h"

#include <cstring>

#include "Bitmap.h"
#include "QVRasterDrawing.h"
#include "GraphicsDefs.h"
#include "QVPixelArt.h"

namespace {

const BRect kPictureBounds(0, 0, 15, 15);

} // namespace


BBitmap*
QVPictButton::MakePicture(const uint8* pixels)
{
	BBitmap* picture = new BBitmap(kPictureBounds, B_CMAP8);
	uint8* bits = static_cast<uint8*>(picture->Bits());
	// Rows are copied one at a time because a bitmap's rows may be padded beyond 16 bytes.
	const int32 perRow = picture->BytesPerRow();
	for (int32 y = 0; y < 16; y++)
		memcpy(bits + y * perRow, pixels + y * 16, 16);
	return picture;
}


QVPictButton::QVPictButton(BBitmap* picture)
	:
	QVControl(NULL, 0),
	fNormal(picture),
	fDisabled(new BBitmap(kPictureBounds, B_CMAP8)),
	fEnabled(true)
{
	SetFrameType(QV_FRAME_THIN_RAISED);
	uint8* bits = static_cast<uint8*>(fDisabled->Bits());
	const int32 perRow = fDisabled->BytesPerRow();
	// Equal lengths are required so that the block copy cannot run past either bitmap.
	if (fNormal != nullptr && fNormal->BitsLength() == fDisabled->BitsLength())
		memcpy(bits, fNormal->Bits(), size_t(fDisabled->BitsLength()));
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++) {
			// Pixels whose x + y is odd become transparent: (1, 0) is cleared while (1, 1) keeps
			// its colour.
			if (((x + y) & 1) != 0)
				bits[y * perRow + x] = B_TRANSPARENT_8_BIT;
		}
	}
}


QVPictButton::~QVPictButton()
{
	delete fNormal;
	delete fDisabled;
}


void
QVPictButton::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	const int32 scale = qv_screen_scale();
	fScreenNormal.reset(qv_pixel_art_for_screen(fNormal, scale));
	fScreenDisabled.reset(qv_pixel_art_for_screen(fDisabled, scale));
}


void
QVPictButton::Draw(QVRect<int32> update)
{
	(void)update;
	const QVRect<int32> frame = Frame();
	DrawFrame(frame);
	const QVRect<int32> inner = CutFrame(frame);
	// The face is filled first: the dimmed picture's transparent pixels
	// would otherwise keep the normal picture drawn there before.
	if (BackgroundPen() >= 0)
		SetHighPen(BackgroundPen());
	else
		SetHighColor(BackgroundColor());
	FillRect(inner);
	const BBitmap* picture = fEnabled ? fNormal : fDisabled;
	// The screen copy wins when there is one; otherwise the picture itself is drawn.
	if (const BBitmap* shown = (fEnabled ? fScreenNormal : fScreenDisabled).get())
		picture = shown;
	if (picture != nullptr)
		DrawBitmap(picture, QVPoint<int32>(inner.left, inner.top));
}


bool
QVPictButton::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)point;
	(void)buttons;
	(void)clicks;
	if (fEnabled)
		Invoke(NULL);
	// The pressed look is set outside the enabled check, so a disabled button still reacts
	// visibly.
	SetFrameState((FrameState() & 0xFF0) | QV_STATE_DOWN);
	_RedrawNow();
	return true;
}


void
QVPictButton::MouseUp(QVPoint<int32> point)
{
	(void)point;
	SetFrameState(FrameState() & 0xFF0);
	_RedrawNow();
}


QVPoint<int32>
QVPictButton::MinSize()
{
	return qv_picture_size(this);
}


QVPoint<int32>
QVPictButton::MaxSize()
{
	return MinSize();
}


void
QVPictButton::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	_RedrawNow();
}


void
QVPictButton::_RedrawNow()
{
	if (Container() != nullptr && Window() != nullptr && !IsHidden())
		RedrawSelf();
}
