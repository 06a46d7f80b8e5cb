// Symbol buttons: their pictures from the icon manager (or two drawn spin
// arrows), and the press behaviour of each kind of symbol.
#include "QVSymbol.h"

#include "InterfaceDefs.h"
#include "QVIconManager.h"
#include "private/QVButtonParts.h"

using namespace qv_detail;

namespace {

// Icon names by symbol id; NULL for ids without a picture.
const char* const kIconNames[] = {
    "ArrowUp",    "ArrowDown",  "ArrowLeft", "ArrowRight", "Checkmark",   "Radio",
    "PopFont",    "PopList",    nullptr,     nullptr,      "Play",        "Stop",
    "Pause",      "Rewind",     "Forward",   "FastRewind", "FastForward", nullptr,
    nullptr,      nullptr,      "PopString", "PopFile",    nullptr,       nullptr,
    "View",       "Edit",       "StopSmall", "ExpandLeft", "ExpandLeftDouble",
    "ExpandRight", "ExpandRightDouble"};
const int32 kIdCount = int32(sizeof(kIconNames) / sizeof(kIconNames[0]));

// The table covers ids 0 to 30. An id outside it gives NULL just like an entry without a picture,
// so SetIcon needs a single test.
const char* IconName(int32 id)
{
  return id >= 0 && id < kIdCount ? kIconNames[id] : nullptr;
}

}  // namespace

QVSymbol::QVSymbol(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetSymbol(QV_SYMBOL_ARROW_LEFT);
}

QVSymbol::~QVSymbol() = default;

// The kind is worked out from fSymbol on each call, and the input methods branch on it. An id
// outside the icon table is kNone, which MouseDown refuses.
QVSymbol::Kind QVSymbol::SymbolKind() const
{
  switch (fSymbol) {
    case QV_SYMBOL_CHECKMARK:
      return Kind::kCheck;
    case QV_SYMBOL_RADIO:
      return Kind::kRadio;
    case QV_SYMBOL_TOGGLE:
    case QV_SYMBOL_VIEW:
    case QV_SYMBOL_EDIT:
      return Kind::kToggle;
    case 17:
    case 18:
    case 19:
    case 22:
      return Kind::kNone;
    default:
      return fSymbol >= 0 && fSymbol < kIdCount ? Kind::kPush : Kind::kNone;
  }
}

bool QVSymbol::Repeats() const
{
  // The range test relies on the four arrow ids lying next to each other.
  return (fSymbol >= QV_SYMBOL_ARROW_UP && fSymbol <= QV_SYMBOL_ARROW_RIGHT) || IsSpinArrow();
}

bool QVSymbol::TakesKeys() const
{
  return fSymbol == QV_SYMBOL_POP_FONT || fSymbol == QV_SYMBOL_STOP_SMALL;
}

void QVSymbol::SetPressField(int32 level)
{
  // The qualifier is needed: this method hides the free function of the same name.
  qv_detail::SetPressField(this, level);
}

void QVSymbol::SetSymbol(int32 id)
{
  fSymbol = id;
  SetNavigable(false);
  if (IsSpinArrow()) {
    SetBackgroundPen(QV_PEN_BG_BUTTON);
    SetFrameType(QV_FRAME_FIELD_BUTTON);
    SetHoldType(1);
  } else {
    SetBackgroundPen(QV_PEN_NONE);
    SetFrameType(QV_FRAME_NONE);
  }
  SetIcon();
  // Frame and picture size may both have changed, and MinSize and MaxSize depend on them.
  ResetLayout(true, false);
}

void QVSymbol::SetIcon()
{
  // Cleared first, so that a symbol without a picture does not keep the size of the previous one.
  fPictureSize = QVPoint<int32>(0, 0);
  const char* name = IconName(fSymbol);
  if (name == nullptr) {
    // Symbols without a picture of their own show none, rather than
    // whatever the previous symbol showed.
    fNormal = fSelected = fNormalDisabled = fSelectedDisabled = nullptr;
    return;
  }
  fNormal = QVIconManager::GetIcon(name, fPictureSize, QV_ICON_NORMAL);
  fSelected = QVIconManager::GetIcon(name, QV_ICON_SELECTED);
  fNormalDisabled = QVIconManager::GetIcon(name, QV_ICON_NORMAL_DISABLED);
  fSelectedDisabled = QVIconManager::GetIcon(name, QV_ICON_SELECTED_DISABLED);
}

const char* QVSymbol::GadgetType()
{
  return "Button";
}

// A push symbol reports false even while it is held down; its press field is only a passing state.
bool QVSymbol::Value()
{
  switch (SymbolKind()) {
    case Kind::kCheck:
    case Kind::kRadio:
      return PressField() == QV_STATE_DOWN;
    case Kind::kToggle:
      return PressField() != 0;
    default:
      return false;
  }
}

void QVSymbol::SetValue(bool on)
{
  // Check marks and radio marks are not set here; their press field is changed in MouseDown.
  if (SymbolKind() != Kind::kToggle) return;
  SetPressField(on ? 1 : 0);
  SetBackgroundPen(on ? QV_PEN_MARK : QV_PEN_BG_BUTTON);
  DS_SetIntegerData(on, true);
  RedrawSelf();
}

void QVSymbol::FillDataMessage(BMessage*)
{
  if (SymbolKind() == Kind::kToggle) DS_SetIntegerData(Value(), true);
}

void QVSymbol::DS_EventReceived(uint32 events)
{
  if (SymbolKind() == Kind::kToggle && (events & DS_INTEGER_DATA) != 0)
    SetValue(DS_IntegerData() != 0);
}

void QVSymbol::FocusChanged(bool focused)
{
  SetFocusBit(this, focused);
  RedrawSelf();
}

QVPoint<int32> QVSymbol::ComputeSize(QVPoint<int32> base)
{
  QVPoint<int32> insets = FrameInsets(this);
  // MinSize and MaxSize both come through here, so fSize holds whichever was asked for last. With
  // insets of 2 by 2, a spin arrow gets 14 by 7 as its minimum and 14 by 66 as its maximum.
  fSize = QVPoint<int32>(base.x + insets.x, base.y + insets.y);
  return fSize;
}

QVPoint<int32> QVSymbol::MinSize()
{
  return ComputeSize(IsSpinArrow() ? QVPoint<int32>(12, 5) : fPictureSize);
}

QVPoint<int32> QVSymbol::MaxSize()
{
  return ComputeSize(IsSpinArrow() ? QVPoint<int32>(12, 64) : fPictureSize);
}

void QVSymbol::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  Kind kind = SymbolKind();
  // Ends the tracking of a push in progress: MouseMoved passes moves to the base class once this
  // is false.
  if (kind == Kind::kPush) fPressByte = false;
  if (kind == Kind::kCheck || kind == Kind::kRadio) SetBackgroundFromParent();
  // Brings the pen back in line with the stored value without going through SetValue, which would
  // also publish the value and redraw.
  if (fSymbol == QV_SYMBOL_TOGGLE) {
    bool on = Value();
    SetPressField(on ? 1 : 0);
    SetBackgroundPen(on ? QV_PEN_MARK : QV_PEN_BG_BUTTON);
  }
  SetIcon();
}

void QVSymbol::Draw(QVRect<int32> update)
{
  QVRect<int32> inner = CutFrame(Frame());
  if (IsSpinArrow()) {
    QVFrame::Draw(update);
    SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_HALFDARK);
    // Centres a triangle 4 pixels wide: an inner frame from 10 to 22 gives c = 14, so the base
    // runs from 14 to 18 with the tip at 16.
    int32 c = ((inner.right - inner.left) - 4) / 2 + inner.left;
    // A pressed arrow is drawn one pixel further right and down.
    int32 p = PressField() == 1 ? 1 : 0;
    if (fSymbol == QV_SYMBOL_SPIN_UP)
      FillTriangle(QVPoint<int32>(c + 2 + p, inner.top + 1 + p),
                   QVPoint<int32>(c + p, inner.bottom - 1 + p),
                   QVPoint<int32>(c + 4 + p, inner.bottom - 1 + p), 0);
    else
      FillTriangle(QVPoint<int32>(c + p, inner.top + 1 + p),
                   QVPoint<int32>(c + 4 + p, inner.top + 1 + p),
                   QVPoint<int32>(c + 2 + p, inner.bottom - 1 + p), 0);
    return;
  }
  if (fNormal == nullptr) return;
  bool pressed = PressField() == 1;
  bool enabled = IsEnabled();
  QVRaster* picture = pressed ? (enabled ? fSelected : fSelectedDisabled)
                              : (enabled ? fNormal : fNormalDisabled);
  // A missing state picture falls back to the normal one.
  if (picture == nullptr) picture = fNormal;
  // A picture with alpha does not cover what lies beneath it, so the background is painted again
  // first; otherwise the previous state's picture could show through.
  if (QVIconManager::HasAlpha(picture)) FillParentBackground(this, Frame());
  DrawRaster(picture, QVPoint<int32>(inner.left, inner.top));
}

// The common action of a push symbol, reached from a mouse release, from each repeat of a held
// arrow and from a key release.
void QVSymbol::InvokePush()
{
  Invoke(nullptr);
  DS_SendEvent(0);
}

// fPressByte has two meanings: for a push symbol it says that a press is being tracked, for the
// other kinds it keeps the value from before the press, which MouseUp compares with the current
// one.
bool QVSymbol::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  switch (SymbolKind()) {
    case Kind::kPush:
      SetPressField(1);
      fPressByte = true;
      RedrawSelf();
      return true;
    case Kind::kCheck:
      fPressByte = Value();
      SetPressField(fPressByte ? 0 : 1);
      RedrawSelf();
      return true;
    case Kind::kRadio:
      // A mark that is on stays on; the release then finds no change.
      fPressByte = Value();
      if (fPressByte) return true;
      SetPressField(1);
      RedrawSelf();
      return true;
    case Kind::kToggle:
      fPressByte = Value();
      // A toggle changes and publishes its value at the press already, while check marks and radio
      // marks publish on release.
      SetValue(!fPressByte);
      RedrawSelf();
      return true;
    case Kind::kNone:
      break;
  }
  return false;
}

bool QVSymbol::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (SymbolKind() != Kind::kPush || !fPressByte || !IsEnabled())
    return QVControl::MouseMoved(point, transit, drag);
  if (transit == B_EXITED_VIEW || transit == B_ENTERED_VIEW) {
    // The press field follows the pointer while fPressByte stays true, so coming back presses the
    // symbol again and MouseUp can tell inside from outside by the field.
    SetPressField(transit == B_ENTERED_VIEW ? 1 : 0);
    RedrawSelf();
  } else {
    QVControl::MouseMoved(point, transit, drag);
  }
  return true;
}

void QVSymbol::MouseHold(QVPoint<int32> point, uint32)
{
  Kind kind = SymbolKind();
  if (kind == Kind::kPush) {
    // Arrows repeat wherever the pointer is.
    if (Repeats()) InvokePush();
  } else if (kind == Kind::kToggle && IsEnabled()) {
    bool inside = Frame().Contains(point);
    // Inside shows the flipped value and outside the old one. A toggle that was off goes back to
    // off when held outside, and a release there finds no change and invokes nothing.
    SetValue(inside ? !fPressByte : fPressByte);
  }
}

void QVSymbol::MouseUp(QVPoint<int32>)
{
  switch (SymbolKind()) {
    case Kind::kPush:
      // The field is tested before it is cleared below. After the pointer has left the view it is
      // 0, and the release only ends the press.
      if (PressField() == 1) InvokePush();
      SetPressField(0);
      fPressByte = false;
      RedrawSelf();
      break;
    case Kind::kCheck:
    case Kind::kRadio:
      // A radio mark that was already on still equals fPressByte here, so clicking it again
      // invokes nothing.
      if (Value() != fPressByte) {
        Invoke(nullptr);
        DS_SetIntegerData(Value(), true);
        RedrawSelf();
      }
      fPressByte = false;
      break;
    case Kind::kToggle:
      if (Value() != fPressByte) {
        Invoke(nullptr);
        DS_SetIntegerData(Value(), true);
      }
      break;
    case Kind::kNone:
      break;
  }
}

bool QVSymbol::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // The key press only shows the symbol as pressed; the action waits for KeyUp, which makes the
  // same test.
  if (TakesKeys() && IsEnterOrSpace(bytes) && !HasKeyModifiers(modifiers) && IsEnabled()) {
    SetPressField(1);
    RedrawSelf();
    return true;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

bool QVSymbol::KeyUp(const char* bytes, uint32 modifiers, uint32 key)
{
  if (TakesKeys() && IsEnterOrSpace(bytes) && !HasKeyModifiers(modifiers) && IsEnabled()) {
    InvokePush();
    SetPressField(0);
    RedrawSelf();
    return true;
  }
  return QVBase::KeyUp(bytes, modifiers, key);
}
