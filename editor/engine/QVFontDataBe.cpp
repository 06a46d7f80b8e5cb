// The glyph outline source over the platform's fonts.
#include "QVFontDataBe.h"

#include <cmath>
#include <string>

#include "UTFChar.h"

// Its own lock: the platform fonts are not the TrueType source's engine.
static QVLocker lock_freetype_access;

namespace {

// Holds the lock for a scope, so that each way out of it releases the lock.
struct SourceLock {
	SourceLock() { lock_freetype_access.Lock(); }
	~SourceLock() { lock_freetype_access.Unlock(); }
};

// Twice the signed area of the triangle spanned by u and v, which is 0 when they lie on one line.
double
cross(const BPoint& u, const BPoint& v)
{
	return double(u.x) * v.y - double(u.y) * v.x;
}

BPoint
mid(const BPoint& a, const BPoint& b)
{
	return BPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

}	// namespace


QVFontDataBe::QVFontDataBe(const char* descriptor)
	:
	QVFontData(descriptor),
	fSlots(0),
	fGlyph(0),
	fPolygons(nullptr, 16),
	fCurrent(nullptr)
{
	fFont.SetFamilyAndStyle(fFamily, fStyle);
	fFont.SetSpacing(B_STRING_SPACING);
	// The font rests at 32 times the horizontal size, so its shapes arrive in 1/32 pixel units.
	// Methods that measure at the plain size must put this size back.
	fFont.SetSize(float(32 * fSizeH));
}


QVFontDataBe::~QVFontDataBe()
{
	_EmptyPolygons();
}


void
QVFontDataBe::_EmptyPolygons()
{
	for (int32 i = 0; i < fPolygons.CountItems(); i++)
		delete fPolygons.ItemAt(i);
	fPolygons.MakeEmpty();
	// The current list was one of those just deleted.
	fCurrent = nullptr;
}


double
QVFontDataBe::StringWidth(char* text, double)
{
	if (text == nullptr)
		return 0;
	fFont.SetSize(float(fSizeH));
	double width = fFont.StringWidth(text);
	fFont.SetSize(float(32 * fSizeH));
	return width;
}


void
QVFontDataBe::GetHeight(char*, double)
{
	fFont.SetSize(float(fSizeH));
	font_height height;
	fFont.GetHeight(&height);
	// The font knows only the horizontal size, so heights are stretched here: sizes 10 and 20 turn
	// an ascent of 9 into 18.
	const double ratio = fSizeH != 0 ? fSizeV / fSizeH : 1;
	SetAscent(ratio * height.ascent);
	SetDescent(ratio * height.descent);
	SetHeight(fAscent + fDescent);
	fFont.SetSize(float(32 * fSizeH));
}


void
QVFontDataBe::SetSize(double horizontal, double vertical)
{
	if (horizontal == fSizeH && vertical == fSizeV)
		return;
	QVFontData::SetSize(horizontal, vertical);
	fFont.SetSize(float(32 * horizontal));
}


void
QVFontDataBe::SetShearing(double shear)
{
	if (shear == fShear)
		return;
	// The platform counts an upright font as 90 degrees, while 0 means upright here.
	fFont.SetShear(float(shear + 90));
	QVFontData::SetShearing(shear);
}


void
QVFontDataBe::SetRotation(double rotation)
{
	if (rotation == fRotation)
		return;
	fFont.SetRotation(float(rotation * 180 / M_PI));
	QVFontData::SetRotation(rotation);
}


void
QVFontDataBe::GetGlyphOutlines(QVList<QVList<QVPoint<double> >*>& polygons,
	const char* text, QVPoint<double> origin, int32, double)
{
	if (text == nullptr)
		return;
	SourceLock lock;
	_EmptyPolygons();

	fSlots = 0;
	for (const char* p = text; *p != '\0'; p = lr_utf8_next(p)) {
		// A step that does not advance would loop for ever, so counting ends there.
		if (lr_utf8_next(p) == p)
			break;
		fSlots++;
	}
	fShapes.assign(size_t(fSlots), BShape());
	// One array serves two purposes: the first fSlots entries take the advances, the rest the
	// offsets. With 3 glyphs, entry 1 is the second advance and entry 4 its offset.
	fEscapements.assign(size_t(2 * fSlots), BPoint());
	std::vector<BShape*> shapes;
	for (BShape& shape : fShapes)
		shapes.push_back(&shape);
	escapement_delta delta = { 0, 0 };
	if (fSlots > 0) {
		fFont.GetGlyphShapes(text, fSlots, shapes.data());
		fFont.GetEscapements(text, fSlots, &delta, fEscapements.data(),
			fEscapements.data() + fSlots);
	}

	double x = 32 * origin.x;
	double y = 32 * origin.y;
	for (int32 i = 0; i < fSlots; i++) {
		const BPoint& offset = fEscapements[size_t(fSlots + i)];
		// Rounds to whole 1/32 pixel units, then lifts y by one unit: 100.6 becomes 101, then 100.
		fGlyphOrigin = BPoint(float(std::floor(offset.x + x + 0.5)),
			float(std::floor(offset.y + y + 0.5) - 1));
		fGlyph = i;
		// Gives points a list even before a move arrives. IterateMoveTo starts another one, so
		// this list can stay empty and is still handed out.
		fCurrent = new QVList<QVPoint<double> >(QVPoint<double>(), 16);
		fPolygons.AddItem(fCurrent);
		Iterate(&fShapes[size_t(i)]);
		// Advances are fractions of the font size: 0.5 at size 10 moves the pen 160 units, or 5
		// pixels.
		x += fSizeH * fEscapements[size_t(i)].x * 32;
		y += fSizeH * fEscapements[size_t(i)].y * 32;
	}

	// The caller gets copies to own; the originals stay here until the next call or the
	// destructor.
	for (int32 i = 0; i < fPolygons.CountItems(); i++)
		polygons.AddItem(new QVList<QVPoint<double> >(*fPolygons.ItemAt(i)));
}


BPoint
QVFontDataBe::_Transform(const BPoint& p) const
{
	// Into the glyph's unturned frame, flipped and stretched there, and
	// turned back.
	const double c = std::cos(fRotation);
	const double s = std::sin(fRotation);
	double x = p.x * c - p.y * s;
	double y = p.x * s + p.y * c;
	if (fFlipH && fGlyph < fSlots) {
		const BPoint& e = fEscapements[size_t(fGlyph)];
		// The advance vector turns with the font, so its length is taken. Mirroring an advance of
		// 160 moves x = 20 to 140.
		const double advance = std::hypot(e.x, e.y) * 32 * fSizeH;
		x = advance - x;
	}
	// Swaps the ascent and descent lines, so both must be set beforehand. At equal sizes, ascent 8
	// and descent 2 take y = -256 to 64.
	if (fFlipV)
		y = (fDescent - fAscent) * 32 - y;
	if (fSizeH != 0)
		y *= fSizeV / fSizeH;
	return BPoint(float(x * c + y * s), float(y * c - x * s));
}


void
QVFontDataBe::_Append(const BPoint& transformed)
{
	if (fCurrent == nullptr)
		return;
	fCurrent->AddItem(QVPoint<double>((transformed.x + fGlyphOrigin.x) / 32.0,
		(transformed.y + fGlyphOrigin.y) / 32.0));
}


status_t
QVFontDataBe::IterateMoveTo(BPoint* point)
{
	fCurrent = new QVList<QVPoint<double> >(QVPoint<double>(), 16);
	fPolygons.AddItem(fCurrent);
	// Kept in transformed form, because a following curve starts from it.
	fLast = _Transform(*point);
	_Append(fLast);
	return B_OK;
}


status_t
QVFontDataBe::IterateLineTo(int32 count, BPoint* points)
{
	for (int32 i = 0; i < count; i++) {
		fLast = _Transform(points[i]);
		_Append(fLast);
	}
	return B_OK;
}


status_t
QVFontDataBe::IterateBezierTo(int32 count, BPoint* points)
{
	for (int32 i = 0; i < count; i++) {
		// Each curve takes three points, two controls and an end; its start is the last point
		// reached.
		BPoint c1 = _Transform(points[3 * i]);
		BPoint c2 = _Transform(points[3 * i + 1]);
		BPoint end = _Transform(points[3 * i + 2]);
		_computeBezier(fLast, c1, c2, end, 5.0, 0);
		fLast = end;
	}
	return B_OK;
}


status_t
QVFontDataBe::IterateClose()
{
	// The start point is not repeated; the edge back to it is implied.
	return B_OK;
}


void
QVFontDataBe::_computeBezier(BPoint p0, BPoint p1, BPoint p2, BPoint p3,
	double tolerance, int depth)
{
	const double c1 = std::fabs(cross(p1 - p0, p2 - p0));
	const double c2 = std::fabs(cross(p2 - p0, p3 - p0));
	// Flat enough means both triangle areas are tiny, and then only the end is added, since the
	// start is already in the list. Values that are not finite stop at once; a NaN would otherwise
	// keep splitting, doubling the calls at each level down to the depth limit.
	if ((c1 < tolerance && c2 < tolerance) || depth >= 32
		|| !std::isfinite(c1 + c2)) {
		_Append(p3);
		return;
	}
	// Halves the curve by repeated midpoints. For (0,0), (0,10), (10,10), (10,0), m is (5, 7.5).
	// The first half must go first to keep the points in drawing order.
	BPoint p01 = mid(p0, p1);
	BPoint p12 = mid(p1, p2);
	BPoint p23 = mid(p2, p3);
	BPoint p012 = mid(p01, p12);
	BPoint p123 = mid(p12, p23);
	BPoint m = mid(p012, p123);
	_computeBezier(p0, p01, p012, m, tolerance, depth + 1);
	_computeBezier(m, p123, p23, p3, tolerance, depth + 1);
}
