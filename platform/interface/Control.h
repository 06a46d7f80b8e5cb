// BControl: a view with a label and a value that sends its message to its
// target when the user operates it. Buttons, check boxes, radio buttons and
// text controls derive from it; it keeps the enabled state, takes the keys
// through keyboard navigation (Tab and Shift+Tab) and marks the focus in
// the keyboard-navigation colour.
#ifndef PLATFORM_CONTROL_H
#define PLATFORM_CONTROL_H

#include <string>

#include "Invoker.h"
#include "View.h"

enum {
  B_CONTROL_OFF = 0,
  B_CONTROL_ON = 1
};

class BControl : public BView, public BInvoker {
public:
  BControl(BRect frame, const char* name, const char* label, BMessage* message,
           uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
           uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BControl() override;

  // Without a target of its own the control sends to its window; its view
  // colour follows the panel it sits on unless it was given one.
  void AttachedToWindow() override;
  void MakeFocus(bool focus = true) override;
  // Space and Enter operate the control (SetValue then Invoke through
  // KeyInvoked); Tab and Shift+Tab move the keys on.
  void KeyDown(const char* bytes, int32 numBytes) override;
  void WindowActivated(bool active) override;

  virtual void SetLabel(const char* label);
  const char* Label() const;
  virtual void SetValue(int32 value);
  int32 Value() const;
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;

  // Sends a copy of `message` (the control's own when NULL) with "when",
  // "source" and "be:value" added.
  status_t Invoke(BMessage* message = NULL) override;

  // The size that fits the label; the control keeps its left-top.
  virtual void GetPreferredSize(float* width, float* height);
  virtual void ResizeToPreferred();

protected:
  // What Space or Enter do; the base class invokes.
  virtual void KeyInvoked();
  // Whether the keyboard-navigation mark is to be drawn now.
  bool IsFocusVisible() const;
  // Sets the value without redrawing or telling anyone.
  void SetValueNoUpdate(int32 value);
  // While the mouse button that went down in the control is held.
  bool IsTracking() const { return fTracking; }
  void SetTracking(bool tracking) { fTracking = tracking; }
  // What colour the label's text has now.
  rgb_color LabelColor() const;
  // Draws the label with its baseline centred in the bounds from `x` on,
  // underlined in the keyboard-navigation colour while it has the keys.
  void DrawLabel(float x);
  // Press tracking for controls that act when released over: the press
  // shows while the pointer stays over the control. EndPress answers
  // whether the release was over it.
  void StartPress();
  void FollowPress(BPoint where);
  bool EndPress(BPoint where);
  bool IsPressed() const { return fPressed; }

private:
  std::string fLabel;
  int32 fValue;
  bool fEnabled;
  bool fTracking;
  bool fPressed;
  bool fOwnViewColor;
};

#endif
