// The glyph outline source: one font with its drawing attributes (sizes,
// direction, flips, shear, spacing, rotation) that measures strings and turns
// them into closed polygons in document pixels. Implementations read a
// TrueType file or the platform's fonts.
#ifndef QV_FONT_DATA_H
#define QV_FONT_DATA_H

#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVFontData {
public:
	// The descriptor holds three blank-separated words: the font file's path,
	// the family and the style.
	explicit QVFontData(const char* descriptor);
	virtual ~QVFontData();

	QVFontData(const QVFontData&) = delete;
	QVFontData& operator=(const QVFontData&) = delete;

	// Width of the string in pixels. The double argument has no effect.
	virtual double StringWidth(char* text, double unused) = 0;
	virtual void SetAscent(double ascent);
	virtual void SetDescent(double descent);
	virtual void SetHeight(double height);
	// Sets ascent, descent and height for the string.
	virtual void GetHeight(char* text, double unused) = 0;
	// Horizontal, then vertical character size in points.
	virtual void SetSize(double horizontal, double vertical);
	// Horizontal writing when the value differs from 0.
	virtual void SetDirection(double direction);
	virtual void SetFlip(double horizontal, double vertical);
	// Slant in degrees.
	virtual void SetShearing(double shear);
	// Extra space after each character, in percent of the horizontal size.
	virtual void SetSpacing(double spacing);
	// Radians, counter-clockwise as seen on screen.
	virtual void SetRotation(double rotation);
	// Appends one new closed point list per glyph contour (the caller owns
	// them) for the characters from `start` on, laid out as if the whole
	// string were drawn from `origin`.
	virtual void GetGlyphOutlines(
		QVList<QVList<QVPoint<double> >*>& polygons, const char* text,
		QVPoint<double> origin, int32 start, double unused) = 0;
	virtual QVRect<double> GetBoundingBox(const char* text,
		QVPoint<double> origin, double unused);
	virtual void PrintToStream();

	const char* Descriptor() const { return fDescriptor; }
	const char* Name() const { return fName; }
	const char* Family() const { return fFamily; }
	const char* Style() const { return fStyle; }
	double Ascent() const { return fAscent; }
	double Descent() const { return fDescent; }
	double Height() const { return fHeight; }
	double SizeH() const { return fSizeH; }
	double SizeV() const { return fSizeV; }
	bool Direction() const { return fDirection; }
	bool FlipH() const { return fFlipH; }
	bool FlipV() const { return fFlipV; }
	double Shearing() const { return fShear; }
	double Spacing() const { return fSpacing; }
	double Rotation() const { return fRotation; }

protected:
	// Copies a path into the name field (cut to fit).
	void SetName(const char* name);

	char fDescriptor[1024];
	char fName[1024];
	char fFamily[64];
	char fStyle[64];
	double fAscent;
	double fDescent;
	double fHeight;
	double fSizeH;
	double fSizeV;
	bool fDirection;
	bool fFlipH;
	bool fFlipV;
	double fShear;
	double fSpacing;
	double fRotation;
};

#endif
