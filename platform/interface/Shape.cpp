// BShape and BShapeIterator.
#include "Shape.h"

#include <algorithm>

#include "Errors.h"

// A shape is two lists: the operations in order, and the points they use. A move or a line owns
// one point, a curve three and a close none. Nothing else links the lists, so each operation must
// be added together with exactly its points.
BShape::BShape() {}

BShape::BShape(const BShape& other) : fOps(other.fOps), fPoints(other.fPoints) {}

BShape& BShape::operator=(const BShape& other) {
  fOps = other.fOps;
  fPoints = other.fPoints;
  return *this;
}

BShape::~BShape() {}

void BShape::Clear() {
  fOps.clear();
  fPoints.clear();
}

status_t BShape::MoveTo(BPoint point) {
  fOps.push_back(kMove);
  fPoints.push_back(point);
  return B_OK;
}

status_t BShape::LineTo(BPoint point) {
  fOps.push_back(kLine);
  fPoints.push_back(point);
  return B_OK;
}

status_t BShape::BezierTo(BPoint controlPoints[3]) {
  if (controlPoints == nullptr) return B_BAD_VALUE;
  return BezierTo(controlPoints[0], controlPoints[1], controlPoints[2]);
}

// Controls first, end point last: Iterate hands the points on in this order.
status_t BShape::BezierTo(const BPoint& control1, const BPoint& control2,
                          const BPoint& endPoint) {
  fOps.push_back(kBezier);
  fPoints.push_back(control1);
  fPoints.push_back(control2);
  fPoints.push_back(endPoint);
  return B_OK;
}

// Adds no point, so Iterate must not advance its point index for it.
status_t BShape::Close() {
  fOps.push_back(kClose);
  return B_OK;
}

// Control points count, so the result can be larger than the drawn curve but not smaller. Without
// points it is a default BRect.
BRect BShape::Bounds() const {
  if (fPoints.empty()) return BRect();
  BRect bounds(fPoints[0].x, fPoints[0].y, fPoints[0].x, fPoints[0].y);
  for (const BPoint& p : fPoints) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return bounds;
}

BShapeIterator::BShapeIterator() {}

BShapeIterator::~BShapeIterator() {}

status_t BShapeIterator::IterateMoveTo(BPoint*) { return B_OK; }

status_t BShapeIterator::IterateLineTo(int32, BPoint*) { return B_OK; }

status_t BShapeIterator::IterateBezierTo(int32, BPoint*) { return B_OK; }

status_t BShapeIterator::IterateClose() { return B_OK; }

// Counts operations with i and points with at. Move, line, line, curve, close gives a move at
// point 0, one call for two lines from point 1, one for a curve from point 3, then the close. The
// first result other than B_OK ends the walk and is returned.
status_t BShapeIterator::Iterate(BShape* shape) {
  if (shape == nullptr) return B_BAD_VALUE;
  // A copy of the points, so that callbacks may not change the shape's.
  std::vector<BPoint> points = shape->fPoints;
  size_t at = 0;
  size_t i = 0;
  const std::vector<BShape::Op>& ops = shape->fOps;
  while (i < ops.size()) {
    BShape::Op op = ops[i];
    size_t run = 1;
    if (op == BShape::kLine || op == BShape::kBezier)
      while (i + run < ops.size() && ops[i + run] == op) run++;
    status_t result = B_OK;
    switch (op) {
      case BShape::kMove:
        result = IterateMoveTo(&points[at]);
        at += 1;
        break;
      case BShape::kLine:
        result = IterateLineTo(static_cast<int32>(run), &points[at]);
        at += run;
        break;
      case BShape::kBezier:
        result = IterateBezierTo(static_cast<int32>(run), &points[at]);
        at += 3 * run;
        break;
      case BShape::kClose:
        result = IterateClose();
        break;
    }
    if (result != B_OK) return result;
    i += run;
  }
  return B_OK;
}
