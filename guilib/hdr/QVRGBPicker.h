// QVRGBPicker: edits a colour's red, green and blue, one row per channel
// with a caption, a colour slider whose ramp shows the colour at every level
// of that channel, and a number field from 0 to 255. Every user edit
// invokes the picker's message; the owner reads Color().
#ifndef QVRGBPICKER_H
#define QVRGBPICKER_H

#include "QVColor.h"
#include "QVControl.h"

class QVColorSlider;
class QVLabel;
class QVValueString;

class QVRGBPicker : public QVControl {
public:
  QVRGBPicker(const char* name, uint32 flags);
  ~QVRGBPicker() override;

  void MessageReceived(BMessage* message) override;
  void FillDataMessage(BMessage* message) override;

  // Takes red, green, blue and alpha (the ink bytes derived again) and shows
  // them; sends nothing.
  virtual void SetColor(qv_color color);

  qv_color Color() const { return fColor; }
  // Renews each row's ramp from the other two channels.
  void DoFadings();

  QVColorSlider* Slider(int32 row) const { return fSliders[row]; }
  QVValueString* Field(int32 row) const { return fFields[row]; }

private:
  QVLabel* fLabels[3];
  QVColorSlider* fSliders[3];
  QVValueString* fFields[3];
  qv_color fColor;
};

#endif
