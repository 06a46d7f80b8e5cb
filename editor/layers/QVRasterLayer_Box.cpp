// Fitting the vector shape and the object's box together: the box computed
// from the shape, and the shape fitted to a changed box, or the drawn pixels
// moved when the box only moved by whole pixels.
#include "QVRasterLayer.h"

#include <cmath>

#include "QVVectorEntity.h"

namespace {

typedef QVPoint<double> Pt;

constexpr double kTwoPi = 6.283185307179586;

Pt
rotated(Pt q, Pt c, double a)
{
	return Pt(c.x + (q.x - c.x) * std::cos(a) + (q.y - c.y) * std::sin(a),
		c.y + (q.y - c.y) * std::cos(a) - (q.x - c.x) * std::sin(a));
}

bool
differs(Pt a, Pt b)
{
	return !(a.x == b.x) || !(a.y == b.y);
}

double
fractional(double x)
{
	return x - std::floor(x);
}

// The factor that takes a span to another; a span of 0 on either side
// squeezes to almost nothing instead of dividing by zero.
double
scale_factor(double target, double current)
{
	if (target == 0 || current == 0)
		return 0.0001;
	const double factor = target / current;
	return std::isfinite(factor) ? factor : 0.0001;
}

}	// namespace


void
QVRasterLayer::AskBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
	Pt& rightBottom, Pt& leftBottom, Pt& rotationVector, double& rotation)
{
	if (fEntity == nullptr)
		return;
	if (fKind == QV_VECTOR_LINE) {
		pt_cont* points = fEntity->pointList();
		if (points->count < 2)
			return;
		const Pt p0 = points->items[0];
		const Pt p1 = points->items[1];
		rotation = 0;
		position = Pt((p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
		leftTop = p0 - position;
		rightBottom = p1 - position;
		rightTop = Pt(p1.x - position.x, p0.y - position.y);
		leftBottom = Pt(p0.x - position.x, p1.y - position.y);
		return;
	}

	const Pt position0 = position;
	const Pt rotationVector0 = rotationVector;
	const Pt leftTop0 = leftTop;
	const double rotation0 = rotation;

	rotation = fEntity->Angle();
	fEntity->resetBox();
	QVRect<double> box(1, 1, -1, -1);
	fEntity->getBox(&box);
	rotationVector = Pt((box.left + box.right) * 0.5 - position.x,
		(box.top + box.bottom) * 0.5 - position.y);
	leftTop = Pt(box.left - position.x, box.top - position.y);
	rightTop = Pt(box.right - position.x, box.top - position.y);
	rightBottom = Pt(box.right - position.x, box.bottom - position.y);
	leftBottom = Pt(box.left - position.x, box.bottom - position.y);

	if (fKind == QV_VECTOR_TEXT) {
		// A text keeps its first corner where the user sees it while its box
		// changes size; the first box of a new text stays as it is.
		if (fFresh) {
			fFresh = false;
			return;
		}
		const Pt c = position0 + rotationVector;
		const Pt c0 = position0 + rotationVector0;
		const Pt d = rotated(leftTop, c, rotation)
			- rotated(leftTop0, c0, rotation0);
		if (std::isfinite(d.x) && std::isfinite(d.y))
			position = position - d;
	}
}


void
QVRasterLayer::SuggestBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
	Pt& rightBottom, Pt& leftBottom, Pt& rotationVector, double& rotation,
	bool redraw, bool frameSwitch)
{
	if (fEntity == nullptr)
		return;
	const qv_object_mode mode = ObjectMode(-1);
	const bool editing = mode == QV_OBJECT_LOCAL || mode == QV_OBJECT_CREATING;

	if (fKind == QV_VECTOR_LINE) {
		const bool changed = redraw || differs(leftTop, OldLeftTopVector())
			|| differs(rightTop, OldRightTopVector())
			|| differs(rightBottom, OldRightBottomVector())
			|| differs(leftBottom, OldLeftBottomVector());
		pt_cont* points = fEntity->pointList();
		if (changed) {
			if (points->count >= 2) {
				points->items[0] = position + leftTop;
				points->items[1] = position + rightBottom;
			}
			RedrawObject(true);
			fCentreCache = position;
			const QVRect<int32> drawn = fBitmap.Frame();
			fOriginCache = Pt(drawn.left, drawn.top);
			return;
		}
	} else {
		rotation = std::floor(rotation * 360 / kTwoPi + 0.5) / 360 * kTwoPi;
		const double left = position.x + leftTop.x;
		const double top = position.y + leftTop.y;
		const double right = position.x + rightBottom.x;
		const double bottom = position.y + rightBottom.y;
		QVRect<double> box(1, 1, -1, -1);
		fEntity->getBox(&box);

		const bool changed = redraw || !fEntity->patternLock()
			|| (frameSwitch && !(rotation == OldRotation()))
			|| differs(rotationVector, OldRotationVector())
			|| differs(leftTop, OldLeftTopVector())
			|| differs(rightTop, OldRightTopVector())
			|| differs(rightBottom, OldRightBottomVector())
			|| differs(leftBottom, OldLeftBottomVector())
			|| (!frameSwitch && !(rotation == Rotation()))
			|| differs(rotationVector, RotationVector())
			|| differs(leftTop, LeftTopVector())
			|| differs(rightTop, RightTopVector())
			|| differs(rightBottom, RightBottomVector())
			|| differs(leftBottom, LeftBottomVector());
		Pt target(left, top);
		Pt pivot = position + rotationVector;
		if (changed) {
			fEntity->setGlobalRotation(rotation, &pivot);
			fEntity->getBox(&box);
			const double sx = scale_factor(right - left, box.right - box.left);
			const double sy = scale_factor(bottom - top, box.bottom - box.top);
			Pt middle((box.left + box.right) / 2, (box.top + box.bottom) / 2);
			fEntity->resizeWithCenter(sx, sy, &middle, frameSwitch);
			fEntity->resetBox();
			fEntity->rawTranslateTo(&target);
			RedrawObject(!editing);
			fCentreCache = position;
			const QVRect<int32> drawn = fBitmap.Frame();
			fOriginCache = Pt(drawn.left, drawn.top);
			fLastFrame = Frame();
			return;
		}
		if (box.left == left && box.top == top) {
			fLastFrame = Frame();
			return;
		}
		if (fractional(box.left) != fractional(left)
			|| fractional(box.top) != fractional(top)) {
			// A move by a fraction of a pixel: drawn again where it lands.
			fEntity->setGlobalRotation(rotation, &pivot);
			fEntity->resetBox();
			fEntity->resetBounds();
			fEntity->rawTranslateTo(&target);
			RedrawObject(!editing);
			fCentreCache = position;
			const QVRect<int32> drawn = fBitmap.Frame();
			fOriginCache = Pt(drawn.left, drawn.top);
			fLastFrame = Frame();
			return;
		}
	}

	// A move by whole pixels: the drawn pixels, the effects and the filters
	// move; nothing is drawn again.
	const QVRect<int32> before = fBitmap.Frame();
	const Pt d = position - fCentreCache;
	fBitmap.MoveTo(QVPoint<int32>(qv_pixel_of(fOriginCache.x + std::floor(d.x)),
		qv_pixel_of(fOriginCache.y + std::floor(d.y))));
	const QVRect<int32> after = fBitmap.Frame();
	const QVPoint<int32> delta(after.left - before.left,
		after.top - before.top);
	MoveEffectBy(delta);
	Pt target(position.x + leftTop.x, position.y + leftTop.y);
	if (fKind == QV_VECTOR_LINE) {
		pt_cont* points = fEntity->pointList();
		if (points->count >= 2) {
			points->items[0] = position + leftTop;
			points->items[1] = position + rightBottom;
		}
		const Pt end = position + rightBottom;
		fEntity->setBox(QVRect<double>(target.x, target.y, end.x, end.y));
		fEntity->setBounds(QVRect<double>(after.left, after.top, after.right,
			after.bottom));
		fEntity->resetKnobs();
	} else {
		// The turn's pivot goes with the object, as a full redraw sets it:
		// a move and its undo leave the object as it was.
		Pt pivot = position + rotationVector;
		fEntity->setGlobalRotation(rotation, &pivot);
		fEntity->rawTranslateTo(&target);
		fEntity->resetBox();
		fEntity->resetBounds();
	}
	const QVRect<int32> frame = Frame();
	InvalidateLayer(fLastFrame.IsValid() ? qv_frame_union(frame, fLastFrame)
		: frame, true, nullptr);
	TranslateFiltersBy(delta);
	fLastFrame = Frame();
}
