// QVBox: an anonymous group that only arranges its children; it behaves as
// a plain control in every respect.
#ifndef QVBOX_H
#define QVBOX_H

#include "QVControl.h"

class QVBox : public QVControl {
public:
  QVBox(const char* name, uint32 flags);
  ~QVBox() override;
};

#endif
