// The chain of straight segments shared by the polyline and the free-hand
// path: per-point and per-segment selection, dragging, insertion, cutting,
// closing, reversing and the drawing list.
#include "QVVectorPath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "QVEnvelopDouble.h"

namespace {

typedef QVPoint<double> Pt;

double
Distance(const Pt& a, const Pt& b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}

}	// namespace


QVVectorPath::QVVectorPath()
	: QVVectorEntity()
{
}


QVVectorPath::QVVectorPath(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	: QVVectorEntity(archive, id, manager)
{
}


QVVectorPath::QVVectorPath(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
	: QVVectorEntity(first, id, manager)
{
}


int
QVVectorPath::segmentGranularity()
{
	return 5;
}


// #pragma mark - closing and order


void
QVVectorPath::removeSegsAfter(int)
{
}


void
QVVectorPath::removeSegsBefore(int)
{
}


bool
QVVectorPath::linkWith(int, QVVectorEntity*, int, bool)
{
	return false;
}


// Closed means that the last segment ends on the very point index the first one begins with. Two
// separate points at equal coordinates do not count, which is why closeAtTol and cutOn work on
// indices.
bool
QVVectorPath::isClosed()
{
	return fSegments.count > 0
		&& fSegments.items[0].begin == fSegments.items[fSegments.count - 1].end;
}


void
QVVectorPath::closeAtTol(double tol)
{
	// An already closed path must stop here: f and l would be the same index, and removing that
	// point would take away the start itself.
	if (fSegments.count < 1 || isClosed())
		return;
	const int32 f = fSegments.items[0].begin;
	const int32 l = fSegments.items[fSegments.count - 1].end;
	if (Distance(fPoints.items[l], fPoints.items[f]) > tol)
		return;
	// The last segment is moved onto the start point first, so that the old end point is no longer
	// needed and can be taken out of the point list.
	fSegments.items[fSegments.count - 1].end = f;
	std::memmove(&fPoints.items[l], &fPoints.items[l + 1],
		sizeof(Pt) * size_t(fPoints.count - l - 1));
	fPoints.count--;
	// Removing point l moves every later point down by one, so indices above l follow. A reversed
	// path (3,2),(2,1),(1,0) has f = 3 and l = 0: its last end becomes 3, point 0 goes, and the
	// segments read (2,1),(1,0),(0,2).
	for (int32 i = 0; i < fSegments.count; i++) {
		if (fSegments.items[i].begin > l)
			fSegments.items[i].begin--;
		if (fSegments.items[i].end > l)
			fSegments.items[i].end--;
	}
}


void
QVVectorPath::close()
{
	if (fSegments.count < 1)
		return;
	QVSegListExtendIfNecessary(&fSegments, segmentGranularity());
	// The list may not have grown; without a free slot the path stays as it was instead of writing
	// past the array.
	if (fSegments.count >= fSegments.capacity)
		return;
	// The new segment runs from the last end back to the first begin and uses the attributes of
	// the first segment. No point is added, so isClosed holds by index afterwards.
	fSegments.items[fSegments.count] = seg_rec{
		fSegments.items[fSegments.count - 1].end, fSegments.items[0].begin, 0,
		fSegments.items[0].att };
	fSegments.count++;
}


// Turns the direction of the path by rewriting the segments alone: (0,1),(1,2) becomes
// (2,1),(1,0). Points keep their indices, and each segment keeps its attributes. When memory runs
// out the old order stays.
void
QVVectorPath::reverse()
{
	if (fSegments.items == nullptr)
		return;
	// The new array has the full capacity, not just the count, because fSegments.capacity is left
	// unchanged and later insertions rely on it.
	seg_rec* items = static_cast<seg_rec*>(
		std::malloc(sizeof(seg_rec) * size_t(fSegments.capacity)));
	if (items == nullptr)
		return;
	const int32 n = fSegments.count;
	for (int32 k = 0; k < n; k++) {
		items[k] = fSegments.items[n - 1 - k];
		items[k].begin = fSegments.items[n - 1 - k].end;
		items[k].end = fSegments.items[n - 1 - k].begin;
	}
	for (int32 k = n; k < fSegments.capacity; k++)
		items[k] = seg_rec{ 0, 0, 0, nullptr };
	std::free(fSegments.items);
	fSegments.items = items;
}


// Opens a closed path at a point index without changing its shape. Triangle (0,1),(1,2),(2,0) cut
// at 1 is first turned to (1,2),(2,0),(0,1); then a copy of point 1 is appended as point 3 and the
// last segment becomes (0,3). Returns this path itself, or null when nothing was cut.
QVVectorEntity*
QVVectorPath::cutOn(int point)
{
	const int32 n = fSegments.count;
	if (n < 1)
		return nullptr;
	if (!isClosed()) {
		// The two halves of an open path would need a second path, which
		// this kind cannot copy: an open path is not cut.
		return nullptr;
	}
	int32 first = -1;
	for (int32 i = 0; i < n && first < 0; i++) {
		if (fSegments.items[i].begin == point)
			first = i;
	}
	if (first < 0)
		return nullptr;
	// Turning the order makes the cut point the start of the first segment and the end of the
	// last. On a closed path this alone changes nothing visible, so failing to append the copy
	// afterwards leaves the same closed shape.
	if (first > 0) {
		seg_rec* turned = static_cast<seg_rec*>(
			std::malloc(sizeof(seg_rec) * size_t(n)));
		if (turned == nullptr)
			return nullptr;
		for (int32 k = 0; k < n; k++)
			turned[k] = fSegments.items[(k + first) % n];
		std::memcpy(fSegments.items, turned, sizeof(seg_rec) * size_t(n));
		std::free(turned);
	}
	if (!_AppendPoint(fPoints.items[fSegments.items[0].begin]))
		return nullptr;
	fSegments.items[n - 1].end = fPoints.count - 1;
	return this;
}


void
QVVectorPath::setLength_andAngle(double length, double angle)
{
	// With several segments and none selected there is no single length or angle to set, so the
	// call does nothing.
	if (fSelectionState == 2)
		setLength_andAngle_forSegmentNumber(length, angle, fSelectionIndex);
	else if (fSegments.count == 1)
		setLength_andAngle_forSegmentNumber(length, angle, 0);
}


// Picks which ends of two open, unlocked paths meet and leaves the joining to linkWith. Ends are
// numbered 1 for the start and 2 for the end; 0 means not chosen yet. The linkWith of this class
// returns false, and the merge then fails without touching the bounds or knobs.
bool
QVVectorPath::mergeWithAtTol(QVVectorEntity* other, double tol)
{
	QVVectorPath* path = dynamic_cast<QVVectorPath*>(other);
	if (path == nullptr || isLocked() || isClosed() || path->isLocked()
		|| path->isClosed() || fSegments.count < 1
		|| path->fSegments.count < 1)
		return false;
	const Pt f = *_Begin(0);
	const Pt l = *_End(fSegments.count - 1);
	const Pt of = *path->_Begin(0);
	const Pt ol = *path->_End(path->fSegments.count - 1);
	// On equal distances the first candidate wins, so the start is preferred to the end.
	auto nearer = [](const Pt& to, const Pt& a, const Pt& b) {
		return Distance(to, b) < Distance(to, a) ? 2 : 1;
	};
	auto endOf = [](QVVectorPath* p, int32 index) {
		if (index == p->fSegments.items[0].begin)
			return 1;
		if (index == p->fSegments.items[p->fSegments.count - 1].end)
			return 2;
		return 0;
	};
	int end = 0;
	int otherEnd = 0;
	// A selected point names the end to use. When it lies inside the path the merge is refused,
	// since only an end can be joined.
	if (fSelectionState == 1) {
		end = endOf(this, fSelectionIndex);
		if (end == 0)
			return false;
	}
	if (path->fSelectionState == 1) {
		otherEnd = endOf(path, path->fSelectionIndex);
		if (otherEnd == 0)
			return false;
	}
	// Without a selected point on either side, a pair of ends must lie within the tolerance, and
	// the start of this path is tried before its end.
	if (end == 0 && otherEnd == 0) {
		if (Distance(of, f) <= tol || Distance(ol, f) <= tol) {
			end = 1;
			otherEnd = nearer(f, of, ol);
		} else if (Distance(of, l) <= tol || Distance(ol, l) <= tol) {
			end = 2;
			otherEnd = nearer(l, of, ol);
		} else
			return false;
	} else if (end == 0) {
		// One end is fixed by the selection, so the other path's end need not be within the
		// tolerance: failing that, the nearer one is taken.
		const Pt o = otherEnd == 1 ? of : ol;
		end = Distance(o, f) <= tol ? 1 : Distance(o, l) <= tol ? 2
			: nearer(o, f, l);
	} else if (otherEnd == 0) {
		const Pt e = end == 1 ? f : l;
		otherEnd = Distance(of, e) <= tol ? 1 : Distance(ol, e) <= tol ? 2
			: nearer(e, of, ol);
	}
	const Pt e = end == 1 ? f : l;
	const Pt o = otherEnd == 1 ? of : ol;
	// The last argument tells linkWith that a gap wider than the tolerance remains between the
	// chosen ends. That can happen only when a selected point fixed at least one of them.
	if (!linkWith(end, other, otherEnd, Distance(e, o) > tol))
		return false;
	resetBounds();
	resetKnobs();
	return true;
}


// #pragma mark - inserting and cutting


void
QVVectorPath::insertNewPointOnSegment(int point, int segment)
{
	if (segment < 0 || segment >= fSegments.count || point < 0
		|| point >= fPoints.count)
		return;
	QVSegListExtendIfNecessary(&fSegments, segmentGranularity());
	if (fSegments.count >= fSegments.capacity)
		return;
	// Opens the slot after the split segment; the tail is moved before anything is written, and
	// this needs the spare capacity checked above.
	std::memmove(&fSegments.items[segment + 2], &fSegments.items[segment + 1],
		sizeof(seg_rec) * size_t(fSegments.count - segment - 1));
	// The segment's old ends must still be in place here: once its end is set to the new point
	// below, _End would return that point itself. Splitting (1,2) at point 5 gives (1,5) and
	// (5,2), the second half reading the old end before it is overwritten.
	QVPointOnSeg(_Begin(segment), _End(segment), _Point(point));
	fSegments.items[segment + 1] = seg_rec{ point,
		fSegments.items[segment].end, 0, fSegments.items[0].att };
	fSegments.items[segment].end = point;
	fSegments.count++;
}


int32
QVVectorPath::_SegmentNear(QVPoint<double>* p, double tol, double share)
{
	for (int32 i = 0; i < fSegments.count; i++) {
		if (QVSegPtDist(_Begin(i), _End(i), p)
				< _AttWidth(fSegments.items[i].att) * share + tol)
			return i;
	}
	return -1;
}


bool
QVVectorPath::insertPointWithTol(QVPoint<double>* p, double tol)
{
	if (isLocked() || !_InGrownBounds(p, tol))
		return false;
	const int32 segment = _SegmentNear(p, tol, 0.5);
	// The point is appended only once a segment has been found, so a miss adds no unused point.
	// Its index is then the last in the list.
	if (segment < 0 || !_AppendPoint(*p))
		return false;
	fSelectionIndex = fPoints.count - 1;
	fSelectionState = 1;
	insertNewPointOnSegment(fSelectionIndex, segment);
	resetKnobs();
	return true;
}


QVVectorEntity*
QVVectorPath::cutWithTol(QVPoint<double>* p, double tol)
{
	if (isLocked() || !_InGrownBounds(p, tol))
		return nullptr;
	int32 cut = -1;
	// Existing points are tried before the stroke of each segment, so a cut close to a point
	// reuses it rather than adding another beside it. An insertion sets cut, which ends the loop
	// before the changed list is walked further.
	for (int32 i = 0; i < fSegments.count && cut < 0; i++) {
		if (Distance(*p, *_Begin(i)) <= tol)
			cut = fSegments.items[i].begin;
		else if (Distance(*p, *_End(i)) <= tol)
			cut = fSegments.items[i].end;
		else if (QVSegPtDist(_Begin(i), _End(i), p)
				< _AttWidth(fSegments.items[i].att) * 0.5 + tol) {
			if (!_AppendPoint(*p))
				return nullptr;
			cut = fPoints.count - 1;
			insertNewPointOnSegment(cut, i);
		}
	}
	if (cut < 0)
		return nullptr;
	// An open path has nothing to separate at its outer ends.
	if (!isClosed() && (cut == fSegments.items[0].begin
			|| cut == fSegments.items[fSegments.count - 1].end))
		return nullptr;
	QVVectorEntity* result = cutOn(cut);
	if (result != nullptr) {
		resetBounds();
		resetKnobs();
		if (result != this) {
			result->resetBounds();
			result->resetKnobs();
		}
	}
	return result;
}


// #pragma mark - modification


bool
QVVectorPath::beginModification_atPoint_withTol(int mode, QVPoint<double>* p,
	double tol)
{
	if (QVVectorEntity::beginModification_atPoint_withTol(mode, p, tol))
		return true;
	if (mode != 1 || fSegments.count < 1)
		return false;
	// Drawing goes on from the last segment, so a path picked up at its start is reversed first;
	// the start is then the end that grows.
	if (Distance(*p, *_Begin(0)) <= tol)
		reverse();
	else if (Distance(*p, *_End(fSegments.count - 1)) > tol)
		return false;
	fEditMode = 1;
	fSelectionState = 0;
	fCreationBounds = fBounds;
	addPoint(p, 0);
	return true;
}


void
QVVectorPath::getDraggingRef(QVPoint<double>* out)
{
	// A selected segment is dragged by its begin point. rawTranslation moves that point too, so
	// the next event measures its step from where the segment now is.
	if (fSelectionState == 2 && fSelectionIndex >= 0
		&& fSelectionIndex < fSegments.count) {
		*out = *_Begin(fSelectionIndex);
		return;
	}
	QVVectorEntity::getDraggingRef(out);
}


void
QVVectorPath::draggingTo(QVPoint<double>* p, int constrain)
{
	if (fEditMode == 2) {
		Pt ref;
		Pt offset;
		getDraggingRef(&ref);
		getDraggingOffset(&offset);
		// g is where the grabbed spot is now: the reference point plus the offset of the grab from
		// it.
		const Pt g = ref + offset;
		if (fSelectionState == 4) {
			// Scales about the anchor, never flipping the path; a pointer
			// within twice the stroke width of the anchor's line, or a
			// grabbed point on it, leaves that axis as it is.
			const Pt c = fTransCenter;
			const double w2 = 2 * _FirstWidth();
			auto factor = [w2](double pointer, double grabbed, double anchor) {
				const double d = pointer - anchor;
				if (std::fabs(d) < w2 || d == 0 || grabbed == anchor)
					return 1.0;
				// With the anchor at 0 and the grabbed point at 100, a pointer at 150 gives 1.5; a
				// pointer at -50 gives -0.5, which is replaced by 1.
				const double f = d / (grabbed - anchor);
				return f < 0 ? 1.0 : f;
			};
			rawResize(factor(p->x, g.x, c.x), factor(p->y, g.y, c.y), false);
		} else {
			Pt delta = *p - g;
			rawTranslation(&delta);
		}
	} else if (fEditMode == 3)
		QVVectorEntity::draggingTo(p, constrain);
	resetBounds();
	resetKnobs();
}


void
QVVectorPath::rawTranslation(QVPoint<double>* delta)
{
	if (fSelectionState == 1 && fSelectionIndex >= 0
		&& fSelectionIndex < fPoints.count) {
		// Segments refer to points by index, so the segments meeting at this point follow it
		// without being changed themselves.
		fPoints.items[fSelectionIndex] += *delta;
		return;
	}
	if (fSelectionState == 2 && fSelectionIndex >= 0
		&& fSelectionIndex < fSegments.count) {
		*_Begin(fSelectionIndex) += *delta;
		*_End(fSelectionIndex) += *delta;
		return;
	}
	QVVectorEntity::rawTranslation(delta);
}


int
QVVectorPath::deleteSelectedPart()
{
	return 0;
}


// #pragma mark - attributes


seg_att*
QVVectorPath::_SelectedAtt()
{
	if (fSelectionState != 2 || fSelectionIndex < 0
		|| fSelectionIndex >= fSegments.count)
		return nullptr;
	return fSegments.items[fSelectionIndex].att;
}


void
QVVectorPath::setStrokeAndColor(qv_color color, int16 flag,
	QVGradientContainer* gradient, double alpha, bool lock, const char* name)
{
	if (fSelectionState == 2)
		_SetStroke(_SelectedAtt(), color, flag, gradient, alpha, lock, name);
	else
		QVVectorEntity::setStrokeAndColor(color, flag, gradient, alpha, lock,
			name);
}


void
QVVectorPath::setWidth(double width)
{
	if (fSelectionState != 2) {
		QVVectorEntity::setWidth(width);
		return;
	}
	seg_att* att = _SelectedAtt();
	if (att != nullptr)
		_SetIfDiffers(att->width, width);
}


void
QVVectorPath::setDash(QVDash* dash)
{
	if (fSelectionState != 2) {
		QVVectorEntity::setDash(dash);
		return;
	}
	seg_att* att = _SelectedAtt();
	if (att != nullptr)
		att->dash = dash;
}


void
QVVectorPath::getAttributes(attributes* a)
{
	if (fSelectionState != 2) {
		QVVectorEntity::getAttributes(a);
		return;
	}
	// One segment has no fill and one set of attributes, so none of the values can be mixed.
	a->fill_color_flag = QV_PAINT_NONE;
	a->stroke_multiple = false;
	a->fill_multiple = false;
	a->width_multiple = false;
	a->dash_multiple = false;
	_GetStroke(_SelectedAtt(), a);
}


void
QVVectorPath::getSelectionDimensions(dimensions* d)
{
	if (fSegments.count == 1)
		getDimensions_ofSegmentNumber(d, 0);
	else if (fSelectionState == 2)
		getDimensions_ofSegmentNumber(d, fSelectionIndex);
	else
		QVVectorEntity::getSelectionDimensions(d);
}


// #pragma mark - hit tests and selection


int
QVVectorPath::hitAtTol(QVPoint<double>* p, double tol)
{
	int r = QVVectorEntity::hitAtTol(p, tol);
	if (r == 2 && fSegments.count > 0
		&& fSegments.items[fSegments.count - 1].end == 0)
		r = 3;
	if (r != 3)
		return r;
	// A result of 3 from the base class is not yet a hit: the pointer must also lie on the stroke
	// of some segment.
	return _SegmentNear(p, tol, 0.5) >= 0 ? 1 : 0;
}


// The result becomes the new selection state: 0 nothing, 1 a point, 2 a segment, 3 the whole path,
// 4 a grabbed knob. For 1 and 2 fSelectionIndex is a point or segment index, so it must be read
// together with the state.
int
QVVectorPath::selectAtTol(QVPoint<double>* p, double tol, bool deep)
{
	if (isLocked())
		return 0;
	// For a single segment, the whole path and the segment are the same thing. Treating it as
	// state 2 sends the next click to the branch that can pick one of its points.
	if (fSegments.count == 1 && fSelectionState == 3) {
		fSelectionState = 2;
		fSelectionIndex = 0;
	}
	int result = 0;
	if (!_InGrownBounds(p, tol))
		result = 0;
	else if (fSelectionState == 1 || fSelectionState == 2 || deep) {
		int32 point = -1;
		for (int32 i = 0; i < fPoints.count && point < 0; i++) {
			if (Distance(fPoints.items[i], *p) <= tol)
				point = i;
		}
		// Points win over segments: a click near a vertex also lies near the segments that meet
		// there, and would otherwise never select the vertex.
		const int32 segment = point < 0 ? _SegmentNear(p, tol, 1.0) : -1;
		if (point >= 0) {
			result = 1;
			fSelectionIndex = point;
		} else if (segment >= 0) {
			result = 2;
			fSelectionIndex = segment;
		}
	} else if (fSelectionState == 3) {
		result = 3;
		const int32 knob = _KnobAt(p, tol);
		if (knob >= 0) {
			_GrabKnob(knob);
			result = 4;
		}
	} else {
		const int32 segment = _SegmentNear(p, tol, 1.0);
		if (segment >= 0) {
			result = 3;
			if (fSegments.count == 1) {
				result = 2;
				fSelectionIndex = segment;
			}
		}
	}
	fSelectionState = result;
	resetKnobs();
	return result;
}


bool
QVVectorPath::selectPartInRect(QVRect<double>* r)
{
	if (isLocked())
		return false;
	int state = 0;
	int32 index = 0;
	// The state climbs as points are found inside the rectangle: one point gives 1, a second
	// joined to it by a segment gives 2 with that segment's index, and a third, or a second not
	// joined to the first, gives 3 and ends the search.
	for (int32 i = 0; i < fPoints.count; i++) {
		if (!r->Contains(fPoints.items[i]))
			continue;
		if (state == 0) {
			state = 1;
			index = i;
			continue;
		}
		if (state == 1) {
			int32 joining = -1;
			for (int32 s = 0; s < fSegments.count && joining < 0; s++) {
				const seg_rec& seg = fSegments.items[s];
				if ((seg.begin == index && seg.end == i)
					|| (seg.begin == i && seg.end == index))
					joining = s;
			}
			if (joining >= 0) {
				state = 2;
				index = joining;
				continue;
			}
		}
		state = 3;
		break;
	}
	fSelectionState = state;
	fSelectionIndex = index;
	if (state == 0)
		return false;
	resetKnobs();
	return true;
}


bool
QVVectorPath::entityIntersectRect(QVRect<double>* r)
{
	if (!QVVectorEntity::entityIntersectRect(r))
		return false;
	// A path wholly inside crosses no edge of the rectangle, so it must be accepted before the
	// edge tests. Past this point only a segment crossing one of the four sides counts, as
	// overlapping bounds may hold no part of the line.
	if (r->Contains(fBounds))
		return true;
	Pt corners[4] = { Pt(r->left, r->top), Pt(r->right, r->top),
		Pt(r->right, r->bottom), Pt(r->left, r->bottom) };
	for (int edge = 0; edge < 4; edge++) {
		for (int32 i = 0; i < fSegments.count; i++) {
			if (QVSegIntersect(_Begin(i), _End(i), &corners[edge],
					&corners[(edge + 1) % 4], nullptr))
				return true;
		}
	}
	return false;
}


// #pragma mark - knobs and bounds


void
QVVectorPath::resetKnobs()
{
	// Cleared first, so that having no selection, no segments or no memory leaves no knobs.
	fKnobs.count = 0;
	if (fSelectionState == 0 || fSegments.count < 1)
		return;
	// Six is the most used below: four corners and the two ends of a selected segment.
	QVPtListSetCapacity(&fKnobs, 6);
	if (fKnobs.capacity < 6)
		return;
	Pt* knobs = fKnobs.items;
	if (fSegments.count == 1) {
		knobs[0] = *_Begin(0);
		knobs[1] = *_End(0);
		fKnobs.count = 2;
		return;
	}
	// A closed path of four points shows its own vertices as knobs instead of the corners of its
	// bounds.
	if (isClosed() && fPoints.count == 4) {
		for (int32 i = 0; i < 4; i++)
			knobs[i] = fPoints.items[i];
		fKnobs.count = 4;
		return;
	}
	QVRect<double> b;
	getBounds(&b);
	knobs[0] = Pt(b.left + 4, b.top + 4);
	knobs[1] = Pt(b.left + 4, b.bottom - 4);
	knobs[2] = Pt(b.right - 4, b.bottom - 4);
	knobs[3] = Pt(b.right - 4, b.top + 4);
	fKnobs.count = 4;
	if (fSelectionState == 1 && fSelectionIndex >= 0
		&& fSelectionIndex < fPoints.count)
		knobs[fKnobs.count++] = fPoints.items[fSelectionIndex];
	else if (fSelectionState == 2 && fSelectionIndex >= 0
		&& fSelectionIndex < fSegments.count) {
		knobs[fKnobs.count++] = *_Begin(fSelectionIndex);
		knobs[fKnobs.count++] = *_End(fSelectionIndex);
	}
}


void
QVVectorPath::getBounds(QVRect<double>* out)
{
	// Mitered corners reach further than the stroke, so the width is multiplied by the miter
	// limit. Width 2 with limit 4 gives w = 8 and widens the box by 16 on each side.
	double w = _FirstWidth();
	if (fJoin == QV_MITER_JOIN)
		w *= fMiterLimit;
	*out = fBounds;
	out->InsetBy(-2 * w, -2 * w);
}


// #pragma mark - drawing


QVList<QVPoint<double> >
QVVectorPath::_PolygonList(QVSketcher* sketcher, bool separate)
{
	// Needs at least one segment, as the first and last are read unchecked. A path of n segments
	// gives n + 1 vertices, and a closed one repeats its start as the last.
	QVList<Pt> list((Pt()));
	Pt previous = *_Begin(0);
	list.AddItem(_Turned(previous));
	for (int32 i = 0; i < fSegments.count; i++) {
		Pt p = *_End(i);
		// Moves the copy, not the stored point, so that a zero-length segment still has some
		// extent. Since previous takes the moved value, three points at (5,5) are listed as (5,5),
		// (5.5,5.5), (5,5).
		if (separate && p == previous)
			p += Pt(0.5, 0.5);
		list.AddItem(_Turned(p));
		previous = p;
	}
	const bool closed = fSegments.items[fSegments.count - 1].end
		== fSegments.items[0].begin;
	// This replaces the closed flag the caller set earlier, so the list must be built before the
	// polygon is drawn and after the dash is set. A dashed path is drawn as open even when its
	// ends meet.
	sketcher->SetClosed(closed && sketcher->StrokeDash() == nullptr);
	return list;
}


void
QVVectorPath::_DrawLine(QVSketcher* sketcher)
{
	Pt* a = _Begin(0);
	Pt* b = _End(0);
	if (*a == *b)
		*b += Pt(0.5, 0.5);
	sketcher->SetClosed(false);
	sketcher->DrawLine(_Turned(*a), _Turned(*b));
}
