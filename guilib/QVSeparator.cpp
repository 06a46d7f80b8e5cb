// The separator: a thin raised frame squeezed to its insets' thickness and
// drawn pressed, which makes it a sunken line.
#include "QVSeparator.h"

namespace {
constexpr int32 kMinLength = 4;
constexpr int32 kVertical = 1;
}  // namespace

QVSeparator::QVSeparator(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_THIN_RAISED);
  // Only the line is drawn; whatever lies behind it stays.
  SetBackgroundPen(QV_PEN_NONE);
}

QVSeparator::~QVSeparator() = default;

QVPoint<int32> QVSeparator::Thickness()
{
  QVRect<int32> grown = AddFrame(QVRect<int32>(0, 0, 0, 0));
  return QVPoint<int32>(grown.right - grown.left, grown.bottom - grown.top);
}

void QVSeparator::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  SetFrameState(QV_STATE_DOWN);
}

void QVSeparator::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
}

const char* QVSeparator::GadgetType()
{
  return "Separator";
}

QVPoint<int32> QVSeparator::MinSize()
{
  QVPoint<int32> thickness = Thickness();
  if (Orientation() == kVertical) return QVPoint<int32>(thickness.x, kMinLength);
  return QVPoint<int32>(kMinLength, thickness.y);
}

QVPoint<int32> QVSeparator::MaxSize()
{
  QVPoint<int32> thickness = Thickness();
  if (Orientation() == kVertical) return QVPoint<int32>(thickness.x, kMaxExtent);
  return QVPoint<int32>(kMaxExtent, thickness.y);
}
