// The platform view made from an integer rectangle.
#include "QVView.h"

QVView::QVView(QVRect<int32> frame, const char* name, uint32 flags)
    : BView(BRect(frame.left, frame.top, frame.right, frame.bottom), name, 0, flags)
{
}
