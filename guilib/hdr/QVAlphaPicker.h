// QVAlphaPicker: edits a colour's alpha with a slider whose ramp shows the
// colour from transparent to opaque over a checkerboard, and a number field.
#ifndef QVALPHAPICKER_H
#define QVALPHAPICKER_H

#include "QVColor.h"
#include "QVControl.h"

class QVAlphaColorSlider;
class QVLabel;
class QVValueString;

class QVAlphaPicker : public QVControl {
public:
  QVAlphaPicker(const char* name, uint32 flags);
  ~QVAlphaPicker() override;

  void MessageReceived(BMessage* message) override;
  void FillDataMessage(BMessage* message) override;

  // Takes all eight bytes; the ramp shows the colour's red, green and blue.
  virtual void SetColor(qv_color color);

  qv_color Color() const { return fColor; }

  QVAlphaColorSlider* Slider() const { return fSlider; }
  QVValueString* Field() const { return fField; }

private:
  QVLabel* fLabel;
  QVAlphaColorSlider* fSlider;
  QVValueString* fField;
  qv_color fColor;
};

#endif
