// A filter add-on that keeps the base Type(): filed under "Other".
#include "QVVandoralFilter.h"

namespace {

class PlainFilter : public QVVandoralFilter {
public:
	const char* Name() override { return "Plain"; }
	QVGenericFilter* Duplicate() override { return new PlainFilter(); }
};

}	// namespace

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return new PlainFilter();
}
