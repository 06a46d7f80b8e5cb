// The filter class of add-ons.
#include "QVVandoralFilter.h"


// Gives filters a base that passes an archive on, answers its class name and offers no option
// control.
QVVandoralFilter::QVVandoralFilter()
{
}


QVVandoralFilter::QVVandoralFilter(QVMessage* archive)
	:
	QVGenericFilter(archive)
{
}


const char*
QVVandoralFilter::ParentClassName()
{
	return "QVVandoralFilter";
}


QVControl*
QVVandoralFilter::CreateOptionQVControl()
{
	return nullptr;
}
