// The list rows' glyphs.
#include "QVPanelBitmaps.h"

#include <memory>

#include "Bitmap.h"
#include "QVPanelCompose.h"
#include "QVPixelArt.h"
#include "QVPreferences.h"

// Turns text drawings of the list rows' glyphs into pixel tables at compile time and into bitmaps
// at run time. The constructor copies each table into a source bitmap and blends that over both
// row backgrounds, so drawing a row only has to pick a finished picture through Glyph. Glyph also
// compares the screen's scale with the one last drawn for and, under a lock, adds the larger
// drawings when it differs. The bitmaps it hands out stay owned by the instance.
QVPanelBitmaps* qv_panelbitmaps = nullptr;

namespace {

// A glyph drawn from text rows: '#' an opaque dark pixel, '+' opaque grey,
// digits 1 to 9 the dark colour at that many tenths of full alpha, any
// other transparent.
template <int W, int H>
struct Glyph {
	uint32 pixels[W * H];
};

// Packs alpha into the top byte above a 24-bit colour. A digit scales 255 by tenths with integer
// division, so '3' gives 3 * 255 / 10 = 76, or 0x4c202020; the eye's outline uses these steps for
// its soft edges.
constexpr uint32
pixel(char c)
{
	if (c == '#')
		return 0xff202020u;
	if (c == '+')
		return 0xff808080u;
	if (c >= '1' && c <= '9')
		return (uint32((c - '0') * 255 / 10) << 24) | 0x202020u;
	return 0x00ffffffu;
}

// Rows may be shorter than W: once the terminator is met, `ended` stays set and the rest of the
// row is transparent, without reading past the string. Characters beyond W are ignored.
template <int W, int H>
constexpr Glyph<W, H>
make_glyph(const char* const (&rows)[H])
{
	Glyph<W, H> glyph{};
	for (int y = 0; y < H; y++) {
		bool ended = false;
		for (int x = 0; x < W; x++) {
			const char c = ended ? '.' : rows[y][x];
			if (c == '\0')
				ended = true;
			glyph.pixels[y * W + x] = pixel(ended ? '.' : c);
		}
	}
	return glyph;
}

constexpr const char* kEye[24] = {"", "", "", "", "",
	"........3569#9653", "......49#########94",
	"....3##9.........9##3", "...8#7....2++2....7#8",
	"..8#5....+####+....5#8", ".5#5....+######+....5#5",
	".8#.....+##++##+.....#8", ".8#.....+##++##+.....#8",
	".5#5....+######+....5#5", "..8#5....+####+....5#8",
	"...8#7....2++2....7#8", "....3##9.........9##3",
	"......49#########94", "........3569#9653", "", "", "", "", ""};
constexpr const char* kLock[10] = {"..###", ".#...#", ".#...#", ".#...#",
	"#######", "#######", "###.###", "###.###", "#######", "#######"};
constexpr const char* kLink[14] = {"..###", ".#...#", "#.....#", "#.....#",
	"#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#",
	"#.....#", "#.....#", ".#...#", "..###"};
constexpr const char* kPaint[12] = {".........##", "........###",
	".......###", "......###", ".....###", "....###", "...###", "..###",
	".###", "###", "##", "#"};
constexpr const char* kEffects[10] = {"####.#..#", "#....#..#", "#.....##",
	"###...##", "#.....##", "#.....##", "#....#..#", "#....#..#",
	"#...#....", "........."};

constexpr Glyph<24, 24> kEyeGlyph = make_glyph<24, 24>(kEye);
constexpr Glyph<7, 10> kLockGlyph = make_glyph<7, 10>(kLock);
constexpr Glyph<7, 14> kLinkGlyph = make_glyph<7, 14>(kLink);
constexpr Glyph<11, 12> kPaintGlyph = make_glyph<11, 12>(kPaint);
constexpr Glyph<9, 10> kEffectsGlyph = make_glyph<9, 10>(kEffects);

// BRect's corners are inclusive, so a 7 by 10 glyph needs the rectangle 0, 0 to 6, 9. The caller
// owns the bitmap.
BBitmap*
glyph_bitmap(QVPoint<int32> size)
{
	return new BBitmap(BRect(0, 0, size.x - 1, size.y - 1), B_RGB32);
}

} // namespace


QVPoint<int32>
QVPanelBitmaps::GlyphSize(qv_panel_glyph glyph)
{
	switch (glyph) {
		case QV_GLYPH_EYE: return QVPoint<int32>(24, 24);
		case QV_GLYPH_LOCK: return QVPoint<int32>(7, 10);
		case QV_GLYPH_LINK: return QVPoint<int32>(7, 14);
		case QV_GLYPH_PAINT: return QVPoint<int32>(11, 12);
		case QV_GLYPH_EFFECTS: return QVPoint<int32>(9, 10);
	}
	return QVPoint<int32>(0, 0);
}


const uint32*
QVPanelBitmaps::GlyphPixels(qv_panel_glyph glyph)
{
	switch (glyph) {
		case QV_GLYPH_EYE: return kEyeGlyph.pixels;
		case QV_GLYPH_LOCK: return kLockGlyph.pixels;
		case QV_GLYPH_LINK: return kLinkGlyph.pixels;
		case QV_GLYPH_PAINT: return kPaintGlyph.pixels;
		case QV_GLYPH_EFFECTS: return kEffectsGlyph.pixels;
	}
	return nullptr;
}


QVPanelBitmaps::QVPanelBitmaps()
	:
	QVControl(nullptr, 0)
{
	for (int32 g = 0; g < 5; g++) {
		const qv_panel_glyph glyph = qv_panel_glyph(g);
		const QVPoint<int32> size = GlyphSize(glyph);
		fSources[g] = glyph_bitmap(size);
		fComposed[g][0] = glyph_bitmap(size);
		fComposed[g][1] = glyph_bitmap(size);
		// The tables have no padding between rows, so the stride in pixels is the width. The
		// source must be filled before the two compositions below read it.
		qv_panel_copy_pixels(fSources[g], GlyphPixels(glyph), size.x, size.y,
			0, uint32(size.x));
		UpdateBitmap(fSources[g], fComposed[g][0], false);
		UpdateBitmap(fSources[g], fComposed[g][1], true);
	}
}


QVPanelBitmaps::~QVPanelBitmaps()
{
	for (int32 g = 0; g < 5; g++) {
		delete fSources[g];
		delete fComposed[g][0];
		delete fComposed[g][1];
	}
}


void
QVPanelBitmaps::PrepareBitmapWithBackground(BBitmap* composed, bool variant)
{
	qv_panel_fill(composed, qv_panel_pen_color(variant
		? QV_PEN_TEXT_BG_CURSOR : QV_PEN_BG_LIST));
}


void
QVPanelBitmaps::UpdateBitmap(BBitmap* source, BBitmap* composed,
	bool variant)
{
	// The background goes down first because the blend mixes the icon with whatever the target
	// already holds.
	PrepareBitmapWithBackground(composed, variant);
	qv_panel_blend(composed, source, true, 0);
}


BBitmap*
QVPanelBitmaps::Glyph(qv_panel_glyph glyph, int32 variant)
{
	if (glyph < 0 || glyph > 4)
		return nullptr;
	const int32 scale = qv_screen_scale();
	{
		// Two windows' threads can get here together; the later one waits, then finds the scale
		// already recorded and skips the drawing.
		const std::lock_guard<std::mutex> guard(fScreenLock);
		if (scale != fScreenScale)
			_DrawForScreen(scale);
	}
	return fComposed[glyph][variant != 0 ? 1 : 0];
}


void
QVPanelBitmaps::_DrawForScreen(int32 scale)
{
	// Recorded before drawing, so a glyph that yields no larger picture is not tried again on each
	// call, only after the scale changes.
	fScreenScale = scale;
	for (auto& variants : fComposed) {
		for (BBitmap* composed : variants) {
			const std::unique_ptr<BBitmap> drawn(
				qv_pixel_art_for_screen(composed, scale));
			const std::unique_ptr<BBitmap> larger(
				drawn != nullptr ? drawn->LargerPicture(scale) : nullptr);
			if (larger != nullptr)
				composed->SetLargerPicture(larger.get());
		}
	}
}


BBitmap*
QVPanelBitmaps::Source(qv_panel_glyph glyph) const
{
	return glyph >= 0 && glyph <= 4 ? fSources[glyph] : nullptr;
}
