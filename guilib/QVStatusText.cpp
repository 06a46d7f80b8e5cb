// The status text: one line in a thin sunken frame, its height fixed at
// layout, its text clipped to the frame's inside. Status lines show file
// names and other text from outside the program, so the text is measured
// and drawn with tags off: it appears as written and never restyles itself.
#include "QVStatusText.h"

namespace {
// Room between the text and the frame, above and below together.
constexpr int32 kVerticalMargin = 4;
constexpr int32 kMinWidth = 8;
}  // namespace

QVStatusText::QVStatusText(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_THIN_SUNKEN);
}

QVStatusText::~QVStatusText() = default;

void QVStatusText::RenderSetup(bool refresh)
{
  QVPoint<int32> size = StringSize(Label(), &fAscent, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
  fMaxWidth = kMaxExtent;
  QVRect<int32> insets = FrameRect();
  fHeight = size.y + kVerticalMargin + insets.top + insets.bottom;
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
}

void QVStatusText::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
  SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
  QVRect<int32> frame = Frame();
  QVRect<int32> inner = CutFrame(frame);
  // A text longer than the gadget is cut at the frame's inner edge.
  ClipPush(false);
  ClipInclude(inner & ClipRect());
  ClipUpdate();
  int32 y = inner.top + (frame.bottom - frame.top - fHeight + 1) / 2 + fAscent + 2;
  DrawString(Label(), QVPoint<int32>(inner.left + 2, y), nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
  ClipPop();
}

const char* QVStatusText::GadgetType()
{
  return "Group";
}

QVPoint<int32> QVStatusText::MinSize()
{
  return QVPoint<int32>(kMinWidth, fHeight);
}

QVPoint<int32> QVStatusText::MaxSize()
{
  return QVPoint<int32>(fMaxWidth, fHeight);
}

void QVStatusText::SetLabel(const char* text, bool redraw)
{
  QVControl::SetLabel(text, true);
  if (redraw) RedrawSelf();
}
