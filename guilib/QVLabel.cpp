// The label: measured in its own style, sized to its text, drawn in the
// text pen or the disabled-text pen.
#include "QVLabel.h"

QVLabel::QVLabel(const char* name, uint32 flags)
    : QVControl(name, flags), fStyle{QV_FONT_NORMAL, 0, QV_PEN_TEXT, qv_color(), nullptr}
{
  SetFrameType(QV_FRAME_NONE);
}

QVLabel::~QVLabel() = default;

void QVLabel::RenderSetup(bool refresh)
{
  QVPoint<int32> size = StringSize(Label(), &fAscent, &fStyle, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, true);
  fTextWidth = size.x;
  fTextHeight = size.y;
  QVControl::RenderSetup(refresh);
  // Whatever background it was given, a label sits on its parent's.
  SetBackgroundFromParent();
}

void QVLabel::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
  fStyle.pen = IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT;
  QVRect<int32> frame = Frame();
  DrawString(Label(), QVPoint<int32>(frame.left + 1, frame.top + fAscent + 1), &fStyle, QV_TEXT_NO_LIMIT,
             QV_TRUNCATE_END, true);
}

bool QVLabel::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  Invoke(nullptr);
  return true;
}

const char* QVLabel::GadgetType()
{
  return "Label";
}

QVPoint<int32> QVLabel::MinSize()
{
  return QVPoint<int32>(fTextWidth + 2, fTextHeight + 2);
}

QVPoint<int32> QVLabel::MaxSize()
{
  return MinSize();
}

void QVLabel::SetLabel(const char* text, bool)
{
  QVControl::SetLabel(text, true);
  ResetLayout(true, false);
}
