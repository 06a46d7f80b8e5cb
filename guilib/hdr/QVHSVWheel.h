// QVHSVWheel: a colour disc of fixed size whose angle picks the hue and
// whose distance from the centre picks the saturation, drawn at one
// brightness. The disc is painted into an off-screen bitmap from per-pixel
// tables of hue and saturation, so a new brightness only repaints pixels and
// a new hue or saturation only moves the marker.
#ifndef QVHSVWHEEL_H
#define QVHSVWHEEL_H

#include <vector>

#include "QVColor.h"
#include "QVControl.h"

class BBitmap;
class QVView;

class QVHSVWheel : public QVControl {
public:
  QVHSVWheel(const char* attribute, uint32 mode);
  ~QVHSVWheel() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  // Replaces "Hue" and "Saturation" of the message and publishes it.
  void FillDataMessage(BMessage* message) override;

  // A new brightness repaints the disc; hue and saturation move the marker.
  virtual void SetValue(float value);
  virtual void SetHue(float hue);
  virtual void SetSaturation(float saturation);
  virtual void SetColor(qv_color color);

  float Value() const { return fValue; }
  float Hue() const { return fHue; }
  float Saturation() const { return fSaturation; }
  qv_color Color() const;
  void UpdateBitmap();
  // Picks the colour at (x, y), disc coordinates; redraws and invokes.
  void CalcColor(float x, float y, float fw, float fh);
  // The marker's place for the present hue and saturation, relative to the
  // frame's top-left corner.
  void CalcPos(float& x, float& y, float fw, float fh) const;
  static float CalcHue(float dx, float dy);
  static float CalcSaturation(float dx, float dy, float fw, float fh);

  const BBitmap* Bitmap() const { return fBitmap; }

private:
  // The disc's width and height for the present frame, at most 128.
  float DiscWidth();
  float DiscHeight();

  BBitmap* fBitmap;
  QVView* fView;
  std::vector<float> fHueTable;
  std::vector<float> fSaturationTable;
  // The same tables at the pixels of a high-density screen, for a disc of
  // fLargerDisc at fLargerScale.
  std::vector<float> fLargerHueTable;
  std::vector<float> fLargerSaturationTable;
  QVPoint<int32> fLargerDisc;
  int32 fLargerScale = 0;
  float fHue = 0;
  float fSaturation = 0;
  float fValue = 1;
  QVPoint<int32> fLastPick;
  QVRect<int32> fTableFrame = QVRect<int32>(1, 1, -1, -1);
  uint8 fAlpha = 255;
  // Whether the last pick came from the present press.
  bool fPicked = false;
};

#endif
