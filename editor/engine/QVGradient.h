// A gradient's colour ramp: an ordered, contiguous list of segments covering
// the positions 0 to 1, the colour lookup at any position with a 100-sample
// table for the renderers, the archive keys, the segment record of the
// gradient file, and the editing operations of the gradient editor, which
// first selects a run of segments and then calls one operation on it.
//
// No locking: lookups write the search hint and fill the sample table, so a
// gradient is used from one thread at a time (drawing runs under the
// rasteriser's global lock).
#ifndef QV_GRADIENT_H
#define QV_GRADIENT_H

#include <cstdio>

#include "QVGradientItem.h"
#include "SupportDefs.h"

class BFile;
class QVMessage;

class QVGradient {
public:
	enum { kSampleCount = 100 };

	// Empty: no segments, no name.
	QVGradient();
	explicit QVGradient(const char* name);
	// Reads the segment keys of an archive (see Archive).
	explicit QVGradient(QVMessage* archive);
	virtual ~QVGradient();

	QVGradient(const QVGradient&) = delete;
	QVGradient& operator=(const QVGradient&) = delete;

	// Same count and equal segments in the same order.
	bool operator==(const QVGradient& other) const;

	// Makes one default segment the whole list and the selected run; for an
	// empty gradient.
	void create_default_gradient();

	// Adds "grad_num_item" and one entry per segment under each
	// "grad_item_..." key, "grad_type" and "grad_color".
	void Archive(QVMessage* archive);

	// Deep copy of the other gradient's segments, selection and search hint;
	// the name is not copied (the gradient has none afterwards). Like load,
	// it makes the next buffered lookup sample the new segments.
	void Copy(QVGradient* other);
	// Deletes every segment, the name, the selection and the search hint.
	void Eraze();

	int32 Size() const { return fCount; }
	// True when the gradient has no segments.
	bool IsData() const { return fFirst == nullptr; }

	void Trunc();
	void CutHead();

	// The place of the lookups' search hint in the list (0 for the first
	// segment), -1 without one. Where segments touch or overlap, a lookup
	// answers the one it reaches first from there.
	int32 hint_index() const;

	QVGradientItem* get_first_item() const { return fFirst; }
	QVGradientItem* get_last_item() const { return fLast; }
	void SetSelLeft(QVGradientItem* item) { fSelLeft = item; }
	void SetSelRight(QVGradientItem* item) { fSelRight = item; }
	QVGradientItem* GetSelLeft() const { return fSelLeft; }
	QVGradientItem* GetSelRight() const { return fSelRight; }

	void SetName(const char* name);
	const char* GetName() const { return fName; }

	// Lookups. get_item_at answers the segment holding pos, or null (and
	// dumps the list to stderr). get_color_at blends inside that segment;
	// get_buffered_color_at reads the sample table, filled on first use.
	QVGradientItem* get_item_at(double pos);
	void get_color_at(double pos, double* r, double* g, double* b, double* a);
	// Defined below the class, so that renderers taking one colour a pixel
	// pay no call for it.
	inline void get_buffered_color_at(double pos, double* r, double* g,
		double* b, double* a);

	// The buffered colours as ready 32-bit pixels (alpha in the top byte,
	// blue in the lowest), entry i holding the colour at i / (kPixelCount -
	// 1). Built with the sample table, so renderers pay for the colour
	// conversion once per list instead of once per pixel. `saturate` holds
	// each component to 0..255; otherwise a byte is the low 8 bits of 255 ×
	// component, as whole-raster drawing stores it.
	enum { kPixelCount = 1024 };
	const uint32* pixel_table(bool saturate);
	// Tells the pixel tables' builds apart: a number no other build of any
	// list had, taken when pixel_table last filled them (0 before).
	uint64 pixel_table_generation() const { return fPixelsGeneration; }
	// The table entry nearest to a coefficient, which is limited to 0..1 as
	// the buffered lookup does (NaN reads as 0).
	static int32 pixel_index(double coef)
	{
		coef = coef > 0.0 ? coef : 0.0;
		coef = coef < 1.0 ? coef : 1.0;
		return static_cast<int32>(coef * (kPixelCount - 1) + 0.5);
	}

	// Blend curves: middle m and position t inside the segment, both 0..1.
	static double linear_coef(double m, double t);
	static double calc_curved_factor(double m, double t);
	static double calc_sine_factor(double m, double t);
	static double calc_circle_increasing_factor(double m, double t);
	static double calc_circle_decreasing_factor(double m, double t);
	// In place: (r, g, b) to (h, s, v) and back, all 0..1.
	static void calc_rgb_to_hsv(double* r, double* g, double* b);
	static void calc_hsv_to_rgb(double* h, double* s, double* v);

	// Editing operations on the selected run (selection left .. right). A
	// run that is not set, or whose right end does not follow its left end
	// in the list, leaves the gradient unchanged.
	void split_midpoint();
	void split_point(double pos);
	void split_point_color(double pos, double r, double g, double b, double a);
	void suppress();
	void recenter();
	void redistribute();
	void flip();
	void split_uniform(int n);
	void replicate(int n);
	void blend_endpoints(double r0, double g0, double b0, double a0, double r1,
		double g1, double b1, double a1, int blend_colors, int blend_opacity);
	// A detached copy of the run; the caller owns it (free_items).
	QVGradientItem* save_selection();
	// Replaces the run by the detached list `run`, which the gradient takes.
	void replace_selection(QVGradientItem* run);

	// Helpers on explicit segments of this gradient.
	void split_midpoint_atom(QVGradientItem* s, QVGradientItem** left,
		QVGradientItem** right);
	void split_point_atom(QVGradientItem* s, QVGradientItem** left,
		QVGradientItem** right, double pos, double r, double g, double b,
		double a);
	void split_uniform_atom(QVGradientItem* s, int n, QVGradientItem** first,
		QVGradientItem** last);
	void compress_range(QVGradientItem* from, QVGradientItem* to,
		double newLeft, double newRight);
	void compress_left(QVGradientItem* rangeLeft, QVGradientItem* rangeRight,
		QVGradientItem* dragged, double pos);
	double move(QVGradientItem* rangeLeft, QVGradientItem* rangeRight,
		double delta);
	void resize(QVGradientItem* left, QVGradientItem* right, double pos);
	// Deletes `item` and every segment after it. When `item` belongs to this
	// gradient, the list then ends before it.
	void free_items(QVGradientItem* item);

	// The segment record of the gradient file: "QVGR", the name's length and
	// bytes, the segment count and 96 bytes per segment, little-endian.
	// load leaves the list unchanged for a record it cannot read whole.
	void load(BFile* file);
	void save(BFile* file);

	void PrintToStream() const;
	void dump_gradient(FILE* stream) const;

private:
	bool _RunIsValid() const;
	int32 _RunLength() const;
	// Links the detached list first..last in place of the run and deletes
	// the run; the new list becomes the run.
	void _ReplaceRun(QVGradientItem* first, QVGradientItem* last);
	void _Append(QVGradientItem* item);
	// Links item after last of the detached list first..last.
	static void _Link(QVGradientItem*& first, QVGradientItem*& last,
		QVGradientItem* item);
	void _Forget(QVGradientItem* item);
	void _Recount();
	double _BlendFactor(const QVGradientItem* item, double m, double t) const;
	void _Sample();

	char* fName;
	QVGradientItem* fFirst;
	QVGradientItem* fLast;
	QVGradientItem* fHint;
	QVGradientItem* fSelLeft;
	QVGradientItem* fSelRight;
	int32 fCount;
	// Red, green, blue and alpha samples at i / 99 for i = 0..99, written
	// by the first sampling (a gradient that is never drawn, such as the
	// one every shape keeps for its fill, never fills them).
	double fSamples[4][kSampleCount];
	bool fSampled;
	// The pixel tables, wrapping [0] and saturating [1]; valid while
	// fPixelsReady is set, which only a new sampling clears.
	uint32 fPixels[2][kPixelCount];
	bool fPixelsReady = false;
	uint64 fPixelsGeneration = 0;
};

inline void
QVGradient::get_buffered_color_at(double pos, double* r, double* g,
	double* b, double* a)
{
	if (r == nullptr || g == nullptr || b == nullptr || a == nullptr)
		return;
	if (!fSampled)
		_Sample();

	// NaN, which only a degenerate geometry produces, reads as 0.
	if (!(pos > 0.0))
		pos = 0.0;
	else if (pos > 1.0)
		pos = 1.0;
	double x = pos * 99.0;
	int i = static_cast<int>(x);
	float fraction = static_cast<float>(x - i);

	double* out[4] = { r, g, b, a };
	if (i > 98) {
		for (int k = 0; k < 4; k++)
			*out[k] = fSamples[k][i];
	} else {
		for (int k = 0; k < 4; k++) {
			*out[k] = fSamples[k][i] * (1.0 - fraction)
				+ fSamples[k][i + 1] * fraction;
		}
	}
}

#endif
