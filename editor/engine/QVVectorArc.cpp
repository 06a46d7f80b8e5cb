// The arc entity: its distance, selection, bounds and drawing.
#include "QVVectorArc.h"

#include <cmath>

#include "QVMessage.h"

namespace {

// Measures, selects, bounds and draws a quarter ellipse held in four corner points. Selection goes
// through _SelectOutline, while _OutlineDistance hands the corners and side lengths to GArcPtDist,
// which samples the curve. Attributes and the archive go straight to QVVectorEntity, past the
// rounded rectangle.
typedef QVPoint<double> Pt;

}	// namespace


double
GArcPtDist(QVPoint<double>* a, QVPoint<double>*, QVPoint<double>* c,
	QVPoint<double>* d, double sa, double sb, QVPoint<double>* p)
{
	const double t1 = std::atan2(c->y - a->y, c->x - a->x);
	const double t2 = std::atan2(a->y - d->y, a->x - d->x);
	double best = 100.0;
	// With a (0, 0), c (4, 0) and d (0, 2), sa is 4 and sb is 2: step 0 gives a itself, and step
	// 15 gives about (3.99, 1.86), near the corner (4, 2).
	for (int i = 0; i * 0.1 <= M_PI / 2; i++) {
		const double si = std::sin(i * 0.1);
		const double co = std::cos(i * 0.1);
		const Pt q(d->x + si * sa * std::cos(t1) + co * sb * std::cos(t2),
			d->y + si * sa * std::sin(t1) + co * sb * std::sin(t2));
		best = MIN(best, std::hypot(p->x - q.x, p->y - q.y));
	}
	return best;
}


QVVectorArc::QVVectorArc()
	: QVVectorRoundRect()
{
}


QVVectorArc::QVVectorArc(QVPoint<double>* p, int32 id,
	QVEnvelopManager* manager)
	: QVVectorRoundRect(p, id, manager)
{
	_DropRadii();
}


QVVectorArc::QVVectorArc(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	: QVVectorRoundRect(archive, id, manager)
{
	_DropRadii();
}


void
QVVectorArc::getAttributes(attributes* a)
{
	QVVectorEntity::getAttributes(a);
}


void
QVVectorArc::setAttributes(attributes* a)
{
	QVVectorEntity::setAttributes(a);
}


double
QVVectorArc::_OutlineDistance(QVPoint<double>* p)
{
	Pt* p0 = _Point(0);
	const double sa = std::hypot(_Point(1)->x - p0->x, _Point(1)->y - p0->y);
	const double sb = std::hypot(_Point(3)->x - p0->x, _Point(3)->y - p0->y);
	return GArcPtDist(p0, _Point(2), _Point(1), _Point(3), sa, sb, p);
}


int
QVVectorArc::selectAtTol(QVPoint<double>* p, double tol, bool deep)
{
	return _SelectOutline(p, tol, deep);
}


void
QVVectorArc::getBounds(QVRect<double>* out)
{
	const double w = _FirstWidth();
	*out = fBounds;
	// A negative inset grows the copy, so a width of 3 adds 6 on each side and fBounds stays as it
	// is.
	out->InsetBy(-2 * w, -2 * w);
}


void
QVVectorArc::drawIn(QVSketcher* sketcher, bool final)
{
	// _Point needs valid indexes, so this test has to come before the corners are read.
	if (!_GeometryUsable())
		return;
	DrawPaint paint;
	_SetUpPaint(sketcher, paint);
	_SetLineModeAndAntg(sketcher, final, qv_cap_mode(fFirstCap),
		qv_cap_mode(fLastCap));
	sketcher->SetClosed(false);
	if (*_Point(0) == *_Point(2))
		return;
	sketcher->DrawArc(_Turned(*_Point(0)), _Turned(*_Point(1)),
		_Turned(*_Point(3)));
}


QVVectorEntity*
QVVectorArc::copy()
{
	return _CopyAs<QVVectorArc>();
}


int
QVVectorArc::Type()
{
	return QV_ENTITY_ARC;
}


void
QVVectorArc::ArchiveIn(QVMessage* archive)
{
	QVVectorEntity::ArchiveIn(archive);
	// The base has just added this field with its own type, so it is replaced, not added a second
	// time.
	archive->ReplaceInt32("object_type", QV_ENTITY_ARC);
}
