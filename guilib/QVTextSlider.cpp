// The text slider: a knob wide enough for the widest value text, showing
// the current value centred on it.
#include "QVTextSlider.h"

#include <algorithm>
#include <cstdio>

QVTextSlider::QVTextSlider(const char* name, uint32 flags) : QVSlider(name, flags) {}

QVTextSlider::~QVTextSlider() = default;

const char* QVTextSlider::GadgetType()
{
  return "Slider";
}

// Only measured, never drawn: MinKnobSize reserves its width. StringHook's format gives six
// characters for 1234.5, as many as here, so a wider format needs a longer string.
const char* QVTextSlider::MaxString()
{
  return "8888.8";
}

void QVTextSlider::StringHook(float value, char* buffer, int32 size)
{
  // Tested before the cast to size_t, which would turn a negative size into a huge one.
  if (buffer == nullptr || size < 1) return;
  std::snprintf(buffer, size_t(size), "%4.1f", double(value));
}

QVPoint<int32> QVTextSlider::MinKnobSize()
{
  const QVPoint<int32> k = QVSlider::MinKnobSize();
  // Same null style and limits as in DrawKnob, so the reserved room matches the drawn text.
  const QVPoint<int32> text = StringSize(MaxString(), nullptr, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
  // The knob's frame takes 4 pixels on each side.
  return QVPoint<int32>(std::max(k.x, text.x + 4 + 4), std::max(k.y, text.y + 4 + 4));
}

void QVTextSlider::DrawKnob(QVRect<int32> r, qv_frame_state state)
{
  const bool enabled = IsEnabled();
  const QVRect<int32> inside = DrawKnobBody(r, state);
  char text[256];
  StringHook(CurrentValue(), text, sizeof text);
  int32 ascent = 0;
  const QVPoint<int32> size = StringSize(text, &ascent, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
  SetHighPen(enabled ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
  // With inside.left 10, inside.right 49 and a text 20 wide, x is 10 + (39 - 20 + 1) / 2 = 20. The
  // ascent moves y from the text's top to its baseline.
  QVPoint<int32> at(inside.left + ((inside.right - inside.left) - size.x + 1) / 2,
                    inside.top + ((inside.bottom - inside.top) - size.y + 1) / 2 + ascent);
  if (state == QV_STATE_DOWN) at = QVPoint<int32>(at.x + 1, at.y + 1);
  DrawString(text, at, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
}
