// Contract checks of the raster library. A broken contract is a programming
// error in the caller: the check names the failed condition and stops the
// program, in every build type. Data read from outside (archives, documents)
// is validated before it can reach one of these.
#ifndef QV_RASTER_CHECK_H
#define QV_RASTER_CHECK_H

#include <cstdio>
#include <cstdlib>

namespace qv_raster_detail {

inline void check(bool ok, const char* condition)
{
	if (!ok) {
		std::fprintf(stderr, "QVRaster: assertion failed: %s\n", condition);
		std::abort();
	}
}

}	// namespace qv_raster_detail

#endif
