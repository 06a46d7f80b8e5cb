// The stand-alone gradient file: the geometry record and the segment
// record, loaded into a named container as the gradient editor opens it.
#include <cstddef>
#include <cstdint>

#include "File.h"
#include "FuzzSupport.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const char* kPath = "/boot/home/gradients/fuzzed";
	if (!fuzz_write_file(kPath, data, size))
		return 0;
	QVGradientContainer container("fuzzed");
	{
		BFile file(kPath, B_READ_ONLY);
		container.Load(&file);
	}
	delete container.GetGradient();
	return 0;
}
