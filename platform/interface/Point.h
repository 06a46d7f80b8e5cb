// A point of the interface kit: two float coordinates, as views, messages and
// drops exchange them.
#ifndef PLATFORM_POINT_H
#define PLATFORM_POINT_H

#include "SupportDefs.h"

// Holds a coordinate pair and does plain per-axis float arithmetic on it; nothing is rounded,
// clamped or checked, so a NaN or infinity passes straight through into the results.
class BPoint {
public:
  float x;
  float y;

  BPoint() : x(0.0f), y(0.0f) {}
  BPoint(float px, float py) : x(px), y(py) {}

  void Set(float px, float py) { x = px; y = py; }

  BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
  BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
  BPoint operator-() const { return BPoint(-x, -y); }
  BPoint& operator+=(const BPoint& other) { x += other.x; y += other.y; return *this; }
  BPoint& operator-=(const BPoint& other) { x -= other.x; y -= other.y; return *this; }
  // Exact comparison without tolerance: 0.0 equals -0.0, and a point holding a NaN differs even
  // from itself.
  bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const BPoint& other) const { return !(*this == other); }
};

#endif
