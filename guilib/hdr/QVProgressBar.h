// QVProgressBar: a bar showing how far a piece of work has come, with a
// centred text, by default the percentage of the maximum ("%.1f%%"). It
// follows the value, the range and the format bound to its attribute and
// publishes every value change there.
#ifndef QVPROGRESSBAR_H
#define QVPROGRESSBAR_H

#include "QVColor.h"
#include "QVControl.h"

class QVProgressBar : public QVControl {
public:
  QVProgressBar(const char* name, uint32 flags);
  ~QVProgressBar() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void DS_EventReceived(uint32 touched) override;

  // Writes the text shown for `value` into `buffer` of `size` bytes, cut to
  // fit.
  virtual void StringHook(char* buffer, float value, int32 size);
  virtual void SetValue(float value);
  virtual void SetMinValue(float value);
  virtual void SetMaxValue(float value);

  void Update(float delta) { SetValue(Value() + delta); }
  float Value() const { return fValue; }
  float MinValue() const { return fMinimum; }
  float MaxValue() const { return fMaximum; }
  // Switches to a bar of this colour with edges derived from it.
  void SetBarColor(qv_color color);
  const char* Format() const { return fFormat; }
  // A format with exactly one floating-point conversion (and any number of
  // "%%") replaces the present one; any other text is refused (false).
  bool SetFormat(const char* format);
  // Whether `format` holds exactly one floating-point conversion and
  // otherwise only "%%" and plain characters.
  static bool IsValueFormat(const char* format);

  static constexpr int32 kTextSize = 64;

private:
  char fText[kTextSize];
  char fFormat[kTextSize];
  float fMinimum = 0;
  float fMaximum = 100;
  float fValue = 0;
  bool fDefaultLook = true;
  qv_color fBarColor;
  qv_color fLightColor;
  qv_color fDarkColor;
};

#endif
