// QVPictureButton: a push button that shows a picture (and a picture of its
// own while disabled) instead of its label. It sizes itself to the picture.
#ifndef QVPICTUREBUTTON_H
#define QVPICTUREBUTTON_H

#include "QVButton.h"

class QVRaster;

class QVPictureButton : public QVButton {
public:
  QVPictureButton(const char* name, uint32 flags);
  ~QVPictureButton() override;

  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // Each replaces the picture with a copy of `raster` (the caller keeps it)
  // or with the picture read from a file; NULL, or a file that cannot be
  // read, leaves no picture. Each asks for a new layout.
  virtual void SetBitmap(QVRaster* raster);
  virtual void SetBitmap(const char* path);
  virtual void SetDisabledBitmap(QVRaster* raster);
  virtual void SetDisabledBitmap(const char* path);

  QVRaster* Bitmap() const { return fPicture; }
  QVRaster* DisabledBitmap() const { return fDisabledPicture; }

private:
  void _copy_bitmap(QVRaster* raster);
  void _copy_disabledbitmap(QVRaster* raster);

  QVRaster* fPicture = nullptr;
  QVRaster* fDisabledPicture = nullptr;
};

#endif
