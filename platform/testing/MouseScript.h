// The pointer as a press-tracking loop reads it: while a MouseScript lives,
// BView::GetMouse answers its steps in turn, one per call, and then the
// last step again, so that a loop that polls the pointer until the buttons
// are up can be driven step by step without a display. Positions are in
// the asking view's coordinates. One script at a time.
#ifndef PLATFORM_TESTING_MOUSE_SCRIPT_H
#define PLATFORM_TESTING_MOUSE_SCRIPT_H

#include <vector>

#include "Point.h"
#include "SupportDefs.h"

class MouseScript {
public:
  struct Step {
    BPoint where;
    uint32 buttons;
  };

  explicit MouseScript(std::vector<Step> steps);
  ~MouseScript();

  MouseScript(const MouseScript&) = delete;
  MouseScript& operator=(const MouseScript&) = delete;

  // How many times GetMouse was answered.
  int32 Reads() const;
};

#endif
