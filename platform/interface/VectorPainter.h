// Drawing for print jobs: the views' drawing calls as Cairo drawing on a
// page (rectangles, paths, glyphs of the fonts' own faces, images) rather
// than pixels, so that printed text stays text. Calls without an exact
// Cairo form (8 x 8 patterns, drawing modes other than copy, over and alpha,
// copying pixels back) are noted, and the print job then draws the view as
// a picture instead. Private to the interface kit.
#ifndef PLATFORM_VECTOR_PAINTER_H
#define PLATFORM_VECTOR_PAINTER_H

#include <cairo.h>

#include <vector>

#include "Painter.h"
#include "Rect.h"
#include "Region.h"

class BBitmap;
class BFont;
class BView;
struct escapement_delta;

namespace interface_private {

class VectorPainter {
public:
  // Draws on `cairo`, whose user space is the target's pixel space, the
  // part `area` (target coordinates) of it being printed; `cairo` already
  // clipped to that part.
  VectorPainter(cairo_t* cairo, clipping_rect area);
  ~VectorPainter();

  VectorPainter(const VectorPainter&) = delete;
  VectorPainter& operator=(const VectorPainter&) = delete;

  // The state and clipping (target coordinates) of the calls that follow.
  void SetState(const PaintState& state, const BRegion& clip);
  // Whether a call had no exact form here (and was left out).
  bool Unsupported() const { return fUnsupported; }
  // Hands the images of the bitmaps drawn over to `images`, whose owner
  // keeps them until the page is out: an image released while the page
  // still refers to it would be copied whole first.
  void TakeImages(std::vector<cairo_surface_t*>* images);

  // The calls of the pixel painter, with the same coordinates.
  void FillRect(clipping_rect rect);
  void FillRegion(const BRegion& region);
  void FillPath(const PathBuilder& path, clipping_rect bounds, bool fill, float penWidth,
                bool fillAndOutline = false);
  void StrokeThinLines(const int32* points, int32 count, bool closed);
  float DrawString(const BFont& font, const char* text, int32 length, float x, float y,
                   const escapement_delta* delta = nullptr);
  void DrawBitmap(const BBitmap* bitmap, clipping_rect source, clipping_rect destination);
  void CopyBits(clipping_rect source, clipping_rect destination);

private:
  // Sets the colour the pattern and mode give and the clipping; false when
  // nothing is to be drawn (a probe, nothing the mode draws, or a call
  // without an exact form, which is noted).
  bool BeginFill();
  // The same for calls that bring their own colours (text, bitmaps).
  bool BeginCall();
  void ApplyClip();

  cairo_t* fCairo;
  clipping_rect fArea;
  PaintState fState;
  BRegion fClip;
  // The clipping Cairo has: set once it differs from the printed part's.
  BRegion fApplied;
  bool fClipSaved = false;
  bool fUnsupported = false;
  std::vector<cairo_surface_t*> fImages;
};

// A Cairo image of `width` x `height` pixels in `format`, its memory taken
// in large pages (a printed image is large and new, and filling it then
// takes a few hundred page faults rather than thousands); null when there
// is no memory for it.
cairo_surface_t* NewPrintImage(cairo_format_t format, int width, int height);

// While a print job draws a view on this thread: the view, its part being
// printed (target coordinates) and the painter its drawing goes to.
struct PrintSession {
  const BView* root = nullptr;
  BRect area;
  VectorPainter* painter = nullptr;
};

// Makes `session` (null: none) this thread's; answers the one it replaces.
PrintSession* SetPrintSession(PrintSession* session);
// The session whose drawing `view` takes part in: this thread's, when the
// view is its root or inside it.
PrintSession* PrintSessionFor(const BView* view);

// Draws the tree of `view` for the session the caller has set: each view's
// colour and its Draw, the children within their parents, all within
// `area` (target coordinates), as the pixel drawing would.
void DrawPrintTree(BView* view, BRect area, VectorPainter* painter);

}  // namespace interface_private

#endif
