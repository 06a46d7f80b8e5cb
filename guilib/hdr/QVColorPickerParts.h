// The gadgets of the colour picker window's own: its colour field, its
// scratch pad of 16 pages of 64 colours with the page buttons and the page
// number, and the picture of the "Picker" page that colours are sampled
// from. They report to the window by their invocation messages.
#ifndef QVCOLORPICKERPARTS_H
#define QVCOLORPICKERPARTS_H

#include "Bitmap.h"
#include "QVButton.h"
#include "QVColor.h"
#include "QVControl.h"

class QVColorPicker;
class QVView;

// The window's swatch: the colour in the upper-left triangle, its
// transparency (or, in web-safe mode, the rounded colour) in the lower-right.
class QVColorPickerColorField : public QVControl {
public:
  QVColorPickerColorField(const char* name, uint32 flags);
  ~QVColorPickerColorField() override;

  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  void FillBitmap(BBitmap* bitmap);

  QVColorPicker* owner = nullptr;
  qv_color color;
  BBitmap* bitmap;

private:
  bool fTracking = false;
};

// The window's palette: 1024 colours in 16 pages of 4 rows by 16 cells.
class QVColorPickerScratchPad : public QVControl {
public:
  QVColorPickerScratchPad(const char* name, uint32 flags);
  ~QVColorPickerScratchPad() override;

  // Adds the colours as "reservoir"; answers 0.
  virtual status_t Archive(BMessage* archive, bool deep) const;
  void MessageReceived(BMessage* message) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  void FillColors(uint32 page);
  qv_color CurrentColor() const { return fColors[fCurrent]; }
  void SetColor(qv_color color);
  // Replaces all 1024 colours.
  void SetColors(const qv_color* colors);
  qv_color ColorAt(int32 index) const { return fColors[index & 1023]; }
  uint32 CurrentIndex() const { return fCurrent; }
  uint32 CurrentPage() const { return fPage; }
  const BBitmap* Bitmap() const { return fBitmap; }

private:
  BBitmap* fBitmap;
  QVView* fView;
  QVRect<int32> fCellArea = QVRect<int32>(1, 1, -1, -1);
  uint32 fCurrent = 0;
  qv_color fColors[1024];
  uint32 fPage = 0;
  bool fDragging = false;
  QVPoint<int32> fPressPoint;
};

// The pad's page number, 1 to 16, sized for two digits.
class QVColorPickerPageNumber : public QVControl {
public:
  QVColorPickerPageNumber(const char* name, uint32 flags);
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  uint8 pageNumber = 0;

private:
  int32 fTextWidth = 0;
  int32 fTextHeight = 0;
  int32 fAscent = 0;
};

// The pad's page buttons: push buttons showing a triangle.
class QVColorPickerUpButton : public QVButton {
public:
  QVColorPickerUpButton(const char* name, uint32 flags);
  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
};

class QVColorPickerDownButton : public QVButton {
public:
  QVColorPickerDownButton(const char* name, uint32 flags);
  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
};

// The "Picker" page: a 160 x 128 picture sampled with an eyedropper while
// the button is held; a dropped image file replaces it.
class QVColorPickerPicture : public QVControl {
public:
  QVColorPickerPicture();

  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // The picture the gadget starts with: hues across, brightness down.
  void PaintSpectrum();

  BBitmap picture;
  qv_color color;
};

#endif
