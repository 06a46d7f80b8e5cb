// The scroll bar: builds its arrows and slider, turns the arrows' messages
// into slider steps, and reports every change with its own message.
#include "QVArrowSlider.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVSlider.h"
#include "QVSymbol.h"
#include "private/QVBoundValues.h"

namespace {
constexpr float kNoSnapping = 0.00000001f;
constexpr char kLeftArrow = 0x1C;
constexpr char kRightArrow = 0x1D;
constexpr uint32 kModifierMask = 0x7;
}  // namespace

QVArrowSlider::QVArrowSlider(const char* name, uint32 flags) : QVControl(name, flags)
{
  // Starting values in case the call below fills nothing in; they give one arrow at each end.
  scroll_bar_info info = {true, false, 1, 15};
  get_scroll_bar_info(&info);
  SetNavigable(true);
  SetFrameType(QV_FRAME_THIN_SUNKEN);
  SetBorder(FrameRect());
  SetSpace(0);
  // Children are laid out in the order they are added, and MakeArrow adds its arrow at once, so
  // the order of these calls matters. With double arrows it is back, forward, slider, back,
  // forward; otherwise back, slider, forward.
  fBack = MakeArrow(kBack);
  if (info.double_arrows) fSecondForward = MakeArrow(kForward);
  fSlider = new QVSlider(DS_AttributeName(), 0);
  // The slider reports to this gadget and not to the outside; MessageReceived turns kSlid into the
  // scroll bar's own message.
  fSlider->SetMessage(kSlid);
  fSlider->SetTarget(this, nullptr);
  fSlider->SetNavigable(false);
  fSlider->SetFrameType(QV_FRAME_NONE);
  fSlider->SetModulaValue(kNoSnapping);
  AddChild(fSlider, nullptr);
  if (info.double_arrows) fSecondBack = MakeArrow(kBack);
  fForward = MakeArrow(kForward);
  // Repeats the current orientation now that the slider and the arrows exist, which gives the
  // arrows their symbols.
  SetOrientation(Orientation());
}

QVArrowSlider::~QVArrowSlider() = default;

// Both arrows of one direction send the same code, so MessageReceived need not know which of them
// was pressed.
QVSymbol* QVArrowSlider::MakeArrow(uint32 what)
{
  auto* arrow = new QVSymbol(nullptr, 0);
  arrow->SetMessage(what);
  arrow->SetHoldType(1);
  arrow->SetNavigable(false);
  AddChild(arrow, nullptr);
  arrow->SetTarget(this, nullptr);
  return arrow;
}

void QVArrowSlider::SetOrientation(int32 orientation)
{
  QVControl::SetOrientation(orientation);
  // Any other value reaches the base class only; the slider and the symbols keep their last
  // direction.
  if (orientation != 0 && orientation != 1) return;
  fSlider->SetOrientation(orientation);
  const int32 back = orientation == 0 ? QV_SYMBOL_ARROW_LEFT : QV_SYMBOL_ARROW_UP;
  const int32 forward = orientation == 0 ? QV_SYMBOL_ARROW_RIGHT : QV_SYMBOL_ARROW_DOWN;
  for (QVSymbol* arrow : {fBack, fSecondBack})
    if (arrow != nullptr) arrow->SetSymbol(back);
  for (QVSymbol* arrow : {fForward, fSecondForward})
    if (arrow != nullptr) arrow->SetSymbol(forward);
}

void QVArrowSlider::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  QVBase* parent = Parent();
  // The parent is not known in the constructor, so the frame is dropped here, when the gadget is
  // set up inside its parent. The type is compared as a string because comparing the pointers
  // would not compare the text.
  if (parent != nullptr && std::string(parent->GadgetType()) == "ListView") {
    SetFrameType(QV_FRAME_NONE);
    SetBorder(QVRect<int32>(0, 0, 0, 0));
  }
}

void QVArrowSlider::MessageReceived(BMessage* message)
{
  switch (message->what) {
    // The arrows only step the slider. Invoke is called for kSlid alone, so a step does not send
    // the bar's message from here.
    case kBack: fSlider->DecValue(false, true); break;
    case kForward: fSlider->IncValue(false, true); break;
    case kSlid: Invoke(nullptr); break;
    default: QVControl::MessageReceived(message); break;
  }
}

void QVArrowSlider::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  // The same value goes out in both forms: 12.7 is given as the integer 12 and as the float 12.7.
  const float value = fSlider->CurrentValue();
  DS_SetIntegerData(tessaline_detail::TruncatedValue(value), true);
  DS_SetFloatData(value, true);
}

bool QVArrowSlider::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // A key with one of the masked modifiers, or one pressed while the bar is disabled, goes to the
  // base class. The orientation is not looked at: left lowers and right raises the value of a
  // vertical bar too.
  if ((modifiers & kModifierMask) == 0 && IsEnabled() && bytes != nullptr) {
    if (bytes[0] == kLeftArrow) {
      fSlider->DecValue(false, true);
      return true;
    }
    if (bytes[0] == kRightArrow) {
      fSlider->IncValue(false, true);
      return true;
    }
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

void QVArrowSlider::FocusChanged(bool focused)
{
  const qv_frame_state state = fSlider->FrameState();
  // The slider is not navigable, so the bar takes the focus and shows it on the slider's frame.
  // Only the focus bit changes; the other state bits are kept.
  fSlider->SetFrameState(focused ? state | QV_STATE_FOCUSED : state & ~QV_STATE_FOCUSED);
  RedrawSelf();
}

const char* QVArrowSlider::GadgetType()
{
  return "Slider";
}

// Range, value and steps live in the slider alone. Nothing is copied here, so the two cannot drift
// apart, and the setters send no message of their own.
void QVArrowSlider::SetCurrentValue(float value, bool redraw) { fSlider->SetCurrentValue(value, redraw); }
void QVArrowSlider::SetViewValue(float value, bool redraw) { fSlider->SetViewValue(value, redraw); }
void QVArrowSlider::SetMinValue(float value, bool redraw) { fSlider->SetMinValue(value, redraw); }
void QVArrowSlider::SetMaxValue(float value, bool redraw) { fSlider->SetMaxValue(value, redraw); }
void QVArrowSlider::SetSmallStep(float step) { fSlider->SetSmallStep(step); }
void QVArrowSlider::SetLargeStep(float step) { fSlider->SetLargeStep(step); }
void QVArrowSlider::SetModulaValue(float modula) { fSlider->SetModulaValue(modula); }
float QVArrowSlider::CurrentValue() { return fSlider->CurrentValue(); }
float QVArrowSlider::ViewValue() { return fSlider->ViewValue(); }
float QVArrowSlider::MinValue() { return fSlider->MinValue(); }
float QVArrowSlider::MaxValue() { return fSlider->MaxValue(); }
float QVArrowSlider::SmallStep() { return fSlider->SmallStep(); }
float QVArrowSlider::LargeStep() { return fSlider->LargeStep(); }
float QVArrowSlider::ModulaValue() { return fSlider->ModulaValue(); }
