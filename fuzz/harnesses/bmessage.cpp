// The platform's flattened message from a buffer of known length, as the
// clipboard and drag-and-drop read it.
#include <cstddef>
#include <cstdint>

#include "Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten(reinterpret_cast<const char*>(data), static_cast<ssize_t>(size))
		== B_OK) {
		// What was taken must flatten again.
		ssize_t flatSize = message.FlattenedSize();
		if (flatSize > 0) {
			char* again = new char[flatSize];
			message.Flatten(again, flatSize);
			BMessage copy;
			if (copy.Unflatten(again, flatSize) != B_OK)
				__builtin_trap();
			delete[] again;
		}
	}
	return 0;
}
