// BRadioButton: one choice of a group, the group being the radio buttons
// that share its parent. Choosing it (click or Space) turns it on, turns
// the others of the group off, and invokes; clicking it again changes
// nothing.
#ifndef PLATFORM_RADIO_BUTTON_H
#define PLATFORM_RADIO_BUTTON_H

#include "Control.h"

class BRadioButton : public BControl {
public:
  BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BRadioButton() override;

  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void MouseUp(BPoint where) override;
  // Turning one on turns the rest of its group off.
  void SetValue(int32 value) override;
  void GetPreferredSize(float* width, float* height) override;

protected:
  void KeyInvoked() override;

private:
  void Choose();
};

#endif
