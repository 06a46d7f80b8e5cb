// The option control base and the release of option messages.
#include "QVOptionControl.h"

#include "QVFiller.h"
#include "QVMessage.h"


QVOptionControl::QVOptionControl()
	:
	fTitle("Tool Inspector"),
	fValid(false)
{
}


QVOptionControl::~QVOptionControl() = default;


QVMessage*
QVOptionControl::GetOptionMessage()
{
	return new QVMessage('opti');
}


void
QVOptionControl::SetOptionMessage(QVMessage*)
{
}


void
QVOptionControl::SetTitle(const char* name)
{
	if (name == nullptr)
		return;
	fTitle = std::string(name) + " Inspector";
}


void
QVOptionControl::FreeOptionMessage(QVMessage* message)
{
	if (message == nullptr)
		return;
	// The text on a path carries the path's paints in two more items; they
	// are the receiver's as well, and go with the others.
	const char* const kItems[] = {"Stroke", "Fill", "Stroke_bez", "Fill_bez"};
	for (const char* item : kItems) {
		void* filler = nullptr;
		for (int32 i = 0; message->FindPointer(item, i, &filler); i++)
			delete static_cast<qv_filler*>(filler);
	}
	delete message;
}
