// The platform's stream reader of flattened messages: a file or pipe holding
// messages one after the other, read until one is refused.
#include <cstddef>
#include <cstdint>

#include "DataIO.h"
#include "Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMemoryIO stream(static_cast<const void*>(data), size);
	for (int count = 0; count < 64; count++) {
		BMessage message;
		if (message.Unflatten(&stream) != B_OK)
			break;
	}
	return 0;
}
