// QVProgressBarSmall: a thin progress bar without text, bound like
// QVProgressBar to the value and range of its attribute.
#ifndef QVPROGRESSBARSMALL_H
#define QVPROGRESSBARSMALL_H

#include "QVColor.h"
#include "QVControl.h"

// Holds a float value and its range and draws them as a bar in place of a text; relative steps and
// absolute values both enter through the virtual SetValue.
class QVProgressBarSmall : public QVControl {
public:
  QVProgressBarSmall(const char* name, uint32 flags);
  ~QVProgressBarSmall() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void DS_EventReceived(uint32 touched) override;

  virtual void SetValue(float value);
  virtual void SetMinValue(float value);
  virtual void SetMaxValue(float value);

  // Goes through the virtual SetValue, so an override sees relative steps too: at 40, Update(2.5)
  // asks for 42.5, and a negative delta steps back.
  void Update(float delta) { SetValue(Value() + delta); }
  float Value() const { return fValue; }
  float MinValue() const { return fMinimum; }
  float MaxValue() const { return fMaximum; }
  void SetBarColor(qv_color color);

private:
  // With this starting range a caller can pass percentages without setting limits first.
  float fMinimum = 0;
  float fMaximum = 100;
  float fValue = 0;
  bool fDefaultLook = true;
  qv_color fBarColor;
  qv_color fLightColor;
  qv_color fDarkColor;
};

#endif
