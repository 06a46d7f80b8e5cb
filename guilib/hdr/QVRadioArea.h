// QVRadioArea: a vertical group of radio items. Its value is the index of
// the item that is on; every change of choice arrives as 'RADS' from the
// items and is reported with the area's own message.
#ifndef QVRADIOAREA_H
#define QVRADIOAREA_H

#include "QVControl.h"

class QVRadioItem;

class QVRadioArea : public QVControl {
public:
  QVRadioArea(const char* name, uint32 flags);
  ~QVRadioArea() override;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  const char* GadgetType() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  // Switches on the item numbered `index` and every other one off, invoking
  // those that were on; an index out of range switches all off.
  virtual void SetValue(int32 index);
  // The index of the item that is on, -1 when none is (or the window cannot
  // be locked); `item` may be NULL.
  virtual int32 Value(QVRadioItem** item);
  virtual void SetScanDepth(int32 depth);

  int32 ScanDepth() const { return fScanDepth; }
  // Items are numbered 0, 1, 2 ... in child order, the items of nested
  // groups in their place among them. GetSelected answers the number of
  // the item that is on (-1 for none); SetSelected switches on the item
  // numbered `index`. `count` is the number reached before `group`.
  int32 GetSelected(QVControl* group, int32 depth, int32& count, QVControl** item, bool up);
  void SetSelected(QVControl* group, int32 depth, int32& count, int32 index, bool up);
  // Makes every item of `group` and its nested groups report to the area.
  void SetTargetControl(QVControl* group);

private:
  void Retarget(QVRadioItem* item);

  int32 fValue = 0;
  int32 fScanDepth = 1;
};

#endif
