// QVSafetyGroup: an empty filler gadget. Grid groups append fillers to
// complete their last run of cells, and own them like any other child.
#ifndef QVSAFETYGROUP_H
#define QVSAFETYGROUP_H

#include "QVControl.h"

class QVSafetyGroup : public QVControl {
public:
  QVSafetyGroup(const char* name, uint32 flags);
  ~QVSafetyGroup() override;

  const char* GadgetType() override;
};

#endif
