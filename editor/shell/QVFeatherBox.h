// The dialog of Selection > Feather…: asks for a radius in pixels and
// answers the document window that opened it with 'SfOK' and the int32
// "radius". It holds a messenger to that window, so an answer after the
// window closed goes nowhere; a text that does not read as a radius in
// range posts nothing.
#ifndef QV_FEATHER_BOX_H
#define QV_FEATHER_BOX_H

#include "Messenger.h"
#include "QVWindow.h"

class QVLabeledString;

class FeatherBox : public QVWindow {
public:
	// The largest radius the dialog passes on.
	static const int32 kMaxRadius = 1000;

	explicit FeatherBox(BWindow* owner);

	void MessageReceived(BMessage* message) override;

	QVLabeledString* RadiusField() const { return fRadius; }
	// The radius of a text, or -1 when it is empty, not all digits or
	// out of range.
	static int32 ParseRadius(const char* text);

private:
	BMessenger fOwner;
	QVLabeledString* fRadius;
};

#endif
