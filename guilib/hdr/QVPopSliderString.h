// QVPopSliderString: a number entry and a pop-up slider side by side, kept
// in step: moving the slider rewrites the number, entering a number moves
// the slider.
#ifndef QVPOPSLIDERSTRING_H
#define QVPOPSLIDERSTRING_H

#include "QVControl.h"

class QVPopSlider;
class QVValueString;

class QVPopSliderString : public QVControl {
public:
  QVPopSliderString(const char* name, uint32 mode);
  ~QVPopSliderString() override;

  const char* GadgetType() override;
  // Sets the pop slider's orientation only: where and how its pop-up opens.
  void SetOrientation(int32 orientation) override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;
  void MessageReceived(BMessage* message) override;

  virtual void SetMinValue(float value);
  virtual void SetMaxValue(float value);
  virtual void SetValue(float value);

  float MinValue() const;
  float MaxValue() const;
  float Value() const;
  void SetModulaValue(float modula);

  QVValueString* String() const { return fString; }
  QVPopSlider* PopSlider() const { return fPopSlider; }

private:
  QVValueString* fString;
  QVPopSlider* fPopSlider;
};

#endif
