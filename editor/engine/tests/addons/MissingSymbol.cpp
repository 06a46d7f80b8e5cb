// A filter add-on needing a symbol the editor does not export: the loader
// refuses it when it is opened.
#include "QVVandoralFilter.h"

extern "C" void qv_editor_never_exports_this();

namespace {

class NeedyFilter : public QVVandoralFilter {
public:
	const char* Name() override
	{
		qv_editor_never_exports_this();
		return "Needy";
	}
};

}	// namespace

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return new NeedyFilter();
}
