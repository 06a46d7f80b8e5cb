// QVHSVView: a colour wheel beside a vertical brightness slider, keeping the
// colour as hue, saturation and brightness of its own.
#ifndef QVHSVVIEW_H
#define QVHSVVIEW_H

#include "QVColor.h"
#include "QVControl.h"

class QVColorSlider;
class QVHSVWheel;

class QVHSVView : public QVControl {
public:
  QVHSVView(const char* attribute, uint32 mode);
  ~QVHSVView() override;

  void MessageReceived(BMessage* message) override;
  const char* GadgetType() override;
  // Names the view as "Source" and publishes the message.
  void FillDataMessage(BMessage* message) override;

  // Never invoke.
  virtual void SetColor(qv_color color);
  virtual void SetValue(float value);
  virtual void SetHue(float hue);
  virtual void SetSaturation(float saturation);

  float Value() const { return fValue; }
  float Hue() const { return fHue; }
  float Saturation() const { return fSaturation; }
  qv_color Color() const;

  QVHSVWheel* Wheel() const { return fWheel; }
  QVColorSlider* Slider() const { return fSlider; }

private:
  // The slider fades from the wheel's colour at full brightness (top) to
  // black (bottom).
  void RefreshRamp();

  QVHSVWheel* fWheel;
  QVColorSlider* fSlider;
  float fValue = 1;
  float fHue = 0;
  float fSaturation = 0;
  uint8 fAlpha = 255;
};

#endif
