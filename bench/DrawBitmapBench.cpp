// links: vellumix2d PkgConfig::PIXMAN
// Speed of putting a document view on screen: QVDrawBitmap::DrawIn of a
// 1920 × 1080 screen at zoom -3 (a quarter), 0 (1:1) and 3 (four times),
// against pixman composing the same zoomed picture (nearest filter, OVER)
// onto a plain white board drawn first (SRC of a solid fill).
//
// Two cases on our side:
// - "plain" (BM_DrawIn_Plain, BM_Versus/…/plain:1) does the same drawing as
//   pixman: a plain white board and gamma 1.0, so every pixel is the
//   document pixel over white. What still differs: ours reads the document
//   from its 64 × 64 tiles and puts the grey surround where the screen goes
//   beyond the document (at zoom -3 the right 320 columns and the bottom
//   180 rows), where pixman composes more of its one contiguous picture;
//   ours takes non-premultiplied pixels, pixman premultiplied ones.
// - "full" (BM_DrawIn, BM_Versus/…/plain:0) is what the editor draws: a
//   white and light-grey checker board under transparent pixels and the
//   gamma 2.2 tables on every pixel, which pixman is not asked to do.
// BM_Versus times both sides in turn in the same passes and reports the
// ratio of ours to pixman's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include <pixman.h>

#include "PeerRatio.h"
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
		return b;
	}();
	return *bitmap;
}

// The editor's own drawing (checker board, gamma 2.2) or the plain one
// (white board, gamma 1.0).
QVDrawBitmap&
SetUp(bool plain)
{
	QVDrawBitmap& b = Scene();
	if (plain)
		b.SetBoardColor(0xFFFFFFFFu, false);
	else
		b.SetBoardColor(0x00FFFFFFu, true);
	const double gamma = plain ? 1.0 : 2.2;
	qv_gamma_correction.SetRed(gamma);
	qv_gamma_correction.SetGreen(gamma);
	qv_gamma_correction.SetBlue(gamma);
	qv_gamma_correction.CreateLookUpTable();
	return b;
}

void
DrawInCase(benchmark::State& state, bool plain)
{
	QVDrawBitmap& b = SetUp(plain);
	b.SetZoom(static_cast<int32>(state.range(0)));
	QVRaster screen(QVRect<int32>(0, 0, kScreenWidth - 1, kScreenHeight - 1),
		"screen", QV_RGBA_COLOR_SPACE, kRasterInMemory);
	for (auto _ : state) {
		b.DrawIn(&screen, screen.Frame());
		benchmark::DoNotOptimize(screen.Bits());
	}
	state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
}

void BM_DrawIn(benchmark::State& state) { DrawInCase(state, false); }
void BM_DrawIn_Plain(benchmark::State& state) { DrawInCase(state, true); }
BENCHMARK(BM_DrawIn)->Arg(-3)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawIn_Plain)->Arg(-3)->Arg(0)->Arg(3)
	->Unit(benchmark::kMillisecond);

// pixman's side: the same document part, premultiplied, scaled by the
// transform with the nearest filter and composed OVER a white board.
struct PixmanScreen {
	explicit PixmanScreen(int32 level)
	{
		// Document pixels per screen pixel.
		const double factor = level >= 0 ? 1.0 / (level + 1) : 1.0 - level;
		const int32 width = static_cast<int32>(kScreenWidth * factor + 0.5);
		const int32 height = static_cast<int32>(kScreenHeight * factor + 0.5);
		source.resize(size_t(width) * height);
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
		target.resize(size_t(kScreenWidth) * kScreenHeight);
		src = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
			source.data(), width * 4);
		dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenWidth,
			kScreenHeight, target.data(), kScreenWidth * 4);
		pixman_transform_t transform;
		pixman_transform_init_scale(&transform, pixman_double_to_fixed(factor),
			pixman_double_to_fixed(factor));
		pixman_image_set_transform(src, &transform);
		pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
		pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
		board = pixman_image_create_solid_fill(&white);
	}
	~PixmanScreen()
	{
		pixman_image_unref(board);
		pixman_image_unref(src);
		pixman_image_unref(dst);
	}
	void Draw()
	{
		pixman_image_composite32(PIXMAN_OP_SRC, board, nullptr, dst, 0, 0, 0,
			0, 0, 0, kScreenWidth, kScreenHeight);
		pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0,
			0, 0, 0, kScreenWidth, kScreenHeight);
		benchmark::DoNotOptimize(target.data());
	}

	std::vector<uint32> source;
	std::vector<uint32> target;
	pixman_image_t* src;
	pixman_image_t* dst;
	pixman_image_t* board;
};

void
BM_Pixman_ZoomOver(benchmark::State& state)
{
	PixmanScreen peer(static_cast<int32>(state.range(0)));
	for (auto _ : state)
		peer.Draw();
	state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_Pixman_ZoomOver)->Arg(-3)->Arg(0)->Arg(3)
	->Unit(benchmark::kMillisecond);

// Both sides in turn, each pass timed on its own.
void
BM_Versus(benchmark::State& state)
{
	typedef std::chrono::steady_clock Clock;
	const int32 level = static_cast<int32>(state.range(0));
	QVDrawBitmap& b = SetUp(state.range(1) != 0);
	b.SetZoom(level);
	QVRaster screen(QVRect<int32>(0, 0, kScreenWidth - 1, kScreenHeight - 1),
		"screen", QV_RGBA_COLOR_SPACE, kRasterInMemory);
	PixmanScreen peer(level);
	Clock::duration oursTime{}, theirsTime{};
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		b.DrawIn(&screen, screen.Frame());
		benchmark::DoNotOptimize(screen.Bits());
		const Clock::time_point middle = Clock::now();
		peer.Draw();
		oursTime += middle - start;
		theirsTime += Clock::now() - middle;
	}
	ReportPeerRatio(state, oursTime, theirsTime, "pixman_ms");
}
BENCHMARK(BM_Versus)->ArgNames({"zoom", "plain"})
	->ArgsProduct({{-3, 0, 3}, {1, 0}})->Unit(benchmark::kMillisecond);

}	// namespace
