// The glyph outline source over the platform's own fonts: the platform font
// gives each character's shape and escapement at 32 times the requested
// size, and walking the shapes flattens their curves into the same closed
// polygons the TrueType source gives (with one empty polygon before each
// glyph's contours).
#ifndef QV_FONT_DATA_BE_H
#define QV_FONT_DATA_BE_H

#include "Font.h"
#include "QVFontData.h"
#include "QVLocker.h"
#include "Shape.h"

class QVFontDataBe : public QVFontData, public BShapeIterator {
public:
	explicit QVFontDataBe(const char* descriptor);
	~QVFontDataBe() override;

	double StringWidth(char* text, double unused) override;
	void GetHeight(char* text, double unused) override;
	void SetSize(double horizontal, double vertical) override;
	void SetShearing(double shear) override;
	void SetRotation(double rotation) override;
	void GetGlyphOutlines(QVList<QVList<QVPoint<double> >*>& polygons,
		const char* text, QVPoint<double> origin, int32 start,
		double unused) override;

	status_t IterateMoveTo(BPoint* point) override;
	status_t IterateLineTo(int32 count, BPoint* points) override;
	status_t IterateBezierTo(int32 count, BPoint* points) override;
	status_t IterateClose() override;

	const BFont& PlatformFont() const { return fFont; }

private:
	void _EmptyPolygons();
	// A shape point turned into the glyph's own frame: flipped within its
	// advance, mirrored between ascent and descent, stretched vertically.
	BPoint _Transform(const BPoint& p) const;
	void _Append(const BPoint& transformed);
	void _computeBezier(BPoint p0, BPoint p1, BPoint p2, BPoint p3,
		double tolerance, int depth);

	BFont fFont;
	int32 fSlots;
	std::vector<BShape> fShapes;
	std::vector<BPoint> fEscapements;
	BPoint fGlyphOrigin;
	BPoint fLast;
	int32 fGlyph;
	QVList<QVList<QVPoint<double> >*> fPolygons;
	QVList<QVPoint<double> >* fCurrent;
};

#endif
