// A picture larger than its room with two scroll bars: the picture area
// keeps its own copy of the picture and draws the part that two offsets
// select; the bars' values set the offsets. The inline display of picture
// attachments makes one per picture tab.
#ifndef QV_SCROLL_PICTURE_H
#define QV_SCROLL_PICTURE_H

#include "QVArrowSlider.h"
#include "QVControl.h"

class BBitmap;

class QVScrollPictureBitmap : public QVControl {
public:
  QVScrollPictureBitmap(const char* label, uint32 flags);
  ~QVScrollPictureBitmap() override;

  void Draw(QVRect<int32> update) override;
  // Takes any room it is given: without children a gadget's own maximum
  // would be nothing along its orientation.
  QVPoint<int32> MaxSize() override;
  // Keeps a copy of `source` (none for null); the caller keeps its own.
  virtual void SetBitmap(BBitmap* source);
  // Reads the picture from a file through the translators (none when it
  // cannot be read).
  virtual void SetBitmap(const char* path);
  // Makes `bitmap` a copy of `source` without freeing the one before and
  // without a new layout.
  void _copy_bitmap(BBitmap* source);
  BBitmap* Bitmap() const { return bitmap; }

  int32 x_offset = 0;
  int32 y_offset = 0;
  BBitmap* bitmap = nullptr;
};

class QVScrollPicture : public QVControl {
public:
  QVScrollPicture(const char* label, uint32 flags);
  ~QVScrollPicture() override = default;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  virtual void SetBitmap(BBitmap* source);
  virtual void SetBitmap(const char* path);

  // Sets both bars from the picture and the area: without a picture both
  // bars stand at 0 with nothing to scroll, disabled.
  void update_scrollbars();
  // Sets the offsets from the bars and draws the area again.
  void update_bitmap();

  QVArrowSlider* h_scroll;
  QVArrowSlider* v_scroll;
  QVScrollPictureBitmap* picture_area;
};

#endif
