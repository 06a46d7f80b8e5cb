// BTextControl: a label and a one-line text field side by side, split at
// the divider. The field is a BTextView kept to one line; the control
// invokes when Enter is pressed in it or it loses the keys after a change,
// and sends its modification message as soon as the text changes.
#ifndef PLATFORM_TEXT_CONTROL_H
#define PLATFORM_TEXT_CONTROL_H

#include "Control.h"

class BTextView;

class BTextControl : public BControl {
public:
  BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
               BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BTextControl() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MakeFocus(bool focus = true) override;
  void WindowActivated(bool active) override;
  void FrameResized(float width, float height) override;

  virtual void SetText(const char* text);
  const char* Text() const;
  BTextView* TextView() const;

  // The x where the field starts, in the control's coordinates.
  virtual void SetDivider(float dividingLine);
  float Divider() const;
  // The label's and the text's alignment.
  virtual void SetAlignment(alignment label, alignment text);
  void GetAlignment(alignment* label, alignment* text) const;

  // Sent (a copy, with "when" and "source") after every change of the text.
  virtual void SetModificationMessage(BMessage* message);
  BMessage* ModificationMessage() const;

  void SetEnabled(bool enabled) override;
  void SetLabel(const char* label) override;
  void GetPreferredSize(float* width, float* height) override;

  // Internal, from the field.
  void _TextChanged();
  void _FieldFocusChanged(bool focused);
  void _FieldEnter();

private:
  class Field;

  void LayoutField();
  BRect FieldFrame() const;

  Field* fField;
  BMessage* fModificationMessage;
  float fDivider;
  alignment fLabelAlignment;
  bool fModified;
};

#endif
