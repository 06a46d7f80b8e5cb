// Gradient archives: a flattened message with a gradient container's items,
// read as a container and as a bare segment list.
#include <cstddef>
#include <cstdint>

#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > INT32_MAX)
		return 0;
	QVMessage archive;
	if (!archive.Unflatten(data, static_cast<int32>(size)))
		return 0;
	{
		QVGradientContainer container(&archive);
		delete container.GetGradient();
	}
	QVGradient list(&archive);
	return 0;
}
