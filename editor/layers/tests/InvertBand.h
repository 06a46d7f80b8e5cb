// The work of the test filters: red, green and blue inverted in place on
// every pixel of a band that is not fully transparent.
#ifndef LAYERS_TEST_INVERT_BAND_H
#define LAYERS_TEST_INVERT_BAND_H

#include <vector>

#include "QVBitmap.h"

inline bool InvertBand(QVBitmap* src, QVBitmap* dst, QVRect<int32> band)
{
	if (band.left > band.right)
		return true;
	std::vector<uint32> row(size_t(band.right - band.left + 1));
	for (int32 y = band.top; y <= band.bottom; y++) {
		src->GetLineAt(y, band.left, band.right, false, row.data());
		for (uint32& pixel : row) {
			if ((pixel >> 24) != 0)
				pixel ^= 0x00ffffff;
		}
		dst->SetLineAt(row.data(), y, band.left, band.right);
	}
	return true;
}

#endif
