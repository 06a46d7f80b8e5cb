// Pattern archives: a flattened message with the pattern's archive items.
#include "FuzzArchive.h"
#include "QVPattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return fuzz_archive(data, size, [](QVMessage* archive) {
		QVPattern pattern(archive);
		// Pixel data, when taken, covers every row.
		if (pattern.Height() > 0 && pattern.BytesPerRow() > 0)
			fuzz_touch_last(pattern.Data(), static_cast<size_t>(pattern.Height())
				* static_cast<size_t>(pattern.BytesPerRow()));
	});
}
