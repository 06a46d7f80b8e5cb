// The gallery's sample gadgets: frame swatches, layout tiles and push pads.
#include "GalleryGadgets.h"

#include "Application.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "QVBTextView.h"
#include "TextView.h"

namespace {

// Room around a text inside its frame.
constexpr int32 kPadX = 6;
constexpr int32 kPadY = 3;

// FrameRect is read here as four border widths, not as a position: borders of 3 on each side add
// up to (6, 6).
QVPoint<int32> Insets(QVFrame* gadget)
{
  QVRect<int32> insets = gadget->FrameRect();
  return QVPoint<int32>(insets.left + insets.right, insets.top + insets.bottom);
}

}  // namespace

// --- GallerySwatch ---------------------------------------------------------

GallerySwatch::GallerySwatch(const char* text, qv_frame_type type, qv_pen background,
                             bool stretch)
    : QVControl(text, 0),
      fText(text),
      fStretch(stretch),
      fStyle{QV_FONT_SMALL, 0, QV_PEN_TEXT, qv_color(), nullptr}
{
  SetFrameType(type);
  // The custom type has no insets of its own; give it some to show.
  if (type == QV_FRAME_CUSTOM) SetCustomFrame(QVRect<int32>(3, 3, 3, 3));
  SetBackgroundPen(background);
}

// Measures the text and its ascent, which MinSize and Draw rely on. Until this has run the text
// size is zero, and MinSize counts just padding and frame.
void GallerySwatch::RenderSetup(bool refresh)
{
  fTextSize = StringSize(fText.c_str(), &fAscent, &fStyle, -1, 0, false);
  QVControl::RenderSetup(refresh);
}

void GallerySwatch::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
  QVRect<int32> frame = Frame();
  // The right edge belongs to the frame, hence the + 1: with left 10, right 109 and a text 40
  // wide, x is 10 + (100 - 40) / 2 = 40. The ascent is added to y because the text is placed by
  // its baseline.
  int32 x = frame.left + (frame.right - frame.left + 1 - fTextSize.x) / 2;
  int32 y = frame.top + (frame.bottom - frame.top + 1 - fTextSize.y) / 2 + fAscent;
  DrawString(fText.c_str(), QVPoint<int32>(x, y), &fStyle, frame.right - frame.left + 1, 0, false);
}

QVPoint<int32> GallerySwatch::MinSize()
{
  QVPoint<int32> insets = Insets(this);
  return QVPoint<int32>(fTextSize.x + 2 * kPadX + insets.x, fTextSize.y + 2 * kPadY + insets.y);
}

// A stretching swatch may grow in both directions; otherwise the maximum equals the minimum and
// the size is fixed.
QVPoint<int32> GallerySwatch::MaxSize()
{
  QVPoint<int32> minimum = MinSize();
  return QVPoint<int32>(fStretch ? kMaxExtent : minimum.x, fStretch ? kMaxExtent : minimum.y);
}

// --- GalleryPad ------------------------------------------------------------

GalleryPad::GalleryPad(const char* label, const char* help, bool toggles)
    : QVControl(label, 0), fToggles(toggles), fStyle{QV_FONT_NORMAL, 0, QV_PEN_TEXT, qv_color(), nullptr}
{
  SetLabel(label, false);
  SetBubbleHelp(help);
  SetNavigable(true);
  SetFrameType(QV_FRAME_BUTTON);
  SetBackgroundPen(QV_PEN_BG_BUTTON);
  // Press sends this message through Invoke.
  SetMessage(kPressed);
  // The toolkit's window drops what it does not know: the pads report to
  // the application.
  SetTarget(be_app, nullptr);
}

void GalleryPad::RenderSetup(bool refresh)
{
  fTextSize = StringSize(Label(), &fAscent, &fStyle, -1, 0, false);
  QVControl::RenderSetup(refresh);
}

void GalleryPad::Draw(QVRect<int32> update)
{
  const bool on = (FrameState() & QV_STATE_ON) != 0;
  // The pen is chosen again on each draw, before the base class draws, so that the background
  // follows the current on state.
  SetBackgroundPen(on ? QV_PEN_BG_SELECTED : QV_PEN_BG_BUTTON);
  QVControl::Draw(update);
  fStyle.pen = IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT;
  QVRect<int32> frame = Frame();
  // A pressed pad shows its text one pixel down and to the right.
  int32 shift = (FrameState() & QV_STATE_LEVEL_MASK) != 0 ? 1 : 0;
  int32 x = frame.left + (frame.right - frame.left + 1 - fTextSize.x) / 2 + shift;
  int32 y = frame.top + (frame.bottom - frame.top + 1 - fTextSize.y) / 2 + fAscent + shift;
  DrawString(Label(), QVPoint<int32>(x, y), &fStyle, frame.right - frame.left + 1, 0, false);
}

// The side padding is twice a swatch's: 4 * 6 = 24 pixels in all, 12 on each side of the label.
QVPoint<int32> GalleryPad::MinSize()
{
  QVPoint<int32> insets = Insets(this);
  return QVPoint<int32>(fTextSize.x + 4 * kPadX + insets.x, fTextSize.y + 2 * kPadY + insets.y);
}

// A pad may widen freely but keeps its minimum height.
QVPoint<int32> GalleryPad::MaxSize()
{
  return QVPoint<int32>(kMaxExtent, MinSize().y);
}

// Pressing just marks the pad as down; the action waits for MouseUp. A disabled pad declines the
// click and takes no focus.
bool GalleryPad::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  MakeFocus(true);
  SetStateBit(QV_STATE_DOWN, true);
  return true;
}

// A release counts when the press began on this pad. The down state is cleared first, so letting
// go outside the frame cancels the click and still raises the pad.
void GalleryPad::MouseUp(QVPoint<int32> point)
{
  if ((FrameState() & QV_STATE_DOWN) == 0) return;
  SetStateBit(QV_STATE_DOWN, false);
  if (Frame().Contains(point)) Press();
}

// Keys act at once, without passing through the down state. Other keys, and those sent to a
// disabled pad, go to the base class.
bool GalleryPad::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && IsEnabled() && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)) {
    Press();
    return true;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

void GalleryPad::FocusChanged(bool focused)
{
  QVControl::FocusChanged(focused);
  SetStateBit(QV_STATE_FOCUSED, focused);
}

void GalleryPad::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  if (message == nullptr) return;
  // AddString and AddBool append to a name that already exists, so old values are removed first in
  // case the message is filled more than once.
  message->RemoveName("pad");
  message->AddString("pad", Label());
  message->RemoveName("on");
  message->AddBool("on", (FrameState() & QV_STATE_ON) != 0);
}

// The toggle comes before Invoke, so that the "on" field filled in for the message shows the new
// state.
void GalleryPad::Press()
{
  if (fToggles) SetStateBit(QV_STATE_ON, (FrameState() & QV_STATE_ON) == 0);
  Invoke(nullptr);
}

// Changes one bit and leaves the others: clearing the down bit of a pad that is on keeps it on. An
// unchanged state returns early and saves a redraw.
void GalleryPad::SetStateBit(qv_frame_state bit, bool set)
{
  qv_frame_state state = FrameState();
  qv_frame_state changed = set ? (state | bit) : (state & ~bit);
  if (changed == state) return;
  SetFrameState(changed);
  RedrawSelf();
}

QVBTextView* MakeGalleryTextView(const char* name, const char* text)
{
  // The text rectangle leaves 3 pixels inside the 100 by 60 view: 0 to 99 becomes 3 to 96.
  // B_FRAME_EVENTS is what makes the view hear of its resizes.
  auto* view = new BTextView(BRect(0, 0, 99, 59), name, BRect(3, 3, 96, 56), B_FOLLOW_NONE,
                             B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
  view->SetInsets(3, 3, 3, 3);
  view->SetText(text);
  return new QVBTextView(view, nullptr, 0);
}
