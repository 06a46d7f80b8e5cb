// Stroke caps: the points between the in side and the out side at the two
// ends of an open stroked path. A start cap's points run from the in side to
// the out side; an end cap's from the out side to the in side.
#include "QVSketcher.h"

#include <cmath>

namespace {

typedef QVPoint<double> P;

// The point at distance d past X on the line from Y through X (a negative d
// goes back towards Y). Coinciding points (a zero width at that end) give X.
P
beyond(const P& x, const P& y, double d)
{
	double vx = x.x - y.x;
	double vy = x.y - y.y;
	double len = std::hypot(vx, vy);
	if (len == 0)
		return x;
	return P(x.x + d * vx / len, x.y + d * vy / len);
}

double
angle(const P& v)
{
	return std::atan2(v.y, v.x);
}

// Arc around `center` from the direction of `from` down to that of `to`
// (clockwise in angle), one point per 0.1 radian.
void
falling_arc(qv_point_list* side, const P& center, double radius,
	const P& from, const P& to)
{
	double a = angle(from - center);
	double e = angle(to - center);
	if (a < e)
		a += 2 * M_PI;
	for (double t = a; t >= e; t -= 0.1)
		side->AddItem(P(center.x + radius * std::cos(t),
			center.y + radius * std::sin(t)));
}

}	// namespace


void
QVSketcher::_ComputeButtCap(bool start)
{
	if (start) {
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	}
}


void
QVSketcher::_ComputeSquareCap(bool start)
{
	if (start) {
		double h = startWidth / 2;
		currentIn->AddItem(beyond(inStart, inEnd, h));
		currentOut->AddItem(beyond(outStart, outEnd, h));
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	} else {
		double h = endWidth / 2;
		currentIn->AddItem(beyond(inEnd, inStart, h));
		currentOut->AddItem(beyond(outEnd, outStart, h));
	}
}


void
QVSketcher::_ComputeRoundCap(bool start)
{
	if (start) {
		falling_arc(currentOut, segStart, startWidth / 2, inStart, outStart);
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	} else {
		falling_arc(currentOut, segEnd, endWidth / 2, outEnd, inEnd);
	}
}


void
QVSketcher::_ComputeCircleCap(bool start)
{
	// A circle of radius w through both corners, its centre sqrt(3)·w/2
	// outward of the end point.
	double root3 = std::sqrt(3.0);
	if (start) {
		P o = beyond(segStart, segEnd, root3 * startWidth / 2);
		falling_arc(currentOut, o, startWidth, inStart, outStart);
	} else {
		P o = beyond(segEnd, segStart, root3 * endWidth / 2);
		currentIn->RemoveItem(currentIn->CountItems() - 1);
		currentOut->RemoveItem(currentOut->CountItems() - 1);
		falling_arc(currentOut, o, endWidth, outEnd, inEnd);
	}
}


void
QVSketcher::_ComputeArrow1Cap(bool start)
{
	if (start) {
		currentOut->AddItem(beyond(segStart, segEnd, startWidth));
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	} else {
		currentOut->AddItem(beyond(segEnd, segStart, endWidth));
	}
}


void
QVSketcher::_ComputeArrow2Cap(bool start)
{
	if (start) {
		double h = startWidth / 2;
		currentOut->AddItem(beyond(inStart, outStart, h));
		currentOut->AddItem(beyond(segStart, segEnd, startWidth));
		currentOut->AddItem(beyond(outStart, inStart, h));
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	} else {
		double h = endWidth / 2;
		currentOut->AddItem(beyond(outEnd, inEnd, h));
		currentOut->AddItem(beyond(segEnd, segStart, endWidth));
		currentOut->AddItem(beyond(inEnd, outEnd, h));
	}
}


namespace {

// The four side points of the arrow, diamond and nail caps: K1 and K3 one
// width from the centre line at the end point, K2 and K4 at the other end.
struct SidePoints {
	P k1, k2, k3, k4;
};


SidePoints
side_points(bool start, const P& a, const P& b, const P& c, const P& d,
	double w0, double w1)
{
	SidePoints k;
	if (start) {
		double h = w0 / 2;
		k.k1 = beyond(d, a, h);
		k.k2 = beyond(c, b, h);
		k.k3 = beyond(a, d, h);
		k.k4 = beyond(b, c, h);
	} else {
		double h = w1 / 2;
		k.k1 = beyond(b, c, h);
		k.k2 = beyond(a, d, h);
		k.k3 = beyond(c, b, h);
		k.k4 = beyond(d, a, h);
	}
	return k;
}

}	// namespace


void
QVSketcher::_ComputeArrow3Cap(bool start)
{
	SidePoints k = side_points(start, outStart, outEnd, inEnd, inStart,
		startWidth, endWidth);
	double w = start ? startWidth : endWidth;
	P tip = start ? beyond(segStart, segEnd, w) : beyond(segEnd, segStart, w);
	currentOut->AddItem(beyond(k.k1, k.k2, -w / 2));
	currentOut->AddItem(tip);
	currentOut->AddItem(beyond(k.k3, k.k4, -w / 2));
	if (start) {
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	}
}


void
QVSketcher::_ComputeDiamondCap(bool start)
{
	SidePoints k = side_points(start, outStart, outEnd, inEnd, inStart,
		startWidth, endWidth);
	double w = start ? startWidth : endWidth;
	double reach = 3.0 * 0.5 * w;
	P tip = start ? beyond(segStart, segEnd, reach)
		: beyond(segEnd, segStart, reach);
	currentOut->AddItem(beyond(k.k1, k.k2, w / 2));
	currentOut->AddItem(tip);
	currentOut->AddItem(beyond(k.k3, k.k4, w / 2));
	if (start) {
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	}
}


void
QVSketcher::_ComputeNailCap(bool start)
{
	SidePoints k = side_points(start, outStart, outEnd, inEnd, inStart,
		startWidth, endWidth);
	double w = start ? startWidth : endWidth;
	currentOut->AddItem(k.k1);
	currentOut->AddItem(beyond(k.k1, k.k2, w / 2));
	currentOut->AddItem(beyond(k.k3, k.k4, w / 2));
	currentOut->AddItem(k.k3);
	if (start) {
		currentIn->AddItem(inStart);
		currentOut->AddItem(outStart);
	}
}
