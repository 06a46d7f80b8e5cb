// The open group: sized along its axis without regard to its children, which
// it clips to its inner area.
#include "QVOpenGroup.h"

#include <algorithm>

namespace {

// Left and top alignment.
constexpr int32 kLeftTop = 0x11;

}  // namespace

QVOpenGroup::QVOpenGroup(const char* name, uint32 flags)
    : QVControl(name, flags)
{
  SetAlignment(kLeftTop);
}

QVOpenGroup::~QVOpenGroup() = default;

void QVOpenGroup::RenderPass1(bool refresh)
{
  QVControl::RenderPass1(refresh);
  // Along the axis only the border counts: the children may be cut off.
  const QVRect<int32> border = Border();
  const bool vertical = Orientation() == 1;
  const bool hasChildren = CountChilds() > 0;
  QVPoint<int32> minimum = CurrentMinSize();
  if (vertical)
    minimum.y = std::max(hasChildren ? border.top + border.bottom : 0, UserMinSize().y);
  else
    minimum.x = std::max(hasChildren ? border.left + border.right : 0, UserMinSize().x);
  SetCurrentMinSize(minimum);
}

void QVOpenGroup::RenderPass2(bool)
{
  QVControl::RenderPass2(false);
  const bool vertical = Orientation() == 1;
  QVPoint<int32> maximum = CurrentMaxSize();
  const QVPoint<int32> minimum = CurrentMinSize();
  if (vertical)
    maximum.y = std::max(std::min(kMaxExtent, UserMaxSize().y), minimum.y);
  else
    maximum.x = std::max(std::min(kMaxExtent, UserMaxSize().x), minimum.x);
  SetCurrentMaxSize(maximum);
}

void QVOpenGroup::FrameModified(QVRect<int32> frame, bool refresh)
{
  QVControl::FrameModified(frame, refresh);
  SetClipRect(CutFrame(FrameLocal()));
}

void QVOpenGroup::Draw(QVRect<int32> update)
{
  ClipPush(false);
  ClipInclude(update & CutFrame(Frame()) & ClipRect());
  ClipUpdate();
  QVControl::Draw(update);
  ClipPop();
}
