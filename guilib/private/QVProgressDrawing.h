// Drawing shared by the two progress bars: the filled and the empty part of
// the bar inside the gadget's frame, in the configured or a custom look.
#ifndef TESSALINE_PRIVATE_QVPROGRESSDRAWING_H
#define TESSALINE_PRIVATE_QVPROGRESSDRAWING_H

#include "Message.h"
#include "QVColor.h"
#include "QVControl.h"

namespace tessaline_detail {

struct ProgressLook {
  bool defaultLook;
  qv_color bar;
  qv_color light;
  qv_color dark;
};

// Draws the frame, the filled part for `value` between `minimum` and
// `maximum` and the empty rest. `withText` selects the text bar's rounding
// (its filled length gets one extra pixel); the small bar has none. A range
// of zero width draws an empty bar; a value outside the range fills no
// further than the frame's inside.
void DrawProgress(QVControl* gadget, float value, float minimum, float maximum,
                  const ProgressLook& look, bool withText);

// The light and dark edges SetBarColor derives from a bar colour.
void DeriveProgressLook(qv_color color, ProgressLook* look);

// The setters both bars share. A new value is stored, published to the
// bar's attribute and drawn; the same value again does nothing. A bound is
// stored, published under `field` ("MinValue", "MaxValue") and drawn.
void SetProgressValue(QVControl* bar, float* value, float newValue);
void SetProgressBound(QVControl* bar, float* bound, const char* field, float newValue);

// Data events of a bar's attribute reach the bar's own (overridable)
// setters: floating and integer data as the value, and the "MinValue" and
// "MaxValue" of message data as the range.
template <class Bar>
void ReceiveProgressValue(Bar* bar, uint32 touched)
{
  if (touched & DS_FLOAT_DATA) bar->SetValue(float(bar->DS_FloatData()));
  if (touched & DS_INTEGER_DATA) bar->SetValue(float(bar->DS_IntegerData()));
}

template <class Bar>
void ReceiveProgressRange(Bar* bar, uint32 touched)
{
  if ((touched & DS_MESSAGE_DATA) == 0) return;
  BMessage message;
  if (bar->DS_MessageData(&message) != 0) return;
  float bound;
  if (message.FindFloat("MinValue", &bound) == B_OK) bar->SetMinValue(bound);
  if (message.FindFloat("MaxValue", &bound) == B_OK) bar->SetMaxValue(bound);
}

}  // namespace tessaline_detail

#endif
