// A rectangle of the interface kit: float edges, right and bottom inclusive,
// so (0, 0, 9, 9) covers 10 x 10 pixels and its Width() is 9.
#ifndef PLATFORM_RECT_H
#define PLATFORM_RECT_H

#include "Point.h"
#include "SupportDefs.h"

// Holds four float edges and does simple arithmetic on them, with no allocation and no hidden
// state. The mutating calls InsetBy, OffsetBy and OffsetTo return the rectangle itself so they can
// be chained, and each has a Copy twin that works on a local copy. Nothing stops a caller from
// building or shrinking to an invalid rectangle, so code that needs a real area asks IsValid
// first.
class BRect {
public:
  float left;
  float top;
  float right;
  float bottom;

  // The default rectangle is invalid: (0, 0, -1, -1).
  BRect() : left(0.0f), top(0.0f), right(-1.0f), bottom(-1.0f) {}
  BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  BRect(BPoint leftTop, BPoint rightBottom)
      : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

  void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  // The cast drops the fraction, so edges 0 and 9.7 give 9. Like Width(), this is one less than
  // the number of pixels covered.
  int32 IntegerWidth() const { return static_cast<int32>(right - left); }
  int32 IntegerHeight() const { return static_cast<int32>(bottom - top); }
  // Equal edges are valid because edges are inclusive: left 4 and right 4 is one pixel column with
  // a Width() of 0.
  bool IsValid() const { return left <= right && top <= bottom; }

  BPoint LeftTop() const { return BPoint(left, top); }
  BPoint RightBottom() const { return BPoint(right, bottom); }
  BPoint RightTop() const { return BPoint(right, top); }
  BPoint LeftBottom() const { return BPoint(left, bottom); }

  void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
  void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }

  // Moves every edge inwards by (dx, dy); negative values grow the rectangle.
  BRect& InsetBy(float dx, float dy) {
    // Insetting (0, 0, 9, 9) by (2, 2) gives (2, 2, 7, 7); by (5, 5) it gives (5, 5, 4, 4), which
    // is no longer valid.
    left += dx; top += dy; right -= dx; bottom -= dy;
    return *this;
  }
  BRect& InsetBy(BPoint p) { return InsetBy(p.x, p.y); }
  BRect InsetByCopy(float dx, float dy) const { BRect r(*this); return r.InsetBy(dx, dy); }

  BRect& OffsetBy(float dx, float dy) {
    left += dx; top += dy; right += dx; bottom += dy;
    return *this;
  }
  BRect& OffsetBy(BPoint p) { return OffsetBy(p.x, p.y); }
  BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); return r.OffsetBy(dx, dy); }

  BRect& OffsetTo(float x, float y) {
    // Right and bottom must be moved first, while left and top still hold the old corner. Moving
    // (2, 3, 11, 12) to (10, 10) adds 8 and 7, giving (10, 10, 19, 19).
    right += x - left; bottom += y - top; left = x; top = y;
    return *this;
  }
  BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
  BRect OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }

  bool Contains(BRect r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  // Rectangles that share only an edge count as meeting, since edges are inclusive: right 9 meets
  // left 9.
  bool Intersects(BRect r) const {
    if (!IsValid() || !r.IsValid()) return false;
    return !(r.left > right || r.right < left || r.top > bottom || r.bottom < top);
  }

  // The overlap (invalid when there is none) and the union of two rectangles.
  BRect operator&(BRect r) const {
    // Takes the inner edge on each side. For columns 0 to 9 and 20 to 29 this gives left 20 and
    // right 9, which IsValid rejects.
    return BRect(left > r.left ? left : r.left, top > r.top ? top : r.top,
                 right < r.right ? right : r.right, bottom < r.bottom ? bottom : r.bottom);
  }
  // Takes the outer edge on each side, so a gap between the two is covered as well: columns 0 to 9
  // and 20 to 29 give 0 to 29.
  BRect operator|(BRect r) const {
    return BRect(left < r.left ? left : r.left, top < r.top ? top : r.top,
                 right > r.right ? right : r.right, bottom > r.bottom ? bottom : r.bottom);
  }

  bool Contains(BPoint p) const {  // edges included
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }

  bool operator==(const BRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const BRect& o) const { return !(*this == o); }
};

#endif
