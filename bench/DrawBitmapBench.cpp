// links: vellumix2d PkgConfig::PIXMAN
// Speed of putting a document view on screen: QVDrawBitmap::DrawIn of a
// 1920 × 1080 screen at zoom -3 (a quarter), 0 (1:1) and 3 (four times),
// over a checker board and through gamma 2.2 tables, against pixman
// composing the same zoomed picture (nearest filter, OVER) onto a board
// drawn first, which has no tiles, board cells or gamma to handle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <pixman.h>

#include "QVDrawBitmap.h"
#include "QVGammaCorrection.h"
#include "QVRaster.h"

namespace {

constexpr int32 kScreenWidth = 1920;
constexpr int32 kScreenHeight = 1080;
// The document: large enough that a quarter-size view of the whole screen
// still shows some surround around it.
constexpr int32 kDocWidth = 6400;
constexpr int32 kDocHeight = 3600;

// Bands of opaque, half-transparent and transparent pixels in every block,
// so that every case of the composition is taken.
uint32
ScenePixel(int32 x, int32 y)
{
	switch ((x / 37 + y / 23) % 4) {
		case 0:
			return 0xFF000000u | uint32(x * 7) << 16 | uint32(y * 3) << 8;
		case 1:
			return 0x80000000u | uint32(y) << 8 | uint32(x & 0xFF);
		case 2:
			return 0;
		default:
			return 0xFFFFFFFFu;
	}
}

QVDrawBitmap&
Scene()
{
	static QVDrawBitmap* bitmap = [] {
		QVDrawBitmap* b = new QVDrawBitmap("bench");
		std::vector<uint32> row(kDocWidth);
		for (int32 y = 0; y < kDocHeight; y++) {
			for (int32 x = 0; x < kDocWidth; x++)
				row[x] = ScenePixel(x, y);
			b->SetLineAt(row.data(), y, 0, kDocWidth - 1);
		}
		b->SetDocumentFrame(QVRect<int32>(0, 0, kDocWidth - 1,
			kDocHeight - 1));
		b->SetBoardColor(0x00FFFFFFu, true);
		qv_gamma_correction.SetRed(2.2);
		qv_gamma_correction.SetGreen(2.2);
		qv_gamma_correction.SetBlue(2.2);
		qv_gamma_correction.CreateLookUpTable();
		return b;
	}();
	return *bitmap;
}

void
BM_DrawIn(benchmark::State& state)
{
	QVDrawBitmap& b = Scene();
	b.SetZoom(static_cast<int32>(state.range(0)));
	QVRaster screen(QVRect<int32>(0, 0, kScreenWidth - 1, kScreenHeight - 1),
		"screen", QV_RGBA_COLOR_SPACE, kRasterInMemory);
	for (auto _ : state) {
		b.DrawIn(&screen, screen.Frame());
		benchmark::DoNotOptimize(screen.Bits());
	}
	state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_DrawIn)->Arg(-3)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void
BM_Pixman_ZoomOver(benchmark::State& state)
{
	const int32 level = static_cast<int32>(state.range(0));
	// Document pixels per screen pixel.
	const double factor = level >= 0 ? 1.0 / (level + 1) : 1.0 - level;
	const int32 width = static_cast<int32>(kScreenWidth * factor + 0.5);
	const int32 height = static_cast<int32>(kScreenHeight * factor + 0.5);
	// The same document part, premultiplied as pixman wants it.
	std::vector<uint32> source(size_t(width) * height);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint32 p = ScenePixel(x, y);
			uint32 a = p >> 24;
			uint32 r = ((p >> 16) & 0xFF) * a / 255;
			uint32 g = ((p >> 8) & 0xFF) * a / 255;
			uint32 bl = (p & 0xFF) * a / 255;
			source[size_t(y) * width + x] = a << 24 | r << 16 | g << 8 | bl;
		}
	}
	std::vector<uint32> target(size_t(kScreenWidth) * kScreenHeight);
	pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, width,
		height, source.data(), width * 4);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8,
		kScreenWidth, kScreenHeight, target.data(), kScreenWidth * 4);
	pixman_transform_t transform;
	pixman_transform_init_scale(&transform, pixman_double_to_fixed(factor),
		pixman_double_to_fixed(factor));
	pixman_image_set_transform(src, &transform);
	pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
	pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
	pixman_image_t* board = pixman_image_create_solid_fill(&white);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, board, nullptr, dst, 0, 0, 0,
			0, 0, 0, kScreenWidth, kScreenHeight);
		pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0,
			0, 0, 0, kScreenWidth, kScreenHeight);
		benchmark::DoNotOptimize(target.data());
	}
	state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
	pixman_image_unref(board);
	pixman_image_unref(src);
	pixman_image_unref(dst);
}
BENCHMARK(BM_Pixman_ZoomOver)->Arg(-3)->Arg(0)->Arg(3)
	->Unit(benchmark::kMillisecond);

}	// namespace
