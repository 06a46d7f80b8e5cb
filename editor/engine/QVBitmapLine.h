// A single row of RGBA pixels with a left and a right end that grows as
// pixels are written into it with a composition mode.
#ifndef QV_BITMAP_LINE_H
#define QV_BITMAP_LINE_H

#include "SupportDefs.h"

class QVBitmapLine {
public:
	// A copy of `other`, or an empty row (left 0, right -1, no pixels).
	explicit QVBitmapLine(QVBitmapLine* other = nullptr);
	virtual ~QVBitmapLine();

	QVBitmapLine(const QVBitmapLine&) = delete;
	QVBitmapLine& operator=(const QVBitmapLine&) = delete;

	// Pixels x1..x2 into `out`; positions outside the row are 0.
	void GetData(int32 x1, int32 x2, uint32* out) const;
	// Writes pixels into x1..x2, growing the row; Copy (17) and Over (18)
	// replace, other modes compose at full strength.
	void SetData(int32 x1, int32 x2, uint32* pixels, int32 mode);
	// Writes one colour into x1..x2 with the mode.
	void SetPixelAt(int32 x1, int32 x2, uint32 color, int32 mode);
	// Alpha of the pixels x1..x2 becomes factor × alpha (cut towards zero,
	// kept within 0..255).
	void ApplyTransparency(float factor, int32 x1, int32 x2);
	// True only when the range covers the whole row (which is then left
	// as it is); ends are cut off, an inner range is cleared.
	bool Erase(int32 x1, int32 x2);
	// Writes `other`'s pixels into x1..x2; this row's position p takes
	// other's pixel p - offset. Copy first erases what `other` does not
	// cover.
	void MergeWith(QVBitmapLine* other, int32 offset, int32 x1, int32 x2,
		int32 mode);

	uint32 PixelAt(int32 x) const;
	uint32* PixelPtrAt(int32 x) const;
	void OffsetBy(int32 d) { fLeft += d; fRight += d; }
	int32 Left() const { return fLeft; }
	int32 Right() const { return fRight; }
	void PrintToStream(const char*) {}

private:
	bool _IsEmpty() const { return fPixels == nullptr; }
	// Widens the row to cover x1..x2; new pixels are 0. False when memory
	// runs out (the row is then unchanged).
	bool _Cover(int32 x1, int32 x2);
	bool _Resize(int32 left, int32 right);

	uint32* fPixels;
	uint32 fSize;		// bytes
	int32 fLeft;
	int32 fRight;
	int32 fReserved;
};

#endif
