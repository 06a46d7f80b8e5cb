// Scan conversion of the stroking engine's polygons: an edge-list filler in
// fixed point (X in 1/256 pixel, Y in 8 sub-scanlines a pixel row) that sums
// the coverage of each pixel row and paints the row as one span.
#include "QVZipSketcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "QVBitmap.h"
#include "QVPattern.h"

#include "QVGradientBuffer.h"

QVLocker lock_sketcher;

namespace {

// Coordinates are clamped to this many pixels either side of the origin, so
// that fixed-point values and their differences stay inside 32 bits.
const double kCoordinateLimit = 1 << 21;

// Stretches of one colour at least this long are composed as a colour run
// rather than through the span buffer.
const int32 kLongRun = 24;

// Largest frame width the per-column buffers are made for.
const int64 kMaxFrameWidth = 1 << 20;

class SketcherLock {
public:
	SketcherLock() { lock_sketcher.Lock(); }
	~SketcherLock() { lock_sketcher.Unlock(); }
};

inline int32
ToFixed(double value, double scale)
{
	value = std::max(-kCoordinateLimit, std::min(kCoordinateLimit, value));
	return static_cast<int32>(value * scale);
}

// Coverage sum of a pixel (8 sub-scanlines of up to 256) to alpha.
inline uint32
CoverageAlpha(int32 coverage)
{
	uint32 alpha = (static_cast<uint32>(coverage) * 255) >> 11;
	return alpha > 255 ? 255 : alpha;
}

// v × a / 255 with the remainder dropped, for v and a from 0 to 255.
inline uint32
Scale255(uint32 v, uint32 a)
{
	uint32 p = v * a;
	return (p + (p >> 8) + 1) >> 8;
}

inline int64
Wrap(int64 value, int64 period)
{
	int64 r = value % period;
	return r < 0 ? r + period : r;
}

// Converts polygons to fixed point; a polygon with a coordinate that is not
// a number is left out.
bool
ToFixedPolygon(QVList<QVPoint<double> >* points, bool close,
	std::vector<int32>& out)
{
	const int32 n = points != nullptr ? points->CountItems() : 0;
	out.resize(2 * (static_cast<size_t>(n) + (close && n > 0 ? 1 : 0)));
	int32* to = out.data();
	for (int32 i = 0; i < n; i++) {
		QVPoint<double> p = points->ItemAt(i);
		if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
			out.clear();
			return false;
		}
		*to++ = ToFixed(p.x, 256.0);
		*to++ = ToFixed(p.y, 8.0);
	}
	if (close && n > 0) {
		*to++ = out[0];
		*to++ = out[1];
	}
	return true;
}

}	// namespace


QVZipSketcher::QVZipSketcher()
	:
	fBuffer(nullptr),
	fWriter(nullptr),
	fName(nullptr),
	fFillPass(true),
	fMode(QV_BITMAP_COPY),
	fOverlapStroke(true),
	fGET(nullptr),
	fAET(nullptr),
	fTouchedCount(0),
	fTouches(0),
	fClip(),
	fMinX(0),
	fMaxX(-1),
	fColumns(0),
	fDrawing(false)
{
}


QVZipSketcher::~QVZipSketcher()
{
	std::free(fName);
}


void
QVZipSketcher::SetFrame(QVRect<int32> rect)
{
	// A frame on the edge of the 32-bit range cannot grow by a pixel.
	QVRect<int32> grown;
	if (rect.left != INT32_MIN && rect.top != INT32_MIN
		&& rect.right != INT32_MAX && rect.bottom != INT32_MAX) {
		grown = QVRect<int32>(rect.left - 1, rect.top - 1, rect.right + 1,
			rect.bottom + 1);
	}
	const int64 width = static_cast<int64>(grown.right) - grown.left + 1;
	if (!grown.IsValid() || width > kMaxFrameWidth)
		grown = QVRect<int32>();
	QVSketcher::SetFrame(grown);

	if (!grown.IsValid()) {
		fColumns = 0;
		return;
	}
	// The per-column sums and bits are all zero between rows, so buffers
	// made for a wider frame serve as they are: a frame costs nothing per
	// column unless it is wider than any before (or far narrower, when the
	// memory is given back).
	const size_t columns = static_cast<size_t>(width);
	const size_t held = fCoverage.size();
	if (held >= columns && held / 8 <= columns + 4096) {
		fColumns = width;
		return;
	}
	fColumns = 0;
	fSpan.clear();
	fCoverage.clear();
	fCoverageStep.clear();
	fTouchedBits.clear();
	try {
		fSpan.assign(width, 0);
		fCoverage.assign(width, 0);
		fCoverageStep.assign(width + 1, 0);
		fTouchedBits.assign(width / 64 + 1, 0);
		fColumns = width;
	} catch (const std::bad_alloc&) {
		fSpan.clear();
		fCoverage.clear();
		fCoverageStep.clear();
		fTouchedBits.clear();
	}
}


void
QVZipSketcher::SetName(const char* name)
{
	std::free(fName);
	fName = name != nullptr && name[0] != '\0' ? strdup(name) : nullptr;
}


bool
QVZipSketcher::_CanDraw() const
{
	return fBuffer != nullptr && Frame().IsValid() && fColumns > 0;
}


// Every drawing operation: under the drawing lock, build the shape with the
// stroking engine and fill it. The engine's operations may call each other
// through these overrides; only the outermost one fills.
#define QV_ZIP_DRAW(call) \
	SketcherLock locked; \
	if (!_CanDraw()) \
		return; \
	if (fDrawing) { \
		call; \
		return; \
	} \
	fDrawing = true; \
	call; \
	fDrawing = false; \
	_PolygonDraw()


void
QVZipSketcher::DrawChar(char c, QVPoint<double> where)
{
	QV_ZIP_DRAW(QVSketcher::DrawChar(c, where));
}


void
QVZipSketcher::DrawString(const char* text, QVPoint<double> where)
{
	QV_ZIP_DRAW(QVSketcher::DrawString(text, where));
}


void
QVZipSketcher::DrawString(const char* text, QVPoint<double> where,
	int32 start)
{
	QV_ZIP_DRAW(QVSketcher::DrawString(text, where, start));
}


void
QVZipSketcher::DrawString(char* text, QVList<QVPoint<double> > path,
	double offset)
{
	QV_ZIP_DRAW(QVSketcher::DrawString(text, path, offset));
}


void
QVZipSketcher::DrawLine(QVPoint<double> p1, QVPoint<double> p2)
{
	QV_ZIP_DRAW(QVSketcher::DrawLine(p1, p2));
}


void
QVZipSketcher::DrawLine(double x0, double y0, double x1, double y1)
{
	QV_ZIP_DRAW(QVSketcher::DrawLine(x0, y0, x1, y1));
}


void
QVZipSketcher::DrawPolygon(QVList<QVPoint<double> > points)
{
	QV_ZIP_DRAW(QVSketcher::DrawPolygon(points));
}


void
QVZipSketcher::DrawRect(QVList<QVPoint<double> > points)
{
	QV_ZIP_DRAW(QVSketcher::DrawRect(points));
}


void
QVZipSketcher::DrawRoundRect(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4, double rx, double ry)
{
	QV_ZIP_DRAW(QVSketcher::DrawRoundRect(p1, p2, p3, p4, rx, ry));
}


void
QVZipSketcher::DrawEllipse(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4)
{
	QV_ZIP_DRAW(QVSketcher::DrawEllipse(p1, p2, p3, p4));
}


void
QVZipSketcher::DrawArc(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3)
{
	QV_ZIP_DRAW(QVSketcher::DrawArc(p1, p2, p3));
}


void
QVZipSketcher::DrawBezier(QVList<QVPoint<double> > points)
{
	QV_ZIP_DRAW(QVSketcher::DrawBezier(points));
}

#undef QV_ZIP_DRAW


void
QVZipSketcher::_PolygonDraw()
{
	SketcherLock locked;
	const qv_color kOutline(80, 80, 80, 255);
	const qv_color kWireframe(51, 102, 152, 255);

	bool drawFill = false;
	bool drawStroke = false;
	switch (Display()) {
		case QV_PREVIEW_FULL:
			drawFill = FillColor().A() != 0 && FillStyle() != QV_STYLE_NONE;
			drawStroke = StrokeColor().A() != 0
				&& StrokeStyle() != QV_STYLE_NONE;
			break;
		case QV_PREVIEW_OUTLINE:
			SetFillStyle(QV_STYLE_NONE);
			if (StrokeStyle() == QV_STYLE_PATTERN
				|| StrokeStyle() == QV_STYLE_GRADIENT) {
				SetStrokeStyle(QV_STYLE_COLOR);
				SetStrokeColor(kOutline);
			}
			if (StrokeColor().A() == 0 || StrokeStyle() == QV_STYLE_NONE) {
				SetStrokeStyle(QV_STYLE_COLOR);
				SetStrokeColor(kWireframe);
			}
			drawStroke = true;
			break;
		case QV_PREVIEW_WIREFRAME:
			SetStrokeStyle(QV_STYLE_COLOR);
			SetStrokeColor(kWireframe);
			drawStroke = true;
			break;
		default:
			return;
	}
	drawStroke = drawStroke && Width() > 1.0;

	// Every span of the shape goes to the bitmap under one hold of its lock.
	QVBitmapWriter writer(fBuffer);
	fWriter = &writer;
	auto strokes = [this]() {
		QVList<QVList<QVPoint<double> >*>* outlines = Outline();
		for (int32 i = 0; i < outlines->CountItems(); i++)
			_PolygonStroke(outlines->ItemAt(i));
	};
	if (fOverlapStroke) {
		if (drawFill)
			_PolygonFill(*Polygon());
		if (drawStroke)
			strokes();
	} else {
		if (drawStroke)
			strokes();
		if (drawFill)
			_PolygonFill(*Polygon());
	}
	fWriter = nullptr;
}


void
QVZipSketcher::_PolygonFill(QVList<QVList<QVPoint<double> >*>& polygons)
{
	const int32 n = polygons.CountItems();
	if (fFixed.size() < static_cast<size_t>(n))
		fFixed.resize(n);
	std::vector<PointListHeader> headers;
	headers.reserve(n);
	for (int32 i = 0; i < n; i++) {
		if (!ToFixedPolygon(polygons.ItemAt(i), true, fFixed[i]))
			continue;
		headers.push_back(PointListHeader{
			static_cast<int32>(fFixed[i].size() / 2), fFixed[i].data()});
	}
	fFillPass = true;
	if (!headers.empty())
		_FastFillPolygon(headers.data(), headers.size(), 2, 0, 0);
}


void
QVZipSketcher::_PolygonStroke(QVList<QVPoint<double> >* outline)
{
	if (fFixed.empty())
		fFixed.resize(1);
	std::vector<int32>& fixed = fFixed[0];
	if (!ToFixedPolygon(outline, false, fixed))
		return;
	PointListHeader header{static_cast<int32>(fixed.size() / 2),
		fixed.data()};
	fFillPass = false;
	_FastFillPolygon(&header, 1, 2, 0, 0);
}


void
QVZipSketcher::_FastFillPolygon(PointListHeader* polygons, int32 count, int,
	int32 xOffset, int32 yOffset)
{
	int64 edgeCount = 0;
	for (int32 i = 0; i < count; i++) {
		if (polygons[i].length >= 3)
			edgeCount += polygons[i].length;
	}
	if (edgeCount == 0)
		return;
	try {
		if (fEdges.size() < static_cast<size_t>(edgeCount))
			fEdges.resize(edgeCount);
	} catch (const std::bad_alloc&) {
		return;
	}
	_BuildGET(polygons, count, fEdges.data(), xOffset, yOffset);

	const QVRect<int32> frame = Frame();
	const int64 firstSub = static_cast<int64>(frame.top) * 8;
	const int64 endSub = (static_cast<int64>(frame.bottom) + 1) * 8;
	fAET = nullptr;
	fMinX = INT32_MAX;
	fMaxX = INT32_MIN;
	int32 pendingRow = 0;
	bool pending = false;

	fClip = _RunClip();
	int32 y = fGET != nullptr ? fGET->startY : 0;
	while (fGET != nullptr || fAET != nullptr) {
		if (y >= endSub)
			break;
		// Nothing active: skip the empty sub-scanlines up to the next edge.
		if (fAET == nullptr && fGET->startY > y)
			y = fGET->startY;
		_MoveXSortedToAET(y);
		if (y >= firstSub) {
			const int32 row = y >> 3;
			if (pending && row != pendingRow) {
				_PaintRow(pendingRow);
				pending = false;
			}
			if (_ScanWholeRow(y)) {
				if (fMinX <= fMaxX) {
					pending = true;
					pendingRow = row;
				}
				y += 8;
				continue;
			}
			_ScanCoverage(y);
			if (fMinX <= fMaxX) {
				pending = true;
				pendingRow = row;
			}
		}
		_AdvanceAET();
		_XSortAET();
		y++;
	}
	if (pending)
		_PaintRow(pendingRow);
	fGET = nullptr;
	fAET = nullptr;
}


void
QVZipSketcher::_BuildGET(PointListHeader* polygons, int32 count,
	EdgeState* edges, int32 xOffset, int32 yOffset)
{
	std::vector<EdgeState*>& sorted = fSortedEdges;
	sorted.clear();
	EdgeState* edge = edges;
	for (int32 k = 0; k < count; k++) {
		const int32 n = polygons[k].length;
		if (n < 3)
			continue;
		const int32* v = polygons[k].points;
		for (int32 i = 0; i < n; i++) {
			const int32 prev = i == 0 ? n - 1 : i - 1;
			int32 x0 = v[2 * prev] + xOffset;
			int32 y0 = v[2 * prev + 1] + yOffset;
			int32 x1 = v[2 * i] + xOffset;
			int32 y1 = v[2 * i + 1] + yOffset;
			if (y0 == y1)
				continue;
			int32 winding = y1 > y0 ? -1 : 1;
			if (y0 > y1) {
				std::swap(x0, x1);
				std::swap(y0, y1);
			}
			const int32 dy = y1 - y0;
			const int32 dx = x1 - x0;
			const int32 width = dx < 0 ? -dx : dx;
			edge->next = nullptr;
			edge->x = x0;
			edge->startY = y0;
			edge->xDirection = dx > 0 ? 1 : -1;
			edge->count = dy;
			edge->errorTermAdjDown = dy;
			edge->errorTerm = dx < 0 ? 1 - dy : 0;
			edge->wholePixelXMove = (width / dy) * edge->xDirection;
			edge->errorTermAdjUp = width % dy;
			edge->windingDirection = winding;
			sorted.push_back(edge);
			edge++;
		}
	}
	// By start Y, then X; ties keep their polygon order (the edges lie in
	// one array, so their addresses give it).
	std::sort(sorted.begin(), sorted.end(),
		[](const EdgeState* a, const EdgeState* b) {
			if (a->startY != b->startY)
				return a->startY < b->startY;
			if (a->x != b->x)
				return a->x < b->x;
			return a < b;
		});
	fGET = nullptr;
	for (size_t i = sorted.size(); i-- > 0;) {
		sorted[i]->next = fGET;
		fGET = sorted[i];
	}
}


void
QVZipSketcher::_MoveXSortedToAET(int32 y)
{
	// The edges starting at y come in X order, so each one's place lies at
	// or after the place of the one before: the walk goes on from there
	// instead of from the head (the same places, found in one pass).
	EdgeState** link = &fAET;
	while (fGET != nullptr && fGET->startY == y) {
		EdgeState* edge = fGET;
		fGET = edge->next;
		while (*link != nullptr && (*link)->x < edge->x)
			link = &(*link)->next;
		edge->next = *link;
		*link = edge;
	}
}


// The frame in the units of the coverage sums.
QVZipSketcher::RunClip
QVZipSketcher::_RunClip() const
{
	const QVRect<int32> frame = Frame();
	return RunClip{static_cast<int64>(frame.left) * 256,
		(static_cast<int64>(frame.right) + 1) * 256, frame.PixelWidth()};
}


// Notes a column of the scanned row whose sums were written.
inline void
QVZipSketcher::_Touch(int32 column)
{
	if (fTouchedCount == fTouched.size())
		fTouched.resize(fTouched.size() * 2 + 64);
	fTouched[fTouchedCount++] = column;
	fTouches++;
}


// Adds the run from X `start` to `end` (1/256 pixel, start < end) of one
// sub-scanline to the coverage of its pixel row, clipped to the frame.
inline void
QVZipSketcher::_AddRun(int64 start, int64 end, const RunClip& clip)
{
	int32* coverage = fCoverage.data();
	int32* step = fCoverageStep.data();
	start = std::max(start, clip.start);
	end = std::min(end, clip.end);
	if (start >= end)
		return;
	start -= clip.start;
	end -= clip.start;
	const int32 first = static_cast<int32>(start >> 8);
	const int32 last = static_cast<int32>(end >> 8);
	if (first == last) {
		coverage[first] += static_cast<int32>(end - start);
		_Touch(first);
	} else {
		coverage[first] += 256 - static_cast<int32>(start & 255);
		step[first + 1] += 256;
		step[last] -= 256;
		if ((end & 255) != 0 && last < clip.columns)
			coverage[last] += static_cast<int32>(end & 255);
		_Touch(first);
		_Touch(first + 1);
		_Touch(last);
	}
	const int32 lastTouched = static_cast<int32>((end - 1) >> 8);
	fMinX = std::min(fMinX, first);
	fMaxX = std::max(fMaxX, lastTouched);
}


// _AddRun for the eight sub-scanlines of a row that all hold the run: the
// same sums, touched columns, touch count (so that the row is resolved the
// same way) and extent as eight calls.
inline void
QVZipSketcher::_AddRowRun(int64 start, int64 end, const RunClip& clip)
{
	start = std::max(start, clip.start);
	end = std::min(end, clip.end);
	if (start >= end)
		return;
	start -= clip.start;
	end -= clip.start;
	int32* coverage = fCoverage.data();
	int32* step = fCoverageStep.data();
	const int32 first = static_cast<int32>(start >> 8);
	const int32 last = static_cast<int32>(end >> 8);
	// Each column is noted once, but counts eight times.
	const size_t touches = first == last ? 1 : 3;
	if (fTouchedCount + touches > fTouched.size())
		fTouched.resize(fTouched.size() * 2 + 64);
	int32* touched = fTouched.data() + fTouchedCount;
	fTouchedCount += touches;
	fTouches += 8 * touches;
	if (first == last) {
		coverage[first] += 8 * static_cast<int32>(end - start);
		touched[0] = first;
	} else {
		coverage[first] += 8 * (256 - static_cast<int32>(start & 255));
		step[first + 1] += 8 * 256;
		step[last] -= 8 * 256;
		if ((end & 255) != 0 && last < clip.columns)
			coverage[last] += 8 * static_cast<int32>(end & 255);
		touched[0] = first;
		touched[1] = first + 1;
		touched[2] = last;
	}
	const int32 lastTouched = static_cast<int32>((end - 1) >> 8);
	fMinX = std::min(fMinX, first);
	fMaxX = std::max(fMaxX, lastTouched);
}


// Adds the runs of one sub-scanline where the winding is not 0 to the
// coverage of its pixel row, clipped to the frame.
void
QVZipSketcher::_ScanCoverage(int32)
{
	EdgeState* edge = fAET;
	if (edge == nullptr)
		return;
	const RunClip& clip = fClip;
	int32 winding = edge->windingDirection;
	for (EdgeState* right = edge->next; right != nullptr;
			edge = right, right = right->next) {
		if (winding != 0 && right->x > edge->x)
			_AddRun(edge->x, right->x, clip);
		winding += right->windingDirection;
	}
}


// Scans the eight sub-scanlines of the pixel row starting at sub-scanline
// y in one go, when they all have the same active edges in the same order:
// no edge starts or ends inside the row and none passes another. The edges'
// positions are stepped into a table first (exactly as _AdvanceAET steps
// them), the runs are added from it, and the list is brought to the state
// after the row's last step. Answers false, with nothing changed, for rows
// that need the sub-scanline by sub-scanline walk.
bool
QVZipSketcher::_ScanWholeRow(int32 y)
{
	if ((y & 7) != 0 || fAET == nullptr
		|| (fGET != nullptr && fGET->startY < y + 8))
		return false;
	std::vector<EdgeState*>& edges = fRowEdges;
	edges.clear();
	// Edges that keep their X through the row (vertical ones) give every
	// sub-scanline the same runs.
	bool still = true;
	for (EdgeState* edge = fAET; edge != nullptr; edge = edge->next) {
		if (edge->count < 8)
			return false;
		still = still && edge->wholePixelXMove == 0
			&& edge->errorTermAdjUp == 0 && edge->errorTerm <= 0;
		edges.push_back(edge);
	}
	const size_t n = edges.size();
	if (still) {
		const RunClip& clip = fClip;
		int32 winding = edges[0]->windingDirection;
		for (size_t e = 0; e + 1 < n; e++) {
			if (winding != 0 && edges[e + 1]->x > edges[e]->x)
				_AddRowRun(edges[e]->x, edges[e + 1]->x, clip);
			winding += edges[e + 1]->windingDirection;
		}
		// Eight steps change no X and no error term; they end the edges
		// that have no sub-scanline left. The order stays.
		EdgeState** link = &fAET;
		for (size_t e = 0; e < n; e++) {
			EdgeState* edge = edges[e];
			edge->count -= 8;
			if (edge->count == 0)
				continue;
			*link = edge;
			link = &edge->next;
		}
		*link = nullptr;
		return true;
	}
	// positions[k * n + e]: X of edge e at sub-scanline y + k; then the X
	// and error term after the eighth step.
	fRowPositions.resize(n * 10);
	int32* positions = fRowPositions.data();
	int32* lastX = positions + n * 8;
	int32* lastError = positions + n * 9;
	for (size_t e = 0; e < n; e++) {
		const EdgeState* edge = edges[e];
		int32 x = edge->x;
		int32 error = edge->errorTerm;
		positions[e] = x;
		for (size_t k = 1; k <= 8; k++) {
			x += edge->wholePixelXMove;
			error += edge->errorTermAdjUp;
			if (error > 0) {
				x += edge->xDirection;
				error -= edge->errorTermAdjDown;
			}
			if (k < 8)
				positions[k * n + e] = x;
		}
		lastX[e] = x;
		lastError[e] = error;
	}
	// Edges that pass one another are re-sorted between sub-scanlines.
	for (size_t k = 1; k < 8; k++) {
		const int32* row = positions + k * n;
		for (size_t e = 0; e + 1 < n; e++) {
			if (row[e] > row[e + 1])
				return false;
		}
	}

	const RunClip& clip = fClip;
	for (size_t k = 0; k < 8; k++) {
		const int32* row = positions + k * n;
		int32 winding = edges[0]->windingDirection;
		for (size_t e = 0; e + 1 < n; e++) {
			if (winding != 0 && row[e + 1] > row[e])
				_AddRun(row[e], row[e + 1], clip);
			winding += edges[e + 1]->windingDirection;
		}
	}

	// The eighth step ends the edges that have no sub-scanline left.
	EdgeState** link = &fAET;
	for (size_t e = 0; e < n; e++) {
		EdgeState* edge = edges[e];
		edge->count -= 8;
		if (edge->count == 0)
			continue;
		edge->x = lastX[e];
		edge->errorTerm = lastError[e];
		*link = edge;
		link = &edge->next;
	}
	*link = nullptr;
	_XSortAET();
	return true;
}


void
QVZipSketcher::_AdvanceAET()
{
	EdgeState** link = &fAET;
	while (*link != nullptr) {
		EdgeState* edge = *link;
		if (--edge->count == 0) {
			*link = edge->next;
			continue;
		}
		edge->x += edge->wholePixelXMove;
		edge->errorTerm += edge->errorTermAdjUp;
		if (edge->errorTerm > 0) {
			edge->x += edge->xDirection;
			edge->errorTerm -= edge->errorTermAdjDown;
		}
		link = &edge->next;
	}
}


// Insertion sort of the AET by X; equal X keep their order.
void
QVZipSketcher::_XSortAET()
{
	if (fAET == nullptr || fAET->next == nullptr)
		return;
	EdgeState* sorted = fAET;
	EdgeState* rest = fAET->next;
	sorted->next = nullptr;
	EdgeState* tail = sorted;
	while (rest != nullptr) {
		EdgeState* edge = rest;
		rest = rest->next;
		if (edge->x >= tail->x) {
			tail->next = edge;
			edge->next = nullptr;
			tail = edge;
			continue;
		}
		EdgeState** link = &sorted;
		while ((*link)->x <= edge->x)
			link = &(*link)->next;
		edge->next = *link;
		*link = edge;
	}
	fAET = sorted;
}


// Paints the scanned pixel row and clears its sums. Only the columns that
// runs started or ended in were written; between two of them the coverage is
// the running sum of the whole-column steps, the same for every column.
void
QVZipSketcher::_PaintRow(int32 pixelY)
{
	if (fMinX > fMaxX) {
		fTouchedCount = 0;
		fTouches = 0;
		return;
	}
	const int32 first = fMinX;
	const int32 last = fMaxX;
	fMinX = INT32_MAX;
	fMaxX = INT32_MIN;
	int32* coverage = fCoverage.data();
	int32* step = fCoverageStep.data();
	const QVRect<int32> frame = Frame();

	// Rows crossed by many runs are resolved column by column; the others
	// through their sorted touched columns.
	const bool dense = fTouches * 4 > static_cast<size_t>(last - first
		+ 1);
	if (dense) {
		fTouchedCount = 0;
		_Touch(first);
		if (last + 1 <= fColumns)
			_Touch(last + 1);
	} else {
		// Sorted and each once, through one bit a column: every touched
		// column lies from `first` to one past `last`.
		uint64* bits = fTouchedBits.data();
		int32* touchedColumns = fTouched.data();
		const size_t noted = fTouchedCount;
		for (size_t k = 0; k < noted; k++) {
			const int32 column = touchedColumns[k];
			bits[column >> 6] |= uint64(1) << (column & 63);
		}
		size_t count = 0;
		for (int32 w = first >> 6; w <= (last + 1) >> 6; w++) {
			uint64 word = bits[w];
			bits[w] = 0;
			while (word != 0) {
				touchedColumns[count++] = (w << 6) + __builtin_ctzll(word);
				word &= word - 1;
			}
		}
		fTouchedCount = count;
	}

	const bool stroke = !fFillPass;
	if (fFillPass)
		fMode = fOverlapStroke ? QV_BITMAP_COPY : QV_BITMAP_NORMAL;
	else
		fMode = fOverlapStroke ? QV_BITMAP_NORMAL : QV_BITMAP_COPY;

	const style_mode style = stroke ? StrokeStyle() : FillStyle();
	const bool colorAA = AntgMode() != QV_ANTG_OFF && style == QV_STYLE_COLOR;
	// An anti-aliased gradient row: the gradient's pixels, faded where the
	// coverage is partial, resolved like the colour from the touched
	// columns (a stretch of full coverage is left as the gradient gives it).
	const bool gradientAA = !dense && AntgMode() != QV_ANTG_OFF
		&& style == QV_STYLE_GRADIENT;
	QVGradientBuffer* gradient = stroke ? StrokeGradient() : FillGradient();
	const bool paintGradient = gradientAA && gradient != nullptr
		&& pixelY >= frame.top && pixelY <= frame.bottom;
	if (paintGradient) {
		gradient->GetPixelRow(frame.left + first, pixelY, last - first + 1,
			fSpan.data());
	}
	auto fade = [](uint32* pixels, int32 count, int32 c) {
		const uint32 alpha = CoverageAlpha(c);
		if (alpha == 255)
			return;
		if (alpha == 0) {
			std::fill(pixels, pixels + count, 0u);
			return;
		}
		for (int32 k = 0; k < count; k++) {
			pixels[k] = (pixels[k] & 0x00FFFFFFu)
				| Scale255(pixels[k] >> 24, alpha) << 24;
		}
	};
	const qv_color color = stroke ? StrokeColor() : FillColor();
	const uint32 a = color.A();
	const uint32 rgb = color.ARGBPixel() & 0x00FFFFFFu;
	auto colorPixel = [a, rgb](int32 c) -> uint32 {
		if (c == 0)
			return 0;
		uint32 alpha = CoverageAlpha(c);
		if (a != 255)
			alpha = alpha == 255 ? a : Scale255(alpha, a);
		return rgb | (alpha << 24);
	};

	// Walk the touched columns: resolve each one, and fill the stretch up
	// to the next one with the running coverage. An anti-aliased colour
	// goes straight to pixels; other paints get the coverage per column.
	uint32* span = fSpan.data();
	const bool rowInFrame = pixelY >= frame.top && pixelY <= frame.bottom
		&& a != 0;
	// Long stretches of one colour go to the bitmap as runs of that colour;
	// the pixels before them as a span. `sent` is the first column not yet
	// handed over.
	int32 sent = first;
	auto sendSpan = [&](int32 end) {
		if (rowInFrame && end > sent) {
			fWriter->SetPixelsAt(pixelY, frame.left + sent, end - sent,
				span + (sent - first), fMode);
		}
		sent = end;
	};
	int32 running = 0;
	const size_t touched = fTouchedCount;
	for (size_t k = 0; k < touched; k++) {
		const int32 i = fTouched[k];
		running += step[i];
		step[i] = 0;
		// Past the painted columns only whole-column steps were written
		// (possibly one entry past the last frame column).
		if (i > last)
			continue;
		const int32 c = coverage[i] + running;
		coverage[i] = 0;
		int32 next = k + 1 < touched ? fTouched[k + 1] : last + 1;
		if (next > last + 1)
			next = last + 1;
		if (dense) {
			// Every column may hold sums: resolve them one by one.
			if (colorAA)
				span[i - first] = colorPixel(c);
			else
				coverage[i] = c;
			int32 lastCoverage = -1;
			uint32 pixel = 0;
			for (int32 j = i + 1; j < next; j++) {
				running += step[j];
				step[j] = 0;
				const int32 cj = coverage[j] + running;
				if (colorAA) {
					coverage[j] = 0;
					if (cj != lastCoverage) {
						lastCoverage = cj;
						pixel = colorPixel(cj);
					}
					span[j - first] = pixel;
				} else
					coverage[j] = cj;
			}
			continue;
		}
		if (gradientAA) {
			if (paintGradient) {
				fade(span + (i - first), 1, c);
				fade(span + (i + 1 - first), next - (i + 1), running);
			}
			continue;
		}
		if (colorAA) {
			span[i - first] = colorPixel(c);
			const int32 stretch = next - (i + 1);
			const uint32 pixel = colorPixel(running);
			if (stretch >= kLongRun) {
				sendSpan(i + 1);
				if (rowInFrame && (pixel != 0 || fMode == QV_BITMAP_COPY)) {
					fWriter->SetPixelAt(pixelY, frame.left + i + 1, stretch,
						pixel, fMode);
				}
				sent = next;
			} else if (stretch > 0) {
				std::fill(span + (i + 1 - first), span + (next - first),
					pixel);
			}
		} else {
			coverage[i] = c;
			if (next > i + 1)
				std::fill(coverage + i + 1, coverage + next, running);
		}
	}
	fTouchedCount = 0;
	fTouches = 0;

	if (colorAA) {
		sendSpan(last + 1);
		return;
	}
	if (gradientAA) {
		if (paintGradient) {
			fWriter->SetPixelsAt(pixelY, frame.left + first, last - first + 1,
				span, fMode);
		}
		return;
	}
	if (AntgMode() != QV_ANTG_OFF)
		_HLineStroke(frame.left + first, frame.left + last, pixelY, stroke);
	else
		_HLineRuns(frame.left + first, frame.left + last, pixelY, stroke);
	std::fill(coverage + first, coverage + last + 1, 0);
}


// Without anti-aliasing every covered pixel is painted at full strength,
// once per row whatever the number of sub-scanlines that reached it.
void
QVZipSketcher::_HLineRuns(int32 x1, int32 x2, int32 y, bool stroke)
{
	const int32 left = Frame().left;
	const int32* coverage = fCoverage.data();
	int32 x = x1;
	while (x <= x2) {
		while (x <= x2 && coverage[x - left] == 0)
			x++;
		if (x > x2)
			break;
		int32 end = x;
		while (end + 1 <= x2 && coverage[end + 1 - left] != 0)
			end++;
		_HLineStroke(x, end, y, stroke);
		x = end + 1;
	}
}


// Paints pixels x1..x2 of row y with the stroke or the fill paint, using
// the row's coverage when anti-aliasing.
void
QVZipSketcher::_HLineStroke(int32 x1, int32 x2, int32 y, bool stroke)
{
	const QVRect<int32> frame = Frame();
	x1 = std::max(x1, frame.left);
	x2 = std::min(x2, frame.right);
	const int32 count = x2 - x1 + 1;
	if (count < 1 || y < frame.top || y > frame.bottom)
		return;

	const bool aa = AntgMode() != QV_ANTG_OFF;
	const int32* coverage = fCoverage.data() + (x1 - frame.left);
	uint32* span = fSpan.data();
	const style_mode style = stroke ? StrokeStyle() : FillStyle();

	switch (style) {
		case QV_STYLE_COLOR:
		{
			const qv_color color = stroke ? StrokeColor() : FillColor();
			const uint32 a = color.A();
			if (a == 0)
				return;
			const uint32 rgb = color.ARGBPixel() & 0x00FFFFFFu;
			if (!aa) {
				fWriter->SetPixelAt(y, x1, count, rgb | (a << 24), fMode);
				return;
			}
			int32 lastCoverage = -1;
			uint32 pixel = 0;
			for (int32 i = 0; i < count; i++) {
				const int32 c = coverage[i];
				if (c != lastCoverage) {
					lastCoverage = c;
					if (c == 0)
						pixel = 0;
					else {
						uint32 alpha = CoverageAlpha(c);
						if (a != 255)
							alpha = alpha == 255 ? a : Scale255(alpha, a);
						pixel = rgb | (alpha << 24);
					}
				}
				span[i] = pixel;
			}
			break;
		}

		case QV_STYLE_PATTERN:
		{
			QVPattern* pattern = stroke ? StrokePattern() : FillPattern();
			const uint32 a = stroke ? StrokePatternAlpha() : FillPatternAlpha();
			if (a == 0 || pattern == nullptr || !pattern->IsDrawable())
				return;
			const double angle = stroke ? StrokePatternAngle()
				: FillPatternAngle();
			const QVPoint<double> center = stroke ? StrokePatternCenter()
				: FillPatternCenter();
			const QVPoint<double> ref = stroke ? StrokePatternRefPoint()
				: FillPatternRefPoint();
			const int64 sn = static_cast<int64>(std::sin(angle) * 64);
			const int64 cs = static_cast<int64>(std::cos(angle) * 64);
			const int64 cxi = ToFixed(center.x, 1.0);
			const int64 cyi = ToFixed(center.y, 1.0);
			const int64 rxi = ToFixed(ref.x, 1.0);
			const int64 ryi = ToFixed(ref.y, 1.0);
			const int64 rowBytes = pattern->BytesPerRow();
			const int64 rows = pattern->Height();
			const uint8* data = pattern->Data();

			int64 u = x1 * cs - y * sn + cxi * (1 - cs) + cyi * sn;
			int64 v = x1 * sn + y * cs - cxi * sn + cyi * (1 - cs);
			for (int32 i = 0; i < count; i++, u += cs, v += sn) {
				uint32 c = 255;
				span[i] = 0;
				if (aa) {
					if (coverage[i] == 0)
						continue;
					c = CoverageAlpha(coverage[i]);
					if (c == 0)
						continue;
				}
				// A true modulo on both axes, so the tiling has no seam at
				// the origin.
				const int64 b = Wrap(4 * rxi + 4 * ((64 * u) >> 12), rowBytes);
				const int64 r = Wrap(((64 * v) >> 12) + ryi, rows);
				uint32 pixel;
				std::memcpy(&pixel, data + r * rowBytes + b, 4);
				uint32 alpha = pixel >> 24;
				if (c == 255) {
					if (a != 255)
						alpha = alpha * a / 255;
				} else {
					alpha = alpha * c / 255;
					if (a != 255)
						alpha = alpha * a / 255;
				}
				span[i] = (pixel & 0x00FFFFFFu) | (alpha << 24);
			}
			break;
		}

		case QV_STYLE_GRADIENT:
		{
			QVGradientBuffer* gradient = stroke ? StrokeGradient()
				: FillGradient();
			if (gradient == nullptr)
				return;
			gradient->GetPixelRow(x1, y, count, span);
			if (!aa)
				break;
			for (int32 i = 0; i < count; i++) {
				const uint32 c = CoverageAlpha(coverage[i]);
				if (c == 0)
					span[i] = 0;
				else if (c < 255) {
					span[i] = (span[i] & 0x00FFFFFFu)
						| Scale255(span[i] >> 24, c) << 24;
				}
			}
			break;
		}

		default:
			return;
	}
	fWriter->SetPixelsAt(y, x1, count, span, fMode);
}
