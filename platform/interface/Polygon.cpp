// BPolygon: point storage and the frame around the points.
#include "Polygon.h"

#include <algorithm>

// Keeps points in insertion order in one vector, which MapTo rewrites in place and Frame scans
// afresh on each call, so no cached frame can go stale.
BPolygon::BPolygon() = default;
BPolygon::BPolygon(const BPoint* points, int32 count) { AddPoints(points, count); }
BPolygon::BPolygon(const BPolygon& other) = default;
BPolygon::~BPolygon() = default;
BPolygon& BPolygon::operator=(const BPolygon& other) = default;

void BPolygon::AddPoints(const BPoint* points, int32 count) {
  if (points == nullptr || count < 1) return;
  fPoints.insert(fPoints.end(), points, points + count);
}

int32 BPolygon::CountPoints() const { return static_cast<int32>(fPoints.size()); }

BRect BPolygon::Frame() const {
  if (fPoints.empty()) return BRect();
  // Seeded from a real point: starting at zero would stretch the frame to the origin.
  BRect frame(fPoints[0], fPoints[0]);
  for (const BPoint& p : fPoints) {
    frame.left = std::min(frame.left, p.x);
    frame.top = std::min(frame.top, p.y);
    frame.right = std::max(frame.right, p.x);
    frame.bottom = std::max(frame.bottom, p.y);
  }
  return frame;
}

void BPolygon::MapTo(BRect source, BRect destination) {
  float sw = source.Width(), sh = source.Height();
  for (BPoint& p : fPoints) {
    // A source without width puts every point on the destination's left edge instead of dividing
    // by zero. Otherwise x = 15 in 10 to 20 gives 0.5, which lands at 50 in 0 to 100.
    float fx = sw != 0.0f ? (p.x - source.left) / sw : 0.0f;
    float fy = sh != 0.0f ? (p.y - source.top) / sh : 0.0f;
    p.x = destination.left + fx * destination.Width();
    p.y = destination.top + fy * destination.Height();
  }
}
