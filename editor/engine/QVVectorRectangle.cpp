// The rectangle entity: dragging out the corners and moving one corner or
// one side while the figure stays a rectangle.
#include "QVVectorRectangle.h"

#include <cmath>

#include "QVMessage.h"

namespace {

// Keeps a closed path of four corners rectangular while it is drawn and edited. During drawing,
// nextPoint moves corner 2, which lies opposite the pressed corner 0; later drags arrive in
// rawTranslation, where the selection state and index decide whether one side, one corner or
// something left to the base class moves. The arithmetic relies on ring order: the corner opposite
// i is (i + 2) % 4 and its neighbours are (i + 1) % 4 and (i + 3) % 4.
typedef QVPoint<double> Pt;

}	// namespace


QVVectorRectangle::QVVectorRectangle()
	: QVVectorPolyline()
{
}


QVVectorRectangle::QVVectorRectangle(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	: QVVectorPolyline(archive, id, manager)
{
	_CheckRestored();
}


QVVectorRectangle::QVVectorRectangle(QVPoint<double>* p, int32 id,
	QVEnvelopManager* manager)
	: QVVectorPolyline(p, id, manager)
{
	_MakeCornerRing(p);
	fSelectionState = 3;
	fEditMode = 2;
}


bool
QVVectorRectangle::_GeometryUsable()
{
	return QVVectorPolyline::_GeometryUsable() && fPoints.count >= 4
		&& fSegments.count >= 4;
}


int
QVVectorRectangle::segmentGranularity()
{
	return 4;
}


void
QVVectorRectangle::constrainSegment(int corner, int constrain)
{
	if (constrain != 0 && corner < fSegments.capacity)
		_SquareCorner(corner);
}


void
QVVectorRectangle::nextPoint(QVPoint<double>* p, int constrain)
{
	if (modifyPoint(2, p, constrain))
		fSelectionState = 3;
}


bool
QVVectorRectangle::modifyPoint(int corner, QVPoint<double>* p, int constrain)
{
	return _ModifyCorner(corner, p, constrain);
}


void
QVVectorRectangle::addPoint(QVPoint<double>* p, int constrain)
{
	// Once the ring has its four segments, further points are ignored.
	if (fSegments.count < 4)
		QVVectorEntity::addPoint(p, constrain);
}


QVVectorEntity*
QVVectorRectangle::endCreationWithTol(double tol)
{
	if (fEditMode == 1) {
		fEditMode = 0;
		fSelectionState = 3;
		resetKnobs();
	}
	return QVVectorEntity::endCreationWithTol(tol);
}


void
QVVectorRectangle::rawTranslation(QVPoint<double>* delta)
{
	const Pt d = *delta;
	if (fSelectionState == 2 && fSelectionIndex >= 0
		&& fSelectionIndex < fSegments.count) {
		// The side slides along its normal only.
		Pt* b = _Begin(fSelectionIndex);
		Pt* e = _End(fSelectionIndex);
		const Pt s = *e - *b;
		const double l2 = s.x * s.x + s.y * s.y;
		if (l2 == 0)
			return;	// a side without length has no normal to move along
		// This is the part of d perpendicular to the side s. With s = (10, 0) and d = (3, 4) the
		// move is (0, 4), so both ends shift alike and the side keeps its length.
		const Pt move((s.y * s.y * d.x - s.x * s.y * d.y) / l2,
			(s.x * s.x * d.y - s.x * s.y * d.x) / l2);
		*b += move;
		*e += move;
		return;
	}
	if (fSelectionState == 1 && fSelectionIndex >= 0 && fSelectionIndex < 4
		&& fPoints.count >= 4) {
		const int32 i = fSelectionIndex;
		Pt& corner = fPoints.items[i];
		const Pt& o = fPoints.items[(i + 2) % 4];
		Pt& n = fPoints.items[(i + 1) % 4];
		Pt& q = fPoints.items[(i + 3) % 4];
		corner += d;
		// A corner dropped within 0.01 of the opposite one would collapse the figure, so the step
		// is undone before the neighbours are touched.
		if (std::hypot(corner.x - o.x, corner.y - o.y) < 0.01) {
			corner -= d;
			return;
		}
		const Pt u = n - o;
		const double u2 = u.x * u.x + u.y * u.y;
		if (u2 < 0.0001)
			return;
		// The drag is split between the neighbours: n takes the part along the side from o to n, q
		// the part across it, and the two add up to d. With o (0, 0), n (10, 0), q (0, 5) and d =
		// (2, 3), n goes to (12, 0), q to (0, 8) and the corner to (12, 8).
		n += Pt((u.x * u.x * d.x + u.x * u.y * d.y) / u2,
			(u.x * u.y * d.x + u.y * u.y * d.y) / u2);
		q += Pt((u.y * u.y * d.x - u.x * u.y * d.y) / u2,
			(u.x * u.x * d.y - u.x * u.y * d.x) / u2);
		return;
	}
	QVVectorPath::rawTranslation(delta);
}


void
QVVectorRectangle::getLastSegmentDimensions(dimensions* d)
{
	getSelectionDimensions(d);
}


void
QVVectorRectangle::getBounds(QVRect<double>* out)
{
	const double w = _FirstWidth();
	*out = fBounds;
	// A negative inset grows the box: a stroke of width 3 adds 6 on each side. fBounds itself is
	// unchanged.
	out->InsetBy(-2 * w, -2 * w);
}


int
QVVectorRectangle::Type()
{
	return QV_ENTITY_RECTANGLE;
}


void
QVVectorRectangle::ArchiveIn(QVMessage* archive)
{
	QVVectorPolyline::ArchiveIn(archive);
	// The polyline's ArchiveIn has just stored its own type, so this must come after it.
	archive->ReplaceInt32("object_type", QV_ENTITY_RECTANGLE);
}


void
QVVectorRectangle::setArrowMode(int16)
{
}
