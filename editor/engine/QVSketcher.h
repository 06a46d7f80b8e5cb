// The geometry half of the editor's vector renderer: turns one shape with its
// paint settings into fill polygons and stroke outlines (caps, joins and
// dashes applied). It paints nothing itself; the scan-fill rasteriser derives
// from it and fills the two results.
#ifndef QV_SKETCHER_H
#define QV_SKETCHER_H

#include "QVColor.h"
#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVDash;
class QVFontData;
class QVPattern;
class QVGradientBuffer;

// Cap at either end of an open path. Entities store and archive these values.
enum qv_cap_mode : int32 {
	QV_ROUND_CAP = 2,
	QV_NO_CAP = 3,
	QV_BUTT_CAP = 4,
	QV_SQUARE_CAP = 5,
	QV_ARROW1_CAP = 6,
	QV_ARROW2_CAP = 7,
	QV_ARROW3_CAP = 8,
	QV_CIRCLE_CAP = 9,
	QV_DIAMOND_CAP = 10,
	QV_NAIL_CAP = 11
};

// Join between consecutive segments; 4, 5 and unknown values join as none.
enum qv_join_mode : int32 {
	QV_NONE_JOIN = 0,
	QV_MITER_JOIN = 1,
	QV_ROUND_JOIN = 2,
	QV_BEVEL_JOIN = 3,
	QV_ALWAYS_BEVEL_JOIN = 6
};

// How a stroke or a fill is painted.
enum style_mode : int32 {
	QV_STYLE_NONE = 0,
	QV_STYLE_COLOR = 1,
	QV_STYLE_PATTERN = 2,
	QV_STYLE_GRADIENT = 3
};

// 0 draws without anti-aliasing; any other value anti-aliases.
enum antg_mode : int32 {
	QV_ANTG_OFF = 0,
	QV_ANTG_ON = 1
};

// Display mode of the document view.
enum qv_object_preview : int32 {
	QV_PREVIEW_FULL = 0,
	QV_PREVIEW_OUTLINE = 1,
	QV_PREVIEW_WIREFRAME = 2
};

// Placement of one character of a string drawn along a path: its origin and
// its rotation in radians.
struct path_item {
	double x;
	double y;
	double angle;

	path_item() : x(0), y(0), angle(0) {}
	path_item(double px, double py, double a) : x(px), y(py), angle(a) {}
	bool operator==(const path_item& o) const
		{ return x == o.x && y == o.y && angle == o.angle; }
};

typedef QVPoint<double> qv_dpoint;
typedef QVList<QVPoint<double> > qv_point_list;
typedef QVList<QVList<QVPoint<double> >*> qv_polygon_list;

// Not thread-safe: one engine is used by one thread at a time (the
// rasteriser holds the global drawing lock around every operation).
class QVSketcher {
public:
	QVSketcher();
	virtual ~QVSketcher();

	QVSketcher(const QVSketcher&) = delete;
	QVSketcher& operator=(const QVSketcher&) = delete;

	virtual void DrawChar(char c, QVPoint<double> where);
	virtual void DrawString(const char* text, QVPoint<double> where);
	// Text at a point, from the character with index `start` on, placed as in
	// the whole string.
	virtual void DrawString(const char* text, QVPoint<double> where,
		int32 start);
	virtual void SetFontData(QVFontData* font);
	// Text along a Bézier path (groups of four points), starting `offset`
	// pixels along it.
	virtual void DrawString(char* text, QVList<QVPoint<double> > path,
		double offset);
	virtual void DrawLine(QVPoint<double> p1, QVPoint<double> p2);
	virtual void DrawLine(double x0, double y0, double x1, double y1);
	virtual void DrawPolygon(QVList<QVPoint<double> > points);
	virtual void DrawRect(QVList<QVPoint<double> > points);
	virtual void DrawRoundRect(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4, double rx, double ry);
	virtual void DrawEllipse(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4);
	virtual void DrawArc(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3);
	virtual void DrawBezier(QVList<QVPoint<double> > points);
	virtual void SetFrame(QVRect<int32> frame);
	virtual void SetOverlapStroke(bool overlap);
	virtual bool OverlapStroke() const;

	// Paint and geometry settings.
	QVRect<int32> Frame() const { return fFrame; }
	double Width() const { return fWidth; }
	// Widths of at most 1.0 (and every width in wireframe display) become
	// 1.00001, so that every width set here is stroked. Clears the width
	// array pointer.
	void SetWidth(double width);
	QVList<double>* WidthArray() const { return fWidthArray; }
	// One width per path point; the width becomes the largest entry. Dashing
	// inserts interpolated entries into the caller's list.
	void SetWidthArray(QVList<double>* widths);
	qv_join_mode LineJoinMode() const { return fJoinMode; }
	qv_cap_mode LineCapInMode() const { return fCapIn; }
	qv_cap_mode LineCapOutMode() const { return fCapOut; }
	double LineMiterLimit() const { return fMiterLimit; }
	void SetLineMode(qv_cap_mode start, qv_cap_mode end, qv_join_mode join,
		double miterLimit);
	antg_mode AntgMode() const { return fAntgMode; }
	void SetAntgMode(antg_mode mode) { fAntgMode = mode; }
	style_mode StrokeStyle() const { return fStrokeStyle; }
	void SetStrokeStyle(style_mode style) { fStrokeStyle = style; }
	style_mode FillStyle() const { return fFillStyle; }
	void SetFillStyle(style_mode style) { fFillStyle = style; }
	qv_color StrokeColor() const { return fStrokeColor; }
	void SetStrokeColor(qv_color color) { fStrokeColor = color; }
	qv_color FillColor() const { return fFillColor; }
	void SetFillColor(qv_color color) { fFillColor = color; }
	QVDash* StrokeDash() const { return fStrokeDash; }
	void SetStrokeDash(QVDash* dash) { fStrokeDash = dash; }

	QVPattern* StrokePattern() const { return fStrokePattern; }
	void SetStrokePattern(QVPattern* pattern) { fStrokePattern = pattern; }
	uint8 StrokePatternAlpha() const { return fStrokePatternAlpha; }
	void SetStrokePatternAlpha(uint8 alpha) { fStrokePatternAlpha = alpha; }
	double StrokePatternAngle() const { return fStrokePatternAngle; }
	QVPoint<double> StrokePatternCenter() const
		{ return fStrokePatternCenter; }
	void SetStrokePatternRotation(QVPoint<double> center, double angle)
		{ fStrokePatternCenter = center; fStrokePatternAngle = angle; }
	QVPoint<double> StrokePatternRefPoint() const
		{ return fStrokePatternRefPoint; }
	void SetStrokePatternRefPoint(QVPoint<double> p)
		{ fStrokePatternRefPoint = p; }

	QVPattern* FillPattern() const { return fFillPattern; }
	void SetFillPattern(QVPattern* pattern) { fFillPattern = pattern; }
	uint8 FillPatternAlpha() const { return fFillPatternAlpha; }
	void SetFillPatternAlpha(uint8 alpha) { fFillPatternAlpha = alpha; }
	double FillPatternAngle() const { return fFillPatternAngle; }
	QVPoint<double> FillPatternCenter() const { return fFillPatternCenter; }
	void SetFillPatternRotation(QVPoint<double> center, double angle)
		{ fFillPatternCenter = center; fFillPatternAngle = angle; }
	QVPoint<double> FillPatternRefPoint() const
		{ return fFillPatternRefPoint; }
	void SetFillPatternRefPoint(QVPoint<double> p)
		{ fFillPatternRefPoint = p; }

	QVGradientBuffer* StrokeGradient() const { return fStrokeGradient; }
	void SetStrokeGradient(QVGradientBuffer* g) { fStrokeGradient = g; }
	QVGradientBuffer* FillGradient() const { return fFillGradient; }
	void SetFillGradient(QVGradientBuffer* g) { fFillGradient = g; }

	qv_object_preview Display() const { return fDisplay; }
	// Call before SetWidth for the wireframe rule to apply.
	void SetDisplay(qv_object_preview display) { fDisplay = display; }
	bool Closed() const { return fClosed; }
	// Read by the outline computation: call before the drawing operation.
	void SetClosed(bool closed) { fClosed = closed; }
	QVFontData* FontData() const { return fFontData; }

	// Results of the last drawing operation, owned by the engine.
	QVList<QVList<QVPoint<double> >*>* Polygon() { return &fPolygons; }
	QVList<QVList<QVPoint<double> >*>* Outline() { return &fOutlines; }
	QVList<QVList<QVPoint<double> >*>* OutlineIn() { return &fOutlineIns; }
	QVList<QVList<QVPoint<double> >*>* OutlineOut() { return &fOutlineOuts; }
	QVList<path_item>* StringPath() { return fStringPath; }
	// Dash flags of the last dashed polygon (one per segment plus an end
	// marker).
	QVList<int>* DashFlags() { return &fDashFlags; }

	// Result list lifecycle.
	void ResetOutline();
	void ResetPolygon();
	void InitPolygon();
	void InitStringPath();
	void ResetStringPath();
	void ComputeOutline();

	// Shape set-up: append to the current polygon.
	void SetLine(QVPoint<double> p1, QVPoint<double> p2);
	void SetPolygon(QVList<QVPoint<double> > points);
	void SetRect(QVList<QVPoint<double> > points);
	void SetRect(QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3,
		QVPoint<double> p4);
	void SetRoundRect(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4, double rx, double ry);
	void SetEllipse(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4);
	void SetArc(QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3);
	void SetBezier(QVList<QVPoint<double> > points);

	// Splits the current polygon at the dash boundaries and writes the dash
	// flags.
	void DashOutline();

protected:
	void _computeBezier(QVPoint<double> p0, QVPoint<double> p1,
		QVPoint<double> p2, QVPoint<double> p3, double tolerance);
	void _ComputeStringPath(const char* text, double offset);

	// Caps: true for the start of the path, false for its end.
	void _ComputeButtCap(bool start);
	void _ComputeRoundCap(bool start);
	void _ComputeSquareCap(bool start);
	void _ComputeArrow1Cap(bool start);
	void _ComputeArrow2Cap(bool start);
	void _ComputeArrow3Cap(bool start);
	void _ComputeCircleCap(bool start);
	void _ComputeDiamondCap(bool start);
	void _ComputeNailCap(bool start);

	// Joins, called once per non-degenerate segment with its index.
	void _ComputeNoneJoin(int32 index);
	void _ComputeMiterJoin(int32 index);
	void _ComputeRoundJoin(int32 index);
	void _ComputeBevelJoin(int32 index);

private:
	void _DrawShapeBegin();
	void _DrawShapeEnd();
	void _RunCap(qv_cap_mode mode, bool start);
	void _RunJoin(int32 index);
	void _NewPair();
	bool _TakeFirstJoin();
	bool _IsClosingJoin(int32 index) const;
	void _SaveFirstSegment();
	void _ShiftToFirstSegment();
	void _MiterPoints(bool exactVertical);
	int _TurnCase() const;
	void _AppendMiter();
	void _AppendRound();
	void _MiterClip(QVPoint<double> m, QVPoint<double> e, QVPoint<double> s,
		qv_point_list* side);
	void _FallingArc(QVPoint<double> x, QVPoint<double> y,
		qv_point_list* side);
	void _RisingArc(QVPoint<double> x, QVPoint<double> y,
		qv_point_list* side);
	bool _DashUsable() const;

	// Paint and geometry settings, in the order the engine documents them.
	QVRect<int32> fFrame;
	double fWidth;
	QVList<double>* fWidthArray;
	qv_join_mode fJoinMode;
	qv_cap_mode fCapIn;
	qv_cap_mode fCapOut;
	double fMiterLimit;
	antg_mode fAntgMode;
	style_mode fStrokeStyle;
	style_mode fFillStyle;
	qv_color fStrokeColor;
	qv_color fFillColor;
	QVDash* fStrokeDash;
	QVPattern* fStrokePattern;
	uint8 fStrokePatternAlpha;
	double fStrokePatternAngle;
	QVPoint<double> fStrokePatternCenter;
	QVPoint<double> fStrokePatternRefPoint;
	QVPattern* fFillPattern;
	uint8 fFillPatternAlpha;
	double fFillPatternAngle;
	QVPoint<double> fFillPatternCenter;
	QVPoint<double> fFillPatternRefPoint;
	QVGradientBuffer* fStrokeGradient;
	QVGradientBuffer* fFillGradient;
	qv_object_preview fDisplay;
	bool fClosed;
	QVFontData* fFontData;

	// Results and work lists.
	qv_polygon_list fPolygons;
	qv_point_list* currentPolygon;
	QVList<int> fDashFlags;
	qv_polygon_list fOutlines;
	qv_polygon_list fOutlineIns;
	qv_polygon_list fOutlineOuts;
	qv_point_list* currentOutline;
	qv_point_list* currentIn;
	qv_point_list* currentOut;
	QVList<path_item>* fStringPath;

protected:
	// Working state of the outline computation (written before it is read).
	QVPoint<double> segStart, segEnd;
	double segLength;
	double segDirX, segDirY;
	double startWidth, endWidth;
	QVPoint<double> outStart, outEnd, inEnd, inStart;
	QVPoint<double> prevOutEnd, prevInEnd;
	QVPoint<double> prevSegStart, prevSegEnd;
	double prevSlope, curSlope;
	QVPoint<double> miterOut, miterIn;
	QVPoint<double> firstOutStart, firstOutEnd, firstInEnd, firstInStart;
	QVPoint<double> firstSegStart, firstSegEnd;
	int32 pointCount;

private:
	// The next join call is the first of its piece: it appends nothing and
	// records the piece's first segment (a path whose first segments have
	// zero length starts at its first real segment, and a dash starts
	// afresh instead of joining back into the gap before it).
	bool fFirstJoinPending;
	// Index of the segment whose join closes a closed path (its last
	// non-degenerate segment), or -1.
	int32 fClosingIndex;
};

#endif
