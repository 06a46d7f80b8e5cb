// QVHSVPicker: edits a colour as hue, saturation and brightness, one row per
// component with a caption, a slider whose ramp shows that component at the
// other two, and a number field (the hue in degrees). The sliders' values are
// the picker's colour.
#ifndef QVHSVPICKER_H
#define QVHSVPICKER_H

#include "QVColor.h"
#include "QVControl.h"

class QVHueColorSlider;
class QVLabel;
class QVSatColorSlider;
class QVString;
class QVValColorSlider;

class QVHSVPicker : public QVControl {
public:
  QVHSVPicker(const char* attribute, uint32 mode);
  ~QVHSVPicker() override;

  void MessageReceived(BMessage* message) override;
  // The picker's message carries no "Source" and nothing is published.
  void FillDataMessage(BMessage* message) override;

  // Shows the colour; does nothing when it is the one shown. Never invokes.
  virtual void SetColor(qv_color color);

  qv_color Color();

  QVHueColorSlider* HueSlider() const { return fHueSlider; }
  QVSatColorSlider* SaturationSlider() const { return fSatSlider; }
  QVValColorSlider* BrightnessSlider() const { return fValSlider; }
  QVString* HueField() const { return fHueField; }
  QVString* SaturationField() const { return fSatField; }
  QVString* BrightnessField() const { return fValField; }

private:
  // Rebuilds the ramp of `slider` and redraws it.
  static void Refresh(class QVColorSlider* slider);

  QVLabel* fHueLabel;
  QVLabel* fSatLabel;
  QVLabel* fValLabel;
  QVHueColorSlider* fHueSlider;
  QVSatColorSlider* fSatSlider;
  QVValColorSlider* fValSlider;
  QVString* fHueField;
  QVString* fSatField;
  QVString* fValField;
  uint8 fAlpha = 0;
};

#endif
