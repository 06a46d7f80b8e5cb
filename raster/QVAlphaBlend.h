// Composition of one straight-alpha RGBA pixel over another, used to flatten
// pictures with transparency onto a background before printing or export.
#ifndef QV_ALPHA_BLEND_H
#define QV_ALPHA_BLEND_H

#include "SupportDefs.h"

class QVAlphaBlend {
public:
	// Top over bottom, both with their own alpha.
	static uint32 Compose(uint32 top, uint32 bottom);
	// Top over bottom taken as opaque; the result is opaque.
	static uint32 Overlay(uint32 top, uint32 bottom);
	// As above, with the top's alpha first scaled by `opacity`.
	static uint32 Compose(uint32 top, uint32 bottom, uint8 opacity);
	static uint32 Overlay(uint32 top, uint32 bottom, uint8 opacity);
};

#endif
