// BRegion: a set of pixels described as rectangles. The rectangles are kept
// with integer, inclusive edges in horizontal bands sorted from top to bottom,
// each band's rectangles sorted from left to right and never overlapping, so
// that two regions covering the same pixels hold the same rectangles.
#ifndef PLATFORM_REGION_H
#define PLATFORM_REGION_H

#include <vector>

#include "Rect.h"
#include "SupportDefs.h"

// A rectangle of whole pixels, edges included.
struct clipping_rect {
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
};

class BRegion {
public:
  BRegion();
  BRegion(const BRegion& other);
  explicit BRegion(BRect rect);
  ~BRegion();

  BRegion& operator=(const BRegion& other);
  bool operator==(const BRegion& other) const;
  bool operator!=(const BRegion& other) const { return !(*this == other); }

  // Float rectangles cover the pixels their floored edges name; an invalid
  // rectangle gives an empty region.
  void Set(BRect rect);
  void Set(clipping_rect rect);
  void MakeEmpty();

  // The smallest rectangle around every pixel; invalid when empty.
  BRect Frame() const;
  clipping_rect FrameInt() const;

  bool Contains(BPoint point) const;
  bool Contains(int32 x, int32 y) const;
  bool Intersects(BRect rect) const;
  bool Intersects(clipping_rect rect) const;

  int32 CountRects() const;
  BRect RectAt(int32 index) const;
  clipping_rect RectAtInt(int32 index) const;

  void Include(BRect rect);
  void Include(clipping_rect rect);
  void Include(const BRegion* region);
  void Exclude(BRect rect);
  void Exclude(clipping_rect rect);
  void Exclude(const BRegion* region);
  void IntersectWith(const BRegion* region);
  void IntersectWith(BRect rect);

  void OffsetBy(int32 dx, int32 dy);
  void OffsetBy(BPoint delta);

private:
  enum class Op { kUnion, kIntersect, kSubtract };
  void Combine(const std::vector<clipping_rect>& other, Op op);

  std::vector<clipping_rect> fRects;
};

#endif
