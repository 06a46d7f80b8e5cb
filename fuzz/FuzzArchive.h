// The shape shared by the harnesses of archived objects (rasters, patterns,
// gradients, messages): the fuzzer's bytes read as a flattened message and,
// when they are one, handed on so that the harness instantiates its object
// from the archive as documents and the clipboard do.
#ifndef SUITE_FUZZ_ARCHIVE_H
#define SUITE_FUZZ_ARCHIVE_H

#include <cstddef>
#include <cstdint>

#include "QVMessage.h"

// Calls use(QVMessage* archive) when the bytes unflatten to a message;
// returns libFuzzer's 0 either way.
template <typename Use>
int fuzz_archive(const uint8_t* data, size_t size, Use use)
{
	if (size > INT32_MAX)
		return 0;
	QVMessage archive;
	if (archive.Unflatten(data, static_cast<int32>(size)))
		use(&archive);
	return 0;
}

// Reads the last of `length` bytes an object claims to hold, so that the
// sanitizer sees whether it really took that many.
inline void fuzz_touch_last(const void* bytes, size_t length)
{
	if (bytes == nullptr || length == 0)
		return;
	volatile uint8_t last = static_cast<const uint8_t*>(bytes)[length - 1];
	(void)last;
}

#endif
