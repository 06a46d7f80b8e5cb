// QVColorField: the colour swatch gadget used wherever one colour is chosen.
// It shows its colour over a checkerboard, drags it out as a colour drag
// message, takes dropped colours, publishes its colour as an 8-byte raw
// value and follows that value. A double click or Space links it to the
// program's colour picker, which then edits the field's colour live.
#ifndef QVCOLORFIELD_H
#define QVCOLORFIELD_H

#include "QVColor.h"
#include "QVControl.h"

class QVColorPicker;
class QVDataSubscriber;
class QVRaster;

class QVColorField : public QVControl {
public:
  QVColorField(const char* name, uint32 flags);
  ~QVColorField() override;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 what) override;

  // Stores and shows the colour; `link` also links the field to the colour
  // picker. Never invokes.
  virtual void SetColor(qv_color color, bool redraw, bool link);
  // Keeps the double click and Space from opening and linking the picker.
  virtual void DisableColorPanel(bool disable);
  // Paints the 18 x 18 swatch of the colour over a checkerboard.
  virtual void FillBitmap(QVRaster* raster);

  qv_color Color() const { return fColor; }
  const QVRaster* Swatch() const { return fSwatch; }
  bool IsTracking() const { return fTracking; }

  // The program's colour picker, made on first need bound to the shared
  // value "QVColorField color" as its server.
  static QVColorPicker* ColorPicker();
  // Makes the picker when there is none and shows it when hidden; a picker
  // shown afresh opens beside `beside` (a gadget's frame on the screen)
  // when one is given.
  static void ShowColorPicker(const QVRect<int32>* beside = nullptr);

  // The shared value that links colour fields to the colour picker.
  static const char kPickerAttribute[];

private:
  // The field's frame on the screen.
  QVRect<int32> ScreenFrame();
  // Makes this field the picker's only client and hands it the field's
  // colour; false when there is no registry or it cannot be locked.
  bool LinkToPicker();

  qv_color fColor;
  QVRaster* fSwatch;
  bool fTracking = false;
  bool fPanelDisabled = false;
  QVPoint<int32> fPressPoint;
  QVDataSubscriber* fLink;
};

#endif
