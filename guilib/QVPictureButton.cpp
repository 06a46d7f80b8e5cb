// The picture button: a push button drawn as a picture.
#include "QVPictureButton.h"

#include "QVRaster.h"
#include "private/QVButtonParts.h"
#include "private/QVPictureCopies.h"

using namespace qv_detail;

QVPictureButton::QVPictureButton(const char* name, uint32 flags) : QVButton(name, flags) {}

QVPictureButton::~QVPictureButton()
{
  delete fPicture;
  delete fDisabledPicture;
}

void QVPictureButton::_copy_bitmap(QVRaster* raster)
{
  // The argument is copied before ReplacePicture deletes the old picture, so passing the button's
  // own raster works; the caller keeps its raster, and null clears the slot.
  ReplacePicture(&fPicture, CopyOrNull(raster));
}

void QVPictureButton::_copy_disabledbitmap(QVRaster* raster)
{
  ReplacePicture(&fDisabledPicture, CopyOrNull(raster));
}

void QVPictureButton::SetBitmap(QVRaster* raster)
{
  _copy_bitmap(raster);
  ResetLayout(true, false);
}

void QVPictureButton::SetDisabledBitmap(QVRaster* raster)
{
  _copy_disabledbitmap(raster);
  ResetLayout(true, false);
}

void QVPictureButton::SetBitmap(const char* path)
{
  // A path that yields no valid raster gives null, which still replaces the old picture and leaves
  // the button without one.
  ReplacePicture(&fPicture, LoadPicture(path));
  ResetLayout(true, false);
}

void QVPictureButton::SetDisabledBitmap(const char* path)
{
  ReplacePicture(&fDisabledPicture, LoadPicture(path));
  ResetLayout(true, false);
}

QVPoint<int32> QVPictureButton::MinSize()
{
  QVPoint<int32> size = FrameInsets(this);
  // Leaves room for the offset of 2, or 3 while pressed, at which Draw places the picture.
  size.x += 4;
  size.y += 4;
  if (fPicture != nullptr) {
    QVRect<int32> bounds = fPicture->Bounds();
    size.x += bounds.right - bounds.left;
    size.y += bounds.bottom - bounds.top;
  }
  return size;
}

QVPoint<int32> QVPictureButton::MaxSize()
{
  // Equal limits keep the layout from stretching the button.
  return MinSize();
}

void QVPictureButton::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  // Without a disabled picture, a disabled button shows the normal one.
  QVRaster* picture = !IsEnabled() && fDisabledPicture != nullptr ? fDisabledPicture : fPicture;
  if (picture == nullptr) return;
  QVRect<int32> inner = CutFrame(Frame());
  // Pressing moves the picture one pixel right and down.
  int32 shift = IsPressed() ? 3 : 2;
  DrawRaster(picture, QVPoint<int32>(inner.left + shift, inner.top + shift));
}
