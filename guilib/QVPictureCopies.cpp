// Copies of rasters and pictures read from files, for the picture gadgets.
#include "private/QVPictureCopies.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "QVRaster.h"
#include "Screen.h"
#include "TranslationUtils.h"

namespace qv_detail {

namespace {

// The drawing a picture has for the screen's scale (an icon's, see
// QVIconManager) goes with its copy, set once the copy holds its pixels.
void CarryLargerPicture(const QVRaster* source, QVRaster* copy)
{
  const int32 scale = BScreen().Scale();
  if (scale <= 1 || source->GetBBitmap() == nullptr || copy->GetBBitmap() == nullptr) return;
  std::unique_ptr<BBitmap> larger(source->GetBBitmap()->LargerPicture(scale));
  if (larger != nullptr) copy->GetBBitmap()->SetLargerPicture(larger.get());
}

}  // namespace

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
    CarryLargerPicture(source, copy);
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
  CarryLargerPicture(source, copy);
  return copy;
}

QVRaster* RasterFromBitmap(BBitmap* bitmap)
{
  if (bitmap == nullptr) return nullptr;
  auto* raster = new QVRaster(bitmap, nullptr);  // takes the bitmap over
  if (raster->IsValid()) return raster;
  delete raster;
  return nullptr;
}

QVRaster* LoadPicture(const char* path)
{
  if (path == nullptr) return nullptr;
  return RasterFromBitmap(BTranslationUtils::GetBitmap(path));
}

void ReplacePicture(QVRaster** slot, QVRaster* picture)
{
  delete *slot;
  *slot = picture;
}

QVRaster* CopyOrNull(const QVRaster* source)
{
  return source != nullptr ? CopyRaster(source) : nullptr;
}

}  // namespace qv_detail
