// Drawing and publishing shared by QVProgressBar and QVProgressBarSmall.
#include "private/QVProgressDrawing.h"

#include "private/QVBoundValues.h"

#include <cstring>


namespace tessaline_detail {

namespace {

// Paints a progress bar in its frame and carries out the value and bound changes for both bar
// classes. DrawProgress turns the value into a filled length in pixels, has FillInterior paint
// that part with its edges, and fills the rest with the low background pen. The setters store
// through a pointer to the gadget's own field before they publish and redraw, so the redraw uses
// the new number.
int32 Trunc(double v)
{
  return int32(v);
}

// A colour with red, green and blue changed and its other bytes kept.
qv_color WithRGB(qv_color color, uint8 r, uint8 g, uint8 b)
{
  uint8 bytes[sizeof(qv_color)];
  std::memcpy(bytes, &color, sizeof bytes);
  bytes[0] = r;
  bytes[1] = g;
  bytes[2] = b;
  qv_color result;
  std::memcpy(&result, bytes, sizeof bytes);
  return result;
}

// The pen or colour set last in either branch is the one FillRect uses. The light lines come after
// the dark ones and so take the two corners where both meet.
void FillInterior(QVControl* gadget, QVRect<int32> bar, const ProgressLook& look)
{
  if (look.defaultLook) {
    gadget->DrawFrame(bar, QV_FRAME_PAINT, 0);
    gadget->SetHighPen(QV_PEN_PAINT);
  } else {
    gadget->SetHighColor(look.dark);
    gadget->StrokeLine(QVPoint<int32>(bar.right, bar.top), QVPoint<int32>(bar.right, bar.bottom));
    gadget->StrokeLine(QVPoint<int32>(bar.left, bar.bottom), QVPoint<int32>(bar.right, bar.bottom));
    gadget->SetHighColor(look.light);
    gadget->StrokeLine(QVPoint<int32>(bar.left, bar.top), QVPoint<int32>(bar.left, bar.bottom));
    gadget->StrokeLine(QVPoint<int32>(bar.left, bar.top), QVPoint<int32>(bar.right, bar.top));
    gadget->SetHighColor(look.bar);
  }
  QVRect<int32> inside = gadget->CutFrame(bar, QV_FRAME_THIN_RAISED);
  if (inside.IsValid()) gadget->FillRect(inside);
}

}  // namespace

void DrawProgress(QVControl* gadget, float value, float minimum, float maximum,
                  const ProgressLook& look, bool withText)
{
  QVRect<int32> frame = gadget->Frame();
  gadget->DrawFrame(frame);
  const QVRect<int32> inner = gadget->CutFrame(frame);
  const bool vertical = gadget->Orientation() == 1;
  const int32 span = vertical ? inner.bottom - inner.top : inner.right - inner.left;

  // An empty range has no filled length: the bar is drawn empty.
  double f = 0;
  // With a span of 100 and a range from 0 to 100, the value 50 gives 50 without a text and 5001 /
  // 100 = 50.01 with one.
  if (maximum != minimum) {
    f = withText ? ((double(value) - minimum) * span + 1) / (double(maximum) - minimum)
                 : (double(value) - minimum) * span / (double(maximum) - minimum);
  }
  // A value beyond the range fills the inside and no more.
  if (f > span) f = span;
  const bool filled = f > 0;
  // A vertical bar is tried even when nothing is filled: at f = 0 its top equals its bottom, which
  // leaves one row to paint.
  if (filled || (vertical && maximum != minimum)) {
    QVRect<int32> bar = inner;
    if (vertical) {
      bar.top = withText ? Trunc(inner.bottom - f) : inner.bottom - Trunc(f);
      if (bar.top < inner.top) bar.top = inner.top;
    } else {
      bar.right = inner.left + Trunc(f);
    }
    if (bar.IsValid()) FillInterior(gadget, bar, look);
  }

  // The empty part starts beside the bar: with f = 50 and inner.left = 2, the bar ends at 52 and
  // the rest begins at 53.
  QVRect<int32> empty = inner;
  if (filled) {
    if (vertical)
      empty.bottom = withText ? inner.bottom - Trunc(f + 2) : inner.bottom - Trunc(f + 1);
    else
      empty.left = withText ? inner.left + Trunc(f + 1) : inner.left + Trunc(f) + 1;
  } else if (vertical && !withText && f == 0 && maximum != minimum) {
    // At its minimum the small vertical bar keeps its bottom row filled.
    empty.bottom = inner.bottom - 1;
  }
  if (empty.IsValid()) {
    gadget->SetHighPen(QV_PEN_BG_LOW);
    gadget->FillRect(empty);
  }
}

// Light lies halfway to 255 and dark is two thirds, both cut to whole numbers: a channel of 100
// gives 177 and 66.
void DeriveProgressLook(qv_color c, ProgressLook* look)
{
  look->defaultLook = false;
  look->bar = c;
  look->light = WithRGB(c, uint8((c.R() + 255) / 2), uint8((c.G() + 255) / 2),
                        uint8((c.B() + 255) / 2));
  look->dark = WithRGB(c, uint8(c.R() / 1.5), uint8(c.G() / 1.5), uint8(c.B() / 1.5));
}

void SetProgressValue(QVControl* bar, float* value, float newValue)
{
  // An unchanged value is neither published nor redrawn, whereas SetProgressBound does both on
  // each call. The value isn't limited to the bounds here; DrawProgress limits the length instead.
  if (newValue == *value) return;
  *value = newValue;
  PublishValue(bar, newValue);
  bar->RedrawSelf();
}

void SetProgressBound(QVControl* bar, float* bound, const char* field, float newValue)
{
  *bound = newValue;
  PublishBound(bar, field, newValue);
  bar->RedrawSelf();
}

}  // namespace tessaline_detail
