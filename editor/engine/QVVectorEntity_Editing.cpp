// Editing a vector entity: creation point by point, modification by
// dragging and through knobs, transforms, selection, hit tests, bounds and
// the dimensions the panels show. The vector object layer calls these with a
// tolerance of 5.0 document pixels.
#include "QVVectorEntity.h"

#include <cmath>

#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"

namespace {

typedef QVPoint<double> Pt;

double
Distance(const Pt& a, const Pt& b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}


// Only widens, so r must already hold a real point. Starting from the empty box 1, 1, -1, -1, a
// point (5, 5) would give 1, 1, 5, 5, which is why resetBounds() and resetBox() seed the rectangle
// with the first point.
void
Include(QVRect<double>& r, const Pt& p)
{
	r.left = MIN(r.left, p.x);
	r.top = MIN(r.top, p.y);
	r.right = MAX(r.right, p.x);
	r.bottom = MAX(r.bottom, p.y);
}


// The resize factor of one axis of a knob drag: the pointer's distance from
// the anchor over the grabbed point's. A grabbed point on the anchor's line
// has no distance to scale: the axis keeps its size.
double
KnobFactor(double pointer, double grabbed, double anchor)
{
	const float from = float(grabbed - anchor);
	if (from == 0)
		return 1.0;
	// A pointer exactly on the anchor would give factor 0, which rawResize() refuses. It is moved
	// one unit past the anchor instead: grabbed 50, anchor 10, pointer 10 becomes 9 and gives -1 /
	// 40 = -0.025. Negative factors mirror the shape.
	if (pointer == anchor)
		pointer = from > 0 ? pointer - 1 : pointer + 1;
	return float((pointer - anchor) / from);
}

}	// namespace


// #pragma mark - creation


void
QVVectorEntity::constrainSegment(int segment, int constrain)
{
	if (constrain == 0 || segment < 0 || segment >= fSegments.count)
		return;
	Pt* b = _Begin(segment);
	Pt* e = _End(segment);
	const double dx = e->x - b->x;
	const double dy = e->y - b->y;
	const double len = std::sqrt(dx * dx + dy * dy);
	// Without a length there is no direction to snap, and the division below would be by zero.
	if (len == 0) {
		e->y = b->y;
		return;
	}
	// r is the cosine of the angle to the horizontal. Below 0.5 (steeper than 60 degrees) the
	// segment turns vertical, up to 0.866 (30 degrees) diagonal, otherwise horizontal. Only the
	// diagonal keeps the length: an offset of (6, 8) has length 10 and r = 0.6, so the end goes to
	// (7.07, 7.07). The other two drop one coordinate's offset.
	const double r = std::fabs(dx) / len;
	if (r < 0.5)
		e->x = b->x;
	else if (r < 0.8660254) {
		const double d = std::sqrt(2.0) * len * 0.5;
		e->x = dx > 0 ? b->x + d : b->x - d;
		e->y = dy > 0 ? b->y + d : b->y - d;
	} else
		e->y = b->y;
}


void
QVVectorEntity::nextPoint(QVPoint<double>* p, int constrain)
{
	if (fSegments.count < 1)
		return;
	const int32 last = fSegments.count - 1;
	*_End(last) = *p;
	constrainSegment(last, constrain);
	// The bounds restart from the points already placed, so they shrink again when the moving end
	// comes back.
	fBounds = fCreationBounds;
	Include(fBounds, *_End(last));
}


void
QVVectorEntity::addPoint(QVPoint<double>* p, int constrain)
{
	if (fSegments.count < 1)
		return;
	const int32 last = fSegments.count - 1;
	QVPtListExtendIfNecessary(&fPoints, segmentGranularity());
	QVSegListExtendIfNecessary(&fSegments, segmentGranularity());
	// Both arrays are checked before anything is written, so a failed extension leaves points and
	// segments consistent. The call then does nothing, and callers can tell only by the counts.
	if (fPoints.count >= fPoints.capacity
		|| fSegments.count >= fSegments.capacity)
		return;
	*_End(last) = *p;
	fPoints.items[fPoints.count++] = *p;
	constrainSegment(last, constrain);
	fBounds = fCreationBounds;
	Include(fBounds, *_End(last));
	fCreationBounds = fBounds;
	// The new rubber-band segment starts at the point just fixed and ends at the appended one:
	// points 0, 1 with segment 0-1 become points 0, 1, 2 with segments 0-1 and 1-2. It takes the
	// first segment's paint pointer, so both segments refer to one record.
	fSegments.items[fSegments.count] = seg_rec{ fSegments.items[last].end,
		fPoints.count - 1, 0, fSegments.items[0].att };
	fSelectionIndex = fSegments.count;
	fSegments.count++;
}


QVVectorEntity*
QVVectorEntity::endCreationWithTol(double)
{
	bool moved = false;
	// The last segment is left out because during creation it is the rubber band, which still
	// follows the pointer and says nothing about the placed points.
	for (int32 i = 0; i + 1 < fSegments.count; i++) {
		if (*_Begin(i) != *_End(i))
			moved = true;
	}
	if (fEditMode == 1) {
		if (fSegments.count < 2)
			return nullptr;
		// Drops the rubber-band segment together with its end point, which addPoint() had appended
		// last. This happens even when the result is null because no placed segment has a length;
		// the envelope manager is told only on success.
		fEditMode = 0;
		fSegments.count--;
		fPoints.count--;
		fSelectionState = 3;
		resetKnobs();
		if (!moved)
			return nullptr;
	} else if (!moved)
		return nullptr;
	if (fManager != nullptr)
		fManager->ObjectModified(uint32(fID));
	return this;
}


// #pragma mark - modification


bool
QVVectorEntity::beginModification_atPoint_withTol(int mode, QVPoint<double>* p,
	double)
{
	if (mode == 2) {
		fEditMode = 2;
		// A knob drag scales about the opposite knob, which therefore stays in place. The index is
		// checked because the knob list may have changed since the grab.
		if (fSelectionState == 4 && fAnchorKnobIndex >= 0
			&& fAnchorKnobIndex < fKnobs.count)
			fTransCenter = fKnobs.items[fAnchorKnobIndex];
		setDraggingOffsetFromPoint(p);
		return true;
	}
	if (mode == 3) {
		fEditMode = 3;
		// In mode 3 this field holds the pointer position itself, not an offset from a reference
		// point as in mode 2. draggingTo() reads it accordingly.
		fDraggingOffset = *p;
		fTransCenter = Pt((fBounds.left + fBounds.right) / 2,
			(fBounds.top + fBounds.bottom) / 2);
		return true;
	}
	return false;
}


// The point a drag is measured from: the selected point in state 1, the grabbed knob in state 4,
// otherwise the first point. An index out of range leaves the default point set at the start.
void
QVVectorEntity::getDraggingRef(QVPoint<double>* out)
{
	*out = Pt();
	if (fSelectionState == -1)
		return;
	if (fSelectionState == 1) {
		if (fSelectionIndex >= 0 && fSelectionIndex < fPoints.count)
			*out = fPoints.items[fSelectionIndex];
		return;
	}
	if (fSelectionState == 4) {
		if (fKnobIndex >= 0 && fKnobIndex < fKnobs.count)
			*out = fKnobs.items[fKnobIndex];
		return;
	}
	if (fPoints.count > 0)
		*out = fPoints.items[0];
}


void
QVVectorEntity::setDraggingOffsetFromPoint(QVPoint<double>* p)
{
	Pt ref;
	getDraggingRef(&ref);
	fDraggingOffset = *p - ref;
}


void
QVVectorEntity::getDraggingOffset(QVPoint<double>* out)
{
	*out = fDraggingOffset;
}


void
QVVectorEntity::draggingTo(QVPoint<double>* p, int)
{
	if (fEditMode == 2) {
		Pt ref;
		Pt offset;
		getDraggingRef(&ref);
		getDraggingOffset(&offset);
		// g is where the pointer stood relative to the present geometry. When translating, the
		// reference point moves along with the shape, so each call adds only the step since the
		// last one. With a knob, the reference comes from fKnobs, which rawResize() does not
		// touch: box and knobs must be reset between steps, or the factors are taken from the old
		// size.
		const Pt g = ref + offset;
		if (fSelectionState == 4) {
			const Pt& c = fTransCenter;
			rawResize(KnobFactor(p->x, g.x, c.x), KnobFactor(p->y, g.y, c.y),
				false);
		} else {
			Pt delta = *p - g;
			rawTranslation(&delta);
		}
	} else if (fEditMode == 3) {
		Pt c = fTransCenter;
		Pt& o = fDraggingOffset;
		const double ax = o.x - c.x;
		const double ay = c.y - o.y;
		const double bx = p->x - c.x;
		const double by = c.y - p->y;
		// The signed angle from the last pointer direction to the present one, from the cross and
		// dot products of the two vectors about the centre. From (10, 0) to (0, -10) about the
		// origin it is atan2(100, 0), a quarter turn.
		const double angle = float(std::atan2(ax * by - ay * bx,
			ax * bx + ay * by));
		rawRotate(angle);
		// The stored pointer position turns by the same rounded angle as the points, so the next
		// step starts from what was really applied and rounding does not build up between pointer
		// and shape.
		rotatePt(&o, angle, &c);
	}
}


void
QVVectorEntity::endModification(double)
{
	fEditMode = 0;
}


// #pragma mark - transforms


void
QVVectorEntity::translate(QVPoint<double>* delta)
{
	rawTranslation(delta);
}


// Moves the points only. Bounds, box, knobs and transformation centre keep their old values until
// they are reset or set.
void
QVVectorEntity::rawTranslation(QVPoint<double>* delta)
{
	for (int32 i = 0; i < fPoints.count; i++)
		fPoints.items[i] += *delta;
}


void
QVVectorEntity::rawTranslateTo(QVPoint<double>* p)
{
	// Measured from the box, not the bounds, so the box must be up to date; the global rotation
	// plays no part in it.
	Pt delta = *p - Pt(fBox.left, fBox.top);
	for (int32 i = 0; i < fPoints.count; i++)
		fPoints.items[i] += delta;
	// The centre of the last scale or turn goes with the points, so that
	// an object moved away and back is the object it was.
	fTransCenter += delta;
}


void
QVVectorEntity::setTransformationCenter(QVPoint<double>* p)
{
	fTransCenter = *p;
}


void
QVVectorEntity::resizeWithCenter(double sx, double sy, QVPoint<double>* centre,
	bool keep)
{
	fTransCenter = centre != nullptr ? *centre
		: Pt((fBounds.left + fBounds.right) / 2,
			(fBounds.top + fBounds.bottom) / 2);
	rawResize(sx, sy, keep);
}


void
QVVectorEntity::rawResize(double sx, double sy, bool)
{
	// A zero factor would flatten the points onto a line, and no later factor could spread them
	// out again.
	if (sx == 0 || sy == 0)
		return;
	const Pt c = fTransCenter;
	for (int32 i = 0; i < fPoints.count; i++) {
		Pt& p = fPoints.items[i];
		p.x = c.x + sx * (p.x - c.x);
		p.y = c.y + sy * (p.y - c.y);
	}
}


void
QVVectorEntity::rotate_about(double angle, QVPoint<double>* centre)
{
	fTransCenter = centre != nullptr ? *centre
		: Pt((fBounds.left + fBounds.right) / 2,
			(fBounds.top + fBounds.bottom) / 2);
	rawRotate(angle);
}


// Only stores the rotation; the points stay unturned, and the bounds and knobs follow at their
// next reset. A null centre keeps the previous one.
void
QVVectorEntity::setGlobalRotation(double angle, QVPoint<double>* centre)
{
	fGlobalAngle = angle;
	if (centre != nullptr)
		fGlobalCenter = *centre;
}


void
QVVectorEntity::rawRotate(double angle)
{
	Pt c = fTransCenter;
	for (int32 i = 0; i < fPoints.count; i++)
		rotatePt(&fPoints.items[i], angle, &c);
}


// Aligns to the horizontal line y = v, so the shape moves up or down: its top for 0, its bottom
// for 2, its middle otherwise. With top 10, bottom 30 and v = 50, the middle case moves it by 50 -
// 20 = 30.
void
QVVectorEntity::setHorizontalAlignment(double v, int how)
{
	QVRect<double> bounds;
	getBounds(&bounds);
	double d;
	if (how == 0)
		d = v - bounds.top;
	else if (how == 2)
		d = v - bounds.bottom;
	else
		d = v - (bounds.top + (bounds.bottom - bounds.top) * 0.5);
	Pt delta(0, d);
	rawTranslation(&delta);
}


void
QVVectorEntity::setVerticalAlignment(double v, int how)
{
	QVRect<double> bounds;
	getBounds(&bounds);
	double d;
	if (how == 0)
		d = v - bounds.left;
	else if (how == 2)
		d = v - bounds.right;
	else
		d = v - (bounds.left + (bounds.right - bounds.left) * 0.5);
	Pt delta(d, 0);
	rawTranslation(&delta);
}


// #pragma mark - knobs


pt_cont*
QVVectorEntity::knobList()
{
	return &fKnobs;
}


void
QVVectorEntity::resetKnobs()
{
	resetKnobsFromBox();
}


void
QVVectorEntity::resetKnobsFromBox()
{
	QVPtListSetCapacity(&fKnobs, 4);
	if (fKnobs.capacity < 4)
		return;
	// Knobs run round the box from its top left corner, so the opposite of knob i is two places
	// on, as _GrabKnob() expects. The corners are turned by the global rotation, since the box
	// itself is kept unturned.
	fKnobs.items[0] = _Turned(Pt(fBox.left, fBox.top));
	fKnobs.items[1] = _Turned(Pt(fBox.right, fBox.top));
	fKnobs.items[2] = _Turned(Pt(fBox.right, fBox.bottom));
	fKnobs.items[3] = _Turned(Pt(fBox.left, fBox.bottom));
	fKnobs.count = 4;
}


// Tests the entity's points, not the knob list; _KnobAt() searches that.
bool
QVVectorEntity::onKnob(QVPoint<double>* p, double tol)
{
	for (int32 i = 0; i < fPoints.count; i++) {
		if (Distance(fPoints.items[i], *p) <= tol)
			return true;
	}
	return false;
}


int32
QVVectorEntity::_KnobAt(QVPoint<double>* p, double tol)
{
	for (int32 i = 0; i < fKnobs.count; i++) {
		if (Distance(fKnobs.items[i], *p) <= tol)
			return i;
	}
	return -1;
}


void
QVVectorEntity::_GrabKnob(int32 j)
{
	fKnobIndex = j;
	// Half the list away is the opposite knob: with four knobs, 3 gives 1, and 1 gives -1, which
	// wraps to 3. The selection state is left to the caller.
	fAnchorKnobIndex = j - fKnobs.count / 2;
	if (fAnchorKnobIndex < 0)
		fAnchorKnobIndex += fKnobs.count;
}


// #pragma mark - selection


int
QVVectorEntity::selectionState()
{
	return fSelectionState;
}


int
QVVectorEntity::selectionIndex()
{
	return fSelectionIndex;
}


bool
QVVectorEntity::select()
{
	if (fLocked)
		return false;
	fSelectionState = 3;
	resetKnobs();
	return true;
}


bool
QVVectorEntity::selectPartInRect(QVRect<double>*)
{
	return select();
}


// Index and state are stored unchecked; getDraggingRef() checks the index before it uses it.
bool
QVVectorEntity::select_type(int index, int state)
{
	if (fLocked)
		return false;
	fSelectionState = state;
	fSelectionIndex = index;
	resetKnobs();
	return true;
}


bool
QVVectorEntity::selectIfColorMatch(qv_color color)
{
	seg_att* att = _FirstAtt();
	if (fLocked || att == nullptr || att->color == nullptr)
		return false;
	// Only red, green and blue of the first segment's stroke are compared. Without a match the
	// present selection stays.
	const qv_color stroke = att->color->Value();
	if (stroke.R() != color.R() || stroke.G() != color.G()
		|| stroke.B() != color.B())
		return false;
	fSelectionState = 3;
	resetKnobs();
	return true;
}


void
QVVectorEntity::endSelect()
{
	fSelectionState = 0;
	resetKnobs();
}


void
QVVectorEntity::lock()
{
	if (fLocked)
		return;
	fSelectionState = 0;
	resetKnobs();
	fLocked = true;
}


void
QVVectorEntity::unlock()
{
	fLocked = false;
}


bool
QVVectorEntity::isLocked()
{
	return fLocked;
}


bool
QVVectorEntity::_InGrownBounds(QVPoint<double>* p, double tol)
{
	QVRect<double> bounds;
	getBounds(&bounds);
	const double grow = tol / 2;
	return p->x >= bounds.left - grow && p->x <= bounds.right + grow
		&& p->y >= bounds.top - grow && p->y <= bounds.bottom + grow;
}


int
QVVectorEntity::selectAtTol(QVPoint<double>* p, double tol, bool)
{
	if (fLocked)
		return 0;
	int result = 0;
	if (_InGrownBounds(p, tol)) {
		result = 3;
		// A knob can be grabbed only when the whole entity was already selected: a first click on
		// a corner gives 3, a second one 4, and a third 3 again. The old state and knobs must be
		// read before both are replaced below.
		if (fSelectionState == 3) {
			const int32 knob = _KnobAt(p, tol);
			if (knob >= 0) {
				_GrabKnob(knob);
				result = 4;
			}
		}
	}
	fSelectionState = result;
	resetKnobs();
	return result;
}


// #pragma mark - hit tests


int
QVVectorEntity::rawHitAtTol(QVPoint<double>* p, double tol)
{
	// Changes no state. Returns 0 for a miss or a locked entity, 4 for a knob of a selected
	// entity, 2 for the start of the first or end of the last segment, and 3 elsewhere in the
	// grown bounds.
	if (fLocked || !_InGrownBounds(p, tol))
		return 0;
	if (fSelectionState == 3 && _KnobAt(p, tol) >= 0)
		return 4;
	if (fSegments.count > 0 && (Distance(*_Begin(0), *p) <= tol
			|| Distance(*_End(fSegments.count - 1), *p) <= tol))
		return 2;
	return 3;
}


int
QVVectorEntity::hitAtTol(QVPoint<double>* p, double tol)
{
	return rawHitAtTol(p, tol);
}


bool
QVVectorEntity::entityInRect(QVRect<double>* r)
{
	const QVRect<double>& b = fBounds;
	// Overlap is enough, containment is not needed: on each axis one range must start inside the
	// other. Bounds 0 to 10 and a rectangle 5 to 20 meet because 5 lies within 0 to 10. Touching
	// borders count.
	const bool x = (b.left >= r->left && b.left <= r->right)
		|| (r->left >= b.left && r->left <= b.right);
	const bool y = (b.top >= r->top && b.top <= r->bottom)
		|| (r->top >= b.top && r->top <= b.bottom);
	return x && y;
}


bool
QVVectorEntity::entityIntersectRect(QVRect<double>* r)
{
	// The qualified call keeps to the plain bounds test even where a kind overrides
	// entityInRect().
	return !fLocked && QVVectorEntity::entityInRect(r);
}


// #pragma mark - bounds and box


void
QVVectorEntity::setBounds(QVRect<double> bounds)
{
	fBounds = bounds;
}


void
QVVectorEntity::getBounds(QVRect<double>* out)
{
	*out = fBounds;
}


void
QVVectorEntity::resetBounds()
{
	if (fPoints.count < 1)
		return;
	QVRect<double> bounds;
	for (int32 i = 0; i < fPoints.count; i++) {
		// Bounds enclose the points as turned by the global rotation, while resetBox() takes them
		// unturned.
		const Pt p = _Turned(fPoints.items[i]);
		if (i == 0)
			bounds = QVRect<double>(p.x, p.y, p.x, p.y);
		else
			Include(bounds, p);
	}
	fBounds = bounds;
}


void
QVVectorEntity::setBox(QVRect<double> box)
{
	fBox = box;
}


void
QVVectorEntity::getBox(QVRect<double>* out)
{
	*out = fBox;
}


void
QVVectorEntity::resetBox()
{
	if (fPoints.count < 1) {
		// Left beyond right marks a box without points.
		fBox = QVRect<double>(1, 1, -1, -1);
		return;
	}
	const Pt& first = fPoints.items[0];
	fBox = QVRect<double>(first.x, first.y, first.x, first.y);
	for (int32 i = 1; i < fPoints.count; i++)
		Include(fBox, fPoints.items[i]);
}


// #pragma mark - dimensions


void
QVVectorEntity::getSelectionDimensions(dimensions* d)
{
	d->left = fBounds.left;
	d->top = fBounds.top;
	d->right = fBounds.right;
	d->bottom = fBounds.bottom;
	d->kind = QV_DIMENSIONS_BOX;
}


void
QVVectorEntity::getDimensions_ofSegmentNumber(dimensions* d, int segment)
{
	if (segment < 0 || segment >= fSegments.count)
		return;
	Pt b = *_Begin(segment);
	Pt e = *_End(segment);
	// Starting from the left end keeps the angle between -pi/2 and pi/2, whichever way the segment
	// was drawn.
	if (e.x < b.x) {
		Pt swap = b;
		b = e;
		e = swap;
	}
	const double dx = e.x - b.x;
	const double dy = e.y - b.y;
	d->left = b.x;
	d->top = b.y;
	// Length and angle in radians travel as differences: right - left is the length, bottom - top
	// the angle. From (10, 20) to (13, 24), right is 15 and bottom about 20.927.
	d->right = b.x + std::sqrt(dx * dx + dy * dy);
	d->bottom = b.y + std::atan2(dy, dx);
	d->kind = QV_DIMENSIONS_SEGMENT;
}


void
QVVectorEntity::getLastSegmentDimensions(dimensions* d)
{
	getDimensions_ofSegmentNumber(d, fSegments.count - 1);
}


void
QVVectorEntity::setLength_andAngle_forSegmentNumber(double length,
	double angle, int segment)
{
	if (segment < 0 || segment >= fSegments.count)
		return;
	Pt* b = _Begin(segment);
	Pt* e = _End(segment);
	// The same ordering as in getDimensions_ofSegmentNumber(), so values read there can be set
	// here. The left end stays and the other moves, along with any segment that shares that point.
	if (e->x < b->x) {
		Pt* swap = b;
		b = e;
		e = swap;
	}
	e->x = b->x + length * std::cos(angle);
	e->y = b->y + length * std::sin(angle);
}


// #pragma mark - four corners


void
QVVectorEntity::_SquareCorner(int corner)
{
	if (corner < 1 || corner > 3 || fPoints.count < 4)
		return;
	Pt& c = fPoints.items[corner];
	const Pt& o = fPoints.items[(corner + 2) % 4];
	const double dx = c.x - o.x;
	const double dy = c.y - o.y;
	// The side of the square whose diagonal is the present distance to the opposite corner: an
	// offset of (3, 4) has length 5 and gives 3.54. Only this corner moves; its neighbours must be
	// rebuilt afterwards.
	const double d = std::sqrt(2.0) * std::sqrt(dx * dx + dy * dy) * 0.5;
	c.x = dx > 0 ? o.x + d : o.x - d;
	c.y = dy > 0 ? o.y + d : o.y - d;
}


bool
QVVectorEntity::_ModifyCorner(int corner, QVPoint<double>* p, int constrain)
{
	if (corner < 0 || corner >= fSegments.count || corner > 3
		|| fPoints.count < 4)
		return false;
	fPoints.items[corner] = *p;
	constrainSegment(corner, constrain);
	// Read back after constrainSegment(), which may have moved the corner away from p.
	const Pt c = fPoints.items[corner];
	const Pt o = fPoints.items[(corner + 2) % 4];
	// Each neighbour takes one coordinate from the moved corner and one from the opposite, which
	// keeps the sides axis-parallel. Corner 2 at (30, 40) with corner 0 at (10, 20) puts corner 1
	// at (30, 20) and corner 3 at (10, 40).
	fPoints.items[(corner + 3) % 4] = Pt(c.x, o.y);
	fPoints.items[(corner + 1) % 4] = Pt(o.x, c.y);
	resetBounds();
	resetKnobs();
	return true;
}


void
QVVectorEntity::_MakeCornerRing(QVPoint<double>* p)
{
	for (int i = 0; i < 3; i++)
		QVVectorEntity::addPoint(p, 0);
	// addPoint() reports no failure, so the counts show whether all three calls succeeded: two
	// points and one segment must have become five and four.
	if (fSegments.count != 4 || fPoints.count != 5) {
		fRestored = false;
		return;
	}
	// Segment 3 ran from point 3 to point 4. Ending it at point 0 closes the ring and leaves point
	// 4 unused, so it is dropped.
	fSegments.items[3].end = 0;
	fPoints.count = 4;
}
