// The scan-fill rasteriser: lets the stroking engine build a shape's fill
// polygons and stroke outlines, then fills them into a tiled bitmap with
// the non-zero winding rule, anti-aliased or not, painting with a colour, a
// pattern or a gradient.
#ifndef QV_ZIP_SKETCHER_H
#define QV_ZIP_SKETCHER_H

#include <vector>

#include "QVLocker.h"
#include "QVSketcher.h"

class QVBitmap;
class QVBitmapWriter;

// Serialises all rasterising in the process: every drawing operation of
// every rasteriser holds it (recursive).
extern QVLocker lock_sketcher;

class QVZipSketcher : public QVSketcher {
public:
	QVZipSketcher();
	~QVZipSketcher() override;

	// The target bitmap (not owned). Does not take the drawing lock.
	void SetBuffer(QVBitmap* buffer) { fBuffer = buffer; }
	QVBitmap* Buffer() const { return fBuffer; }
	// The frame becomes `rect` grown by one pixel on every side; spans are
	// clipped to it. Does not take the drawing lock.
	void SetFrame(QVRect<int32> rect) override;
	void SetOverlapStroke(bool overlap) override { fOverlapStroke = overlap; }
	bool OverlapStroke() const override { return fOverlapStroke; }
	// Keeps a copy of a non-empty name; null or empty clears it.
	void SetName(const char* name);
	const char* Name() const { return fName; }

	void DrawChar(char c, QVPoint<double> where) override;
	void DrawString(const char* text, QVPoint<double> where) override;
	void DrawString(const char* text, QVPoint<double> where, int32 start)
		override;
	void DrawString(char* text, QVList<QVPoint<double> > path, double offset)
		override;
	void DrawLine(QVPoint<double> p1, QVPoint<double> p2) override;
	void DrawLine(double x0, double y0, double x1, double y1) override;
	void DrawPolygon(QVList<QVPoint<double> > points) override;
	void DrawRect(QVList<QVPoint<double> > points) override;
	void DrawRoundRect(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4, double rx, double ry) override;
	void DrawEllipse(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4) override;
	void DrawArc(QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3)
		override;
	void DrawBezier(QVList<QVPoint<double> > points) override;

	// One polygon handed to the filler: fixed-point vertices (X in 1/256,
	// Y in 1/8 pixel).
	struct PointListHeader {
		int32 length;
		const int32* points;	// X, Y pairs
	};

	// One non-horizontal edge, stepped one sub-scanline at a time with an
	// integer error term.
	struct EdgeState {
		EdgeState* next;
		int32 x;
		int32 startY;
		int32 wholePixelXMove;
		int32 xDirection;
		int32 errorTerm;
		int32 errorTermAdjUp;
		int32 errorTermAdjDown;
		int32 count;
		int32 windingDirection;
	};

private:
	bool _CanDraw() const;
	void _PolygonDraw();
	void _PolygonFill(QVList<QVList<QVPoint<double> >*>& polygons);
	void _PolygonStroke(QVList<QVPoint<double> >* outline);
	void _FastFillPolygon(PointListHeader* polygons, int32 count, int unused,
		int32 xOffset, int32 yOffset);
	void _BuildGET(PointListHeader* polygons, int32 count, EdgeState* edges,
		int32 xOffset, int32 yOffset);
	void _MoveXSortedToAET(int32 y);
	// The frame in coverage units: first and end X in 1/256 pixel, and
	// its width in columns.
	struct RunClip {
		int64 start;
		int64 end;
		int32 columns;
	};
	RunClip _RunClip() const;
	void _Touch(int32 column);
	void _AddRun(int64 start, int64 end, const RunClip& clip);
	// The same run on all eight sub-scanlines of a pixel row.
	void _AddRowRun(int64 start, int64 end, const RunClip& clip);
	void _ScanCoverage(int32 y);
	bool _ScanWholeRow(int32 y);
	void _AdvanceAET();
	void _XSortAET();
	void _PaintRow(int32 pixelY);
	void _HLineStroke(int32 x1, int32 x2, int32 y, bool stroke);
	void _HLineRuns(int32 x1, int32 x2, int32 y, bool stroke);

	QVBitmap* fBuffer;
	// Writes into fBuffer while a polygon is filled (under one hold of its
	// lock).
	QVBitmapWriter* fWriter;
	char* fName;
	// One pixel per frame column: the span being painted.
	std::vector<uint32> fSpan;
	bool fFillPass;
	int32 fMode;
	bool fOverlapStroke;
	EdgeState* fGET;
	EdgeState* fAET;
	// Coverage of the pixel row being scanned, one sum per frame column in
	// 1/256 pixel × sub-scanlines, kept as partial-column sums (fCoverage)
	// plus a running difference for whole columns (fCoverageStep, one
	// entry more), so that a run costs the same whatever its length.
	std::vector<int32> fCoverage;
	std::vector<int32> fCoverageStep;
	// Columns of the current row whose sums were written: the first
	// fTouchedCount entries.
	std::vector<int32> fTouched;
	size_t fTouchedCount;
	// Columns noted in the row, each time it was noted (a run over a whole
	// row counts for its eight sub-scanlines): a row with many is resolved
	// column by column.
	size_t fTouches;
	// One bit a column (and one past the last), all clear between rows:
	// sorts the touched columns.
	std::vector<uint64> fTouchedBits;
	// The frame of the polygon being filled, in coverage units.
	RunClip fClip;
	int32 fMinX;
	int32 fMaxX;
	// Columns of the frame; the per-column buffers may hold more.
	int32 fColumns;
	// Scratch storage kept between shapes: fixed-point polygons, edges and
	// the edge sort.
	std::vector<std::vector<int32> > fFixed;
	std::vector<EdgeState> fEdges;
	std::vector<EdgeState*> fSortedEdges;
	// The whole-row scan's active edges and their stepped positions.
	std::vector<EdgeState*> fRowEdges;
	std::vector<int32> fRowPositions;
	// Inside a drawing operation (the engine's operations may nest).
	bool fDrawing;
};

#endif
