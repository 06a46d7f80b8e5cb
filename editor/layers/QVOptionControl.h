// What the option controls of the tool inspector share with the objects
// that read and write option messages: releasing such a message together
// with the fill descriptions its items point to.
#ifndef QV_OPTION_CONTROL_H
#define QV_OPTION_CONTROL_H

class QVMessage;

class QVOptionControl {
public:
	// Deletes the fill descriptions that the items "Stroke", "Fill",
	// "Stroke_bez" and "Fill_bez" point to, then the message; none is
	// allowed.
	static void FreeOptionMessage(QVMessage* message);
};

#endif
