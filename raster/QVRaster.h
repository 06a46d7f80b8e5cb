// QVRaster, the suite's image in memory: a rectangle of 32-bit pixels placed
// by its frame, with a name, drawing colours, a pattern and a composition
// mode for its drawing primitives, an archived form inside a QVMessage, and
// scaled, rotated and four-corner transformed copies.
#ifndef QV_RASTER_H
#define QV_RASTER_H

#include "QVList.h"
#include "QVMerge.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class BBitmap;
class QVMessage;
class qv_color;

// Pixel layouts. Only QV_RGBA_COLOR_SPACE (0xAARRGGBB words, bytes blue,
// green, red, alpha in memory, not premultiplied) is drawn, composed and
// scaled; codes 0 and 1 take one byte per pixel, 2 two, 4 eight and any
// other code four.
enum qv_color_space : int32 {
	QV_RGBA_COLOR_SPACE = 3
};

// Where the pixels live.
enum qv_raster_native : int32 {
	kRasterNativeDontChange = 0,	// DuplicateRaster only: keep the source's
	kRasterBBitmap = 1,				// pixels for the platform to draw
	kRasterInMemory = 2				// memory of the raster's own
};

// The same choice as the earlier library spelt it, for its DuplicateRaster:
// 1 and 2 as above, any other value keeps the source's storage.
enum EQVRasterNativess : int32 {
	kEQVRasterDontChange = 0,
	kEQVRasterBBitmap = 1,
	kEQVRasterInMemory = 2
};

// One scan line of a polygon fill: the line and its first and second
// crossing; a second crossing below -32000 is unset.
struct qv_polyline_entry {
	int32 y;
	int32 x1;
	int32 x2;
};

class QVRaster {
public:
	QVRaster(QVRect<int32> frame, const char* name = nullptr,
		qv_color_space space = QV_RGBA_COLOR_SPACE,
		qv_raster_native native = kRasterInMemory);
	// The earlier constructor: true asks for a raster the platform can draw,
	// false for a memory raster that, unlike the one above, starts unlocked.
	// The last argument has no default so that calls with fewer arguments
	// reach the constructor above.
	QVRaster(QVRect<int32> frame, const char* name, qv_color_space space,
		bool native);
	// Wraps a 32-bit platform bitmap and takes it over: the raster deletes
	// it. The frame is the bitmap's bounds; the raster starts unlocked.
	explicit QVRaster(BBitmap* bitmap, const char* name = nullptr);
	// Reads an archive made by Archive() (or by the earlier library). A
	// malformed archive gives a raster without pixels, never a failure.
	explicit QVRaster(QVMessage* archive);
	virtual ~QVRaster();

	QVRaster(const QVRaster&) = delete;
	QVRaster& operator=(const QVRaster&) = delete;

	// Adds the archive items to `archive`; each raster needs a message of
	// its own.
	void Archive(QVMessage* archive);

	const char* Name() const;
	void* Bits() const { return fBits; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	int32 BytesPerPixel() const { return fBytesPerPixel; }
	int32 BitsLength() const;
	int32 Width() const;
	int32 Height() const;
	qv_color_space ColorSpace() const { return fColorSpace; }
	QVRect<int32> Frame() const { return fFrame; }
	QVRect<int32> Bounds() const;
	QVPoint<int32> Origin() const;
	QVRect<int32> OptimizedFrame() const { return fOptimizedFrame; }
	// The platform bitmap behind a raster of kRasterBBitmap storage (the
	// raster keeps it); null for memory rasters.
	BBitmap* GetBBitmap() const { return fBitmap; }
	qv_raster_native Native() const { return fNative; }
	bool IsValid() const { return fValid; }
	bool IsLocked() const { return fLockCount > 0; }

	// A plain counter, no mutual exclusion.
	bool Lock();
	void Unlock();

	void OffsetBy(int32 dx, int32 dy);
	void OffsetBy(QVPoint<int32> delta);
	void OffsetTo(int32 x, int32 y);
	void OffsetTo(QVPoint<int32> point);

	void SetHighColor(qv_color color);
	void SetHighColor(int32 red, int32 green, int32 blue, int32 alpha);
	void SetLowColor(qv_color color);
	void SetLowColor(int32 red, int32 green, int32 blue, int32 alpha);
	uint32 HighColor() const { return fHighColor; }
	uint32 LowColor() const { return fLowColor; }
	// Keeps the pointer; the caller keeps the 8 bytes alive.
	void SetPattern(unsigned char* pattern) { fPattern = pattern; }
	void SetDrawingMode(qv_composition_mode mode) { fDrawingMode = mode; }
	qv_composition_mode DrawingMode() const { return fDrawingMode; }

	void InitEmpty();
	void FillAlpha(unsigned char alpha);
	void SwapEndian();
	void ResetOptmizedFrame();
	void CopyFrom(QVRaster* source);
	QVRaster* DuplicateRaster(qv_raster_native native = kRasterNativeDontChange);
	// The earlier form, which builds the copy with the earlier constructor.
	QVRaster* DuplicateRaster(EQVRasterNativess native);
	void PrintToStream(const char* title = nullptr) const;

	// Drawing primitives, in frame coordinates, composed with the drawing
	// mode from the high colour (or the pattern's high and low colours).
	void PutPixel(int32 x, int32 y);
	void PutPixel(QVPoint<int32> point);
	void FillRect(int32 left, int32 top, int32 right, int32 bottom);
	void FillRect(QVRect<int32> rect);
	void FillRect(QVPoint<int32> leftTop, QVPoint<int32> rightBottom);
	void StrokeRect(int32 left, int32 top, int32 right, int32 bottom);
	void StrokeRect(QVRect<int32> rect);
	void StrokeRect(QVPoint<int32> leftTop, QVPoint<int32> rightBottom);
	void StrokeLine(int32 x0, int32 y0, int32 x1, int32 y1);
	void StrokeLine(QVPoint<int32> a, QVPoint<int32> b);
	void StrokeLine(QVRect<int32> rect);
	void StrokeEllipse(int32 left, int32 top, int32 right, int32 bottom);
	void StrokeEllipse(QVRect<int32> rect);
	void StrokeEllipse(QVPoint<int32> leftTop, QVPoint<int32> rightBottom);
	void FillEllipse(int32 left, int32 top, int32 right, int32 bottom);
	void FillEllipse(QVRect<int32> rect);
	void FillEllipse(QVPoint<int32> leftTop, QVPoint<int32> rightBottom);
	void polyline(int32 x0, int32 y0, int32 x1, int32 y1,
		QVList<qv_polyline_entry>& list);
	void FillPolygon(QVPoint<int32>* points, int32 count);
	void FillTriangle(QVPoint<int32> a, QVPoint<int32> b, QVPoint<int32> c);

	// Scaled and transformed copies; the caller owns the raster returned.
	QVRaster* CreateScaled(QVRect<int32> frame, bool bilinear,
		qv_raster_native native);
	QVRaster* CreateScaled(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4, bool bilinear, double angle,
		QVPoint<double> centre);
	// The earlier form: scaled to `frame`, then rotated about the centre.
	QVRaster* CreateScaled(QVRect<int32> frame, bool bilinear, double angle,
		QVPoint<double> centre);

private:
	void _Init(QVRect<int32> frame, const char* name, qv_color_space space,
		qv_raster_native native, bool constructionLock);
	void _SetName(const char* name, bool keepEmpty);
	void _ReadFrame(QVMessage* archive);
	void _MakePixels(bool constructionLock);
	void _MakeBitmap();
	uint32 _PatternColor(int32 x, int32 y) const;
	uint32* _PixelAt(int32 x, int32 y) const;
	bool _CanDraw() const;
	QVRaster* _Rotated(QVRaster* source, double angle, QVPoint<double> centre,
		bool bilinear, int32 margin, bool earlier);

	char* fName;
	uint8* fBits;
	unsigned char* fPattern;
	QVRect<int32> fFrame;
	QVRect<int32> fOptimizedFrame;
	qv_color_space fColorSpace;
	qv_composition_mode fDrawingMode;
	int32 fBytesPerRow;
	int32 fBytesPerPixel;
	int32 fLockCount;
	uint32 fHighColor;
	uint32 fLowColor;
	bool fOwnsBits;
	qv_raster_native fNative;
	bool fValid;
	BBitmap* fBitmap;
	// Whether the constructor took the lock that the destructor releases.
	bool fConstructionLock;
	// Pixel memory of the raster's own (memory rasters only).
	uint8* fMemory;
};

#endif
