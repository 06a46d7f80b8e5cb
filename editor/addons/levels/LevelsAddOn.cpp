// The entry of the "Levels" add-on: the filter manager calls it by name to
// get the prototype, which it owns.
#include "LevelsFilter.h"

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return new LevelsFilter();
}
