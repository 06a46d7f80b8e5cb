// The picture: an owned raster drawn inside the gadget's frame, made from a
// caller's raster or read through the platform's translators.
#include "QVPicture.h"

#include "QVRaster.h"
#include "TranslationUtils.h"
#include "private/QVPictureCopies.h"

using qv_detail::CopyRaster;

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
  Replace(qv_detail::RasterFromBitmap(BTranslationUtils::GetBitmap(path)));
}

void QVPicture::SetBitmap(BPositionIO* stream)
{
  delete fPicture;
  fPicture = nullptr;
  Replace(qv_detail::RasterFromBitmap(BTranslationUtils::GetBitmap(stream)));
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
