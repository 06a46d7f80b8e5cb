// The internal-error alerts of the animation model.
#include "QVInternalError.h"

#include <cstdio>

#include "Alert.h"

namespace vellumix_doc {

void
ShowInternalError(int32 code)
{
	char text[160];
	snprintf(text, sizeof(text), "Internal error: %d.\n"
		"Please contact Vandoral support at support@vandoral.example.",
		static_cast<int>(code));
	BAlert* alert = new BAlert("Vellumix", text, "OK");
	alert->Go();
}

}	// namespace vellumix_doc
