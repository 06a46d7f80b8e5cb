// Drawing shared by the two progress bars: the filled and the empty part of
// the bar inside the gadget's frame, in the configured or a custom look.
#ifndef TESSALINE_PRIVATE_QVPROGRESSDRAWING_H
#define TESSALINE_PRIVATE_QVPROGRESSDRAWING_H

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

}  // namespace tessaline_detail

#endif
