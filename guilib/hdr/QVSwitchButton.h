// QVSwitchButton: a push button that stays in. Each click flips it between
// out (off) and in (on); a press dragged out and released leaves it as it
// was.
#ifndef QVSWITCHBUTTON_H
#define QVSWITCHBUTTON_H

#include "QVControl.h"

class QVSwitchButton : public QVControl {
public:
  QVSwitchButton(const char* name, uint32 flags);
  ~QVSwitchButton() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool KeyUp(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  // Shows and publishes the value without invoking.
  virtual void SetValue(bool on);
  virtual bool Value();

private:
  void ShowOn(bool on);

  int32 fLabelWidth = 0;
  int32 fLabelHeight = 0;
  int32 fLabelAscent = 0;
  bool fNewValue = false;
  bool fInside = false;
  bool fTracking = false;
};

#endif
