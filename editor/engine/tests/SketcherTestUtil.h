// Helpers shared by the stroking engine's tests: list conversions and point
// comparisons.
#ifndef SKETCHER_TEST_UTIL_H
#define SKETCHER_TEST_UTIL_H

#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "QVSketcher.h"

// Turns engine point lists into vectors and back, and checks them against expected geometry. Exact
// results are compared point by point in order, within a tolerance. Stroke outlines are instead
// bounded by each point's distance to the closest segment of the source path.
typedef QVPoint<double> Pt;

inline QVList<QVPoint<double> >
MakeList(std::initializer_list<Pt> points)
{
	// The extra parentheses keep this from being parsed as a function declaration.
	QVList<QVPoint<double> > list((Pt()));
	for (const Pt& p : points)
		list.AddItem(p);
	return list;
}

inline std::vector<Pt>
ToVector(const QVList<QVPoint<double> >* list)
{
	std::vector<Pt> out;
	for (int32 i = 0; i < list->CountItems(); i++)
		out.push_back(list->ItemAt(i));
	return out;
}

// The tolerance applies per axis: with 1, (0, 0) and (1, 1) match.
inline bool
Near(const Pt& a, const Pt& b, double tolerance = 1e-9)
{
	return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

inline void
ExpectPoints(const std::vector<Pt>& actual, std::initializer_list<Pt> expected,
	double tolerance = 1e-9)
{
	// Stops here on a size mismatch, since the loop indexes actual by expected's count.
	ASSERT_EQ(actual.size(), expected.size());
	size_t i = 0;
	for (const Pt& e : expected) {
		EXPECT_TRUE(Near(actual[i], e, tolerance))
			<< "point " << i << " is (" << actual[i].x << ", " << actual[i].y
			<< "), expected (" << e.x << ", " << e.y << ")";
		i++;
	}
}

// All points of every outline are finite and lie within `reach` of the
// nearest path vertex or segment.
inline double
DistanceToSegment(const Pt& p, const Pt& a, const Pt& b)
{
	double dx = b.x - a.x;
	double dy = b.y - a.y;
	double len2 = dx * dx + dy * dy;
	double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
	// Clamping measures past an end to that end: (13, 4) against (0, 0)-(10, 0) gives t = 1.3,
	// then 1, distance 5.
	t = t < 0 ? 0 : (t > 1 ? 1 : t);
	return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline void
ExpectOutlineNearPath(QVSketcher& sketcher, const std::vector<Pt>& path,
	double reach)
{
	QVList<QVList<QVPoint<double> >*>* outlines = sketcher.Outline();
	// Without this, an empty outline would pass unchecked.
	ASSERT_GT(outlines->CountItems(), 0);
	for (int32 k = 0; k < outlines->CountItems(); k++) {
		std::vector<Pt> points = ToVector(outlines->ItemAt(k));
		for (const Pt& p : points) {
			ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
			double best = 1e300;
			for (size_t i = 0; i + 1 < path.size(); i++) {
				double d = DistanceToSegment(p, path[i], path[i + 1]);
				if (d < best)
					best = d;
			}
			EXPECT_LE(best, reach) << "(" << p.x << ", " << p.y << ")";
		}
	}
}

#endif
