// What the canvas draws over an object and what lies under the pointer: the
// box knobs and outline, the knob and hit tests, and the pointer cursors.
#include "QVObjectLayer.h"

#include <algorithm>
#include <cmath>

#include "Application.h"
#include "QVToolServices.h"

BApplication* the_app = nullptr;

namespace {

typedef QVPoint<double> Pt;

bool
is_selected_mode(qv_object_mode mode)
{
	return mode == QV_OBJECT_SELECTED || mode == QV_OBJECT_DISTORT;
}

QVRect<double>
segment(Pt from, Pt to)
{
	// A line packed into a rectangle: the start goes in the first two coordinates, the end in the
	// last two. The order carries the direction, so it is no area to test points against.
	return QVRect<double>(from.x, from.y, to.x, to.y);
}

}	// namespace


// Maps a point of the unturned box to where it is shown, using the committed centre and angle.
// With the rotation centre at (0, 0) and a quarter turn, (10, 0) is shown at (0, -10).
Pt
QVObjectLayer::_Turn(Pt q)
{
	const Pt r = Center() + RotationVector();
	const double angle = Rotation();
	const double dx = q.x - r.x;
	const double dy = q.y - r.y;
	const double c = std::cos(angle);
	const double s = std::sin(angle);
	return Pt(r.x + dx * c + dy * s, r.y - dx * s + dy * c);
}


// The inverse of _Turn: (0, -10) goes back to (10, 0). Hit tests and resizing bring the pointer
// into the box's own axes this way, so they can compare plain x and y instead of working with
// turned shapes.
Pt
QVObjectLayer::_Unturn(Pt p)
{
	const Pt r = Center() + RotationVector();
	const double angle = Rotation();
	const double ex = p.x - r.x;
	const double ey = p.y - r.y;
	const double c = std::cos(angle);
	const double s = std::sin(angle);
	return Pt(r.x + ex * c - ey * s, r.y + ex * s + ey * c);
}


// Counts by mode alone, so a hidden or locked object is included. Without a user layer or the tree
// lock the result is 0, which callers treat like no selection: no knobs and no group move.
int32
QVObjectLayer::_CountSelected(const char* where)
{
	QVLayer* user = UserLayer();
	if (user == nullptr || !LockHirarchy())
		return 0;
	int32 count = 0;
	for (QVLayer* layer = user->IterateHirarchyToNext("QVObjectLayer", user);
			layer != nullptr;
			layer = layer->IterateHirarchyToNext("QVObjectLayer", user)) {
		QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer);
		// A layer that fails the cast is passed over; the walk goes on from it.
		if (object == nullptr)
			continue;
		if (is_selected_mode(object->ObjectMode(-1)))
			count++;
	}
	UnlockHirarchy();
	return count;
}


// Gives the shown knob centres, or an empty list unless exactly one object is selected. Several
// selected objects can be moved but not resized, so they get no knobs.
QVList<Pt>
QVObjectLayer::GetKnobTab()
{
	QVList<Pt> knobs(Pt(0, 0), 16);
	if (IsHidden() || !SupportsResize()
		|| _CountSelected("QVObjectLayer::GetKnobTab()") != 1) {
		return knobs;
	}
	const double k = KnobSize();
	const Pt c = Center();
	const Pt lt = c + LeftTopVector();
	const Pt rt = c + RightTopVector();
	const Pt rb = c + RightBottomVector();
	const Pt lb = c + LeftBottomVector();
	// Each centre lies one knob size outside its corner or edge middle, so a square reaching that
	// far to each side just touches the box. GetKnob repeats these places for its hit test; a
	// change here has to be made there too.
	const Pt places[8] = {
		lt + Pt(-k, -k), rt + Pt(k, -k), rb + Pt(k, k), lb + Pt(-k, k),
		Pt((lt.x + rt.x) / 2, (lt.y + rt.y) / 2) + Pt(0, -k),
		Pt((rt.x + rb.x) / 2, (rt.y + rb.y) / 2) + Pt(k, 0),
		Pt((rb.x + lb.x) / 2, (rb.y + lb.y) / 2) + Pt(0, k),
		Pt((lb.x + lt.x) / 2, (lb.y + lt.y) / 2) + Pt(-k, 0)
	};
	for (const Pt& place : places)
		knobs.AddItem(_Turn(place));
	return knobs;
}


// An empty list rather than a failure, as in the two methods that follow, so a caller can loop
// over the result directly.
QVList<Pt>
QVObjectLayer::GetSelectedKnobTab()
{
	return QVList<Pt>(Pt(0, 0), 16);
}


QVList<Pt>
QVObjectLayer::GetHandleTab()
{
	return QVList<Pt>(Pt(0, 0), 16);
}


QVList<Pt>
QVObjectLayer::GetSelectionAreas()
{
	return QVList<Pt>(Pt(0, 0), 16);
}


QVList<QVRect<double> >
QVObjectLayer::GetOutline()
{
	QVList<QVRect<double> > outline(QVRect<double>(1, 1, -1, -1), 16);
	if (IsHidden())
		return outline;
	const Pt c = Center();
	const Pt lt = _Turn(c + LeftTopVector());
	const Pt rt = _Turn(c + RightTopVector());
	const Pt rb = _Turn(c + RightBottomVector());
	const Pt lb = _Turn(c + LeftBottomVector());
	outline.AddItem(segment(lt, rt));
	outline.AddItem(segment(rt, rb));
	outline.AddItem(segment(rb, lb));
	outline.AddItem(segment(lb, lt));
	// The edges are given for any visible object, but the cross on the rotation centre needs a
	// single selected one, like the test for that knob in GetKnob.
	if (SupportsRotation()
		&& _CountSelected("QVObjectLayer::GetOutline()") == 1) {
		const double k = KnobSize();
		const Pt r = c + RotationVector();
		outline.AddItem(segment(_Turn(r + Pt(-k, -k)), _Turn(r + Pt(k, k))));
		outline.AddItem(segment(_Turn(r + Pt(-k, k)), _Turn(r + Pt(k, -k))));
	}
	return outline;
}


// Counts the edges that a ray from the point towards larger x meets; an odd count means inside. In
// a square from 0 to 10, (5, 5) meets the right edge alone and is inside, while (-5, 5) meets left
// and right and is outside.
bool
QVObjectLayer::PointInPoly(Pt point, QVList<Pt> polygon)
{
	const int32 n = polygon.CountItems();
	if (n == 0)
		return false;
	int32 crossings = 0;
	Pt previous = polygon.ItemAt(0);
	for (int32 i = 1; i <= n; i++) {
		// The modulo brings the last step back to the first point and so closes the polygon.
		const Pt current = polygon.ItemAt(i % n);
		// The lower bound is excluded and the upper included, so a ray through a corner between an
		// upper and a lower edge counts it once. A level edge never passes, which also keeps the
		// division below from a zero divisor.
		if (point.y > std::min(previous.y, current.y)
			&& point.y <= std::max(previous.y, current.y)
			&& point.x <= std::max(previous.x, current.x)
			&& previous.y != current.y) {
			if (previous.x == current.x) {
				crossings++;
			} else {
				const double x = (point.y - previous.y)
					* (current.x - previous.x) / (current.y - previous.y)
					+ previous.x;
				if (point.x <= x)
					crossings++;
			}
		}
		previous = current;
	}
	return (crossings & 1) != 0;
}


// Tests a square of side 2d centred on q, borders included, not a circle.
bool
QVObjectLayer::IsAround(Pt p, Pt q, double d)
{
	return q.x - d <= p.x && p.x <= q.x + d && q.y - d <= p.y
		&& p.y <= q.y + d;
}


// Looks for the point in any selected object's box, so that a group can be gripped by any of its
// members.
bool
QVObjectLayer::_InsideSelected(Pt point)
{
	QVLayer* user = UserLayer();
	if (user == nullptr || !LockHirarchy())
		return false;
	for (QVLayer* layer = user->IterateHirarchyToNext("QVObjectLayer", user);
			layer != nullptr;
			layer = layer->IterateHirarchyToNext("QVObjectLayer", user)) {
		QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer);
		if (object == nullptr)
			continue;
		if (!is_selected_mode(object->ObjectMode(-1)))
			continue;
		const Pt c = object->Center();
		QVList<Pt> box(Pt(0, 0), 16);
		box.AddItem(c + object->LeftTopVector());
		box.AddItem(c + object->RightTopVector());
		box.AddItem(c + object->RightBottomVector());
		box.AddItem(c + object->LeftBottomVector());
		// The pointer is unturned by the other object's own angle and centre, not by this one's.
		if (PointInPoly(object->_Unturn(point), box)) {
			// The offset is measured from this object's centre even when another was hit, because
			// it is this object that MouseHold will move by it.
			fMoveOffset = point - Center();
			UnlockHirarchy();
			return true;
		}
	}
	UnlockHirarchy();
	return false;
}


// Finds what lies under the pointer and, as a side effect, stores the grip offset for the drag.
// The order decides overlaps: resize knobs, rotation centre, inside, then the turning band. The
// centre often lies within the box and would be unreachable if the inside were tested first.
qv_knob_type
QVObjectLayer::GetKnob(Pt point)
{
	const int32 selected = _CountSelected("QVObjectLayer::GetKnob()");
	const Pt p = _Unturn(point);
	const double k = KnobSize();
	const Pt c = Center();
	const Pt lt = c + LeftTopVector();
	const Pt rt = c + RightTopVector();
	const Pt rb = c + RightBottomVector();
	const Pt lb = c + LeftBottomVector();
	const Pt r = c + RotationVector();

	if (selected == 1) {
		if (SupportsResize()) {
			struct {
				qv_knob_type code;
				Pt anchor;
				Pt offset;
			} knobs[] = {
				{QV_KNOB_LEFT_TOP, lt, Pt(-k, -k)},
				{QV_KNOB_RIGHT_TOP, rt, Pt(k, -k)},
				{QV_KNOB_RIGHT_BOTTOM, rb, Pt(k, k)},
				{QV_KNOB_LEFT_BOTTOM, lb, Pt(-k, k)},
				{QV_KNOB_TOP, Pt((lt.x + rt.x) / 2, (lt.y + rt.y) / 2),
					Pt(0, -k)},
				{QV_KNOB_RIGHT, Pt((rt.x + rb.x) / 2, (rt.y + rb.y) / 2),
					Pt(k, 0)},
				{QV_KNOB_BOTTOM, Pt((rb.x + lb.x) / 2, (rb.y + lb.y) / 2),
					Pt(0, k)},
				{QV_KNOB_LEFT, Pt((lb.x + lt.x) / 2, (lb.y + lt.y) / 2),
					Pt(-k, 0)}
			};
			// The first match wins, so on a small box, where knobs overlap, corners take
			// precedence over edges.
			for (const auto& knob : knobs) {
				if (IsAround(p, knob.anchor + knob.offset, k)) {
					fKnobOffset = knob.anchor - p;
					return knob.code;
				}
			}
		}
		if (SupportsRotation() && IsAround(p, r, k)) {
			fKnobOffset = r - p;
			return QV_KNOB_ROTATION_CENTER;
		}
	}

	// The inside, shifted by a third of a knob towards the lower right.
	const Pt shift(k / 3, k / 3);
	QVList<Pt> inside(Pt(0, 0), 16);
	inside.AddItem(lt + shift);
	inside.AddItem(rt + shift);
	inside.AddItem(rb + shift);
	inside.AddItem(lb + shift);
	if (PointInPoly(p, inside)) {
		fMoveOffset = point - c;
		return QV_KNOB_INSIDE;
	}

	if (selected == 1 && SupportsRotation()) {
		// The band is the whole box enlarged by b, 6 units for a knob size of 4. The inside has
		// been tested already, so what remains is the margin around it.
		const double b = 2 + k;
		QVList<Pt> band(Pt(0, 0), 16);
		band.AddItem(lt + Pt(-b, -b));
		band.AddItem(rt + Pt(b, -b));
		band.AddItem(rb + Pt(b, b));
		band.AddItem(lb + Pt(-b, b));
		if (PointInPoly(p, band))
			return QV_KNOB_ROTATE;
	}

	// With several selected, a point outside this object still starts a move if it hits another
	// selected one.
	if (selected > 1 && _InsideSelected(point))
		return QV_KNOB_INSIDE;
	return QV_KNOB_NONE;
}


void
QVObjectLayer::SetCursor(Pt point)
{
	switch (GetKnob(point)) {
		case QV_KNOB_NONE:
			SetCursor(QV_CURSOR_TOOL);
			break;
		case QV_KNOB_INSIDE:
			SetCursor(QV_CURSOR_MOVING);
			break;
		case QV_KNOB_ROTATE:
		case QV_KNOB_ROTATION_CENTER:
			SetCursor(QV_CURSOR_ROTATE);
			break;
		case QV_KNOB_LEFT_TOP:
		case QV_KNOB_RIGHT_BOTTOM:
			SetCursor(QV_CURSOR_TOPRIGHT);
			break;
		case QV_KNOB_RIGHT_TOP:
		case QV_KNOB_LEFT_BOTTOM:
			SetCursor(QV_CURSOR_LEFTTOP);
			break;
		case QV_KNOB_TOP:
		case QV_KNOB_BOTTOM:
			SetCursor(QV_CURSOR_TOPBOTTOM);
			break;
		case QV_KNOB_RIGHT:
		case QV_KNOB_LEFT:
			SetCursor(QV_CURSOR_LEFTRIGHT);
			break;
		default:
			break;
	}
}


// The counterpart of SetCursor for the local mode: it tests the same shifted inside as GetKnob,
// but no knobs and no band. It renews fMoveOffset too, so it must not run during a drag.
void
QVObjectLayer::SetLocalCursor(Pt point)
{
	const int32 selected = _CountSelected("QVObjectLayer::GetKnob()");
	const Pt p = _Unturn(point);
	const double k = KnobSize();
	const Pt c = Center();
	const Pt shift(k / 3, k / 3);
	QVList<Pt> inside(Pt(0, 0), 16);
	inside.AddItem(c + LeftTopVector() + shift);
	inside.AddItem(c + RightTopVector() + shift);
	inside.AddItem(c + RightBottomVector() + shift);
	inside.AddItem(c + LeftBottomVector() + shift);
	if (PointInPoly(p, inside)) {
		fMoveOffset = point - c;
		SetCursor(QV_CURSOR_CROSSHAIR);
		return;
	}
	if (selected > 1 && _InsideSelected(point)) {
		SetCursor(QV_CURSOR_CROSSHAIR);
		return;
	}
	SetCursor(QV_CURSOR_TOOL);
}


void
QVObjectLayer::SetCursor(qv_cursor_type type)
{
	// The tool's own cursor is the tool set's to restore; without one (and
	// without an application) nothing changes.
	if (type == QV_CURSOR_TOOL) {
		if (QVToolServices* tools = QVToolServices::Current())
			tools->SetCursor(false);
		return;
	}
	// Relies on the enumeration order: a type outside the span from moving to left-right is
	// ignored, so a new cursor has to be placed within it.
	if (type < QV_CURSOR_MOVING || type > QV_CURSOR_LEFTRIGHT)
		return;
	if (the_app != nullptr)
		the_app->SetCursor(qv_object_cursor(type));
}


// Adds the object to the hits if the pointer is on it or on one of its knobs. Objects in other
// modes, such as local editing, are passed over.
void
QVObjectLayer::MousePoint(Pt point, QVList<QVLayer*>* hits)
{
	if (hits == nullptr || IsHidden())
		return;
	const qv_object_mode mode = ObjectMode(-1);
	if (mode != QV_OBJECT_IDLE && !is_selected_mode(mode))
		return;
	// Codes above zero count as hits, so the knob enumeration has to keep that split.
	if (GetKnob(point) <= 0)
		return;
	hits->AddItem(this);
}


// Hits the object when all four corners, as shown, lie within the rectangle; partial cover is not
// enough. A box of 100 by 100 turned by an eighth needs about 141 each way.
void
QVObjectLayer::MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits)
{
	if (hits == nullptr || IsHidden())
		return;
	const qv_object_mode mode = ObjectMode(-1);
	if (mode != QV_OBJECT_IDLE && !is_selected_mode(mode))
		return;
	const Pt c = Center();
	QVPoint<double> (QVObjectLayer::*corners[4])() = {
		&QVObjectLayer::LeftTopVector, &QVObjectLayer::RightTopVector,
		&QVObjectLayer::RightBottomVector, &QVObjectLayer::LeftBottomVector};
	for (auto corner : corners) {
		const Pt w = _Turn(c + (this->*corner)());
		// Borders count as inside. The rectangle has to come with left not above right and top not
		// above bottom, otherwise no corner can fit and nothing is hit.
		if (!(rect.left <= w.x && rect.top <= w.y && w.x <= rect.right
				&& w.y <= rect.bottom)) {
			return;
		}
	}
	hits->AddItem(this);
}
