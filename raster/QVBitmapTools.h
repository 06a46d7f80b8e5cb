// Resampling kernels behind the raster's scaled, rotated and four-corner
// copies, and a noise remover for one-byte-per-pixel masks. They work on raw
// 32-bit pixel buffers addressed by the rectangle's left-top pixel and a
// stride in pixels, keep no state, and write only where they sample.
#ifndef QV_BITMAP_TOOLS_H
#define QV_BITMAP_TOOLS_H

#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVBitmapTools {
public:
	// Nearest-neighbour and bilinear scaling of a whole source buffer to a
	// whole destination buffer.
	static void ScalePlain(int32 sourceWidth, int32 sourceHeight,
		int32 destWidth, int32 destHeight, uint32* source, uint32* dest,
		int32 sourceStride, int32 destStride);
	static void ScaleBiLin(int32 sourceWidth, int32 sourceHeight,
		int32 destWidth, int32 destHeight, uint32* source, uint32* dest,
		int32 sourceStride, int32 destStride);

	// The source turned by `angle` (radians) about `centre`: a source point
	// p lands at (c.x + (p.x - c.x) cos a + (p.y - c.y) sin a,
	// c.y + (p.y - c.y) cos a - (p.x - c.x) sin a).
	static void RotatePlain(QVRect<int32> sourceRect, QVRect<int32> destRect,
		QVPoint<double> centre, double angle, uint32* source, uint32* dest,
		uint32 sourceStride, uint32 destStride);
	static void RotateBiLin(QVRect<int32> sourceRect, QVRect<int32> destRect,
		QVPoint<double> centre, double angle, uint32* source, uint32* dest,
		uint32 sourceStride, uint32 destStride);

	// The source mapped onto the quadrilateral of the corners left-top,
	// right-top, right-bottom and left-bottom.
	static void TransformPlain(QVRect<int32> sourceRect, QVPoint<double> p0,
		QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3,
		QVRect<int32> destRect, uint32* source, uint32* dest,
		uint32 sourceStride, uint32 destStride);
	static void TransformBiLin(QVRect<int32> sourceRect, QVPoint<double> p0,
		QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3,
		QVRect<int32> destRect, uint32* source, uint32* dest,
		uint32 sourceStride, uint32 destStride);

	// Replaces isolated pixels of a mask (rows of `width` bytes) by the
	// value that surrounds them along their row.
	static void NoiseRemover(uint8* data, uint32 width, uint32 height,
		uint8 radius, uint8 threshold);
};

#endif
