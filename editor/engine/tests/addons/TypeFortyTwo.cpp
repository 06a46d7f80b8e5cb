// A filter add-on answering a category outside 0 to 13.
#include "QVVandoralFilter.h"

namespace {

class FortyTwoFilter : public QVVandoralFilter {
public:
	const char* Name() override { return "Forty-two"; }
	int32 Type() override { return 42; }
	QVGenericFilter* Duplicate() override { return new FortyTwoFilter(); }
};

}	// namespace

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return new FortyTwoFilter();
}
