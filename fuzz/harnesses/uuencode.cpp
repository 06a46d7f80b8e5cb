// Uuencoded enclosures: the message text is written to a file and decoded
// to another, as the enclosure saver does.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "encode_decode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz_empty_folder("/boot/home/uu");
	if (!fuzz_write_file("/boot/home/uu/part.uue", data, size))
		return 0;
	parlec_decode_uu("/boot/home/uu/part.uue", "/boot/home/uu/part.out");
	parlec_decode_qt("/boot/home/uu/part.uue", "/boot/home/uu/part.qt");
	parlec_decode_base64("/boot/home/uu/part.uue", "/boot/home/uu/part.b64");
	return 0;
}
