// QVGroupExpander: a title line with a disclosure icon that shows or hides a
// set of other gadgets, its targets, when clicked or when the space bar is
// pressed on it. Its value (expanded or folded) is published to the data
// registry as 1 or 0, so that gadgets bound to the same name follow it and a
// peer can fold or open it. QVGroupExpanderFixedSize is the same gadget whose
// largest size is its title line.
#ifndef QVGROUPEXPANDER_H
#define QVGROUPEXPANDER_H

#include "QVControl.h"
#include "QVList.h"

class BMessage;
class QVRaster;

class QVGroupExpander : public QVControl {
public:
  QVGroupExpander(const char* name, uint32 flags);
  // Empties the target list; the targets belong to their own parents.
  ~QVGroupExpander() override;

  // Targets are usually siblings that follow the expander in its parent.
  void AddTarget(QVControl* target);
  bool Value() const { return fValue; }
  // Stores the value and applies it.
  void SetValue(bool value);
  // Hides the targets when folded and shows them when expanded, then lays
  // the parent out again.
  void SetValue();
  // Toggles the value, sends the invocation, then applies the value.
  void Switch();

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void SetLabel(const char* text, bool redraw) override;
  // Adds "Source" and "Value" to the message, when one is given, and sets
  // the data value to 1 (expanded) or 0 (folded).
  void FillDataMessage(BMessage* message) override;
  // A new integer value from a peer folds (0) or opens (anything else) the
  // expander; no message is sent.
  void DS_EventReceived(uint32 touched_what) override;

protected:
  // The label's size measured in the gadget's own font and pen.
  QVPoint<int32> LabelSize();

private:
  bool fValue = true;
  bool fSetUpOnce = false;
  QVRaster* fOpenIcon = nullptr;
  QVPoint<int32> fOpenIconSize{0, 0};
  QVRaster* fClosedIcon = nullptr;
  QVPoint<int32> fClosedIconSize{0, 0};
  QVList<QVControl*> fTargets{nullptr, 4};
  int32 fLabelAscent = 0;
};

class QVGroupExpanderFixedSize : public QVGroupExpander {
public:
  QVGroupExpanderFixedSize(const char* name, uint32 flags);

  QVPoint<int32> MaxSize() override;
};

#endif
