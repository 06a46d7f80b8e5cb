// The radio area: numbers its radio items, reads and sets which one is on,
// and reports changes of choice with its own message.
#include "QVRadioArea.h"

#include "Message.h"
#include "QVCheckBox.h"
#include "QVRadioItem.h"

// Treats the radio items below it, including those in nested groups, as one numbered choice.
// GetSelected and SetSelected walk the children in order and carry a running count, which serves
// as the item's index. Retarget makes items report to this area, and each report leads to a new
// search and then to the area's own Invoke. fValue holds the last index found or asked for.
QVRadioArea::QVRadioArea(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetOrientation(1);
}

QVRadioArea::~QVRadioArea() = default;

const char* QVRadioArea::GadgetType()
{
  return "RadioArea";
}

// Items get the new depth only when Retarget next reaches them, as in Value or RenderSetup.
void QVRadioArea::SetScanDepth(int32 depth)
{
  fScanDepth = depth;
}

// Overwrites the item's own message code and target, so the item must already have a message.
void QVRadioArea::Retarget(QVRadioItem* item)
{
  item->Message()->what = QV_RADIO_ITEM_INVOKED;
  item->SetTarget(this, nullptr);
  item->SetScanDepth(fScanDepth);
}

void QVRadioArea::SetTargetControl(QVControl* group)
{
  for (int32 i = 0; i < group->CountChilds(); i++) {
    QVControl* child = group->ChildAt(i);
    if (qv_is_radio_item(child))
      Retarget(static_cast<QVRadioItem*>(child));
    else if (qv_is_radio_group(child))
      SetTargetControl(child);
  }
}

// Returns the count of items passed before the first one that is on: off, off, on gives 2; none
// gives -1. Each item met on the way is retargeted. Going up uses up depth, so a depth of 1 stops
// below the parent, while going down adds to it and is never cut short.
int32 QVRadioArea::GetSelected(QVControl* group, int32 depth, int32& count, QVControl** item,
                               bool up)
{
  if (group == nullptr || depth <= 0) return -1;
  for (int32 i = 0; i < group->CountChilds(); i++) {
    QVControl* child = group->ChildAt(i);
    if (qv_is_radio_item(child)) {
      auto* radio = static_cast<QVRadioItem*>(child);
      Retarget(radio);
      if (radio->Value()) {
        if (item != nullptr) *item = radio;
        return count;
      }
      count++;
    } else if (qv_is_radio_group(child)) {
      int32 found = GetSelected(child, depth + 1, count, item, false);
      if (found >= 0) return found;
    }
  }
  if (up) {
    auto* parent = dynamic_cast<QVControl*>(group->Parent());
    if (qv_is_radio_group(parent)) return GetSelected(parent, depth - 1, count, item, true);
  }
  return -1;
}

void QVRadioArea::SetSelected(QVControl* group, int32 depth, int32& count, int32 index,
                              bool up)
{
  if (group == nullptr || depth < 1) return;
  if (up) {
    auto* parent = dynamic_cast<QVControl*>(group->Parent());
    if (qv_is_radio_group(parent)) {
      // The parent's pass counts on a copy, so numbering in this group still starts from the count
      // passed in.
      int32 outer = count;
      SetSelected(parent, depth - 1, outer, index, true);
    }
  }
  for (int32 i = 0; i < group->CountChilds(); i++) {
    QVControl* child = group->ChildAt(i);
    if (qv_is_radio_item(child)) {
      auto* radio = static_cast<QVRadioItem*>(child);
      if (count == index) {
        radio->SetValueQuiet(true);
      } else if (radio->Value()) {
        // The item is invoked while it still reads as on. An index that matches no item, such as
        // -1, switches off the items it meets.
        radio->Invoke(nullptr);
        radio->SetValueQuiet(false);
      }
      count++;
    } else if (qv_is_radio_group(child)) {
      SetSelected(child, depth + 1, count, index, false);
    }
  }
}

// Searches afresh on each call. Without the lock it returns -1 and leaves both fValue and *item
// alone; with no item on, *item becomes null.
int32 QVRadioArea::Value(QVRadioItem** item)
{
  if (!Lock()) return -1;
  int32 count = 0;
  QVControl* found = nullptr;
  fValue = GetSelected(this, fScanDepth, count, &found, true);
  if (item != nullptr) *item = static_cast<QVRadioItem*>(found);
  Unlock();
  return fValue;
}

void QVRadioArea::SetValue(int32 index)
{
  if (!Lock()) return;
  int32 count = 0;
  SetSelected(this, fScanDepth, count, index, true);
  // Kept even if no item has this index yet, so that RenderSetup can apply it once items exist.
  fValue = index;
  Unlock();
}

void QVRadioArea::MessageReceived(BMessage* message)
{
  if (message->what == QV_RADIO_ITEM_INVOKED) {
    fValue = Value(nullptr);
    Invoke(nullptr);
    return;
  }
  QVControl::MessageReceived(message);
}

void QVRadioArea::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  DS_SetIntegerData(Value(nullptr), true);
}

void QVRadioArea::DS_EventReceived(uint32 events)
{
  if ((events & DS_INTEGER_DATA) != 0) SetValue(int32(DS_IntegerData()));
}

void QVRadioArea::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
  // An item the program switched on itself stays on; the stored index is
  // applied only while no item is on (a new area starts with its first).
  int32 count = 0;
  int32 on = GetSelected(this, fScanDepth, count, nullptr, true);
  if (on >= 0)
    fValue = on;
  else
    SetValue(fValue);
  // GetSelected stops at the first item that is on, so the items after it are retargeted only by
  // this full walk.
  SetTargetControl(this);
}
