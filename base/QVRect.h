// A rectangle over a coordinate type. Right and bottom are the last
// coordinates inside it, so (0, 0, 9, 9) covers 10 x 10 pixels. The default
// rectangle (1, 1, -1, -1) is empty, and its left + right and top + bottom
// both sum to 0, which sizing code relies on.
#ifndef QV_RECT_H
#define QV_RECT_H

#include <cstdio>

#include "QVPoint.h"
#include "Rect.h"

template <typename T>
class QVRect {
public:
	T left;
	T top;
	T right;
	T bottom;

	QVRect() : left(1), top(1), right(-1), bottom(-1) {}
	QVRect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}
	QVRect(const QVPoint<T>& leftTop, const QVPoint<T>& rightBottom)
		: left(leftTop.x), top(leftTop.y),
		  right(rightBottom.x), bottom(rightBottom.y) {}

	// Converts from a rectangle of another coordinate type member by member.
	template <typename U>
	explicit QVRect(const QVRect<U>& other)
		: left(static_cast<T>(other.left)), top(static_cast<T>(other.top)),
		  right(static_cast<T>(other.right)),
		  bottom(static_cast<T>(other.bottom)) {}

	// Conversions with the platform's rectangle copy the four members (a
	// rectangle over integers truncates each toward zero); both keep right
	// and bottom inside.
	explicit QVRect(const BRect& other)
		: left(static_cast<T>(other.left)), top(static_cast<T>(other.top)),
		  right(static_cast<T>(other.right)),
		  bottom(static_cast<T>(other.bottom)) {}
	operator BRect() const
	{
		return BRect(static_cast<float>(left), static_cast<float>(top),
			static_cast<float>(right), static_cast<float>(bottom));
	}

	void Set(T l, T t, T r, T b)
		{ left = l; top = t; right = r; bottom = b; }

	// Valid when it covers at least one coordinate on both axes.
	bool IsValid() const { return left <= right && top <= bottom; }

	// Distances between the edges.
	T Width() const { return right - left; }
	T Height() const { return bottom - top; }
	// Numbers of pixel columns and rows.
	T PixelWidth() const { return right - left + 1; }
	T PixelHeight() const { return bottom - top + 1; }

	QVPoint<T> LeftTop() const { return QVPoint<T>(left, top); }
	QVPoint<T> RightTop() const { return QVPoint<T>(right, top); }
	QVPoint<T> LeftBottom() const { return QVPoint<T>(left, bottom); }
	QVPoint<T> RightBottom() const { return QVPoint<T>(right, bottom); }

	bool Contains(const QVPoint<T>& p) const
		{ return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
	bool Contains(const QVRect& r) const
		{ return r.left >= left && r.right <= right
			&& r.top >= top && r.bottom <= bottom; }
	bool Intersects(const QVRect& r) const
		{ return IsValid() && r.IsValid()
			&& r.left <= right && r.right >= left
			&& r.top <= bottom && r.bottom >= top; }

	void OffsetBy(T dx, T dy)
		{ left += dx; right += dx; top += dy; bottom += dy; }
	void OffsetBy(const QVPoint<T>& d) { OffsetBy(d.x, d.y); }
	void OffsetTo(T x, T y) { OffsetBy(x - left, y - top); }
	void InsetBy(T dx, T dy)
		{ left += dx; right -= dx; top += dy; bottom -= dy; }

	// Union: the smallest of left and top, the greatest of right and bottom.
	QVRect operator|(const QVRect& r) const
	{
		return QVRect(left < r.left ? left : r.left,
			top < r.top ? top : r.top,
			right > r.right ? right : r.right,
			bottom > r.bottom ? bottom : r.bottom);
	}
	// Intersection: invalid when the two do not meet.
	QVRect operator&(const QVRect& r) const
	{
		return QVRect(left > r.left ? left : r.left,
			top > r.top ? top : r.top,
			right < r.right ? right : r.right,
			bottom < r.bottom ? bottom : r.bottom);
	}

	bool operator==(const QVRect& r) const
		{ return left == r.left && top == r.top
			&& right == r.right && bottom == r.bottom; }
	bool operator!=(const QVRect& r) const { return !(*this == r); }

	// Diagnostic print to standard output, with an optional label.
	void PrintToStream(const char* label = nullptr) const
	{
		if (!IsValid())
			std::printf("Invalid ");
		const double l = static_cast<double>(left);
		const double t = static_cast<double>(top);
		const double r = static_cast<double>(right);
		const double b = static_cast<double>(bottom);
		const double w = r - l + 1;
		const double h = b - t + 1;
		if (label != nullptr) {
			std::printf("QVRect  %s l:%.2f | t:%.2f | r:%.2f | b:%.2f"
				" | w:%.2f | h:%.2f\n", label, l, t, r, b, w, h);
		} else {
			std::printf("QVRect  l:%.2f | t:%.2f | r:%.2f | b:%.2f"
				" | w:%.2f | h:%.2f\n", l, t, r, b, w, h);
		}
	}
};

#endif
