// QVPopSlider: a small button with a triangle; pressing it opens a
// borderless floating window holding a 128-pixel slider
// (QVPopSliderSlider) placed so that the knob lies under the pointer, or
// as near as the screen's edges let it. The held button then drags that
// knob from where it was until it is released, when the window closes. The
// values live in the pop-up slider and survive every closing.
#ifndef QVPOPSLIDER_H
#define QVPOPSLIDER_H

#include "QVControl.h"

class QVContainer;
class QVRaster;
class QVWindow;

class QVPopSliderSlider : public QVControl {
public:
  QVPopSliderSlider();
  ~QVPopSliderSlider() override;

  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // The knob centre's coordinate along the track (x horizontal, y
  // vertical), in the container's coordinates.
  int32 KnobCentre();
  // Takes the press that opened the pop-up: the pointer's coordinate along
  // the track, and where the screen's edge lies on the side the pointer is
  // ahead of the knob (the pop-up kept on the screen is then no longer
  // centred on the pointer). The press alone changes nothing; a move drags
  // the knob from where it was, catching up with the pointer by the time
  // the pointer reaches that edge, so that the whole track stays in reach.
  void Grab(int32 pointer, int32 edge);

  float fMinimum = 0;
  float fMaximum = 256;
  float fValue = 0;
  float fModula = 0.1f;

private:
  // The track's ends along the slider's orientation.
  void Track(int32* a, int32* b);

  QVRaster* fKnob = nullptr;
  QVPoint<int32> fKnobSize = QVPoint<int32>(0, 0);
  // The press (Grab) until the release: where it was, how far the pointer
  // was from the knob's centre, the screen's edge, and whether the
  // pointer has left the press's place since.
  bool fGrabbed = false;
  bool fMoved = false;
  int32 fPress = 0;
  int32 fOffset = 0;
  int32 fEdge = 0;
};

class QVPopSlider : public QVControl {
public:
  QVPopSlider(const char* name, uint32 mode);
  ~QVPopSlider() override;

  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;
  void MessageReceived(BMessage* message) override;

  // Stored as given, without clamping.
  virtual void SetMinValue(float value);
  virtual void SetMaxValue(float value);
  virtual void SetValue(float value);

  float MinValue() const;
  float MaxValue() const;
  // The value snapped to the modula.
  float Value() const;
  void SetModulaValue(float modula);

  // The open pop-up window, or null while closed.
  QVWindow* PopUpWindow() const { return fWindow; }
  QVPopSliderSlider* PopUpSlider() const { return fSlider; }

private:
  void ClosePopUp();

  QVWindow* fWindow = nullptr;
  QVPopSliderSlider* fSlider;
  QVContainer* fContainer = nullptr;
  QVControl* fGroup;
};

#endif
