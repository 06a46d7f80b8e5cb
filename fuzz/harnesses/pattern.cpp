// Pattern archives: a flattened message with the pattern's archive items.
#include <cstddef>
#include <cstdint>

#include "QVMessage.h"
#include "QVPattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > INT32_MAX)
		return 0;
	QVMessage archive;
	if (!archive.Unflatten(data, static_cast<int32>(size)))
		return 0;
	QVPattern pattern(&archive);
	// Pixel data, when taken, covers every row.
	if (pattern.Data() != nullptr && pattern.Height() > 0 && pattern.BytesPerRow() > 0) {
		volatile unsigned char last = pattern.Data()[static_cast<size_t>(pattern.Height())
			* static_cast<size_t>(pattern.BytesPerRow()) - 1];
		(void)last;
	}
	return 0;
}
