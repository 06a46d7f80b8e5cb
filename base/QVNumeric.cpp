// Numeric helpers: step snapping for sliders and spin boxes, and the
// averaging resize used for pictures dropped on gadgets.
#include "QVNumeric.h"

#include <cmath>
#include <cstring>

float
QV_FloatModula(float value, float step)
{
	if (step == 0.0f)
		return 0.0f;

	double q = double(value) / double(step);
	q += value >= 0 ? 0.25 : -0.25;
	// A quotient past the range of a 64-bit count (or not a number) means
	// the step is too fine to matter: the value is already on the grid.
	if (!(std::fabs(q) < 9.2e18))
		return value;
	const int64 n = static_cast<int64>(q);
	return float(double(step) * double(n));
}

void
QV_ResizeInterpolate(const uint32* source, uint32 sourceWidth,
	uint32 sourceHeight, uint32* destination, uint32 destinationWidth,
	uint32 destinationHeight)
{
	if (destination == nullptr || destinationWidth == 0
		|| destinationHeight == 0) {
		return;
	}
	const uint64 destinationCount = uint64(destinationWidth)
		* destinationHeight;
	if (source == nullptr || sourceWidth == 0 || sourceHeight == 0) {
		std::memset(destination, 0, destinationCount * sizeof(uint32));
		return;
	}

	// Steps through the source in 16.16 fixed point; sub-samples are kx and
	// ky sixteenths of a source pixel apart, more than one when shrinking
	// by a whole factor or more.
	const uint64 kx = sourceWidth / destinationWidth > 1
		? sourceWidth / destinationWidth : 1;
	const uint64 ky = sourceHeight / destinationHeight > 1
		? sourceHeight / destinationHeight : 1;
	const uint64 stepX = (uint64(sourceWidth) << 16) / destinationWidth;
	const uint64 stepY = (uint64(sourceHeight) << 16) / destinationHeight;
	const uint64 lastIndex = uint64(sourceWidth) * sourceHeight - 1;

	uint32* out = destination;
	for (uint32 j = 0; j < destinationHeight; j++) {
		const uint64 fy = j * stepY;
		for (uint32 i = 0; i < destinationWidth; i++) {
			const uint64 fx = i * stepX;
			uint32 sum[4] = {0, 0, 0, 0};
			for (uint32 r = 0; r < 16; r++) {
				uint64 row = (fy + r * ky * 4096) >> 16;
				// Samples past the last row (when stretching) read the
				// last row, as those past the last column read that column.
				if (row > sourceHeight - 1)
					row = sourceHeight - 1;
				for (uint32 c = 0; c < 16; c++) {
					uint64 column = (fx + c * kx * 4096) >> 16;
					if (column > sourceWidth - 1)
						column = sourceWidth - 1;
					uint64 index = column + row * sourceWidth;
					if (index > lastIndex)
						index = lastIndex;
					const uint32 word = source[index];
					sum[0] += word >> 24;
					sum[1] += (word >> 16) & 0xff;
					sum[2] += (word >> 8) & 0xff;
					sum[3] += word & 0xff;
				}
			}
			*out++ = ((sum[0] >> 8) << 24) | ((sum[1] >> 8) << 16)
				| ((sum[2] >> 8) << 8) | (sum[3] >> 8);
		}
	}
}

void
QV_Resize()
{
}
