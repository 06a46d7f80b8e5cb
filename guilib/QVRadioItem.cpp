// The radio item: a radio-mark symbol and a flexible label, and the search
// that keeps one item of a group on.
#include "QVRadioItem.h"

#include <cstring>

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVFlexLabel.h"
#include "QVSymbol.h"
#include "private/QVButtonParts.h"

using namespace qv_detail;

// Implements a radio button made of a mark and a label, and keeps its neighbours off while it is
// on. Clicks on either child arrive as messages, while presses and the space key come in directly;
// these paths set fValue, call SetOff and then Invoke. SetOff walks the surrounding groups and
// uses SetValueQuiet on the others, which starts no further search. Groups and items are
// recognised by their GadgetType strings.
bool qv_is_radio_group(QVControl* gadget)
{
  if (gadget == nullptr) return false;
  const char* type = gadget->GadgetType();
  return strcmp(type, "RadioArea") == 0 || strcmp(type, "Group") == 0;
}

// Callers cast to QVRadioItem on the strength of this string, so no unrelated class may return it.
bool qv_is_radio_item(QVControl* gadget)
{
  return gadget != nullptr && strcmp(gadget->GadgetType(), "RadioItem") == 0;
}

QVRadioItem::QVRadioItem(const char* name, uint32 flags) : QVControl(name, flags)
{
  fLabelGadget = new QVFlexLabel(nullptr, 0);
  fMark = new QVSymbol(nullptr, 0);
  fMark->SetSymbol(QV_SYMBOL_RADIO);
  AddChild(fMark, nullptr);
  AddChild(fLabelGadget, nullptr);
  fLabelGadget->SetTarget(this, nullptr);
  fMark->SetTarget(this, nullptr);
  // The two codes differ because MessageReceived sets the value itself for a label click but reads
  // it from the mark for a mark click.
  fLabelGadget->SetMessage(uint32(QV_LABEL_CLICKED));
  fMark->SetMessage(uint32(QV_RADIO_MARK_CLICKED));
  SetNavigable(true);
  SetBorder(QVRect<int32>(1, 1, 1, 1));
  SetFrameType(QV_FRAME_FOCUS);
}

QVRadioItem::~QVRadioItem() = default;

const char* QVRadioItem::GadgetType()
{
  return "RadioItem";
}

void QVRadioItem::SetLabel(const char* text, bool relayout)
{
  QVControl::SetLabel(text, true);
  fLabelGadget->SetLabel(text, relayout);
}

bool QVRadioItem::Value()
{
  return fValue;
}

void QVRadioItem::ShowMark(bool on)
{
  SetPressField(fMark, on ? 1 : 0);
}

void QVRadioItem::SetValue(bool on)
{
  if (on != fValue) {
    fValue = on;
    ShowMark(on);
    if (!fQuiet) DS_SetIntegerData(Value(), true);
    RedrawSelf();
  }
  // Runs even when the value did not change; CompleteClick relies on this.
  if (auto* parent = dynamic_cast<QVControl*>(Parent())) SetOff(parent, fScanDepth, true);
}

// Neither publishes nor touches other items. SetOff needs this: with SetValue, each item switched
// off would start a search of its own and switch this one off.
void QVRadioItem::SetValueQuiet(bool on)
{
  if (on == fValue) return;
  fValue = on;
  ShowMark(on);
  RedrawSelf();
}

void QVRadioItem::SetQuietMode(bool quiet)
{
  fQuiet = quiet;
}

bool QVRadioItem::QuietMode()
{
  return fQuiet;
}

void QVRadioItem::SetScanDepth(int32 depth)
{
  fScanDepth = depth;
}

// Works up through radio groups while depth lasts, then down through nested ones. Depth 1 covers
// the item's own group and those inside it; depth 2 adds the group above.
void QVRadioItem::SetOff(QVControl* group, int32 depth, bool up)
{
  if (group == nullptr || depth <= 0) return;
  if (up) {
    auto* parent = dynamic_cast<QVControl*>(group->Parent());
    if (qv_is_radio_group(parent)) SetOff(parent, depth - 1, true);
  }
  for (int32 i = 0; i < group->CountChilds(); i++) {
    QVControl* child = group->ChildAt(i);
    if (qv_is_radio_item(child)) {
      if (child == this) continue;
      auto* item = static_cast<QVRadioItem*>(child);
      // Quiet mode of the item that came on decides this, not that of the item going off, which
      // still reads as on when invoked.
      if (!fQuiet && item->Value()) item->Invoke(nullptr);
      item->SetValueQuiet(false);
    } else if (qv_is_radio_group(child)) {
      SetOff(child, depth + 1, false);
    }
  }
}

void QVRadioItem::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  DS_SetIntegerData(Value(), true);
}

void QVRadioItem::DS_EventReceived(uint32 events)
{
  if ((events & DS_INTEGER_DATA) == 0) return;
  bool on = DS_IntegerData() != 0;
  // The quiet setter keeps received data from being published again from here.
  SetValueQuiet(on);
  // A peer that went off says nothing about this item's group; only an item
  // that came on switches its neighbours off.
  if (on) {
    if (auto* parent = dynamic_cast<QVControl*>(Parent())) SetOff(parent, fScanDepth, true);
  }
}

void QVRadioItem::CompleteClick()
{
  ShowMark(true);
  // Set beforehand, so SetValue finds no change, skips its publishing and redraw, and goes
  // straight to SetOff.
  fValue = true;
  SetValue(true);
  Invoke(nullptr);
}

void QVRadioItem::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case QV_LABEL_CLICKED:
      if (!fValue) CompleteClick();
      break;
    case QV_RADIO_MARK_CLICKED:
      // The mark's own state decides here, and Invoke follows whether it went on or off.
      fValue = PressField(fMark) == 1;
      if (fValue) {
        if (auto* parent = dynamic_cast<QVControl*>(Parent())) SetOff(parent, fScanDepth, true);
      }
      Invoke(nullptr);
      break;
    default:
      QVControl::MessageReceived(message);
  }
}

void QVRadioItem::FocusChanged(bool focused)
{
  SetFocusBit(this, focused);
  RedrawSelf();
}

void QVRadioItem::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
  SetBorder(FrameRect());
  fLabelGadget->SetLabel(Label(), true);
}

// An item that is on refuses the press, since a click can't switch it off. Only the mark changes
// yet; fValue follows in MouseMoved or MouseUp.
bool QVRadioItem::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled() || fValue) return false;
  ShowMark(true);
  fPress.Begin();
  RedrawSelf();
  return true;
}

bool QVRadioItem::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  if (!fPress.tracking || !IsEnabled()) return false;
  if (fPress.Crossed(transit)) {
    bool inside = fPress.inside;
    ShowMark(inside);
    fValue = inside;
    RedrawSelf();
  }
  return true;
}

void QVRadioItem::MouseUp(QVPoint<int32>)
{
  if (fPress.End()) {
    CompleteClick();
  } else {
    // MouseDown takes a press only while the item is off, so going back to off restores the state
    // before the press.
    ShowMark(false);
    fValue = false;
    RedrawSelf();
  }
}

bool QVRadioItem::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (!IsPlainSpace(bytes, modifiers) || !IsEnabled())
    return QVControl::KeyDown(bytes, modifiers, key);
  // The key counts as handled though nothing changes. A disabled item passes the space on to
  // QVControl instead.
  if (fValue) return true;
  SetValue(true);
  Invoke(nullptr);
  RedrawSelf();
  return true;
}
