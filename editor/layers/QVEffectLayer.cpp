// Layer effects: parameters, their archive, the blur kernel, the blurs, the
// outline and the rendering of the two effect caches.
#include "QVEffectLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "QVMerge.h"
#include "QVMessage.h"
#include "QVRaster.h"

namespace {

// How far past the content frame the effects are computed.
constexpr int32 kWorkMargin = 64;
// The largest plane the effects allocate, in pixels; a larger content is
// left without effects rather than exhausting memory.
constexpr int64 kMaxPlane = int64(1) << 28;

// The trailing parentheses zero the plane, which shift_plane relies on for the cells it skips. A
// failed allocation gives a null pointer instead of throwing, so each caller tests the result and
// leaves out its effect or blur.
std::unique_ptr<uint8[]>
new_plane(int64 size)
{
	return std::unique_ptr<uint8[]>(new (std::nothrow) uint8[size_t(size)]());
}

// A plane holding the mask shifted by (dx, dy): plane(x, y) = mask(x - dx,
// y - dy), 0 where that lies outside.
void
shift_plane(const uint8* mask, uint8* plane, int32 width, int32 height,
	int64 dx, int64 dy)
{
	// Skipped cells are not written, so the plane must arrive zeroed. With dx = 4, column 3 would
	// read column -1 and stays 0, while column 4 takes column 0. The 64-bit coordinates keep
	// extreme archived offsets from wrapping.
	for (int32 y = 0; y < height; y++) {
		int64 sy = y - dy;
		if (sy < 0 || sy >= height)
			continue;
		for (int32 x = 0; x < width; x++) {
			int64 sx = x - dx;
			if (sx >= 0 && sx < width)
				plane[int64(y) * width + x] = mask[sy * width + sx];
		}
	}
}

// Intensities can push an alpha far above 255, and negative ones below 0. It is held to a byte
// here, before effect_pixel shifts it into the top eight bits.
inline uint32
clamp_alpha(int64 value)
{
	return uint32(std::min<int64>(255, std::max<int64>(0, value)));
}

// A transparent effect pixel is 0, so that it leaves no colour behind.
inline uint32
effect_pixel(uint32 alpha, uint32 color)
{
	return alpha == 0 ? 0 : (alpha << 24) | (color & 0x00ffffff);
}

// Effect products are computed in 64 bits: with 32 bits they wrap for
// intensities above about 66,000, which archives may carry.
inline int64
outer_alpha(int64 blurred, uint32 color, int32 intensity)
{
	// The shift makes intensity 256 roughly one to one: 255 * 255 * 256 >> 16 is 254 for an opaque
	// colour. At 512 a blurred value of 100 becomes 199, and 255 becomes 508, which the caller
	// clamps.
	return (blurred * int64(color >> 24) * int64(intensity)) >> 16;
}

// The blur is inverted, so the effect is strongest where the blurred shape is thin, and scaling by
// the content's alpha keeps it inside the shape. For blurred 55, content 128, an opaque colour and
// intensity 256: 255 * 200 * 256 >> 16 is 199, then 199 * 128 / 255 is 99.
inline int64
inner_alpha(int64 blurred, int64 content, uint32 color, int32 intensity)
{
	int64 a = (int64(color >> 24) * (255 - blurred) * int64(intensity)) >> 16;
	return a * content / 255;
}

// Writes one effect into a cache, row by row: each pixel of the work frame
// is laid with the Normal merge either over or under what the cache holds.
template <class Pixel>
void
write_rows(QVBitmap* cache, const QVRect<int32>& work, Pixel pixelAt,
	bool effectUpper)
{
	const qv_pixel_func normal = QVMerge::hash_pixel_func[QV_MODE_NORMAL];
	const int32 width = work.PixelWidth();
	std::vector<uint32> row(size_t(width), 0);
	for (int32 y = 0; y < work.PixelHeight(); y++) {
		// The row starts from what the cache already holds, so several effects written to one
		// cache build up in the order of the calls.
		cache->GetLineAt(work.top + y, work.left, work.right, false, row.data());
		bool any = false;
		for (int32 x = 0; x < width; x++) {
			uint32 effect = pixelAt(int64(y) * width + x);
			uint32 held = row[size_t(x)];
			uint32 result = effectUpper ? normal(held, effect, 255)
				: normal(effect, held, 255);
			row[size_t(x)] = result;
			// A pixel that held something counts even if it merges to 0; otherwise a row that
			// became transparent would keep its old pixels in the cache.
			any = any || result != 0 || held != 0;
		}
		// A row that stays transparent makes no blocks.
		if (any)
			cache->SetLineAt(row.data(), work.top + y, work.left, work.right);
	}
}

}	// namespace


QVEffectLayer::QVEffectLayer(uint32 id)
	:
	QVLayer(id),
	fBefore(nullptr, QV_RGBA_COLOR_SPACE),
	fAfter(nullptr, QV_RGBA_COLOR_SPACE)
{
	_Defaults();
}


QVEffectLayer::QVEffectLayer(QVMessage* archive)
	:
	QVLayer(archive),
	fBefore(nullptr, QV_RGBA_COLOR_SPACE),
	fAfter(nullptr, QV_RGBA_COLOR_SPACE)
{
	// The defaults must come before the archive is read: a null archive changes no parameter, and
	// a colour key that is absent leaves its field as it was.
	_Defaults();
	SetEffectProperties(archive);
}


QVEffectLayer::~QVEffectLayer()
{
}


// Every parameter gets a usable value, yet nothing is drawn until the mask has a bit set and
// effects are enabled.
void
QVEffectLayer::_Defaults()
{
	fEnabled = false;
	fMask = 0;
	fGbRadius = 4.0f;
	fOsRadius = 4.0f;
	fOsOffX = 4;
	fOsOffY = 4;
	fOsIntensity = 256;
	fOsColor = 0xff000000;
	fIsRadius = 4.0f;
	fIsOffX = 2;
	fIsOffY = 2;
	fIsIntensity = 256;
	fIsColor = 0xff000000;
	fOgRadius = 6.0f;
	fOgIntensity = 512;
	fOgColor = 0xffffffff;
	fIgRadius = 6.0f;
	fIgIntensity = 512;
	fIgColor = 0xffffffff;
	fEmRadius = 4.0f;
	fEmOffX = 3;
	fEmOffY = 3;
	fEmIntensity = 256;
	fEmHighColor = 0xffffffff;
	fEmLowColor = 0xff000000;
	fEmMode = 0;
	fOuRadius = 2;
	// Black. The outline takes its alpha from the dilated mask and only the low 24 bits from this
	// colour, so a zero high byte does not make it transparent.
	fOuColor = 0;
	memset(fKernel, 0, sizeof(fKernel));
	// A zero diameter with a zero length reads as no blur: SetRadius(0) returns early on the equal
	// diameter, and the blurs do nothing for a length of 1 or less.
	fKernelDiameter = 0;
	fKernelLength = 0;
	fTotalRadius = 0;
}


// Children are not asked for here, as the base class is passed false whatever the caller wanted.
// The kernel and the total radius are left out because they are derived from the stored values.
void
QVEffectLayer::Archive(QVMessage* archive, bool)
{
	if (archive == nullptr)
		return;
	// The mask and colours are unsigned but stored as int32. The cast keeps their bits, and
	// SetEffectProperties casts them back.
	archive->AddInt32("_pr_flags", int32(fMask));
	archive->AddFloat("_gb_radius", fGbRadius);
	archive->AddFloat("_os_radius", fOsRadius);
	archive->AddInt32("_os_offx", fOsOffX);
	archive->AddInt32("_os_offy", fOsOffY);
	archive->AddInt32("_os_intensity", fOsIntensity);
	archive->AddInt32("_os_color", int32(fOsColor));
	archive->AddFloat("_is_radius", fIsRadius);
	archive->AddInt32("_is_offx", fIsOffX);
	archive->AddInt32("_is_offy", fIsOffY);
	archive->AddInt32("_is_intensity", fIsIntensity);
	archive->AddInt32("_is_color", int32(fIsColor));
	archive->AddFloat("_og_radius", fOgRadius);
	archive->AddInt32("_og_intensity", fOgIntensity);
	archive->AddInt32("_og_color", int32(fOgColor));
	archive->AddFloat("_ig_radius", fIgRadius);
	archive->AddInt32("_ig_intensity", fIgIntensity);
	archive->AddInt32("_ig_color", int32(fIgColor));
	archive->AddFloat("_em_radius", fEmRadius);
	archive->AddInt32("_em_offx", fEmOffX);
	archive->AddInt32("_em_offy", fEmOffY);
	archive->AddInt32("_em_intensity", fEmIntensity);
	archive->AddInt32("_em_hcol", int32(fEmHighColor));
	archive->AddInt32("_em_lcol", int32(fEmLowColor));
	archive->AddInt32("_em_mode", fEmMode);
	archive->AddInt32("_ou_radius", fOuRadius);
	archive->AddInt32("_ou_color", int32(fOuColor));
	archive->AddBool("_is_effect_enabled", fEnabled);
	QVLayer::Archive(archive, false);
}


// Values are taken as they come; limits are applied where they are used, in SetRadius,
// ComputeTotalRadius and the mode test of ProcessEffect. The effect caches are not rendered again
// here.
void
QVEffectLayer::SetEffectProperties(QVMessage* archive)
{
	if (archive != nullptr) {
		// The value goes through a signed local, and the unsigned field is written only when the
		// key was found.
		auto color = [archive](const char* key, uint32* field) {
			int32 value;
			if (archive->FindInt32(key, &value))
				*field = uint32(value);
		};
		color("_pr_flags", &fMask);
		archive->FindFloat("_gb_radius", &fGbRadius);
		archive->FindFloat("_os_radius", &fOsRadius);
		archive->FindInt32("_os_offx", &fOsOffX);
		archive->FindInt32("_os_offy", &fOsOffY);
		archive->FindInt32("_os_intensity", &fOsIntensity);
		color("_os_color", &fOsColor);
		archive->FindFloat("_is_radius", &fIsRadius);
		archive->FindInt32("_is_offx", &fIsOffX);
		archive->FindInt32("_is_offy", &fIsOffY);
		archive->FindInt32("_is_intensity", &fIsIntensity);
		color("_is_color", &fIsColor);
		archive->FindFloat("_og_radius", &fOgRadius);
		archive->FindInt32("_og_intensity", &fOgIntensity);
		color("_og_color", &fOgColor);
		archive->FindFloat("_ig_radius", &fIgRadius);
		archive->FindInt32("_ig_intensity", &fIgIntensity);
		color("_ig_color", &fIgColor);
		archive->FindFloat("_em_radius", &fEmRadius);
		archive->FindInt32("_em_offx", &fEmOffX);
		archive->FindInt32("_em_offy", &fEmOffY);
		archive->FindInt32("_em_intensity", &fEmIntensity);
		color("_em_hcol", &fEmHighColor);
		color("_em_lcol", &fEmLowColor);
		archive->FindInt32("_em_mode", &fEmMode);
		archive->FindInt32("_ou_radius", &fOuRadius);
		color("_ou_color", &fOuColor);
		archive->FindBool("_is_effect_enabled", &fEnabled);
	}
	// Needed even for a null archive, so that the total radius agrees with the current fields.
	ComputeTotalRadius();
}


bool
QVEffectLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QVEffectLayer") == 0)
		return true;
	return QVLayer::InheritsFrom(className);
}


// The order gives the stacking: effects behind the content, then the children from index 0
// upwards, then effects in front. Children whose frame misses the rectangle are skipped.
void
QVEffectLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	ComposeBeforeEffect(target, rect, QV_BITMAP_NORMAL);
	for (int32 i = 0; i < CountChildren(); i++) {
		QVLayer* child = ChildAt(i);
		if (qv_frames_meet(child->Frame(), rect))
			child->ComposeLayer(target, rect);
	}
	ComposeAfterEffect(target, rect, QV_BITMAP_NORMAL);
}


// Returns true only when effects were on. The cached effect pixels are kept, since the compose
// methods test fEnabled, and SetFiltersOn can show them again without rendering. The flag changes
// before the invalidation, so a recomposition it causes sees the new state.
bool
QVEffectLayer::SetFiltersOff(bool)
{
	if (!fEnabled)
		return false;
	fEnabled = false;
	ComputeTotalRadius();
	InvalidateLayer(Frame(), true, nullptr);
	return true;
}


bool
QVEffectLayer::SetFiltersOn()
{
	// With no effect selected there is nothing to turn on, and the enabled flag is left alone.
	if (fMask == 0)
		return false;
	fEnabled = true;
	ComputeTotalRadius();
	InvalidateLayer(Frame(), true, nullptr);
	return true;
}


// Covers only the two effect caches, not the children; a subclass that has content of its own must
// override it to include that.
QVRect<int32>
QVEffectLayer::Frame()
{
	QVRect<int32> frame = qv_empty_rect();
	frame = qv_frame_union(frame, fBefore.Frame());
	frame = qv_frame_union(frame, fAfter.Frame());
	return frame;
}


QVRect<int32>
QVEffectLayer::RealFrame()
{
	return Frame();
}


void
QVEffectLayer::ClearEffect()
{
	fBefore.MakeEmpty();
	fAfter.MakeEmpty();
}


// Both caches move by the same amount, so effects follow moved content without being rendered
// again.
void
QVEffectLayer::MoveEffectBy(QVPoint<int32> delta)
{
	fBefore.MoveBy(delta);
	fAfter.MoveBy(delta);
}


// A disabled layer keeps its cached pixels but does not draw them. The cache is merged at full
// opacity, as each effect's strength is already in its pixels.
void
QVEffectLayer::ComposeBeforeEffect(QVBitmap* target, QVRect<int32> rect,
	int32 mode)
{
	if (fEnabled && target != nullptr && fBefore.Frame().IsValid())
		target->MergeWith(&fBefore, rect, mode, 255);
}


void
QVEffectLayer::ComposeAfterEffect(QVBitmap* target, QVRect<int32> rect,
	int32 mode)
{
	if (fEnabled && target != nullptr && fAfter.Frame().IsValid())
		target->MergeWith(&fAfter, rect, mode, 255);
}


// The flag must be set first, because ProcessEffect returns at once on a disabled layer. Turning
// effects off leaves the caches filled but undrawn. Unlike SetFiltersOff, this does not
// invalidate, so the caller has to see to the redraw.
void
QVEffectLayer::SetEffectEnable(bool on)
{
	fEnabled = on;
	if (on)
		ProcessEffect();
	ComputeTotalRadius();
}


// Rebuilds both caches from the alpha of the composed content: each selected effect turns its own
// copy of that mask into a plane, then colours it into fBefore, drawn under the children, or
// fAfter, drawn over them. The blocks run in a fixed order that matters, because each one merges
// with what earlier ones wrote.
void
QVEffectLayer::ProcessEffect()
{
	if (!fEnabled)
		return;
	// The old effects must go before the content is composed, since ComposeLayer would draw them
	// into it and they would feed the new mask.
	ClearEffect();

	// Frame is virtual. With both caches just emptied, the area has to come from an override that
	// covers the content.
	QVRect<int32> frame = Frame();
	if (!frame.IsValid())
		return;
	QVBitmap content(nullptr, QV_RGBA_COLOR_SPACE);
	ComposeLayer(&content, frame);

	// A margin on every side gives blurs and shadows room outside the content: content 100 pixels
	// wide gets a work frame 228 wide.
	QVRect<int32> work(frame.left - kWorkMargin, frame.top - kWorkMargin,
		frame.right + kWorkMargin, frame.bottom + kWorkMargin);
	const int32 width = work.PixelWidth();
	const int32 height = work.PixelHeight();
	const int64 size = int64(width) * height;
	// A square of 16384 by 16384 is exactly at the limit and still passes. Beyond it the caches
	// stay empty, so the layer is drawn without effects.
	if (size <= 0 || size > kMaxPlane)
		return;
	content.AddFrame(work);
	std::unique_ptr<QVRaster> raster(content.Raster(work, nullptr));
	if (!raster)
		return;
	// There is no return between this and the Unlock at the end; a failed allocation skips its
	// effect instead. Keep it so, or the raster stays locked.
	raster->Lock();

	// Only alpha is kept, as the content's colours play no part in the effects. Every effect reads
	// this mask, so the blurs and the outline must work on copies.
	std::unique_ptr<uint8[]> mask = new_plane(size);
	if (mask) {
		const uint8* bits = static_cast<const uint8*>(raster->Bits());
		for (int32 y = 0; y < height && bits != nullptr; y++) {
			const uint32* line = reinterpret_cast<const uint32*>(
				bits + int64(y) * raster->BytesPerRow());
			for (int32 x = 0; x < width; x++)
				mask[int64(y) * width + x] = uint8(line[x] >> 24);
		}
		const uint8* m = mask.get();

		// The shape is shifted, blurred and then inverted by inner_alpha, so the side the shape
		// moved away from gets the shadow.
		if ((fMask & QV_EFFECT_INNER_SHADOW) != 0) {
			if (std::unique_ptr<uint8[]> plane = new_plane(size)) {
				shift_plane(m, plane.get(), width, height, fIsOffX, fIsOffY);
				// All effects share one kernel, so the radius must be set right before each blur,
				// or the previous effect's radius would be used.
				SetRadius(fIsRadius);
				Blur8(plane.get(), width, height);
				const uint8* b = plane.get();
				write_rows(&fAfter, work, [&](int64 i) {
					return effect_pixel(clamp_alpha(inner_alpha(b[i], m[i],
						fIsColor, fIsIntensity)), fIsColor);
				}, false);
			}
		}
		// The same as the inner shadow without the shift, so the glow runs evenly along all edges.
		if ((fMask & QV_EFFECT_INNER_GLOW) != 0) {
			if (std::unique_ptr<uint8[]> plane = new_plane(size)) {
				memcpy(plane.get(), m, size_t(size));
				SetRadius(fIgRadius);
				Blur8(plane.get(), width, height);
				const uint8* b = plane.get();
				write_rows(&fAfter, work, [&](int64 i) {
					return effect_pixel(clamp_alpha(inner_alpha(b[i], m[i],
						fIgColor, fIgIntensity)), fIgColor);
				}, false);
			}
		}
		if ((fMask & QV_EFFECT_OUTLINE) != 0) {
			if (std::unique_ptr<uint8[]> plane = new_plane(size)) {
				memcpy(plane.get(), m, size_t(size));
				Outline(plane.get(), width, height);
				const uint8* o = plane.get();
				write_rows(&fBefore, work, [&](int64 i) {
					return effect_pixel(o[i], fOuColor);
				}, true);
			}
		}
		// The shifted and blurred mask is used directly, not inverted, so it spreads beyond the
		// shape. It goes to fBefore, where the content then covers it.
		if ((fMask & QV_EFFECT_OUTER_SHADOW) != 0) {
			if (std::unique_ptr<uint8[]> plane = new_plane(size)) {
				shift_plane(m, plane.get(), width, height, fOsOffX, fOsOffY);
				SetRadius(fOsRadius);
				Blur8(plane.get(), width, height);
				const uint8* b = plane.get();
				write_rows(&fBefore, work, [&](int64 i) {
					return effect_pixel(clamp_alpha(outer_alpha(b[i], fOsColor,
						fOsIntensity)), fOsColor);
				}, true);
			}
		}
		if ((fMask & QV_EFFECT_OUTER_GLOW) != 0) {
			if (std::unique_ptr<uint8[]> plane = new_plane(size)) {
				memcpy(plane.get(), m, size_t(size));
				SetRadius(fOgRadius);
				Blur8(plane.get(), width, height);
				const uint8* b = plane.get();
				write_rows(&fBefore, work, [&](int64 i) {
					return effect_pixel(clamp_alpha(outer_alpha(b[i], fOgColor,
						fOgIntensity)), fOgColor);
				}, true);
			}
		}
		// Any other mode draws nothing. The slope of the blurred mask along the offset picks the
		// colour: rising takes the high colour, falling the low one, and flat areas get alpha 0.
		if ((fMask & QV_EFFECT_EMBOSS) != 0 && fEmMode >= 0 && fEmMode <= 2) {
			std::unique_ptr<uint8[]> plane = new_plane(size);
			// Differences run from -255 to 255, so they need a signed plane rather than bytes.
			std::unique_ptr<int32[]> diff(
				new (std::nothrow) int32[size_t(size)]());
			if (plane && diff) {
				memcpy(plane.get(), m, size_t(size));
				SetRadius(fEmRadius);
				Blur8(plane.get(), width, height);
				// Half the offset is applied to each side. An offset of 3 gives 1, so cell x
				// compares x + 1 with x - 1; values 200 and 140 give 60. An offset of 1 or -1
				// halves to 0.
				const int64 hx = fEmOffX / 2;
				const int64 hy = fEmOffY / 2;
				for (int32 y = 0; y < height; y++) {
					for (int32 x = 0; x < width; x++) {
						int64 x1 = x + hx, y1 = y + hy, x2 = x - hx, y2 = y - hy;
						// Cells with either sample outside the plane keep the zero from the
						// allocation and so stay transparent.
						if (x1 < 0 || x1 >= width || y1 < 0 || y1 >= height
							|| x2 < 0 || x2 >= width || y2 < 0 || y2 >= height)
							continue;
						diff[int64(y) * width + x]
							= int32(plane[y1 * width + x1])
								- int32(plane[y2 * width + x2]);
					}
				}
				const int32* d = diff.get();
				const int32 mode = fEmMode;
				// Mode 1 goes behind the content, modes 0 and 2 in front.
				write_rows(mode == 1 ? &fBefore : &fAfter, work, [&](int64 i) {
					uint32 color = d[i] >= 0 ? fEmHighColor : fEmLowColor;
					int64 a = outer_alpha(std::abs(int64(d[i])), color,
						fEmIntensity);
					// Mode 2 is also held inside the shape: alpha 59 over content of alpha 128
					// becomes 59 * 128 / 255 = 29.
					if (mode == 2)
						a = a * int64(m[i]) / 255;
					return effect_pixel(clamp_alpha(a), color);
				}, false);
			}
		}
	}

	fBefore.OptimizeFrame();
	fAfter.OptimizeFrame();
	raster->Unlock();
}


// Prepares the kernel that Blur8 and Blur32 use, and rebuilds it only when the whole-pixel radius
// changes. A radius of 4.7 counts as 4, which gives diameter 8 and 9 weights.
void
QVEffectLayer::SetRadius(float radius)
{
	// NaN and negative radii count as 0; more than 255 as 255.
	double r = std::floor(double(radius));
	// Written as a negated test because every comparison with NaN is false, so r < 0 would let it
	// through.
	if (!(r >= 0))
		r = 0;
	if (r > 255)
		r = 255;
	float diameter = float(2 * r);
	if (diameter == fKernelDiameter)
		return;
	fKernelDiameter = diameter;
	// The length is odd, so one weight sits on the centre pixel, and at most 511, within the 512
	// weights CalcMatrix fills.
	fKernelLength = int32(std::floor(diameter)) + 1;
	CalcMatrix();
}


// The weights follow a half cosine, 0 at both ends and 255 in the middle. Radius 4 gives 0, 97,
// 180, 235, 255, 235, 180, 97, 0. Radius 1 gives 0, 255, 0, which leaves a mask as it was.
void
QVEffectLayer::CalcMatrix()
{
	memset(fKernel, 0, sizeof(fKernel));
	const double h = 0.5 * fKernelDiameter;
	for (int32 i = 0; i < fKernelLength && i < 512; i++) {
		// At diameter 0 the formula is 0 / 0; that kernel is never used.
		float v = h > 0 ? float(std::cos((i - h) / h * M_PI / 2)) : 0.0f;
		fKernel[i] = v > 0 ? uint8(std::min(255.0f, std::trunc(255 * v))) : 0;
	}
}


// Averages one line. Input and output must be different arrays, as later cells still read the
// original neighbours.
void
QVEffectLayer::Blur8Inner(const uint8* input, uint8* output, int32 count)
{
	const int32 length = fKernelLength;
	for (int32 i = 0; i < count; i++) {
		// Weight k applies to input k - c, and the two bounds keep that index within the line.
		// With 9 weights and i = 1, c is 3, so weights 3 to 8 meet inputs 0 to 5.
		int32 c = (length >> 1) - i;
		int32 first = std::max(0, c);
		int32 last = std::min(length, count + c);
		int64 sumW = 0;
		int64 sumV = 0;
		for (int32 k = first; k < last; k++) {
			sumW += fKernel[k];
			sumV += int64(fKernel[k]) * input[k - c];
		}
		// Dividing by the weights really used keeps borders from darkening: a line of 200s stays
		// 200 up to its ends. An average of bytes also fits a byte.
		output[i] = sumV != 0 && sumW != 0 ? uint8(sumV / sumW) : 0;
	}
}


// Blurs rows, then columns, which for 9 weights costs 18 products per cell instead of 81. The row
// results are stored transposed, so that each column is contiguous for the second pass. If that
// plane can't be allocated, the buffer stays unblurred.
void
QVEffectLayer::Blur8(uint8* buffer, int32 width, int32 height)
{
	// A radius below 1 means no blur: the plane stays as it is (the kernel
	// of one null weight would otherwise wipe it).
	if (buffer == nullptr || width <= 0 || height <= 0 || fKernelLength <= 1)
		return;
	std::unique_ptr<uint8[]> transposed
		= new_plane(int64(width) * height);
	if (!transposed)
		return;
	std::vector<uint8> line(size_t(std::max(width, height)));
	for (int32 y = 0; y < height; y++) {
		Blur8Inner(buffer + int64(y) * width, line.data(), width);
		for (int32 x = 0; x < width; x++)
			transposed[int64(x) * height + y] = line[size_t(x)];
	}
	for (int32 x = 0; x < width; x++) {
		Blur8Inner(transposed.get() + int64(x) * height, line.data(), height);
		for (int32 y = 0; y < height; y++)
			buffer[int64(y) * width + x] = line[size_t(y)];
	}
}


// Colours are averaged in proportion to their alpha, so transparent pixels lend no colour to their
// neighbours. The result is not premultiplied.
void
QVEffectLayer::Blur32Inner(const uint32* input, uint32* output, int32 count)
{
	const int32 length = fKernelLength;
	for (int32 i = 0; i < count; i++) {
		int32 c = (length >> 1) - i;
		int32 first = std::max(0, c);
		int32 last = std::min(length, count + c);
		uint64 sumW = 0, sumA = 0, sumR = 0, sumG = 0, sumB = 0;
		for (int32 k = first; k < last; k++) {
			uint32 pixel = input[k - c];
			uint64 w = fKernel[k];
			uint64 aw = uint64(pixel >> 24) * w;
			sumW += w;
			sumA += aw;
			sumR += (aw * ((pixel >> 16) & 0xff)) >> 8;
			sumG += (aw * ((pixel >> 8) & 0xff)) >> 8;
			sumB += (aw * (pixel & 0xff)) >> 8;
		}
		// Below 16 the divisor sumA >> 4 would be 0; such a faint pixel becomes fully transparent.
		if (sumA < 16 || sumW == 0) {
			output[i] = 0;
			continue;
		}
		uint64 alpha = std::min<uint64>(255, sumA / sumW);
		// Undoes the >> 8 of the sums while dividing by alpha. One pixel of alpha 255 and red 200
		// at weight 255 has sumA 65025 and sumR 50800, and 50800 * 16 / 4064 gives 200. The cap is
		// needed because the shortened divisor can push small sums above 255.
		uint64 r = std::min<uint64>(255, sumR * 16 / (sumA >> 4));
		uint64 g = std::min<uint64>(255, sumG * 16 / (sumA >> 4));
		uint64 b = std::min<uint64>(255, sumB * 16 / (sumA >> 4));
		output[i] = uint32(alpha << 24 | r << 16 | g << 8 | b);
	}
}


void
QVEffectLayer::Blur32(uint32* buffer, int32 width, int32 height)
{
	if (buffer == nullptr || width <= 0 || height <= 0 || fKernelLength <= 1)
		return;
	const int64 size = int64(width) * height;
	if (size > kMaxPlane)
		return;
	// Left uninitialised on purpose: the row pass writes every cell before the column pass reads
	// it.
	std::unique_ptr<uint32[]> transposed(
		new (std::nothrow) uint32[size_t(size)]);
	if (!transposed)
		return;
	std::vector<uint32> line(size_t(std::max(width, height)));
	for (int32 y = 0; y < height; y++) {
		Blur32Inner(buffer + int64(y) * width, line.data(), width);
		for (int32 x = 0; x < width; x++)
			transposed[int64(x) * height + y] = line[size_t(x)];
	}
	for (int32 x = 0; x < width; x++) {
		Blur32Inner(transposed.get() + int64(x) * height, line.data(), height);
		for (int32 y = 0; y < height; y++)
			buffer[int64(y) * width + x] = line[size_t(y)];
	}
}


void
QVEffectLayer::Outline(uint8* buffer, int32 width, int32 height)
{
	if (buffer == nullptr || width <= 0 || height <= 0)
		return;
	// Adding every value, saturating at 255, to the square of radius R
	// around it gives min(255, the sum of the values in the square around
	// each cell): a summed-area table computes that in one pass.
	std::vector<int64> sums;
	// A vector throws when memory runs out; catching it leaves the mask as it was, like the failed
	// allocations in the blurs.
	try {
		sums.assign(size_t(int64(width + 1) * (height + 1)), 0);
	} catch (const std::bad_alloc&) {
		return;
	}
	// The table has an extra zero row and column in front, so squares touching the top or left
	// edge need no special case.
	const int64 stride = width + 1;
	for (int32 y = 0; y < height; y++) {
		int64 row = 0;
		for (int32 x = 0; x < width; x++) {
			row += buffer[int64(y) * width + x];
			sums[size_t((y + 1) * stride + x + 1)]
				= sums[size_t(y * stride + x + 1)] + row;
		}
	}
	// Held in 64 bits so that adding a huge archived radius to a coordinate can't wrap. Radius 0
	// gives back the mask, a negative one clears it.
	const int64 radius = fOuRadius;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8 value = 0;
			if (radius >= 0) {
				int64 x1 = std::max<int64>(0, x - radius);
				int64 y1 = std::max<int64>(0, y - radius);
				int64 x2 = std::min<int64>(width - 1, x + radius);
				int64 y2 = std::min<int64>(height - 1, y + radius);
				// The four corners give the sum over the clipped square. Radius 2 at (5, 5) covers
				// 3 to 7 both ways, 25 cells: all 20 gives 500, stored as 255, and a single 20
				// gives 20. Since the sums are complete, the buffer can be overwritten in place.
				int64 total = sums[size_t((y2 + 1) * stride + x2 + 1)]
					- sums[size_t(y1 * stride + x2 + 1)]
					- sums[size_t((y2 + 1) * stride + x1)]
					+ sums[size_t(y1 * stride + x1)];
				value = uint8(std::min<int64>(255, total));
			}
			buffer[int64(y) * width + x] = value;
		}
	}
}


// Gives the farthest reach of the enabled effects, not their sum, since each starts from the same
// mask. An outer shadow with blur 4 and offset 4 reaches 8, so a glow of 6 beside it changes
// nothing. Disabled effects give 0.
int32
QVEffectLayer::ComputeTotalRadius()
{
	// Archives may carry any value: each reach is held to a sane range
	// before it becomes a pixel count.
	auto ceilRadius = [](float radius) {
		// NaN fails the comparison and counts as 0, and infinity is cut to a million before the
		// conversion to an integer.
		double r = std::ceil(double(radius));
		return r >= 0 ? int64(std::min(r, 1.0e6)) : int64(0);
	};
	auto reach = [](int32 dx, int32 dy) {
		// Widened before abs, because the lowest int32 has no positive counterpart. With the cap,
		// radius plus offset is at most 2,000,000 and fits the int32 result.
		return std::min<int64>(1000000,
			std::max(std::abs(int64(dx)), std::abs(int64(dy))));
	};
	int64 total = 0;
	if (fEnabled) {
		if ((fMask & QV_EFFECT_OUTER_SHADOW) != 0)
			total = std::max(total, ceilRadius(fOsRadius) + reach(fOsOffX, fOsOffY));
		if ((fMask & QV_EFFECT_INNER_SHADOW) != 0)
			total = std::max(total, ceilRadius(fIsRadius) + reach(fIsOffX, fIsOffY));
		if ((fMask & QV_EFFECT_OUTER_GLOW) != 0)
			total = std::max(total, ceilRadius(fOgRadius));
		if ((fMask & QV_EFFECT_INNER_GLOW) != 0)
			total = std::max(total, ceilRadius(fIgRadius));
		if ((fMask & QV_EFFECT_EMBOSS) != 0)
			total = std::max(total, ceilRadius(fEmRadius) + reach(fEmOffX, fEmOffY));
		if ((fMask & QV_EFFECT_OUTLINE) != 0)
			total = std::max<int64>(total, std::min<int64>(1000000, std::max(0, fOuRadius)));
	}
	fTotalRadius = int32(total);
	return fTotalRadius;
}


// Like the parameter setters below, this updates the total radius but not the cached pixels;
// ProcessEffect has to run before the change shows.
void
QVEffectLayer::SetProcessMask(uint32 mask)
{
	fMask = mask;
	ComputeTotalRadius();
}


void
QVEffectLayer::SetGaussBlurParam(float radius)
{
	fGbRadius = radius;
	ComputeTotalRadius();
}


// Positive offsets move the shadow towards larger x and y. The colour's high byte scales the
// strength together with the intensity, so a colour with alpha 0 gives no shadow.
void
QVEffectLayer::SetOuterShadowParam(float blur, int32 offsetX, int32 offsetY,
	int32 intensity, uint32 color)
{
	fOsRadius = blur;
	fOsOffX = offsetX;
	fOsOffY = offsetY;
	fOsIntensity = intensity;
	fOsColor = color;
	ComputeTotalRadius();
}


void
QVEffectLayer::SetInnerShadowParam(float blur, int32 offsetX, int32 offsetY,
	int32 intensity, uint32 color)
{
	fIsRadius = blur;
	fIsOffX = offsetX;
	fIsOffY = offsetY;
	fIsIntensity = intensity;
	fIsColor = color;
	ComputeTotalRadius();
}


void
QVEffectLayer::SetOuterGlowParam(float blur, int32 intensity, uint32 color)
{
	fOgRadius = blur;
	fOgIntensity = intensity;
	fOgColor = color;
	ComputeTotalRadius();
}


void
QVEffectLayer::SetInnerGlowParam(float blur, int32 intensity, uint32 color)
{
	fIgRadius = blur;
	fIgIntensity = intensity;
	fIgColor = color;
	ComputeTotalRadius();
}


// Reversing both offsets swaps the sides that get the high and low colours. The type is stored
// unchecked, and values outside 0 to 2 draw no emboss.
void
QVEffectLayer::SetEmbossParam(float blur, int32 offsetX, int32 offsetY,
	int32 intensity, uint32 highColor, uint32 lowColor, int32 type)
{
	fEmRadius = blur;
	fEmOffX = offsetX;
	fEmOffY = offsetY;
	fEmIntensity = intensity;
	fEmHighColor = highColor;
	fEmLowColor = lowColor;
	fEmMode = type;
	ComputeTotalRadius();
}
