// BRegion: set operations done band by band. Both operands are cut at every
// top and bottom edge either has; within each horizontal slice the two lists
// of spans are combined, and equal neighbouring slices are merged again.
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Float rectangles come in through ToClip, which turns them into whole pixel edges, and go out
// through ToRect. Include, Exclude and IntersectWith settle null, self and invalid arguments first
// and leave the real work to Combine, which reads both operands row by row with SpansAt, joins the
// spans with one of three helpers and rebuilds fRects. The queries then walk fRects and rely on
// its top to bottom order to stop early. Spans use 64-bit inclusive edges so that adding or
// subtracting 1 at the ends of the int32 range does not overflow.
struct Span {
  int64 left;
  int64 right;
};

// Returns false for an invalid or non-finite rectangle and leaves out untouched, so callers must
// test the result before using it.
bool ToClip(BRect rect, clipping_rect* out) {
  if (!rect.IsValid() || !std::isfinite(rect.left) || !std::isfinite(rect.top) ||
      !std::isfinite(rect.right) || !std::isfinite(rect.bottom))
    return false;
  auto clamp = [](float v) {
    // Flooring sends -0.5 to -1 where a plain cast would give 0. The clamp has to come before the
    // cast, because converting an out-of-range value to int32 is undefined.
    double f = std::floor(static_cast<double>(v));
    f = std::max<double>(f, std::numeric_limits<int32>::min());
    f = std::min<double>(f, std::numeric_limits<int32>::max());
    return static_cast<int32>(f);
  };
  *out = clipping_rect{clamp(rect.left), clamp(rect.top), clamp(rect.right), clamp(rect.bottom)};
  return out->left <= out->right && out->top <= out->bottom;
}

// A float holds whole numbers exactly only up to 2^24, so edges beyond that may be rounded.
// FrameInt and RectAtInt give the exact edges.
BRect ToRect(const clipping_rect& r) {
  return BRect(static_cast<float>(r.left), static_cast<float>(r.top),
               static_cast<float>(r.right), static_cast<float>(r.bottom));
}

// The spans of the band of `rects` that covers row y; `cursor` walks forward
// through the sorted list as y grows.
void SpansAt(const std::vector<clipping_rect>& rects, size_t* cursor, int64 y,
             std::vector<Span>* spans) {
  // The cursor only moves forward, so successive calls on one list must pass rows that do not
  // decrease, and each list needs its own cursor.
  spans->clear();
  while (*cursor < rects.size() && rects[*cursor].bottom < y) (*cursor)++;
  // The scan can end at the first rectangle that starts below y because the list is sorted by top.
  // The spans come out sorted from left to right, as the helpers below expect.
  for (size_t i = *cursor; i < rects.size() && rects[i].top <= y; i++)
    if (rects[i].bottom >= y) spans->push_back(Span{rects[i].left, rects[i].right});
}

// Expects out to be empty, since it merges into the last span found there. Sorting by left edge
// means that each span can only touch or overlap the one before it.
void UnionSpans(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>* out) {
  std::vector<Span> all(a);
  all.insert(all.end(), b.begin(), b.end());
  std::sort(all.begin(), all.end(), [](const Span& x, const Span& y) { return x.left < y.left; });
  for (const Span& s : all) {
    // The + 1 joins spans that merely touch: 0 to 4 and 5 to 9 become 0 to 9, while 0 to 4 and 6
    // to 9 stay apart. Without it equal pixel sets could end up with different rectangles.
    if (!out->empty() && s.left <= out->back().right + 1)
      out->back().right = std::max(out->back().right, s.right);
    else
      out->push_back(s);
  }
}

// Walks both sorted lists together. For a = {0 to 9} and b = {2 to 3, 8 to 12} it yields 2 to 3
// and 8 to 9.
void IntersectSpans(const std::vector<Span>& a, const std::vector<Span>& b,
                    std::vector<Span>* out) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    int64 l = std::max(a[i].left, b[j].left);
    int64 r = std::min(a[i].right, b[j].right);
    if (l <= r) out->push_back(Span{l, r});
    // Drops the span that ends first, as it cannot meet anything further along the other list.
    if (a[i].right < b[j].right)
      i++;
    else
      j++;
  }
}

// Cuts the spans of b out of each span of a: 0 to 9 minus 3 to 5 leaves 0 to 2 and 6 to 9.
void SubtractSpans(const std::vector<Span>& a, const std::vector<Span>& b,
                   std::vector<Span>* out) {
  size_t j = 0;
  for (Span s : a) {
    while (j < b.size() && b[j].right < s.left) j++;
    // A second index is used because one span of b may reach into the next span of a; j must stay
    // on it for that next round.
    size_t k = j;
    int64 left = s.left;
    while (k < b.size() && b[k].left <= s.right) {
      if (b[k].left > left) out->push_back(Span{left, b[k].left - 1});
      // The part of s before left is settled. The max keeps left from moving back when the cut
      // began before s.
      left = std::max(left, b[k].right + 1);
      k++;
    }
    if (left <= s.right) out->push_back(Span{left, s.right});
  }
}

bool SameSpans(const std::vector<Span>& a, const std::vector<Span>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
  return true;
}

}  // namespace

BRegion::BRegion() = default;
BRegion::BRegion(const BRegion& other) = default;
BRegion::BRegion(BRect rect) { Set(rect); }
BRegion::~BRegion() = default;
BRegion& BRegion::operator=(const BRegion& other) = default;

// Comparing the lists in order is enough because both regions keep the same canonical band form.
bool BRegion::operator==(const BRegion& other) const {
  if (fRects.size() != other.fRects.size()) return false;
  for (size_t i = 0; i < fRects.size(); i++) {
    const clipping_rect& a = fRects[i];
    const clipping_rect& b = other.fRects[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
      return false;
  }
  return true;
}

void BRegion::Set(BRect rect) {
  fRects.clear();
  clipping_rect r;
  if (ToClip(rect, &r)) fRects.push_back(r);
}

void BRegion::Set(clipping_rect rect) {
  fRects.clear();
  if (rect.left <= rect.right && rect.top <= rect.bottom) fRects.push_back(rect);
}

void BRegion::MakeEmpty() { fRects.clear(); }

clipping_rect BRegion::FrameInt() const {
  if (fRects.empty()) return clipping_rect{0, 0, -1, -1};
  clipping_rect f = fRects.front();
  for (const clipping_rect& r : fRects) {
    f.left = std::min(f.left, r.left);
    f.right = std::max(f.right, r.right);
    f.top = std::min(f.top, r.top);
    f.bottom = std::max(f.bottom, r.bottom);
  }
  return f;
}

BRect BRegion::Frame() const {
  if (fRects.empty()) return BRect();
  return ToRect(FrameInt());
}

// Floors the point just as ToClip floors edges, so (9.9, 0) lies in a region whose last column is
// 9. The range test protects the casts below.
bool BRegion::Contains(BPoint point) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  double x = std::floor(static_cast<double>(point.x));
  double y = std::floor(static_cast<double>(point.y));
  if (x < std::numeric_limits<int32>::min() || x > std::numeric_limits<int32>::max() ||
      y < std::numeric_limits<int32>::min() || y > std::numeric_limits<int32>::max())
    return false;
  return Contains(static_cast<int32>(x), static_cast<int32>(y));
}

bool BRegion::Contains(int32 x, int32 y) const {
  for (const clipping_rect& r : fRects) {
    // Tops are sorted, so nothing from here on can cover row y.
    if (r.top > y) break;
    if (y <= r.bottom && x >= r.left && x <= r.right) return true;
  }
  return false;
}

bool BRegion::Intersects(BRect rect) const {
  clipping_rect r;
  return ToClip(rect, &r) && Intersects(r);
}

bool BRegion::Intersects(clipping_rect c) const {
  for (const clipping_rect& r : fRects) {
    if (r.top > c.bottom) break;
    if (r.bottom >= c.top && r.left <= c.right && r.right >= c.left) return true;
  }
  return false;
}

int32 BRegion::CountRects() const { return static_cast<int32>(fRects.size()); }

BRect BRegion::RectAt(int32 index) const {
  if (index < 0 || index >= CountRects()) return BRect();
  return ToRect(fRects[index]);
}

clipping_rect BRegion::RectAtInt(int32 index) const {
  if (index < 0 || index >= CountRects()) return clipping_rect{0, 0, -1, -1};
  return fRects[index];
}

void BRegion::Include(BRect rect) {
  clipping_rect r;
  if (ToClip(rect, &r)) Include(r);
}

void BRegion::Include(clipping_rect rect) {
  if (rect.left > rect.right || rect.top > rect.bottom) return;
  Combine(std::vector<clipping_rect>{rect}, Op::kUnion);
}

// Including null or the region itself changes nothing.
void BRegion::Include(const BRegion* region) {
  if (region != nullptr && region != this) Combine(region->fRects, Op::kUnion);
}

void BRegion::Exclude(BRect rect) {
  clipping_rect r;
  if (ToClip(rect, &r)) Exclude(r);
}

void BRegion::Exclude(clipping_rect rect) {
  if (rect.left > rect.right || rect.top > rect.bottom) return;
  Combine(std::vector<clipping_rect>{rect}, Op::kSubtract);
}

void BRegion::Exclude(const BRegion* region) {
  if (region == nullptr) return;
  if (region == this) {
    MakeEmpty();
    return;
  }
  Combine(region->fRects, Op::kSubtract);
}

// Null counts as an empty region, so the result is empty, as it is for an invalid rectangle in the
// overload below. Include and Exclude leave the region as it was in those cases.
void BRegion::IntersectWith(const BRegion* region) {
  if (region == nullptr) {
    MakeEmpty();
    return;
  }
  if (region != this) Combine(region->fRects, Op::kIntersect);
}

void BRegion::IntersectWith(BRect rect) {
  clipping_rect r;
  if (!ToClip(rect, &r)) {
    MakeEmpty();
    return;
  }
  Combine(std::vector<clipping_rect>{r}, Op::kIntersect);
}

void BRegion::OffsetBy(int32 dx, int32 dy) {
  // Edges stop at the ends of the integer range instead of wrapping round.
  auto move = [](int32 v, int32 d) {
    // The sum is made in 64 bits so that it cannot overflow before it is clamped.
    int64 moved = static_cast<int64>(v) + d;
    moved = std::max<int64>(moved, std::numeric_limits<int32>::min());
    return static_cast<int32>(std::min<int64>(moved, std::numeric_limits<int32>::max()));
  };
  for (clipping_rect& r : fRects) {
    r.left = move(r.left, dx);
    r.right = move(r.right, dx);
    r.top = move(r.top, dy);
    r.bottom = move(r.bottom, dy);
  }
}

void BRegion::OffsetBy(BPoint delta) {
  // Floors rather than truncates, so a delta of -0.5 moves by -1.
  OffsetBy(static_cast<int32>(std::floor(delta.x)), static_cast<int32>(std::floor(delta.y)));
}

// Rows 0 to 9 and 5 to 14 give the edges 0, 5, 10 and 15, hence the slices 0 to 4, 5 to 9 and 10
// to 14. A union over the same columns merges these back into one rectangle, 0 to 14.
void BRegion::Combine(const std::vector<clipping_rect>& other, Op op) {
  // Every row where either operand starts or stops a band.
  std::vector<int64> edges;
  edges.reserve(2 * (fRects.size() + other.size()));
  for (const clipping_rect& r : fRects) {
    edges.push_back(r.top);
    // The edge is the first row after the band, widened before the addition because bottom may be
    // the largest int32.
    edges.push_back(static_cast<int64>(r.bottom) + 1);
  }
  for (const clipping_rect& r : other) {
    edges.push_back(r.top);
    edges.push_back(static_cast<int64>(r.bottom) + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<clipping_rect> result;
  std::vector<Span> a, b, spans, previous;
  int64 previousBottom = 0;
  size_t bandStart = 0;  // first rectangle of the last band in `result`
  size_t cursorA = 0, cursorB = 0;
  for (size_t i = 0; i + 1 < edges.size(); i++) {
    int64 y0 = edges[i];
    int64 y1 = edges[i + 1] - 1;
    // No band starts or ends inside a slice, so its first row stands for all of its rows.
    SpansAt(fRects, &cursorA, y0, &a);
    SpansAt(other, &cursorB, y0, &b);
    spans.clear();
    switch (op) {
      case Op::kUnion: UnionSpans(a, b, &spans); break;
      case Op::kIntersect: IntersectSpans(a, b, &spans); break;
      case Op::kSubtract: SubtractSpans(a, b, &spans); break;
    }
    // previousBottom is left alone here, so the next filled slice sees the gap and starts a new
    // band.
    if (spans.empty()) continue;
    // Merging needs both adjacent rows and identical spans. The empty check matters because
    // previousBottom starts at 0 without any band behind it.
    if (!result.empty() && previousBottom + 1 == y0 && SameSpans(spans, previous)) {
      for (size_t k = bandStart; k < result.size(); k++) result[k].bottom = static_cast<int32>(y1);
    } else {
      bandStart = result.size();
      for (const Span& s : spans)
        result.push_back(clipping_rect{static_cast<int32>(s.left), static_cast<int32>(y0),
                                       static_cast<int32>(s.right), static_cast<int32>(y1)});
      previous = spans;
    }
    previousBottom = y1;
  }
  // Replaced only at the end, because fRects is read as the first operand throughout the loop.
  fRects.swap(result);
}
