// The rows of the channel and HSV pickers: a right-aligned caption, a colour
// slider and a three-digit number field, each part sending its own code to
// the picker, which lays them out as a grid of three columns.
#ifndef TESSALINE_PRIVATE_QVPICKERROWS_H
#define TESSALINE_PRIVATE_QVPICKERROWS_H

#include "SupportDefs.h"

class QVColorSlider;
class QVControl;
class QVLabel;
class QVString;

namespace tessaline_detail {

// Makes `picker` a grid of three columns with one pixel between cells.
void SetUpPickerGrid(QVControl* picker);

// Adds caption, slider and field as one row of the grid; answers the caption.
QVLabel* AddPickerRow(QVControl* picker, const char* caption, QVColorSlider* slider,
                      uint32 sliderCode, QVString* field, uint32 fieldCode);

// Brings a committed field within [0, high] (shown clamped) and answers its
// integer value.
int32 ClampedField(QVString* field, int32 high);

}  // namespace tessaline_detail

#endif
