// Gradient archives: a flattened message with a gradient container's items,
// read as a container and as a bare segment list.
#include "FuzzArchive.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return fuzz_archive(data, size, [](QVMessage* archive) {
		{
			QVGradientContainer container(archive);
			delete container.GetGradient();
		}
		QVGradient list(archive);
	});
}
