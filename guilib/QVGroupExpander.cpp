// The group expander: a disclosure line that shows and hides its targets,
// and its fixed-size form.
#include "QVGroupExpander.h"

#include <algorithm>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "QVIconManager.h"

namespace {

// Draws a label with an open or closed icon and keeps a list of target controls hidden or shown
// according to one flag, fValue. A mouse release or a plain space goes through Switch(), which
// flips the flag and notifies before the targets change. Program calls and data events set the
// flag directly and skip that notification. Every path ends in the argument-less SetValue(), which
// applies the flag to the targets and has the parent group lay itself out again.
const char kIconName[] = "GroupExpander";
// The label starts this far right of the inner area's left edge, past the
// icon column.
constexpr int32 kLabelOffset = 20;
constexpr int32 kBorderWidening = 6;

}  // namespace

// Both sizes are filled in by GetIcon() through its reference argument. If a picture is missing,
// the pointer is null and the size keeps its former value, which is why Draw() tests the pointer.
QVGroupExpander::QVGroupExpander(const char* name, uint32 flags)
    : QVControl(name, flags)
{
  // The icons stay the icon manager's.
  fOpenIcon = QVIconManager::GetIcon(kIconName, fOpenIconSize, QV_ICON_SELECTED);
  fClosedIcon = QVIconManager::GetIcon(kIconName, fClosedIconSize, QV_ICON_NORMAL);
  QVRect<int32> border = Border();
  // Each side grows by the same amount, so a border of 2 becomes 8.
  SetBorder(QVRect<int32>(border.left + kBorderWidening, border.top + kBorderWidening,
                          border.right + kBorderWidening, border.bottom + kBorderWidening));
  SetNavigable(true);
  // The frame starts with no state bits; FocusChanged() later sets and clears the focus bit alone.
  SetFrameState(0);
  SetFrameType(QV_FRAME_FOCUS);
}

QVGroupExpander::~QVGroupExpander()
{
  fTargets.MakeEmpty();
}

void QVGroupExpander::AddTarget(QVControl* target)
{
  if (target != nullptr) fTargets.AddItem(target);
}

// Sets the state without calling Invoke(), unlike Switch().
void QVGroupExpander::SetValue(bool value)
{
  fValue = value;
  SetValue();
}

// Applies fValue to the targets, then resets the parent's layout once, after the loop, rather than
// once per target. With no parent, or one that is not a QVGroup, the cast gives null and only the
// visibility changes.
void QVGroupExpander::SetValue()
{
  for (int32 i = 0; i < fTargets.CountItems(); i++) {
    if (QVControl* target = fTargets.ItemAt(i)) target->Hide(!fValue);
  }
  if (auto* parent = dynamic_cast<QVGroup*>(Parent())) parent->ResetLayout(true, false);
}

void QVGroupExpander::Switch()
{
  fValue = !fValue;
  // The flag is already flipped here, so code that reads it during the call gets the new state,
  // while the targets are still to be updated.
  Invoke(nullptr);
  SetValue();
}

QVPoint<int32> QVGroupExpander::LabelSize()
{
  return StringSize(Label(), nullptr, nullptr, -1, 0, true);
}

void QVGroupExpander::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
  // Only the ascent is wanted here; Draw() adds it to the label's top to find the baseline.
  StringSize(Label(), &fLabelAscent, nullptr, -1, 0, true);
  // Targets added while the dialog was built follow a value set before the
  // first layout.
  if (!fSetUpOnce) {
    fSetUpOnce = true;
    SetValue();
  }
}

// With a 50 by 12 label, 11 by 11 icons and insets of 6 on each side, the width is 50 + 12 + 20 =
// 82 and the height 12 + 12 = 24.
QVPoint<int32> QVGroupExpander::MinSize()
{
  const QVPoint<int32> label = LabelSize();
  const QVRect<int32> insets = FrameRect();
  const int32 iconWidth = std::max(fOpenIconSize.x, fClosedIconSize.x);
  const int32 iconHeight = std::max(fOpenIconSize.y, fClosedIconSize.y);
  // The label is drawn past the icon column, so the column is at least as
  // wide as the label's offset: at its minimum width the whole label shows.
  const int32 width = label.x + insets.left + insets.right + std::max(iconWidth, kLabelOffset);
  const int32 height = std::max(label.y, iconHeight) + insets.top + insets.bottom;
  return QVPoint<int32>(width, height);
}

QVPoint<int32> QVGroupExpander::MaxSize()
{
  // Only the width may stretch; the height is pinned to the minimum.
  return QVPoint<int32>(kMaxExtent, MinSize().y);
}

void QVGroupExpander::Draw(QVRect<int32> update)
{
  if (IsHidden() || IsFolded()) return;
  QVControl::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  // Without targets there is nothing to disclose, so no icon is drawn, but the label keeps its
  // offset.
  if (fTargets.CountItems() > 0) {
    QVRaster* icon = fValue ? fOpenIcon : fClosedIcon;
    const QVPoint<int32>& size = fValue ? fOpenIconSize : fClosedIconSize;
    if (icon != nullptr)
      DrawRaster(icon, QVPoint<int32>(inner.left, inner.top + (inner.Height() - size.y + 2) / 2));
  }
  const QVPoint<int32> label = LabelSize();
  SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DARK);
  DrawString(Label(),
             QVPoint<int32>(inner.left + kLabelOffset,
                            inner.top + (inner.Height() + 1 - label.y) / 2 + fLabelAscent),
             nullptr, -1, 0, true);
}

void QVGroupExpander::FocusChanged(bool focused)
{
  if (focused)
    SetFrameState(FrameState() | QV_STATE_FOCUSED);
  else
    SetFrameState(FrameState() & ~static_cast<qv_frame_state>(QV_STATE_FOCUSED));
  RedrawSelf();
}

bool QVGroupExpander::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  RedrawSelf();
  return true;
}

void QVGroupExpander::MouseUp(QVPoint<int32>)
{
  // A control disabled while the button was held no longer acts.
  if (!IsEnabled()) return;
  Switch();
  RedrawSelf();
}

bool QVGroupExpander::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // Space with one of these modifiers held is passed on to the base class, as is any key while the
  // control is disabled.
  const uint32 held = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY;
  if (bytes != nullptr && static_cast<uint8>(bytes[0]) == B_SPACE && (modifiers & held) == 0
      && IsEnabled()) {
    Switch();
    RedrawSelf();
    return true;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

const char* QVGroupExpander::GadgetType()
{
  return "Group";
}

void QVGroupExpander::SetLabel(const char* text, bool redraw)
{
  QVControl::SetLabel(text, redraw);
  // MinSize() depends on the label's width, so a new text calls for a new layout.
  ResetLayout(true, false);
}

void QVGroupExpander::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // BMessage appends to a name that already exists, so the old entries go first and a reused
    // message carries one value.
    message->RemoveName("Source");
    message->AddPointer("Source", this);
    message->RemoveName("Value");
    message->AddBool("Value", fValue);
  }
  DS_SetIntegerData(fValue ? 1 : 0);
}

void QVGroupExpander::DS_EventReceived(uint32 touched_what)
{
  if ((touched_what & DS_INTEGER_DATA) == 0) return;
  fValue = DS_IntegerData() != 0;
  SetValue();
}

QVGroupExpanderFixedSize::QVGroupExpanderFixedSize(const char* name, uint32 flags)
    : QVGroupExpander(name, flags)
{
}

// Replaces the stretching width with one that follows the label: a label 50 wide gives a limit of
// 82.
QVPoint<int32> QVGroupExpanderFixedSize::MaxSize()
{
  const QVPoint<int32> label = LabelSize();
  return QVPoint<int32>(label.x + 32, label.y + 4);
}
