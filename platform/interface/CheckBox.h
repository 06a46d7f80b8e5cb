// BCheckBox: a box that is ticked (B_CONTROL_ON) or not, with its label to
// the right; a click or Space turns it over and invokes.
#ifndef PLATFORM_CHECK_BOX_H
#define PLATFORM_CHECK_BOX_H

#include "Control.h"

class BCheckBox : public BControl {
public:
  BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BCheckBox() override;

  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void MouseUp(BPoint where) override;
  void GetPreferredSize(float* width, float* height) override;

protected:
  void KeyInvoked() override;

private:
  BRect BoxFrame() const;
};

#endif
