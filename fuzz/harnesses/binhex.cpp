// BinHex enclosures: the stored name and the data fork, decoded into a
// folder as the enclosure saver does.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "binexstring.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz_empty_folder("/boot/home/hqx");
	if (!fuzz_write_file("/boot/home/hqx/in/part.hqx", data, size))
		return 0;
	char stored[64] = {0};
	parlec_binhexname("/boot/home/hqx/in/part.hqx", stored);
	char name[256] = {0};
	char mime[256] = {0};
	parlec_binhexdecode("/boot/home/hqx/in/part.hqx", "/boot/home/hqx/out", name, mime);
	return 0;
}
