// The print jobs' drawing engine: the pixel painter's calls as Cairo
// drawing. Shapes keep the pixel painter's geometry (a rectangle covers its
// pixels whole, a thin line runs through pixel centres); glyphs are drawn
// from the face the font engine renders, at the size and on the whole-pixel
// pens it places its glyph images on, so the ink falls where the screen
// shows it.
#include "VectorPainter.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DrawingTarget.h"
#include "Font.h"
#include "FontEngine.h"
#include "LargePages.h"
#include "SystemPalette.h"
#include "View.h"

namespace interface_private {

namespace {

thread_local PrintSession* tSession = nullptr;

bool IsSolid(const pattern& p, uint8 value) {
  for (uint8 row : p.data)
    if (row != value) return false;
  return true;
}

void SetColor(cairo_t* cairo, rgb_color color, double alpha) {
  cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, alpha);
}

// Cairo faces of the font engine's faces, by file and index, kept while the
// program runs (a handful of fonts).
std::mutex sFacesLock;
std::map<std::string, cairo_font_face_t*> sFaces;

cairo_font_face_t* CairoFace(const FaceSource& source) {
  std::string key = source.file + "#" + std::to_string(source.index);
  std::lock_guard<std::mutex> guard(sFacesLock);
  auto it = sFaces.find(key);
  if (it != sFaces.end()) return it->second;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(source.file.c_str()));
  FcPatternAddInteger(pattern, FC_INDEX, source.index);
  // The outlines as they are, as the font engine renders them.
  FcPatternAddBool(pattern, FC_HINTING, FcFalse);
  FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcFalse);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    face = nullptr;
  }
  sFaces[key] = face;
  return face;
}

// A path of the inclusive pixel rectangle `r`, or of every rectangle of a
// region, added to the current one.
void AddRect(cairo_t* cairo, clipping_rect r) {
  cairo_rectangle(cairo, r.left, r.top, double(r.right) - r.left + 1, double(r.bottom) - r.top + 1);
}

void AddRects(cairo_t* cairo, const BRegion& region) {
  for (int32 i = 0; i < region.CountRects(); i++) AddRect(cairo, region.RectAtInt(i));
}

bool Contains(clipping_rect outer, clipping_rect inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

uint32 Premultiply(uint32 r, uint32 g, uint32 b, uint32 a) {
  auto mul = [a](uint32 c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

}  // namespace

VectorPainter::VectorPainter(cairo_t* cairo, clipping_rect area) : fCairo(cairo), fArea(area) {
  fApplied.Set(area);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(fCairo, options);
  cairo_font_options_destroy(options);
}

VectorPainter::~VectorPainter() {
  if (fClipSaved) cairo_restore(fCairo);
  for (cairo_surface_t* image : fImages) cairo_surface_destroy(image);
}

void VectorPainter::TakeImages(std::vector<cairo_surface_t*>* images) {
  images->insert(images->end(), fImages.begin(), fImages.end());
  fImages.clear();
}

void VectorPainter::SetState(const PaintState& state, const BRegion& clip) {
  fState = state;
  fClip = clip;
}

void VectorPainter::ApplyClip() {
  if (fClip == fApplied) return;
  if (fClipSaved) {
    cairo_restore(fCairo);
    fClipSaved = false;
  }
  fApplied = fClip;
  // A clipping that holds the whole printed part adds nothing to Cairo's.
  if (fClip.CountRects() == 1 && Contains(fClip.RectAtInt(0), fArea)) return;
  cairo_save(fCairo);
  fClipSaved = true;
  cairo_new_path(fCairo);
  AddRects(fCairo, fClip);
  cairo_clip(fCairo);
}

bool VectorPainter::BeginCall() {
  // Once a call had no exact form, the drawing is not used: the rest is
  // only looked at.
  if (fUnsupported) return false;
  switch (fState.mode) {
    case B_OP_COPY:
    case B_OP_OVER:
    case B_OP_ALPHA:
      break;
    default:
      fUnsupported = true;
      return false;
  }
  if (fClip.CountRects() == 0) return false;
  ApplyClip();
  return true;
}

bool VectorPainter::BeginFill() {
  const bool high = IsSolid(fState.stipple, 0xff);
  const bool low = IsSolid(fState.stipple, 0x00);
  // Patterns of both colours, and the low colour blended by its alpha, have
  // no exact form.
  if ((!high && !low) || (low && fState.mode == B_OP_ALPHA)) {
    fUnsupported = true;
    return false;
  }
  if (!BeginCall()) return false;
  // Over draws only the pattern's high bits.
  if (low && fState.mode == B_OP_OVER) return false;
  rgb_color color = high ? fState.high : fState.low;
  // Copy and over write the colour whole; the pages have no alpha.
  SetColor(fCairo, color, fState.mode == B_OP_ALPHA ? fState.high.alpha / 255.0 : 1.0);
  return true;
}

void VectorPainter::FillRect(clipping_rect rect) {
  if (rect.left > rect.right || rect.top > rect.bottom || !BeginFill()) return;
  cairo_new_path(fCairo);
  AddRect(fCairo, rect);
  cairo_fill(fCairo);
}

void VectorPainter::FillRegion(const BRegion& region) {
  if (region.CountRects() == 0 || !BeginFill()) return;
  cairo_new_path(fCairo);
  AddRects(fCairo, region);
  cairo_fill(fCairo);
}

void VectorPainter::FillPath(const PathBuilder& path, clipping_rect, bool fill, float penWidth,
                             bool fillAndOutline) {
  if (!BeginFill()) return;
  cairo_new_path(fCairo);
  path(fCairo);
  if (fill) {
    cairo_set_fill_rule(fCairo, CAIRO_FILL_RULE_WINDING);
    if (fillAndOutline) {
      cairo_fill_preserve(fCairo);
      cairo_set_line_width(fCairo, 1.0);
      cairo_stroke(fCairo);
    } else {
      cairo_fill(fCairo);
    }
  } else {
    cairo_set_line_width(fCairo, std::max(1.0f, penWidth));
    cairo_set_line_cap(fCairo, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(fCairo, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(fCairo);
  }
}

void VectorPainter::StrokeThinLines(const int32* points, int32 count, bool closed) {
  if (points == nullptr || count < 1 || !BeginFill()) return;
  // Level and upright segments (nearly all of them) cover their pixels
  // whole, as rectangles; slanted ones run through the pixel centres.
  cairo_new_path(fCairo);
  bool slanted = false;
  int32 segments = closed && count > 2 ? count : count - 1;
  if (count == 1) cairo_rectangle(fCairo, points[0], points[1], 1, 1);
  for (int32 i = 0; i < segments; i++) {
    int32 j = (i + 1) % count;
    double x0 = points[2 * i], y0 = points[2 * i + 1];
    double x1 = points[2 * j], y1 = points[2 * j + 1];
    if (x0 == x1 || y0 == y1) {
      cairo_rectangle(fCairo, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0) + 1,
                      std::fabs(y1 - y0) + 1);
    } else {
      slanted = true;
    }
  }
  cairo_set_fill_rule(fCairo, CAIRO_FILL_RULE_WINDING);
  cairo_fill(fCairo);
  if (!slanted) return;
  for (int32 i = 0; i < segments; i++) {
    int32 j = (i + 1) % count;
    double x0 = points[2 * i], y0 = points[2 * i + 1];
    double x1 = points[2 * j], y1 = points[2 * j + 1];
    if (x0 == x1 || y0 == y1) continue;
    cairo_move_to(fCairo, x0 + 0.5, y0 + 0.5);
    cairo_line_to(fCairo, x1 + 0.5, y1 + 0.5);
  }
  cairo_set_line_width(fCairo, 1.0);
  cairo_set_line_cap(fCairo, CAIRO_LINE_CAP_SQUARE);
  cairo_stroke(fCairo);
}

float VectorPainter::DrawString(const BFont& font, const char* text, int32 length, float x,
                                float y, const escapement_delta* delta) {
  std::vector<PlacedGlyph> glyphs;
  float advance = BFontAccess::LayoutIndices(font, text, length, &glyphs, delta);
  if (glyphs.empty() || !BeginCall()) return advance;
  FaceSource source;
  cairo_font_face_t* face = BFontAccess::Source(font, &source) ? CairoFace(source) : nullptr;
  if (face == nullptr) return advance;
  cairo_set_font_face(fCairo, face);
  // The engine's size, slant (tops to the right above 90 degrees) and turn
  // (counter-clockwise), in Cairo's space where y grows downwards.
  const double size = BFontAccess::RenderSize(font) / 64.0;
  double shear = font.Shear();
  double rotation = std::fmod(double(font.Rotation()), 360.0);
  if (rotation < 0) rotation += 360.0;
  const double slope = std::tan((shear - 90.0) * M_PI / 180.0);
  const double angle = rotation * M_PI / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, size * c, -size * s, -size * (c * slope - s), size * (s * slope + c),
                    0, 0);
  cairo_set_font_matrix(fCairo, &matrix);
  SetColor(fCairo, fState.high, fState.mode == B_OP_ALPHA ? fState.high.alpha / 255.0 : 1.0);
  // The glyph images sit on whole pixels: the pens rounded.
  std::vector<cairo_glyph_t> placed(glyphs.size());
  for (size_t i = 0; i < glyphs.size(); i++) {
    placed[i].index = glyphs[i].glyph;
    placed[i].x = std::floor(x + glyphs[i].penX + 0.5f);
    placed[i].y = std::floor(y + glyphs[i].penY + 0.5f);
  }
  cairo_show_glyphs(fCairo, placed.data(), static_cast<int>(placed.size()));
  return advance;
}

void VectorPainter::DrawBitmap(const BBitmap* bitmap, clipping_rect source,
                               clipping_rect destination) {
  if (bitmap == nullptr || bitmap->InitCheck() != B_OK) return;
  color_space space = bitmap->ColorSpace();
  if (space != B_RGB32 && space != B_RGBA32 && space != B_CMAP8) return;
  const int64 sw = int64(source.right) - source.left + 1;
  const int64 sh = int64(source.bottom) - source.top + 1;
  const int64 dw = int64(destination.right) - destination.left + 1;
  const int64 dh = int64(destination.bottom) - destination.top + 1;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !BeginCall()) return;
  // The part of the source within the bitmap, as a Cairo image.
  const int32 bw = bitmap->Bounds().IntegerWidth() + 1;
  const int32 bh = bitmap->Bounds().IntegerHeight() + 1;
  const int32 left = std::max<int32>(source.left, 0), top = std::max<int32>(source.top, 0);
  const int32 right = std::min<int32>(source.right, bw - 1);
  const int32 bottom = std::min<int32>(source.bottom, bh - 1);
  if (left > right || top > bottom) return;
  const int32 width = right - left + 1, height = bottom - top + 1;
  // Copy writes every pixel whole; over leaves the transparent colour out;
  // alpha blends by the pixels' alpha or the high colour's.
  const bool opaque = fState.mode == B_OP_COPY;
  cairo_surface_t* image =
      NewPrintImage(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
  if (image == nullptr) return;
  const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
  const int32 bpr = bitmap->BytesPerRow();
  uint8* out = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const rgb_color magic = B_TRANSPARENT_32_BIT;
  const bool constant = fState.sourceAlpha == B_CONSTANT_ALPHA;
  for (int32 y = 0; y < height; y++) {
    const uint8* row = bits + int64(top + y) * bpr;
    uint32* pixels = reinterpret_cast<uint32*>(out + int64(y) * stride);
    if (opaque && space != B_CMAP8) {
      // The views' pixels are laid out as Cairo's; its RGB24 reads no alpha.
      memcpy(pixels, row + int64(left) * 4, size_t(width) * 4);
      continue;
    }
    for (int32 x = 0; x < width; x++) {
      rgb_color color;
      if (space == B_CMAP8) {
        uint8 index = row[left + x];
        color = index == B_TRANSPARENT_8_BIT ? magic : SystemPalette::ColorForIndex(index);
      } else {
        const uint8* p = row + int64(left + x) * 4;
        color = rgb_color{p[2], p[1], p[0], p[3]};
      }
      const bool transparent = color.red == magic.red && color.green == magic.green &&
                               color.blue == magic.blue && color.alpha == magic.alpha;
      uint32 alpha = 255;
      if (fState.mode == B_OP_OVER)
        alpha = transparent ? 0 : 255;
      else if (fState.mode == B_OP_ALPHA)
        alpha = constant ? fState.high.alpha : color.alpha;
      pixels[x] = opaque ? (0xFF000000u | uint32(color.red) << 16 | uint32(color.green) << 8 |
                            color.blue)
                         : Premultiply(color.red, color.green, color.blue, alpha);
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_save(fCairo);
  cairo_new_path(fCairo);
  cairo_rectangle(fCairo, destination.left, destination.top, double(dw), double(dh));
  cairo_clip(fCairo);
  cairo_translate(fCairo, destination.left, destination.top);
  cairo_scale(fCairo, double(dw) / double(sw), double(dh) / double(sh));
  cairo_set_source_surface(fCairo, image, double(left) - source.left, double(top) - source.top);
  // Each source pixel stays a sharp square, as on the screen, unless the
  // page shows it smaller than a point: then it is smoothed, as the views'
  // pictures are.
  double unitX = 1, unitY = 0;
  cairo_user_to_device_distance(fCairo, &unitX, &unitY);
  cairo_pattern_set_filter(cairo_get_source(fCairo), std::hypot(unitX, unitY) >= 1
                                                         ? CAIRO_FILTER_NEAREST
                                                         : CAIRO_FILTER_GOOD);
  cairo_paint(fCairo);
  cairo_restore(fCairo);
  fImages.push_back(image);
}

void VectorPainter::CopyBits(clipping_rect, clipping_rect) {
  // Pages are not read back: the view prints as a picture.
  fUnsupported = true;
}

namespace {

void FreeImageMemory(void* memory) { FreeLargePages(memory); }

const cairo_user_data_key_t kImageMemoryKey = {};

}  // namespace

cairo_surface_t* NewPrintImage(cairo_format_t format, int width, int height) {
  const int stride = cairo_format_stride_for_width(format, width);
  if (stride <= 0 || height <= 0) return nullptr;
  void* memory = AllocateLargePages(size_t(stride) * size_t(height));
  if (memory == nullptr) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(memory),
                                                               format, width, height, stride);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(image, &kImageMemoryKey, memory, FreeImageMemory) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    FreeLargePages(memory);
    return nullptr;
  }
  return image;
}

PrintSession* SetPrintSession(PrintSession* session) {
  PrintSession* previous = tSession;
  tSession = session;
  return previous;
}

PrintSession* PrintSessionFor(const BView* view) {
  PrintSession* session = tSession;
  if (session == nullptr) return nullptr;
  for (const BView* v = view; v != nullptr; v = v->Parent())
    if (v == session->root) return session;
  return nullptr;
}

namespace {

// Draws `view` and its children, the view's part within `area` and within
// every parent up to the printed one (`root`).
void DrawPrintPart(BView* view, const BView* root, BRect area, VectorPainter* painter) {
  DrawingTarget* target = view->_Target();
  if (target == nullptr || view->IsHidden()) return;
  const BPoint origin = target->ScreenOrigin();
  BRect visible = area;
  for (const BView* v = view; v != root && v != nullptr; v = v->Parent()) {
    BRect shown = v->ConvertToScreen(v->Bounds());
    shown.OffsetBy(-origin.x, -origin.y);
    visible = visible & shown;
  }
  if (!visible.IsValid()) return;
  const rgb_color color = view->ViewColor();
  const rgb_color& t = B_TRANSPARENT_32_BIT;
  if (color.red != t.red || color.green != t.green || color.blue != t.blue ||
      color.alpha != t.alpha) {
    PaintState state;
    state.high = color;
    clipping_rect r{int32(std::floor(visible.left)), int32(std::floor(visible.top)),
                    int32(std::floor(visible.right)), int32(std::floor(visible.bottom))};
    BRegion clip;
    clip.Set(r);
    painter->SetState(state, clip);
    painter->FillRect(r);
  }
  const BPoint offset = view->ConvertToScreen(BPoint(0, 0)) - origin;
  view->Draw(visible.OffsetByCopy(-offset.x, -offset.y));
  for (int32 i = 0; i < view->CountChildren(); i++)
    DrawPrintPart(view->ChildAt(i), root, area, painter);
}

}  // namespace

void DrawPrintTree(BView* view, BRect area, VectorPainter* painter) {
  DrawPrintPart(view, view, area, painter);
}

}  // namespace interface_private
