// BShape: a path of contours made of straight lines and cubic Bézier curves,
// and BShapeIterator, which walks a shape and is called back for each move,
// run of lines, run of curves and close.
#ifndef PLATFORM_SHAPE_H
#define PLATFORM_SHAPE_H

#include <vector>

#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

class BShape {
public:
  BShape();
  BShape(const BShape& other);
  BShape& operator=(const BShape& other);
  virtual ~BShape();

  void Clear();
  // A new contour starting at the point.
  status_t MoveTo(BPoint point);
  status_t LineTo(BPoint point);
  // A cubic curve from the current point through two controls to an end.
  status_t BezierTo(BPoint controlPoints[3]);
  status_t BezierTo(const BPoint& control1, const BPoint& control2, const BPoint& endPoint);
  // Ends the current contour.
  status_t Close();
  // The smallest rectangle holding every point (controls included).
  BRect Bounds() const;

private:
  friend class BShapeIterator;
  enum Op { kMove, kLine, kBezier, kClose };
  std::vector<Op> fOps;
  std::vector<BPoint> fPoints;
};

class BShapeIterator {
public:
  BShapeIterator();
  virtual ~BShapeIterator();

  // Each callback gets the points of its run; a run of lines gives `count`
  // points, a run of curves 3 × `count` points (two controls and an end
  // point per curve).
  virtual status_t IterateMoveTo(BPoint* point);
  virtual status_t IterateLineTo(int32 lineCount, BPoint* linePoints);
  virtual status_t IterateBezierTo(int32 bezierCount, BPoint* bezierPoints);
  virtual status_t IterateClose();

  // Walks the shape, calling back in order; consecutive lines and
  // consecutive curves come in one call each.
  status_t Iterate(BShape* shape);
};

#endif
