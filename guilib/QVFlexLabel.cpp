// The flexible label: measured in the gadget's font, as wide as its row
// allows, its text placed by the low four bits of the alignment.
#include "QVFlexLabel.h"

namespace {
enum : int32 { kCentred = 0, kLeft = 1, kRight = 2 };
}  // namespace

QVFlexLabel::QVFlexLabel(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_NONE);
  SetAlignment(kLeft);
}

QVFlexLabel::~QVFlexLabel() = default;

void QVFlexLabel::Measure()
{
  QVPoint<int32> size = StringSize(Label(), &fAscent, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, true);
  fTextWidth = size.x;
  fTextHeight = size.y;
}

void QVFlexLabel::RenderSetup(bool refresh)
{
  Measure();
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
}

void QVFlexLabel::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
  SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
  QVRect<int32> frame = Frame();
  int32 x;
  switch (Alignment() & 0xF) {
    case kCentred:
      x = frame.left + (frame.right - frame.left - fTextWidth + 1) / 2 + 1;
      break;
    case kLeft:
      x = frame.left + 1;
      break;
    case kRight:
      // The text ends at the frame's right edge.
      x = frame.left + (frame.right - frame.left - fTextWidth + 1);
      break;
    default:
      return;
  }
  DrawString(Label(), QVPoint<int32>(x, frame.top + fAscent + 1), nullptr, QV_TEXT_NO_LIMIT,
             QV_TRUNCATE_END, true);
}

bool QVFlexLabel::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  Invoke(nullptr);
  return true;
}

const char* QVFlexLabel::GadgetType()
{
  return "Label";
}

QVPoint<int32> QVFlexLabel::MinSize()
{
  // Left-aligned and centred text starts one pixel in, so the narrowest
  // label keeps a pixel on each side of its text, as the plain label does;
  // at the bare text width the last column of the text would be cut.
  return QVPoint<int32>(fTextWidth + 2, fTextHeight + 2);
}

QVPoint<int32> QVFlexLabel::MaxSize()
{
  return QVPoint<int32>(kMaxExtent, fTextHeight + 2);
}

void QVFlexLabel::SetLabel(const char* text, bool redraw)
{
  QVControl::SetLabel(text, true);
  // Measuring needs the container's settings and fonts; a label not yet in
  // a tree is measured at its first layout.
  if (Container() != nullptr) Measure();
  if (redraw) RedrawSelf();
}
