// Dragging a selected object: moving, turning, resizing along the unturned
// axes (one-sided, or symmetric with Control, proportional with Shift), free
// distortion and moving the rotation centre. Each step edits the cached box
// and commits it; the object's class then fits its content to the box.
#include "QVObjectLayer.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "QVMessage.h"

namespace {

typedef QVPoint<double> Pt;

constexpr uint32 kShift = 0x1;
constexpr uint32 kControl = 0x4;

// The turn of a vector by an angle, as the box is shown.
Pt
rot(double angle, Pt v)
{
	// With y growing downwards a positive angle turns counter-clockwise on screen: a quarter turn
	// takes (1, 0) to (0, -1), from right to up. _Turn uses the same formula, and the two have to
	// agree.
	const double c = std::cos(angle);
	const double s = std::sin(angle);
	return Pt(v.x * c + v.y * s, -v.x * s + v.y * c);
}

// Where a point of the unturned box is shown when the box turns about x.
Pt
turn(double angle, Pt q, Pt x)
{
	return x + rot(angle, q - x);
}

Pt
middle(Pt a, Pt b)
{
	return Pt((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// The fraction of the way from the fixed to the moving coordinate at which
// the rotation centre lies; false on a flat axis, where it keeps its place.
bool
fraction(double fixed, double moving, double centre, double* result)
{
	// With the fixed side at 50, the moving one at -50 and the centre at 0, the result is 50 / 100
	// = 0.5.
	const double span = fixed - moving;
	if (span == 0)
		return false;
	*result = (fixed - centre) / span;
	return std::isfinite(*result);
}

bool
is_selected_mode(qv_object_mode mode)
{
	return mode == QV_OBJECT_SELECTED || mode == QV_OBJECT_DISTORT;
}

}	// namespace


// Starts a drag from the committed geometry. GetKnob also records the grip offset which MouseHold
// relies on, and the parent is told whether the drag is a plain move. MouseUp turns the filters on
// again.
bool
QVObjectLayer::MouseDown(Pt point, uint32, uint32, int32)
{
	if (IsHidden() || !is_selected_mode(ObjectMode(-1)) || IsLocked())
		return false;
	_RefillCachedBox();
	fDragKnob = GetKnob(point);
	fLastPoint = point;
	if (Parent() != nullptr)
		Parent()->SetFiltersOff(fDragKnob != QV_KNOB_INSIDE);
	return false;
}


bool
QVObjectLayer::MouseMoved(Pt point, uint32 buttons, int32)
{
	if (IsHidden())
		return false;
	const qv_object_mode mode = ObjectMode(-1);
	if (is_selected_mode(mode)) {
		// With a button down the cursor is left alone. SetCursor runs GetKnob, which would
		// overwrite the grip offsets in the middle of a drag.
		if (!IsLocked() && buttons == 0)
			SetCursor(point);
		return true;
	}
	if (mode == QV_OBJECT_LOCAL) {
		if (buttons == 0)
			SetLocalCursor(point);
		return true;
	}
	return false;
}


// Applies one drag step for the knob chosen in MouseDown: the cached box is edited, then committed
// by UpdateBoundingBox. A pointer that has not moved causes no work.
bool
QVObjectLayer::MouseHold(Pt point, uint32, int32)
{
	if (IsHidden())
		return true;
	if (point.x == fLastPoint.x && point.y == fLastPoint.y)
		return true;
	const qv_object_mode mode = ObjectMode(-1);
	if (is_selected_mode(mode) && IsLocked())
		return true;

	bool handled = true;
	if (mode == QV_OBJECT_SELECTED || mode == QV_OBJECT_DISTORT) {
		const Pt c = Center();
		const double angle = Rotation();
		const Pt r = c + RotationVector();
		switch (fDragKnob) {
			case QV_KNOB_INSIDE:
				// The position follows from the grip, not from summed steps, so no error builds
				// up. Pressed at (110, 105) with the centre at (100, 100), the offset is (10, 5);
				// a pointer at (130, 95) gives (120, 90).
				fBoxPosition = point - fMoveOffset;
				if (mode == QV_OBJECT_DISTORT) {
					// Distortion keeps the centre on whole coordinates, rounded down also below
					// zero: -0.5 becomes -1.
					fBoxPosition = Pt(std::floor(fBoxPosition.x),
						std::floor(fBoxPosition.y));
				}
				break;
			case QV_KNOB_ROTATE:
			{
				const Pt p = _Unturn(point);
				const Pt l = _Unturn(fLastPoint);
				// Adds the angle the pointer swept around the rotation centre since the last step.
				// Straight above the centre counts as 0 and straight left as a quarter turn, so
				// moving from one to the other adds a quarter turn, counter-clockwise.
				fBoxRotation += std::atan2(r.x - p.x, r.y - p.y)
					- std::atan2(r.x - l.x, r.y - l.y);
				break;
			}
			case QV_KNOB_ROTATION_CENTER:
			{
				// The centre does not move when the box turns about it, so the pointer can be used
				// without unturning it.
				fBoxRotationVector = point - c;
				const Pt a = turn(angle, c + fBoxLeftTop,
					c + fBoxRotationVector);
				const Pt b = turn(angle, c + LeftTopVector(), r);
				// Another centre would make a turned box jump. The jump of the left top corner is
				// brought into the unturned axes and taken off all corners. At a half turn, moving
				// the centre by (10, 0) shifts the shown box by (20, 0); delta is (-20, 0), the
				// corners gain 20, and the picture stays.
				const Pt delta = rot(-angle, a - b);
				fBoxLeftTop -= delta;
				fBoxRightTop -= delta;
				fBoxRightBottom -= delta;
				fBoxLeftBottom -= delta;
				break;
			}
			case QV_KNOB_LEFT_TOP:
			case QV_KNOB_RIGHT_TOP:
			case QV_KNOB_RIGHT_BOTTOM:
			case QV_KNOB_LEFT_BOTTOM:
			case QV_KNOB_TOP:
			case QV_KNOB_RIGHT:
			case QV_KNOB_BOTTOM:
			case QV_KNOB_LEFT:
				// Distortion comes before Control, so the modifier has no effect on the resizing
				// in that mode.
				if (mode == QV_OBJECT_DISTORT)
					_Distort(point);
				else if ((modifiers() & kControl) != 0)
					_ResizeSymmetric(point);
				else
					_ResizeOneSided(point);
				break;
			default:
				handled = false;
				break;
		}
	} else
		handled = false;

	if (handled)
		UpdateBoundingBox(false, false);
	// Stored for unhandled steps as well, so the next difference covers a single movement.
	fLastPoint = point;
	return true;
}


// Moves the dragged side by d and the opposite one by -d, so the middle of the box stays and
// neither position nor rotation centre needs correcting.
void
QVObjectLayer::_ResizeSymmetric(Pt point)
{
	Pt& lt = fBoxLeftTop;
	Pt& rt = fBoxRightTop;
	Pt& rb = fBoxRightBottom;
	Pt& lb = fBoxLeftBottom;
	// The knobs lie outside the box; the offset carries the pointer back to the corner or edge
	// that was gripped, so the first step causes no jump.
	const Pt target = _Unturn(point) + fKnobOffset;
	bool grow = true;
	switch (fDragKnob) {
		case QV_KNOB_LEFT_TOP:
		{
			Pt d = target - (fBoxPosition + lt);
			// Both sides move, so each may take half the width less half a unit. From -50 to 50
			// the limit is 49.5, which leaves a width of 1. Sides dragged to the right or down use
			// the mirrored limit, -49.5.
			d.x = std::min(d.x, (rt.x - lt.x - 1) * 0.5);
			d.y = std::min(d.y, (lb.y - lt.y - 1) * 0.5);
			lt += Pt(d.x, d.y);
			rt += Pt(-d.x, d.y);
			lb += Pt(d.x, -d.y);
			rb += Pt(-d.x, -d.y);
			break;
		}
		case QV_KNOB_RIGHT_TOP:
		{
			Pt d = target - (fBoxPosition + rt);
			d.x = std::max(d.x, (lt.x - rt.x) * 0.5 + 0.5);
			d.y = std::min(d.y, (lb.y - rt.y - 1) * 0.5);
			rt += Pt(d.x, d.y);
			lt += Pt(-d.x, d.y);
			rb += Pt(d.x, -d.y);
			lb += Pt(-d.x, -d.y);
			break;
		}
		case QV_KNOB_RIGHT_BOTTOM:
		{
			Pt d = target - (fBoxPosition + rb);
			d.x = std::max(d.x, (lb.x - rb.x) * 0.5 + 0.5);
			d.y = std::max(d.y, (rt.y - rb.y) * 0.5 + 0.5);
			rb += Pt(d.x, d.y);
			lb += Pt(-d.x, d.y);
			rt += Pt(d.x, -d.y);
			lt += Pt(-d.x, -d.y);
			break;
		}
		case QV_KNOB_LEFT_BOTTOM:
		{
			Pt d = target - (fBoxPosition + lb);
			d.x = std::min(d.x, (rb.x - lb.x - 1) * 0.5);
			d.y = std::max(d.y, (lt.y - lb.y) * 0.5 + 0.5);
			lb += Pt(d.x, d.y);
			rb += Pt(-d.x, d.y);
			lt += Pt(d.x, -d.y);
			rt += Pt(-d.x, -d.y);
			break;
		}
		case QV_KNOB_TOP:
		{
			double dy = target.y - (fBoxPosition.y + lt.y);
			dy = std::min(dy, (lb.y - lt.y - 1) * 0.5);
			lt.y += dy;
			rt.y += dy;
			lb.y -= dy;
			rb.y -= dy;
			// Tells ApplyRatio which way the edge went against the committed box: outwards
			// enlarges the other axis, inwards shrinks it. Corners leave it true.
			grow = lt.y < LeftTopVector().y;
			break;
		}
		case QV_KNOB_RIGHT:
		{
			double dx = target.x - (fBoxPosition.x + rt.x);
			dx = std::max(dx, (lt.x - rt.x) * 0.5 + 0.5);
			rt.x += dx;
			rb.x += dx;
			lt.x -= dx;
			lb.x -= dx;
			grow = rt.x > RightTopVector().x;
			break;
		}
		case QV_KNOB_BOTTOM:
		{
			double dy = target.y - (fBoxPosition.y + rb.y);
			dy = std::max(dy, (rt.y - rb.y) * 0.5 + 0.5);
			rb.y += dy;
			lb.y += dy;
			rt.y -= dy;
			lt.y -= dy;
			grow = rb.y > RightBottomVector().y;
			break;
		}
		case QV_KNOB_LEFT:
		{
			double dx = target.x - (fBoxPosition.x + lb.x);
			dx = std::min(dx, (rb.x - lb.x - 1) * 0.5);
			lb.x += dx;
			lt.x += dx;
			rb.x -= dx;
			rt.x -= dx;
			grow = lb.x < LeftBottomVector().x;
			break;
		}
		default:
			return;
	}
	ApplyRatio(grow);
}


// Resizes while the opposite corner, or the middle of the opposite edge, stays put on screen. The
// order matters: record the fixed point and the centre's fractions, move the corners, apply the
// ratio, replace the centre, then shift the position to cancel the drift.
void
QVObjectLayer::_ResizeOneSided(Pt point)
{
	Pt& lt = fBoxLeftTop;
	Pt& rt = fBoxRightTop;
	Pt& rb = fBoxRightBottom;
	Pt& lb = fBoxLeftBottom;
	const Pt c = Center();
	const double angle = Rotation();
	const Pt r = c + RotationVector();
	const Pt target = _Unturn(point) + fKnobOffset;

	// The fixed point (a corner, or the middle of the opposite edge) and the
	// corners whose span gives the rotation centre's fractions.
	Pt* fixed = nullptr;
	Pt* moving = nullptr;
	Pt* edgeA = nullptr;
	Pt* edgeB = nullptr;
	Pt before;
	switch (fDragKnob) {
		case QV_KNOB_LEFT_TOP:
			fixed = &rb; moving = &lt; before = RightBottomVector();
			edgeA = &rb;
			break;
		case QV_KNOB_RIGHT_TOP:
			fixed = &lb; moving = &rt; before = LeftBottomVector();
			edgeA = &lb;
			break;
		case QV_KNOB_RIGHT_BOTTOM:
			fixed = &lt; moving = &rb; before = LeftTopVector();
			edgeA = &lt;
			break;
		case QV_KNOB_LEFT_BOTTOM:
			fixed = &rt; moving = &lb; before = RightTopVector();
			edgeA = &rt;
			break;
		case QV_KNOB_TOP:
			fixed = &rb; moving = &lt; edgeA = &lb; edgeB = &rb;
			break;
		case QV_KNOB_RIGHT:
			fixed = &lb; moving = &rt; edgeA = &lt; edgeB = &lb;
			break;
		case QV_KNOB_BOTTOM:
			fixed = &lt; moving = &rb; edgeA = &lt; edgeB = &rt;
			break;
		case QV_KNOB_LEFT:
			fixed = &rt; moving = &lb; edgeA = &rt; edgeB = &rb;
			break;
		default:
			return;
	}
	// Has to be read before the corners move, since edgeA and edgeB point into the cached box
	// being edited.
	if (edgeB != nullptr)
		before = middle(*edgeA, *edgeB);

	double fx = 0, fy = 0;
	// Taken now because fixed and moving also point at live corners. A flat axis has no fraction,
	// and the centre then keeps its coordinate.
	const bool keepX = !fraction(fixed->x, moving->x, fBoxRotationVector.x, &fx);
	const bool keepY = !fraction(fixed->y, moving->y, fBoxRotationVector.y, &fy);

	bool grow = true;
	switch (fDragKnob) {
		case QV_KNOB_LEFT_TOP:
		{
			Pt d = target - (fBoxPosition + lt);
			// One side moves alone here, so it may take the full width less 1: from -50 to 50 the
			// limit is 99.
			d.x = std::min(d.x, (rt.x - lt.x) - 1);
			d.y = std::min(d.y, (lb.y - lt.y) - 1);
			lt += d;
			rt.y += d.y;
			lb.x += d.x;
			break;
		}
		case QV_KNOB_RIGHT_TOP:
		{
			Pt d = target - (fBoxPosition + rt);
			d.x = std::max(d.x, (lt.x - rt.x) + 1);
			d.y = std::min(d.y, (lb.y - rt.y) - 1);
			rt += d;
			lt.y += d.y;
			rb.x += d.x;
			break;
		}
		case QV_KNOB_RIGHT_BOTTOM:
		{
			Pt d = target - (fBoxPosition + rb);
			d.x = std::max(d.x, (lb.x - rb.x) + 1);
			d.y = std::max(d.y, (rt.y - rb.y) + 1);
			rb += d;
			rt.x += d.x;
			lb.y += d.y;
			break;
		}
		case QV_KNOB_LEFT_BOTTOM:
		{
			Pt d = target - (fBoxPosition + lb);
			d.x = std::min(d.x, (rb.x - lb.x) - 1);
			d.y = std::max(d.y, (lt.y - lb.y) + 1);
			lb += d;
			lt.x += d.x;
			rb.y += d.y;
			break;
		}
		case QV_KNOB_TOP:
		{
			double dy = target.y - (fBoxPosition.y + lt.y);
			dy = std::min(dy, (lb.y - lt.y) - 1);
			lt.y += dy;
			rt.y += dy;
			grow = lt.y < LeftTopVector().y;
			break;
		}
		case QV_KNOB_RIGHT:
		{
			double dx = target.x - (fBoxPosition.x + rt.x);
			dx = std::max(dx, (lt.x - rt.x) + 1);
			rt.x += dx;
			rb.x += dx;
			grow = rt.x > RightTopVector().x;
			break;
		}
		case QV_KNOB_BOTTOM:
		{
			double dy = target.y - (fBoxPosition.y + rb.y);
			dy = std::max(dy, (rt.y - rb.y) + 1);
			rb.y += dy;
			lb.y += dy;
			grow = rb.y > RightBottomVector().y;
			break;
		}
		case QV_KNOB_LEFT:
		{
			double dx = target.x - (fBoxPosition.x + lt.x);
			dx = std::min(dx, (rb.x - lb.x) - 1);
			lt.x += dx;
			lb.x += dx;
			grow = lb.x < LeftBottomVector().x;
			break;
		}
	}
	ApplyRatio(grow);

	// Puts the centre at the same fraction of the new span. At 0.5 with the fixed side at 50 and
	// the moving one now at -150, it lands on 50 - 200 * 0.5 = -50.
	if (!keepX)
		fBoxRotationVector.x = fixed->x - (fixed->x - moving->x) * fx;
	if (!keepY)
		fBoxRotationVector.y = fixed->y - (fixed->y - moving->y) * fy;

	const Pt after = edgeB != nullptr ? middle(*edgeA, *edgeB) : *edgeA;
	const Pt a = turn(angle, c + after, c + fBoxRotationVector);
	const Pt b = turn(angle, c + before, r);
	// The ratio scales about the middle and the rotation centre may have moved, so the fixed point
	// can drift. Unturned, at ratio 1, pulling the left top of a box from -50 to 50 left by 20
	// puts the right bottom at (50, 60) instead of (50, 50); the position goes up by 10 and the
	// corner stays.
	fBoxPosition -= a - b;
}


// A corner knob puts its corner under the pointer; an edge knob moves its two corners by the
// pointer's step. Both work in unturned axes, with no minimum size and no ratio, so the box need
// not remain a rectangle.
void
QVObjectLayer::_Distort(Pt point)
{
	const Pt p = _Unturn(point);
	const Pt c = Center();
	const Pt step = p - _Unturn(fLastPoint);
	switch (fDragKnob) {
		case QV_KNOB_LEFT_TOP:
			fBoxLeftTop = p - c;
			break;
		case QV_KNOB_RIGHT_TOP:
			fBoxRightTop = p - c;
			break;
		case QV_KNOB_RIGHT_BOTTOM:
			fBoxRightBottom = p - c;
			break;
		case QV_KNOB_LEFT_BOTTOM:
			fBoxLeftBottom = p - c;
			break;
		case QV_KNOB_TOP:
			fBoxLeftTop += step;
			fBoxRightTop += step;
			break;
		case QV_KNOB_RIGHT:
			fBoxRightTop += step;
			fBoxRightBottom += step;
			break;
		case QV_KNOB_BOTTOM:
			fBoxRightBottom += step;
			fBoxLeftBottom += step;
			break;
		case QV_KNOB_LEFT:
			fBoxLeftBottom += step;
			fBoxLeftTop += step;
			break;
		default:
			break;
	}
}


// While Shift is held, restores each corner's x to y ratio, measured from the middle of the four
// corners. One coordinate is kept and the other derived from it, so the middle stays where it is.
void
QVObjectLayer::ApplyRatio(bool grow)
{
	if ((modifiers() & kShift) == 0)
		return;
	Pt* corners[4] = {&fBoxLeftTop, &fBoxRightTop, &fBoxRightBottom,
		&fBoxLeftBottom};
	Pt mean(0, 0);
	for (Pt* corner : corners)
		mean += *corner;
	mean = Pt(mean.x / 4.0, mean.y / 4.0);
	for (Pt* corner : corners)
		*corner -= mean;
	const Pt first = *corners[0];
	// True when the left top corner is less far left than its ratio asks. At ratio 1.5, (-60, -20)
	// gives -30 < -60, false: with grow set, y becomes -40 and the box grows from 120 by 40 to 120
	// by 80. Without grow, x becomes -30 and it shrinks to 60 by 40.
	const bool wide = first.y * fRatio[0] < first.x;
	for (int32 i = 0; i < 4; i++) {
		Pt& corner = *corners[i];
		// A ratio of 0 (or a result that is not finite) leaves that corner's
		// coordinate as it is.
		if (wide == grow) {
			const double x = corner.y * fRatio[i];
			if (std::isfinite(x))
				corner.x = x;
		} else if (fRatio[i] != 0) {
			const double y = corner.x / fRatio[i];
			if (std::isfinite(y))
				corner.y = y;
		}
	}
	for (Pt* corner : corners)
		*corner += mean;
}


// Ends the drag: announces the new coordinates, picks the cursor for what now lies under the
// pointer and gives the parent its filters back. A locked object takes the click without any of
// this.
bool
QVObjectLayer::MouseUp(Pt point, int32)
{
	if (IsHidden() || !is_selected_mode(ObjectMode(-1)))
		return false;
	if (IsLocked())
		return true;
	SendCoordinateUpdate();
	SetCursor(point);
	if (Parent() != nullptr)
		Parent()->SetFiltersOn();
	return true;
}


void
QVObjectLayer::SendCoordinateUpdate()
{
	// The message lives on the stack, so its address is valid just for the duration of the
	// forwarding call.
	QVMessage notice('oPOS');
	notice.AddPointer("QVObjectLayer", this);
	ForwardMessage(this, &notice);
}
