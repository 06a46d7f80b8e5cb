// Name order and colour-channel helpers of the FTP client's lists.
#include "StringCompare.h"

#include <algorithm>
#include <cstring>

namespace {

unsigned FoldCase(unsigned char c)
{
	return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int Clamp(int value)
{
	return std::min(255, std::max(0, value));
}

}  // namespace

int32 cistrncmp(const char* a, const char* b, int32 n)
{
	for (int32 i = 0; i < n; i++) {
		unsigned ca = FoldCase(static_cast<unsigned char>(a[i]));
		unsigned cb = FoldCase(static_cast<unsigned char>(b[i]));
		if (ca != cb)
			return ca < cb ? -1 : 1;
	}
	return 0;
}

int32 cistrcmp(const char* a, const char* b)
{
	size_t la = strlen(a);
	size_t lb = strlen(b);
	int32 result = cistrncmp(a, b, static_cast<int32>(std::min(la, lb)));
	if (result != 0)
		return result;
	if (la == lb)
		return 0;
	return la < lb ? -1 : 1;
}

uint8 UpColor(uint8 c, int delta)
{
	// Negative deltas are clamped at 0 too, so the result stays a channel value.
	return static_cast<uint8>(Clamp(static_cast<int>(c) + delta));
}

uint8 DownColor(uint8 c, int delta)
{
	return static_cast<uint8>(Clamp(static_cast<int>(c) - delta));
}
