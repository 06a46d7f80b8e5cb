// A quantizer's view of a picture it does not own: width, height, bytes per
// row and the first row. Pixmap<uint32> holds 32-bit pixels (alpha in bits
// 24-31, red 16-23, green 8-15, blue 0-7; alpha 0 is transparent),
// Pixmap<uint8> 8-bit palette indexes.
#ifndef QV_PIXMAP_H
#define QV_PIXMAP_H

#include "SupportDefs.h"

template <class T>
struct Pixmap {
	Pixmap() : w(0), h(0), bpr(0), bits(nullptr) {}
	Pixmap(int32 width, int32 height, int32 bytesPerRow, T* first)
		: w(width), h(height), bpr(bytesPerRow), bits(first) {}

	T* Row(int32 y) const
	{
		return reinterpret_cast<T*>(reinterpret_cast<uint8*>(bits)
			+ static_cast<intptr_t>(y) * bpr);
	}

	int32 w;
	int32 h;
	int32 bpr;
	T* bits;
};

#endif
