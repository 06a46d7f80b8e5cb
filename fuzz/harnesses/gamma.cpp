// The monitor gamma settings file.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "QVGammaCorrection.h"

// Each input is written out as the settings file, which a new gamma object then loads.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const char* kPath = "/boot/home/config/settings/Vellumix/gamma";
	// After a failed write nothing is loaded, as the file may not hold this input.
	if (!fuzz_write_file(kPath, data, size))
		return 0;
	QVGammaCorrection gamma;
	gamma.LoadFromFile(kPath);
	return 0;
}
