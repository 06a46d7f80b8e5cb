// QVInputMethodClient: what the container view needs of the text entry
// gadget ("String") to carry an input-method composition. The text entry
// gadget implements it beside QVControl; the container finds it on the
// focused gadget whose GadgetType() is "String".
#ifndef QVINPUTMETHODCLIENT_H
#define QVINPUTMETHODCLIENT_H

#include "SupportDefs.h"

class QVInputMethodClient {
public:
  virtual ~QVInputMethodClient() = default;

  // A composition starts: the composition buffers are cleared.
  virtual void InitInputMethod() = 0;
  // Mode 1 is the ordinary caret-and-selection mode, mode 4 the composition
  // mode (the composition is then read from the container's current
  // message at the next redraw).
  virtual void SetSelection(int32 mode, int32 start, int32 end) = 0;
  virtual int32 SelectionStart() const = 0;
  virtual int32 SelectionEnd() const = 0;
  // Characters of the current composition (0 when none).
  virtual int32 InputLength() = 0;
  // Horizontal position of composition character `index`, in pixels from
  // the left edge of the gadget's frame.
  virtual float InputGetLocation(int32 index) = 0;
};

#endif
