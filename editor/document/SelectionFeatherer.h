// The blur of selection masks: a separable raised-cosine kernel of an even
// diameter from 2 to 510 pixels, run over rows and then columns of 32-bit
// pixels (0xAARRGGBB) with integer sums, alpha-weighting the colours.
#ifndef SELECTION_FEATHERER_H
#define SELECTION_FEATHERER_H

#include "SupportDefs.h"

class SelectionFeatherer {
public:
	SelectionFeatherer();

	// Diameter 2 × floor(radius), at most 510.
	void SetRadius(float radius);
	void CalcMatrix();
	// Blurs the width × height pixels in place; does nothing when the work
	// array cannot be had.
	void Blur32(uint32* pixels, int32 width, int32 height);
	// One blurred line of `count` samples of `in`, output i stored at
	// out[index + i × stride].
	static void Blur32Inner(uint32* out, const uint32* in,
		const uint8* kernel, int32 index, int32 count, int32 stride,
		int32 length);

	float Diameter() const { return fDiameter; }
	int32 Length() const { return fLength; }
	const uint8* Kernel() const { return fKernel; }

private:
	uint8 fKernel[512];
	float fDiameter;
	int32 fLength;
};

#endif
