// QVToolBarIcon: the tool-bar button. By its display mode it shows its
// picture, its label, its picture with the label centred below, or its
// picture with the label at its right; it never stretches. Programs derive
// their tool-bar buttons from it.
#ifndef QVTOOLBARICON_H
#define QVTOOLBARICON_H

#include "QVButton.h"

class QVRaster;

typedef int32 qv_toolbaricon_mode;
enum {
  QV_TOOLBARICON_PICTURE = 0,
  QV_TOOLBARICON_TEXT = 1,
  QV_TOOLBARICON_PICTURE_AND_TEXT = 2,
  // The picture with the label at its right, both centred vertically.
  QV_TOOLBARICON_PICTURE_BESIDE_TEXT = 4
};

class QVToolBarIcon : public QVButton {
public:
  QVToolBarIcon(const char* name, uint32 flags);
  ~QVToolBarIcon() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // Stores the mode; the caller asks for the new layout.
  virtual void SetMode(qv_toolbaricon_mode mode);
  // A copy of `raster`, or the picture in a file; a file picture also
  // becomes a stippled disabled picture when there is none yet.
  virtual void SetBitmap(QVRaster* raster);
  virtual void SetBitmap(const char* path);
  virtual void SetDisabledBitmap(QVRaster* raster);
  virtual void SetDisabledBitmap(const char* path);
  // The space kept between the picture and the frame, horizontally and
  // vertically on each side (2 and 2 until set); asks for a new layout.
  virtual void SetBitmapBorder(QVPoint<int32> border);

  qv_toolbaricon_mode Mode() const { return fMode; }
  QVRaster* Bitmap() const { return fPicture; }
  QVRaster* DisabledBitmap() const { return fDisabledPicture; }

private:
  void _copy_bitmap(QVRaster* raster);
  void _copy_disabledbitmap(QVRaster* raster);
  QVPoint<int32> Size();
  // Draws the picture (extent `p`) and the label beside it inside `inner`,
  // moved by `shift` while pressed.
  void DrawBeside(QVRect<int32> inner, QVPoint<int32> p, int32 shift);

  QVRaster* fPicture = nullptr;
  QVRaster* fDisabledPicture = nullptr;
  qv_toolbaricon_mode fMode = QV_TOOLBARICON_PICTURE;
  int32 fTextWidth = 0;
  int32 fTextHeight = 0;
  int32 fTextAscent = 0;
  QVPoint<int32> fBorder = QVPoint<int32>(2, 2);
};

// Gives a picture a soft drop shadow one pixel to the right and below, in
// place: the blurred silhouette in black, under the picture.
void create_shadow(QVRaster* raster);

#endif
