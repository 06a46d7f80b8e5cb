// Composition of the panels' small icons over their backgrounds.
#include "QVPanelCompose.h"

#include <algorithm>
#include <cstring>

#include "Bitmap.h"
#include "QVControl.h"
#include "QVPreferences.h"


// Supplies the colours and pixel loops behind the panels' icons: a background colour comes from
// the preferences or the gadget's parent, a fill lays it down, and a blend puts an icon over it.
// The preferences object is created on the first colour request if none exists yet. Fill and blend
// treat a pixel as four bytes in the order blue, green, red, alpha.
qv_color
qv_panel_pen_color(int32 pen)
{
	if (qv_preferences == nullptr)
		qv_preferences = new QVPreferences();
	return qv_preferences->Color(pen);
}


qv_color
qv_panel_parent_background(QVControl* gadget)
{
	QVControl* parent = gadget != nullptr
		? dynamic_cast<QVControl*>(gadget->Parent()) : nullptr;
	if (parent == nullptr)
		return qv_panel_pen_color(0);
	// A negative pen means the parent has a colour of its own instead of a preferences pen.
	if (parent->BackgroundPen() < 0)
		return parent->BackgroundColor();
	return qv_panel_pen_color(parent->BackgroundPen());
}


void
qv_panel_fill(BBitmap* bitmap, qv_color color)
{
	if (bitmap == nullptr || bitmap->Bits() == nullptr)
		return;
	uint8* bytes = static_cast<uint8*>(bitmap->Bits());
	const int32 count = bitmap->BitsLength() / 4;
	for (int32 i = 0; i < count; i++) {
		bytes[4 * i] = color.B();
		bytes[4 * i + 1] = color.G();
		bytes[4 * i + 2] = color.R();
		bytes[4 * i + 3] = color.A();
	}
}


void
qv_panel_blend(BBitmap* target, const BBitmap* icon, bool grey, uint8 alpha)
{
	if (target == nullptr || icon == nullptr || target->Bits() == nullptr
		|| icon->Bits() == nullptr)
		return;
	uint8* d = static_cast<uint8*>(target->Bits());
	const uint8* s = static_cast<const uint8*>(icon->Bits());
	const int32 count = std::min(target->BitsLength(), icon->BitsLength()) / 4;
	for (int32 i = 0; i < count; i++, d += 4, s += 4) {
		const uint32 a = s[3];
		if (grey) {
			const uint32 mean = (uint32(s[0]) + s[1] + s[2]) / 3;
			// The shift divides by 256, so results can land one lower: with alpha 0 a background
			// byte of 216 becomes 216 * 255 >> 8 = 215.
			for (int32 c = 0; c < 3; c++)
				d[c] = uint8((mean * a + d[c] * (255 - a)) >> 8);
		} else {
			for (int32 c = 0; c < 3; c++)
				d[c] = uint8((s[c] * a + d[c] * (255 - a)) >> 8);
		}
		d[3] = alpha;
	}
}


void
qv_panel_copy_pixels(BBitmap* bitmap, const uint32* pixels, int32 width,
	int32 height, uint32 offset, uint32 stride)
{
	if (bitmap == nullptr || pixels == nullptr || bitmap->Bits() == nullptr)
		return;
	uint32* bits = static_cast<uint32*>(bitmap->Bits());
	// Counted in pixels; it may exceed `width` where the bitmap's rows are longer than the
	// picture.
	const int32 row = bitmap->BytesPerRow() / 4;
	for (int32 y = 0; y < height; y++) {
		memcpy(bits + y * row, pixels + stride * uint32(y) + offset,
			size_t(width) * 4);
	}
}
