// The title group: an etched frame with the label set into its top edge.
#include "QVTitleGroup.h"

#include <algorithm>

namespace {

constexpr int32 kBorderWidening = 6;
// Where the title starts, and the room cleared around it in the frame line.
constexpr int32 kTitleLeft = 9;
constexpr int32 kClearLeft = 6;
constexpr int32 kClearExtra = 10;

}  // namespace

QVTitleGroup::QVTitleGroup(const char* name, uint32 flags)
    : QVControl(name, flags), fTitleStyle{QV_FONT_TITLE, 0, QV_PEN_TEXT, qv_color(), nullptr}
{
  QVRect<int32> border = Border();
  SetBorder(QVRect<int32>(border.left + kBorderWidening, border.top + kBorderWidening,
                          border.right + kBorderWidening, border.bottom + kBorderWidening));
  SetFrameType(QV_FRAME_CUSTOM);
}

QVTitleGroup::~QVTitleGroup() = default;

void QVTitleGroup::RenderSetup(bool refresh)
{
  SetFrameState(0);
  // Measured at each set-up, so that a new label or title font takes effect
  // at the next layout.
  fTitleStyle.font = QV_FONT_TITLE;
  const QVPoint<int32> size = StringSize(Label(), &fLabelAscent, &fTitleStyle, -1, 0, true);
  fLabelWidth = size.x;
  fLabelHeight = size.y;
  QVRect<int32> border = Border();
  border.top = std::max(border.top, fLabelHeight + 4);
  SetBorder(border);
  SetCustomFrame(QVRect<int32>(2, fLabelHeight + 4, 2, 2));
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
}

void QVTitleGroup::RenderPass1(bool refresh)
{
  QVControl::RenderPass1(refresh);
  QVPoint<int32> minimum = CurrentMinSize();
  minimum.x = std::max(minimum.x, fLabelWidth + 15);
  minimum.y = std::max(minimum.y, fLabelHeight + 15);
  SetCurrentMinSize(minimum);
}

void QVTitleGroup::Draw(QVRect<int32> update)
{
  if (IsHidden() || IsFolded()) return;
  QVControl::Draw(update);
  const QVRect<int32> f = Frame();
  const auto useBackground = [this]() {
    if (BackgroundPen() >= 0)
      SetHighPen(BackgroundPen());
    else
      SetHighColor(BackgroundColor());
  };
  useBackground();
  FillRect(QVRect<int32>(f.left, f.top, f.right, f.top + Border().top - 1));
  // The groove's top edge runs through the middle of the title.
  DrawFrame(QVRect<int32>(f.left, f.top + fLabelHeight / 2, f.right, f.bottom), QV_FRAME_GROOVE, 0);
  useBackground();
  FillRect(QVRect<int32>(f.left + kClearLeft, f.top, f.left + fLabelWidth + kClearExtra,
                         f.top + fLabelHeight));
  fTitleStyle.pen = IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT;
  DrawString(Label(), QVPoint<int32>(f.left + kTitleLeft, f.top + fLabelAscent), &fTitleStyle, -1,
             0, true);
}

const char* QVTitleGroup::GadgetType()
{
  return "Group";
}
