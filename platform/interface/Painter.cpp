// The drawing engine. Everything ends in BlendSpan: a run of pixels of one
// row with their coverage, each taking the pattern's high or low colour and
// combined with what is there by the drawing mode. Shapes come from Cairo as
// A8 masks drawn without anti-aliasing, so a pixel is either in or out, and
// every pixel of a shape is touched once (which keeps B_OP_INVERT exact).
#include "Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "DrawingTarget.h"
#include "Font.h"
#include "FontEngine.h"
#include "SystemPalette.h"

namespace interface_private {

namespace {

inline uint8 Mix(uint32 from, uint32 to, uint32 cover) {
  return static_cast<uint8>((from * (255 - cover) + to * cover + 127) / 255);
}

inline uint32 Luminance(uint32 r, uint32 g, uint32 b) { return r * 308 + g * 600 + b * 116; }

inline uint32 PackColor(rgb_color c) {
  return static_cast<uint32>(c.blue) | (static_cast<uint32>(c.green) << 8) |
         (static_cast<uint32>(c.red) << 16) | (static_cast<uint32>(c.alpha) << 24);
}

const uint32 kTransparentMagic = PackColor(B_TRANSPARENT_32_BIT);

bool Intersect(clipping_rect a, clipping_rect b, clipping_rect* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left <= out->right && out->top <= out->bottom;
}

bool IsSolid(const pattern& p, uint8 value) {
  for (uint8 row : p.data)
    if (row != value) return false;
  return true;
}

// A source pixel of a bitmap; false when the colour space is not one the
// engine reads.
inline bool ReadSource(const uint8* row, int32 x, color_space space, rgb_color* color) {
  switch (space) {
    case B_RGB32:
    case B_RGBA32: {
      const uint8* p = row + x * 4;
      *color = rgb_color{p[2], p[1], p[0], p[3]};
      return true;
    }
    case B_CMAP8:
      *color = SystemPalette::ColorForIndex(row[x]);
      if (row[x] == B_TRANSPARENT_8_BIT) *color = B_TRANSPARENT_32_BIT;
      return true;
    default: return false;
  }
}

// Lines longer than this are first cut to the area they can reach, so that
// absurd end points cost no time; shorter ones are walked whole, which keeps
// their pixels exactly where the whole line puts them.
const int64 kLongLine = 1 << 18;

// Cuts the segment to `area` grown by two pixels (Liang-Barsky); false when
// nothing of it is left.
bool ClipLine(clipping_rect area, int64* x0, int64* y0, int64* x1, int64* y1) {
  double ax = static_cast<double>(*x0), ay = static_cast<double>(*y0);
  double dx = static_cast<double>(*x1 - *x0), dy = static_cast<double>(*y1 - *y0);
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - (area.left - 2.0), (area.right + 2.0) - ax, ay - (area.top - 2.0),
                       (area.bottom + 2.0) - ay};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  *x0 = std::llround(ax + t0 * dx);
  *y0 = std::llround(ay + t0 * dy);
  *x1 = std::llround(ax + t1 * dx);
  *y1 = std::llround(ay + t1 * dy);
  return true;
}

// Whole-pixel edges stay within this range once scaled.
const int64 kEdgeLimit = int64(1) << 30;

inline int32 ScaledEdge(int64 edge) {
  return static_cast<int32>(std::max(-kEdgeLimit, std::min(kEdgeLimit, edge)));
}

}  // namespace

clipping_rect ScaleRect(clipping_rect rect, int32 scale) {
  if (scale == 1) return rect;
  return clipping_rect{ScaledEdge(int64(rect.left) * scale), ScaledEdge(int64(rect.top) * scale),
                       ScaledEdge((int64(rect.right) + 1) * scale - 1),
                       ScaledEdge((int64(rect.bottom) + 1) * scale - 1)};
}

BRegion ScaleRegion(const BRegion& region, int32 scale) {
  if (scale == 1) return region;
  BRegion scaled;
  for (int32 i = 0; i < region.CountRects(); i++) scaled.Include(ScaleRect(region.RectAtInt(i), scale));
  return scaled;
}

Painter::Painter(uint8* bits, int32 width, int32 height, int32 bytesPerRow, const BRegion* clip,
                 int32 scale)
    : fBits(bits),
      fWidth(width * std::max<int32>(scale, 1)),
      fHeight(height * std::max<int32>(scale, 1)),
      fBytesPerRow(bytesPerRow),
      fScale(std::max<int32>(scale, 1)) {
  fClip.Set(clipping_rect{0, 0, fWidth - 1, fHeight - 1});
  if (bits == nullptr) fClip.MakeEmpty();
  if (clip != nullptr) {
    if (fScale == 1) {
      fClip.IntersectWith(clip);
    } else {
      BRegion scaled = ScaleRegion(*clip, fScale);
      fClip.IntersectWith(&scaled);
    }
  }
}

clipping_rect Painter::ToDevice(clipping_rect rect) const { return ScaleRect(rect, fScale); }

clipping_rect Painter::LogicalClipFrame() const {
  clipping_rect frame = fClip.FrameInt();
  if (fScale == 1) return frame;
  // Device edges are never negative: the clip lies within the buffer.
  return clipping_rect{frame.left / fScale, frame.top / fScale, frame.right / fScale,
                       frame.bottom / fScale};
}

template <typename F>
void Painter::ForEachClipped(clipping_rect area, F function) {
  int32 count = fClip.CountRects();
  for (int32 i = 0; i < count; i++) {
    clipping_rect part;
    if (!Intersect(fClip.RectAtInt(i), area, &part)) continue;
    for (int32 y = part.top; y <= part.bottom; y++) function(part.left, y, part.right);
  }
}

void Painter::BlendPixel(uint8* d, rgb_color s, bool high, uint32 c) const {
  if (c == 0) return;
  const rgb_color& low = fState.low;
  switch (fState.mode) {
    case B_OP_COPY:
      if (c < 255) {
        // Partly covered pixels (text edges) fade into the low colour.
        s = rgb_color{Mix(low.red, s.red, c), Mix(low.green, s.green, c),
                      Mix(low.blue, s.blue, c), Mix(low.alpha, s.alpha, c)};
      }
      d[0] = s.blue;
      d[1] = s.green;
      d[2] = s.red;
      d[3] = s.alpha;
      return;
    case B_OP_OVER:
    case B_OP_ERASE: {
      if (!high) return;
      rgb_color t = fState.mode == B_OP_OVER ? s : low;
      d[0] = Mix(d[0], t.blue, c);
      d[1] = Mix(d[1], t.green, c);
      d[2] = Mix(d[2], t.red, c);
      d[3] = Mix(d[3], t.alpha, c);
      return;
    }
    case B_OP_INVERT:
      if (!high) return;
      for (int i = 0; i < 3; i++) d[i] = Mix(d[i], 255 - d[i], c);
      return;
    case B_OP_SELECT: {
      if (!high) return;
      const rgb_color& h = fState.high;
      rgb_color t;
      if (d[0] == h.blue && d[1] == h.green && d[2] == h.red)
        t = low;
      else if (d[0] == low.blue && d[1] == low.green && d[2] == low.red)
        t = h;
      else
        return;
      d[0] = Mix(d[0], t.blue, c);
      d[1] = Mix(d[1], t.green, c);
      d[2] = Mix(d[2], t.red, c);
      d[3] = Mix(d[3], t.alpha, c);
      return;
    }
    case B_OP_ADD:
    case B_OP_SUBTRACT:
    case B_OP_BLEND: {
      const uint32 src[3] = {s.blue, s.green, s.red};
      for (int i = 0; i < 3; i++) {
        int32 v;
        if (fState.mode == B_OP_ADD)
          v = std::min<int32>(d[i] + src[i], 255);
        else if (fState.mode == B_OP_SUBTRACT)
          v = std::max<int32>(d[i] - static_cast<int32>(src[i]), 0);
        else
          v = (d[i] + src[i]) / 2;
        d[i] = Mix(d[i], static_cast<uint32>(v), c);
      }
      return;
    }
    case B_OP_MIN:
    case B_OP_MAX: {
      uint32 ls = Luminance(s.red, s.green, s.blue);
      uint32 ld = Luminance(d[2], d[1], d[0]);
      bool takeSource = fState.mode == B_OP_MIN ? ls < ld : ls > ld;
      if (!takeSource) return;
      d[0] = Mix(d[0], s.blue, c);
      d[1] = Mix(d[1], s.green, c);
      d[2] = Mix(d[2], s.red, c);
      d[3] = Mix(d[3], s.alpha, c);
      return;
    }
    case B_OP_ALPHA: {
      uint32 alpha = fState.sourceAlpha == B_CONSTANT_ALPHA ? fState.high.alpha : s.alpha;
      uint32 a = (alpha * c + 127) / 255;
      if (a == 0) return;
      if (fState.alphaFunction == B_ALPHA_OVERLAY) {
        d[0] = Mix(d[0], s.blue, a);
        d[1] = Mix(d[1], s.green, a);
        d[2] = Mix(d[2], s.red, a);
        return;
      }
      // Composite: the source over the target, both with their own alpha.
      uint32 da = d[3];
      uint32 under = da * (255 - a) / 255;
      uint32 ra = a + under;
      if (ra == 0) return;
      const uint32 src[3] = {s.blue, s.green, s.red};
      for (int i = 0; i < 3; i++) d[i] = static_cast<uint8>((src[i] * a + d[i] * under + ra / 2) / ra);
      d[3] = static_cast<uint8>(std::min<uint32>(ra, 255));
      return;
    }
  }
}

void Painter::BlendSpan(int32 x, int32 y, int32 count, const uint8* cover, uint8 constantCover) {
  uint8* row = fBits + static_cast<ptrdiff_t>(y) * fBytesPerRow;
  const pattern& p = fState.stipple;
  bool fullCover = cover == nullptr && constantCover == 255;
  if (fullCover && (fState.mode == B_OP_COPY || fState.mode == B_OP_OVER)) {
    bool solidHigh = IsSolid(p, 0xff);
    bool solidLow = IsSolid(p, 0x00);
    if (solidHigh || (solidLow && fState.mode == B_OP_COPY)) {
      uint32 value = PackColor(solidHigh ? fState.high : fState.low);
      uint32* out = reinterpret_cast<uint32*>(row) + x;
      std::fill(out, out + count, value);
      return;
    }
    if (solidLow) return;  // B_OP_OVER draws only the high bits
  }
  // The pattern's bits cover logical pixels: at a larger scale each bit
  // covers a square of device pixels.
  uint8 bits = p.data[static_cast<uint32>(y / fScale - fState.patternY) & 7];
  for (int32 i = 0; i < count; i++) {
    uint32 c = cover != nullptr ? cover[i] : constantCover;
    if (c == 0) continue;
    int32 px = x + i;
    int32 column = fScale == 1 ? px : px / fScale;
    bool high = (bits & (0x80 >> (static_cast<uint32>(column - fState.patternX) & 7))) != 0;
    BlendPixel(row + px * 4, high ? fState.high : fState.low, high, c);
  }
}

void Painter::FillRect(clipping_rect rect) {
  ForEachClipped(ToDevice(rect), [this](int32 l, int32 y, int32 r) { BlendSpan(l, y, r - l + 1, nullptr, 255); });
}

void Painter::FillRegion(const BRegion& region) {
  for (int32 i = 0; i < region.CountRects(); i++) FillRect(region.RectAtInt(i));
}

void Painter::FillMask(const uint8* mask, int32 stride, int32 x, int32 y, int32 width,
                       int32 height) {
  if (mask == nullptr || width <= 0 || height <= 0) return;
  clipping_rect area{x, y, x + width - 1, y + height - 1};
  ForEachClipped(area, [&](int32 l, int32 row, int32 r) {
    BlendSpan(l, row, r - l + 1, mask + static_cast<ptrdiff_t>(row - y) * stride + (l - x), 0);
  });
}

void Painter::FillPath(const PathBuilder& path, clipping_rect bounds, bool fill, float penWidth,
                       bool fillAndOutline) {
  clipping_rect area;
  if (!Intersect(ToDevice(bounds), fClip.FrameInt(), &area)) return;
  int32 width = area.right - area.left + 1;
  int32 height = area.bottom - area.top + 1;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -static_cast<double>(area.left), -static_cast<double>(area.top));
  // The path and the pen in logical pixels, drawn at the device's size.
  if (fScale != 1) cairo_scale(cr, fScale, fScale);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  path(cr);
  if (fill) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (fillAndOutline) {
      // Filled outlines through pixel centres also cover their edge pixels,
      // as the rectangles of the platform do.
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 1.0);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  } else {
    cairo_set_line_width(cr, std::max(1.0f, penWidth));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  FillMask(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
           area.left, area.top, width, height);
  cairo_surface_destroy(surface);
}

void Painter::StrokeThinLines(const int32* points, int32 count, bool closed) {
  if (points == nullptr || count < 1) return;
  clipping_rect box{points[0], points[1], points[0], points[1]};
  for (int32 i = 1; i < count; i++) {
    box.left = std::min(box.left, points[2 * i]);
    box.right = std::max(box.right, points[2 * i]);
    box.top = std::min(box.top, points[2 * i + 1]);
    box.bottom = std::max(box.bottom, points[2 * i + 1]);
  }
  // The line is walked in device pixels, across the squares of both end
  // points' logical pixels, with a pen `scale` pixels long across the
  // line's main direction: it keeps its logical width (each column of a
  // flat line, each row of a steep one, holds `scale` pixels), a slanted
  // line steps by device pixels rather than by whole logical ones, and
  // straight lines cover exactly their logical pixels, as at scale 1.
  clipping_rect area;
  if (!Intersect(box, LogicalClipFrame(), &area)) return;
  const clipping_rect device = ToDevice(area);
  int32 width = device.right - device.left + 1;
  int32 height = device.bottom - device.top + 1;
  std::vector<uint8> mask(static_cast<size_t>(width) * height, 0);
  const int64 scale = fScale;
  // Inks the `w` × `h` device pixels from (x, y) that lie in the mask.
  auto plot = [&](int64 x, int64 y, int64 w, int64 h) {
    const int64 left = std::max<int64>(x, device.left);
    const int64 right = std::min<int64>(x + w - 1, device.right);
    if (left > right) return;
    for (int64 row = std::max<int64>(y, device.top); row <= std::min<int64>(y + h - 1, device.bottom);
         row++)
      std::memset(&mask[static_cast<size_t>(row - device.top) * width + static_cast<size_t>(left - device.left)],
                  255, static_cast<size_t>(right - left + 1));
  };
  int32 segments = closed && count > 2 ? count : count - 1;
  if (count == 1) plot(points[0] * scale, points[1] * scale, scale, scale);
  for (int32 i = 0; i < segments; i++) {
    int64 x0 = points[2 * i], y0 = points[2 * i + 1];
    int32 j = (i + 1) % count;
    int64 x1 = points[2 * j], y1 = points[2 * j + 1];
    if (std::max(std::llabs(x1 - x0), std::llabs(y1 - y0)) > kLongLine &&
        !ClipLine(area, &x0, &y0, &x1, &y1))
      continue;
    const bool flat = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const int64 penWidth = flat ? 1 : scale, penHeight = flat ? scale : 1;
    // From the far side of the first end's square to the far side of the
    // last one's, along the main direction.
    const int64 along = scale - 1;
    x0 *= scale;
    y0 *= scale;
    x1 *= scale;
    y1 *= scale;
    if (flat) {
      if (x1 >= x0) x1 += along; else x0 += along;
    } else {
      if (y1 >= y0) y1 += along; else y0 += along;
    }
    int64 dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    int64 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64 err = dx + dy;
    for (;;) {
      plot(x0, y0, penWidth, penHeight);
      if (x0 == x1 && y0 == y1) break;
      int64 e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  FillMask(mask.data(), width, device.left, device.top, width, height);
}

float Painter::DrawString(const BFont& font, const char* text, int32 length, float x, float y,
                          const escapement_delta* delta) {
  // The glyphs are placed where the logical layout puts them, so that the
  // text measures as it does at scale 1, and rendered at the device's size.
  std::vector<PlacedGlyph> glyphs;
  float advance = BFontAccess::Layout(font, text, length, &glyphs, delta, fScale);
  for (const PlacedGlyph& glyph : glyphs) {
    const GlyphImage& image = *glyph.image;
    if (image.width == 0 || image.rows == 0) continue;
    int32 gx = static_cast<int32>(std::floor((x + glyph.penX) * fScale + 0.5f)) + image.left;
    int32 baseline = static_cast<int32>(std::floor((y + glyph.penY) * fScale + 0.5f));
    FillMask(image.coverage.data(), image.width, gx, baseline - image.top, image.width,
             image.rows);
  }
  return advance;
}

void Painter::DrawBitmap(const BBitmap* bitmap, clipping_rect source, clipping_rect logical) {
  if (bitmap == nullptr || bitmap->InitCheck() != B_OK) return;
  // At a larger scale a picture that views drew at that scale too is shown
  // from that drawing; other pictures are enlarged, nearest neighbour.
  const clipping_rect destination = ToDevice(logical);
  color_space space = bitmap->ColorSpace();
  if (space != B_RGB32 && space != B_RGBA32 && space != B_CMAP8) return;
  const uint8* bits = BitmapAccess::OwnBits(bitmap);
  int32 bpr = bitmap->BytesPerRow();
  int32 bw = bitmap->Bounds().IntegerWidth() + 1;
  int32 bh = bitmap->Bounds().IntegerHeight() + 1;
  if (fScale > 1) {
    int32 scaledBytesPerRow = 0;
    if (const uint8* scaled = BitmapAccess::ScaledBitsToShow(bitmap, fScale, &scaledBytesPerRow)) {
      bits = scaled;
      bpr = scaledBytesPerRow;
      bw *= fScale;
      bh *= fScale;
      source = ToDevice(source);
    }
  }
  int64 sw = static_cast<int64>(source.right) - source.left + 1;
  int64 sh = static_cast<int64>(source.bottom) - source.top + 1;
  int64 dw = static_cast<int64>(destination.right) - destination.left + 1;
  int64 dh = static_cast<int64>(destination.bottom) - destination.top + 1;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  bool unscaled = sw == dw && sh == dh;
  // Unscaled 32-bit copies and overs run over whole rows of words.
  bool fastCopy = unscaled && space != B_CMAP8 &&
                  (fState.mode == B_OP_COPY || fState.mode == B_OP_OVER);
  std::vector<int32> columns;
  ForEachClipped(destination, [&](int32 l, int32 y, int32 r) {
    // Nearest source pixel: the one under the destination pixel's centre.
    int64 sy = source.top + ((2 * (static_cast<int64>(y) - destination.top) + 1) * sh) / (2 * dh);
    if (sy < 0 || sy >= bh) return;
    const uint8* srcRow = bits + sy * bpr;
    uint8* dstRow = fBits + static_cast<ptrdiff_t>(y) * fBytesPerRow;
    if (fastCopy) {
      int64 sx0 = source.left + (l - destination.left);
      int32 from = l, to = r;
      if (sx0 < 0) from += static_cast<int32>(-sx0);
      int64 sxEnd = source.left + (to - destination.left);
      if (sxEnd >= bw) to -= static_cast<int32>(sxEnd - bw + 1);
      if (from > to) return;
      const uint8* from8 = srcRow + (source.left + (from - destination.left)) * 4;
      size_t count = static_cast<size_t>(to - from + 1);
      if (fState.mode == B_OP_COPY) {
        memcpy(dstRow + from * 4, from8, count * 4);
        return;
      }
      const uint32* in = reinterpret_cast<const uint32*>(from8);
      uint32* out = reinterpret_cast<uint32*>(dstRow) + from;
      // Written without a branch so that the compiler can vectorise it.
      for (size_t i = 0; i < count; i++) out[i] = in[i] != kTransparentMagic ? in[i] : out[i];
      return;
    }
    for (int32 x = l; x <= r; x++) {
      int64 sx = unscaled ? source.left + (x - destination.left)
                          : source.left + ((2 * (static_cast<int64>(x) - destination.left) + 1) * sw) / (2 * dw);
      if (sx < 0 || sx >= bw) continue;
      uint8* d = dstRow + x * 4;
      if (space != B_CMAP8 && fState.mode == B_OP_OVER) {
        uint32 value;
        memcpy(&value, srcRow + sx * 4, 4);
        if (value != kTransparentMagic) memcpy(d, &value, 4);
        continue;
      }
      rgb_color color;
      ReadSource(srcRow, static_cast<int32>(sx), space, &color);
      bool transparent = PackColor(color) == kTransparentMagic;
      if (fState.mode == B_OP_COPY) {
        d[0] = color.blue;
        d[1] = color.green;
        d[2] = color.red;
        d[3] = color.alpha;
      } else if (!transparent || fState.mode == B_OP_ALPHA) {
        BlendPixel(d, color, true, 255);
      }
    }
  });
}

void Painter::CopyBits(clipping_rect logicalSource, clipping_rect logicalDestination) {
  const clipping_rect source = ToDevice(logicalSource);
  const clipping_rect destination = ToDevice(logicalDestination);
  clipping_rect whole{0, 0, fWidth - 1, fHeight - 1};
  clipping_rect visible;
  if (fBits == nullptr || !Intersect(source, whole, &visible)) return;
  if (source.right - source.left == destination.right - destination.left &&
      source.bottom - source.top == destination.bottom - destination.top) {
    MoveBits(visible, static_cast<int32>(source.left) - destination.left,
             static_cast<int32>(source.top) - destination.top, destination);
    return;
  }
  // A copy of the source first, since source and destination may overlap.
  int32 sw = visible.right - visible.left + 1;
  int32 sh = visible.bottom - visible.top + 1;
  std::vector<uint32> copy(static_cast<size_t>(sw) * sh);
  for (int32 y = 0; y < sh; y++)
    memcpy(&copy[static_cast<size_t>(y) * sw],
           fBits + static_cast<ptrdiff_t>(visible.top + y) * fBytesPerRow + visible.left * 4,
           static_cast<size_t>(sw) * 4);
  int64 fullW = static_cast<int64>(source.right) - source.left + 1;
  int64 fullH = static_cast<int64>(source.bottom) - source.top + 1;
  int64 dw = static_cast<int64>(destination.right) - destination.left + 1;
  int64 dh = static_cast<int64>(destination.bottom) - destination.top + 1;
  if (dw <= 0 || dh <= 0) return;
  ForEachClipped(destination, [&](int32 l, int32 y, int32 r) {
    int64 sy = source.top + ((2 * (static_cast<int64>(y) - destination.top) + 1) * fullH) / (2 * dh);
    if (sy < visible.top || sy > visible.bottom) return;
    uint32* out = reinterpret_cast<uint32*>(fBits + static_cast<ptrdiff_t>(y) * fBytesPerRow);
    for (int32 x = l; x <= r; x++) {
      int64 sx = source.left + ((2 * (static_cast<int64>(x) - destination.left) + 1) * fullW) / (2 * dw);
      if (sx < visible.left || sx > visible.right) continue;
      out[x] = copy[static_cast<size_t>(sy - visible.top) * sw + static_cast<size_t>(sx - visible.left)];
    }
  });
}

void Painter::MoveBits(clipping_rect visible, int32 dx, int32 dy, clipping_rect destination) {
  // The spans of the destination whose source pixels lie in the bitmap,
  // moved in an order that reads every source pixel before it is written
  // over: rows away from the source first, and within a row spans away
  // from it first, so the result is that of copying from a snapshot.
  struct Span {
    int32 left, y, right;
  };
  std::vector<Span> spans;
  ForEachClipped(destination, [&](int32 l, int32 y, int32 r) {
    const int32 sy = y + dy;
    if (sy < visible.top || sy > visible.bottom) return;
    l = std::max(l, visible.left - dx);
    r = std::min(r, visible.right - dx);
    if (l <= r) spans.push_back(Span{l, y, r});
  });
  std::sort(spans.begin(), spans.end(), [dx, dy](const Span& a, const Span& b) {
    if (a.y != b.y) return dy > 0 ? a.y < b.y : a.y > b.y;
    return dx > 0 ? a.left < b.left : a.left > b.left;
  });
  for (const Span& span : spans) {
    uint8* out = fBits + static_cast<ptrdiff_t>(span.y) * fBytesPerRow + span.left * 4;
    const uint8* in = fBits + static_cast<ptrdiff_t>(span.y + dy) * fBytesPerRow + (span.left + dx) * 4;
    memmove(out, in, static_cast<size_t>(span.right - span.left + 1) * 4);
  }
}

}  // namespace interface_private
