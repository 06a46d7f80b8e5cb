// The outline glyph source: reads a TrueType, OpenType or Type 1 font file
// through FreeType, loads its glyphs scaled and unhinted at 32 times the
// requested size (so that FreeType's 26.6 values are 1/2048 pixel), keeps
// their metrics in a cache and turns their outlines into closed polygons in
// document pixels.
#ifndef QV_FONT_DATA_FREETYPE_H
#define QV_FONT_DATA_FREETYPE_H

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "QVFontData.h"
#include "QVList.h"
#include "QVLocker.h"

// The editor's FreeType library handle and the lock that guards every
// FreeType call of the TrueType glyph source and of the font cache builder.
// The handle is made at first use and freed at exit.
extern FT_Library qv_tt_engine;
extern QVLocker lock_freetype_access;

// Makes qv_tt_engine when it does not exist yet; B_OK when it is usable.
status_t qv_tt_engine_init();
// The kerning extension of the engine: nothing to start with this engine.
status_t qv_tt_engine_init_kerning();

// One cached glyph's metrics, in working units (1/2048 pixel).
struct QVGlyphCache {
	int32 xMin, yMin, xMax, yMax;
	int32 horiBearingX, horiBearingY;
	int32 vertBearingX, vertBearingY;
	int32 horiAdvance, vertAdvance;
	uint32 index;
};

class QVFontDataFreetype : public QVFontData {
public:
	explicit QVFontDataFreetype(const char* descriptor);
	~QVFontDataFreetype() override;

	double StringWidth(char* text, double unused) override;
	void GetHeight(char* text, double unused) override;
	void SetSize(double horizontal, double vertical) override;
	void GetGlyphOutlines(QVList<QVList<QVPoint<double> >*>& polygons,
		const char* text, QVPoint<double> origin, int32 start,
		double unused) override;

	uint16 ResH() const { return fResH; }
	uint16 ResV() const { return fResV; }
	void SetResH(uint16 resolution) { fResH = resolution; }
	void SetResV(uint16 resolution) { fResV = resolution; }
	FT_Face Face() const { return fFace; }
	FT_CharMap CharMap() const { return fCharMap; }
	// Number of glyphs whose metrics are cached.
	int32 CountCachedGlyphs() const { return fCache.CountItems(); }

	// The font opened in place of a missing one: a setting, by default the
	// installed DejaVu Sans in the system font folder.
	static void SetDefaultFontFile(const char* path);
	static const char* DefaultFontFile();

	// Whether the font file (a virtual path, or else one of the machine)
	// has a glyph for every character of the UTF-8 text but the spaces:
	// false for an icon or symbol font asked for letters, and for a file
	// it cannot open.
	static bool DrawsText(const char* path, const char* text);

private:
	bool _SetData(const char* path);
	bool _OpenFace(const char* path);
	void _SetCharMap();
	bool _LoadTrueTypeChar(uint32 index);
	FT_Error _ResetPtSize();
	void _ResetCache();
	uint32 _CharToUnicode(const char* text) const;
	int32 _IndexCache(uint32 index) const;
	int32 _AddItemCache(uint32 index);
	bool _GetCacheMetrics(const char* text, QVGlyphCache* metrics);
	void _DecomposeCurve(const FT_Outline& outline, int32 start, int32 end);
	void _SetLine(const FT_Vector& a, const FT_Vector& b);
	void _SetBezier(const FT_Vector& a, const FT_Vector& control,
		const FT_Vector& b);
	void _SetCubic(const FT_Vector& a, const FT_Vector& c1,
		const FT_Vector& c2, const FT_Vector& b);
	void _computeBezierChar(QVPoint<double> a, QVPoint<double> control,
		QVPoint<double> b, double tolerance);
	void _computeCubicChar(QVPoint<double> p0, QVPoint<double> p1,
		QVPoint<double> p2, QVPoint<double> p3, double tolerance);

	// Where measuring stands after one character of a string: typing
	// changes a string near its end, so the measures of the characters
	// before the change are kept and only the rest is measured again.
	struct CharStep {
		int32 end;			// byte offset past the character
		int32 reach;		// bytes from its start its measuring read
		// StringWidth: width and widest so far, with more characters
		// following.
		double width;
		double widest;
		// GetHeight: lowest and highest extent and ascent so far.
		int32 low;
		int32 high;
		double ascent;
		// GetGlyphOutlines: the advance still to apply when the characters
		// so far are not drawn.
		int32 pending;
	};
	// The steps of one string (its bytes as last measured).
	struct Layout {
		std::string text;
		std::vector<CharStep> steps;
		uint64 lastUse = 0;
	};

	// The steps of the first `limit` characters of `text` (all when limit is
	// negative), from the layout sharing the longest start with it; their
	// count in `count`. The caller holds the engine lock.
	const CharStep* _Steps(const char* text, int32 limit, int32* count);
	void _Step(const CharStep* before, int32 index, const char* p,
		CharStep* step);
	void _ForgetLayouts();

	FT_Face fFace;
	FT_CharMap fCharMap;
	uint16 fResH;
	uint16 fResV;
	QVList<QVPoint<double> >* fPolygon;
	QVList<QVGlyphCache> fCache;
	// A few strings measured last, with the settings their steps depend on.
	Layout fLayouts[4];
	uint64 fLayoutUses;
	double fLayoutSizeH;
	double fLayoutSizeV;
	double fLayoutSpacing;
	bool fLayoutDirection;
};

#endif
