// QVArrowSlider: the toolkit's scroll bar, a slider between arrow buttons,
// horizontal or vertical. The arrows step the slider by its small step, and
// every change, from the arrows or the slider, invokes the bar's own
// message, whose code and target the owner chooses.
#ifndef QVARROWSLIDER_H
#define QVARROWSLIDER_H

#include "QVControl.h"

class QVSlider;
class QVSymbol;

class QVArrowSlider : public QVControl {
public:
  QVArrowSlider(const char* name, uint32 flags);
  ~QVArrowSlider() override;

  void RenderSetup(bool refresh) override;
  void FocusChanged(bool focused) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  void SetOrientation(int32 orientation) override;
  void FillDataMessage(BMessage* message) override;
  void MessageReceived(BMessage* message) override;

  // Forwarders to the inner slider.
  void SetCurrentValue(float value, bool redraw);
  void SetViewValue(float value, bool redraw);
  void SetMinValue(float value, bool redraw);
  void SetMaxValue(float value, bool redraw);
  void SetSmallStep(float step);
  void SetLargeStep(float step);
  void SetModulaValue(float modula);
  float CurrentValue();
  float ViewValue();
  float MinValue();
  float MaxValue();
  float SmallStep();
  float LargeStep();
  float ModulaValue();

  // The track and knob, open to the owner.
  QVSlider* Slider() const { return fSlider; }

  // The codes of the parts' messages.
  static constexpr uint32 kBack = 'LEFT';
  static constexpr uint32 kForward = 'RIGH';
  static constexpr uint32 kSlid = 'SLID';

private:
  QVSymbol* MakeArrow(uint32 what);

  QVSymbol* fBack = nullptr;
  QVSymbol* fForward = nullptr;
  QVSymbol* fSecondBack = nullptr;
  QVSymbol* fSecondForward = nullptr;
  QVSlider* fSlider = nullptr;
};

#endif
