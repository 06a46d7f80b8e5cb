// Shared part of the glyph outline sources: attributes, descriptor parsing,
// bounding box and the diagnostic print.
#include "QVFontData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Copies the word that starts at `*cursor` (after blanks) into `out`, cut to
// `size` - 1 characters, and moves the cursor past it.
void
take_word(const char** cursor, char* out, size_t size)
{
	const char* p = *cursor;
	while (*p == ' ')
		p++;
	size_t n = 0;
	while (p[n] != '\0' && p[n] != ' ')
		n++;
	// The copy is cut to fit but the cursor still moves by the uncut length, so the tail of an
	// overlong word never turns up as the next word.
	size_t copy = n < size - 1 ? n : size - 1;
	std::memcpy(out, p, copy);
	out[copy] = '\0';
	*cursor = p + n;
}

void
copy_text(char* out, const char* text, size_t size)
{
	if (text == nullptr)
		text = "";
	std::strncpy(out, text, size - 1);
	// strncpy writes no terminator when the text fills the space, so the last byte is set here.
	out[size - 1] = '\0';
}

}	// namespace


QVFontData::QVFontData(const char* descriptor)
	:
	fAscent(0),
	fDescent(0),
	fHeight(0),
	fSizeH(10.0),
	fSizeV(10.0),
	fDirection(true),
	fFlipH(false),
	fFlipV(false),
	fShear(0),
	fSpacing(0),
	fRotation(0)
{
	copy_text(fDescriptor, descriptor, sizeof(fDescriptor));
	// Parsing runs on the stored copy, where a null descriptor has already become an empty string.
	// Words that are missing leave their fields empty.
	const char* cursor = fDescriptor;
	take_word(&cursor, fName, sizeof(fName));
	take_word(&cursor, fFamily, sizeof(fFamily));
	take_word(&cursor, fStyle, sizeof(fStyle));
}


QVFontData::~QVFontData()
{
}


void
QVFontData::SetName(const char* name)
{
	copy_text(fName, name, sizeof(fName));
}


void
QVFontData::SetAscent(double ascent)
{
	fAscent = ascent;
}


void
QVFontData::SetDescent(double descent)
{
	fDescent = descent;
}


void
QVFontData::SetHeight(double height)
{
	fHeight = height;
}


void
QVFontData::SetSize(double horizontal, double vertical)
{
	fSizeH = horizontal;
	fSizeV = vertical;
}


void
QVFontData::SetDirection(double direction)
{
	fDirection = direction != 0;
}


void
QVFontData::SetFlip(double horizontal, double vertical)
{
	fFlipH = horizontal != 0;
	fFlipV = vertical != 0;
}


void
QVFontData::SetShearing(double shear)
{
	fShear = shear;
}


void
QVFontData::SetSpacing(double spacing)
{
	fSpacing = spacing;
}


void
QVFontData::SetRotation(double rotation)
{
	fRotation = rotation;
}


QVRect<double>
QVFontData::GetBoundingBox(const char* text, QVPoint<double> origin,
	double unused)
{
	// The measuring operations take a writable string for historical
	// reasons; they do not change it.
	char* writable = const_cast<char*>(text != nullptr ? text : "");
	double width = StringWidth(writable, unused);
	// The shear is in degrees; t is the sideways shift per pixel of height, about 1 at 45 degrees.
	double t = std::tan(fShear * M_PI / 180.0);
	// Horizontal text uses the ascent and descent as last set, because only the vertical branch
	// below calls GetHeight, and it does so after these copies are taken.
	double ascent = fAscent;
	double descent = fDescent;

	QVRect<double> box;
	if (fDirection) {
		// y grows downwards: origin (10, 100), width 30, ascent 8 and descent 2 give left 10, top
		// 92, right 40 and bottom 102.
		box.Set(origin.x, origin.y - ascent, origin.x + width,
			origin.y + descent);
	} else {
		GetHeight(writable, unused);
		box.Set(origin.x, origin.y, origin.x + width, origin.y + fHeight);
	}
	// Slanting moves the top and the bottom in opposite directions. With t = 1 the box above grows
	// to right 48 and left 8.
	if (t > 0) {
		box.right += t * ascent;
		box.left -= t * descent;
	} else if (t < 0) {
		// t is negative here, so both lines still widen the box: t = -1 gives right 42 and left 2.
		box.right -= t * descent;
		box.left += t * ascent;
	}
	return box;
}


// Prints the fields as they stand and measures nothing, so ascent, descent and height show 0 until
// something has set them.
void
QVFontData::PrintToStream()
{
	std::printf("Font ascent: %f\n", fAscent);
	std::printf("Font descent: %f\n", fDescent);
	std::printf("Font height: %f\n", fHeight);
	std::printf("Font horizontal size: %f\n", fSizeH);
	std::printf("Font vertical size: %f\n", fSizeV);
	std::printf("Font direction: %d\n", fDirection ? 1 : 0);
	std::printf("Font horizontal flip: %d\n", fFlipH ? 1 : 0);
	std::printf("Font vertical flip: %d\n", fFlipV ? 1 : 0);
	std::printf("Font shearing: %f\n", fShear);
	std::printf("Font spacing: %f\n", fSpacing);
	std::printf("Font rotation: %f\n", fRotation);
	std::printf("Font name: %s\n", fName);
	std::printf("Font family: %s\n", fFamily);
	std::printf("Font style: %s\n", fStyle);
}
