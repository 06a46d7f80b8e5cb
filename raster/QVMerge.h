// Composition modes of the raster library: how a source pixel is laid onto a
// destination pixel. Every mode has three kernels (a colour onto a run of
// pixels, one pixel onto another, a row onto a row) and a label, reachable
// both in the current 22-mode numbering and in the earlier 21-mode numbering
// that the editor's documents store.
#ifndef QV_MERGE_H
#define QV_MERGE_H

#include "SupportDefs.h"

// Pixels are 0xAARRGGBB words, colours not premultiplied by alpha.
// Numbers of the current numbering.
enum qv_composition_mode : int32 {
	QV_MODE_NORMAL = 0,
	QV_MODE_MULTIPLY = 1,
	QV_MODE_SCREEN = 2,
	QV_MODE_ERASE = 3,
	QV_MODE_ADD = 4,
	QV_MODE_SUBTRACT = 5,
	QV_MODE_DARKEST = 6,
	QV_MODE_LIGHTEST = 7,
	QV_MODE_DIFFERENCE = 8,
	QV_MODE_AVERAGE = 9,
	QV_MODE_INVERT = 10,
	QV_MODE_DISSOLVE = 11,
	QV_MODE_REPLACE_HUE = 12,
	QV_MODE_REPLACE_SATURATION = 13,
	QV_MODE_REPLACE_LUMINOSITY = 14,
	QV_MODE_REPLACE_COLOR = 15,
	QV_MODE_XOR_MASK = 16,
	QV_MODE_ALPHA_MASK = 17,
	QV_MODE_COPY = 18,
	QV_MODE_OVER = 19,
	QV_MODE_FILTER = 20,
	QV_MODE_OVERLAY = 21
};

// Number of modes in the current numbering and in the earlier one (which
// has no Alpha Mask, so Copy is 17, Over 18, Filter 19 and Overlay 20).
constexpr int32 QV_MODE_COUNT = 22;
constexpr int32 QV_EARLIER_MODE_COUNT = 21;

// Lays `color` onto `count` pixels starting at `row`.
typedef void (*qv_color_func)(uint32* row, uint32 color, uint32 opacity,
	int32 count);
// Returns `source` composed onto `dest`.
typedef uint32 (*qv_pixel_func)(uint32 dest, uint32 source, uint32 opacity);
// Composes source[i] onto dest[i] for i from 0 to count - 1.
typedef void (*qv_array_func)(uint32* dest, uint32* source, uint32 opacity,
	int32 count);

class QVMerge {
public:
	// Tables indexed by the current mode number (0 to 21). Code that takes
	// a mode number from outside (a document, a message) goes through the
	// checked accessors below instead.
	static const char* const composition_label[QV_MODE_COUNT];
	static const bool merge_destructive[QV_MODE_COUNT];
	static const qv_color_func hash_color_func[QV_MODE_COUNT];
	static const qv_pixel_func hash_pixel_func[QV_MODE_COUNT];
	static const qv_array_func hash_array_func[QV_MODE_COUNT];

	// Checked accessors of the current tables: a number outside 0 to 21
	// answers the entry of Normal.
	static bool IsValidMode(int32 mode);
	static const char* Label(int32 mode);
	static bool Destructive(int32 mode);
	static qv_color_func ColorFunc(int32 mode);
	static qv_pixel_func PixelFunc(int32 mode);
	static qv_array_func ArrayFunc(int32 mode);

	// Conversions between the two numberings. An unknown number becomes
	// Normal; Alpha Mask, which the earlier numbering lacks, becomes Normal.
	static qv_composition_mode FromEarlier(int32 earlierMode);
	static int32 ToEarlier(int32 mode);

	// Checked accessors of the earlier tables below, by earlier number: a
	// number outside 0 to 20 answers the entry of Normal.
	static const char* EarlierLabel(int32 earlierMode);
	static qv_color_func EarlierColorFunc(int32 earlierMode);
	static qv_pixel_func EarlierPixelFunc(int32 earlierMode);
	static qv_array_func EarlierArrayFunc(int32 earlierMode);
};

// The same kernels in the earlier numbering, for programs built against the
// earlier library. Index them only with a number already checked.
extern const char* const qv_composition_label[QV_EARLIER_MODE_COUNT];
extern const qv_color_func hash_color_func[QV_EARLIER_MODE_COUNT];
extern const qv_pixel_func hash_pixel_func[QV_EARLIER_MODE_COUNT];
extern const qv_array_func hash_array_func[QV_EARLIER_MODE_COUNT];

// The kernels by name: qv_color_<mode word>, qv_pixel_<mode word>,
// qv_array_<mode word>.
#define QV_DECLARE_KERNELS(word) \
	void qv_color_##word(uint32* row, uint32 color, uint32 opacity, \
		int32 count); \
	uint32 qv_pixel_##word(uint32 dest, uint32 source, uint32 opacity); \
	void qv_array_##word(uint32* dest, uint32* source, uint32 opacity, \
		int32 count);

QV_DECLARE_KERNELS(alpha_compose)
QV_DECLARE_KERNELS(multiply)
QV_DECLARE_KERNELS(screen)
QV_DECLARE_KERNELS(erase)
QV_DECLARE_KERNELS(add)
QV_DECLARE_KERNELS(substract)
QV_DECLARE_KERNELS(darkest)
QV_DECLARE_KERNELS(lightest)
QV_DECLARE_KERNELS(difference)
QV_DECLARE_KERNELS(average)
QV_DECLARE_KERNELS(invert)
QV_DECLARE_KERNELS(dissolve)
QV_DECLARE_KERNELS(replace_hue)
QV_DECLARE_KERNELS(replace_saturation)
QV_DECLARE_KERNELS(replace_luminosity)
QV_DECLARE_KERNELS(replace_color)
QV_DECLARE_KERNELS(xormask)
QV_DECLARE_KERNELS(alphamask)
QV_DECLARE_KERNELS(copy)
QV_DECLARE_KERNELS(over)
QV_DECLARE_KERNELS(filter)
QV_DECLARE_KERNELS(alpha_overlay)

#undef QV_DECLARE_KERNELS

#endif
