// The mail client's thin wrappers around toolkit gadgets: one constructor
// for the usual set-up (command code, target, left alignment) and setters
// that change nothing when the value is already the one asked for.
#ifndef PARLEC_WIDGETS_H
#define PARLEC_WIDGETS_H

#include "QVCycle.h"

class BHandler;

// A choice among labels. The command code becomes its invocation message;
// the target is set only when one is given.
class ParlecCycle : public QVCycle {
public:
  ParlecCycle(uint32 command, BHandler* target);

  // Selects the label at `index` only when there is such a label and it is
  // not already the current one, so a too large index never wraps around.
  void SetCurrentSelection(int32 index) override;
  bool SetCurrentSelection(const char* text) override;
};

#endif
