// The composed image of one document view and its way to the screen: the
// viewer layer composes the visible layers into this tiled bitmap (in
// document coordinates, offset (0, 0)), and DrawIn puts a zoomed part of it
// into a screen buffer, on a board (optionally a checkerboard) where the
// document is transparent, on neutral grey around the document, and through
// the monitor gamma tables.
#ifndef QV_DRAW_BITMAP_H
#define QV_DRAW_BITMAP_H

#include "QVBitmap.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class BBitmap;
class QVRaster;

class QVDrawBitmap : public QVBitmap {
public:
	explicit QVDrawBitmap(const char* name = nullptr);

	// Without the checker both board colours are `color`; with it the
	// second one has each of red, green and blue cut to at most
	// c × alpha / 255 + 192, so a light, transparent colour gives a white
	// and light-grey board and an opaque one a plain board.
	void SetBoardColor(uint32 color, bool checker);
	uint32 BoardColor() const { return fBoardColor; }
	bool IsChecker() const { return fChecker; }
	uint32 BoardColorA() const { return fBoardColorA; }
	uint32 BoardColorB() const { return fBoardColorB; }

	// The document's rectangle in document coordinates.
	void SetDocumentFrame(QVRect<int32> frame) { fDocumentFrame = frame; }
	QVRect<int32> DocumentFrame() const { return fDocumentFrame; }
	// Whether layer pixels beyond the document frame are shown.
	void SetOverscan(bool overscan) { fOverscan = overscan; }
	bool Overscan() const { return fOverscan; }

	// Zoom level n: n > 0 magnifies n + 1 times, n < 0 reduces 1 - n times,
	// 0 is 1:1. Levels below -32766 are taken as -32766, so that the step
	// (1 - n) × 0x10000 stays a 32-bit number.
	void SetZoom(int32 level);
	int32 Zoom() const { return fZoom; }
	// Distance in document pixels between neighbouring screen pixels, in
	// 16.16 fixed point.
	int32 HorizontalStep() const { return fStepX; }
	int32 VerticalStep() const { return fStepY; }

	// Document to screen coordinates and back.
	float ApplyZoom(float value) const;
	float UnapplyZoom(float value) const;
	QVPoint<float> ApplyZoom(QVPoint<float> point) const;
	QVPoint<float> UnapplyZoom(QVPoint<float> point) const;
	// Also widens a magnified rectangle by n to the right and bottom, so that
	// it covers every screen pixel of its last document column and row.
	QVRect<float> ApplyZoom(QVRect<float> rect) const;
	QVRect<float> UnapplyZoom(QVRect<float> rect) const;

	// Draws the part `rect` (screen coordinates, which are zoomed document
	// coordinates) of the view into the screen raster, whose frame places it
	// in screen coordinates. Draws nothing unless this bitmap is RGBA and
	// the raster has 4-byte pixels.
	void DrawIn(QVRaster* screen, QVRect<int32> rect);
	// The same into a platform bitmap of B_RGB32 or B_RGBA32 pixels, whose
	// bounds (from (0, 0)) are its place in screen coordinates.
	void DrawIn(BBitmap* screen, QVRect<int32> rect);
	// The same into a buffer of B, G, R, A bytes (0xAARRGGBB words in the
	// machine's order) covering `frame` in screen coordinates, rows
	// `bytesPerRow` apart (a multiple of 4, at least 4 × frame width).
	void DrawIn(void* bits, int32 bytesPerRow, QVRect<int32> frame,
		QVRect<int32> rect);

private:
	QVRect<int32> fDocumentFrame;
	uint32 fBoardColor;
	bool fChecker;
	uint32 fBoardColorA;
	uint32 fBoardColorB;
	int32 fStepX;
	int32 fStepY;
	int32 fZoom;
	bool fOverscan;
};

// For tests: whether DrawIn keeps to its portable row loop even where the
// processor has wider vector instructions (both give the same pixels).
void qv_draw_bitmap_portable_rows(bool portable);

#endif
