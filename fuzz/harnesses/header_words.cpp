// Encoded words of mail header fields ("=?charset?Q?...?="), decoded with the
// charset conversions behind them, as the message reader does for subjects,
// names and file names.
#include <cstddef>
#include <cstdint>

#include "CString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	String text(reinterpret_cast<const char*>(data), static_cast<uint32>(size));
	text.decode_non_ascii();
	return 0;
}
