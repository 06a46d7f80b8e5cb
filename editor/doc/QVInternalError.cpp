// The internal-error alerts of the animation model.
#include "QVInternalError.h"

#include <cstdio>

#include "Alert.h"
#include "QVAlert.h"
#include "QVPreferences.h"

namespace vellumix_doc {

void
ShowInternalError(int32 code)
{
	char text[160];
	snprintf(text, sizeof(text), "Internal error: %d.\n"
		"Please contact Vandoral support at support@vandoral.example.",
		static_cast<int>(code));
	// The toolkit's alert needs the toolkit's settings; a program that never
	// set them up gets the platform's alert.
	if (qv_preferences == nullptr) {
		(new BAlert("Vellumix", text, "OK"))->Go();
		return;
	}
	(new QVAlert(text, "OK", nullptr, nullptr, nullptr, nullptr))->Go();
}

}	// namespace vellumix_doc
