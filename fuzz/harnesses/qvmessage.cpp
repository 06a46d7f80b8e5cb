// The base library's flattened message, as read from message files, the
// clipboard and other programs' drops.
#include <vector>

#include "FuzzArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return fuzz_archive(data, size, [](QVMessage* message) {
		// A block that was taken must flatten again to a block that reads
		// back.
		int32 flatSize = message->FlattenedSize();
		std::vector<uint8_t> again(flatSize > 0 ? flatSize : 1);
		int32 written = flatSize;
		if (message->Flatten(again.data(), &written)) {
			QVMessage copy;
			if (!copy.Unflatten(again.data(), written))
				__builtin_trap();
		}
	});
}
