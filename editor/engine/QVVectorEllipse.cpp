// The ellipse entity: its distance, selection and drawing.
#include "QVVectorEllipse.h"

#include <cmath>

#include "QVMessage.h"

namespace {

// Measures, selects and draws an ellipse held as the four corners of its rectangle.
// _OutlineDistance turns the corners into half axes for GEllipsePtDist, which samples the outline,
// and drawIn hands the turned corners to the sketcher. Attributes and the archive bypass the
// rounded rectangle and go straight to QVVectorEntity.
typedef QVPoint<double> Pt;

}	// namespace


double
GEllipsePtDist(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* c,
	QVPoint<double>* d, double sa, double sb, QVPoint<double>* p)
{
	if (sa == 0 || sb == 0)
		return 100.0;
	// The centre is the mean of the four corners, so it also holds for a turned rectangle.
	const Pt k(((a->x + d->x) / 2 + (c->x + b->x) / 2) / 2,
		((a->y + d->y) / 2 + (c->y + b->y) / 2) / 2);
	const double t1 = std::atan2(c->y - a->y, c->x - a->x);
	const double t2 = std::atan2(a->y - d->y, a->x - d->x);
	const Pt x(sa * std::cos(t1), sa * std::sin(t1));
	const Pt y(sb * std::cos(t2), sb * std::sin(t2));
	double best = 100.0;
	// Each step gives four points a quarter turn apart, so a quarter of the angles covers the
	// outline. For corners (0, 0), (8, 0), (8, 4), (0, 4) the half axes are 4 and 2, and step 0
	// gives (0, 2), (8, 2), (4, 0) and (4, 4).
	for (int i = 0; i * 0.05 <= M_PI / 2; i++) {
		const double co = std::cos(i * 0.05);
		const double si = std::sin(i * 0.05);
		const Pt samples[4] = {
			Pt(k.x - co * x.x + si * y.x, k.y - co * x.y + si * y.y),
			Pt(k.x + co * x.x - si * y.x, k.y + co * x.y - si * y.y),
			Pt(k.x + si * x.x + co * y.x, k.y + si * x.y + co * y.y),
			Pt(k.x - si * x.x - co * y.x, k.y - si * x.y - co * y.y) };
		for (const Pt& q : samples)
			best = MIN(best, std::hypot(p->x - q.x, p->y - q.y));
	}
	return best;
}


QVVectorEllipse::QVVectorEllipse()
	: QVVectorRoundRect()
{
}


QVVectorEllipse::QVVectorEllipse(QVPoint<double>* p, int32 id,
	QVEnvelopManager* manager)
	: QVVectorRoundRect(p, id, manager)
{
	_DropRadii();
}


QVVectorEllipse::QVVectorEllipse(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	: QVVectorRoundRect(archive, id, manager)
{
	_DropRadii();
}


void
QVVectorEllipse::getAttributes(attributes* a)
{
	QVVectorEntity::getAttributes(a);
}


void
QVVectorEllipse::setAttributes(attributes* a)
{
	QVVectorEntity::setAttributes(a);
}


double
QVVectorEllipse::_OutlineDistance(QVPoint<double>* p)
{
	Pt* p0 = _Point(0);
	const double sa = std::hypot(_Point(1)->x - p0->x, _Point(1)->y - p0->y);
	const double sb = std::hypot(_Point(3)->x - p0->x, _Point(3)->y - p0->y);
	// sa and sb are whole sides here, and the distance function expects half axes.
	return GEllipsePtDist(p0, _Point(2), _Point(1), _Point(3), sa / 2, sb / 2,
		p);
}


int
QVVectorEllipse::selectAtTol(QVPoint<double>* p, double tol, bool deep)
{
	return _SelectOutline(p, tol, deep);
}


void
QVVectorEllipse::drawIn(QVSketcher* sketcher, bool final)
{
	if (!_GeometryUsable())
		return;
	DrawPaint paint;
	_SetUpPaint(sketcher, paint);
	_SetLineModeAndAntg(sketcher, final, QV_BUTT_CAP, QV_BUTT_CAP);
	// _SetUpPaint has already set the dash that is read here; a dashed outline is left open.
	sketcher->SetClosed(sketcher->StrokeDash() == nullptr);
	// These are copies, so widening a point-sized ellipse does not change the stored corners.
	Pt p0 = *_Point(0), p1 = *_Point(1), p2 = *_Point(2), p3 = *_Point(3);
	if (p0 == p2) {
		// A point-sized ellipse is drawn 2 pixels across.
		p2 += Pt(2, 2);
		p1 += Pt(2, 0);
		p3 += Pt(0, 2);
	}
	sketcher->DrawEllipse(_Turned(p0), _Turned(p2), _Turned(p1), _Turned(p3));
}


QVVectorEntity*
QVVectorEllipse::copy()
{
	return _CopyAs<QVVectorEllipse>();
}


int
QVVectorEllipse::Type()
{
	return QV_ENTITY_ELLIPSE;
}


void
QVVectorEllipse::ArchiveIn(QVMessage* archive)
{
	QVVectorEntity::ArchiveIn(archive);
	// The type written by the base is replaced, so the base call has to come first.
	archive->ReplaceInt32("object_type", QV_ENTITY_ELLIPSE);
}
