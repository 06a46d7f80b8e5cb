// The drawing engine: composites into a 32-bit B_RGB32 buffer with the
// platform's drawing modes, 8 x 8 patterns in high and low colours, and a
// clipping region. Shapes arrive as coverage masks (made by Cairo, without
// anti-aliasing), text as FreeType's glyph coverage. On a high-density
// screen the buffer holds `scale` device pixels for each logical pixel in
// each direction: callers still give logical coordinates, and the painter
// draws shapes, pens and text at the larger size, so that the result is
// the scale-1 drawing enlarged but crisp. Private to the kit.
#ifndef PLATFORM_PAINTER_H
#define PLATFORM_PAINTER_H

#include <functional>

#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "Region.h"
#include "SupportDefs.h"

class BBitmap;
class BFont;
struct escapement_delta;

namespace interface_private {

struct PaintState {
  rgb_color high = {0, 0, 0, 255};
  rgb_color low = {255, 255, 255, 255};
  drawing_mode mode = B_OP_COPY;
  source_alpha sourceAlpha = B_PIXEL_ALPHA;
  alpha_function alphaFunction = B_ALPHA_OVERLAY;
  pattern stipple = B_SOLID_HIGH;
  // The target pixel where the pattern's top-left bit lies (modulo 8).
  int32 patternX = 0;
  int32 patternY = 0;
};

// A logical rectangle (inclusive edges) as the device pixels it covers at
// `scale`, and a region likewise; edges far outside any buffer are kept
// within a range that later arithmetic cannot overflow.
clipping_rect ScaleRect(clipping_rect rect, int32 scale);
BRegion ScaleRegion(const BRegion& region, int32 scale);

// A path for Cairo to turn into a mask; it receives the cairo_t as void*.
using PathBuilder = std::function<void(void* cairo)>;

class Painter {
public:
  // `clip` (target coordinates, may be null for the whole buffer) must stay
  // valid while the painter is used. `width` and `height` are logical; the
  // buffer is `scale` times as wide and high, rows of `bytesPerRow` bytes.
  Painter(uint8* bits, int32 width, int32 height, int32 bytesPerRow, const BRegion* clip,
          int32 scale = 1);

  void SetState(const PaintState& state) { fState = state; }
  const PaintState& State() const { return fState; }

  // Every pixel of the inclusive rectangle, in the pattern.
  void FillRect(clipping_rect rect);
  void FillRegion(const BRegion& region);
  // Pixels of a coverage mask (rows of `stride` bytes) placed at (x, y),
  // in device pixels.
  void FillMask(const uint8* mask, int32 stride, int32 x, int32 y, int32 width, int32 height);
  // The shape built by `path` within `bounds`: filled, or stroked with a pen
  // of `penWidth` (coordinates: pixel (x, y) is the square from x to x + 1).
  void FillPath(const PathBuilder& path, clipping_rect bounds, bool fill, float penWidth,
                bool fillAndOutline = false);
  // A one-pixel line through the pixel centres of both end points.
  void StrokeThinLines(const int32* points, int32 count, bool closed);
  // Text with its baseline starting at (x, y); answers the pen advance.
  float DrawString(const BFont& font, const char* text, int32 length, float x, float y,
                   const escapement_delta* delta = nullptr);
  // The part `source` of a bitmap scaled into `destination` (both inclusive).
  void DrawBitmap(const BBitmap* bitmap, clipping_rect source, clipping_rect destination);
  // The buffer's own pixels of `source` copied (scaled) to `destination`.
  void CopyBits(clipping_rect source, clipping_rect destination);

private:
  // One span of coverage values (or one value for all when `cover` is null).
  void BlendSpan(int32 x, int32 y, int32 count, const uint8* cover, uint8 constantCover);
  void BlendPixel(uint8* d, rgb_color s, bool high, uint32 cover) const;
  template <typename F>
  void ForEachClipped(clipping_rect area, F function);
  // CopyBits without scaling: the clipped `destination` gets the pixels
  // (dx, dy) away from it, those inside `visible` only.
  void MoveBits(clipping_rect visible, int32 dx, int32 dy, clipping_rect destination);
  // A logical rectangle as the device pixels it covers.
  clipping_rect ToDevice(clipping_rect rect) const;
  // The device clip's frame as the logical pixels it touches.
  clipping_rect LogicalClipFrame() const;

  uint8* fBits;
  int32 fWidth;  // device pixels
  int32 fHeight;
  int32 fBytesPerRow;
  int32 fScale;
  BRegion fClip;  // device pixels
  PaintState fState;
};

}  // namespace interface_private

#endif
