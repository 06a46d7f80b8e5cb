// QVColorSlider and its kinds: a fixed-size gadget that edits one colour
// component as a value from 0 to 1 over a 128-pixel colour ramp. The owner
// sets the ramp's two colours (or, in the hue, saturation and brightness
// kinds, the fixed components) and reads Value() when the slider's message
// arrives; the slider knows nothing of the colour it belongs to.
#ifndef QVCOLORSLIDER_H
#define QVCOLORSLIDER_H

#include "QVColor.h"
#include "QVControl.h"

class QVRaster;

class QVColorSlider : public QVControl {
public:
  QVColorSlider(const char* name, uint32 flags);
  ~QVColorSlider() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  const char* GadgetType() override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;

  // Redraws when the value changed; never clamps and never invokes.
  virtual void SetValue(float value);
  // The value-1 colour first, then the value-0 colour. Colours whose red,
  // green and blue equal the present ones change nothing.
  virtual void SetFadingColors(qv_color max, qv_color min);
  // The ramp colour at `t` (0 the value-0 end, 1 the value-1 end); only
  // red, green, blue (and alpha in the plain fade) are written.
  virtual void CalcFading(qv_color* color, float t);
  virtual void UpdateBitmap();

  float Value() const { return fValue; }
  QVRaster* Raster() const { return fRaster; }
  qv_color MaxColor() const { return fMaxColor; }
  qv_color MinColor() const { return fMinColor; }

protected:
  // The ramp's frame (the 2-pixel field frame around the ramp) and the
  // first ramp pixel along the track, for the gadget's present frame.
  QVRect<int32> RampFrame();
  int32 RampOrigin();
  // The knob's centre as a ramp pixel: the value times 127, truncated.
  int32 KnobPosition() const { return int32(fValue * 127); }
  bool IsVertical() const { return Orientation() == 1; }
  // The knob image of the orientation, and half its length along the track.
  QVRaster* Knob() const;
  QVPoint<int32> KnobSize() const;
  int32 HalfKnob() const;
  // Calls `pixel(i, x, y, word)` for every raster pixel, i being its index
  // along the track, with the raster's row stride; the word is written.
  template <class Paint>
  void PaintRamp(Paint paint);

  qv_color fMaxColor;
  qv_color fMinColor;

private:
  QVRaster* fRaster = nullptr;
  QVRaster* fVerticalKnob = nullptr;
  QVRaster* fHorizontalKnob = nullptr;
  float fValue = 0;
  float fLastValue = -1;
  bool fTracking = false;
  int32 fGrabOffset = 0;
  QVRect<int32> fLastFrame = QVRect<int32>(-1, -1, -1, -1);
  QVPoint<int32> fVerticalKnobSize;
  QVPoint<int32> fHorizontalKnobSize;
};

// The fade drawn over a black and white checkerboard, keeping its alpha:
// the alpha channel's slider.
class QVAlphaColorSlider : public QVColorSlider {
public:
  QVAlphaColorSlider();
  void UpdateBitmap() override;
};

// Position = hue at the fixed saturation and brightness.
class QVHueColorSlider : public QVColorSlider {
public:
  QVHueColorSlider();
  void CalcFading(qv_color* color, float t) override;
  float fixedValue = 1.0f;
  float fixedSaturation = 1.0f;
};

// Position = saturation at the fixed hue and brightness.
class QVSatColorSlider : public QVColorSlider {
public:
  QVSatColorSlider();
  void CalcFading(qv_color* color, float t) override;
  float fixedValue = 1.0f;
  float fixedHue = 0.0f;
};

// Position = brightness at the fixed hue and saturation.
class QVValColorSlider : public QVColorSlider {
public:
  QVValColorSlider();
  void CalcFading(qv_color* color, float t) override;
  float fixedSaturation = 1.0f;
  float fixedHue = 0.0f;
};

// A fade of the ink bytes and alpha; red, green and blue derived from them.
class QVCMYKColorSlider : public QVColorSlider {
public:
  QVCMYKColorSlider();
  void CalcFading(qv_color* color, float t) override;
};

#endif
