// Raster archives: a flattened message holding a raster's archive items, as
// documents and the clipboard carry them.
#include "FuzzArchive.h"
#include "QVRaster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return fuzz_archive(data, size, [](QVMessage* archive) {
		QVRaster raster(archive);
		// A raster that took pixels must hold as many bytes as its rows claim.
		if (raster.BitsLength() > 0)
			fuzz_touch_last(raster.Bits(), static_cast<size_t>(raster.BitsLength()));
	});
}
