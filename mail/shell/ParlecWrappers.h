// The mail client's wrappers of toolkit gadgets: one constructor for the
// usual set-up (label, command code, target, left alignment, enabling,
// keyboard navigation) and setters that do nothing, and so neither redraw
// nor relayout, when the value asked for is already the current one. The
// cycle wrapper, used by the store's account lists, is ParlecCycle.
#ifndef PARLEC_WRAPPERS_H
#define PARLEC_WRAPPERS_H

#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVLabel.h"
#include "QVLabeledString.h"
#include "QVRadioItem.h"
#include "QVRect.h"
#include "QVStatusText.h"
#include "QVString.h"
#include "QVTitleGroup.h"
#include "QVToolBarIcon.h"

class BHandler;
class ParlecBitmap;

class ParlecQVToolBarIcon : public QVToolBarIcon {
public:
  // The picture is the cell `cell` of the icon strip holding `strip`.
  ParlecQVToolBarIcon(const char* label, QVRect<int32> cell, long strip, uint32 command,
                      BHandler* target, bool active, bool navigable, qv_toolbaricon_mode mode);
  // The same, with the disabled picture cut from the same cell of
  // `disabled_strip`.
  ParlecQVToolBarIcon(const char* label, QVRect<int32> cell, long strip, long disabled_strip,
                      uint32 command, BHandler* target, bool active, bool navigable,
                      qv_toolbaricon_mode mode);
  // The picture copied from `bitmap`, which stays the caller's.
  ParlecQVToolBarIcon(const char* label, ParlecBitmap* bitmap, uint32 command, BHandler* target,
                      bool active, bool navigable, qv_toolbaricon_mode mode);

  // Enables or disables the button unless it already is.
  void active(bool on);

private:
  void Setup(const char* label, uint32 command, BHandler* target, bool on, bool navigable,
             qv_toolbaricon_mode mode);
};

class ParlecStatusText : public QVStatusText {
public:
  ParlecStatusText();
  // Sets a different text and redraws at once; the same text does nothing.
  void SetLabel(const char* text);
  using QVStatusText::SetLabel;
};

class ParlecRadioItem : public QVRadioItem {
public:
  ParlecRadioItem(const char* label, uint32 command, BHandler* target);
};

class ParlecCheckBox : public QVCheckBox {
public:
  ParlecCheckBox(const char* label, uint32 command, BHandler* target);
  void SetValue(bool on) override;
  void SetEnabled(bool on);
  using QVCheckBox::SetEnabled;
};

class ParlecButton : public QVButton {
public:
  ParlecButton(const char* label, uint32 command, BHandler* target, bool enabled, bool navigable);
  void Hide(bool hidden) override;
};

class ParlecLabel : public QVLabel {
public:
  ParlecLabel(const char* label, long alignment);
  ParlecLabel(const char* label, QVPoint<int32> minimum, long alignment);
};

class ParlecLabeledString : public QVLabeledString {
public:
  ParlecLabeledString(const char* label, const char* text);
  void SetText(const char* text) override;
  void SetEnabled(bool on);
  using QVLabeledString::SetEnabled;
};

// A one-line text field that sends its command to its target when Enter is
// pressed, before the field itself handles the key.
class ParlecString : public QVString {
public:
  ParlecString(const char* text, uint32 command, BHandler* target);
  void SetText(const char* text, bool redraw) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  void SetEnabled(bool on);
  using QVString::SetEnabled;

  uint32 command;
  BHandler* target;
};

class ParlecSpacer : public QVControl {
public:
  // A `fixed` spacer keeps exactly its size; another may grow.
  ParlecSpacer(QVPoint<int32> size, bool fixed);
};

class ParlecGroup : public QVControl {
public:
  explicit ParlecGroup(long orientation);
  ParlecGroup(const char* name, long orientation);
};

class ParlecTitleGroup : public QVTitleGroup {
public:
  ParlecTitleGroup(const char* title, long orientation);
};

#endif
