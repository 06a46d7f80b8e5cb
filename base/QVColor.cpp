// Colour conversions between the RGB and CMYK sides of qv_color. The steps
// keep their float and double precision exactly as they are: many results
// land just below a whole number and are truncated, and stored colours and
// the pickers rely on the bytes this gives.
#include "QVColor.h"

#include <cstring>

qv_color::qv_color(uint32 argb)
{
	SetARGBPixel(argb);
}

qv_color::qv_color(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetRGBA(r, g, b, a);
}

qv_color::qv_color(uint8 c, uint8 m, uint8 y, uint8 k, uint8 a)
{
	SetCMYKA(c, m, y, k, a);
}

qv_color::qv_color(rgb_color color)
{
	SetRGBA(color);
}

qv_color::qv_color(const qv_color* other)
{
	if (other != nullptr)
		*this = *other;
}

bool
qv_color::operator==(const qv_color& other) const
{
	return std::memcmp(this, &other, sizeof(qv_color)) == 0;
}

bool
qv_color::operator!=(const qv_color& other) const
{
	return !(*this == other);
}

uint32
qv_color::ARGBPixel() const
{
	return (uint32(fAlpha) << 24) | (uint32(fRed) << 16)
		| (uint32(fGreen) << 8) | uint32(fBlue);
}

void
qv_color::SetARGBPixel(uint32 argb)
{
	SetRGBA(uint8(argb >> 16), uint8(argb >> 8), uint8(argb), uint8(argb >> 24));
}

void
qv_color::SetRGBA(uint8 r, uint8 g, uint8 b, uint8 a)
{
	fRed = r;
	fGreen = g;
	fBlue = b;
	fAlpha = a;
	RGB2CMYK();
}

void
qv_color::SetRGBA(rgb_color color)
{
	SetRGBA(color.red, color.green, color.blue, color.alpha);
}

void
qv_color::SetCMYKA(uint8 c, uint8 m, uint8 y, uint8 k, uint8 a)
{
	fCyan = c;
	fMagenta = m;
	fYellow = y;
	fBlack = k;
	fAlpha = a;
	CMYK2RGB();
}

rgb_color
qv_color::RGBColor() const
{
	rgb_color color;
	color.red = fRed;
	color.green = fGreen;
	color.blue = fBlue;
	color.alpha = fAlpha;
	return color;
}

// Maps a channel to the nearest step of 51 (0, 51, ..., 255), halves down.
static uint8
web_safe_channel(uint8 value)
{
	return uint8((value + 25) / 51 * 51);
}

void
qv_color::WebSafe()
{
	SetRGBA(web_safe_channel(fRed), web_safe_channel(fGreen),
		web_safe_channel(fBlue), 255);
}

void
qv_color::RGB2CMYK()
{
	RGB2CMYK(fRed, fGreen, fBlue, fCyan, fMagenta, fYellow, fBlack);
}

void
qv_color::CMYK2RGB()
{
	CMYK2RGB(fCyan, fMagenta, fYellow, fBlack, fRed, fGreen, fBlue);
}

void
qv_color::RGB2CMYK(uint8 r, uint8 g, uint8 b,
	uint8& c, uint8& m, uint8& y, uint8& k)
{
	// The red fraction is rounded to float before the subtraction; green and
	// blue are not. This asymmetry is part of the stored results.
	const float cyan = float(1.0 - double(float(r / 255.0)));
	const float magenta = float(1.0 - g / 255.0);
	const float yellow = float(1.0 - b / 255.0);

	float black = cyan;
	if (magenta < black)
		black = magenta;
	if (yellow < black)
		black = yellow;

	if (black == 1.0f) {
		c = m = y = 0;
		k = 255;
		return;
	}

	const double rest = 1.0 - double(black);
	c = uint8(255.0 * ((double(cyan) - double(black)) / rest));
	m = uint8(255.0 * ((double(magenta) - double(black)) / rest));
	y = uint8(255.0 * ((double(yellow) - double(black)) / rest));
	k = uint8(255.0 * double(black));
}

// One ink's share of the light it takes away, with black added and capped.
static float
ink_value(uint8 ink, float white, float black)
{
	float v = float(double(float(ink / 255.0)) * double(white) + double(black));
	return v > 1.0f ? 1.0f : v;
}

void
qv_color::CMYK2RGB(uint8 c, uint8 m, uint8 y, uint8 k,
	uint8& r, uint8& g, uint8& b)
{
	const float black = float(k / 255.0);
	const float white = float(1.0 - double(black));

	r = uint8(255.0 * (1.0 - double(ink_value(c, white, black))));
	g = uint8(255.0 * (1.0 - double(ink_value(m, white, black))));
	b = uint8(255.0 * (1.0 - double(ink_value(y, white, black))));
}
