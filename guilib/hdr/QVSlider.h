// QVSlider: a track with a knob that edits one value between a minimum and a
// maximum, horizontal or vertical. The knob's length is the view value's
// share of the track, so the slider is also the moving part of the scroll
// bar. The knob is dragged, a click on the track pages by the large step
// with auto-repeat, and the left and right arrow keys step by the small
// step; every change the user makes invokes the message and publishes the
// value.
#ifndef QVSLIDER_H
#define QVSLIDER_H

#include "QVControl.h"

class QVSlider : public QVControl {
public:
  QVSlider(const char* name, uint32 flags);
  ~QVSlider() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 touched) override;

  virtual void DrawContainer(QVRect<int32> r);
  virtual void DrawKnob(QVRect<int32> r, qv_frame_state state);
  virtual QVRect<int32> KnobRect();
  virtual void DrawSlider(qv_frame_state state);
  virtual QVPoint<int32> MinKnobSize();
  virtual void IncValue(bool large, bool redraw);
  virtual void DecValue(bool large, bool redraw);
  // The value snapped to the modula (none for a modula of 0 or less).
  virtual float CurrentValue();
  virtual float ViewValue();
  virtual float MinValue();
  virtual float MaxValue();
  virtual float SmallStep();
  virtual float LargeStep();
  virtual bool Continous();
  virtual float ModulaValue();
  virtual void SetCurrentValue(float value, bool redraw);
  virtual void SetViewValue(float value, bool redraw);
  virtual void SetMinValue(float value, bool redraw);
  virtual void SetMaxValue(float value, bool redraw);
  virtual void SetSmallStep(float step);
  virtual void SetLargeStep(float step);

  void SetModulaValue(float modula) { fModula = modula; }
  void SetContinous(bool continuous) { fContinuous = continuous; }
  // The value before snapping.
  float RawValue() const { return fRaw; }

protected:
  // The frame less the insets of the slider's frame type.
  QVRect<int32> Inner();
  // Draws the slider now, under the lock, in its normal look.
  void RedrawKnob();
  // Steps the value by the large step in the paging direction.
  void Page();
  // The knob's frame and fill; the rectangle inside its frame.
  QVRect<int32> DrawKnobBody(QVRect<int32> r, qv_frame_state state);
  // The knob's grip on the 3 × 3 square `grip`: two grooves across the
  // direction of travel with a lit ridge between them.
  void DrawGrip(QVRect<int32> grip);

private:
  void PublishBound(const char* field, float value);

  float fSmallStep = 16;
  float fLargeStep = 64;
  float fMinimum = 0;
  float fMaximum = 255;
  float fRaw = 0;
  float fView = 0.5f;
  float fReported = 0;
  float fModula = 0.1f;
  bool fDragging = false;
  qv_frame_state fKnobState = 0;
  bool fContinuous = true;
  float fGrabX = 0;
  float fGrabY = 0;
  bool fPagingDown = false;
};

#endif
