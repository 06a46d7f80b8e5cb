// QVRadioItem: a radio mark followed by a label. Switching it on switches
// off every other radio item of its group, searched through nested groups
// as far as its scan depth allows, and invokes the ones that were on.
#ifndef QVRADIOITEM_H
#define QVRADIOITEM_H

#include "QVCheckBox.h"
#include "QVControl.h"

class QVFlexLabel;
class QVSymbol;

class QVRadioItem : public QVControl {
public:
  QVRadioItem(const char* name, uint32 flags);
  ~QVRadioItem() override;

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

  // Sets the value (publishing it unless quiet) and switches the other
  // items of the group off. It does not invoke this item.
  virtual void SetValue(bool on);
  virtual bool Value();
  // Quiet mode: no publication in SetValue, and the items this one switches
  // off are not invoked.
  virtual void SetQuietMode(bool quiet);
  virtual bool QuietMode();
  // How many group levels the search for the other items climbs.
  virtual void SetScanDepth(int32 depth);

  int32 ScanDepth() const { return fScanDepth; }
  // Sets the value and the mark only.
  void SetValueQuiet(bool on);
  // Switches off the items of `group` other than this one, invoking those
  // that were on unless this item is quiet; climbs `depth` - 1 levels when
  // `up` is true and enters nested groups to any depth.
  void SetOff(QVControl* group, int32 depth, bool up);

  QVSymbol* Mark() const { return fMark; }

private:
  void ShowMark(bool on);
  void CompleteClick();

  QVFlexLabel* fLabelGadget;
  QVSymbol* fMark;
  bool fValue = false;
  QVPressTracking fPress;
  int32 fScanDepth = 1;
  bool fQuiet = false;
};

// Whether a gadget is a group the radio searches enter.
bool qv_is_radio_group(QVControl* gadget);
bool qv_is_radio_item(QVControl* gadget);

#endif
