// QVCheckBox: a check mark followed by a label; its value, on or off, is
// shown by the mark. Presses anywhere on the box, its mark or its label
// flip it.
#ifndef QVCHECKBOX_H
#define QVCHECKBOX_H

#include "QVControl.h"
#include "View.h"

class QVFlexLabel;
class QVSymbol;

// Messages the parts of check boxes and radio items send their owner.
enum {
  QV_LABEL_CLICKED = 'LABL',
  QV_CHECK_MARK_CLICKED = 'CHEC',
  QV_RADIO_MARK_CLICKED = 'RADI',
  QV_RADIO_ITEM_INVOKED = 'RADS'
};

// A mouse press followed from button down to up: whether one is in
// progress and whether the pointer is over the gadget. Check boxes and
// radio items follow their presses with it.
struct QVPressTracking {
  void Begin()
  {
    inside = true;
    tracking = true;
  }
  // Whether `transit` took the pointer out of the gadget or back in;
  // `inside` then tells which.
  bool Crossed(int32 transit)
  {
    if (transit != B_EXITED_VIEW && transit != B_ENTERED_VIEW) return false;
    inside = transit == B_ENTERED_VIEW;
    return true;
  }
  // Ends the press; whether it ended over the gadget.
  bool End()
  {
    const bool over = inside;
    inside = false;
    tracking = false;
    return over;
  }

  bool inside = false;
  // A mouse press on the gadget is in progress.
  bool tracking = false;
};

class QVCheckBox : public QVControl {
public:
  QVCheckBox(const char* name, uint32 flags);
  ~QVCheckBox() override;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  void SetLabel(const char* text, bool relayout) override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  // Shows and publishes the value without invoking.
  virtual void SetValue(bool on);
  virtual bool Value();

  QVSymbol* Mark() const { return fMark; }
  QVFlexLabel* LabelGadget() const { return fLabelGadget; }

private:
  void FlipMark();

  QVFlexLabel* fLabelGadget;
  QVSymbol* fMark;
  bool fNewValue = false;
  QVPressTracking fPress;
};

#endif
