// The rounded rectangle entity: corner editing, the animatable radii, the
// distance to the outline, hit tests, selection, knobs and drawing.
#include "QVVectorRoundRect.h"

#include <cmath>

#include "QVEnvelopDouble.h"
#include "QVMessage.h"

namespace {

// Models a rectangle with rounded corners as a ring of four points and two radius envelopes.
// Dragging moves corner 2 by way of nextPoint and modifyPoint. Hit tests and selection measure the
// pointer's distance to the outline with QVRoundRectPtDist and accept it below half the stroke
// width plus the tolerance. The selection methods store the new state first and then rebuild the
// knobs, because resetKnobs reads that state. The object gives its radii back through the manager
// when it is destroyed.
typedef QVPoint<double> Pt;

// Share 0 gives from and share 1 gives to; the distance code uses it to find where a straight side
// meets a corner arc.
Pt
Along(const Pt& from, const Pt& to, double share)
{
	return Pt(from.x + share * (to.x - from.x), from.y + share * (to.y - from.y));
}


double
Direction(const Pt& from, const Pt& to)
{
	return std::atan2(to.y - from.y, to.x - from.x);
}


// The result is never null: without an archive, or when reading yields nothing, a new envelope of
// 20 is made. Registering it is left to the caller.
QVEnvelopDouble*
MakeRadius(QVMessage* archive, const char* name, int32 id)
{
	QVEnvelopDouble* radius = archive != nullptr
		? QVReadDoubleEnvelop(archive, name, 0, id, 20.0) : nullptr;
	if (radius == nullptr) {
		radius = new QVEnvelopDouble(uint32(id), name);
		radius->SetValue(20.0);
	}
	return radius;
}

}	// namespace


// Takes the smallest distance to the four straight runs and to points sampled on the four corner
// arcs. The search starts at 100, so a point farther away still reports 100, and near a corner the
// result is an approximation.
double
QVRoundRectPtDist(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* c,
	QVPoint<double>* d, double rx, double ry, QVPoint<double>* p)
{
	double best = 100.0;
	const double d1 = std::hypot(c->x - a->x, c->y - a->y);
	const double d2 = std::hypot(d->x - a->x, d->y - a->y);
	// Two radii cannot take more than the whole side. On a side of 30 a radius of 20 becomes 15,
	// and the straight run shrinks to a single point.
	if (2 * rx > d1)
		rx = d1 / 2;
	if (2 * ry > d2)
		ry = d2 / 2;
	// These are the shares of a side at which its straight run begins and ends: side 100 with
	// radius 20 gives 0.2 and 0.8. A side without length gets 0 to avoid a division by zero.
	const double u = d1 != 0 ? rx / d1 : 0;
	const double s = d1 != 0 ? (d1 - rx) / d1 : 0;
	const double v = d2 != 0 ? ry / d2 : 0;
	const double w = d2 != 0 ? (d2 - ry) / d2 : 0;
	if (d1 != 0) {
		Pt e1 = Along(*a, *c, u), e2 = Along(*a, *c, s);
		Pt h1 = Along(*d, *b, u), h2 = Along(*d, *b, s);
		best = MIN(best, QVSegPtDist(&e1, &e2, p));
		best = MIN(best, QVSegPtDist(&h2, &h1, p));
	}
	if (d2 != 0) {
		Pt f1 = Along(*a, *d, v), f2 = Along(*a, *d, w);
		Pt g1 = Along(*c, *b, v), g2 = Along(*c, *b, w);
		best = MIN(best, QVSegPtDist(&f1, &f2, p));
		best = MIN(best, QVSegPtDist(&g1, &g2, p));
		if (d1 != 0) {
			const double t1 = Direction(*a, *c);
			const double t2 = Direction(*d, *a);
			// x points from a towards c and y from d towards a, each as long as its radius. Built
			// from the sides' directions, they keep the arcs right when the rectangle is turned.
			const Pt x(rx * std::cos(t1), rx * std::sin(t1));
			const Pt y(ry * std::cos(t2), ry * std::sin(t2));
			// The arc centres: k1 lies near a, k2 near b, k3 near c and k4 near d.
			const Pt k1 = Along(f1, g1, u), k3 = Along(f1, g1, s);
			const Pt k2 = Along(f2, g2, s), k4 = Along(f2, g2, u);
			// The index runs from 0 to 31, up to an angle of 1.55. With a radius of 20
			// neighbouring samples are about 1 unit apart, and the end of the straight run covers
			// the small rest of the quarter turn.
			for (int i = 0; i * 0.05 <= M_PI / 2; i++) {
				const double co = std::cos(i * 0.05);
				const double si = std::sin(i * 0.05);
				const Pt samples[4] = {
					Pt(k1.x - co * x.x + si * y.x, k1.y - co * x.y + si * y.y),
					Pt(k2.x + co * x.x - si * y.x, k2.y + co * x.y - si * y.y),
					Pt(k3.x + si * x.x + co * y.x, k3.y + si * x.y + co * y.y),
					Pt(k4.x - si * x.x - co * y.x, k4.y - si * x.y - co * y.y) };
				for (const Pt& q : samples)
					best = MIN(best, std::hypot(p->x - q.x, p->y - q.y));
			}
		}
	}
	return best;
}


QVVectorRoundRect::QVVectorRoundRect()
	: QVVectorEntity(),
	  fRx(nullptr),
	  fRy(nullptr)
{
}


QVVectorRoundRect::QVVectorRoundRect(QVPoint<double>* p, int32 id,
	QVEnvelopManager* manager)
	: QVVectorEntity(p, id, manager),
	  fRx(nullptr),
	  fRy(nullptr)
{
	_MakeCornerRing(p);
	// A new figure starts unselected; nextPoint sets state 3 once modifyPoint reports success.
	fSelectionState = 0;
	fEditMode = 2;
	fRx = new QVEnvelopDouble(uint32(id), "rx");
	QVRegisterEnvelop(manager, fRx);
	fRy = new QVEnvelopDouble(uint32(id), "ry");
	QVRegisterEnvelop(manager, fRy);
	fRx->SetValue(20.0);
	fRy->SetValue(20.0);
}


QVVectorRoundRect::QVVectorRoundRect(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	: QVVectorEntity(archive, id, manager),
	  fRx(MakeRadius(archive, "rx", id)),
	  fRy(MakeRadius(archive, "ry", id))
{
	QVRegisterEnvelop(manager, fRx);
	QVRegisterEnvelop(manager, fRy);
	_CheckRestored();
}


QVVectorRoundRect::~QVVectorRoundRect()
{
	_DropRadii();
}


void
QVVectorRoundRect::_DropRadii()
{
	QVDropEnvelop(fManager, fRx);
	QVDropEnvelop(fManager, fRy);
	// Clearing the pointers keeps a later call, such as the one in the destructor, from releasing
	// the same envelopes twice.
	fRx = nullptr;
	fRy = nullptr;
}


bool
QVVectorRoundRect::_GeometryUsable()
{
	return QVVectorEntity::_GeometryUsable() && fPoints.count >= 4
		&& fSegments.count >= 4;
}


void
QVVectorRoundRect::constrainSegment(int corner, int constrain)
{
	if (constrain != 0)
		_SquareCorner(corner);
}


void
QVVectorRoundRect::nextPoint(QVPoint<double>* p, int constrain)
{
	if (modifyPoint(2, p, constrain))
		fSelectionState = 3;
}


bool
QVVectorRoundRect::modifyPoint(int corner, QVPoint<double>* p, int constrain)
{
	return _ModifyCorner(corner, p, constrain);
}


void
QVVectorRoundRect::addPoint(QVPoint<double>* p, int constrain)
{
	if (fSegments.count < 4)
		QVVectorEntity::addPoint(p, constrain);
}


void
QVVectorRoundRect::getAttributes(attributes* a)
{
	QVVectorEntity::getAttributes(a);
	// Without an envelope the field keeps whatever value it already had.
	if (fRx != nullptr)
		a->rx = fRx->Value();
	if (fRy != nullptr)
		a->ry = fRy->Value();
}


void
QVVectorRoundRect::setAttributes(attributes* a)
{
	QVVectorEntity::setAttributes(a);
	_SetIfDiffers(fRx, a->rx);
	_SetIfDiffers(fRy, a->ry);
}


double
QVVectorRoundRect::_OutlineDistance(QVPoint<double>* p)
{
	// The distance function wants the opposite corner second, so the points go in as 0, 2, 1, 3
	// and not in ring order.
	return QVRoundRectPtDist(_Point(0), _Point(2), _Point(1), _Point(3),
		fRx != nullptr ? fRx->Value() : 0, fRy != nullptr ? fRy->Value() : 0,
		p);
}


int
QVVectorRoundRect::hitAtTol(QVPoint<double>* p, double tol)
{
	int r = QVVectorEntity::hitAtTol(p, tol);
	// A hit the base reports as 2 counts as an outline candidate when the last segment runs back
	// to point 0, so the distance below decides it.
	if (r == 2 && _ClosedOutline() && fSegments.count > 0
		&& fSegments.items[fSegments.count - 1].end == 0)
		r = 3;
	if (r != 3)
		return r;
	// With a stroke of width 4 and a tolerance of 3, a point less than 5 from the outline gives 1.
	return _OutlineDistance(p) < _FirstWidth() * 0.5 + tol ? 1 : 0;
}


int
QVVectorRoundRect::selectAtTol(QVPoint<double>* p, double tol, bool)
{
	if (isLocked())
		return 0;
	int result = 0;
	if (!_InGrownBounds(p, tol))
		result = 0;
	else if (fSelectionState == 3) {
		// Once the figure is selected as a whole, a click anywhere in the grown bounds keeps it
		// selected, even far from the outline; a knob under the pointer turns that into 4.
		result = 3;
		const int32 knob = _KnobAt(p, tol);
		if (knob >= 0) {
			_GrabKnob(knob);
			result = 4;
		}
	} else if (_OutlineDistance(p) < _FirstWidth() * 0.5 + tol)
		result = 3;
	fSelectionState = result;
	resetKnobs();
	return result;
}


int
QVVectorRoundRect::_SelectOutline(QVPoint<double>* p, double tol, bool deep)
{
	// A locked figure returns early, with its previous selection state and knobs untouched.
	if (isLocked())
		return 0;
	const bool near = _InGrownBounds(p, tol)
		&& _OutlineDistance(p) < _FirstWidth() * 0.5 + tol;
	int result = 0;
	if (!_InGrownBounds(p, tol))
		result = 0;
	else if (fSelectionState == 1 || fSelectionState == 2 || deep) {
		if (near) {
			result = 2;
			fSelectionIndex = 0;
		}
	} else if (fSelectionState == 3 && fKnobs.count == 4) {
		result = 3;
		const int32 knob = _KnobAt(p, tol);
		if (knob >= 0) {
			_GrabKnob(knob);
			result = 4;
		}
	} else if (near)
		result = 3;
	fSelectionState = result;
	resetKnobs();
	return result;
}


void
QVVectorRoundRect::resetKnobs()
{
	// Emptied first, so that each early return below leaves no stale knobs behind.
	fKnobs.count = 0;
	if (fSelectionState == 0 || fPoints.count < 4)
		return;
	QVPtListSetCapacity(&fKnobs, 4);
	// If the list could not grow, the corners must not be written into it.
	if (fKnobs.capacity < 4)
		return;
	for (int32 i = 0; i < 4; i++)
		fKnobs.items[i] = fPoints.items[i];
	fKnobs.count = 4;
}


void
QVVectorRoundRect::getBounds(QVRect<double>* out)
{
	const double w = _FirstWidth();
	*out = fBounds;
	out->InsetBy(-w, -w);
}


void
QVVectorRoundRect::drawIn(QVSketcher* sketcher, bool final)
{
	if (!_GeometryUsable())
		return;
	DrawPaint paint;
	_SetUpPaint(sketcher, paint);
	_SetLineModeAndAntg(sketcher, final, QV_BUTT_CAP, QV_BUTT_CAP);
	// The dash is read back from the sketcher, so this has to follow the set-up calls. Only an
	// undashed outline is marked closed.
	sketcher->SetClosed(sketcher->StrokeDash() == nullptr);
	double rx = fRx != nullptr ? fRx->Value() : 0;
	double ry = fRy != nullptr ? fRy->Value() : 0;
	if (rx < 0 && ry < 0)
		rx = ry = 0;
	// Right after the press all four corners coincide and there is nothing to draw yet.
	if (*_Point(0) == *_Point(2))
		return;
	sketcher->DrawRoundRect(_Turned(*_Point(0)), _Turned(*_Point(2)),
		_Turned(*_Point(1)), _Turned(*_Point(3)), rx, ry);
}


QVVectorEntity*
QVVectorRoundRect::copy()
{
	return _CopyAs<QVVectorRoundRect>();
}


int
QVVectorRoundRect::Type()
{
	return QV_ENTITY_ROUNDRECT;
}


void
QVVectorRoundRect::ArchiveIn(QVMessage* archive)
{
	QVVectorEntity::ArchiveIn(archive);
	// The base archives first; the type is replaced afterwards so that it names this figure.
	archive->ReplaceInt32("object_type", QV_ENTITY_ROUNDRECT);
	// The names must match those the archive constructor passes to MakeRadius, or the radii come
	// back as 20.
	if (fRx != nullptr)
		QVWriteEnvelop(archive, "rx", fRx);
	if (fRy != nullptr)
		QVWriteEnvelop(archive, "ry", fRy);
}
