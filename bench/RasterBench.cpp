// links: morvane PkgConfig::PIXMAN
// Speed of the raster library's composition modes and scaling kernels
// against pixman doing the same work on the same 4096 x 4096 images:
// Normal and Multiply against pixman's OVER and MULTIPLY, and nearest and
// bilinear scaling to twice and half the size against pixman's scaled SRC
// composition with the NEAREST and BILINEAR filters. The BM_Versus
// benchmarks run a composition on both sides in turn and report the time of
// a pass of each and their ratio.
//
// What differs: ours reads non-premultiplied source pixels and pixman
// premultiplied ones (the same colours, each in its library's own form).
// Add has no peer: ours is a blend mode, the saturating sum of the colours
// laid on by the source alpha (d + a × (min(d + s, 255) - d)), while
// pixman's ADD is the saturating sum of premultiplied pixels (d + a × s),
// another result wherever the sum saturates; pixman has no blend mode that
// does ours, so BM_Library_Add is timed alone.
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "QVBitmapTools.h"
#include "QVMerge.h"
#include "QVRaster.h"
#include "PeerRatio.h"

namespace {

constexpr int32 kSize = 4096;

// A layer with every kind of alpha (transparent, partial, opaque) over an
// opaque background: the common case of a document's merge.
struct images {
	std::vector<uint32> source;			// not premultiplied, for the library
	std::vector<uint32> sourcePremul;	// the same pixels premultiplied
	std::vector<uint32> dest;

	images()
		: source(size_t(kSize) * kSize), sourcePremul(source.size()),
		  dest(source.size())
	{
		uint32 seed = 1;
		for (size_t i = 0; i < source.size(); i++) {
			seed = seed * 1103515245u + 12345u;
			const uint32 r = seed >> 8;
			uint32 alpha = (r >> 16) & 0xFF;
			// A third fully transparent, a third opaque, the rest partial.
			if ((i / 61) % 3 == 0)
				alpha = 0;
			else if ((i / 61) % 3 == 1)
				alpha = 255;
			const uint32 red = r & 0xFF, green = (r >> 4) & 0xFF,
				blue = (r >> 9) & 0xFF;
			source[i] = alpha << 24 | red << 16 | green << 8 | blue;
			sourcePremul[i] = alpha << 24 | (red * alpha / 255) << 16
				| (green * alpha / 255) << 8 | (blue * alpha / 255);
			dest[i] = 0xFF000000u | ((r * 7) & 0xFFFFFF);
		}
	}
};

images& shared_images()
{
	static images instance;
	return instance;
}

void compose_with_library(benchmark::State& state, qv_composition_mode mode)
{
	images& im = shared_images();
	std::vector<uint32> dest = im.dest;
	const qv_array_func kernel = QVMerge::ArrayFunc(mode);
	for (auto _ : state) {
		for (int32 y = 0; y < kSize; y++) {
			kernel(dest.data() + size_t(y) * kSize,
				im.source.data() + size_t(y) * kSize, 255, kSize);
		}
		benchmark::DoNotOptimize(dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64(kSize) * kSize);
}

void compose_with_pixman(benchmark::State& state, pixman_op_t op)
{
	images& im = shared_images();
	std::vector<uint32> dest = im.dest;
	pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize,
		kSize, im.sourcePremul.data(), kSize * 4);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize,
		kSize, dest.data(), kSize * 4);
	for (auto _ : state) {
		pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0,
			kSize, kSize);
		benchmark::DoNotOptimize(dest.data());
		benchmark::ClobberMemory();
	}
	pixman_image_unref(src);
	pixman_image_unref(dst);
	state.SetItemsProcessed(state.iterations() * int64(kSize) * kSize);
}

// Both sides in turn over their own copies of the destination, each pass
// timed on its own: the milliseconds of a pass of each and the ratio of the
// times (ours over pixman's, below 1 when the library is faster).
void compose_versus(benchmark::State& state, qv_composition_mode mode,
	pixman_op_t op)
{
	typedef std::chrono::steady_clock Clock;
	images& im = shared_images();
	std::vector<uint32> ours = im.dest;
	std::vector<uint32> theirs = im.dest;
	const qv_array_func kernel = QVMerge::ArrayFunc(mode);
	pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize,
		kSize, im.sourcePremul.data(), kSize * 4);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize,
		kSize, theirs.data(), kSize * 4);
	Clock::duration oursTime{}, theirsTime{};
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		for (int32 y = 0; y < kSize; y++) {
			kernel(ours.data() + size_t(y) * kSize,
				im.source.data() + size_t(y) * kSize, 255, kSize);
		}
		benchmark::DoNotOptimize(ours.data());
		benchmark::ClobberMemory();
		const Clock::time_point middle = Clock::now();
		pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0,
			kSize, kSize);
		benchmark::DoNotOptimize(theirs.data());
		benchmark::ClobberMemory();
		oursTime += middle - start;
		theirsTime += Clock::now() - middle;
	}
	pixman_image_unref(src);
	pixman_image_unref(dst);
	ReportPeerRatio(state, oursTime, theirsTime, "pixman_ms");
}

void BM_Library_Normal(benchmark::State& s) { compose_with_library(s, QV_MODE_NORMAL); }
void BM_Pixman_Over(benchmark::State& s) { compose_with_pixman(s, PIXMAN_OP_OVER); }
void BM_Library_Multiply(benchmark::State& s) { compose_with_library(s, QV_MODE_MULTIPLY); }
void BM_Pixman_Multiply(benchmark::State& s) { compose_with_pixman(s, PIXMAN_OP_MULTIPLY); }
void BM_Library_Add(benchmark::State& s) { compose_with_library(s, QV_MODE_ADD); }

BENCHMARK(BM_Library_Normal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman_Over)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library_Multiply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman_Multiply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library_Add)->Unit(benchmark::kMillisecond);

void BM_Versus_NormalOver(benchmark::State& s) { compose_versus(s, QV_MODE_NORMAL, PIXMAN_OP_OVER); }
void BM_Versus_Multiply(benchmark::State& s) { compose_versus(s, QV_MODE_MULTIPLY, PIXMAN_OP_MULTIPLY); }

BENCHMARK(BM_Versus_NormalOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Versus_Multiply)->Unit(benchmark::kMillisecond);

// Scaling: state.range(0) is the destination size, state.range(1) 1 for
// bilinear.
void BM_Library_Scale(benchmark::State& state)
{
	images& im = shared_images();
	const int32 size = int32(state.range(0));
	std::vector<uint32> dest(size_t(size) * size);
	for (auto _ : state) {
		if (state.range(1)) {
			QVBitmapTools::ScaleBiLin(kSize, kSize, size, size,
				im.source.data(), dest.data(), kSize, size);
		} else {
			QVBitmapTools::ScalePlain(kSize, kSize, size, size,
				im.source.data(), dest.data(), kSize, size);
		}
		benchmark::DoNotOptimize(dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64(size) * size);
}

void BM_Pixman_Scale(benchmark::State& state)
{
	images& im = shared_images();
	const int32 size = int32(state.range(0));
	std::vector<uint32> dest(size_t(size) * size);
	pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize,
		kSize, im.sourcePremul.data(), kSize * 4);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, size,
		size, dest.data(), size * 4);
	pixman_transform_t transform;
	const double factor = double(kSize) / size;
	pixman_transform_init_scale(&transform, pixman_double_to_fixed(factor),
		pixman_double_to_fixed(factor));
	pixman_image_set_transform(src, &transform);
	pixman_image_set_filter(src, state.range(1) ? PIXMAN_FILTER_BILINEAR
		: PIXMAN_FILTER_NEAREST, nullptr, 0);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0,
			0, 0, size, size);
		benchmark::DoNotOptimize(dest.data());
		benchmark::ClobberMemory();
	}
	pixman_image_unref(src);
	pixman_image_unref(dst);
	state.SetItemsProcessed(state.iterations() * int64(size) * size);
}

// The whole scaled copy as callers make it, allocation included.
void BM_Library_CreateScaled(benchmark::State& state)
{
	images& im = shared_images();
	const int32 size = int32(state.range(0));
	QVRaster source(QVRect<int32>(0, 0, kSize - 1, kSize - 1));
	std::memcpy(source.Bits(), im.source.data(), source.BitsLength());
	for (auto _ : state) {
		QVRaster* scaled = source.CreateScaled(
			QVRect<int32>(0, 0, size - 1, size - 1), state.range(1) != 0,
			kRasterInMemory);
		benchmark::DoNotOptimize(scaled);
		delete scaled;
	}
	state.SetItemsProcessed(state.iterations() * int64(size) * size);
}

#define SCALE_ARGS ->Args({2 * kSize, 0})->Args({kSize / 2, 0}) \
	->Args({2 * kSize, 1})->Args({kSize / 2, 1})->Unit(benchmark::kMillisecond)

BENCHMARK(BM_Library_Scale) SCALE_ARGS;
BENCHMARK(BM_Pixman_Scale) SCALE_ARGS;
BENCHMARK(BM_Library_CreateScaled) SCALE_ARGS;

}	// namespace
