// The option control factory: the tool set asks it for its controls, and it
// hands the request to the maker the program registered.
#include "QVOptionControlFactory.h"

#include <atomic>

namespace {

std::atomic<QVOptionControlMaker> sMaker{nullptr};

}	// namespace


QVOptionControl*
QVOptionControlFactory::Make(QVOptionControlKind kind, const char* title)
{
	if (QVOptionControlMaker maker = sMaker.load())
		return maker(kind, title);
	return nullptr;
}


void
QVOptionControlFactory::SetMaker(QVOptionControlMaker maker)
{
	sMaker.store(maker);
}
