// A 2D point over a coordinate type: int32 for pixels and gadgets, double
// for vector geometry.
#ifndef QV_POINT_H
#define QV_POINT_H

#include "Point.h"

template <typename T>
class QVPoint {
public:
	T x;
	T y;

	QVPoint() : x(0), y(0) {}
	QVPoint(T px, T py) : x(px), y(py) {}

	// Converts from a point of another coordinate type member by member.
	template <typename U>
	explicit QVPoint(const QVPoint<U>& other)
		: x(static_cast<T>(other.x)), y(static_cast<T>(other.y)) {}

	// Conversions with the platform's point copy the members (a point over
	// integers truncates toward zero).
	explicit QVPoint(const BPoint& other)
		: x(static_cast<T>(other.x)), y(static_cast<T>(other.y)) {}
	operator BPoint() const
		{ return BPoint(static_cast<float>(x), static_cast<float>(y)); }

	void Set(T px, T py) { x = px; y = py; }

	QVPoint operator+(const QVPoint& other) const
		{ return QVPoint(x + other.x, y + other.y); }
	QVPoint operator-(const QVPoint& other) const
		{ return QVPoint(x - other.x, y - other.y); }
	QVPoint& operator+=(const QVPoint& other)
		{ x += other.x; y += other.y; return *this; }
	QVPoint& operator-=(const QVPoint& other)
		{ x -= other.x; y -= other.y; return *this; }

	bool operator==(const QVPoint& other) const
		{ return x == other.x && y == other.y; }
	bool operator!=(const QVPoint& other) const
		{ return !(*this == other); }
};

#endif
