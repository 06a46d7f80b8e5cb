// The tool-bar button, and the drop shadow the toolkit gives pictures.
#include "QVToolBarIcon.h"

#include <algorithm>
#include <vector>

#include "QVRaster.h"
#include "private/QVButtonParts.h"
#include "private/QVPictureCopies.h"

using namespace qv_detail;

namespace {

// Beside the label, the columns between the picture's right margin and the
// label, and the columns after the label.
const int32 kBesideGap = 2;
const int32 kBesideTextRight = 4;

// Marks every pixel whose column plus row is odd with the value 255 in all
// four bytes (opaque white), the stipple of a derived disabled picture.
void Stipple(QVRaster* raster)
{
  // The pixels are overwritten in place, so the raster must be one that nobody needs unstippled.
  // Each pixel is taken as four bytes, and rows are stepped by BytesPerRow because they may be
  // padded.
  auto* bits = static_cast<uint8*>(raster->Bits());
  if (bits == nullptr) return;
  for (int32 y = 0; y < raster->Height(); y++) {
    auto* row = reinterpret_cast<uint32*>(bits + size_t(y) * raster->BytesPerRow());
    for (int32 x = 0; x < raster->Width(); x++)
      if ((x + y) % 2 == 1) row[x] = 0xFFFFFFFFu;
  }
}

// The plain difference of the edges: bounds from 0 to 15 give 15. Without a picture the extent is
// zero, so the layout sums need no special case.
QVPoint<int32> PictureExtent(const QVRaster* picture)
{
  if (picture == nullptr) return QVPoint<int32>(0, 0);
  QVRect<int32> bounds = picture->Bounds();
  return QVPoint<int32>(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

}  // namespace

QVToolBarIcon::QVToolBarIcon(const char* name, uint32 flags) : QVButton(name, flags)
{
  SetFrameType(QV_FRAME_BUTTON);
}

// The button owns both pictures.
QVToolBarIcon::~QVToolBarIcon()
{
  delete fPicture;
  delete fDisabledPicture;
}

void QVToolBarIcon::SetMode(qv_toolbaricon_mode mode)
{
  fMode = mode;
}

// Stores a copy, so the caller's raster is not kept. The layout is left alone here; SetBitmap adds
// the reset.
void QVToolBarIcon::_copy_bitmap(QVRaster* raster)
{
  ReplacePicture(&fPicture, CopyOrNull(raster));
}

void QVToolBarIcon::_copy_disabledbitmap(QVRaster* raster)
{
  ReplacePicture(&fDisabledPicture, CopyOrNull(raster));
}

void QVToolBarIcon::SetBitmap(QVRaster* raster)
{
  _copy_bitmap(raster);
  ResetLayout(true, false);
}

void QVToolBarIcon::SetDisabledBitmap(QVRaster* raster)
{
  _copy_disabledbitmap(raster);
  ResetLayout(true, false);
}

void QVToolBarIcon::SetBitmap(const char* path)
{
  ReplacePicture(&fPicture, LoadPicture(path));
  // A disabled picture already present is kept. Otherwise the file is loaded a second time, since
  // stippling fPicture itself would spoil the enabled look.
  if (fDisabledPicture == nullptr) {
    fDisabledPicture = LoadPicture(path);
    if (fDisabledPicture != nullptr) Stipple(fDisabledPicture);
  }
  ResetLayout(true, false);
}

void QVToolBarIcon::SetDisabledBitmap(const char* path)
{
  ReplacePicture(&fDisabledPicture, LoadPicture(path));
  ResetLayout(true, false);
}

void QVToolBarIcon::SetBitmapBorder(QVPoint<int32> border)
{
  // A negative border counts as zero, so it cannot shrink the button below its picture.
  fBorder = QVPoint<int32>(std::max<int32>(0, border.x), std::max<int32>(0, border.y));
  ResetLayout(true, false);
}

// Size and the drawing code use the label measurements stored here, so this must run before them
// and again after a label change.
void QVToolBarIcon::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  QVPoint<int32> size = StringSize(Label(), &fTextAscent, nullptr, -1, 0, true);
  fTextWidth = size.x;
  fTextHeight = size.y;
}

// Beside the label, with insets of 4, a picture extent of 15 by 15, a border of 2 and a label 30
// by 12, the width is 4 + 15 + 4 + 2 + 30 + 4 = 59 and the height 4 + max(19, 18) = 23.
QVPoint<int32> QVToolBarIcon::Size()
{
  QVPoint<int32> f = FrameInsets(this);
  QVPoint<int32> p = PictureExtent(fPicture);
  int32 padX = 2 * fBorder.x;
  int32 padY = 2 * fBorder.y;
  switch (fMode) {
    case QV_TOOLBARICON_PICTURE:
      return QVPoint<int32>(f.x + p.x + padX, f.y + p.y + padY);
    case QV_TOOLBARICON_TEXT:
      return QVPoint<int32>(f.x + fTextWidth + 8, f.y + fTextHeight + 6);
    case QV_TOOLBARICON_PICTURE_AND_TEXT:
      return QVPoint<int32>(std::max(f.x + fTextWidth + 8, f.x + p.x + padX),
                            f.y + p.y + padY + fTextHeight);
    case QV_TOOLBARICON_PICTURE_BESIDE_TEXT:
      return QVPoint<int32>(f.x + p.x + padX + kBesideGap + fTextWidth + kBesideTextRight,
                            f.y + std::max(p.y + padY, fTextHeight + 6));
    default:
      return QVPoint<int32>(0, 0);
  }
}

// Equal to MaxSize, so the layout can neither stretch nor squeeze the button.
QVPoint<int32> QVToolBarIcon::MinSize()
{
  return Size();
}

QVPoint<int32> QVToolBarIcon::MaxSize()
{
  return Size();
}

void QVToolBarIcon::Draw(QVRect<int32> update)
{
  SetBackgroundPen(QV_PEN_BG_BUTTON);
  QVFrame::Draw(update);
  QVRect<int32> inner = CutFrame(Frame());
  QVRect<int32> f = Frame();
  int32 shift = IsPressed() ? 1 : 0;
  bool showsPicture = fMode == QV_TOOLBARICON_PICTURE || fMode == QV_TOOLBARICON_PICTURE_AND_TEXT;
  bool showsText = fMode == QV_TOOLBARICON_TEXT || fMode == QV_TOOLBARICON_PICTURE_AND_TEXT;
  QVPoint<int32> p = PictureExtent(fPicture);
  // Neither flag above covers this mode, which places picture and label on its own.
  if (fMode == QV_TOOLBARICON_PICTURE_BESIDE_TEXT) {
    DrawBeside(inner, p, shift);
    return;
  }
  if (showsPicture && fPicture != nullptr) {
    // Centres the picture: an inner width difference of 20 and an extent of 15 give (20 - 1 - 15)
    // / 2 = 2.
    int32 dx = ((inner.right - inner.left) - 1 - p.x) / 2;
    // A disabled button without a disabled picture shows the normal one.
    QVRaster* picture = !IsEnabled() && fDisabledPicture != nullptr ? fDisabledPicture : fPicture;
    DrawRaster(picture,
               QVPoint<int32>(inner.left + dx + shift, inner.top + fBorder.y - 1 + shift));
  }
  if (showsText) {
    SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
    int32 x = ((f.right - f.left) - fTextWidth + 1) / 2 + f.left;
    int32 top = f.top + 3;
    // The label moves below the picture: with an extent of 15 its top lies 3 + 15 + 1 = 19 pixels
    // under the frame's top.
    if (fMode == QV_TOOLBARICON_PICTURE_AND_TEXT && fPicture != nullptr) top += p.y + 1;
    DrawString(Label(), QVPoint<int32>(x + shift, top + fTextAscent + shift), nullptr, -1, 0,
               true);
  }
}

void QVToolBarIcon::DrawBeside(QVRect<int32> inner, QVPoint<int32> p, int32 shift)
{
  int32 height = inner.bottom - inner.top + 1;
  if (fPicture != nullptr) {
    QVRaster* picture = !IsEnabled() && fDisabledPicture != nullptr ? fDisabledPicture : fPicture;
    DrawRaster(picture, QVPoint<int32>(inner.left + fBorder.x - 1 + shift,
                                       inner.top + (height - p.y - 1) / 2 + shift));
  }
  SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
  // Follows the width sum in Size, so the two must change together. Without a picture p.x is 0,
  // but the border and the gap still count.
  int32 x = inner.left + p.x + 2 * fBorder.x + kBesideGap;
  int32 top = inner.top + (height - fTextHeight) / 2;
  DrawString(Label(), QVPoint<int32>(x + shift, top + fTextAscent + shift), nullptr, -1, 0, true);
}

// Works in place on four-byte pixels with alpha in the top byte. The raster keeps its size, so a
// shadow falling beyond its right or bottom edge is lost.
void create_shadow(QVRaster* raster)
{
  if (raster == nullptr || raster->Bits() == nullptr) return;
  static const int32 kKernel[5][5] = {{0, 16, 64, 16, 0},
                                      {16, 96, 128, 96, 16},
                                      {64, 128, 255, 128, 64},
                                      {16, 96, 128, 96, 16},
                                      {0, 16, 64, 16, 0}};
  const int32 w = raster->Width();
  const int32 h = raster->Height();
  auto* bits = static_cast<uint8*>(raster->Bits());
  const size_t stride = size_t(raster->BytesPerRow());
  auto pixel = [&](int32 x, int32 y) -> uint32& {
    return reinterpret_cast<uint32*>(bits + size_t(y) * stride)[x];
  };
  // The shadow: black, with the blurred alpha moved one pixel right and
  // down; the top row and the left column get none.
  std::vector<uint32> shadow(size_t(w) * size_t(h), 0);
  // The blur goes to a separate buffer because later pixels still need their neighbours' original
  // alpha. The loops stop one short, as each result is stored one row down and one column right.
  for (int32 y = 0; y + 1 < h; y++) {
    for (int32 x = 0; x + 1 < w; x++) {
      uint32 sum = 0;
      uint32 weights = 0;
      for (int32 j = -2; j <= 2; j++) {
        for (int32 i = -2; i <= 2; i++) {
          int32 sx = x + i;
          int32 sy = y + j;
          // Neighbours outside the raster add neither alpha nor weight, so edges do not fade. At
          // the top left corner the weights total 767 instead of 1535, and an opaque area still
          // gives 255.
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          uint32 k = uint32(kKernel[j + 2][i + 2]);
          sum += (pixel(sx, sy) >> 24) * k;
          weights += k;
        }
      }
      uint32 alpha = weights != 0 ? sum / weights : 0;
      shadow[size_t(y + 1) * size_t(w) + size_t(x + 1)] = alpha << 24;
    }
  }
  // The picture over its shadow.
  for (int32 y = 0; y < h; y++) {
    for (int32 x = 0; x < w; x++) {
      uint32& p = pixel(x, y);
      uint32 s = shadow[size_t(y) * size_t(w) + size_t(x)];
      uint32 a = p >> 24;
      uint32 b = s >> 24;
      // An opaque pixel hides its shadow, and where there is no shadow the pixel stays as it is.
      if (a == 255 || b == 0) continue;
      if (a == 0) {
        p = s;
        continue;
      }
      // This is 255 times the combined alpha. For a = b = 128 it is 65280 - 16384 = 48896.
      uint32 d = 255 * (a + b) - a * b;
      if (d == 0) {
        p = 0;
        continue;
      }
      uint32 k = (255 - a) * b;
      // The shifts divide by 255 without a division: 48896 gives (191 + 48896 + 1) >> 8 = 191.
      uint32 result = (((d >> 8) + d + 1) >> 8) << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32 sc = (s >> shift) & 0xFF;
        uint32 pc = (p >> shift) & 0xFF;
        // Colours are not premultiplied, so each is weighted by its alpha and divided by the
        // combined one. With both alphas 128, a channel of 200 over black becomes 200 * 128 * 255
        // / 48896 = 133.
        result |= (((k * sc + pc * a * 255) / d) & 0xFF) << shift;
      }
      p = result;
    }
  }
}
