// The picture: an owned raster drawn inside the gadget's frame, made from a
// caller's raster or read through the platform's translators.
#include "QVPicture.h"

#include <algorithm>
#include <cstring>

#include "QVRaster.h"
#include "TranslationUtils.h"

namespace {

// A copy of `source` framed at (0, 0), in pixels the platform can draw.
// Only 32-bit pixels can live in a platform bitmap: a raster of another
// layout is copied into memory of its own and shows nothing, rather than
// stopping the program.
QVRaster* CopyRaster(const QVRaster* source)
{
  bool drawable = source->ColorSpace() == QV_RGBA_COLOR_SPACE;
  auto* copy = new QVRaster(source->Bounds(), "", source->ColorSpace(), drawable);
  auto* to = static_cast<uint8*>(copy->Bits());
  const auto* from = static_cast<const uint8*>(source->Bits());
  if (to == nullptr || from == nullptr) return copy;
  if (copy->BytesPerRow() == source->BytesPerRow()) {
    std::memcpy(to, from, size_t(std::min(copy->BitsLength(), source->BitsLength())));
    return copy;
  }
  // The rows differ in length (a platform bitmap may pad its rows): copy
  // row by row, so that every row lands in its place.
  int32 rowBytes = std::min(copy->BytesPerRow(), source->BytesPerRow());
  int32 rows = std::min(copy->BytesPerRow() > 0 ? copy->BitsLength() / copy->BytesPerRow() : 0,
                        source->BytesPerRow() > 0 ? source->BitsLength() / source->BytesPerRow()
                                                  : 0);
  for (int32 y = 0; y < rows; y++)
    std::memcpy(to + size_t(y) * copy->BytesPerRow(), from + size_t(y) * source->BytesPerRow(),
                size_t(rowBytes));
  return copy;
}

// The picture a translated bitmap gives, or NULL when there is none or it
// holds no pixels a raster can use.
QVRaster* FromBitmap(BBitmap* bitmap)
{
  if (bitmap == nullptr) return nullptr;
  auto* raster = new QVRaster(bitmap, nullptr);  // takes the bitmap over
  if (raster->IsValid()) return raster;
  delete raster;
  return nullptr;
}

}  // namespace

QVPicture::QVPicture(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_NONE);
}

QVPicture::~QVPicture()
{
  delete fPicture;
}

void QVPicture::Replace(QVRaster* picture)
{
  delete fPicture;
  fPicture = picture;
  ResetLayout(true, false);
}

void QVPicture::SetBitmap(QVRaster* raster)
{
  // The copy is made before the old picture goes, so that handing the
  // picture its own raster stays safe.
  Replace(raster != nullptr ? CopyRaster(raster) : nullptr);
}

void QVPicture::SetBitmap(const char* path)
{
  delete fPicture;
  fPicture = nullptr;
  Replace(FromBitmap(BTranslationUtils::GetBitmap(path)));
}

void QVPicture::SetBitmap(BPositionIO* stream)
{
  delete fPicture;
  fPicture = nullptr;
  Replace(FromBitmap(BTranslationUtils::GetBitmap(stream)));
}

void QVPicture::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
}

void QVPicture::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
  if (fPicture == nullptr) return;
  QVRect<int32> inner = CutFrame(Frame());
  DrawRaster(fPicture, QVPoint<int32>(inner.left, inner.top));
}

const char* QVPicture::GadgetType()
{
  return "Bitmap";
}

QVPoint<int32> QVPicture::MinSize()
{
  if (fPicture == nullptr) return QVPoint<int32>(0, 0);
  QVRect<int32> bounds = fPicture->Bounds();
  QVRect<int32> grown = AddFrame(QVRect<int32>(0, 0, 0, 0));
  // A raster without a valid frame counts as no pixels, not as a negative
  // size.
  int32 width = std::max(bounds.right - bounds.left + 1, int32(0));
  int32 height = std::max(bounds.bottom - bounds.top + 1, int32(0));
  return QVPoint<int32>(width + grown.right - grown.left, height + grown.bottom - grown.top);
}

QVPoint<int32> QVPicture::MaxSize()
{
  return MinSize();
}
