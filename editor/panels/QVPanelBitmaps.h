// The small glyphs of the list panels' rows (an eye, a padlock, a chain
// link, a brush stroke and "FX"), composed once in grey over the two
// backgrounds a row can have: the list's (variant 0) and the cursor's
// (variant 1). On a high-density screen each composed glyph carries its
// drawing at the screen's pixels. One instance lives for the whole run in
// `qv_panelbitmaps`.
#ifndef QV_PANEL_BITMAPS_H
#define QV_PANEL_BITMAPS_H

#include <mutex>

#include "QVControl.h"

class BBitmap;

enum qv_panel_glyph : int32 {
	QV_GLYPH_EYE = 0,
	QV_GLYPH_LOCK = 1,
	QV_GLYPH_LINK = 2,
	QV_GLYPH_PAINT = 3,
	QV_GLYPH_EFFECTS = 4
};

class QVPanelBitmaps : public QVControl {
public:
	QVPanelBitmaps();
	~QVPanelBitmaps() override;

	// Fills `composed` with the variant's background and blends `source`
	// over it in grey; every alpha byte becomes 0.
	void UpdateBitmap(BBitmap* source, BBitmap* composed, bool variant);
	void PrepareBitmapWithBackground(BBitmap* composed, bool variant);

	// A composed glyph (variant 0 or 1), or its source pixels. The first
	// call at a screen scale above 1 gives the composed glyphs their drawing
	// at that scale; it runs on the thread of whichever window draws rows
	// first, under fScreenLock, since the Layers and Objects panels share
	// the glyphs.
	BBitmap* Glyph(qv_panel_glyph glyph, int32 variant);
	BBitmap* Source(qv_panel_glyph glyph) const;

	// A glyph's size and pixel table (blue, green, red, alpha per pixel).
	static QVPoint<int32> GlyphSize(qv_panel_glyph glyph);
	static const uint32* GlyphPixels(qv_panel_glyph glyph);

private:
	void _DrawForScreen(int32 scale);

	BBitmap* fComposed[5][2];
	// The screen scale the composed glyphs carry a drawing for (1: none).
	int32 fScreenScale = 1;
	std::mutex fScreenLock;
	BBitmap* fSources[5];
};

extern QVPanelBitmaps* qv_panelbitmaps;

#endif
