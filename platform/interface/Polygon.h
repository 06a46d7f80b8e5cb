// BPolygon: an ordered list of points that views stroke (closed or open) and
// fill.
#ifndef PLATFORM_POLYGON_H
#define PLATFORM_POLYGON_H

#include <vector>

#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

class BView;

class BPolygon {
public:
  BPolygon();
  BPolygon(const BPoint* points, int32 count);
  BPolygon(const BPolygon& other);
  ~BPolygon();
  BPolygon& operator=(const BPolygon& other);

  // Appends `count` points; a null list or a count below 1 adds nothing.
  void AddPoints(const BPoint* points, int32 count);
  int32 CountPoints() const;
  // The smallest rectangle around every point; invalid without points.
  BRect Frame() const;
  // Maps every point from `source` to `destination`, scaling each axis.
  void MapTo(BRect source, BRect destination);

private:
  friend class BView;
  std::vector<BPoint> fPoints;
};

#endif
