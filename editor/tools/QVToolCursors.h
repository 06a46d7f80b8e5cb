// The tool set's five cursors in the platform's 68-byte cursor block.
#ifndef QV_TOOL_CURSORS_H
#define QV_TOOL_CURSORS_H

#include "SupportDefs.h"

enum class QVToolCursor { kSelection, kCrosshair, kPlus, kMinus, kHand };

// The cursor's block: side 16, depth 1, the hot spot's row and column, 32
// bytes of image bits (1 black) and 32 of mask bits (1 opaque).
const uint8* qv_tool_cursor(QVToolCursor cursor);

#endif
