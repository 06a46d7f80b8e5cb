// The tool container base.
#include "QVToolContainer.h"

#include <cstdlib>
#include <cstring>


QVToolContainer::QVToolContainer()
	:
	fID(-1),
	fType(nullptr)
{
}


QVToolContainer::~QVToolContainer()
{
	// Pairs with the strdup in SetType; free accepts the null of a container without a type.
	free(fType);
}


QVObjectLayer*
QVToolContainer::GetNewObjectLayer(int32, const char*)
{
	return nullptr;
}


QVObjectLayer*
QVToolContainer::GetNewObjectLayer(QVMessage*, QVEnvelopManager*)
{
	return nullptr;
}


QVOptionControl*
QVToolContainer::GetCreationOptionControl()
{
	return nullptr;
}


QVOptionControl*
QVToolContainer::GetNewOptionControl()
{
	return nullptr;
}


int32
QVToolContainer::GetBehavior()
{
	return 5;
}


const void*
QVToolContainer::GetIcon(bool)
{
	return nullptr;
}


void
QVToolContainer::SetType(const char* type)
{
	// The old copy goes first, so a pointer taken from GetType earlier is no longer valid after
	// this call. Null clears the name.
	free(fType);
	fType = type != nullptr ? strdup(type) : nullptr;
}
