// The layers panel's opacity slider runs from 0 to 300 percent; layers keep
// opacity as 0 to 765 (255 is fully opaque).
#ifndef QV_LAYER_OPACITY_H
#define QV_LAYER_OPACITY_H

#include <cmath>

#include "SupportDefs.h"

// floor(percent × 2.55 + 0.5), with 2.55 the nearest double and the product
// and the sum in extended precision: 10 % gives 25, 50 % gives 127.
inline int32
qv_opacity_from_percent(float percent)
{
	const long double value = static_cast<long double>(percent) * 2.55 + 0.5L;
	return static_cast<int32>(std::floor(value));
}

// The slider value for a layer opacity: (opacity × 100) / 255.0.
inline float
qv_percent_from_opacity(int32 opacity)
{
	return static_cast<float>((opacity * 100) / 255.0);
}

#endif
