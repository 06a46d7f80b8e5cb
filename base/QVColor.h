// The colour value of the suite: red, green, blue and alpha with the matching
// cyan, magenta, yellow and black kept beside them, so a colour set in either
// model reads in the other without a conversion at the reader.
#ifndef QV_COLOR_H
#define QV_COLOR_H

#include <type_traits>

#include "GraphicsDefs.h"
#include "SupportDefs.h"

// Eight bytes in this order: red, green, blue, alpha, cyan, magenta, yellow,
// black. The first four have the layout of rgb_color; messages store all
// eight as they are. Setting one side recomputes the other; alpha is never
// touched by a conversion.
class qv_color {
public:
	// All eight bytes 0: transparent black, no conversion runs.
	qv_color() = default;
	// Packed word: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
	explicit qv_color(uint32 argb);
	qv_color(uint8 r, uint8 g, uint8 b, uint8 a);
	qv_color(uint8 c, uint8 m, uint8 y, uint8 k, uint8 a);
	qv_color(rgb_color color);
	qv_color(const qv_color& other) = default;
	explicit qv_color(const qv_color* other);
	qv_color& operator=(const qv_color& other) = default;

	// All eight bytes take part, so equal RGBA with other CMYK bytes differs.
	bool operator==(const qv_color& other) const;
	bool operator!=(const qv_color& other) const;

	uint8 R() const { return fRed; }
	uint8 G() const { return fGreen; }
	uint8 B() const { return fBlue; }
	uint8 A() const { return fAlpha; }
	uint8 C() const { return fCyan; }
	uint8 M() const { return fMagenta; }
	uint8 Y() const { return fYellow; }
	uint8 K() const { return fBlack; }

	uint32 ARGBPixel() const;
	void SetARGBPixel(uint32 argb);
	void SetRGBA(uint8 r, uint8 g, uint8 b, uint8 a);
	void SetRGBA(rgb_color color);
	void SetCMYKA(uint8 c, uint8 m, uint8 y, uint8 k, uint8 a);
	rgb_color RGBColor() const;

	// Snaps red, green and blue to the 216-colour web palette and makes the
	// colour opaque.
	void WebSafe();

	// Recompute one side from the other in place.
	void RGB2CMYK();
	void CMYK2RGB();

	static void RGB2CMYK(uint8 r, uint8 g, uint8 b,
		uint8& c, uint8& m, uint8& y, uint8& k);
	static void CMYK2RGB(uint8 c, uint8 m, uint8 y, uint8 k,
		uint8& r, uint8& g, uint8& b);

private:
	uint8 fRed = 0;
	uint8 fGreen = 0;
	uint8 fBlue = 0;
	uint8 fAlpha = 0;
	uint8 fCyan = 0;
	uint8 fMagenta = 0;
	uint8 fYellow = 0;
	uint8 fBlack = 0;
};

static_assert(sizeof(qv_color) == 8, "qv_color is stored as eight bytes");
static_assert(std::is_trivially_copyable<qv_color>::value,
	"qv_color is copied as its bytes");

#endif
