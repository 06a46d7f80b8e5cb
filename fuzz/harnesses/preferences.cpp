// The toolkit's settings file, shared by every program on the toolkit.
#include <cstddef>
#include <cstdint>

#include "Font.h"
#include "FuzzSupport.h"
#include "QVPreferences.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	// The first font looked up by name scans the installed fonts, which takes
	// seconds under the sanitizers; do it once here rather than inside the
	// first input's time limit.
	BFont font;
	font.SetFamilyAndStyle("DejaVu Sans", "Book");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (!fuzz_write_file(QVPreferences::SettingsPath(), data, size))
		return 0;
	QVPreferences preferences;
	preferences.Language();
	preferences.BubbleHelpTime();
	preferences.MouseHoldTime();
	for (int32 pen = 0; pen < QVPreferences::kColorCount; pen++)
		preferences.Color(pen);
	return 0;
}
