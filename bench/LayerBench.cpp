// links: vellumixlayers PkgConfig::PIXMAN PkgConfig::MAGICKCORE
// Speed of the layer model:
// - a full recomposition of a user layer of 20 pictures (1920 × 1080, with
//   opaque, translucent and clear bands) at the layer's opacity of 200,
//   through its caches into a QVDrawBitmap, against pixman composing the
//   same 20 pictures OVER into a group picture and the group OVER the
//   screen with a constant mask of 200, as the layer does. Before the
//   timing both screens are compared: "max_diff" is the largest difference
//   of a premultiplied channel, and the benchmark fails above 3;
// - a full recomposition of a document of 20 user layers of one picture
//   each, with merge modes (Normal, Multiply, Screen, Darkest, Lightest,
//   Difference) and opacities (255, 200, 128) over an opaque lowest layer,
//   against pixman laying the same pictures on with the matching operators
//   (OVER, MULTIPLY, SCREEN, DARKEN, LIGHTEN, DIFFERENCE) and a constant
//   mask of each layer's opacity; checked the same way, failing above 10
//   (the rounding of 19 layers laid on);
// - one drag step (the old and new place of a 100 × 100 object invalidated,
//   one batch recomposed) in a layer of 10, 100, 1,000 and 5,000 objects, after the
//   first batch has split the cache;
// - ProcessEffect with outer shadow, outer glow and emboss on 1024 × 1024
//   content at blur 4, 16 and 32, against MagickCore's BlurImage (one
//   thread) blurring the same alpha plane once per effect at the same
//   radius.
// The "versus" benchmarks time both sides in turn and report the ratio of
// the times (ours over the peer's, below 1 when the layers are faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include <magick/MagickCore.h>
#include <pixman.h>

#include "QVBitmap.h"
#include "QVDrawBitmap.h"
#include "QVEffectLayer.h"
#include "QVMerge.h"
#include "QVRootServices.h"
#include "QVUserLayer.h"
#include "PeerRatio.h"

namespace {

typedef std::chrono::steady_clock Clock;

// Composes ours and pixman's one after the other in each pass, timing each
// apart, and reports the ratio of the two; `screen` is pixman's output.
template <typename Ours, typename Theirs>
void TimeAgainstPixman(benchmark::State& state, Ours& composeOurs, Theirs& composeTheirs,
	const void* screen)
{
	Clock::duration oursTime{}, theirsTime{};
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		composeOurs();
		benchmark::ClobberMemory();
		const Clock::time_point middle = Clock::now();
		composeTheirs();
		benchmark::DoNotOptimize(screen);
		benchmark::ClobberMemory();
		oursTime += middle - start;
		theirsTime += Clock::now() - middle;
	}
	ReportPeerRatio(state, oursTime, theirsTime, "pixman_ms");
}

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;
constexpr int32 kPictures = 20;

// The root of the benchmark's tree: batches that split the caches at their
// start and end, and one drawing buffer.
class BenchRoot : public QVLayer, public QVRootServices {
public:
	BenchRoot() : QVLayer(1u), fBuffer(nullptr) {}
	~BenchRoot() override
	{
		while (CountChildren() > 0)
			delete RemoveChild(CountChildren() - 1, false);
	}

	QVLayer* TopParent() override { return this; }
	void InvalidateLayer(QVRect<int32> area, bool, QVLayer*) override
	{
		fArea = qv_frame_union(fArea, area);
		if (fDepth == 0)
			_Flush();
	}
	void BeginInvalidate() override
	{
		if (fDepth++ == 0)
			PreSplit();
	}
	void EndInvalidate() override
	{
		if (--fDepth == 0) {
			PostSplit();
			_Flush();
		}
	}
	void SendObjectModeNotification(QVObjectLayer*) override {}
	uint32 GetUniqueID() override { return fNext++; }
	void AddUndoItem(QVUndoItem*, bool) override {}

	QVDrawBitmap* Buffer() { return &fBuffer; }

private:
	void _Flush()
	{
		QVRect<int32> area = fArea;
		fArea = qv_empty_rect();
		if (!area.IsValid())
			return;
		fBuffer.Erase(area);
		for (int32 i = 0; i < CountChildren(); i++)
			ChildAt(i)->ComposeLayer(&fBuffer, area);
	}

	QVDrawBitmap fBuffer;
	QVRect<int32> fArea;
	int32 fDepth = 0;
	uint32 fNext = 100;
};

// A picture standing where an image object will: it merges its bitmap.
class Picture : public QVLayer {
public:
	Picture(uint32 id, QVBitmap* pixels) : QVLayer(id), fPixels(pixels) {}
	QVRect<int32> Frame() override { return fPixels->Frame(); }
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override
		{ target->MergeWith(fPixels.get(), rect, QV_BITMAP_NORMAL, 255); }
	void MoveBy(int32 dx, int32 dy)
	{
		QVLayer* self = this;
		InvalidateLayer(Frame(), true, self);
		fPixels->MoveBy(dx, dy);
		InvalidateLayer(Frame(), true, self);
	}

private:
	std::unique_ptr<QVBitmap> fPixels;
};

// Bands of opaque, translucent and clear pixels, varying by picture.
uint32
BandPixel(int32 x, int32 y, int32 picture)
{
	switch ((x / 41 + y / 29 + picture) % 3) {
		case 0:
			return 0xff000000u | uint32(x * 5 + picture) << 16 | uint32(y) << 8;
		case 1:
			return 0x80000000u | uint32(picture * 11) << 8 | uint32(x & 0xff);
		default:
			return 0;
	}
}

struct Scene {
	std::vector<std::vector<uint32>> pictures;
	std::vector<std::vector<uint32>> premultiplied;
};

const Scene&
TheScene()
{
	static Scene scene;
	if (scene.pictures.empty()) {
		for (int32 p = 0; p < kPictures; p++) {
			std::vector<uint32> plain(size_t(kWidth) * kHeight);
			std::vector<uint32> premul(plain.size());
			for (int32 y = 0; y < kHeight; y++) {
				for (int32 x = 0; x < kWidth; x++) {
					uint32 pixel = BandPixel(x, y, p);
					plain[size_t(y) * kWidth + x] = pixel;
					uint32 a = pixel >> 24;
					uint32 r = ((pixel >> 16) & 0xff) * a / 255;
					uint32 g = ((pixel >> 8) & 0xff) * a / 255;
					uint32 b = (pixel & 0xff) * a / 255;
					premul[size_t(y) * kWidth + x] = a << 24 | r << 16 | g << 8 | b;
				}
			}
			scene.pictures.push_back(std::move(plain));
			scene.premultiplied.push_back(std::move(premul));
		}
	}
	return scene;
}

QVBitmap*
MakeBitmap(const std::vector<uint32>& pixels, int32 width, int32 height)
{
	QVBitmap* bitmap = new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
	for (int32 y = 0; y < height; y++) {
		bitmap->SetLineAt(const_cast<uint32*>(pixels.data()) + size_t(y) * width,
			y, 0, width - 1);
	}
	return bitmap;
}

void
BM_ComposeUserLayerVersusPixman(benchmark::State& state)
{
	const Scene& scene = TheScene();
	BenchRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Pictures");
	root.AddChild(user, false);
	for (int32 p = 0; p < kPictures; p++)
		user->AddChild(new Picture(uint32(10 + p),
			MakeBitmap(scene.pictures[size_t(p)], kWidth, kHeight)), false);
	user->SetGlobalAlpha(200);
	const QVRect<int32> screen(0, 0, kWidth - 1, kHeight - 1);

	std::vector<uint32> theirs(size_t(kWidth) * kHeight, 0);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth,
		kHeight, theirs.data(), kWidth * 4);
	pixman_color_t maskColor = {0, 0, 0, 200 * 257};
	pixman_image_t* mask = pixman_image_create_solid_fill(&maskColor);
	std::vector<pixman_image_t*> sources;
	for (int32 p = 0; p < kPictures; p++) {
		sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth,
			kHeight, const_cast<uint32*>(scene.premultiplied[size_t(p)].data()),
			kWidth * 4));
	}

	// The layer's group: its pictures composed at full strength, then laid
	// on the screen at the layer's opacity.
	std::vector<uint32> group(theirs.size(), 0);
	pixman_image_t* groupImage = pixman_image_create_bits(PIXMAN_a8r8g8b8,
		kWidth, kHeight, group.data(), kWidth * 4);
	auto compose_theirs = [&]() {
		std::fill(group.begin(), group.end(), 0);
		for (pixman_image_t* source : sources) {
			pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr,
				groupImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
		}
		std::fill(theirs.begin(), theirs.end(), 0);
		pixman_image_composite32(PIXMAN_OP_OVER, groupImage, mask, dst, 0, 0,
			0, 0, 0, 0, kWidth, kHeight);
	};
	auto compose_ours = [&]() {
		// Everything below the layer changed: the caches are rebuilt and
		// the screen recomposed.
		root.BeginInvalidate();
		user->InvalidateLayer(screen, true, qv_origin_all_below());
		root.EndInvalidate();
	};
	auto release = [&]() {
		for (pixman_image_t* source : sources)
			pixman_image_unref(source);
		pixman_image_unref(groupImage);
		pixman_image_unref(mask);
		pixman_image_unref(dst);
	};

	// Both sides make the same screen.
	compose_ours();
	compose_theirs();
	int32 difference = 0;
	std::vector<uint32> row(kWidth);
	for (int32 y = 0; y < kHeight; y++) {
		root.Buffer()->GetLineAt(y, 0, kWidth - 1, false, row.data());
		for (int32 x = 0; x < kWidth; x++) {
			const uint32 pixel = row[size_t(x)];
			const uint32 a = pixel >> 24;
			const uint32 peer = theirs[size_t(y) * kWidth + x];
			for (int shift = 0; shift < 32; shift += 8) {
				const uint32 mine = shift == 24 ? a
					: ((pixel >> shift) & 0xff) * a / 255;
				difference = std::max(difference,
					std::abs(int32(mine) - int32((peer >> shift) & 0xff)));
			}
		}
	}
	state.counters["max_diff"] = difference;
	if (difference > 3) {
		state.SkipWithError("the composed screen is not pixman's");
		release();
		return;
	}

	TimeAgainstPixman(state, compose_ours, compose_theirs, theirs.data());
	release();
}
BENCHMARK(BM_ComposeUserLayerVersusPixman)->Unit(benchmark::kMillisecond)
	->UseRealTime();


// The merge modes the document's user layers take here, in the editor's
// numbering, and the pixman operator that lays a picture on the same way
// over an opaque screen.
struct LayerMode {
	int32 mode;
	pixman_op_t op;
};
constexpr LayerMode kLayerModes[] = {
	{QV_BITMAP_NORMAL, PIXMAN_OP_OVER},
	{QV_MODE_MULTIPLY, PIXMAN_OP_MULTIPLY},
	{QV_MODE_SCREEN, PIXMAN_OP_SCREEN},
	{QV_MODE_DARKEST, PIXMAN_OP_DARKEN},
	{QV_MODE_LIGHTEST, PIXMAN_OP_LIGHTEN},
	{QV_MODE_DIFFERENCE, PIXMAN_OP_DIFFERENCE},
};
constexpr int32 kLayerOpacities[] = {255, 200, 128};


// An opaque picture for the lowest layer, so that the modes above it lay
// their pictures on an opaque screen.
std::vector<uint32>
OpaquePicture()
{
	std::vector<uint32> pixels(size_t(kWidth) * kHeight);
	for (int32 y = 0; y < kHeight; y++) {
		for (int32 x = 0; x < kWidth; x++) {
			pixels[size_t(y) * kWidth + x] = 0xff000000u
				| uint32(x & 0xff) << 16 | uint32(y & 0xff) << 8
				| uint32((x + y) & 0xff);
		}
	}
	return pixels;
}


// A document of 20 user layers of one picture each: the lowest opaque and
// Normal, the others in turn Normal, Multiply, Screen, Darkest, Lightest
// and Difference at the opacities 255, 200 and 128, all recomposed through
// their caches into a QVDrawBitmap, against pixman laying the same pictures
// on the screen with the matching operators and a constant mask of each
// layer's opacity.
void
BM_ComposeUserLayersVersusPixman(benchmark::State& state)
{
	const Scene& scene = TheScene();
	const std::vector<uint32> base = OpaquePicture();
	BenchRoot root;
	std::vector<QVUserLayer*> users;
	std::vector<const uint32*> premultiplied;
	std::vector<LayerMode> modes;
	std::vector<int32> opacities;
	for (int32 l = 0; l < kPictures; l++) {
		QVUserLayer* user = new QVUserLayer(int32(2 + l), "Layer");
		root.AddChild(user, false);
		const LayerMode mode = l == 0 ? kLayerModes[0]
			: kLayerModes[size_t(l - 1) % std::size(kLayerModes)];
		const int32 opacity = l == 0 ? 255
			: kLayerOpacities[size_t(l - 1) % std::size(kLayerOpacities)];
		const std::vector<uint32>& plain = l == 0 ? base
			: scene.pictures[size_t(l)];
		user->AddChild(new Picture(uint32(100 + l),
			MakeBitmap(plain, kWidth, kHeight)), false);
		user->SetMergeMethod(mode.mode, nullptr);
		user->SetGlobalAlpha(opacity);
		users.push_back(user);
		// The lowest picture is opaque: its premultiplied form is itself.
		premultiplied.push_back(l == 0 ? base.data()
			: scene.premultiplied[size_t(l)].data());
		modes.push_back(mode);
		opacities.push_back(opacity);
	}
	const QVRect<int32> screen(0, 0, kWidth - 1, kHeight - 1);

	std::vector<uint32> theirs(size_t(kWidth) * kHeight, 0);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth,
		kHeight, theirs.data(), kWidth * 4);
	std::vector<pixman_image_t*> sources;
	std::vector<pixman_image_t*> masks;
	for (int32 l = 0; l < kPictures; l++) {
		sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth,
			kHeight, const_cast<uint32*>(premultiplied[size_t(l)]),
			kWidth * 4));
		pixman_color_t maskColor = {0, 0, 0,
			uint16(opacities[size_t(l)] * 257)};
		masks.push_back(opacities[size_t(l)] == 255 ? nullptr
			: pixman_image_create_solid_fill(&maskColor));
	}
	auto compose_theirs = [&]() {
		std::fill(theirs.begin(), theirs.end(), 0);
		for (int32 l = 0; l < kPictures; l++) {
			pixman_image_composite32(modes[size_t(l)].op, sources[size_t(l)],
				masks[size_t(l)], dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
		}
	};
	auto compose_ours = [&]() {
		// Every layer's content changed: the caches are rebuilt and the
		// screen recomposed.
		root.BeginInvalidate();
		for (QVUserLayer* user : users)
			user->InvalidateLayer(screen, true, qv_origin_all_below());
		root.EndInvalidate();
	};
	auto release = [&]() {
		for (pixman_image_t* source : sources)
			pixman_image_unref(source);
		for (pixman_image_t* mask : masks) {
			if (mask != nullptr)
				pixman_image_unref(mask);
		}
		pixman_image_unref(dst);
	};

	// Both sides make the same screen, opaque everywhere.
	compose_ours();
	compose_theirs();
	int32 difference = 0;
	std::vector<uint32> row(kWidth);
	for (int32 y = 0; y < kHeight; y++) {
		root.Buffer()->GetLineAt(y, 0, kWidth - 1, false, row.data());
		for (int32 x = 0; x < kWidth; x++) {
			const uint32 mine = row[size_t(x)];
			const uint32 peer = theirs[size_t(y) * kWidth + x];
			for (int shift = 0; shift < 32; shift += 8) {
				difference = std::max(difference,
					std::abs(int32((mine >> shift) & 0xff)
						- int32((peer >> shift) & 0xff)));
			}
		}
	}
	// Ours rounds each layer on straight colours, pixman on premultiplied
	// ones: a channel may drift by up to about a step at each of the 19
	// layers laid on the lowest (8 here), while a mode that composes
	// otherwise is off by tens.
	state.counters["max_diff"] = difference;
	if (difference > 10) {
		state.SkipWithError("the composed screen is not pixman's");
		release();
		return;
	}

	TimeAgainstPixman(state, compose_ours, compose_theirs, theirs.data());
	release();
}
BENCHMARK(BM_ComposeUserLayersVersusPixman)->Unit(benchmark::kMillisecond)
	->UseRealTime();


void
BM_DragStep(benchmark::State& state)
{
	const int32 count = int32(state.range(0));
	BenchRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Objects");
	root.AddChild(user, false);
	std::vector<uint32> square(100 * 100);
	std::vector<Picture*> pictures;
	for (int32 i = 0; i < count; i++) {
		for (int32 k = 0; k < 100 * 100; k++)
			square[size_t(k)] = BandPixel(k % 100, k / 100, i);
		QVBitmap* bitmap = MakeBitmap(square, 100, 100);
		bitmap->MoveTo(QVPoint<int32>((i % 40) * 48, (i / 40) * 40));
		Picture* picture = new Picture(uint32(10 + i), bitmap);
		pictures.push_back(picture);
		user->AddChild(picture, false);
	}
	Picture* dragged = pictures[size_t(count / 2)];
	// The first batch splits the cache around the dragged object.
	root.BeginInvalidate();
	dragged->MoveBy(1, 0);
	root.EndInvalidate();
	int32 direction = 1;
	for (auto _ : state) {
		root.BeginInvalidate();
		dragged->MoveBy(direction, 1);
		root.EndInvalidate();
		direction = -direction;
	}
	state.counters["objects"] = count;
}
BENCHMARK(BM_DragStep)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)
	->Unit(benchmark::kMicrosecond);


constexpr int32 kEffectSize = 1024;

// Content of the effect benchmark: an opaque disc with a soft edge.
class Disc : public QVEffectLayer {
public:
	Disc() : QVEffectLayer(1u), fPixels(nullptr, QV_RGBA_COLOR_SPACE)
	{
		std::vector<uint32> row(kEffectSize);
		const double centre = kEffectSize / 2.0;
		for (int32 y = 0; y < kEffectSize; y++) {
			for (int32 x = 0; x < kEffectSize; x++) {
				double dx = x - centre, dy = y - centre;
				double d = std::sqrt(dx * dx + dy * dy);
				double a = std::min(1.0, std::max(0.0, (centre - 8 - d) / 8));
				row[size_t(x)] = uint32(a * 255) << 24 | 0x3366cc;
			}
			fPixels.SetLineAt(row.data(), y, 0, kEffectSize - 1);
		}
	}

	QVRect<int32> Frame() override
		{ return qv_frame_union(QVEffectLayer::Frame(), fPixels.Frame()); }
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override
	{
		ComposeBeforeEffect(target, rect, 0);
		target->MergeWith(&fPixels, rect, QV_BITMAP_NORMAL, 255);
		ComposeAfterEffect(target, rect, 0);
	}

	// The alpha plane the effects start from, with their 64-pixel margin.
	std::vector<uint8> AlphaPlane()
	{
		const int32 size = kEffectSize + 128;
		std::vector<uint8> plane(size_t(size) * size, 0);
		std::vector<uint32> row(kEffectSize);
		for (int32 y = 0; y < kEffectSize; y++) {
			fPixels.GetLineAt(y, 0, kEffectSize - 1, false, row.data());
			for (int32 x = 0; x < kEffectSize; x++)
				plane[size_t(y + 64) * size + x + 64] = uint8(row[size_t(x)] >> 24);
		}
		return plane;
	}

private:
	QVBitmap fPixels;
};

void
BM_EffectsVersusMagickBlur(benchmark::State& state)
{
	static bool started = false;
	if (!started) {
		MagickCoreGenesis(nullptr, MagickFalse);
		SetMagickResourceLimit(ThreadResource, 1);
		started = true;
	}
	const float radius = float(state.range(0));
	Disc disc;
	disc.SetProcessMask(QV_EFFECT_OUTER_SHADOW | QV_EFFECT_OUTER_GLOW
		| QV_EFFECT_EMBOSS);
	disc.SetOuterShadowParam(radius, 6, 6, 256, 0xff000000);
	disc.SetOuterGlowParam(radius, 512, 0xffffffff);
	disc.SetEmbossParam(radius, 4, 4, 256, 0xffffffff, 0xff000000, 1);
	disc.SetEffectEnable(true);
	const std::vector<uint8> plane = disc.AlphaPlane();
	const int32 size = kEffectSize + 128;
	ExceptionInfo* exception = AcquireExceptionInfo();
	Image* image = ConstituteImage(size_t(size), size_t(size), "I", CharPixel,
		plane.data(), exception);

	Clock::duration oursTime{}, theirsTime{};
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		disc.ProcessEffect();
		benchmark::ClobberMemory();
		const Clock::time_point middle = Clock::now();
		for (int32 effect = 0; effect < 3; effect++) {
			Image* blurred = BlurImage(image, radius, radius / 2, exception);
			DestroyImage(blurred);
		}
		theirsTime += Clock::now() - middle;
		oursTime += middle - start;
	}
	DestroyImage(image);
	DestroyExceptionInfo(exception);
	ReportPeerRatio(state, oursTime, theirsTime, "magick_ms");
}
BENCHMARK(BM_EffectsVersusMagickBlur)->ArgName("blur")->Arg(4)->Arg(16)->Arg(32)
	->Unit(benchmark::kMillisecond)->UseRealTime();

}	// namespace
