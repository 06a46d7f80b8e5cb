// QVButton: the toolkit's push button. It shows one line of label text in a
// button frame, looks pressed while the mouse or Enter/Space holds it down,
// and invokes its message when the press ends over it. Picture, tool-bar and
// program-made buttons derive from it and keep its press handling.
#ifndef QVBUTTON_H
#define QVBUTTON_H

#include "QVControl.h"

class QVButton : public QVControl {
public:
  QVButton(const char* name, uint32 flags);
  ~QVButton() override;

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
  void SetLabel(const char* text, bool relayout) override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  // The label's size as last measured.
  int32 LabelWidth() const { return fLabelWidth; }
  int32 LabelHeight() const { return fLabelHeight; }
  bool IsTracking() const { return fTracking; }

protected:
  // Shows the button pressed (press field 1) or released, keeping the
  // state bits 0x010 to 0x800.
  void SetPressed(bool pressed);
  bool IsPressed() const { return (FrameState() & QV_STATE_LEVEL_MASK) == QV_STATE_DOWN; }
  // Whether a key takes part in pressing the button: Enter or Space, on an
  // enabled button, without Shift/Command/Control unless the button is the
  // default one.
  bool IsPressKey(const char* bytes, uint32 modifiers);

  int32 fLabelWidth = 0;
  int32 fLabelHeight = 0;
  int32 fLabelAscent = 0;
  bool fTracking = false;
};

#endif
