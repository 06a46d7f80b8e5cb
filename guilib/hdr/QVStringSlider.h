// QVStringSlider: a labelled-number slider: a flat slider with a picture
// knob (QVCrystalSlider) above a tick scale (QVScale), and beside them a
// number entry. Dragging the knob rewrites the number; typing a number
// moves the knob. The crystal slider and the scale serve only as its parts.
#ifndef QVSTRINGSLIDER_H
#define QVSTRINGSLIDER_H

#include "QVControl.h"

class QVRaster;
class QVValueString;

class QVCrystalSlider : public QVControl {
public:
  QVCrystalSlider(const char* name, uint32 mode);
  ~QVCrystalSlider() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  virtual void SetMaxValue(float value, bool redraw);
  virtual void SetMinValue(float value, bool redraw);
  // Clamps to the range; no report.
  virtual void SetCurrentValue(float value, bool redraw);
  virtual void SetModulaValue(float modula);
  virtual void SetSmallStep(float step);

  // The value snapped to the modula.
  float CurrentValue() const;
  float RawValue() const { return fValue; }
  float MinValue() const { return fMinimum; }
  float MaxValue() const { return fMaximum; }
  float ModulaValue() const { return fModula; }
  float SmallStep() const { return fSmallStep; }
  void DrawSlider();
  // The knob centre's distance from the inner left edge, in pixels.
  float RealOffset();
  // The value at a container x coordinate.
  float VirtualOffset(float x);

private:
  QVRaster* fKnob = nullptr;
  QVPoint<int32> fKnobSize = QVPoint<int32>(0, 0);
  float fMaximum = 100;
  float fMinimum = 0;
  float fValue = 50;
  float fModula = 0.1f;
  float fSmallStep = 1;
  float fGrabOffset = 0;
  QVPoint<int32> fLastHold = QVPoint<int32>(0, 0);
};

class QVScale : public QVControl {
public:
  QVScale();
  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
};

class QVStringSlider : public QVControl {
public:
  QVStringSlider(const char* name, uint32 mode);
  ~QVStringSlider() override;

  void RenderSetup(bool refresh) override;
  const char* GadgetType() override;
  void FillDataMessage(BMessage* message) override;
  void MessageReceived(BMessage* message) override;

  virtual float CurrentValue();
  virtual float MinValue();
  virtual float MaxValue();
  virtual float SmallStep();
  virtual void SetValue(float value, bool redraw);
  virtual void SetCurrentValue(float value, bool redraw);
  virtual void SetMinValue(float value, bool redraw);
  virtual void SetMaxValue(float value, bool redraw);
  virtual void SetSmallStep(float step);

  QVValueString* String() const { return fString; }
  QVCrystalSlider* Slider() const { return fSlider; }

private:
  QVCrystalSlider* fSlider;
  QVValueString* fString;
};

#endif
