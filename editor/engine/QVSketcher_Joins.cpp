// Stroke joins: the points that lead from the previous segment's offset
// edges to the current segment's at each vertex, on both sides, and the
// closing of the two rings of a closed path at its first vertex.
#include "QVSketcher.h"

#include <cmath>

namespace {

typedef QVPoint<double> P;

double
distance(const P& a, const P& b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}

double
angle(const P& v)
{
	return std::atan2(v.y, v.x);
}

P
lerp(const P& from, const P& to, double t)
{
	return P(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y));
}

// Sine of the angle below which two segments count as one line.
constexpr double kInLine = 1e-9;

// Arcs whose ends differ by less than this (in radians) are one point, not
// a full turn.
constexpr double kSameAngle = 1e-9;

// Which side lies on the inside of the turn.
enum {
	kInInner = 0,
	kOutInner = 1,
	kBothOuter = 2
};

}	// namespace


void
QVSketcher::_SaveFirstSegment()
{
	firstOutStart = outStart;
	firstOutEnd = outEnd;
	firstInEnd = inEnd;
	firstInStart = inStart;
	firstSegStart = segStart;
	firstSegEnd = segEnd;
}


void
QVSketcher::_ComputeNoneJoin(int32 index)
{
	if (_TakeFirstJoin()) {
		if (fClosed)
			_SaveFirstSegment();
	} else {
		currentIn->AddItem(prevInEnd);
		currentIn->AddItem(segStart);
		currentIn->AddItem(inStart);
		currentOut->AddItem(prevOutEnd);
		currentOut->AddItem(segStart);
		currentOut->AddItem(outStart);
	}
	if (_IsClosingJoin(index)) {
		currentIn->AddItem(inEnd);
		currentIn->AddItem(segEnd);
		currentIn->AddItem(firstInStart);
		currentIn->AddItem(firstInEnd);
		currentOut->AddItem(outEnd);
		currentOut->AddItem(segEnd);
		currentOut->AddItem(firstOutStart);
		currentOut->AddItem(firstOutEnd);
	}
	prevOutEnd = outEnd;
	prevInEnd = inEnd;
}


void
QVSketcher::_ComputeBevelJoin(int32 index)
{
	if (_TakeFirstJoin()) {
		if (fClosed)
			_SaveFirstSegment();
	} else {
		currentIn->AddItem(prevInEnd);
		currentIn->AddItem(inStart);
		currentOut->AddItem(prevOutEnd);
		currentOut->AddItem(outStart);
	}
	if (_IsClosingJoin(index)) {
		currentIn->AddItem(inEnd);
		currentIn->AddItem(firstInStart);
		currentIn->AddItem(firstInEnd);
		currentOut->AddItem(outEnd);
		currentOut->AddItem(firstOutStart);
		currentOut->AddItem(firstOutEnd);
	}
	prevOutEnd = outEnd;
	prevInEnd = inEnd;
}


void
QVSketcher::_MiterPoints(bool exactVertical)
{
	double prevDx = std::fabs(prevSegStart.x - prevSegEnd.x);
	double curDx = std::fabs(segStart.x - segEnd.x);
	bool prevVertical = exactVertical ? prevDx == 0 : prevDx < 0.0001;
	bool curVertical = exactVertical ? curDx == 0 : curDx < 0.0001;
	prevSlope = prevVertical ? 0
		: (prevSegEnd.y - prevSegStart.y) / (prevSegEnd.x - prevSegStart.x);
	curSlope = curVertical ? 0
		: (segEnd.y - segStart.y) / (segEnd.x - segStart.x);
	double sP = prevSlope;
	double sC = curSlope;
	const P& a = outStart;
	const P& d = inStart;
	const P& pb = prevOutEnd;
	const P& pc = prevInEnd;

	// Segments that continue in the same line (or turn back on it) count as
	// parallel also when rounding makes their slopes differ in the last
	// bits, as at the split points that dashing inserts: intersecting such
	// lines would put the miter point anywhere.
	double prevLength = distance(prevSegStart, prevSegEnd);
	double curLength = distance(segStart, segEnd);
	double turn = 0;
	if (prevLength > 0 && curLength > 0) {
		turn = ((prevSegEnd.x - prevSegStart.x) * (segEnd.y - segStart.y)
			- (prevSegEnd.y - prevSegStart.y) * (segEnd.x - segStart.x))
			/ (prevLength * curLength);
	}
	bool inLine = std::fabs(turn) < kInLine;

	if ((prevVertical && curVertical)
		|| (!prevVertical && !curVertical && sP == sC) || inLine) {
		// Parallel segments: the corners continue straight.
		miterOut = a;
		miterIn = d;
	} else if (prevVertical) {
		miterOut = P(pb.x, a.y + sC * (pb.x - a.x));
		miterIn = P(pc.x, d.y + sC * (pc.x - d.x));
	} else if (curVertical) {
		miterOut = P(outEnd.x, pb.y + sP * (outEnd.x - pb.x));
		miterIn = P(inEnd.x, pc.y + sP * (inEnd.x - pc.x));
	} else {
		double ox = (sP * pb.x - sC * a.x + a.y - pb.y) / (sP - sC);
		miterOut = P(ox, a.y + sC * (ox - a.x));
		double ix = (sP * pc.x - sC * d.x + d.y - pc.y) / (sP - sC);
		miterIn = P(ix, d.y + sC * (ix - d.x));
	}
}


int
QVSketcher::_TurnCase() const
{
	// Where the miter point lies on the current segment's own edge, that
	// edge is crossed by the previous one: that side is the inner one.
	if (distance(inEnd, inStart) > distance(miterIn, inEnd))
		return kInInner;
	if (distance(outEnd, outStart) > distance(miterOut, outEnd))
		return kOutInner;
	return kBothOuter;
}


void
QVSketcher::_MiterClip(QVPoint<double> m, QVPoint<double> e,
	QVPoint<double> s, qv_point_list* side)
{
	// The cut runs at `limit` from the vertex, perpendicular to the line
	// through the two miter points; its ends lie on the previous and on the
	// current offset line of this side.
	double limit = fMiterLimit * fWidth * 0.5;
	double d = distance(segStart, miterOut);
	double t = d > 0 ? limit / d : 0;
	P k = lerp(segStart, m, t);
	bool prevVertical = std::fabs(prevSegStart.x - prevSegEnd.x) < 0.0001;
	bool curVertical = std::fabs(segStart.x - segEnd.x) < 0.0001;
	double sP = prevSlope;
	double sC = curSlope;
	P first;
	P second;
	if (miterOut.y == miterIn.y) {
		first = prevVertical ? P(e.x, k.y) : P(k.x, e.y + sP * (k.x - e.x));
		second = curVertical ? P(s.x, k.y) : P(k.x, s.y + sC * (k.x - s.x));
	} else {
		double slope = -(miterOut.x - miterIn.x) / (miterOut.y - miterIn.y);
		if (prevVertical) {
			first = P(e.x, k.y + slope * (e.x - k.x));
		} else {
			double x1 = (slope * k.x - sP * e.x + e.y - k.y) / (slope - sP);
			first = P(x1, k.y + slope * (x1 - k.x));
		}
		if (curVertical) {
			second = P(s.x, k.y + slope * (s.x - k.x));
		} else {
			double x2 = (slope * k.x - sC * s.x + s.y - k.y) / (slope - sC);
			second = P(x2, k.y + slope * (x2 - k.x));
		}
	}
	side->AddItem(first);
	side->AddItem(second);
}


void
QVSketcher::_AppendMiter()
{
	double limit = fMiterLimit * fWidth * 0.5;
	double d = distance(segStart, miterOut);
	switch (_TurnCase()) {
		case kInInner:
			currentIn->AddItem(prevInEnd);
			currentIn->AddItem(inStart);
			if (d <= limit)
				currentOut->AddItem(miterOut);
			else
				_MiterClip(miterOut, prevOutEnd, outStart, currentOut);
			break;
		case kOutInner:
			currentOut->AddItem(prevOutEnd);
			currentOut->AddItem(outStart);
			if (d <= limit)
				currentIn->AddItem(miterIn);
			else
				_MiterClip(miterIn, prevInEnd, inStart, currentIn);
			break;
		default:
		{
			double t = d > 0 ? limit / d : 0;
			currentOut->AddItem(lerp(prevOutEnd, miterOut, t));
			currentOut->AddItem(lerp(outStart, miterOut, t));
			currentIn->AddItem(lerp(prevInEnd, miterIn, t));
			currentIn->AddItem(lerp(inStart, miterIn, t));
			break;
		}
	}
}


void
QVSketcher::_FallingArc(QVPoint<double> x, QVPoint<double> y,
	qv_point_list* side)
{
	double r = fWidth * 0.5;
	double a = angle(x - segStart);
	double e = angle(y - segStart);
	if (a < e && e - a < kSameAngle)
		a = e;
	else if (a < e)
		a += 2 * M_PI;
	for (double t = a; t >= e; t -= 0.1)
		side->AddItem(P(segStart.x + r * std::cos(t),
			segStart.y + r * std::sin(t)));
}


void
QVSketcher::_RisingArc(QVPoint<double> x, QVPoint<double> y,
	qv_point_list* side)
{
	double r = fWidth * 0.5;
	double a = angle(x - segStart);
	double e = angle(y - segStart);
	if (e < a && a - e < kSameAngle)
		e = a;
	else if (e < a)
		e += 2 * M_PI;
	for (double t = a; t <= e; t += 0.1)
		side->AddItem(P(segStart.x + r * std::cos(t),
			segStart.y + r * std::sin(t)));
}


void
QVSketcher::_AppendRound()
{
	switch (_TurnCase()) {
		case kInInner:
			currentIn->AddItem(prevInEnd);
			currentIn->AddItem(inStart);
			_FallingArc(prevOutEnd, outStart, currentOut);
			break;
		case kOutInner:
			currentOut->AddItem(prevOutEnd);
			currentOut->AddItem(outStart);
			_RisingArc(prevInEnd, inStart, currentIn);
			break;
		default:
			_FallingArc(prevOutEnd, outStart, currentOut);
			_RisingArc(prevInEnd, inStart, currentIn);
			break;
	}
}


void
QVSketcher::_ShiftToFirstSegment()
{
	// The closing step of the miter and round joins joins the last segment
	// to the first one: the last segment becomes the previous one and the
	// first segment's saved corners the current ones.
	prevOutEnd = outEnd;
	prevInEnd = inEnd;
	prevSegStart = segStart;
	prevSegEnd = segEnd;
	outStart = firstOutStart;
	outEnd = firstOutEnd;
	inEnd = firstInEnd;
	inStart = firstInStart;
	segStart = firstSegStart;
	segEnd = firstSegEnd;
}


void
QVSketcher::_ComputeMiterJoin(int32 index)
{
	if (_TakeFirstJoin()) {
		if (fClosed)
			_SaveFirstSegment();
	} else {
		_MiterPoints(false);
		_AppendMiter();
		if (_IsClosingJoin(index)) {
			_ShiftToFirstSegment();
			_MiterPoints(false);
			_AppendMiter();
		}
	}
	prevOutEnd = outEnd;
	prevInEnd = inEnd;
	prevSegStart = segStart;
	prevSegEnd = segEnd;
}


void
QVSketcher::_ComputeRoundJoin(int32 index)
{
	if (_TakeFirstJoin()) {
		if (fClosed)
			_SaveFirstSegment();
	} else {
		_MiterPoints(true);
		_AppendRound();
		if (_IsClosingJoin(index)) {
			_ShiftToFirstSegment();
			_MiterPoints(true);
			_AppendRound();
		}
	}
	prevOutEnd = outEnd;
	prevInEnd = inEnd;
	prevSegStart = segStart;
	prevSegEnd = segEnd;
}
