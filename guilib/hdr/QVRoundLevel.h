// QVRoundLevel: a 32 × 32 rotary knob, a shaded ball with a dimple whose
// angle shows the value; dragging around the centre turns it. The range
// covers 300 degrees, from the lower left clockwise over the top to the
// lower right. The knob is drawn into an off-screen bitmap and copied to
// the container's view.
#ifndef QVROUNDLEVEL_H
#define QVROUNDLEVEL_H

#include "QVControl.h"

class BBitmap;
class QVView;

class QVRoundLevel : public QVControl {
public:
  QVRoundLevel(const char* name, uint32 mode);
  ~QVRoundLevel() override;

  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  // The steps are kept for callers; stepping does nothing.
  virtual void IncValue(bool large);
  virtual void DecValue(bool large);

  // Stores without clamping and publishes; no message is sent.
  void SetCurrentValue(float value);
  void SetMinValue(float value);
  void SetMaxValue(float value);
  void SetSmallStep(float step);
  void SetLargeStep(float step);
  float CurrentValue() const { return fValue; }
  float MinValue() const { return fMinimum; }
  float MaxValue() const { return fMaximum; }
  float SmallStep() const { return fSmallStep; }
  float LargeStep() const { return fLargeStep; }

  // Draws the knob at its value into the bitmap.
  void UpdateBitmap();
  const BBitmap* Bitmap() const { return fBitmap; }

private:
  void RedrawIfShown();
  void PublishRange(const char* field, float value);

  float fSmallStep = 16;
  float fLargeStep = 64;
  float fMinimum = 0;
  float fMaximum = 64;
  float fValue = 0;
  QVPoint<int32> fLastHold = QVPoint<int32>(0, 0);
  BBitmap* fBitmap;
  QVView* fView;  // attached to the bitmap, deleted with it
};

#endif
