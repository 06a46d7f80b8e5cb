// QVTextSlider: a slider whose knob shows the value as text and is wide
// enough for the widest text expected.
#ifndef QVTEXTSLIDER_H
#define QVTEXTSLIDER_H

#include "QVSlider.h"

class QVTextSlider : public QVSlider {
public:
  QVTextSlider(const char* name, uint32 flags);
  ~QVTextSlider() override;

  const char* GadgetType() override;
  void DrawKnob(QVRect<int32> r, qv_frame_state state) override;
  QVPoint<int32> MinKnobSize() override;

  // The widest text the knob must hold.
  virtual const char* MaxString();
  // Writes the text for `value` into `buffer` of `size` bytes.
  virtual void StringHook(float value, char* buffer, int32 size);
};

#endif
