// QVCMYKPicker: edits a colour's cyan, magenta, yellow and black, one row
// per ink; red, green and blue follow from the inks. Every user edit invokes
// the picker's message and publishes the colour's eight bytes.
#ifndef QVCMYKPICKER_H
#define QVCMYKPICKER_H

#include "QVColor.h"
#include "QVControl.h"

class QVColorSlider;
class QVLabel;
class QVValueString;

class QVCMYKPicker : public QVControl {
public:
  QVCMYKPicker(const char* name, uint32 flags);
  ~QVCMYKPicker() override;

  void MessageReceived(BMessage* message) override;
  void FillDataMessage(BMessage* message) override;

  // Takes all eight bytes as they are and shows the four inks.
  virtual void SetColor(qv_color color);

  qv_color Color() const { return fColor; }
  void DoFadings();

  QVColorSlider* Slider(int32 row) const { return fSliders[row]; }
  QVValueString* Field(int32 row) const { return fFields[row]; }

private:
  QVLabel* fLabels[4];
  QVColorSlider* fSliders[4];
  QVValueString* fFields[4];
  qv_color fColor;
};

#endif
