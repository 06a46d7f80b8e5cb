// A pattern paint: a block of 32-bit pixels (0xAARRGGBB words) that the
// rasteriser tiles over a shape, with its alpha and the placement values the
// editor keeps with it, and its archived form.
#ifndef QV_PATTERN_H
#define QV_PATTERN_H

#include "QVPoint.h"
#include "SupportDefs.h"

class QVMessage;
class QVRaster;

class QVPattern {
public:
	// Copies the raster's pixels, converted to RGBA when it has another
	// colour space; the raster is not changed.
	explicit QVPattern(QVRaster* raster);
	// Reads the archive written by ArchiveIn. A "pattern_buffer" of another
	// size than bytes per row × height, or placement values that cannot
	// describe a pattern, leave the pattern without pixel data.
	explicit QVPattern(QVMessage* archive);
	QVPattern(uint32 width, uint32 height);
	// Takes `data` (C allocator) without copying it.
	QVPattern(uint32 width, uint32 height, unsigned char* data);
	QVPattern(uint32 width, uint32 height, double angle,
		QVPoint<double> center, unsigned char* data);
	QVPattern(uint32 width, uint32 height, double angle,
		QVPoint<double> center, double scaleX, double scaleY,
		unsigned char* data);
	// Load the picture file; no pixel data when it cannot be read.
	explicit QVPattern(const char* path);
	QVPattern(double angle, QVPoint<double> center, const char* path);
	QVPattern(double angle, QVPoint<double> center, double scaleX,
		double scaleY, const char* path);
	~QVPattern();

	QVPattern(const QVPattern&) = delete;
	QVPattern& operator=(const QVPattern&) = delete;

	void ArchiveIn(QVMessage* archive);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	unsigned char* Data() const { return fData; }
	// Takes the pointer (C allocator) without a copy; frees the old data.
	void SetData(unsigned char* data);
	unsigned char Alpha() const { return fAlpha; }
	void SetAlpha(unsigned char alpha) { fAlpha = alpha; }
	void SetRotation(QVPoint<double> center, double angle)
		{ fCenter = center; fAngle = angle; }
	double Angle() const { return fAngle; }
	QVPoint<double> Center() const { return fCenter; }
	void SetScale(double x, double y) { fScaleX = x; fScaleY = y; }
	void SetScaleX(double x) { fScaleX = x; }
	void SetScaleY(double y) { fScaleY = y; }
	double ScaleX() const { return fScaleX; }
	double ScaleY() const { return fScaleY; }
	void SetRefPoint(QVPoint<double> point) { fRefPoint = point; }
	QVPoint<double> RefPoint() const { return fRefPoint; }

	// True when the pixel data can be tiled: data present, at least one row
	// and rows of whole pixels, at least one each.
	bool IsDrawable() const;

private:
	void _Init(uint32 width, uint32 height, unsigned char* data);
	void _SetFromRaster(QVRaster* raster);
	void _LoadFile(const char* path);

	uint8 fAlpha;
	int32 fWidth;
	int32 fHeight;
	int32 fBytesPerRow;
	double fScaleX;
	double fScaleY;
	double fAngle;
	QVPoint<double> fCenter;
	QVPoint<double> fRefPoint;
	unsigned char* fData;
};

#endif
