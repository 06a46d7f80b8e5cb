// The maker of the option controls that the program registers with the
// tool set's factory.
#ifndef QV_OPTION_CONTROL_MAKER_H
#define QV_OPTION_CONTROL_MAKER_H

#include "QVOptionControlFactory.h"

// A new gadget control of the kind; a placeholder titled `title` for
// kNotImplemented.
QVOptionControl* qv_make_option_control(QVOptionControlKind kind,
	const char* title);

#endif
