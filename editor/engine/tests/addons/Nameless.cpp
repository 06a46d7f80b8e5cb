// A filter add-on whose filter keeps the base Name(), null.
#include "QVVandoralFilter.h"

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return new QVVandoralFilter();
}
