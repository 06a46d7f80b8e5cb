// QVView: the platform view made from an integer rectangle; the base of the
// container view and the view type the drawing context draws into.
#ifndef QVVIEW_H
#define QVVIEW_H

#include "QVRect.h"
#include "View.h"

class QVView : public BView {
public:
  QVView(QVRect<int32> frame, const char* name, uint32 flags);
};

#endif
