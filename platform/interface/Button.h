// BButton: a bevelled push button that invokes when clicked (the button
// released over it) or when Space or Enter is pressed while it has the
// keys. The window's default button, drawn with a heavier frame, also
// answers Enter pressed anywhere in its window.
#ifndef PLATFORM_BUTTON_H
#define PLATFORM_BUTTON_H

#include "Control.h"

class BButton : public BControl {
public:
  BButton(BRect frame, const char* name, const char* label, BMessage* message,
          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
          uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BButton() override;

  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void MouseUp(BPoint where) override;
  void AttachedToWindow() override;
  void DetachedFromWindow() override;

  // Makes the button its window's default button (or stops it being one).
  virtual void MakeDefault(bool flag);
  bool IsDefault() const;

  void GetPreferredSize(float* width, float* height) override;

  // Internal: the window tells the button that it became, or stopped
  // being, the default button.
  void _SetDefaultLook(bool flag);

private:

  bool fDefault;
  bool fWantsDefault;
};

#endif
