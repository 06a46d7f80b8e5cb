// Shape set-up of the stroking engine: lines, polygons, rectangles, rounded
// rectangles, ellipses, arcs and Bézier flattening into the current polygon.
#include "QVSketcher.h"

#include <cmath>
#include <vector>

namespace {

typedef QVPoint<double> P;

P
operator*(double k, const P& p)
{
	return P(k * p.x, k * p.y);
}

double
length(const P& v)
{
	return std::hypot(v.x, v.y);
}

// Unit vector along v, through its direction angle.
P
dir(const P& v)
{
	double a = std::atan2(v.y, v.x);
	return P(std::cos(a), std::sin(a));
}

double
cross(const P& v, const P& w)
{
	return v.x * w.y - v.y * w.x;
}

P
mid(const P& a, const P& b)
{
	return P((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Cosines and sines of the angles a shape loop visits: from 0, adding `step`
// in double precision after each point, while the angle is at most `bound`.
// They are the same for every shape, so each table is computed once, with
// the very calls the loop would make, and a shape reads the same values.
struct angle_table {
	std::vector<double> cos;
	std::vector<double> sin;

	angle_table(double step, double bound)
	{
		for (double t = 0; t <= bound; t += step) {
			cos.push_back(std::cos(t));
			sin.push_back(std::sin(t));
		}
	}

	size_t size() const { return cos.size(); }
};

// The ellipse's angles: 0 to 6.2 in steps of 0.1 (63 values).
const angle_table&
ellipse_angles()
{
	static const angle_table table(0.1, 2 * M_PI);
	return table;
}

// A rounded corner's angles: 0 to 1.5 in steps of 0.1 (16 values).
const angle_table&
corner_angles()
{
	static const angle_table table(0.1, M_PI / 2);
	return table;
}

// The arc's angles: 0 to 1.56 in steps of 0.02 (79 values).
const angle_table&
arc_angles()
{
	static const angle_table table(0.02, M_PI / 2);
	return table;
}

}	// namespace


void
QVSketcher::SetLine(QVPoint<double> p1, QVPoint<double> p2)
{
	currentPolygon->AddItem(p1);
	currentPolygon->AddItem(p2);
}


void
QVSketcher::SetPolygon(QVList<QVPoint<double> > points)
{
	currentPolygon->MakeEmpty();
	for (int32 i = 0; i < points.CountItems(); i++)
		currentPolygon->AddItem(points.ItemAt(i));
}


void
QVSketcher::SetRect(QVList<QVPoint<double> > points)
{
	SetPolygon(points);
}


void
QVSketcher::SetRect(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4)
{
	currentPolygon->AddItem(p1);
	currentPolygon->AddItem(p2);
	currentPolygon->AddItem(p3);
	currentPolygon->AddItem(p4);
}


void
QVSketcher::SetEllipse(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4)
{
	double d1 = length(p3 - p1);
	double d2 = length(p4 - p1);
	if (d1 == 0 || d2 == 0)
		return;
	double a = d1 * 0.5;
	double b = d2 * 0.5;
	P u = dir(p3 - p1);
	P v = dir(p1 - p4);
	P c = mid(mid(p1, p4), mid(p3, p2));
	const angle_table& t = ellipse_angles();
	for (size_t i = 0; i < t.size(); i++)
		currentPolygon->AddItem(c - (t.cos[i] * a) * u + (t.sin[i] * b) * v);
}


void
QVSketcher::SetArc(QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3)
{
	double r1 = length(p2 - p1);
	double r2 = length(p3 - p1);
	P u1 = dir(p2 - p1);
	P u2 = dir(p1 - p3);
	if (r1 != 0 && r2 != 0) {
		const angle_table& t = arc_angles();
		for (size_t i = 0; i < t.size(); i++) {
			currentPolygon->AddItem(p3 + (t.sin[i] * r1) * u1
				+ (t.cos[i] * r2) * u2);
		}
		currentPolygon->AddItem(p3 + r1 * u1);
	} else {
		currentPolygon->AddItem(p3 + r2 * u2);
		currentPolygon->AddItem(p3 + r1 * u1);
	}
	currentPolygon->AddItem(p3);
}


void
QVSketcher::SetRoundRect(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4, double rx, double ry)
{
	if (rx == 0 || ry == 0) {
		SetRect(p1, p3, p2, p4);
		return;
	}
	double d1 = length(p3 - p1);
	double d2 = length(p4 - p1);
	if (2 * rx > d1)
		rx = d1 * 0.5;
	if (2 * ry > d2)
		ry = d2 * 0.5;
	if (d1 == 0 || d2 == 0) {
		SetRect(p1, p3, p2, p4);
		return;
	}

	double u = rx / d1;
	double s = (d1 - rx) / d1;
	double v = ry / d2;
	double w = (d2 - ry) / d2;
	P E1 = p1 + u * (p3 - p1);
	P E2 = p1 + s * (p3 - p1);
	P G1 = p3 + v * (p2 - p3);
	P G2 = p3 + w * (p2 - p3);
	P H1 = p4 + u * (p2 - p4);
	P H2 = p4 + s * (p2 - p4);
	P F1 = p1 + v * (p4 - p1);
	P F2 = p1 + w * (p4 - p1);
	P C1 = F1 + u * (G1 - F1);
	P C3 = F1 + s * (G1 - F1);
	P C2 = F2 + s * (G2 - F2);
	P C4 = F2 + u * (G2 - F2);
	P A = rx * dir(p3 - p1);
	P B = ry * dir(p1 - p4);

	// Thin unrotated outlines keep exact axis-parallel edges.
	P side = p3 - p1;
	bool snapped = std::atan2(side.y, side.x) == 0 && fWidth <= 1.0;

	qv_point_list* poly = currentPolygon;
	if (snapped)
		poly->AddItem(F1);
	P first;
	bool haveFirst = false;
	const angle_table& t = corner_angles();
	for (size_t i = 0; i < t.size(); i++) {
		P p = C1 - t.cos[i] * A + t.sin[i] * B;
		if (!haveFirst) {
			first = p;
			haveFirst = true;
		}
		poly->AddItem(p);
	}
	if (snapped) {
		poly->AddItem(E1);
		poly->AddItem(P(E2.x, E1.y));
	}
	for (size_t i = 0; i < t.size(); i++)
		poly->AddItem(C3 + t.sin[i] * A + t.cos[i] * B);
	if (snapped) {
		poly->AddItem(G1);
		poly->AddItem(P(G1.x, G2.y));
	}
	for (size_t i = 0; i < t.size(); i++)
		poly->AddItem(C2 + t.cos[i] * A - t.sin[i] * B);
	if (snapped) {
		poly->AddItem(H2);
		poly->AddItem(P(H1.x, H2.y));
	}
	for (size_t i = 0; i < t.size(); i++)
		poly->AddItem(C4 - t.sin[i] * A - t.cos[i] * B);
	if (snapped) {
		poly->AddItem(F2);
		poly->AddItem(P(F2.x, F1.y));
	}
	poly->AddItem(first);
}


void
QVSketcher::SetBezier(QVList<QVPoint<double> > points)
{
	int32 count = points.CountItems();
	for (int32 i = 0; i < count; i += 4) {
		currentPolygon->AddItem(points.ItemAt(i));
		_computeBezier(points.ItemAt(i), points.ItemAt(i + 1),
			points.ItemAt(i + 2), points.ItemAt(i + 3), 5.0);
	}
}


void
QVSketcher::_computeBezier(QVPoint<double> p0, QVPoint<double> p1,
	QVPoint<double> p2, QVPoint<double> p3, double tolerance)
{
	// Subdivide until both control triangles are flat; each level quarters
	// their areas. A non-finite point would never become flat, so it ends
	// the curve at once.
	for (;;) {
		double c1 = std::fabs(cross(p1 - p0, p2 - p0));
		double c2 = std::fabs(cross(p2 - p0, p3 - p0));
		if ((c1 < tolerance && c2 < tolerance) || !std::isfinite(c1 + c2)) {
			currentPolygon->AddItem(p3);
			return;
		}
		P p01 = mid(p0, p1);
		P p12 = mid(p1, p2);
		P p23 = mid(p2, p3);
		P p012 = mid(p01, p12);
		P p123 = mid(p12, p23);
		P m = mid(p012, p123);
		_computeBezier(p0, p01, p012, m, tolerance);
		// The second half continues in this frame instead of recursing.
		p0 = m;
		p1 = p123;
		p2 = p23;
	}
}
