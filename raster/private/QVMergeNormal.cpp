// Row and run loops of Normal composition. Rows of a layer over an opaque
// background are the common case, so groups of pixels that need no division
// are composed four at a time where SSE2 is available.
#include "QVMergeNormal.h"
#include "QVMergeSimd.h"

namespace qv_merge_detail {

#ifdef QV_MERGE_AVX2
static bool processor_has_avx2()
{
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2");
}

bool g_use_avx2 = processor_has_avx2();
#endif

void compose_row(uint32* dest, const uint32* source, uint32 opacity,
	int32 count)
{
#ifdef __SSE2__
	simd_row(dest, source, opacity, count, simd_normal(), compose);
#else
	for (int32 i = 0; i < count; i++)
		dest[i] = compose(dest[i], source[i], opacity);
#endif
}

void compose_color_run(uint32* row, uint32 color, uint32 opacity,
	int32 count)
{
#ifdef __SSE2__
	simd_run(row, color, opacity, count, simd_normal(), compose);
#else
	for (int32 i = 0; i < count; i++)
		row[i] = compose(row[i], color, opacity);
#endif
}

}	// namespace qv_merge_detail
