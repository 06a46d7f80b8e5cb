// The brush renderer base and the pencil brush: building the tip, spacing
// the stamps along a stroke and the ten pixel modes.
#include "QVBrushRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "QVBitmap.h"
#include "QVBrushBlend.h"
#include "QVMessage.h"

namespace {

const char* const kRatioKey = "_ratio";
const char* const kRotationKey = "_rotation";
const char* const kHardnessKey = "_hardness";
const char* const kSpacingKey = "_spacing";
const char* const kSizeKey = "_size";
const char* const kGranulationKey = "_granulation";
const char* const kPressureKey = "_pressure";
const char* const kRandomCenterKey = "_randomcenter";
const char* const kContinuousKey = "_continious";
const char* const kAntiAliasingKey = "_antialiasing";
const char* const kRedKey = "_r2";
const char* const kGreenKey = "_g2";
const char* const kBlueKey = "_b2";
const char* const kAlphaKey = "_a2";
const char* const kColorKey = "_color";
const char* const kModeKey = "_mode";
const char* const kShapeKey = "_shape";
const char* const kTextureKey = "_texture";
const char* const kTextureWidthKey = "_texture_width";
const char* const kTextureHeightKey = "_texture_height";
const uint32 kTextureType = 'RAWT';

// Distances of the 64 × 64 nearest offsets, for the spacing test; built by
// the first pencil brush.
double sDist[64][64];
std::once_flag sDistBuilt;

// A value 0.0 to 1.0 as the byte trunc(value × 255).
uint8
ToByte(double value)
{
	double v = value * 255.0;
	if (!(v > 0.0))
		return 0;
	if (v >= 255.0)
		return 255;
	return static_cast<uint8>(v);
}


// Low 8 bits, as every channel result keeps.
inline uint32
Low8(int32 value)
{
	return static_cast<uint32>(value) & 0xFF;
}


// splitmix64: small, fast and well spread; the top 31 bits give the range 0
// to 2147483647.
inline int32
NextRandom(uint64& state)
{
	uint64 z = (state += 0x9E3779B97F4A7C15ULL);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
	z ^= z >> 31;
	return static_cast<int32>(z >> 33);
}


// c moved toward t by v / 2^24, rounded down.
inline int32
BlendToward(int32 c, int32 t, int64 v)
{
	return c + static_cast<int32>((static_cast<int64>(t - c) * v) >> 24);
}

}	// namespace


const char*
qv_brush_mode_label(int32 mode)
{
	static const char* const kLabels[QV_BRUSH_MODE_COUNT] = {"Color", "Erase",
		"Burn Sun", "Burn Darkness", "Burn Sun&Color", "Burn Darkness&Color",
		"RGB Cycle Up", "RGB Cycle Down", "Smear", "Blur"};
	return mode >= 0 && mode < QV_BRUSH_MODE_COUNT ? kLabels[mode] : nullptr;
}


QVBrushRenderer::QVBrushRenderer(QVMessage*)
	:
	fCineRotation(0.0f),
	fCineWidth(0.0f),
	fCineHeight(0.0f),
	fCineTime(0.0f)
{
}


QVBrushRenderer::~QVBrushRenderer()
{
}


void
QVBrushRenderer::Archive(QVMessage*)
{
}


void
QVBrushRenderer::Unarchive(QVMessage*)
{
}


void
QVBrushRenderer::GetBrushSize(uint32* width, uint32* height)
{
	if (width != nullptr)
		*width = 0;
	if (height != nullptr)
		*height = 0;
}


void
QVBrushRenderer::DrawBrush(QVBitmap*, QVPoint<int32>, QVRect<int32>*)
{
}


QVPencilBrushRenderer::QVPencilBrushRenderer(QVMessage* archive)
	:
	QVBrushRenderer(archive),
	fStamp(kStampStride * kStampStride, 0),
	fDistanceMap(kStampStride * kStampStride, 255),
	fAntiAliasing(true),
	fRed(255),
	fGreen(0),
	fBlue(0),
	fAlpha(255),
	fSize(16.0),
	fSpareColor(0),
	fStampStride(kStampStride),
	fRatio(1.0),
	fRotation(0.0),
	fHardness(1.0),
	fMode(QV_BRUSH_COLOR),
	fShape(QV_BRUSH_SOFT),
	fLast(0, 0),
	fSpacing(1.0),
	fContinuous(true),
	fGranulation(0),
	fPressure(255),
	fRandomCenter(0),
	fTextureWidth(0),
	fTextureHeight(0),
	fRandomState(0x2545F4914F6CDD1DULL),
	fWeakFor(-1),
	fWeakLifted(false),
	fTipExtent(0),
	fWeakExtent(0)
{
	std::call_once(sDistBuilt, [] {
		for (int i = 0; i < 64; i++) {
			for (int j = 0; j < 64; j++)
				sDist[i][j] = fsqrt(static_cast<double>(i * i + j * j));
		}
	});
	if (archive != nullptr)
		Unarchive(archive);
}


QVPencilBrushRenderer::QVPencilBrushRenderer(
	const QVPencilBrushRenderer& other)
	:
	QVPencilBrushRenderer()
{
	*this = other;
}


QVPencilBrushRenderer::~QVPencilBrushRenderer()
{
}


QVPencilBrushRenderer&
QVPencilBrushRenderer::operator=(const QVPencilBrushRenderer& other)
{
	if (&other != this) {
		QVBrushRenderer::operator=(other);
		_CopyFrom(other);
	}
	CreatePencil(fSize);
	return *this;
}


void
QVPencilBrushRenderer::_CopyFrom(const QVPencilBrushRenderer& other)
{
	fAntiAliasing = other.fAntiAliasing;
	fRed = other.fRed;
	fGreen = other.fGreen;
	fBlue = other.fBlue;
	fAlpha = other.fAlpha;
	fSize = other.fSize;
	fSpareColor = other.fSpareColor;
	fStampStride = other.fStampStride;
	fRatio = other.fRatio;
	fRotation = other.fRotation;
	fHardness = other.fHardness;
	fPressure = other.fPressure;
	fSpacing = other.fSpacing;
	fMode = other.fMode;
	fShape = other.fShape;
	fContinuous = other.fContinuous;
	fGranulation = other.fGranulation;
	fRandomCenter = other.fRandomCenter;
	fTexture = other.fTexture;
	fTextureWidth = other.fTextureWidth;
	fTextureHeight = other.fTextureHeight;
}


void
QVPencilBrushRenderer::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddDouble(kRatioKey, fRatio);
	archive->AddDouble(kRotationKey, fRotation);
	archive->AddDouble(kHardnessKey, fHardness);
	archive->AddDouble(kSpacingKey, fSpacing);
	archive->AddDouble(kSizeKey, fSize);
	archive->AddInt8(kGranulationKey, static_cast<int8>(fGranulation));
	archive->AddInt8(kPressureKey, static_cast<int8>(fPressure));
	archive->AddInt8(kRandomCenterKey, static_cast<int8>(fRandomCenter));
	archive->AddBool(kContinuousKey, fContinuous);
	archive->AddBool(kAntiAliasingKey, fAntiAliasing);
	archive->AddInt32(kRedKey, fRed);
	archive->AddInt32(kGreenKey, fGreen);
	archive->AddInt32(kBlueKey, fBlue);
	archive->AddInt32(kAlphaKey, fAlpha);
	archive->AddInt32(kColorKey, fSpareColor);
	archive->AddInt32(kModeKey, fMode);
	archive->AddInt32(kShapeKey, fShape);
	if (!fTexture.empty()) {
		archive->AddData(kTextureKey, kTextureType, fTexture.data(),
			static_cast<int32>(fTexture.size()));
		archive->AddInt32(kTextureWidthKey, fTextureWidth);
		archive->AddInt32(kTextureHeightKey, fTextureHeight);
	}
}


void
QVPencilBrushRenderer::Unarchive(QVMessage* archive)
{
	if (archive != nullptr) {
		archive->FindDouble(kRatioKey, &fRatio);
		archive->FindDouble(kRotationKey, &fRotation);
		archive->FindDouble(kHardnessKey, &fHardness);
		archive->FindDouble(kSpacingKey, &fSpacing);
		archive->FindDouble(kSizeKey, &fSize);
		int8 byte;
		if (archive->FindInt8(kGranulationKey, &byte))
			fGranulation = static_cast<uint8>(byte);
		if (archive->FindInt8(kPressureKey, &byte))
			fPressure = static_cast<uint8>(byte);
		if (archive->FindInt8(kRandomCenterKey, &byte))
			fRandomCenter = static_cast<uint8>(byte);
		archive->FindBool(kContinuousKey, &fContinuous);
		archive->FindBool(kAntiAliasingKey, &fAntiAliasing);
		archive->FindInt32(kRedKey, &fRed);
		archive->FindInt32(kGreenKey, &fGreen);
		archive->FindInt32(kBlueKey, &fBlue);
		archive->FindInt32(kAlphaKey, &fAlpha);
		archive->FindInt32(kColorKey, &fSpareColor);
		int32 value;
		if (archive->FindInt32(kModeKey, &value))
			fMode = static_cast<qv_brush_mode>(value);
		if (archive->FindInt32(kShapeKey, &value))
			fShape = static_cast<qv_brush_shape>(value);

		// The texture is taken only when the data holds exactly the
		// announced size: a shorter item would be read past its end, and a
		// zero size would divide by zero while stamping.
		SetTexture(nullptr, 0, 0);
		const void* data = nullptr;
		int32 size = 0;
		int32 width = 0;
		int32 height = 0;
		if (archive->FindData(kTextureKey, kTextureType, &data, &size)
			&& archive->FindInt32(kTextureWidthKey, &width)
			&& archive->FindInt32(kTextureHeightKey, &height)
			&& width > 0 && height > 0
			&& static_cast<int64>(width) * height == size) {
			SetTexture(static_cast<const unsigned char*>(data), width,
				height);
		}
	}
	CreatePencil(fSize);
}


void
QVPencilBrushRenderer::SetColor(qv_color color)
{
	fRed = color.R();
	fGreen = color.G();
	fBlue = color.B();
	fAlpha = color.A();
}


qv_color
QVPencilBrushRenderer::Color() const
{
	return qv_color(static_cast<uint8>(fRed), static_cast<uint8>(fGreen),
		static_cast<uint8>(fBlue), static_cast<uint8>(fAlpha));
}


void
QVPencilBrushRenderer::SetGranulation(double value)
{
	fGranulation = ToByte(value);
}


void
QVPencilBrushRenderer::SetPressure(double value)
{
	fPressure = ToByte(value);
}


void
QVPencilBrushRenderer::SetRandomizeCenter(double value)
{
	fRandomCenter = ToByte(value);
}


void
QVPencilBrushRenderer::SetTexture(const unsigned char* data, int32 width,
	int32 height)
{
	fTexture.clear();
	fTexture.shrink_to_fit();
	fTextureWidth = 0;
	fTextureHeight = 0;
	if (data == nullptr || width <= 0 || height <= 0)
		return;
	fTexture.assign(data, data + static_cast<size_t>(width) * height);
	fTextureWidth = width;
	fTextureHeight = height;
}


void
QVPencilBrushRenderer::Texture(unsigned char** data, int32* width,
	int32* height)
{
	if (data != nullptr)
		*data = fTexture.empty() ? nullptr : fTexture.data();
	if (width != nullptr)
		*width = fTextureWidth;
	if (height != nullptr)
		*height = fTextureHeight;
}


void
QVPencilBrushRenderer::GetBrushSize(uint32* width, uint32* height)
{
	uint32 size = static_cast<uint32>(fSize) + 2;
	if (width != nullptr)
		*width = size;
	if (height != nullptr)
		*height = size;
}


void
QVPencilBrushRenderer::SetRandomSeed(uint64 seed)
{
	fRandomState = seed;
}


int32
QVPencilBrushRenderer::_Random()
{
	return NextRandom(fRandomState);
}


double
QVPencilBrushRenderer::fsqrt(double x)
{
	// An estimate of 1 / sqrt(x) from the exponent bits, refined by four
	// Newton steps; x times it is the root.
	uint64 bits;
	memcpy(&bits, &x, sizeof(bits));
	uint32 high = static_cast<uint32>(bits >> 32);
	uint32 low = static_cast<uint32>(bits);
	uint64 estimate = static_cast<uint64>((0xBFCD4600u - high) >> 1) << 32
		| low;
	double y;
	memcpy(&y, &estimate, sizeof(y));
	for (int i = 0; i < 4; i++)
		y = y * (1.5 - 0.5 * x * y * y);
	return x * y;
}


void
QVPencilBrushRenderer::CreatePencil(double size)
{
	if (size > kMaxSize)
		size = kMaxSize;
	fSize = size;
	fWeakFor = -1;
	for (int32 y = 0; y < fTipExtent; y++) {
		const size_t row = static_cast<size_t>(y) * kStampStride;
		std::fill_n(fStamp.begin() + row, fTipExtent, 0);
		std::fill_n(fDistanceMap.begin() + row, fTipExtent, 255);
	}
	fTipExtent = 0;
	// A tip under one pixel is empty, so that stamping it changes nothing.
	if (!(size >= 1.0))
		return;
	fTipExtent = std::min<int32>(kStampStride,
		static_cast<int32>(ceil(size)));

	const double r = size * 0.5;
	const double c = floor(r);
	const double k = 1.0 / ((1.0 - fHardness) + 0.00001);
	const double cosine = cos(fRotation);
	const double sine = sin(fRotation);
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++) {
			const double dx = x - c;
			const double dy = y - c;
			double u, v;
			if (fRotation == 0.0) {
				u = dx / fRatio;
				v = dy;
			} else {
				u = (cosine * dx + sine * dy) / fRatio;
				v = sine * dx - cosine * dy;
			}
			const double d = fsqrt(u * u + v * v);
			const double q = d / r;
			const double edge = r - d;
			const double w = edge < 0.0 ? 0.0 : (edge < 1.0 ? edge : 1.0);
			const int32 at = y * kStampStride + x;
			if (q <= 1.0)
				fDistanceMap[at] = static_cast<uint8>(q * 255.0);
			if (w == 0.0)
				continue;
			double value = 0.0;
			switch (fShape) {
				case QV_BRUSH_SOFT:
					value = 255.0 * w * (1.0 - pow(q, k));
					break;
				case QV_BRUSH_RING:
				{
					const double t = fabs(8.0 * fHardness * cos(M_PI * q));
					value = t < 1.0 ? 255.0 * (1.0 - t) : 0.0;
					break;
				}
				case QV_BRUSH_SPHERE:
					value = 255.0 - 255.0 * w * (1.0 - pow(q, k));
					break;
				default:
					break;
			}
			// Truncated toward zero; the profiles stay within 0..255.
			value = std::min(std::max(value, 0.0), 255.0);
			fStamp[at] = static_cast<uint8>(value);
		}
	}
}


bool
QVPencilBrushRenderer::CheckSpacingAndRotate(QVPoint<int32> point)
{
	const int64 dx = std::min<int64>(
		std::llabs(static_cast<int64>(fLast.x) - point.x), 63);
	const int64 dy = std::min<int64>(
		std::llabs(static_cast<int64>(fLast.y) - point.y), 63);
	return sDist[dx][dy] >= fSpacing;
}


void
QVPencilBrushRenderer::DrawBrush(QVBitmap* bitmap, QVPoint<int32> point,
	QVRect<int32>* changed)
{
	if (bitmap == nullptr)
		return;
	const int32 h = (static_cast<int32>(fSize) + 1) / 2;
	auto square = [h](QVPoint<int32> p) {
		return QVRect<int32>(p.x - h, p.y - h, p.x + h, p.y + h);
	};

	if (fCineTime == 0.0f || (fRandomCenter == 0 && fSpacing == 0.0)) {
		// A stroke's first point, or no spacing at all: always stamped.
		DrawBrushReal(bitmap, point);
		if (changed != nullptr)
			*changed = square(point);
		fLast = point;
		return;
	}
	if (!CheckSpacingAndRotate(point))
		return;

	if (fRandomCenter > 0) {
		fLast = point;
		// Each offset lies within about ±rc / 2 pixels.
		const int64 rc = fRandomCenter;
		point.y += static_cast<int32>(
			(static_cast<int64>(_Random()) - 1073741823) * rc / 2147483647);
		point.x += static_cast<int32>(
			(static_cast<int64>(_Random()) - 1073741823) * rc / 2147483647);
		DrawBrushReal(bitmap, point);
		if (changed != nullptr)
			*changed = square(point);
		return;
	}
	if (fContinuous) {
		const QVPoint<int32> from = fLast;
		BresenhamLine(bitmap, from, point);
		if (changed != nullptr) {
			*changed = QVRect<int32>(std::min(from.x, point.x) - h,
				std::min(from.y, point.y) - h, std::max(from.x, point.x) + h,
				std::max(from.y, point.y) + h);
		}
		return;
	}
	DrawBrushReal(bitmap, point);
	if (changed != nullptr)
		*changed = square(point);
	fLast = point;
}


void
QVPencilBrushRenderer::BresenhamLine(QVBitmap* bitmap, QVPoint<int32> from,
	QVPoint<int32> to)
{
	const int32 ax = std::abs(to.x - from.x);
	const int32 ay = std::abs(to.y - from.y);
	const int32 sx = to.x - from.x > 0 ? 1 : -1;
	const int32 sy = to.y - from.y > 0 ? 1 : -1;
	// The walk runs along the major axis; y is major when it is longer.
	const bool yMajor = ay > ax;
	const int32 major = yMajor ? ay : ax;
	const int32 minor = yMajor ? ax : ay;
	int32 error = 2 * minor - major;
	QVPoint<int32> current = from;
	int32& majorCoord = yMajor ? current.y : current.x;
	int32& minorCoord = yMajor ? current.x : current.y;
	const int32 majorStep = yMajor ? sy : sx;
	const int32 minorStep = yMajor ? sx : sy;
	for (int32 i = 0; i < major; i++) {
		if (CheckSpacingAndRotate(current)) {
			DrawBrushReal(bitmap, current);
			fLast = current;
		}
		while (error >= 0) {
			minorCoord += minorStep;
			error -= 2 * major;
		}
		majorCoord += majorStep;
		error += 2 * minor;
	}
	if (CheckSpacingAndRotate(to)) {
		DrawBrushReal(bitmap, to);
		fLast = to;
	}
}


namespace {

// What a stamp needs to change its pixels.
struct SpanContext {
	const uint8* stamp;		// textured: coverage of the run's first pixel
	const uint8* distance;	// and the distance map at the same place
	const int32* strengths;	// without a texture: the tip's strengths by
							// cell, dithered already, with the lifts of
							// the colour burns in their top byte
	int32 strength;			// pressure × colour alpha
	const uint8* texture;	// texture row, or null
	int32 textureWidth;
	int32 textureColumn;	// texture column of the run's first pixel
	int32 red, green, blue, alpha;
	uint32 brushRgb;		// the colour without alpha, as a pixel
	uint64* random;
};


// Weak coverage, a strength up to kDitherLimit, is raised by one step now
// and then, so faint strokes still build up; burn darkness tries twice.
const int32 kDitherLimit = 1048574;

// The least random number r with r × f / 2147483647, rounded down, over
// 62, for the step f of v; 2^31, which no number reaches, when f is
// under 63.
inline uint32
DitherThreshold(int32 v)
{
	const int64 f = (v >> 8) & 0xFF;
	if (f < 63)
		return 0x80000000u;
	return static_cast<uint32>((63 * 2147483647LL + f - 1) / f);
}


inline int32
Dither(int32 v, int passes, uint64& random)
{
	for (int pass = passes; pass > 0 && v <= kDitherLimit; pass--) {
		const int64 f = (v >> 8) & 0xFF;
		// r × f / 2147483647, rounded down, over 62.
		if (static_cast<int64>(NextRandom(random)) * f >= 63 * 2147483647LL)
			v += 65536;
	}
	return v;
}


// Changes `count` pixels under a textured tip by one mode. The pixel rules
// work on the channels of 32-bit pixels (alpha on top); v is the stamp's
// strength at a pixel, up to 255³, and K its top byte.
template <int Mode>
void
TexturedSpan(uint32* pixels, int32 count, const SpanContext& c)
{
	// Locals, so the pixel stores cannot make the compiler read the
	// context again for every pixel.
	const uint8* const stamp = c.stamp;
	const uint8* const distance = c.distance;
	const int32 strength = c.strength;
	const uint8* const texture = c.texture;
	const int32 textureWidth = c.textureWidth;
	const int32 ca = c.alpha, cr = c.red, cg = c.green, cb = c.blue;
	const uint32 brushRgb = c.brushRgb;
	uint64 random = *c.random;
	int32 column = c.textureColumn;

	for (int32 i = 0; i < count; i++) {
		const int32 s = stamp[i];
		const int32 texel = texture[column];
		if (++column == textureWidth)
			column = 0;
		if (s == 0)
			continue;
		int32 v = (s * strength / 255) * texel;
		if (v <= kDitherLimit) {
			v = Dither(v, Mode == QV_BRUSH_BURN_DARKNESS ? 2 : 1, random);
			if (v <= 0)
				continue;
		}

		uint32 pixel = pixels[i];
		if ((pixel >> 24) == 0) {
			// A transparent pixel is blended from the brush colour, or
			// starts from nothing in the burn modes.
			pixel = Mode == QV_BRUSH_BURN_SUN || Mode == QV_BRUSH_BURN_DARKNESS
				? 0 : brushRgb;
		}
		int32 a = pixel >> 24;
		int32 r = (pixel >> 16) & 0xFF;
		int32 g = (pixel >> 8) & 0xFF;
		int32 b = pixel & 0xFF;
		const int32 K = v >> 16;
		switch (Mode) {
			case QV_BRUSH_COLOR:
				a = BlendToward(a, ca + 1, v);
				r = BlendToward(r, cr + 1, v);
				g = BlendToward(g, cg + 1, v);
				b = BlendToward(b, cb + 1, v);
				break;
			case QV_BRUSH_ERASE:
				a = std::max(a - K, 0);
				break;
			case QV_BRUSH_BURN_SUN:
				a = std::min(a + K, 255);
				r = std::min(r + K, 255);
				g = std::min(g + K, 255);
				b = std::min(b + K, 255);
				break;
			case QV_BRUSH_BURN_DARKNESS:
				a = std::min(a + K, 255);
				r = std::max(r - K, 0);
				g = std::max(g - K, 0);
				b = std::max(b - K, 0);
				break;
			case QV_BRUSH_BURN_SUN_COLOR:
			{
				const int32 lift = 255 - distance[i];
				a = BlendToward(a, std::min(ca + lift, 255), v);
				r = BlendToward(r, std::min(cr + lift, 255), v);
				g = BlendToward(g, std::min(cg + lift, 255), v);
				b = BlendToward(b, std::min(cb + lift, 255), v);
				break;
			}
			case QV_BRUSH_BURN_DARKNESS_COLOR:
			{
				const int32 lift = 255 - distance[i];
				a = BlendToward(a, std::min(ca + lift, 255), v);
				r = BlendToward(r, std::max(cr - lift, 0), v);
				g = BlendToward(g, std::max(cg - lift, 0), v);
				b = BlendToward(b, std::max(cb - lift, 0), v);
				break;
			}
			case QV_BRUSH_RGB_CYCLE_UP:
				// Up the cycle subtracts, down adds, modulo 256.
				r -= K;
				g -= K;
				b -= K;
				break;
			case QV_BRUSH_RGB_CYCLE_DOWN:
				r += K;
				g += K;
				b += K;
				break;
		}
		pixels[i] = Low8(a) << 24 | Low8(r) << 16 | Low8(g) << 8 | Low8(b);
	}
	*c.random = random;
}


// 32-bit lanes: eight, one AVX2 register, and four, one SSE2 register;
// with the unsigned lanes of each.
typedef int32 Lanes8 __attribute__((vector_size(32)));
typedef uint32 UnsignedLanes8 __attribute__((vector_size(32)));
typedef int32 Lanes4 __attribute__((vector_size(16)));
typedef uint32 UnsignedLanes4 __attribute__((vector_size(16)));

template <class Lanes>
struct UnsignedOf;

template <>
struct UnsignedOf<Lanes8> {
	typedef UnsignedLanes8 Type;
};

template <>
struct UnsignedOf<Lanes4> {
	typedef UnsignedLanes4 Type;
};


// Pixels under one tip row without a texture: `count` pixels from
// `pixels`, whose strengths start at `cell` in the tip's table.
struct StampPiece {
	uint32* pixels;
	int32 cell;
	int32 count;
};


// The values of a stamp that every group shares.
template <class Lanes>
struct GroupValues {
	Lanes fresh;		// what a transparent pixel starts from
	Lanes target[4];	// colour mode: the colour + 1, alpha first
	Lanes color[4];		// the colour, alpha first
};


// One group of pixels, as many as Lanes has, by a mode, from their
// strengths (and lifts), with the same results as TexturedSpan's rules,
// pixel for pixel. A place whose lane of `keep` is 0, or whose strength is
// not above 0, stays as it is.
// Wide is for a colour with a channel outside 0 to 255 (an archive can hold
// one): its blends take a second multiply and wrap their channels.
template <int Mode, bool Wide, class Lanes>
inline __attribute__((always_inline)) void
StampGroup(uint32* pixels, const int32* strengths, const Lanes& keep,
	const GroupValues<Lanes>& values)
{
	typedef typename UnsignedOf<Lanes>::Type UnsignedLanes;
	const bool lifted = Mode == QV_BRUSH_BURN_SUN_COLOR
		|| Mode == QV_BRUSH_BURN_DARKNESS_COLOR;
	const Lanes zero = {};
	const Lanes full = zero + 255;
	Lanes v;
	memcpy(&v, strengths, sizeof(v));
	const Lanes lift = (Lanes)((UnsignedLanes)v >> 24);
	if (lifted)
		v = v & 0xFFFFFF;
	const Lanes changes = (v > 0) & keep;

	Lanes original;
	memcpy(&original, pixels, sizeof(original));
	// Alpha 0, whatever the sign the shift spreads.
	const Lanes p = (original >> 24) == 0 ? values.fresh : original;
	Lanes ch[4] = { (Lanes)((UnsignedLanes)p >> 24), (p >> 16) & 255,
		(p >> 8) & 255, p & 255 };
	const Lanes K = v >> 16;
	switch (Mode) {
		case QV_BRUSH_COLOR:
		case QV_BRUSH_BURN_SUN_COLOR:
		case QV_BRUSH_BURN_DARKNESS_COLOR:
		{
			Lanes target[4];
			if (Mode == QV_BRUSH_COLOR) {
				for (int k = 0; k < 4; k++)
					target[k] = values.target[k];
			} else {
				const Lanes alpha = values.color[0] + lift;
				target[0] = alpha < full ? alpha : full;
				for (int k = 1; k < 4; k++) {
					if (Mode == QV_BRUSH_BURN_SUN_COLOR) {
						const Lanes raised = values.color[k] + lift;
						target[k] = raised < full ? raised : full;
					} else {
						const Lanes lowered = values.color[k] - lift;
						target[k] = lowered > zero ? lowered : zero;
					}
				}
			}
			if (Wide) {
				// With v = 256 vh + vl the product splits into
				// (t - c) × vh, which fits, and (t - c) × vl, whose floor
				// by 256 joins it exactly before the last shift.
				const Lanes vh = v >> 8;
				const Lanes vl = v & 255;
				for (int k = 0; k < 4; k++) {
					const Lanes d = target[k] - ch[k];
					ch[k] = (ch[k] + ((d * vh + ((d * vl) >> 8)) >> 16)) & 255;
				}
				break;
			}
			const Lanes half = v >> 1;
			const Lanes odd = zero - (v & 1);
			for (int k = 0; k < 4; k++)
				qv_brush::BlendStep(ch[k], target[k], half, odd);
			break;
		}
		case QV_BRUSH_ERASE:
			ch[0] = ch[0] - K;
			ch[0] = ch[0] > zero ? ch[0] : zero;
			break;
		case QV_BRUSH_BURN_SUN:
			for (int k = 0; k < 4; k++) {
				ch[k] = ch[k] + K;
				ch[k] = ch[k] < full ? ch[k] : full;
			}
			break;
		case QV_BRUSH_BURN_DARKNESS:
			ch[0] = ch[0] + K;
			ch[0] = ch[0] < full ? ch[0] : full;
			for (int k = 1; k < 4; k++) {
				ch[k] = ch[k] - K;
				ch[k] = ch[k] > zero ? ch[k] : zero;
			}
			break;
		case QV_BRUSH_RGB_CYCLE_UP:
			for (int k = 1; k < 4; k++)
				ch[k] = ch[k] - K;
			break;
		case QV_BRUSH_RGB_CYCLE_DOWN:
			for (int k = 1; k < 4; k++)
				ch[k] = ch[k] + K;
			break;
	}
	// Only the cycles leave the channels outside 0 to 255 here; every other
	// mode clamps them, or blends between two values inside.
	if (Mode == QV_BRUSH_RGB_CYCLE_UP || Mode == QV_BRUSH_RGB_CYCLE_DOWN) {
		for (int k = 1; k < 4; k++)
			ch[k] = ch[k] & 255;
	}
	const Lanes out = ch[0] << 24 | ch[1] << 16 | ch[2] << 8 | ch[3];
	const Lanes result = changes != 0 ? out : original;
	memcpy(pixels, &result, sizeof(result));
}


// Every piece of a stamp in groups of as many pixels as Lanes has. A
// piece's last few pixels go through one more group: its last ones with
// the places done already kept, or, in a shorter piece, a copy whose other
// places do not change.
template <int Mode, bool Wide, class Lanes>
inline __attribute__((always_inline)) void
StampPiecesBody(const StampPiece* pieces, int32 pieceCount,
	const SpanContext& c)
{
	const int32 kGroup = sizeof(Lanes) / sizeof(int32);
	const Lanes zero = {};
	const bool burn = Mode == QV_BRUSH_BURN_SUN
		|| Mode == QV_BRUSH_BURN_DARKNESS;
	GroupValues<Lanes> values;
	values.fresh = zero + static_cast<int32>(burn ? 0 : c.brushRgb);
	const int32 color[4] = { c.alpha, c.red, c.green, c.blue };
	for (int k = 0; k < 4; k++) {
		values.color[k] = zero + color[k];
		values.target[k] = values.color[k] + 1;
	}
	const Lanes all = zero - 1;
	Lanes lane;
	for (int32 k = 0; k < kGroup; k++)
		lane[k] = k;

	for (int32 n = 0; n < pieceCount; n++) {
		uint32* const pixels = pieces[n].pixels;
		const int32* const strengths = c.strengths + pieces[n].cell;
		const int32 count = pieces[n].count;
		if (count >= kGroup) {
			int32 i = 0;
			for (; i + kGroup <= count; i += kGroup) {
				StampGroup<Mode, Wide, Lanes>(pixels + i, strengths + i, all,
					values);
			}
			if (i < count) {
				const int32 last = count - kGroup;
				const Lanes keep = lane >= (zero + (i - last));
				StampGroup<Mode, Wide, Lanes>(pixels + last, strengths + last,
					keep, values);
			}
			continue;
		}
		uint32 tail[kGroup] = {};
		int32 tailStrengths[kGroup] = {};
		memcpy(tail, pixels, count * sizeof(uint32));
		memcpy(tailStrengths, strengths, count * sizeof(int32));
		StampGroup<Mode, Wide, Lanes>(tail, tailStrengths, all, values);
		memcpy(pixels, tail, count * sizeof(uint32));
	}
}


typedef void (*PieceFunction)(const StampPiece*, int32, const SpanContext&);

template <int Mode, bool Wide>
void
StampPieces(const StampPiece* pieces, int32 count, const SpanContext& c)
{
	StampPiecesBody<Mode, Wide, Lanes4>(pieces, count, c);
}


#if defined(__x86_64__) || defined(__i386__)
// The same for processors with AVX2, chosen when first needed.
template <int Mode, bool Wide>
__attribute__((target("avx2"))) void
StampPiecesAvx2(const StampPiece* pieces, int32 count, const SpanContext& c)
{
	StampPiecesBody<Mode, Wide, Lanes8>(pieces, count, c);
}
#endif


template <int Mode, bool Wide = false>
PieceFunction
PiecesFor()
{
#if defined(__x86_64__) || defined(__i386__)
	static const bool avx2 = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx2") != 0;
	}();
	if (avx2)
		return StampPiecesAvx2<Mode, Wide>;
#endif
	return StampPieces<Mode, Wide>;
}


typedef void (*SpanFunction)(uint32*, int32, const SpanContext&);

// The run function under a textured tip, and below the piece function
// without one, of a mode that changes pixels; null for the others (smear,
// blur and unknown values change nothing).
SpanFunction
TexturedSpanFor(int mode)
{
	switch (mode) {
		case QV_BRUSH_COLOR: return TexturedSpan<QV_BRUSH_COLOR>;
		case QV_BRUSH_ERASE: return TexturedSpan<QV_BRUSH_ERASE>;
		case QV_BRUSH_BURN_SUN: return TexturedSpan<QV_BRUSH_BURN_SUN>;
		case QV_BRUSH_BURN_DARKNESS:
			return TexturedSpan<QV_BRUSH_BURN_DARKNESS>;
		case QV_BRUSH_BURN_SUN_COLOR:
			return TexturedSpan<QV_BRUSH_BURN_SUN_COLOR>;
		case QV_BRUSH_BURN_DARKNESS_COLOR:
			return TexturedSpan<QV_BRUSH_BURN_DARKNESS_COLOR>;
		case QV_BRUSH_RGB_CYCLE_UP:
			return TexturedSpan<QV_BRUSH_RGB_CYCLE_UP>;
		case QV_BRUSH_RGB_CYCLE_DOWN:
			return TexturedSpan<QV_BRUSH_RGB_CYCLE_DOWN>;
		default:
			return nullptr;
	}
}


PieceFunction
PiecesForMode(int mode, bool wide)
{
	switch (mode) {
		case QV_BRUSH_COLOR:
			return wide ? PiecesFor<QV_BRUSH_COLOR, true>()
				: PiecesFor<QV_BRUSH_COLOR>();
		case QV_BRUSH_ERASE: return PiecesFor<QV_BRUSH_ERASE>();
		case QV_BRUSH_BURN_SUN: return PiecesFor<QV_BRUSH_BURN_SUN>();
		case QV_BRUSH_BURN_DARKNESS:
			return PiecesFor<QV_BRUSH_BURN_DARKNESS>();
		case QV_BRUSH_BURN_SUN_COLOR:
			return wide ? PiecesFor<QV_BRUSH_BURN_SUN_COLOR, true>()
				: PiecesFor<QV_BRUSH_BURN_SUN_COLOR>();
		case QV_BRUSH_BURN_DARKNESS_COLOR:
			return wide ? PiecesFor<QV_BRUSH_BURN_DARKNESS_COLOR, true>()
				: PiecesFor<QV_BRUSH_BURN_DARKNESS_COLOR>();
		case QV_BRUSH_RGB_CYCLE_UP:
			return PiecesFor<QV_BRUSH_RGB_CYCLE_UP>();
		case QV_BRUSH_RGB_CYCLE_DOWN:
			return PiecesFor<QV_BRUSH_RGB_CYCLE_DOWN>();
		default:
			return nullptr;
	}
}


// Places from..to of a run of `count` from `first`, widened inside the run
// to whole groups of eight where it has room: right first, then left. The
// last few places are then not stamped through a copy, nor by a group
// overlapping the one before, whose pixels it would read back just after
// they were stored. The places added lie outside the tip's coverage, have
// no strength and stay.
inline void
WidenToGroups(int32 first, int32 count, int32& from, int32& to)
{
	const int32 missing = (8 - (to - from + 1) % 8) % 8;
	const int32 right = std::min(missing, first + count - 1 - to);
	to += right;
	from = std::max(first, from - (missing - right));
}


// x mod m, 0 to m - 1, for m > 0.
int32
Wrap(int64 x, int32 m)
{
	const int64 r = x % m;
	return static_cast<int32>(r < 0 ? r + m : r);
}

}	// namespace


void
QVPencilBrushRenderer::DrawBrushReal(QVBitmap* bitmap, QVPoint<int32> point)
{
	if (bitmap == nullptr)
		return;
	const int32 n = static_cast<int32>(fSize);
	const int32 left = point.x - n / 2;
	const int32 top = point.y - n / 2;
	bitmap->AddFrame(QVRect<int32>(left, top, left + n + 1, top + n + 1));
	const bool textured = !fTexture.empty() && fTextureWidth > 0
		&& fTextureHeight > 0;
	if (fMode == QV_BRUSH_SMEAR || fMode == QV_BRUSH_BLUR) {
		_StampNeighbours(bitmap, point);
		return;
	}
	const SpanFunction span = textured ? TexturedSpanFor(fMode) : nullptr;
	auto inByte = [](int32 value) { return value >= 0 && value <= 255; };
	const bool wide = !inByte(fRed) || !inByte(fGreen) || !inByte(fBlue)
		|| !inByte(fAlpha);
	const PieceFunction stampPieces = textured ? nullptr
		: PiecesForMode(fMode, wide);
	if (span == nullptr && stampPieces == nullptr)
		return;

	SpanContext context;
	context.strength = static_cast<int32>(fPressure) * (fAlpha & 0xFF);
	context.texture = nullptr;
	context.textureWidth = fTextureWidth;
	context.red = fRed;
	context.green = fGreen;
	context.blue = fBlue;
	context.alpha = fAlpha;
	context.brushRgb = Low8(fRed) << 16 | Low8(fGreen) << 8 | Low8(fBlue);
	context.random = &fRandomState;
	context.strengths = nullptr;
	if (!textured) {
		const bool lifted = fMode == QV_BRUSH_BURN_SUN_COLOR
			|| fMode == QV_BRUSH_BURN_DARKNESS_COLOR;
		if (fWeakFor != context.strength || fWeakLifted != lifted)
			_FindWeakPlaces(context.strength, lifted);
		context.strengths = fStrengths.data();
	}
	const int passes = fMode == QV_BRUSH_BURN_DARKNESS ? 2 : 1;
	// The texture's columns count from the left edge of the bitmap's frame.
	const int64 textureLeft = static_cast<int64>(left) - bitmap->Frame().left
		+ 134217727;

	const int32 width = n + 1;
	// A bitmap of 32-bit blocks whose frame may grow is changed in its
	// blocks directly, fetching each block once per stamp; that is what
	// reading and writing back each row does, without a look-up and a lock
	// per row. Other bitmaps go through their rows.
	const bool direct = bitmap->ColorSpace() == QV_RGBA_COLOR_SPACE
		&& bitmap->BytesPerPixel() == 4 && !bitmap->IsFrameLocked();
	const QVPoint<int32> offset = bitmap->Offset();
	const int32 localLeft = left - offset.x;
	const int32 firstBlock = localLeft >> kQVBlockShift;
	const int32 lastBlock = (localLeft + n) >> kQVBlockShift;
	// A row covers at most three blocks: where its columns fall in them is
	// the same for every row.
	struct Segment {
		int32 done;		// the columns of the stamp before it
		int32 count;
		int32 column;	// its first column in the block
	};
	Segment segments[3];
	const int32 blockCount = lastBlock - firstBlock + 1;
	for (int32 k = 0, done = 0; k < blockCount; k++) {
		const int32 bx = firstBlock + k;
		const int32 start = std::max(localLeft, bx * kQVBlockSize);
		const int32 end = std::min(localLeft + n,
			bx * kQVBlockSize + kQVBlockSize - 1);
		segments[k].done = done;
		segments[k].count = end - start + 1;
		segments[k].column = start & (kQVBlockSize - 1);
		done += segments[k].count;
	}
	uint8* blocks[3] = { nullptr, nullptr, nullptr };
	const size_t bytesPerBlockRow = direct ? bitmap->BytesPerBlockRow() : 0;

	if (direct && !textured) {
		// The covered pieces of the rows in the blocks are gathered, then
		// the weak places dithered in the order of the rows and all pieces
		// stamped in one call.
		StampPiece pieces[3 * kStampStride];
		int32 pieceCount = 0;
		std::vector<std::pair<const uint16*, const uint16*> > skipped;
		for (int32 j = 0; j < width;) {
			const int32 localY = top + j - offset.y;
			for (int32 k = 0; k < blockCount; k++) {
				blocks[k] = static_cast<uint8*>(bitmap->Get(firstBlock + k,
					localY >> kQVBlockShift, true));
			}
			// The rows in this row of blocks.
			const int32 rowEnd = std::min(width,
				j + kQVBlockSize - (localY & (kQVBlockSize - 1)));
			size_t rowOffset = static_cast<size_t>(localY & (kQVBlockSize - 1))
				* bytesPerBlockRow;
			for (; j < rowEnd; j++, rowOffset += bytesPerBlockRow) {
				const int32 covered = fCoveredFirst[j];
				const int32 coveredLast = fCoveredLast[j];
				for (int32 k = 0; k < blockCount; k++) {
					const Segment& segment = segments[k];
					int32 from = std::max(segment.done, covered);
					int32 to = std::min(segment.done + segment.count - 1,
						coveredLast);
					if (from > to)
						continue;
					if (blocks[k] == nullptr) {
						// Its weak places take no random numbers.
						const uint16* const weak = fWeak.data() + fWeakStart[j];
						const uint16* const weakEnd = fWeak.data()
							+ fWeakStart[j + 1];
						const uint16* const first = std::lower_bound(weak,
							weakEnd, j * kStampStride + segment.done);
						skipped.emplace_back(first, std::lower_bound(first,
							weakEnd, j * kStampStride + segment.done
								+ segment.count));
						continue;
					}
					WidenToGroups(segment.done, segment.count, from, to);
					StampPiece& piece = pieces[pieceCount++];
					piece.pixels = reinterpret_cast<uint32*>(blocks[k]
						+ rowOffset) + segment.column + (from - segment.done);
					piece.cell = j * kStampStride + from;
					piece.count = to - from + 1;
				}
			}
		}
		// The weak places of all rows in order, left to right, but for
		// those skipped.
		const uint16* weak = fWeak.data() + fWeakStart[0];
		for (const auto& skip : skipped) {
			_DitherWeak(weak, skip.first, passes);
			weak = skip.second;
		}
		_DitherWeak(weak, fWeak.data() + fWeakStart[width], passes);
		stampPieces(pieces, pieceCount, context);
		return;
	}

	int32 blockRow = 0;
	bool haveBlocks = false;
	fRow.resize(static_cast<size_t>(width));
	for (int32 j = 0; j < width; j++) {
		const int32 y = top + j;
		context.stamp = fStamp.data() + j * kStampStride;
		context.distance = fDistanceMap.data() + j * kStampStride;
		if (textured) {
			context.texture = fTexture.data()
				+ static_cast<size_t>(Wrap(static_cast<int64>(y) + 134217727,
					fTextureHeight)) * fTextureWidth;
			context.textureColumn = Wrap(textureLeft, fTextureWidth);
		}
		if (!direct) {
			bitmap->GetLineAt(y, left, left + n, false, fRow.data());
			if (textured) {
				span(fRow.data(), width, context);
			} else {
				_DitherWeak(fWeak.data() + fWeakStart[j],
					fWeak.data() + fWeakStart[j + 1], passes);
				// Only the covered places can change.
				int32 from = fCoveredFirst[j];
				int32 to = fCoveredLast[j];
				if (from <= to) {
					WidenToGroups(0, width, from, to);
					const StampPiece piece = { fRow.data() + from,
						j * kStampStride + from, to - from + 1 };
					stampPieces(&piece, 1, context);
				}
			}
			bitmap->SetLineAt(fRow.data(), y, left, left + n);
			continue;
		}

		// A textured stamp on the blocks.
		const int32 localY = y - offset.y;
		const int32 by = localY >> kQVBlockShift;
		if (!haveBlocks || by != blockRow) {
			for (int32 k = 0; k < blockCount; k++) {
				blocks[k] = static_cast<uint8*>(bitmap->Get(firstBlock + k, by,
					true));
			}
			blockRow = by;
			haveBlocks = true;
		}
		const size_t rowOffset = static_cast<size_t>(localY & (kQVBlockSize - 1))
			* bytesPerBlockRow;
		for (int32 k = 0; k < blockCount; k++) {
			if (blocks[k] == nullptr)
				continue;
			const Segment& segment = segments[k];
			SpanContext part = context;
			part.stamp += segment.done;
			part.distance += segment.done;
			part.textureColumn = Wrap(
				static_cast<int64>(context.textureColumn) + segment.done,
				fTextureWidth);
			span(reinterpret_cast<uint32*>(blocks[k] + rowOffset)
				+ segment.column, segment.count, part);
		}
	}
}


// Smear drags the colour along the stroke: each pixel under the tip moves
// toward the pixel one step back along the stroke, where the tip stood
// before (three quarters of the tip's strength, so that what is dragged
// fades within a few tip widths). Blur moves each pixel toward the mean of
// it and its eight neighbours, weighted by their opacity. Both read a copy
// of the pixels around the tip taken before the stamp; the first stamp of
// a stroke has no step back and leaves a smear unchanged.
void
QVPencilBrushRenderer::_StampNeighbours(QVBitmap* bitmap, QVPoint<int32> point)
{
	const int32 n = static_cast<int32>(fSize);
	const int32 left = point.x - n / 2;
	const int32 top = point.y - n / 2;
	const int32 width = n + 1;
	const bool smear = fMode == QV_BRUSH_SMEAR;
	int32 dx = 0;
	int32 dy = 0;
	if (smear) {
		if (fCineTime == 0.0f)
			return;
		// Spaced stamps step further; the copy reaches one tip back.
		dx = std::clamp(point.x - fLast.x, -width, width);
		dy = std::clamp(point.y - fLast.y, -width, width);
		if (dx == 0 && dy == 0)
			return;
	}
	const int32 reach = smear ? std::max(std::abs(dx), std::abs(dy)) : 1;
	const int32 side = width + 2 * reach;
	std::vector<uint32> around(static_cast<size_t>(side) * side);
	for (int32 j = 0; j < side; j++) {
		bitmap->GetLineAt(top - reach + j, left - reach, left - reach + side - 1,
			false, around.data() + static_cast<size_t>(j) * side);
	}
	auto at = [&](int32 i, int32 j) {
		return around[static_cast<size_t>(j + reach) * side + i + reach];
	};
	const int64 strength = static_cast<int64>(fPressure) * (fAlpha & 0xFF);
	fRow.resize(static_cast<size_t>(width));
	for (int32 j = 0; j < width; j++) {
		bool changed = false;
		for (int32 i = 0; i < width; i++) {
			const uint32 pixel = at(i, j);
			fRow[i] = pixel;
			int64 v = fStamp[j * kStampStride + i] * strength;
			if (smear)
				v = v * 3 / 4;
			if (v <= 0)
				continue;
			int32 ta = 0;
			int32 tr = 0;
			int32 tg = 0;
			int32 tb = 0;
			if (smear) {
				const uint32 from = at(i - dx, j - dy);
				ta = from >> 24;
				// A transparent source brings its transparency, not its
				// colour.
				const uint32 colour = ta == 0 ? pixel : from;
				tr = (colour >> 16) & 0xFF;
				tg = (colour >> 8) & 0xFF;
				tb = colour & 0xFF;
			} else {
				int32 sa = 0;
				int32 sr = 0;
				int32 sg = 0;
				int32 sb = 0;
				for (int32 y = -1; y <= 1; y++) {
					for (int32 x = -1; x <= 1; x++) {
						const uint32 each = at(i + x, j + y);
						const int32 a = each >> 24;
						sa += a;
						sr += ((each >> 16) & 0xFF) * a;
						sg += ((each >> 8) & 0xFF) * a;
						sb += (each & 0xFF) * a;
					}
				}
				if (sa == 0)
					continue;
				ta = (sa + 4) / 9;
				tr = (sr + sa / 2) / sa;
				tg = (sg + sa / 2) / sa;
				tb = (sb + sa / 2) / sa;
			}
			const int32 a = pixel >> 24;
			const int32 r = (pixel >> 16) & 0xFF;
			const int32 g = (pixel >> 8) & 0xFF;
			const int32 b = pixel & 0xFF;
			// A transparent pixel takes the colour it is moved toward.
			const bool clear = a == 0;
			fRow[i] = Low8(BlendToward(a, ta, v)) << 24
				| Low8(clear ? tr : BlendToward(r, tr, v)) << 16
				| Low8(clear ? tg : BlendToward(g, tg, v)) << 8
				| Low8(clear ? tb : BlendToward(b, tb, v));
			changed = changed || fRow[i] != pixel;
		}
		if (changed) {
			bitmap->AddFrame(QVRect<int32>(left, top + j, left + n, top + j));
			bitmap->SetLineAt(fRow.data(), top + j, left, left + n);
		}
	}
}


// The strengths of the weak places [weak, end), dithered afresh from the
// tip. Each stamp rewrites the weak places it reaches before it reads
// them, so the draws of earlier stamps left in the table are never read.
void
QVPencilBrushRenderer::_DitherWeak(const uint16* weak, const uint16* end,
	int passes)
{
	int32* const strengths = fStrengths.data();
	const uint8* const stamp = fStamp.data();
	const int32 strength = fWeakFor;
	uint64 random = fRandomState;
	if (passes == 1) {
		// A weak place is at most kDitherLimit, so it takes one number.
		const size_t first = static_cast<size_t>(weak - fWeak.data());
		const int32* const base = fWeakBase.data() + first;
		const uint32* const threshold = fWeakThreshold.data() + first;
		const size_t count = static_cast<size_t>(end - weak);
		for (size_t k = 0; k < count; k++) {
			const uint32 r = static_cast<uint32>(NextRandom(random));
			strengths[weak[k]] = base[k] + (r >= threshold[k] ? 65536 : 0);
		}
	} else {
		// Burn darkness, whose table holds no lifts.
		for (; weak != end; weak++)
			strengths[*weak] = Dither(stamp[*weak] * strength, passes, random);
	}
	fRandomState = random;
}


void
QVPencilBrushRenderer::_FindWeakPlaces(int32 strength, bool lifted)
{
	fWeak.clear();
	fWeakBase.clear();
	fWeakThreshold.clear();
	// Stamping reads one row past the tip; the rows are allocated as tips
	// need them (new ones empty), not all at once for the largest tip.
	const size_t cells = static_cast<size_t>(std::min<int32>(kStampStride,
		fTipExtent + 1)) * kStampStride;
	if (fStrengths.size() < cells)
		fStrengths.resize(cells, 0);
	// An empty tip has strength and lift 0: only the corner the last tip
	// or this one covers changes.
	const int32 extent = std::max(fTipExtent, fWeakExtent);
	for (int32 j = 0; j < extent; j++) {
		const size_t row = static_cast<size_t>(j) * kStampStride;
		for (int32 i = 0; i < extent; i++) {
			const int32 lift = lifted ? 255 - fDistanceMap[row + i] : 0;
			fStrengths[row + i] = static_cast<int32>(
				static_cast<uint32>(lift) << 24
				| static_cast<uint32>(fStamp[row + i] * strength));
		}
	}
	fWeakExtent = fTipExtent;
	fWeakStart.assign(kStampStride + 1, 0);
	fCoveredFirst.assign(kStampStride, 0);
	fCoveredLast.assign(kStampStride, -1);
	for (int32 j = 0; j < kStampStride; j++) {
		fWeakStart[j] = static_cast<int32>(fWeak.size());
		const uint8* stamp = fStamp.data() + j * kStampStride;
		bool any = false;
		for (int32 i = 0; i < fTipExtent; i++) {
			if (stamp[i] == 0)
				continue;
			if (!any)
				fCoveredFirst[j] = static_cast<int16>(i);
			any = true;
			fCoveredLast[j] = static_cast<int16>(i);
			const int32 v = stamp[i] * strength;
			if (v <= kDitherLimit) {
				fWeak.push_back(static_cast<uint16>(j * kStampStride + i));
				fWeakBase.push_back(fStrengths[j * kStampStride + i]);
				fWeakThreshold.push_back(DitherThreshold(v));
			}
		}
	}
	fWeakStart[kStampStride] = static_cast<int32>(fWeak.size());
	fWeakFor = strength;
	fWeakLifted = lifted;
}
