// The gradient renderer: maps a pixel's place relative to the start and end
// points to a coefficient by the gradient's shape and reads that
// coefficient's colour from the segment list's sample table. Rows (Draw and
// the rasteriser's spans, GetPixelRow) step the coefficient along the row
// and read ready pixels from the list's pixel table; GetPixel answers one
// pixel's colour as numbers. The editor's previews render whole rasters with
// Draw.
//
// Rendering writes working values into the object and the sample table into
// the segment list, so a buffer renders on one thread at a time (the
// rasteriser calls it under its global drawing lock).
#ifndef QV_GRADIENT_BUFFER_H
#define QV_GRADIENT_BUFFER_H

#include <vector>

#include "QVGradientContainer.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVGradient;
class QVRaster;

class QVGradientBuffer : public QVGradientContainer {
public:
	enum { kTableSize = 4096 };

	// The variants without a list make a default segment list of their own
	// (deleted with the buffer); those with a list borrow it. All start at
	// the frame's centre and end at the middle of its right edge. With
	// `allocate` the buffer gets a raster of `frame` and a half-size raster,
	// both transparent black.
	QVGradientBuffer(QVRect<int32> frame, const char* name, bool allocate);
	QVGradientBuffer(QVRect<int32> frame, const char* name, double shiftX,
		double shiftY, bool allocate);
	QVGradientBuffer(QVRect<int32> frame, const char* name, QVGradient* list,
		bool allocate);
	QVGradientBuffer(QVRect<int32> frame, const char* name, QVGradient* list,
		double shiftX, double shiftY, bool allocate);
	~QVGradientBuffer() override;

	QVGradientBuffer(const QVGradientBuffer&) = delete;
	QVGradientBuffer& operator=(const QVGradientBuffer&) = delete;

	// Store the point (halved in half-resolution mode) and recompute the
	// distance and direction.
	void SetSxSy(double x, double y) override;
	void SetExEy(double x, double y) override;

	// The full-size raster, or null when none was allocated.
	virtual QVRaster* GetBuffer();
	// Renders every pixel of `target` (the buffer when null), in the
	// raster's own coordinates (0 at its left and top).
	virtual void Draw(QVRaster* target);
	// The colour (components 0..1) at the pixel (x, y), in the coordinates
	// of the start and end points.
	virtual void GetPixel(int32 x, int32 y, double* r, double* g, double* b,
		double* a);
	// The pixels (x, y) to (x + count - 1, y) in the same coordinates, as
	// 32-bit words with alpha in the top byte and each component held to
	// 0..255: the rasteriser's span entry. The colours come from the list's
	// pixel table, so they match GetPixel within one step of that table.
	virtual void GetPixelRow(int32 x, int32 y, int32 count, uint32* pixels);

	// Half-resolution mode: points are stored halved and Draw renders into
	// the half-size raster. Nothing enlarges that raster afterwards (see
	// resize); the mode is a plain switch.
	void SetBiliInterp(bool on) { fHalfResolution = on; }
	bool GetBiliInterp() const { return fHalfResolution; }
	// Stored and returned only.
	void SetShift(double x, double y) { fShiftX = x; fShiftY = y; }
	void GetShift(double* x, double* y) const;
	// Sets the direction as given (not normalised); the distance stays.
	void SetVector(QVPoint<double> v) { fUx = v.x; fUy = v.y; }

	void CalcDistance();
	// Makes the sine and cosine tables; done once for the whole program.
	static void init();

	// Bilinear enlargement of 32-bit pixels in 12-bit fixed point; strides
	// are in pixels.
	static void resize(uint32 srcWidth, uint32 srcHeight, uint32 dstWidth,
		uint32 dstHeight, const uint32* src, uint32* dst, uint32 srcStride,
		uint32 dstStride);

	// Coefficients of the shapes for the current pixel offset.
	double linear_coef();
	double bilinear_coef();
	double radial_coef();
	double square_coef();
	double conical_sym_coef();
	double conical_asym_coef();
	double hyperbolic_coef();
	double wave1_coef();
	double wave2_coef();
	double shape_coef() { return 0.0; }

	// The colour at (x, y) from `list`: transparent black without a list.
	void render_pixel(QVGradient* list, double x, double y, double* r,
		double* g, double* b, double* a);

protected:
	// The half-size raster, for the preview renderer.
	QVRaster* HalfBuffer() const { return fHalfBuffer; }
	void SetHalfBuffer(QVRaster* raster);
	// Start and end point and derived values, saved and restored around the
	// preview's colour bar.
	struct Geometry {
		double offset;
		double sx, sy, ex, ey;
		GradientType shape;
		double distance;
		double ux, uy;
	};
	Geometry SaveGeometry() const;
	void RestoreGeometry(const Geometry& geometry);
	// The unit direction from the start to the end point, as the shapes use
	// it.
	double DirectionX() const { return fUx; }
	double DirectionY() const { return fUy; }
	// The linear shape's coefficients of the pixels (0, y) to
	// (count - 1, y): the numbers render_pixel finds there, in one pass.
	void LinearCoefRow(double y, int32 count, double* coefs) const;
	QVRect<int32> fBounds;

private:
	void _Init(QVRect<int32> frame, QVGradient* list, double shiftX,
		double shiftY, bool allocate);
	double _Threshold(double q) const;
	// One row of pixels from the list's pixel table: the coefficient is
	// stepped along the row where the shape allows it.
	void _RenderRow(int32 x, int32 y, int32 count, uint32* pixels,
		bool saturate);
	double _WaveBase(bool absolute);
	// Angles that depend on the direction alone, recomputed only when the
	// direction changes rather than for every pixel.
	void _UpdateDirectionAngles();

	static int32 _TableIndex(double angle);
	static double sSin[kTableSize];
	static double sCos[kTableSize];

	double fPx;
	double fPy;
	double fDistance;
	double fUx;
	double fUy;
	QVRaster* fBuffer;
	QVRaster* fHalfBuffer;
	bool fHalfResolution;
	double fShiftX;
	double fShiftY;
	// The default list made by a constructor without one; the buffer owns it.
	QVGradient* fOwnList;

	double fAnglesUx;
	double fAnglesUy;
	bool fAnglesValid;
	// The last linear row rendered, by its starting coefficient, step,
	// offset step and pixel table: a row that starts and steps the same
	// (every row of a gradient across the X axis) is the same pixels.
	struct LinearRow {
		const uint32* table = nullptr;
		uint64 generation = 0;
		double start = 0;
		double step = 0;
		double off = 0;
		double scale = 0;
		bool hard = false;
		std::vector<uint32> pixels;
	};
	LinearRow fLinearRow;

	int32 fSquareIndex;		// table index of the square's rotation
	int32 fWaveIndex;		// table index of the wave's rotation
	double fDirectionAngle;	// A(u) of the conical and hyperbolic shapes
};

#endif
