// Raster archives: a flattened message holding a raster's archive items, as
// documents and the clipboard carry them.
#include <cstddef>
#include <cstdint>

#include "QVMessage.h"
#include "QVRaster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > INT32_MAX)
		return 0;
	QVMessage archive;
	if (!archive.Unflatten(data, static_cast<int32>(size)))
		return 0;
	QVRaster raster(&archive);
	// A raster that took pixels must hold as many bytes as its rows claim.
	if (raster.Bits() != nullptr && raster.BitsLength() > 0) {
		volatile uint8_t last
			= static_cast<const uint8_t*>(raster.Bits())[raster.BitsLength() - 1];
		(void)last;
	}
	return 0;
}
