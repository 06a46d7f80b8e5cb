// Stroke outline computation: offsets every segment by half the stroke
// width, connects the offsets with joins, adds caps at the ends of open
// paths, cuts dashed strokes into dashes, and assembles each stroked piece
// into a closed outline. Also text along a path and dashing.
#include "QVSketcher.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "QVDash.h"
#include "QVFontData.h"

namespace {

typedef QVPoint<double> P;

// Dash flags, one per segment of a dashed polygon.
enum {
	kDashFirst = 1,		// the path's first segment
	kDashStart = 2,		// a dash begins (a gap ended at its start)
	kDashContinue = 3,
	kGapStart = 4,		// a gap begins (a dash ended at its start)
	kGapContinue = 5,
	kDashEnd = 6		// end marker after the last segment
};

// Length in bytes of the UTF-8 character that starts at `text`; a byte that
// starts no character counts as one.
int
utf8_length(const char* text)
{
	unsigned char b = static_cast<unsigned char>(*text);
	int n = 1;
	if (b >= 0xF0)
		n = 4;
	else if (b >= 0xE0)
		n = 3;
	else if (b >= 0xC0)
		n = 2;
	// Never step past the terminating zero of a cut character.
	for (int i = 1; i < n; i++) {
		if (text[i] == '\0')
			return i;
	}
	return n;
}

}	// namespace


bool
QVSketcher::_DashUsable() const
{
	// A pattern without lengths, or whose lengths add up to nothing, cannot
	// cut the stroke (the splitting would never advance): the stroke is
	// drawn solid. Negative or non-finite lengths would make it run
	// backwards or never end, so they draw solid too.
	if (fStrokeDash == nullptr || fStrokeDash->IsEmpty())
		return false;
	const QVList<double>& lengths = fStrokeDash->Lengths();
	double sum = 0;
	for (int32 i = 0; i < lengths.CountItems(); i++) {
		double d = lengths.ItemAt(i);
		if (!std::isfinite(d) || d < 0)
			return false;
		sum += d;
	}
	return sum > 0 && std::isfinite(sum);
}


void
QVSketcher::DashOutline()
{
	qv_point_list* poly = currentPolygon;
	fDashFlags.MakeEmpty();
	fDashFlags.AddItem(kDashFirst);
	if (poly == nullptr || !_DashUsable())
		return;

	const QVList<double>& T = fStrokeDash->Lengths();
	const int32 c = T.CountItems();
	int32 idx = 0;
	double acc = 0.0;
	bool on = true;

	// The split points are inserted into the polygon (and interpolated
	// widths into the width array). Rather than inserting into the lists
	// one by one, which would move every later point each time, the result
	// is built in order and copied back. A width array that does not have
	// one entry per point keeps the insertions it would get in place.
	const int32 m = poly->CountItems();
	const bool widths = fWidthArray != nullptr;
	const bool inPlaceWidths = widths && fWidthArray->CountItems() != m;
	std::vector<QVPoint<double> > points;
	std::vector<double> pointWidths;
	points.reserve(static_cast<size_t>(m) * 2);
	if (m > 0)
		points.push_back(poly->ItemAt(0));
	if (widths && !inPlaceWidths) {
		pointWidths.reserve(static_cast<size_t>(m) * 2);
		if (m > 0)
			pointWidths.push_back(fWidthArray->ItemAt(0));
	}

	// A split that no longer moves along the segment (lengths far below the
	// coordinates' precision) could repeat forever once every entry of the
	// pattern failed to advance; such a run stops splitting that segment.
	int32 stalledEntries = 0;

	// Round s works on the segment from the last point produced (A) to the
	// next original point B (index j); after a split the next round works
	// on the remainder from the split point to the same B.
	int32 s = 0;
	for (int32 j = 1; j < m; s++) {
		P A = points.back();
		P B = poly->ItemAt(j);
		// Points still to come after B, for the end marker test.
		const bool bIsLast = j == m - 1;
		double L = std::hypot(B.x - A.x, B.y - A.y);
		double d = T.ItemAt(idx);
		double rest = std::fabs(d - acc);
		if (rest < L && stalledEntries <= c) {
			double t = (d - acc) / L;
			P X(A.x + (B.x - A.x) * t, A.y + (B.y - A.y) * t);
			if (rest > 0 && X == A)
				stalledEntries++;
			else if (rest > 0)
				stalledEntries = 0;
			points.push_back(X);
			if (widths) {
				if (inPlaceWidths) {
					double w0 = fWidthArray->ItemAt(s);
					double w1 = fWidthArray->ItemAt(s + 1);
					fWidthArray->AddItem(w0 + (w1 - w0) * t, s + 1);
				} else {
					double w0 = pointWidths.back();
					double w1 = fWidthArray->ItemAt(j);
					pointWidths.push_back(w0 + (w1 - w0) * t);
				}
			}
			// B still follows the split point, so this is never the end.
			fDashFlags.AddItem(on ? kGapStart : kDashStart);
			on = !on;
			acc = 0;
			idx = idx + 1 < c ? idx + 1 : 0;
		} else if (L <= rest || stalledEntries > c) {
			fDashFlags.AddItem(bIsLast ? kDashEnd
				: (on ? kDashContinue : kGapContinue));
			acc = acc + L;
			stalledEntries = 0;
			points.push_back(B);
			if (widths && !inPlaceWidths)
				pointWidths.push_back(fWidthArray->ItemAt(j));
			j++;
		} else {
			// Undecidable comparison (not a number): the segment is
			// passed over.
			fDashFlags.AddItem(bIsLast ? kDashEnd
				: (on ? kDashContinue : kGapContinue));
			points.push_back(B);
			if (widths && !inPlaceWidths)
				pointWidths.push_back(fWidthArray->ItemAt(j));
			j++;
		}
	}

	if (static_cast<int32>(points.size()) != m) {
		poly->MakeEmpty();
		for (const P& p : points)
			poly->AddItem(p);
		if (widths && !inPlaceWidths) {
			fWidthArray->MakeEmpty();
			for (double w : pointWidths)
				fWidthArray->AddItem(w);
		}
	}
}


void
QVSketcher::_NewPair()
{
	currentIn = new qv_point_list(QVPoint<double>());
	currentOut = new qv_point_list(QVPoint<double>());
	fOutlineIns.AddItem(currentIn);
	fOutlineOuts.AddItem(currentOut);
	fFirstJoinPending = true;
}


void
QVSketcher::_RunCap(qv_cap_mode mode, bool start)
{
	switch (mode) {
		case QV_ROUND_CAP:
			_ComputeRoundCap(start);
			break;
		case QV_SQUARE_CAP:
			_ComputeSquareCap(start);
			break;
		case QV_ARROW1_CAP:
			_ComputeArrow1Cap(start);
			break;
		case QV_ARROW2_CAP:
			_ComputeArrow2Cap(start);
			break;
		case QV_ARROW3_CAP:
			_ComputeArrow3Cap(start);
			break;
		case QV_CIRCLE_CAP:
			_ComputeCircleCap(start);
			break;
		case QV_DIAMOND_CAP:
			_ComputeDiamondCap(start);
			break;
		case QV_NAIL_CAP:
			_ComputeNailCap(start);
			break;
		default:
			// Butt, and every value that names no cap (3 and unknown
			// values): a start without its corners would leave the outline
			// open at the first join, so these end flat.
			_ComputeButtCap(start);
			break;
	}
}


void
QVSketcher::_RunJoin(int32 index)
{
	bool equalWidths = startWidth == endWidth;
	switch (fJoinMode) {
		case QV_MITER_JOIN:
			if (equalWidths)
				_ComputeMiterJoin(index);
			else
				_ComputeNoneJoin(index);
			break;
		case QV_ROUND_JOIN:
			if (equalWidths)
				_ComputeRoundJoin(index);
			else
				_ComputeNoneJoin(index);
			break;
		case QV_BEVEL_JOIN:
			if (equalWidths)
				_ComputeBevelJoin(index);
			else
				_ComputeNoneJoin(index);
			break;
		case QV_ALWAYS_BEVEL_JOIN:
			_ComputeBevelJoin(index);
			break;
		default:
			_ComputeNoneJoin(index);
			break;
	}
}


bool
QVSketcher::_TakeFirstJoin()
{
	bool first = fFirstJoinPending;
	fFirstJoinPending = false;
	return first;
}


bool
QVSketcher::_IsClosingJoin(int32 index) const
{
	return fClosed && index == fClosingIndex;
}


void
QVSketcher::ComputeOutline()
{
	qv_point_list* initialPolygon = currentPolygon;
	int32 polygonCount = fPolygons.CountItems();

	for (int32 k = 0; k < polygonCount; k++) {
		qv_point_list* poly = fPolygons.ItemAt(k);
		currentPolygon = poly;
		bool dashed = _DashUsable();
		if (dashed)
			DashOutline();
		else
			fDashFlags.MakeEmpty();

		int32 n = poly->CountItems();
		pointCount = n;
		if (n < 2 || !(fWidth > 1.0))
			continue;

		// The first and the last segment of non-zero length: the path's
		// real start and, for a closed path, where it closes.
		int32 first = -1;
		int32 last = -1;
		for (int32 i = 0; i < n - 1; i++) {
			if (poly->ItemAt(i) != poly->ItemAt(i + 1)) {
				if (first < 0)
					first = i;
				last = i;
			}
		}
		if (first < 0)
			continue;

		// Dashes of a closed path are stroked as open pieces with flat ends;
		// only an undashed closed path closes its rings.
		fClosingIndex = dashed ? -1 : last;
		bool closedRings = fClosed && !dashed;

		int32 firstPair = fOutlineIns.CountItems();
		bool madePair = false;
		bool inDash = true;

		for (int32 i = first; i <= last; i++) {
			P p0 = poly->ItemAt(i);
			P p1 = poly->ItemAt(i + 1);
			if (p0 == p1)
				continue;
			segStart = p0;
			segEnd = p1;
			if (fWidthArray != nullptr) {
				startWidth = fWidthArray->ItemAt(i);
				endWidth = fWidthArray->ItemAt(i + 1);
			} else {
				startWidth = endWidth = fWidth;
			}
			double dx = p1.x - p0.x;
			double dy = p1.y - p0.y;
			segLength = std::sqrt(dx * dx + dy * dy);
			segDirX = dx / segLength;
			segDirY = dy / segLength;
			double h0 = startWidth / 2;
			double h1 = endWidth / 2;
			if (p0.x == p1.x) {
				// Vertical: no division or rounding through the normal.
				double s = p0.y < p1.y ? 1 : -1;
				outStart = P(p0.x - s * h0, p0.y);
				inStart = P(p0.x + s * h0, p0.y);
				outEnd = P(p1.x - s * h1, p1.y);
				inEnd = P(p1.x + s * h1, p1.y);
			} else {
				double nx = -segDirY;
				double ny = segDirX;
				outStart = P(p0.x + h0 * nx, p0.y + h0 * ny);
				outEnd = P(p1.x + h1 * nx, p1.y + h1 * ny);
				inEnd = P(p1.x - h1 * nx, p1.y - h1 * ny);
				inStart = P(p0.x - h0 * nx, p0.y - h0 * ny);
			}

			if (!dashed) {
				if (!madePair) {
					_NewPair();
					madePair = true;
					if (!fClosed)
						_RunCap(fCapIn, true);
				}
			} else {
				int f = fDashFlags.ItemAt(i);
				if (f == kDashFirst || f == kDashStart)
					inDash = true;
				else if (f == kGapStart)
					inDash = false;
				bool freshPiece = false;
				if (f == kDashFirst || f == kDashStart || !madePair) {
					_NewPair();
					freshPiece = true;
				}
				bool piecesFirst = !madePair;
				madePair = true;
				// The start cap runs once per piece (a circle cap leaves the
				// in side empty, so emptiness alone would repeat it).
				if (freshPiece) {
					if (fClosed)
						_ComputeButtCap(true);
					else if (piecesFirst && inDash)
						_RunCap(fCapIn, true);
					else
						_ComputeButtCap(true);
				}
				if (f == kGapContinue)
					continue;
			}
			_RunJoin(i);
		}

		if (!madePair)
			continue;
		if (!fClosed) {
			currentOut->AddItem(outEnd);
			currentIn->AddItem(inEnd);
			_RunCap(fCapOut, false);
		} else if (dashed && inDash) {
			// The dash that reaches the path's end ends flat there.
			currentOut->AddItem(outEnd);
			currentIn->AddItem(inEnd);
		}

		int32 pairCount = fOutlineIns.CountItems();
		for (int32 p = firstPair; p < pairCount; p++) {
			qv_point_list* in = fOutlineIns.ItemAt(p);
			qv_point_list* out = fOutlineOuts.ItemAt(p);
			int32 m = out->CountItems();
			int32 kIn = in->CountItems();
			currentOutline = new qv_point_list(QVPoint<double>());
			if (closedRings && m > 0)
				currentOutline->AddItem(out->ItemAt(m - 1));
			for (int32 j = 0; j < m; j++)
				currentOutline->AddItem(out->ItemAt(j));
			for (int32 j = kIn - 1; j >= 0; j--)
				currentOutline->AddItem(in->ItemAt(j));
			if (closedRings && kIn > 0)
				currentOutline->AddItem(in->ItemAt(kIn - 1));
			fOutlines.AddItem(currentOutline);
		}
	}

	currentPolygon = initialPolygon;
}


void
QVSketcher::DrawString(char* text, QVList<QVPoint<double> > path,
	double offset)
{
	ResetPolygon();
	InitPolygon();
	SetBezier(path);
	InitStringPath();
	_ComputeStringPath(text, offset);
	ResetPolygon();
	InitPolygon();

	if (text == nullptr || fFontData == nullptr)
		return;
	const char* cursor = text;
	int32 placed = fStringPath->CountItems() - 1;
	for (int32 i = 0; i < placed && *cursor != '\0'; i++) {
		int n = utf8_length(cursor);
		char character[8];
		std::memcpy(character, cursor, n);
		character[n] = '\0';
		cursor += n;
		path_item item = fStringPath->ItemAt(i);
		fFontData->SetRotation(item.angle);
		DrawString(character, QVPoint<double>(item.x, item.y), 0);
	}
}


void
QVSketcher::_ComputeStringPath(const char* text, double offset)
{
	// Characters advance along the flattened path by their widths; past the
	// path's end they continue straight along its last direction. Each
	// item's angle is the path's direction, counter-clockwise on screen.
	if (text == nullptr || fFontData == nullptr || currentPolygon == nullptr)
		return;
	qv_point_list* poly = currentPolygon;
	int32 n = poly->CountItems();

	// Position and direction at arc length `s` along the path.
	auto place = [poly, n](double s) -> path_item {
		if (n == 0)
			return path_item(0, 0, 0);
		if (n == 1)
			return path_item(poly->ItemAt(0).x, poly->ItemAt(0).y, 0);
		double walked = 0;
		P a, b;
		double lastAngle = 0;
		P lastA = poly->ItemAt(0);
		P lastB = poly->ItemAt(1);
		bool haveSegment = false;
		for (int32 i = 0; i < n - 1; i++) {
			a = poly->ItemAt(i);
			b = poly->ItemAt(i + 1);
			double L = std::hypot(b.x - a.x, b.y - a.y);
			if (L == 0)
				continue;
			lastA = a;
			lastB = b;
			haveSegment = true;
			lastAngle = -std::atan2(b.y - a.y, b.x - a.x);
			if (s <= walked + L) {
				double t = (s - walked) / L;
				return path_item(a.x + (b.x - a.x) * t,
					a.y + (b.y - a.y) * t, lastAngle);
			}
			walked += L;
		}
		if (!haveSegment)
			return path_item(lastA.x, lastA.y, 0);
		// Beyond the end: straight on from the last point.
		double L = std::hypot(lastB.x - lastA.x, lastB.y - lastA.y);
		double t = (s - walked) / L;
		return path_item(lastB.x + (lastB.x - lastA.x) * t,
			lastB.y + (lastB.y - lastA.y) * t, lastAngle);
	};

	double s = offset;
	const char* cursor = text;
	while (*cursor != '\0') {
		int len = utf8_length(cursor);
		char character[8];
		std::memcpy(character, cursor, len);
		character[len] = '\0';
		cursor += len;
		fStringPath->AddItem(place(s));
		s += fFontData->StringWidth(character, 0);
	}
	fStringPath->AddItem(place(s));
}
