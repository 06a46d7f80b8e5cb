// The gradient renderer: per-pixel coefficients of the nine shapes, the
// whole-raster drawing loop and the bilinear enlargement helper.
#include "QVGradientBuffer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "QVGradient.h"
#include "QVRaster.h"

// A pixel's offset from the start point is turned into a coefficient, nominally 0 to 1, which then
// picks a colour from the gradient's list. CalcDistance derives the distance and unit direction
// from the start and end points, and the coefficient functions rely on both being current. Single
// pixels go through render_pixel, which blends buffered samples; rows and whole rasters go through
// _RenderRow, which steps the position along and reads ready pixels from a table. The coefficient
// functions take the offset from fPx and fPy rather than as arguments, and rendering also updates
// cached angles and a cached row, so concurrent calls on one object would mix their results.
double QVGradientBuffer::sSin[QVGradientBuffer::kTableSize];
double QVGradientBuffer::sCos[QVGradientBuffer::kTableSize];

namespace {

// Angle of a vector with its x component as atan2's first argument, 0..2π.
inline double
VectorAngle(double x, double y)
{
	// Swapping the arguments measures the angle from the y axis: (0, 1) gives π and (1, 0) gives
	// 3π/2. Callers subtract two such angles, so the direction and the pixel must both use this
	// convention.
	return atan2(x, y) + M_PI;
}

}	// namespace


QVGradientBuffer::QVGradientBuffer(QVRect<int32> frame, const char* name,
	bool allocate)
	:
	QVGradientContainer(name, nullptr)
{
	_Init(frame, nullptr, 0.0, 0.0, allocate);
}


QVGradientBuffer::QVGradientBuffer(QVRect<int32> frame, const char* name,
	double shiftX, double shiftY, bool allocate)
	:
	QVGradientContainer(name, nullptr)
{
	_Init(frame, nullptr, shiftX, shiftY, allocate);
}


QVGradientBuffer::QVGradientBuffer(QVRect<int32> frame, const char* name,
	QVGradient* list, bool allocate)
	:
	QVGradientContainer(name, list)
{
	_Init(frame, list, 0.0, 0.0, allocate);
}


QVGradientBuffer::QVGradientBuffer(QVRect<int32> frame, const char* name,
	QVGradient* list, double shiftX, double shiftY, bool allocate)
	:
	QVGradientContainer(name, list)
{
	_Init(frame, list, shiftX, shiftY, allocate);
}


// Deletes both rasters and the fallback list made by _Init. A list supplied by the caller is not
// held in fOwnList and is not deleted here.
QVGradientBuffer::~QVGradientBuffer()
{
	delete fBuffer;
	delete fHalfBuffer;
	delete fOwnList;
}


void
QVGradientBuffer::_Init(QVRect<int32> frame, QVGradient* list, double shiftX,
	double shiftY, bool allocate)
{
	fOwnList = nullptr;
	// Without a caller's list a default one is created, so that rendering has colours to read.
	if (list == nullptr) {
		fOwnList = new QVGradient();
		fOwnList->create_default_gradient();
		fList = fOwnList;
	}
	fPx = fPy = 0.0;
	fDistance = 0.0;
	fUx = fUy = 0.0;
	fBuffer = nullptr;
	fHalfBuffer = nullptr;
	fHalfResolution = false;
	fShiftX = shiftX;
	fShiftY = shiftY;
	fAnglesUx = fAnglesUy = 0.0;
	// The flag forces the first angle computation; comparing directions alone would take the
	// initial (0, 0) for an already cached direction.
	fAnglesValid = false;
	fSquareIndex = fWaveIndex = 0;
	fDirectionAngle = 0.0;

	int32 width = frame.right - frame.left;
	int32 height = frame.bottom - frame.top;
	fBounds = QVRect<int32>(0, 0, width, height);
	// The gradient starts at the frame's centre and ends at the middle of its right edge. A frame
	// from (0, 0) to (200, 100) gives start (100, 50), end (200, 50), distance 100 and direction
	// (1, 0).
	fSx = frame.left + 0.5 * width;
	fSy = frame.top + 0.5 * height;
	fEx = frame.left + static_cast<double>(width);
	fEy = frame.top + 0.5 * height;

	if (allocate) {
		fBuffer = new QVRaster(frame, nullptr, QV_RGBA_COLOR_SPACE, false);
		QVRect<int32> half(frame.left, frame.top,
			static_cast<int32>(frame.left + 0.5 * width),
			static_cast<int32>(frame.top + 0.5 * height));
		fHalfBuffer = new QVRaster(half, nullptr, QV_RGBA_COLOR_SPACE, false);
	}
	init();
	CalcDistance();
}


void
QVGradientBuffer::init()
{
	// The sine and cosine tables are shared by all instances, so they are filled once even when
	// several threads construct buffers together.
	static std::once_flag once;
	std::call_once(once, [] {
		for (int i = 0; i < kTableSize; i++) {
			double angle = 2.0 * M_PI * i / kTableSize;
			sSin[i] = sin(angle);
			sCos[i] = cos(angle);
		}
	});
}


void
QVGradientBuffer::SetSxSy(double x, double y)
{
	// Points are given in full-resolution coordinates. In half-resolution mode (300, 200) is
	// stored as (150, 100) to match the smaller raster.
	if (fHalfResolution) {
		x /= 2.0;
		y /= 2.0;
	}
	fSx = x;
	fSy = y;
	CalcDistance();
}


void
QVGradientBuffer::SetExEy(double x, double y)
{
	if (fHalfResolution) {
		x /= 2.0;
		y /= 2.0;
	}
	fEx = x;
	fEy = y;
	CalcDistance();
}


void
QVGradientBuffer::GetShift(double* x, double* y) const
{
	// Either pointer may be null when that component is not wanted.
	if (x != nullptr)
		*x = fShiftX;
	if (y != nullptr)
		*y = fShiftY;
}


QVRaster*
QVGradientBuffer::GetBuffer()
{
	return fBuffer;
}


void
QVGradientBuffer::SetHalfBuffer(QVRaster* raster)
{
	// Takes ownership, since the destructor deletes the raster. The argument must not be the
	// raster already held, which is deleted first.
	delete fHalfBuffer;
	fHalfBuffer = raster;
}


QVGradientBuffer::Geometry
QVGradientBuffer::SaveGeometry() const
{
	// The derived distance and direction are saved with the points, so RestoreGeometry needs no
	// recalculation. The initialisers follow the member order of Geometry.
	return Geometry{ fOffset, fSx, fSy, fEx, fEy, fShape, fDistance, fUx,
		fUy };
}


void
QVGradientBuffer::RestoreGeometry(const Geometry& g)
{
	fOffset = g.offset;
	fSx = g.sx;
	fSy = g.sy;
	fEx = g.ex;
	fEy = g.ey;
	fShape = g.shape;
	fDistance = g.distance;
	fUx = g.ux;
	fUy = g.uy;
}


// Start (0, 0) and end (3, 4) give distance 5 and direction (0.6, 0.8). The radial shape needs no
// direction and keeps the previous one, as do coincident points, which avoids dividing by zero.
// After a change from radial to another shape this must therefore run again before rendering.
void
QVGradientBuffer::CalcDistance()
{
	if (fShape < GRADIENT_LINEAR || fShape > GRADIENT_WAVE2)
		return;
	double dx = fEx - fSx;
	double dy = fEy - fSy;
	fDistance = sqrt(dx * dx + dy * dy);
	if (fShape == GRADIENT_RADIAL)
		return;
	if (fDistance > 0.0) {
		fUx = dx / fDistance;
		fUy = dy / fDistance;
	}
}


int32
QVGradientBuffer::_TableIndex(double angle)
{
	// The range test also catches NaN and keeps the conversion to int32 defined.
	double v = angle * kTableSize / (2.0 * M_PI);
	// Only a degenerate geometry (infinite points) gives such angles.
	if (!(v > -1e9 && v < 1e9))
		return 0;
	// The mask wraps whole turns and negative angles, so -1 becomes the last entry. This requires
	// kTableSize to be a power of two.
	return static_cast<int32>(v) & (kTableSize - 1);
}


void
QVGradientBuffer::_UpdateDirectionAngles()
{
	// Per-pixel callers reach this for each pixel, so the trigonometry is repeated only when the
	// direction changes.
	if (fAnglesValid && fAnglesUx == fUx && fAnglesUy == fUy)
		return;
	fAnglesUx = fUx;
	fAnglesUy = fUy;
	fAnglesValid = true;

	double theta = atan2(fUy, fUx);
	// Directions along the axes render as the unrotated square.
	if (fabs(fabs(theta) - 1.5707) < 0.0001
		|| fabs(fabs(theta) - 3.1415) < 0.0001)
		theta = 0.0;
	fSquareIndex = _TableIndex(theta);
	// The wave index uses the angle before snapping, a quarter turn further on, so its table
	// vector points across the gradient direction.
	fWaveIndex = _TableIndex(atan2(fUy, fUx) + M_PI / 2.0);
	fDirectionAngle = VectorAngle(fUx, fUy);
}


// Cuts off values below the offset and stretches the rest. With an offset of 20, 0.1 gives 0 and
// 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. An offset of 100 would divide by zero and becomes a hard
// step. Results above 1 are left for the colour lookup to limit.
double
QVGradientBuffer::_Threshold(double q) const
{
	double off = fOffset / 100.0;
	if (q < off)
		return 0.0;
	if (off == 1.0)
		return q >= 1.0 ? 1.0 : 0.0;
	return (q - off) / (1.0 - off);
}


namespace {

// The linear shape's coefficient at the offset (px, py) from the start
// point, for the direction (ux, uy), the distance and the offset in per
// cent.
inline double
LinearCoef(double ux, double uy, double distance, double offset, double px,
	double py)
{
	if (distance == 0.0)
		return 0.0;
	// The projection on the direction is shifted so that the start point lies at 0.5. With
	// distance 100, a pixel 50 along the direction gives 150 / 200 = 0.75; an offset of 50 then
	// turns that into 0.5.
	double t = (ux * px + uy * py + distance) / (2.0 * distance);
	double off = offset / 100.0;
	if (fabs(t) < off)
		return 0.0;
	if (off == 1.0)
		return t >= 1.0 ? 1.0 : 0.0;
	return (t - off) / (1.0 - off);
}

}	// namespace


double
QVGradientBuffer::linear_coef()
{
	return LinearCoef(fUx, fUy, fDistance, fOffset, fPx, fPy);
}


// Fills count coefficients for x = 0 onwards at the given y, without limiting them to 0..1. The
// array must hold count entries.
void
QVGradientBuffer::LinearCoefRow(double y, int32 count, double* coefs) const
{
	// Copied out, so that the stores cannot be taken to change them.
	const double ux = fUx, uy = fUy, distance = fDistance, offset = fOffset;
	const double sx = fSx, py = y - fSy;
	const double off = offset / 100.0;
	// Negative zero takes the general loop: there -0.0 - (-0.0) yields +0.0, so returning t
	// directly could differ in the sign of zero.
	if (distance != 0.0 && off == 0.0 && !std::signbit(off)) {
		// No offset: the coefficient is the position along the direction
		// itself ((t - 0) / 1 is t, and no t is below 0 in size).
		const double twice = 2.0 * distance;
		for (int32 x = 0; x < count; x++)
			coefs[x] = (ux * (x - sx) + uy * py + distance) / twice;
		return;
	}
	for (int32 x = 0; x < count; x++)
		coefs[x] = LinearCoef(ux, uy, distance, offset, x - sx, py);
}


double
QVGradientBuffer::bilinear_coef()
{
	if (fDistance == 0.0)
		return 0.0;
	// The absolute value mirrors the ramp about the line through the start point: 0 on that line
	// and 1 at the distance on either side.
	return _Threshold(fabs(fUx * fPx + fUy * fPy) / fDistance);
}


double
QVGradientBuffer::radial_coef()
{
	if (fDistance == 0.0)
		return 0.0;
	return _Threshold(sqrt(fPx * fPx + fPy * fPy) / fDistance);
}


double
QVGradientBuffer::square_coef()
{
	if (fDistance == 0.0)
		return 0.0;
	// The offset is rotated into the square's own axes and the larger coordinate taken, which
	// makes lines of equal colour square. Unrotated, (30, -40) with distance 50 gives 40 / 50 =
	// 0.8.
	_UpdateDirectionAngles();
	int32 i = fSquareIndex;
	double x = fPx * sCos[i] + fPy * sSin[i];
	double y = fPy * sCos[i] - fPx * sSin[i];
	double q = fabs(x) > fabs(y) ? fabs(x) : fabs(y);
	return _Threshold(q / fDistance);
}


double
QVGradientBuffer::conical_sym_coef()
{
	if (fDistance == 0.0)
		return 0.0;
	// The start point has no angle and would divide by a zero length, so it gets the middle value.
	if (fPx == 0.0 && fPy == 0.0)
		return 0.5;
	double length = sqrt(fPx * fPx + fPy * fPy);
	double k = fUx * fPx / length + fUy * fPy / length;
	// Rounding can push the cosine slightly past ±1, where acos would return NaN.
	if (k < -1.0)
		k = -1.0;
	else if (k > 1.0)
		k = 1.0;
	// The angle from the direction runs from 0 along it to 1 opposite it, equally on both sides.
	// The offset bends the ramp here instead of cutting it: at 90 degrees, offset 0 gives 0.5 and
	// offset 10 gives 0.5² = 0.25.
	return pow(acos(k) / M_PI, 1.0 + fOffset / 10.0);
}


double
QVGradientBuffer::conical_asym_coef()
{
	if (fDistance == 0.0)
		return 0.0;
	if (fPx == 0.0 && fPy == 0.0)
		return 0.5;
	_UpdateDirectionAngles();
	// The difference is wrapped into one full turn, so the ramp runs once around the start point.
	// For direction (1, 0), pixel (0, -1) gives 2π - 3π/2 = π/2, a coefficient of 0.25 at offset
	// 0; pixel (0, 1) gives 0.75.
	double d = VectorAngle(fPx, fPy) - fDirectionAngle;
	if (d < 0.0)
		d += 2.0 * M_PI;
	double v = pow(d / (2.0 * M_PI), 1.0 + fOffset / 10.0);
	if (v > 1.0)
		v -= 1.0;
	return v;
}


double
QVGradientBuffer::hyperbolic_coef()
{
	if (fDistance == 0.0)
		return 0.0;
	_UpdateDirectionAngles();
	// The difference may stay negative: sine and cosine accept it and _TableIndex wraps it.
	double d = VectorAngle(fPx, fPy) - fDirectionAngle;
	int32 i = _TableIndex(d);
	double x = fPx * sCos[i] + fPy * sSin[i];
	double y = fPy * sCos[i] - fPx * sSin[i];
	double a = fabs(cos(d) * x);
	double b = fabs(sin(d) * y);
	return _Threshold((a > b ? a : b) / fDistance);
}


double
QVGradientBuffer::_WaveBase(bool absolute)
{
	_UpdateDirectionAngles();
	int32 i = fWaveIndex;
	double c = sCos[i];
	double s = sSin[i];
	// Here w runs across the gradient direction and v along it. Adding 8 keeps the divisor above
	// zero for coincident points, so the waves still render at distance 0.
	double w = (c * fPx + s * fPy) / (fDistance + 8.0);
	double v = (s * fPx - c * fPy) / (fDistance + 8.0);
	double wave = sin(w * fFreq);
	if (absolute)
		wave = fabs(wave);
	// The sine shifts the ramp position, and the fractional part after stretching repeats the
	// ramp. At the start point w and v are 0; amplitude 0.25 and stretch 2 give z = 0.75, then
	// 1.5, then 0.5. Using floor also brings negative values into 0..1.
	double z = (v + 1.0) * 0.5 + (wave + 1.0) * fAmplitude;
	if (z > 1.0)
		z -= 1.0;
	double stretched = z * fStretch;
	return stretched - floor(stretched);
}


double
QVGradientBuffer::wave1_coef()
{
	return _WaveBase(false);
}


double
QVGradientBuffer::wave2_coef()
{
	return _WaveBase(true);
}


void
QVGradientBuffer::render_pixel(QVGradient* list, double x, double y,
	double* r, double* g, double* b, double* a)
{
	if (r == nullptr || g == nullptr || b == nullptr || a == nullptr)
		return;
	if (list == nullptr) {
		*r = *g = *b = *a = 0.0;
		return;
	}
	fPx = x - fSx;
	fPy = y - fSy;
	double c;
	switch (fShape) {
		case GRADIENT_LINEAR: c = linear_coef(); break;
		case GRADIENT_BILINEAR: c = bilinear_coef(); break;
		case GRADIENT_RADIAL: c = radial_coef(); break;
		case GRADIENT_SQUARE: c = square_coef(); break;
		case GRADIENT_CONICAL_SYMMETRIC: c = conical_sym_coef(); break;
		case GRADIENT_CONICAL_ASYMMETRIC: c = conical_asym_coef(); break;
		case GRADIENT_HYPERBOLIC: c = hyperbolic_coef(); break;
		case GRADIENT_WAVE1: c = wave1_coef(); break;
		case GRADIENT_WAVE2: c = wave2_coef(); break;
		// An unknown shape leaves the outputs untouched, whereas a null list sets them to 0.
		default: return;
	}
	list->get_buffered_color_at(c, r, g, b, a);
}


void
QVGradientBuffer::GetPixel(int32 x, int32 y, double* r, double* g,
	double* b, double* a)
{
	render_pixel(fList, static_cast<double>(x), static_cast<double>(y), r, g,
		b, a);
}


namespace {

// The threshold step of the offset with its division taken out of the
// loop: 0 below the offset, a hard step at 1 for an offset of 100 %, else
// the rest of the range stretched to 0..1.
struct OffsetStep {
	// Must stay declared before scale and hard, whose initialisers read it.
	double off;
	// Set to 0 for an offset of 100 to avoid dividing by zero; the hard step then returns before
	// using it.
	double scale;
	bool hard;

	explicit OffsetStep(double offset)
		:
		off(offset / 100.0),
		scale(off == 1.0 ? 0.0 : 1.0 / (1.0 - off)),
		hard(off == 1.0)
	{
	}

	double operator()(double q) const
	{
		if (q < off)
			return 0.0;
		if (hard)
			return q >= 1.0 ? 1.0 : 0.0;
		return (q - off) * scale;
	}
};

}	// namespace


// Writes count pixels starting at (x, y). It steps the position by addition for the four shapes
// that allow it and calls the coefficient functions for the others.
void
QVGradientBuffer::_RenderRow(int32 x, int32 y, int32 count, uint32* pixels,
	bool saturate)
{
	if (count <= 0)
		return;
	// Without a list or a known shape the row becomes fully transparent instead of keeping old
	// contents.
	if (fList == nullptr || fShape < GRADIENT_LINEAR
		|| fShape > GRADIENT_WAVE2) {
		std::fill(pixels, pixels + count, 0u);
		return;
	}
	const uint32* table = fList->pixel_table(saturate);
	const double px = x - fSx;
	const double py = y - fSy;
	const OffsetStep step(fOffset);
	const bool flat = fDistance == 0.0 && fShape != GRADIENT_WAVE1
		&& fShape != GRADIENT_WAVE2;
	if (flat) {
		// Every shape but the waves is 0 without a distance.
		std::fill(pixels, pixels + count, table[0]);
		return;
	}
	// Infinite for a wave with coincident points, but the wave shapes do not read it.
	const double inverse = 1.0 / fDistance;

	switch (fShape) {
		case GRADIENT_LINEAR:
		{
			// Mirrored start 0, start 0.5, end 1; the offset compares with
			// the coefficient's magnitude here.
			double t = (fUx * px + fUy * py + fDistance) * 0.5 * inverse;
			const double dt = fUx * 0.5 * inverse;
			// Only a gradient across the X axis repeats its rows.
			LinearRow& row = fLinearRow;
			const bool keep = fUy == 0;
			const uint64 generation = fList->pixel_table_generation();
			// A match requires the same table build, start, step and offset values. The generation
			// is needed because a rebuilt table can keep its address. A longer cached row also
			// serves a shorter request, by its first count pixels.
			if (keep && row.table == table && row.generation == generation
				&& row.start == t && row.step == dt && row.off == step.off
				&& row.scale == step.scale && row.hard == step.hard
				&& row.pixels.size() >= static_cast<size_t>(count)
				&& !std::isnan(t) && !std::isnan(dt)) {
				std::copy(row.pixels.begin(), row.pixels.begin() + count,
					pixels);
				return;
			}
			// A null table matches no request, so the cached row is invalid while the new one is
			// computed and stays so for a slanted gradient.
			row.table = nullptr;
			for (int32 i = 0; i < count; i++, t += dt) {
				double c;
				if (std::fabs(t) < step.off)
					c = 0.0;
				else if (step.hard)
					c = t >= 1.0 ? 1.0 : 0.0;
				else
					c = (t - step.off) * step.scale;
				pixels[i] = table[QVGradient::pixel_index(c)];
			}
			if (!keep)
				return;
			row.table = table;
			row.generation = generation;
			// The loop has advanced t, so the start is recomputed with the same expression; the
			// next row's exact comparison depends on that.
			row.start = (fUx * px + fUy * py + fDistance) * 0.5 * inverse;
			row.step = dt;
			row.off = step.off;
			row.scale = step.scale;
			row.hard = step.hard;
			row.pixels.assign(pixels, pixels + count);
			return;
		}
		case GRADIENT_BILINEAR:
		{
			double t = fUx * px + fUy * py;
			for (int32 i = 0; i < count; i++, t += fUx) {
				pixels[i] = table[QVGradient::pixel_index(
					step(std::fabs(t) * inverse))];
			}
			return;
		}
		case GRADIENT_RADIAL:
		{
			// The squared distance by forward differences: (p + 1)² = p² +
			// 2p + 1, so each step adds the difference and the difference
			// grows by 2.
			double squared = px * px + py * py;
			// With px = 3 and py = 4 the sum goes from 25 to 25 + 7 = 32, which is 4² + 4². Should
			// rounding take it below 0, the NaN from the root is read as 0 by pixel_index.
			double difference = 2.0 * px + 1.0;
			for (int32 i = 0; i < count; i++) {
				pixels[i] = table[QVGradient::pixel_index(
					step(std::sqrt(squared) * inverse))];
				squared += difference;
				difference += 2.0;
			}
			return;
		}
		case GRADIENT_SQUARE:
		{
			_UpdateDirectionAngles();
			const double c = sCos[fSquareIndex];
			const double s = sSin[fSquareIndex];
			double u = px * c + py * s;
			double v = py * c - px * s;
			// One pixel to the right changes the rotated coordinates by the cosine and minus the
			// sine, so no rotation is needed per pixel.
			for (int32 i = 0; i < count; i++, u += c, v -= s) {
				const double q = std::max(std::fabs(u), std::fabs(v));
				pixels[i] = table[QVGradient::pixel_index(step(q * inverse))];
			}
			return;
		}
		default:
			break;
	}

	// The angular and wave shapes need their own functions per pixel; they
	// still take their colour from the table.
	for (int32 i = 0; i < count; i++) {
		// The coefficient functions read their position from these members, so both must be set
		// before the call.
		fPx = px + i;
		fPy = py;
		double c = 0.0;
		switch (fShape) {
			case GRADIENT_CONICAL_SYMMETRIC: c = conical_sym_coef(); break;
			case GRADIENT_CONICAL_ASYMMETRIC: c = conical_asym_coef(); break;
			case GRADIENT_HYPERBOLIC: c = hyperbolic_coef(); break;
			case GRADIENT_WAVE1: c = wave1_coef(); break;
			case GRADIENT_WAVE2: c = wave2_coef(); break;
			default: break;
		}
		pixels[i] = table[QVGradient::pixel_index(c)];
	}
}


// Uses the saturating pixel table, unlike Draw, which uses the wrapping one. A null array is
// ignored.
void
QVGradientBuffer::GetPixelRow(int32 x, int32 y, int32 count, uint32* pixels)
{
	if (pixels != nullptr)
		_RenderRow(x, y, count, pixels, true);
}


void
QVGradientBuffer::Draw(QVRaster* target)
{
	// Half-resolution mode takes precedence over the target; otherwise the target is preferred to
	// the own buffer.
	QVRaster* raster = fHalfResolution ? fHalfBuffer
		: (target != nullptr ? target : fBuffer);
	// Brings distance and direction up to date in case the shape changed since the points were
	// set.
	CalcDistance();
	if (raster == nullptr || raster->Bits() == nullptr)
		return;

	raster->Lock();
	uint8* bits = static_cast<uint8*>(raster->Bits());
	int32 bytesPerRow = raster->BytesPerRow();
	QVRect<int32> bounds = raster->Bounds();
	// Bounds are inclusive and taken to start at 0: a right edge of 199 means 200 pixels. The
	// raster must hold 32-bit pixels.
	int32 width = bounds.right + 1;
	int32 height = bounds.bottom + 1;
	// Pixels are stored as little-endian words: blue, green, red, alpha.
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(bits
			+ static_cast<size_t>(y) * bytesPerRow);
		_RenderRow(0, y, width, row, false);
	}
	raster->Unlock();
}


// Bilinear scaling in fixed point with 12 fractional bits. Strides count pixels, not bytes, and
// the destination must not overlap the source, which is still read while rows are written.
void
QVGradientBuffer::resize(uint32 srcWidth, uint32 srcHeight, uint32 dstWidth,
	uint32 dstHeight, const uint32* src, uint32* dst, uint32 srcStride,
	uint32 dstStride)
{
	if (src == nullptr || dst == nullptr || srcWidth == 0 || srcHeight == 0
		|| dstWidth == 0 || dstHeight == 0)
		return;
	// Source sizes must stay below 2^20, or the shift overflows 32 bits. Scaling 100 pixels to 200
	// gives a step of 2048, so output 3 lies at 6144: column 1 with fraction 2048, halfway to
	// column 2.
	uint32 xs = (srcWidth << 12) / dstWidth;
	uint32 ys = (srcHeight << 12) / dstHeight;
	for (uint32 j = 0; j < dstHeight; j++) {
		uint32 sy = j * ys;
		uint32 fy = sy & 4095;
		uint32 row = sy >> 12;
		if (row > srcHeight - 1)
			row = srcHeight - 1;
		uint32 row1 = row + 1 < srcHeight ? row + 1 : srcHeight - 1;
		const uint32* line0 = src + static_cast<size_t>(row) * srcStride;
		const uint32* line1 = src + static_cast<size_t>(row1) * srcStride;
		uint32* out = dst + static_cast<size_t>(j) * dstStride;
		for (uint32 i = 0; i < dstWidth; i++) {
			uint32 sx = i * xs;
			uint32 fx = sx & 4095;
			uint32 col = sx >> 12;
			if (col > srcWidth - 1)
				col = srcWidth - 1;
			// The last column has no right neighbour and is blended with itself, as the last row
			// is.
			uint32 col1 = col + 1 < srcWidth ? col + 1 : srcWidth - 1;
			uint32 p00 = line0[col], p01 = line0[col1];
			uint32 p10 = line1[col], p11 = line1[col1];
			uint32 pixel = 0;
			for (int shift = 0; shift < 32; shift += 8) {
				uint32 c00 = (p00 >> shift) & 0xFF;
				uint32 c01 = (p01 >> shift) & 0xFF;
				uint32 c10 = (p10 >> shift) & 0xFF;
				uint32 c11 = (p11 >> shift) & 0xFF;
				// The four weights add up to 4096² = 2^24, which the shift removes. The largest
				// sum, 255 × 2^24, still fits in 32 bits.
				uint32 value = ((c00 * (4096 - fx) + c01 * fx) * (4096 - fy)
					+ (c10 * (4096 - fx) + c11 * fx) * fy) >> 24;
				pixel |= (value & 0xFF) << shift;
			}
			out[i] = pixel;
		}
	}
}
