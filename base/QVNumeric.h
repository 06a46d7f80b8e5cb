// Numeric helpers of the base library: snapping a value to a step, and
// resizing a 32-bit pixel buffer by averaging.
#ifndef QV_NUMERIC_H
#define QV_NUMERIC_H

#include "SupportDefs.h"

// Snaps value toward zero to a multiple of step, unless it lies within a
// quarter step of the next multiple away from zero: (0.7, 1) gives 0,
// (0.8, 1) gives 1, (-0.8, 1) gives -1. A step of 0 gives 0.
float QV_FloatModula(float value, float step);

// Fills destination (rows of destinationWidth words, one after the other)
// from source (rows of sourceWidth words). Every destination word is the
// per-byte average of 16 x 16 samples of the source around its place; the
// four bytes are averaged alike, whatever channels they hold. An empty
// source leaves the destination all zero.
void QV_ResizeInterpolate(const uint32* source, uint32 sourceWidth,
	uint32 sourceHeight, uint32* destination, uint32 destinationWidth,
	uint32 destinationHeight);

// Kept for programs linked against it; it does nothing.
void QV_Resize();

#endif
