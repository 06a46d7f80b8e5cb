// The Bézier path: creation with mirrored handles, closing, the tangent
// operations, the curve hit test and selection, knobs, drawing and archive.
#include "QVVectorBezier.h"

#include <cmath>

#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVSketcher.h"

namespace {

// Builds, edits, hit-tests and draws a chain of cubic curves stored as anchors and handles in one
// point list, with segments that refer to the points by index. Segment positions repeat in steps
// of three, and the methods find an anchor or a handle from that position alone. The selection
// state steers them: 1 means fSelectionIndex is an anchor, 10 that it is a handle, 3 that the
// curve itself was hit. Editing and selection go through FindTgts and FindSymTgt, while drawing
// and hit tests share the four-point groups of _CurveList. Whatever adds or drops segments must
// keep the order, or these lookups return the wrong points.
typedef QVPoint<double> Pt;

Pt
operator*(const Pt& p, double k)
{
	return Pt(p.x * k, p.y * k);
}

double
distance(const Pt& a, const Pt& b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}

void
include(QVRect<double>& r, const Pt& p)
{
	if (p.x < r.left)
		r.left = p.x;
	if (p.x > r.right)
		r.right = p.x;
	if (p.y < r.top)
		r.top = p.y;
	if (p.y > r.bottom)
		r.bottom = p.y;
}

// Whether the four values lie within t of each other.
bool
polyeqpt(double a, double b, double c, double d, double t)
{
	// Comparing the spread of all four values covers every pair at once: 1, 2, 4 and 3 lie within
	// 3 of each other but not within 2.
	double low = std::fmin(std::fmin(a, b), std::fmin(c, d));
	double high = std::fmax(std::fmax(a, b), std::fmax(c, d));
	return high - low <= t;
}

// The even-odd crossing test of q against a polygon of four vertices.
bool
pnpoly(const Pt* v, const Pt& q)
{
	bool inside = false;
	// j trails i and starts at 3, so the side from the last vertex back to the first is tested
	// too.
	for (int i = 0, j = 3; i < 4; j = i++) {
		// The range is half open: a vertex at the height of q counts for one side only, and a
		// level side never counts, which also keeps the division below from having a zero divisor.
		if (((v[i].y <= q.y && q.y < v[j].y) || (v[j].y <= q.y && q.y < v[i].y))
			&& q.x < v[i].x + (v[j].x - v[i].x) * (q.y - v[i].y)
				/ (v[j].y - v[i].y))
			inside = !inside;
	}
	return inside;
}

double
bezier_distance(Pt p0, Pt p1, Pt p2, Pt p3, Pt q, double t, int depth)
{
	// The depth limit ends the recursion when the four points do not shrink to within t, for
	// example with a tolerance of zero.
	if ((polyeqpt(p0.x, p1.x, p2.x, p3.x, t)
			&& polyeqpt(p0.y, p1.y, p2.y, p3.y, t))
		|| depth >= 32)
		return distance(q, p0);
	Pt v[4] = { p0, p1, p2, p3 };
	// A point outside the control polygon and farther than t from its sides gets the distance to
	// the nearest side, with no further halving. This cuts off the branches that lie away from q.
	if (!pnpoly(v, q)) {
		double d = QVSegPtDist(&p0, &p1, &q);
		d = std::fmin(d, QVSegPtDist(&p1, &p2, &q));
		d = std::fmin(d, QVSegPtDist(&p2, &p3, &q));
		d = std::fmin(d, QVSegPtDist(&p3, &p0, &q));
		if (d > t)
			return d;
	}
	// Repeated midpoints split the curve at its middle. For (0, 0), (0, 4), (4, 4), (4, 0) they
	// give l1 (0, 2), h (2, 4), r2 (4, 2), l2 (1, 3), r1 (3, 3) and m (2, 3), which lies on the
	// curve and ends the first half and starts the second.
	Pt l1 = (p0 + p1) * 0.5;
	Pt h = (p1 + p2) * 0.5;
	Pt r2 = (p2 + p3) * 0.5;
	Pt l2 = (l1 + h) * 0.5;
	Pt r1 = (h + r2) * 0.5;
	Pt m = (l2 + r1) * 0.5;
	return std::fmin(bezier_distance(p0, l1, l2, m, q, t, depth + 1),
		bezier_distance(m, r1, r2, p3, q, t, depth + 1));
}

}	// namespace


double
QVBezierPtDist(QVPoint<double> p0, QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> q, double t)
{
	return bezier_distance(p0, p1, p2, p3, q, t, 0);
}


QVVectorBezier::QVVectorBezier()
	:
	QVVectorEntity(),
	fSymmetric(true)
{
}


QVVectorBezier::QVVectorBezier(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorEntity(archive, id, manager),
	fSymmetric(true)
{
}


QVVectorBezier::QVVectorBezier(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorEntity(first, id, manager),
	fSymmetric(true)
{
}


int
QVVectorBezier::segmentGranularity()
{
	return 10;
}


// #pragma mark - creation


void
QVVectorBezier::addPoint(QVPoint<double>* p, int)
{
	// The segment count tells which point is being placed. By the chain's layout a count of 2, 5
	// or 8 means the newest segment ends at an anchor, and a count of 4 or 7 that it ends at an
	// outgoing handle.
	const int32 n = fSegments.count;
	if (n < 1)
		return;
	if (n == 1) {
		QVVectorEntity::addPoint(p, 0);
	} else if ((n - 1) % 3 == 1) {
		// After an anchor two points are needed, its incoming and its outgoing handle, so the base
		// is called twice with the same position.
		QVVectorEntity::addPoint(p, 0);
		QVVectorEntity::addPoint(p, 0);
	} else {
		// Here an outgoing handle is finished at p. Its anchor begins segment n - 2 and the
		// incoming handle begins segment n - 1; with the anchor at (10, 10) and p at (14, 10) the
		// incoming handle goes to (6, 10).
		if (fSymmetric && n >= 2) {
			Pt a = *_Begin(n - 2);
			Pt* b = _Begin(n - 1);
			*b = a * 2 - *p;
			include(fBounds, a);
			include(fBounds, *b);
		}
		// overlapPoint may have cleared the flag for this one anchor; the next one starts with
		// mirrored handles again.
		fSymmetric = true;
		QVVectorEntity::addPoint(p, 0);
		fCreationBounds = fBounds;
	}
	fSelectionState = 1;
}


void
QVVectorBezier::nextPoint(QVPoint<double>* p, int)
{
	const int32 n = fSegments.count;
	QVVectorEntity::nextPoint(p, 0);
	// While an outgoing handle follows the pointer, the incoming one is kept opposite, by the same
	// reckoning as in addPoint.
	if (n >= 2 && (n - 1) % 3 == 0 && fSymmetric) {
		Pt a = *_Begin(n - 2);
		Pt* b = _Begin(n - 1);
		*b = a * 2 - *p;
		include(fBounds, a);
		include(fBounds, *b);
	}
}


void
QVVectorBezier::overlapPoint(QVPoint<double>*, int)
{
	if (fSegments.count > 0)
		fSegments.count--;
	// With the flag cleared, addPoint does not mirror the incoming handle when it next finishes a
	// handle.
	fSymmetric = false;
	fCreationBounds = fBounds;
	fSelectionState = 1;
}


QVVectorEntity*
QVVectorBezier::endCreationWithTol(double tol)
{
	// The result of the base call is not used; whether the path is kept depends on the segments
	// left below.
	QVVectorEntity::endCreationWithTol(tol);
	if (fSegments.count <= 1)
		return nullptr;
	// The last segment and the last point are dropped from the creation chain; a path left with
	// one segment or none is refused with null.
	fSegments.count--;
	if (fPoints.count > 0)
		fPoints.count--;
	if (fSegments.count <= 1)
		return nullptr;
	if (fSegments.count > 2)
		closeAtTol(tol);
	return this;
}


void
QVVectorBezier::closeAtTol(double tol)
{
	const int32 n = fSegments.count;
	if (n < 3)
		return;
	// In a finished path of, say, 6 segments, segment 4 ends at the last anchor and segment 5
	// leads from it to its incoming handle, so s and l name the same point there.
	const int32 f = _First(0);
	const int32 s = _Second(n - 2);
	const int32 l = _First(n - 1);
	const int32 g = _Second(0);
	if (distance(*_Point(s), *_Point(f)) > tol)
		return;
	// The last curve is led to the first anchor by index, which frees the old end anchor. That
	// point is reused as the incoming handle of the first anchor, placed opposite its outgoing
	// one: anchor (5, 5) and handle (7, 5) give (3, 5).
	fSegments.items[n - 2].end = f;
	*_Point(l) = *_Point(f) * 2 - *_Point(g);
	fSegments.items[n - 1].end = l;
	include(fBounds, *_Point(l));
	fCreationBounds = fBounds;
}


bool
QVVectorBezier::isClosed()
{
	const int32 n = fSegments.count;
	// The points are compared by exact position, not by index, so an end that merely lies near the
	// start does not count as closed.
	return n > 2 && *_Begin(0) == *_End(n - 2);
}


// #pragma mark - tangents


int
QVVectorBezier::FindTgts(int p, int* a, int* b, int* c, int* d)
{
	// The return value is the number of handles found, and b is written only when it is 2. In an
	// open path of 6 segments the anchor ending segment 1 has both its handles in segment 3, while
	// the anchor ending segment 4 has only the end of segment 5.
	const int32 n = fSegments.count;
	if (n < 1)
		return 0;
	if (p == 0) {
		if (n < 2)
			return 0;
		*a = _Second(0);
		if (c != nullptr)
			*c = _Second(1);
		if (!isClosed())
			return 1;
		*b = _Second(n - 1);
		if (d != nullptr)
			*d = _Second(n - 2);
		return 2;
	}
	int32 j = -1;
	// Anchors other than the first end segments 1, 4, 7 and so on, hence the step of three.
	for (int32 i = 1; i < n; i += 3) {
		if (_Second(i) == p) {
			j = i;
			break;
		}
	}
	if (j < 0)
		return 0;
	if (j + 2 < n) {
		*a = _First(j + 2);
		*b = _Second(j + 2);
		if (c != nullptr)
			*c = _First(j - 1);
		if (d != nullptr)
			*d = j + 3 < n ? _Second(j + 3) : *b;
		return 2;
	}
	if (j + 1 >= n)
		return 0;
	if (!isClosed()) {
		*a = _Second(j + 1);
		if (c != nullptr)
			*c = _First(j);
		return 1;
	}
	*a = _Second(0);
	*b = _First(j + 1);
	if (c != nullptr)
		*c = _Second(1);
	if (d != nullptr)
		*d = _First(j);
	return 2;
}


int
QVVectorBezier::FindSymTgt(int q, int* partner, int* anchor)
{
	const int32 n = fSegments.count;
	if (n < 1)
		return 0;
	// The first outgoing handle has a partner only in a closed path. When 1 is returned, partner
	// is not written.
	if (q == _Second(0)) {
		*anchor = _First(0);
		if (isClosed()) {
			*partner = _Second(n - 1);
			return 2;
		}
		return 1;
	}
	for (int32 i = 2; i < n; i += 3) {
		if (q == _Second(i)) {
			if (i + 1 < n) {
				*anchor = _First(i);
				*partner = _Second(i + 1);
				return 2;
			}
			// In a closed path the last segment begins at this very handle, so the anchor is taken
			// from the end of the segment before it.
			if (isClosed()) {
				*anchor = _Second(i - 1);
				*partner = _Second(0);
				return 2;
			}
			*anchor = _First(i);
			return 1;
		}
		if (i + 1 >= n)
			return 0;
		if (q == _Second(i + 1)) {
			*anchor = _First(i);
			*partner = _Second(i);
			return 2;
		}
	}
	return 0;
}


bool
QVVectorBezier::AddTgts()
{
	if (fSelectionState != 1)
		return false;
	const int p = fSelectionIndex;
	int a = -1, b = -1, c = -1, d = -1;
	const int r = FindTgts(p, &a, &b, &c, &d);
	if (r == 0)
		return false;
	const Pt anchor = *_Point(p);
	// A single handle goes a third of the way towards c. Two handles are set opposite each other
	// along the direction from c to d: with the anchor at (6, 0), c (0, 0) and d (6, 6), delta is
	// (2, 2) and the handles land at (4, -2) and (8, 2).
	if (r == 1) {
		*_Point(a) = anchor + (*_Point(c) - anchor) * (1.0 / 3);
	} else {
		const Pt delta = (*_Point(d) - *_Point(c)) * (1.0 / 3);
		*_Point(a) = anchor - delta;
		*_Point(b) = anchor + delta;
	}
	resetBounds();
	resetKnobs();
	return true;
}


bool
QVVectorBezier::RemoveTgt()
{
	if (fSelectionState != 1)
		return false;
	const int p = fSelectionIndex;
	int a = -1, b = -1;
	const int r = FindTgts(p, &a, &b, nullptr, nullptr);
	if (r == 0)
		return false;
	// The handles are moved onto their anchor, not taken out of the list, so the segment indexes
	// stay valid and AddTgts can spread them again.
	if (r == 2)
		*_Point(b) = *_Point(p);
	*_Point(a) = *_Point(p);
	resetBounds();
	resetKnobs();
	return true;
}


// #pragma mark - editing


void
QVVectorBezier::getDraggingRef(QVPoint<double>* out)
{
	if (fSelectionState == 10 && fSelectionIndex >= 0
		&& fSelectionIndex < fPoints.count) {
		*out = *_Point(fSelectionIndex);
		return;
	}
	QVVectorEntity::getDraggingRef(out);
}


void
QVVectorBezier::draggingTo(QVPoint<double>* p, int free)
{
	// rawTranslation reads this flag to decide whether the partner turns too, so it is set before
	// the base drag runs.
	if (fSelectionState == 10)
		fSymmetric = free == 0;
	QVVectorEntity::draggingTo(p, free);
}


void
QVVectorBezier::rawTranslation(QVPoint<double>* delta)
{
	switch (fSelectionState) {
		case 1:
		{
			const int p = fSelectionIndex;
			if (p < 0 || p >= fPoints.count)
				return;
			// The handles are looked up before the anchor moves and take the same delta, so the
			// curve keeps its shape around the anchor.
			int a = -1, b = -1;
			const int r = FindTgts(p, &a, &b, nullptr, nullptr);
			*_Point(p) += *delta;
			if (r == 2)
				*_Point(b) += *delta;
			if (r >= 1)
				*_Point(a) += *delta;
			break;
		}
		case 2:
			break;
		case 10:
		{
			const int q = fSelectionIndex;
			if (q < 0 || q >= fPoints.count)
				return;
			int partner = -1, anchor = -1;
			const int r = FindSymTgt(q, &partner, &anchor);
			if (!fSymmetric || r != 2) {
				*_Point(q) += *delta;
				break;
			}
			const Pt a = *_Point(anchor);
			// The partner keeps its own length and only turns to the opposite side: with the
			// anchor at (0, 0), a partner 10 away and the handle moved to (3, 4), l2 is 5 and the
			// partner goes to (-6, -8).
			const double l1 = distance(*_Point(partner), a);
			*_Point(q) += *delta;
			const double l2 = distance(*_Point(q), a);
			// A handle dragged onto its anchor gives no direction: the
			// partner stays where it is.
			if (l2 > 0)
				*_Point(partner) = a + (a - *_Point(q)) * (l1 / l2);
			break;
		}
		default:
			QVVectorEntity::rawTranslation(delta);
			break;
	}
}


void
QVVectorBezier::endModification(double tol)
{
	QVVectorEntity::endModification(tol);
	// An end anchor that was dropped within tol of the first one closes the path here.
	closeAtTol(tol);
}


int
QVVectorBezier::deleteSelectedPart()
{
	return 0;
}


void
QVVectorBezier::getAttributes(attributes* a)
{
	QVVectorEntity::getAttributes(a);
}


// #pragma mark - hit tests and selection


QVList<QVPoint<double> >
QVVectorBezier::_CurveList(bool turned)
{
	QVList<Pt> list(Pt(), 16);
	const int32 n = fSegments.count;
	if (n < 1)
		return list;
	int32 start = _First(0);
	// Each pass emits anchor, outgoing handle, incoming handle, anchor. With 6 segments it runs
	// for 0 and 3 and gives 8 points; a last anchor that has no incoming handle yet stands in for
	// it.
	for (int32 i = 0; i + 1 < n; i += 3) {
		int32 ids[4] = { start, _Second(i),
			i + 2 < n ? _Second(i + 2) : _Second(i + 1), _Second(i + 1) };
		for (int32 id : ids)
			list.AddItem(turned ? _Turned(*_Point(id)) : *_Point(id));
		start = _Second(i + 1);
	}
	return list;
}


bool
QVVectorBezier::_NearCurve(QVPoint<double>* p, double tol)
{
	const double width = _FirstWidth();
	QVList<Pt> curves = _CurveList(false);
	for (int32 i = 0; i + 3 < curves.CountItems(); i += 4) {
		// With a width of 4 and a tol of 3 a curve counts as near below 5.
		if (width * 0.5 + tol > QVBezierPtDist(curves.ItemAt(i),
				curves.ItemAt(i + 1), curves.ItemAt(i + 2),
				curves.ItemAt(i + 3), *p, tol * 0.5))
			return true;
	}
	return false;
}


bool
QVVectorBezier::_Within(int32 point, QVPoint<double>* p, double tol,
	bool strict)
{
	// Callers may pass the -1 that a lookup left behind; it counts as not within.
	if (point < 0 || point >= fPoints.count)
		return false;
	const double d = distance(*_Point(point), *p);
	return strict ? d < tol : d <= tol;
}


int
QVVectorBezier::hitAtTol(QVPoint<double>* p, double tol)
{
	const int r = QVVectorEntity::hitAtTol(p, tol);
	// Only the base results 2 and 3 are judged again against the curve and the handles; others
	// pass through. Nothing is selected here.
	if (r != 2 && r != 3)
		return r;
	if (_NearCurve(p, tol))
		return 1;
	if (fSelectionState == 1) {
		int a = -1, b = -1;
		const int found = FindTgts(fSelectionIndex, &a, &b, nullptr, nullptr);
		if (found >= 1 && _Within(a, p, tol, true))
			return 10;
		if (found == 2 && _Within(b, p, tol, true))
			return 10;
	} else if (fSelectionState == 10) {
		if (_Within(fSelectionIndex, p, tol, true))
			return 10;
		int partner = -1, anchor = -1;
		if (FindSymTgt(fSelectionIndex, &partner, &anchor) == 2
			&& _Within(partner, p, tol, true))
			return 10;
	}
	return 0;
}


int
QVVectorBezier::selectAtTol(QVPoint<double>* p, double tol, bool)
{
	if (isLocked())
		return 0;
	int r = 0;
	QVRect<double> b;
	getBounds(&b);
	const double g = tol * 0.5;
	const bool inside = p->x >= b.left - g && p->x <= b.right + g
		&& p->y >= b.top - g && p->y <= b.bottom + g;
	// The handles of the present selection are tried first, then the anchors, then the curve, so a
	// handle lying over the curve can still be picked. A point outside the bounds deselects.
	if (inside) {
		const int32 n = fSegments.count;
		if (fSelectionState == 1) {
			if (_Within(fSelectionIndex, p, tol, false))
				r = 1;
			else {
				int a = -1, h = -1;
				const int found = FindTgts(fSelectionIndex, &a, &h, nullptr,
					nullptr);
				if (found >= 1 && _Within(a, p, tol, true)) {
					fSelectionIndex = a;
					r = 10;
				} else if (found == 2 && _Within(h, p, tol, true)) {
					fSelectionIndex = h;
					r = 10;
				}
			}
		} else if (fSelectionState == 10) {
			int partner = -1, anchor = -1;
			if (_Within(fSelectionIndex, p, tol, true))
				r = 10;
			else if (FindSymTgt(fSelectionIndex, &partner, &anchor) == 2
				&& _Within(partner, p, tol, true)) {
				fSelectionIndex = partner;
				r = 10;
			}
		}
		// Anchors can be picked only once the path is selected; the first pick has to hit the
		// curve.
		if (r == 0 && fSelectionState != 0) {
			if (_Within(0, p, tol, false)) {
				fSelectionIndex = 0;
				r = 1;
			} else {
				for (int32 i = 0; i + 1 < n; i += 3) {
					if (_Within(_Second(i + 1), p, tol, false)) {
						fSelectionIndex = _Second(i + 1);
						r = 1;
						break;
					}
				}
			}
		}
		if (r == 0 && _NearCurve(p, tol))
			r = 3;
	}
	fSelectionState = r;
	resetKnobs();
	return r;
}


// #pragma mark - knobs and bounds


void
QVVectorBezier::resetKnobs()
{
	if (fSelectionState == 0)
		return;
	const int32 n = fSegments.count;
	// This is one knob for each anchor: 6 segments give 7 / 3 + 1 = 3. The capacity is tested
	// again below because the list may not have grown.
	QVPtListSetCapacity(&fKnobs, (n + 1) / 3 + 1);
	fKnobs.count = 0;
	if (fKnobs.capacity < 1 || fPoints.count < 1)
		return;
	fKnobs.items[fKnobs.count++] = fPoints.items[0];
	for (int32 i = 0; i + 1 < n && fKnobs.count < fKnobs.capacity; i += 3)
		fKnobs.items[fKnobs.count++] = *_Point(_Second(i + 1));
}


void
QVVectorBezier::getBounds(QVRect<double>* out)
{
	QVVectorEntity::getBounds(out);
	const double grow = 2 * _FirstWidth();
	out->left -= grow;
	out->top -= grow;
	out->right += grow;
	out->bottom += grow;
}


void
QVVectorBezier::resetBounds()
{
	QVVectorEntity::resetBounds();
}


// #pragma mark - drawing and archive


void
QVVectorBezier::drawIn(QVSketcher* sketcher, bool final)
{
	if (fSegments.count < 1)
		return;
	DrawPaint paint;
	_SetUpPaint(sketcher, paint);
	seg_att* att = _FirstAtt();
	sketcher->SetStrokeDash(att->dash);
	sketcher->SetWidth(_FirstWidth());
	const bool dashed = sketcher->StrokeDash() != nullptr;
	sketcher->SetLineMode(qv_cap_mode(fFirstCap), qv_cap_mode(fLastCap),
		dashed ? qv_join_mode(3) : qv_join_mode(2), 10.0);
	sketcher->SetAntgMode(final ? antg_mode(1) : antg_mode(0));
	// A dashed path is drawn as open even when its ends meet.
	sketcher->SetClosed(isClosed() && !dashed);
	sketcher->DrawBezier(_CurveList(true));
}


QVVectorEntity*
QVVectorBezier::copy()
{
	return _CopyAs<QVVectorBezier>();
}


int
QVVectorBezier::Type()
{
	return QV_ENTITY_BEZIER;
}


void
QVVectorBezier::ArchiveIn(QVMessage* archive)
{
	QVVectorEntity::ArchiveIn(archive);
	// The base has already written its own type under this name, so this has to follow the base
	// call.
	archive->ReplaceInt32("object_type", QV_ENTITY_BEZIER);
}


void
QVVectorBezier::DxfWriteTo(FILE*, double, char*)
{
}


void
QVVectorBezier::AIWriteTo(FILE*, double, double, QVPoint<double>*)
{
}
