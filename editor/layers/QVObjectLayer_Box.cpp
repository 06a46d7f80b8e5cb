// The object's box: the cached copy that editing changes, the commits that
// write what differs into the envelopes, the box edits and the accessors.
#include "QVObjectLayer.h"

#include <algorithm>
#include <cmath>

#include "QVCacheLayer.h"
#include "QVEnvelopManager.h"

namespace {

template <class Envelop>
typename Envelop::value_type
value_at(Envelop& envelope, int32 frame)
{
	// An envelope without keys has no value (reading it would alert).
	if (envelope.CountKeyFrames() <= 0)
		return typename Envelop::value_type();
	return envelope.Value(frame);
}

// Reads at the envelope's own current frame; a keyless envelope yields the type's default value.
template <class Envelop>
typename Envelop::value_type
current(Envelop& envelope)
{
	return value_at(envelope, envelope.CurrentFrame());
}

template <class Envelop>
typename Envelop::value_type
old(Envelop& envelope)
{
	return value_at(envelope, envelope.OldFrame());
}

// Real values differ unless they compare equal; a NaN always differs.
template <class Envelop, class Value>
void
write_if_different(Envelop& envelope, const Value& value)
{
	// The key count is tested first because a keyless envelope has no value to compare; it simply
	// gets its first key. Skipping equal values keeps an unchanged part of the box from being
	// written on each commit.
	if (envelope.CountKeyFrames() <= 0 || !(envelope.Value() == value))
		envelope.SetValue(value);
}

// Turns by an angle in radians. With y pointing down, a positive angle turns counterclockwise on
// screen: (1, 0) about (0, 0) by a quarter turn becomes (0, -1), which is above the centre.
QVPoint<double>
turned(QVPoint<double> point, QVPoint<double> centre, double angle)
{
	double dx = point.x - centre.x;
	double dy = point.y - centre.y;
	double c = std::cos(angle);
	double s = std::sin(angle);
	return QVPoint<double>(centre.x + dx * c + dy * s,
		centre.y - dx * s + dy * c);
}

}	// namespace


// These accessors read the envelopes, that is the committed box. The fBox members can differ from
// them while an edit is not yet written.
QVPoint<double> QVObjectLayer::Center() { return current(fPositionE); }
QVPoint<double> QVObjectLayer::LeftTopVector() { return current(fLeftTopE); }
QVPoint<double> QVObjectLayer::RightTopVector() { return current(fRightTopE); }
QVPoint<double> QVObjectLayer::RightBottomVector()
	{ return current(fRightBottomE); }
QVPoint<double> QVObjectLayer::LeftBottomVector()
	{ return current(fLeftBottomE); }
QVPoint<double> QVObjectLayer::RotationVector()
	{ return current(fRotationVectorE); }
double QVObjectLayer::Rotation() { return current(fRotationE); }
QVPoint<double> QVObjectLayer::OldCenter() { return old(fPositionE); }
QVPoint<double> QVObjectLayer::OldLeftTopVector() { return old(fLeftTopE); }
QVPoint<double> QVObjectLayer::OldRightTopVector() { return old(fRightTopE); }
QVPoint<double> QVObjectLayer::OldRightBottomVector()
	{ return old(fRightBottomE); }
QVPoint<double> QVObjectLayer::OldLeftBottomVector()
	{ return old(fLeftBottomE); }
QVPoint<double> QVObjectLayer::OldRotationVector()
	{ return old(fRotationVectorE); }
double QVObjectLayer::OldRotation() { return old(fRotationE); }


// The base has no natural box. It leaves the arguments alone, so ResetBoundingBox() then keeps the
// current geometry.
void
QVObjectLayer::AskBoundingBox(QVPoint<double>&, QVPoint<double>&,
	QVPoint<double>&, QVPoint<double>&, QVPoint<double>&, QVPoint<double>&,
	double&)
{
}


// The arguments are references to the cached box, so what an override changes here is what
// UpdateBoundingBox() commits afterwards.
void
QVObjectLayer::SuggestBoundingBox(QVPoint<double>&, QVPoint<double>&,
	QVPoint<double>&, QVPoint<double>&, QVPoint<double>&, QVPoint<double>&,
	double&, bool, bool)
{
}


// Replaces the whole cached box with the envelopes' values at the current frame; edits not yet
// committed are lost.
void
QVObjectLayer::_RefillCachedBox()
{
	fBoxPosition = Center();
	fBoxLeftTop = LeftTopVector();
	fBoxRightTop = RightTopVector();
	fBoxRightBottom = RightBottomVector();
	fBoxLeftBottom = LeftBottomVector();
	fBoxRotationVector = RotationVector();
	fBoxRotation = Rotation();
}


void
QVObjectLayer::_WriteCachedBox()
{
	QVEnvelopManager* manager = EnvelopManager();
	// One lock spans all seven writes, so that nobody else holding it sees a half-written box.
	// Without a manager, as for an object outside the tree, the writes still take place.
	bool locked = manager != nullptr && manager->Lock();
	write_if_different(fPositionE, fBoxPosition);
	write_if_different(fLeftTopE, fBoxLeftTop);
	write_if_different(fRightTopE, fBoxRightTop);
	write_if_different(fRightBottomE, fBoxRightBottom);
	write_if_different(fLeftBottomE, fBoxLeftBottom);
	write_if_different(fRotationVectorE, fBoxRotationVector);
	write_if_different(fRotationE, fBoxRotation);
	if (locked)
		manager->Unlock();
}


// Drops pending edits, asks the class for its natural box and commits it.
void
QVObjectLayer::ResetBoundingBox(bool redraw)
{
	_RefillCachedBox();
	AskBoundingBox(fBoxPosition, fBoxLeftTop, fBoxRightTop, fBoxRightBottom,
		fBoxLeftBottom, fBoxRotationVector, fBoxRotation);
	// Written before the update so that an override of SuggestBoundingBox() using the accessors
	// sees the new box. The update then writes only what that override adjusted.
	_WriteCachedBox();
	UpdateBoundingBox(redraw, false);
}


void
QVObjectLayer::UpdateBoundingBox(bool redraw, bool frameSwitch)
{
	SuggestBoundingBox(fBoxPosition, fBoxLeftTop, fBoxRightTop,
		fBoxRightBottom, fBoxLeftBottom, fBoxRotationVector, fBoxRotation,
		redraw, frameSwitch);
	// Merely showing another frame must not change the animation, so the adjusted box stays in the
	// cache and no envelope is written.
	if (!frameSwitch)
		_WriteCachedBox();
}


void
QVObjectLayer::ModifyBoundingBox(QVRect<double>)
{
}


void
QVObjectLayer::ModifyBoundingBox(QVPoint<double> leftTop,
	QVPoint<double> rightTop, QVPoint<double> rightBottom,
	QVPoint<double> leftBottom)
{
	if (IsLocked())
		return;
	// The corners are offsets from the position, as in the envelopes, and describe the box before
	// its rotation.
	fBoxLeftTop = leftTop;
	fBoxRightTop = rightTop;
	fBoxRightBottom = rightBottom;
	fBoxLeftBottom = leftBottom;
	UpdateBoundingBox(false, false);
}


void
QVObjectLayer::MoveBoundingBoxBy(QVPoint<double> offset, bool wholePath)
{
	if (IsLocked())
		return;
	// Shifts the position envelope itself as well as the cache. If both were at 10 and the offset
	// is 5, both reach 15 and the commit finds no difference to write. Without wholePath the
	// commit alone carries the move, at the current frame.
	if (wholePath)
		fPositionE.AllOffsetBy(offset);
	fBoxPosition += offset;
	UpdateBoundingBox(false, false);
}


void
QVObjectLayer::MoveBoundingBoxTo(QVPoint<double> target)
{
	if (IsLocked())
		return;
	QVRect<double> box = BoundingBox();
	// The target is for the left-top of the upright box around the turned object, not for its
	// position. With that box starting at x 40, the position at 90 and a target of 100, the
	// position moves by 60 to 150.
	fBoxPosition = Center() + (target - QVPoint<double>(box.left, box.top));
	UpdateBoundingBox(false, false);
}


void
QVObjectLayer::ResizeBoundingBoxBy(QVPoint<double> delta)
{
	if (IsLocked())
		return;
	// Each side takes half the change, so the box keeps its middle: a delta of (20, 0) on a box
	// 128 wide moves the left side by -10 and the right side by 10.
	QVPoint<double> d(delta.x / 2, delta.y / 2);
	double widthCap = (fBoxRightTop.x - fBoxLeftTop.x - 1) * 0.5;
	double heightCap = (fBoxLeftBottom.y - fBoxLeftTop.y - 1) * 0.5;
	if (widthCap < d.x)
		d.x = widthCap;
	if (heightCap < d.y)
		d.y = heightCap;
	fBoxLeftTop -= d;
	fBoxRightTop += QVPoint<double>(d.x, -d.y);
	fBoxRightBottom += d;
	fBoxLeftBottom += QVPoint<double>(-d.x, d.y);
	UpdateBoundingBox(false, false);
}


void
QVObjectLayer::ResizeBoundingBoxTo(QVPoint<double> size)
{
	if (IsLocked())
		return;
	// The left-top corner stays; the right side moves to the width and the
	// bottom to the height. A size of 0 (or not a number) keeps that side.
	if (size.x != 0 && std::isfinite(size.x)) {
		// Only the right corners change, and the position stays: with the left side at -64, a
		// width of 200 puts the right side at 136, so the box is no longer centred on the
		// position.
		fBoxRightTop.x = fBoxLeftTop.x + size.x;
		fBoxRightBottom.x = fBoxLeftTop.x + size.x;
	}
	if (size.y != 0 && std::isfinite(size.y)) {
		fBoxLeftBottom.y = fBoxLeftTop.y + size.y;
		fBoxRightBottom.y = fBoxLeftTop.y + size.y;
	}
	UpdateBoundingBox(false, false);
}


void
QVObjectLayer::ModifyRotation(double angle)
{
	if (IsLocked())
		return;
	// The angle is absolute and in radians; it replaces the former rotation instead of adding to
	// it.
	fBoxRotation = angle;
	UpdateBoundingBox(false, false);
}


// Has an effect only when the object has a dedicated parent.
void
QVObjectLayer::TranslateFiltersBy(QVPoint<int32> offset)
{
	QVCacheLayer* cache = DedicatedParent();
	if (cache != nullptr)
		cache->OffSetBitmap(offset);
}


// Gives the upright rectangle around the turned corners, from the committed box at the current
// frame rather than the cached one.
QVRect<double>
QVObjectLayer::BoundingBox()
{
	const QVPoint<double> centre = Center();
	// The rotation vector is an offset from the position, so moving the object carries its pivot
	// along.
	const QVPoint<double> pivot = centre + RotationVector();
	const double angle = Rotation();
	const QVPoint<double> corners[] = {LeftTopVector(), RightTopVector(),
		RightBottomVector(), LeftBottomVector()};
	QVRect<double> box;
	for (int32 i = 0; i < 4; i++) {
		// For a box from -64 to 64 turned by an eighth of a turn about its middle, the corners
		// land about 90.5 from the centre, and the result is about 181 wide.
		QVPoint<double> point = turned(centre + corners[i], pivot, angle);
		if (i == 0) {
			// The first corner starts the rectangle; otherwise its initial contents would take
			// part in the minimum and maximum.
			box.Set(point.x, point.y, point.x, point.y);
			continue;
		}
		box.left = std::min(box.left, point.x);
		box.top = std::min(box.top, point.y);
		box.right = std::max(box.right, point.x);
		box.bottom = std::max(box.bottom, point.y);
	}
	return box;
}
