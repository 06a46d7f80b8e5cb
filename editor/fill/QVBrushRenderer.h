// Brush renderers stamp a brush tip into a bitmap along the points of a
// free-hand stroke. QVBrushRenderer is the abstract base; the pencil brush,
// the only kind, builds an anti-aliased tip from its size, shape, ellipse
// ratio, rotation and hardness, spaces its stamps along the stroke and
// combines the tip with the bitmap's pixels in one of ten modes.
#ifndef QV_BRUSH_RENDERER_H
#define QV_BRUSH_RENDERER_H

#include <vector>

#include "QVColor.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVBitmap;
class QVMessage;

// How a stamp changes the pixels it covers; stored as a 32-bit number.
enum qv_brush_mode : int32 {
	QV_BRUSH_COLOR = 0,
	QV_BRUSH_ERASE = 1,
	QV_BRUSH_BURN_SUN = 2,
	QV_BRUSH_BURN_DARKNESS = 3,
	QV_BRUSH_BURN_SUN_COLOR = 4,
	QV_BRUSH_BURN_DARKNESS_COLOR = 5,
	QV_BRUSH_RGB_CYCLE_UP = 6,
	QV_BRUSH_RGB_CYCLE_DOWN = 7,
	QV_BRUSH_SMEAR = 8,
	QV_BRUSH_BLUR = 9
};

// The number of brush modes, and the name under which the editor's
// windows list each of them ("Color", "Erase", ... "Blur"); null for a
// value that is no mode.
enum { QV_BRUSH_MODE_COUNT = 10 };
const char* qv_brush_mode_label(int32 mode);

// The tip's profile; any other value gives an empty tip.
enum qv_brush_shape : int32 {
	QV_BRUSH_SOFT = 0,
	QV_BRUSH_RING = 1,
	QV_BRUSH_SPHERE = 2
};

class QVBrushRenderer {
public:
	// The message is not read; the stroke values start at 0.
	explicit QVBrushRenderer(QVMessage* archive = nullptr);
	QVBrushRenderer(const QVBrushRenderer&) = default;
	// Copies the four stroke values.
	QVBrushRenderer& operator=(const QVBrushRenderer&) = default;

	virtual void Archive(QVMessage* archive);
	virtual void Unarchive(QVMessage* archive);
	virtual ~QVBrushRenderer();
	// Writes 0 to each non-null pointer.
	virtual void GetBrushSize(uint32* width, uint32* height);
	// Stamps for one new stroke point; the base does nothing.
	virtual void DrawBrush(QVBitmap* bitmap, QVPoint<int32> point,
		QVRect<int32>* changed);

	// Where the stroke being drawn stands. The pencil brush reads only the
	// time: exactly 0.0 for a stroke's first point, the number of points
	// recorded so far for the later ones.
	void SetCineRotation(float value) { fCineRotation = value; }
	void SetCineWidth(float value) { fCineWidth = value; }
	void SetCineHeight(float value) { fCineHeight = value; }
	void SetCineTime(float value) { fCineTime = value; }
	float GetCineRotation() const { return fCineRotation; }
	float GetCineWidth() const { return fCineWidth; }
	float GetCineHeight() const { return fCineHeight; }
	float GetCineTime() const { return fCineTime; }

protected:
	float fCineRotation;
	float fCineWidth;
	float fCineHeight;
	float fCineTime;
};

class QVPencilBrushRenderer : public QVBrushRenderer {
public:
	// The tip's buffers are 128 × 128 bytes; a tip is at most 126 wide.
	enum { kStampStride = 128, kMaxSize = 126 };

	// The defaults (a 16-pixel hard round tip in opaque red, colour mode,
	// spacing 1, continuous), then the archive's values when one is given;
	// with an archive the tip is built, without one CreatePencil must run
	// before the first stamp.
	explicit QVPencilBrushRenderer(QVMessage* archive = nullptr);
	// A copy as by assignment.
	QVPencilBrushRenderer(const QVPencilBrushRenderer& other);
	~QVPencilBrushRenderer() override;

	// Copies every parameter and the texture (not the last stamped point nor
	// the random state) and rebuilds the tip.
	QVPencilBrushRenderer& operator=(const QVPencilBrushRenderer& other);

	// Adds the parameter keys, and the texture keys when there is a texture.
	void Archive(QVMessage* archive) override;
	// Reads every parameter key the message holds with its own type; takes
	// "_texture" only when its size is exactly "_texture_width" ×
	// "_texture_height" bytes, both above 0. Always rebuilds the tip.
	void Unarchive(QVMessage* archive) override;
	// trunc(size) + 2 each way.
	void GetBrushSize(uint32* width, uint32* height) override;
	// Stamps for one stroke point, spacing the stamps by the spacing rule;
	// `changed`, when given, gets the rectangle of every pixel touched,
	// and is left alone when nothing is stamped.
	void DrawBrush(QVBitmap* bitmap, QVPoint<int32> point,
		QVRect<int32>* changed) override;

	// The steps of DrawBrush: one stamp at a point, the spacing test against
	// the last stamped point, and the walk of stamps along a line.
	void DrawBrushReal(QVBitmap* bitmap, QVPoint<int32> point);
	bool CheckSpacingAndRotate(QVPoint<int32> point);
	void BresenhamLine(QVBitmap* bitmap, QVPoint<int32> from,
		QVPoint<int32> to);

	// Builds the tip and its distance map for a size (held to 126). The
	// shape setters below do not: callers run this after changing the size,
	// ratio, rotation, hardness or shape.
	void CreatePencil(double size);

	void SetContinious(bool continuous) { fContinuous = continuous; }
	void SetEllipseRatio(double ratio) { fRatio = ratio; }
	void SetRotation(double radians) { fRotation = radians; }
	void SetHardness(double hardness) { fHardness = hardness; }
	void SetSpacing(double spacing) { fSpacing = spacing; }
	void SetMode(qv_brush_mode mode) { fMode = mode; }
	void SetShape(qv_brush_shape shape) { fShape = shape; }
	void SetColor(qv_color color);
	// 0.0 to 1.0, kept as bytes.
	void SetGranulation(double value);
	void SetPressure(double value);
	void SetRandomizeCenter(double value);
	// Replaces the texture by a copy of width × height bytes; a size that is
	// not above 0 either way, or no data, leaves the brush without one.
	void SetTexture(const unsigned char* data, int32 width, int32 height);

	double PencilSize() const { return fSize; }
	double EllipseRatio() const { return fRatio; }
	double Rotation() const { return fRotation; }
	double Hardness() const { return fHardness; }
	double Spacing() const { return fSpacing; }
	qv_brush_mode Mode() const { return fMode; }
	qv_brush_shape Shape() const { return fShape; }
	bool Continious() const { return fContinuous; }
	double Granulation() const { return fGranulation / 255.0; }
	double Pressure() const { return fPressure / 255.0; }
	double RandomizeCenter() const { return fRandomCenter / 255.0; }
	qv_color Color() const;
	// The brush's own texture buffer (null without one), not a copy.
	void Texture(unsigned char** data, int32* width, int32* height);

	// The tip's coverage and normalised distance from its centre, 0 to 255,
	// kStampStride bytes a row.
	const uint8* Stamp() const { return fStamp.data(); }
	const uint8* DistanceMap() const { return fDistanceMap.data(); }

	// The stamping's random numbers come from the brush's own generator,
	// uniform in 0 to 2147483647; tests seed it to repeat a stroke.
	void SetRandomSeed(uint64 seed);

	// The square root used for the tip and the spacing table.
	static double fsqrt(double x);

private:
	int32 _Random();
	void _FindWeakPlaces(int32 strength, bool lifted);
	void _DitherWeak(const uint16* weak, const uint16* end, int passes);
	void _CopyFrom(const QVPencilBrushRenderer& other);
	// The stamp of the modes that move colour between pixels, smear and
	// blur, read from the pixels around it before it changes them.
	void _StampNeighbours(QVBitmap* bitmap, QVPoint<int32> point);

	std::vector<uint8> fStamp;
	std::vector<uint8> fDistanceMap;
	bool fAntiAliasing;
	int32 fRed;
	int32 fGreen;
	int32 fBlue;
	int32 fAlpha;
	double fSize;
	int32 fSpareColor;
	int32 fStampStride;
	double fRatio;
	double fRotation;
	double fHardness;
	qv_brush_mode fMode;
	qv_brush_shape fShape;
	QVPoint<int32> fLast;
	double fSpacing;
	bool fContinuous;
	uint8 fGranulation;
	uint8 fPressure;
	uint8 fRandomCenter;
	std::vector<uint8> fTexture;
	int32 fTextureWidth;
	int32 fTextureHeight;

	uint64 fRandomState;
	// One bitmap row at a time while stamping.
	std::vector<uint32> fRow;
	// For the strength fWeakFor (-1: not made yet): the tip as strengths
	// (coverage × strength, under 2^24; each stamp dithers afresh the weak
	// places of the rows it stamps), with 255 - the distance map in the
	// top byte when fWeakLifted, for the colour burns; and per tip row the
	// cells weak enough to be dithered, left to right (fWeak, from
	// fWeakStart[row]), and the first and last place with any coverage.
	int32 fWeakFor;
	bool fWeakLifted;
	std::vector<int32> fStrengths;
	std::vector<uint16> fWeak;
	// Per weak cell: its table value before dithering, and the least
	// random number that raises it by one step (2^31, out of reach, where
	// none does).
	std::vector<int32> fWeakBase;
	std::vector<uint32> fWeakThreshold;
	std::vector<int32> fWeakStart;
	std::vector<int16> fCoveredFirst;
	std::vector<int16> fCoveredLast;
	// Rows and columns from 0 that the current tip (fTipExtent) and the
	// strengths last made (fWeakExtent) may use; outside them the buffers
	// hold an empty tip, so only that corner is cleared and remade. The
	// strengths hold as many rows as tips so far needed.
	int32 fTipExtent;
	int32 fWeakExtent;
};

#endif
