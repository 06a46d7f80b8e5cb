// QVPicture: shows an image at its own size. The picture keeps a copy of
// the raster it is given, or an image read through the platform's
// translators from a file or a stream, and owns it.
#ifndef QVPICTURE_H
#define QVPICTURE_H

#include "QVControl.h"

class BPositionIO;
class QVRaster;

class QVPicture : public QVControl {
public:
  QVPicture(const char* name, uint32 flags);
  ~QVPicture() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // Each replaces the picture and asks for a new layout. A NULL raster, or
  // a file or stream that holds no readable image, leaves no picture. The
  // caller keeps its raster and its stream.
  virtual void SetBitmap(QVRaster* raster);
  virtual void SetBitmap(const char* path);
  virtual void SetBitmap(BPositionIO* stream);

private:
  // Takes `picture` over in place of the current one (NULL: none).
  void Replace(QVRaster* picture);

  QVRaster* fPicture = nullptr;
};

#endif
